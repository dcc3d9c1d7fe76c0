// Hostile input across the whole library: nothing here may crash, overflow or read out of bounds,
// which the sanitizer build checks on every run. The values are drawn from a fixed seed so that a
// failure repeats.
#include "Heliq/Astronomical.hpp"
#include "Heliq/DateUtilities/DateUtilities.hpp"
#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"
#include "Heliq/PrayerTimes.hpp"
#include "Heliq/Qibla.hpp"
#include "Heliq/SolarTime.hpp"
#include "Heliq/SunnahTimes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace Heliq;

namespace {

// Hostile: a seeded source of awkward values. Every method draws from the one engine, so the order
// of calls in a test fixes which values that test sees, and adding or moving a draw changes every
// value after it.
class Hostile {
public:
    // Returns one of the special values one draw in three (pick(3) == 0), picked uniformly from
    // the table. Otherwise it returns a uniform double in [-400, 400). The table holds signed
    // zeros, the smallest subnormal, both infinities, NaN and values near the double limits.
    double real()
    {
        static constexpr double specials[] = {0.0,
                                              -0.0,
                                              90.0,
                                              -90.0,
                                              89.9999999,
                                              180.0,
                                              200.0,
                                              1e308,
                                              -1e308,
                                              std::numeric_limits<double>::denorm_min(),
                                              std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity(),
                                              std::numeric_limits<double>::quiet_NaN()};
        if (pick(3) == 0) {
            return specials[pick(std::size(specials))];
        }
        return std::uniform_real_distribution<double>(-400, 400)(engine_);
    }

    // Uses the same one-in-three split. The table includes the int64 extremes and their
    // neighbours, so a callee that adds, subtracts or negates can reach overflow. Otherwise the
    // result is uniform in [-3000, 3000].
    std::int64_t integer()
    {
        static constexpr std::int64_t specials[] = {0,
                                                    1,
                                                    -1,
                                                    12,
                                                    13,
                                                    366,
                                                    1'000'000'000'000,
                                                    std::numeric_limits<std::int64_t>::max(),
                                                    std::numeric_limits<std::int64_t>::min(),
                                                    std::numeric_limits<std::int64_t>::max() - 1,
                                                    std::numeric_limits<std::int64_t>::min() + 1};
        if (pick(3) == 0) {
            return specials[pick(std::size(specials))];
        }
        return std::uniform_int_distribution<std::int64_t>(-3000, 3000)(engine_);
    }

    // Absent one time in eight. pick runs first, so integer() draws from the engine only when the
    // field is present.
    std::optional<std::int64_t> field() { return pick(8) == 0 ? std::nullopt : std::optional(integer()); }

    // The six fields are drawn independently, so one record can mix absent, ordinary and extreme
    // fields in any combination.
    DateComponents components()
    {
        DateComponents c;
        c.year = field();
        c.month = field();
        c.day = field();
        c.hour = field();
        c.minute = field();
        c.second = field();
        return c;
    }

