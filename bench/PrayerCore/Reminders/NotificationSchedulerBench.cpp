/*
 * Measures NotificationScheduler::replace against an in-memory notification center, driven to
 * completion on a ManualExecutor. MemoryCenter keeps its pending requests in a vector. replaceOnce
 * spawns one replace of a 60-reminder list, drains the executor and returns the task's result. One
 * benchmark re-adds the identical list each round. The other alternates two lists with disjoint
 * identifiers, so every round faces 60 pending requests it does not keep. Each benchmark makes one
 * untimed call first, so the center already holds 60 requests when timing starts.
 */
#include "PrayerCore/Reminders/NotificationScheduler.hpp"
#include "platform/tasks/Continuation.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "platform/tasks/TaskHandle.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace PrayerCore;

namespace {

// A center that answers at once through the executor's continuation path, as a real one that already
// has its answer would; pending requests live in a vector and are replaced on add.
class MemoryCenter final : public PrayerNotificationCenter {
public:
    std::vector<NotificationRequest> pending;

    platform::Task<std::vector<NotificationRequest>> pendingNotificationRequests() override
    {
        auto start = [this](platform::Continuation<std::vector<NotificationRequest>> done) { done.resume(pending); };
        co_return co_await platform::withContinuation<std::vector<NotificationRequest>>(start);
    }

    platform::Task<void> add(NotificationRequest request) override
    {
        // request is a coroutine parameter, so it lives in the coroutine frame, and the
        // by-reference capture stays valid while the coroutine waits in withContinuation.
        auto start = [this, &request](platform::Continuation<void> done) {
            // A pending request with the same identifier is overwritten in place; otherwise the
            // new one is appended, so identifiers that start unique stay unique in pending.
            auto it = std::find_if(pending.begin(), pending.end(),
                                   [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
            if (it != pending.end())
                *it = std::move(request);
            else
                pending.push_back(std::move(request));
            done.resume();
        };
        co_await platform::withContinuation<void>(start);
    }

    void removePendingNotificationRequests(const std::vector<std::string>& identifiers) override
    {
        // Removes each pending request whose identifier appears anywhere in the list, using a
        // linear search per request: 60 pending against 60 identifiers costs up to 3600
        // comparisons. Identifiers with no pending match are ignored.
        std::erase_if(pending, [&](const NotificationRequest& r) {
            return std::find(identifiers.begin(), identifiers.end(), r.identifier) != identifiers.end();
        });
    }
};

std::vector<PrayerReminder> reminders(Heliq::Date now, int generation)
{
    std::vector<PrayerReminder> result;
    for (int i = 0; i < 60; ++i) {
        // Identifiers start at generation*60: generation 0 gives prayer.r0 to prayer.r59 and
        // generation 1 gives prayer.r60 to prayer.r119, so two generations share none. Fire times
        // step by 600 s, from 10 minutes to 10 hours after now.
        result.push_back({"prayer.r" + std::to_string(generation * 60 + i), now + 600.0 * (i + 1), "Fajr",
                          "Jakarta \u00B7 04:43"});
    }
    return result;
}

std::int64_t replaceOnce(platform::ManualExecutor& executor, MemoryCenter& center,
                         std::vector<PrayerReminder> list, Heliq::Date now)
{
    auto handle = platform::spawn(executor, NotificationScheduler::replace(std::move(list), true, center, now));
    // runAll drains the executor before value() is read; the center answers inline, so the replace
    // has finished by then.
    executor.runAll();
    return handle.value();
}

// The usual refresh: the same 60 reminders re-added over the 60 already pending.
void BM_ReplaceSixtyOverSameSixty(benchmark::State& state)
{
    platform::ManualExecutor executor;
    MemoryCenter center;
    const Heliq::Date now = Heliq::Date::since1970(1740787200.0);
    const auto list = reminders(now, 0);
    // The untimed warm-up fills the center with these 60, so each timed round replaces them with
    // themselves.
    replaceOnce(executor, center, list, now);
    for (auto _ : state)
        benchmark::DoNotOptimize(replaceOnce(executor, center, list, now));
}
BENCHMARK(BM_ReplaceSixtyOverSameSixty);

// Sixty new reminders over sixty stale ones: room is made first, every old one goes.
void BM_ReplaceSixtyOverSixtyStale(benchmark::State& state)
{
    platform::ManualExecutor executor;
    MemoryCenter center;
    const Heliq::Date now = Heliq::Date::since1970(1740787200.0);
    const auto lists = std::vector{reminders(now, 0), reminders(now, 1)};
    replaceOnce(executor, center, lists[0], now);
    std::size_t next = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(replaceOnce(executor, center, lists[next], now));
        // Toggles 1, 0, 1, … so each round installs the generation that is not currently pending.
        next = 1 - next;
    }
}
BENCHMARK(BM_ReplaceSixtyOverSixtyStale);

} // namespace
