/*
 * Runs the zone, calendar, formatter and locale services from four threads that start together, so
 * that first-time setup happens concurrently. It checks that every thread builds the same per-zone
 * strings as the others and as a later single-threaded run.
 */
#include "platform/calendar/Calendar.hpp"
#include "platform/calendar/DateFormatter.hpp"
#include "platform/calendar/LocaleServices.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Everything one thread computes for one zone, so that threads can be compared with each other.
std::string work(const std::string& identifier, Heliq::Date instant)
{
    std::string out;
    auto zone = TimeZone::named(identifier);
    // A fixed marker keeps each thread's result list aligned with ids even when a lookup fails.
    if (!zone) return "unknown";
    const Calendar gregorian = Calendar::gregorian(*zone);
    const Calendar hijri(CalendarKind::islamicUmmAlQura, *zone);
    // The value_or fallbacks give every step some text, so an absent result shows up as a
    // differing string rather than a thrown access.
    out += std::to_string(gregorian.startOfDay(instant).value_or(Heliq::Date()).secondsSince1970());
    out += "/" + std::to_string(hijri.components(instant).value_or(Heliq::DateComponents{}).day.value_or(-1));
    if (auto f = DateFormatter::make("d MMM HH:mm zzz", "en", *zone)) out += "/" + f->format(instant).value_or("");
    out += "/" + rawValue(pluralCategory(static_cast<std::int64_t>(identifier.size()), "ar"));
    out += localizedStandardContains(identifier, "a") ? "/a" : "/-";
    return out;
}

} // namespace

// Zones, ICU zones, per-thread ICU calendars and locale caches are built on first use from any thread.
TEST(Concurrency, FirstUseFromManyThreadsGivesTheSameResults)
{
    std::vector<std::string> ids;
    const auto& known = TimeZone::knownIdentifiers();
    // Taking every seventh identifier keeps the run shorter while still touching many zones.
    for (std::size_t i = 0; i < known.size(); i += 7) ids.push_back(known[i]);
    const Heliq::Date instant = Heliq::Date::since1970(1740830400.0); // 2025-03-01 12:00 UTC

    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (std::size_t t = 0; t < results.size(); ++t) {
        // Each thread captures its own t and appends only to results[t], so the vectors need no
        // lock. ids and instant are only read.
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (const auto& id : ids) results[t].push_back(work(id, instant));
        });
    }
    // The flag is raised only after all threads exist, so their first uses overlap instead of
    // running one after another.
    go = true;
    for (auto& thread : threads) thread.join();
    for (std::size_t t = 1; t < results.size(); ++t) EXPECT_EQ(results[t], results[0]);
    // The sequential run happens after the threads have warmed every cache, so it checks that
    // concurrent first use gave the settled answers.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(results[0][i], work(ids[i], instant)) << ids[i];
}