    // Gives a uniform index in [0, n - 1]. Every caller passes a positive count, usually std::size
    // of a table or the length of an allCases array.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_); }

private:
    // std::mt19937_64 is fully specified by the C++ standard, so the raw sequence for this seed is
    // the same everywhere. How the standard distributions map that sequence onto ranges is left to
    // each library.
    std::mt19937_64 engine_{20240621};
};

TEST(BadInput, CalendarAndDateUtilitiesNeverMisbehave)
{
    Hostile h;
    const UTCGregorianCalendar& calendar = utcGregorianCalendar();
    for (int i = 0; i < 20000; ++i) {
        const DateComponents c = h.components();
        // Only records that resolve are checked. A lenient calendar normalises out-of-range
        // fields: for example, day 32 of January reads back as 1 February, and that resolves to
        // the same instant again.
        if (const auto date = calendar.date(c)) {
            // Whatever resolves must read back to a normalised form of itself.
            const auto back = calendar.dateComponents(*date);
            ASSERT_TRUE(back);
            EXPECT_EQ(calendar.date(*back), date);
        }
        // Scales a hostile real by 10^0 to 10^17. The instants therefore run from tiny values to
        // far beyond any calendar range, besides the non-finite specials.
        const Date t = Date::sinceReferenceDate(h.real() * std::pow(10.0, static_cast<double>(h.pick(18))));
        (void)calendar.dateComponents(t);
        (void)calendar.ordinalDayOfYear(t);
        (void)calendar.dateByAddingDays(t, h.integer());
        (void)minuteRounded(t, allCases<Rounding>()[h.pick(3)]);
        (void)dateComponents(h.real() * 1e16, c);
        (void)julianDate(c);
        (void)solsticeOffsetDays(h.integer(), h.integer(), h.real());
    }
}

TEST(BadInput, PrayerTimesNeverMisbehave)
{
    Hostile h;
    for (int i = 0; i < 3000; ++i) {
        // Both coordinates come from real(). Only 180 of the 800 degrees of the uniform range fall
        // within ±90, so most places have an impossible latitude and PrayerTimes::create must
        // refuse them.
        const Coordinates place{h.real(), h.real()};
        // pick(13) covers all thirteen calculation methods that MethodTable lists.
        CalculationParameters p = params(allCases<CalculationMethod>()[h.pick(13)]);
        // Each twilight angle is either kept from the preset or replaced, with equal odds.
        p.fajrAngle = h.pick(2) ? p.fajrAngle : h.real();
        p.ishaAngle = h.pick(2) ? p.ishaAngle : h.real();
        if (h.pick(4) == 0) {
            p.maghribAngle = h.real();
        }
        if (h.pick(4) == 0) {
            p.ishaInterval = h.integer();
        }
        if (h.pick(4) == 0) {
            p.adjustments = {h.integer(), h.integer(), h.integer(), h.integer(), h.integer(), h.integer()};
        }
        // The rule is absent half the time; otherwise it is one of the three cases.
        p.highLatitudeRule = h.pick(2) ? std::nullopt : std::optional(allCases<HighLatitudeRule>()[h.pick(3)]);
        p.shafaq = allCases<Shafaq>()[h.pick(3)];
        p.rounding = allCases<Rounding>()[h.pick(3)];
        // Ordinary days most of the time, so that the later steps run too.
        DateComponents day = h.pick(2) ? h.components() : DateComponents{};
        // The year can be absent here in two ways: the record was empty, or it was a hostile
        // record whose year was drawn absent. Either way, all three day fields are then
        // overwritten with a 2024 date. The day is at most 28, which exists in every month.
        if (!day.year) {
            day.year = 2024;
            day.month = static_cast<std::int64_t>(h.pick(12)) + 1;
            day.day = static_cast<std::int64_t>(h.pick(28)) + 1;
        }
        const auto times = PrayerTimes::create(place, day, p);
        if (times) {
            // Success must imply a finite latitude within ±90. The longitude is not constrained by
            // this check.
            EXPECT_TRUE(std::isfinite(place.latitude) && std::fabs(place.latitude) <= 90);
            for (Prayer prayer : allCases<Prayer>()) {
                // Only NaN is ruled out here; an infinite time would still pass.
                EXPECT_FALSE(std::isnan(times->time(prayer).secondsSinceReferenceDate()));
            }
            (void)times->currentPrayer(Date::sinceReferenceDate(h.real()));
            (void)times->nextPrayer(Date::sinceReferenceDate(h.real()));
            (void)SunnahTimes::create(*times);
        }
        // Runs whether or not PrayerTimes succeeded, so SolarTime also sees places and days that
        // PrayerTimes refused.
        if (const auto sun = SolarTime::create(day, place)) {
            (void)sun->timeAtAltitude(h.real(), h.pick(2) == 0);
        }
        (void)Qibla(place);
    }
}

} // namespace
