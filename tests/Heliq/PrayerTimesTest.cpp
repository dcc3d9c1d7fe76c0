#include "Heliq/CalculationParameters.hpp"
#include "Heliq/PrayerTimes.hpp"
#include "Heliq/SolarTime.hpp"
#include "tests/Heliq/HeliqTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

using namespace Heliq;
using HeliqTest::iso;

namespace {

const Coordinates jakarta{-6.2088, 106.8456};
const Coordinates makkah{21.4225241, 39.8261818};
const Coordinates newYork{40.7128, -74.0060};
const Coordinates london{51.5074, -0.1278};
const Coordinates oslo{59.9139, 10.7522};
const Coordinates sydney{-33.8688, 151.2093};
const Coordinates quito{-0.1807, -78.4678};
const Coordinates suva{-18.1416, 178.4419};
const Coordinates apia{-13.8333, -171.7667};

// The method's angles and rules without its minute offsets and without rounding, so the times are
// the computed ones cut to the whole second.
CalculationParameters exact(CalculationMethod method)
{
    CalculationParameters p = params(method);
    p.methodAdjustments = {};
    p.rounding = Rounding::none;
    return p;
}

Date floorSecond(Date t) { return Date::sinceReferenceDate(std::floor(t.secondsSinceReferenceDate())); }

Date instantOf(const DateComponents& components) { return *utcGregorianCalendar().date(components); }

// London, 21 June 2024, Muslim World League. From the solar events worked out in SolarTest
// (sunrise 03:43:11, transit 12:02:26, Asr 16:25:18, sunset 20:21:40) and the next day's sunrise
// 03:43:26: the night lasts 7 h 21 min 46 s = 26506 s. The sun never gets to -18 or -17 degrees,
// and London lies north of 48 degrees, so both bounds take a seventh of the night, 3786.571 s:
//   Fajr    03:43:11 - 1:03:06.571 = 02:40:04.43 -> 02:40
//   Sunrise 03:43:11                           -> 03:43
//   Dhuhr   12:02:26 + 1 min (the method's)    -> 12:03
//   Asr     16:25:18                           -> 16:25
//   Maghrib 20:21:40                           -> 20:22
//   Isha    20:21:40 + 1:03:06.571 = 21:24:46.57 -> 21:25
TEST(PrayerTimes, WorkedExampleLondonAtMidsummer)
{
    const auto times = PrayerTimes::create(london, HeliqTest::day(2024, 6, 21), params(CalculationMethod::muslimWorldLeague));
    ASSERT_TRUE(times);
    EXPECT_EQ(iso(times->fajr()), "2024-06-21T02:40:00Z");
    EXPECT_EQ(iso(times->sunrise()), "2024-06-21T03:43:00Z");
    EXPECT_EQ(iso(times->dhuhr()), "2024-06-21T12:03:00Z");
    EXPECT_EQ(iso(times->asr()), "2024-06-21T16:25:00Z");
    EXPECT_EQ(iso(times->maghrib()), "2024-06-21T20:22:00Z");
    EXPECT_EQ(iso(times->isha()), "2024-06-21T21:25:00Z");
    EXPECT_EQ(times->coordinates(), london);
    EXPECT_EQ(times->date(), HeliqTest::day(2024, 6, 21));
    EXPECT_EQ(times->calculationParameters(), params(CalculationMethod::muslimWorldLeague));

    // The same day without offsets and rounding shows the unrounded seconds.
    const auto raw = PrayerTimes::create(london, HeliqTest::day(2024, 6, 21), exact(CalculationMethod::muslimWorldLeague));
    ASSERT_TRUE(raw);
    EXPECT_EQ(iso(raw->fajr()), "2024-06-21T02:40:04Z");
    EXPECT_EQ(iso(raw->dhuhr()), "2024-06-21T12:02:26Z");
    EXPECT_EQ(iso(raw->isha()), "2024-06-21T21:24:46Z");
}

// --- properties over many days --------------------------------------------------------------------

const Coordinates ordinaryPlaces[] = {jakarta, makkah, newYork, sydney, quito, suva, apia, {-45.0, 170.5}};

TEST(PrayerTimesProperties, TimesFollowEachOtherAtOrdinaryLatitudes)
{
    for (const Coordinates& place : ordinaryPlaces) {
        for (CalculationMethod method : allCases<CalculationMethod>()) {
            if (method == CalculationMethod::other) {
                continue;
            }
            for (int d = 1; d <= 366; d += 3) {
                const auto t = PrayerTimes::create(place, HeliqTest::day(2024, 1, d), params(method));
                ASSERT_TRUE(t) << place.latitude << " day " << d << " " << rawValue(method);
                EXPECT_TRUE(t->fajr() < t->sunrise() && t->sunrise() < t->dhuhr() && t->dhuhr() < t->asr()
                            && t->asr() < t->maghrib() && t->maghrib() < t->isha())
                    << place.latitude << " day " << d << " " << rawValue(method);
            }
        }
    }
}

// Solar noon from the equation of time (Meeus, Astronomical Algorithms, eq. 28.3), a different route
// from the library's interpolated transit.
Date solarNoon(const DateComponents& day, double longitude)
{
    const Date midnight = instantOf(day);
    double hours = 12 - longitude / 15;
    for (int i = 0; i < 3; ++i) {
        const double jd = 2451910.5 + (midnight + hours * 3600).secondsSinceReferenceDate() / 86400;
        const double t = (jd - 2451545) / 36525;
        const double rad = 3.141592653589793 / 180;
        const double l0 = (280.46646 + 36000.76983 * t + 0.0003032 * t * t) * rad;
        const double m = (357.52911 + 35999.05029 * t - 0.0001537 * t * t) * rad;
        const double e = 0.016708634 - 0.000042037 * t - 0.0000001267 * t * t;
        const double epsilon = (23.439291 - 0.0130042 * t) * rad;
        const double y = std::pow(std::tan(epsilon / 2), 2);
        const double equation = y * std::sin(2 * l0) - 2 * e * std::sin(m) + 4 * e * y * std::sin(m) * std::cos(2 * l0)
            - 0.5 * y * y * std::sin(4 * l0) - 1.25 * e * e * std::sin(2 * m);
        const double equationMinutes = 4 * equation / rad;
        hours = 12 - longitude / 15 - equationMinutes / 60;
    }
    return midnight + hours * 3600;
}

TEST(PrayerTimesProperties, DhuhrFallsWithinAMinuteOfSolarNoon)
{
    const Coordinates places[] = {jakarta, makkah, newYork, london, oslo, sydney, quito, suva, apia};
    for (const Coordinates& place : places) {
        for (int d = 1; d <= 366; d += 5) {
            const DateComponents day = HeliqTest::day(2024, 1, d);
            CalculationParameters p = params(CalculationMethod::kuwait); // no Dhuhr offset
            const auto t = PrayerTimes::create(place, day, p);
            ASSERT_TRUE(t) << place.latitude << " day " << d;
            EXPECT_LE(std::fabs(t->dhuhr() - solarNoon(day, place.longitude)), 60)
                << place.longitude << " day " << d << ": " << iso(t->dhuhr()) << " vs "
                << iso(solarNoon(day, place.longitude));
        }
    }
}

TEST(PrayerTimesProperties, HanafiAsrComesAfterShafiAsr)
{
    for (const Coordinates& place : {jakarta, makkah, newYork, london, oslo, sydney, quito}) {
        for (int d = 1; d <= 366; d += 7) {
            CalculationParameters shafi = params(CalculationMethod::muslimWorldLeague);
            CalculationParameters hanafi = shafi;
            hanafi.madhab = Madhab::hanafi;
            const auto a = PrayerTimes::create(place, HeliqTest::day(2024, 1, d), shafi);
            const auto b = PrayerTimes::create(place, HeliqTest::day(2024, 1, d), hanafi);
            ASSERT_TRUE(a && b);
            EXPECT_GT(b->asr(), a->asr()) << place.latitude << " day " << d;
            EXPECT_EQ(a->dhuhr(), b->dhuhr());
            EXPECT_EQ(a->isha(), b->isha());
        }
    }
}

// --- night portions at high latitude --------------------------------------------------------------

struct PortionCase {
    const char* name;
    std::optional<HighLatitudeRule> rule;
    double ishaAngle;
    double fajrPortion;
    double ishaPortion;
};

class HighLatitudePortions : public testing::TestWithParam<PortionCase> {};

// At 60 N in late June the sun stays above -18 degrees all night, so Fajr and Isha are the portion
// of the night (this sunset to the next sunrise) before sunrise and after sunset.
TEST_P(HighLatitudePortions, At60NorthInJune)
{
    const PortionCase& c = GetParam();
    CalculationParameters p = exact(CalculationMethod::other);
    p.fajrAngle = 18;
    p.ishaAngle = c.ishaAngle;
    p.highLatitudeRule = c.rule;
    const Coordinates place{60, 10};
    const auto today = PrayerTimes::create(place, HeliqTest::day(2024, 6, 24), p);
    const auto tomorrow = PrayerTimes::create(place, HeliqTest::day(2024, 6, 25), p);
    ASSERT_TRUE(today && tomorrow);
    // Without rounding, sunrise and Maghrib are the whole-second solar events themselves.
    const double night = tomorrow->sunrise() - today->maghrib();
    EXPECT_EQ(today->fajr(), floorSecond(today->sunrise() - c.fajrPortion * night));
    EXPECT_EQ(today->isha(), floorSecond(today->maghrib() + c.ishaPortion * night));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HighLatitudePortions,
    testing::Values(PortionCase{"middleOfTheNight", HighLatitudeRule::middleOfTheNight, 18, 0.5, 0.5},
                    PortionCase{"seventhOfTheNight", HighLatitudeRule::seventhOfTheNight, 18, 1.0 / 7, 1.0 / 7},
                    PortionCase{"twilightAngle", HighLatitudeRule::twilightAngle, 17, 0.3, 17.0 / 60},
                    PortionCase{"noRuleAbove48North", std::nullopt, 18, 1.0 / 7, 1.0 / 7}),
    [](const testing::TestParamInfo<PortionCase>& info) { return std::string(info.param.name); });

TEST(PrayerTimes, WithoutARuleTheSouthUsesHalfTheNight)
{
    // 50 S in the southern midsummer: the sun stays above -16.6 degrees, so both bounds apply.
    CalculationParameters p = exact(CalculationMethod::muslimWorldLeague);
    const Coordinates place{-50, -70};
    const auto today = PrayerTimes::create(place, HeliqTest::day(2024, 12, 21), p);
    const auto tomorrow = PrayerTimes::create(place, HeliqTest::day(2024, 12, 22), p);
    ASSERT_TRUE(today && tomorrow);
    const double night = tomorrow->sunrise() - today->maghrib();
    EXPECT_EQ(today->fajr(), floorSecond(today->sunrise() - night / 2));
    EXPECT_EQ(today->isha(), floorSecond(today->maghrib() + night / 2));
}

TEST(PrayerTimes, TwilightAnglesWinWhereTheSunReachesThem)
{
    // At Makkah the angles are reached long before the half-night bound.
    const auto sun = SolarTime::create(HeliqTest::day(2024, 6, 21), makkah);
    const auto t = PrayerTimes::create(makkah, HeliqTest::day(2024, 6, 21), exact(CalculationMethod::muslimWorldLeague));
    ASSERT_TRUE(sun && t);
    EXPECT_EQ(t->fajr(), instantOf(*sun->timeAtAltitude(-18, false)));
    EXPECT_EQ(t->isha(), instantOf(*sun->timeAtAltitude(-17, true)));
}

TEST(PrayerTimes, PolarDayAndNightHaveNoTimes)
{
    for (auto day : {HeliqTest::day(2024, 6, 21), HeliqTest::day(2024, 12, 21)}) {
        EXPECT_FALSE(PrayerTimes::create({70, 20}, day, params(CalculationMethod::muslimWorldLeague))) << iso(day);
        EXPECT_FALSE(PrayerTimes::create({-70, 20}, day, params(CalculationMethod::ummAlQura))) << iso(day);
    }
}

TEST(PrayerTimes, AllTimesNeedTheNextDaysSunriseToo)
{
    // A day's night ends at the next day's sunrise, so before the midnight sun at 70 N the last day
    // with times is not the last day with a sunrise but the one before it.
    const Coordinates place{70, 20};
    int lastWithTimes = 0;
    for (int d = 120; d <= 150; ++d) {
        if (PrayerTimes::create(place, HeliqTest::day(2024, 1, d), params(CalculationMethod::muslimWorldLeague))) {
            lastWithTimes = d;
        }
    }
    ASSERT_GT(lastWithTimes, 120);
    ASSERT_LT(lastWithTimes, 150);
    EXPECT_TRUE(SolarTime::create(HeliqTest::day(2024, 1, lastWithTimes + 1), place));
    EXPECT_FALSE(SolarTime::create(HeliqTest::day(2024, 1, lastWithTimes + 2), place));
}

// --- Isha interval, Maghrib angle, the Moonsighting Committee ------------------------------------

TEST(PrayerTimes, IshaIntervalIsAlwaysNinetyMinutesAfterSunset)
{
    for (const Coordinates& place : {makkah, london, oslo, Coordinates{64, -21}}) {
        for (auto day : {HeliqTest::day(2024, 6, 21), HeliqTest::day(2024, 12, 21), HeliqTest::day(2024, 3, 20)}) {
            const auto t = PrayerTimes::create(place, day, params(CalculationMethod::ummAlQura));
            ASSERT_TRUE(t) << place.latitude << " " << iso(day);
            EXPECT_EQ(t->isha() - t->maghrib(), 90 * 60) << place.latitude << " " << iso(day);
        }
    }
}

TEST(PrayerTimes, MaghribAngleMovesMaghribOnlyWhileIshaIsLater)
{
    const DateComponents day = HeliqTest::day(2024, 9, 22);
    const auto sun = SolarTime::create(day, quito);
    ASSERT_TRUE(sun);
    const Date sunset = instantOf(sun->sunset());
    const Date angleBased = instantOf(*sun->timeAtAltitude(-4.5, true));
    ASSERT_GT(angleBased - sunset, 10 * 60);

    const auto tehran = PrayerTimes::create(quito, day, exact(CalculationMethod::tehran));
    ASSERT_TRUE(tehran);
    EXPECT_EQ(tehran->maghrib(), angleBased);

    // With Isha only five minutes after sunset, Maghrib cannot wait for the angle.
    CalculationParameters early = exact(CalculationMethod::tehran);
    early.ishaInterval = 5;
    const auto t = PrayerTimes::create(quito, day, early);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->maghrib(), sunset);
    EXPECT_EQ(t->isha(), sunset + 300);

    // A negative angle would put the time before sunset: Maghrib stays at sunset.
    CalculationParameters negative = exact(CalculationMethod::tehran);
    negative.maghribAngle = -2;
    EXPECT_EQ(PrayerTimes::create(quito, day, negative)->maghrib(), sunset);
}

TEST(PrayerTimes, MoonsightingCommitteeSafeFajrAt40North)
{
    // 21 December 2023 is day 355 of a common year: the solstice offset is 0, so the morning offset
    // is a = 75 + 28.65/55 * 40 = 95.836 min and the safe Fajr lies round(60 * 95.836) = 5750 s
    // before sunrise. Fajr is the later of that and the -18 degree time.
    const DateComponents day = HeliqTest::day(2023, 12, 21);
    const Coordinates place{40, -100};
    const auto sun = SolarTime::create(day, place);
    const auto t = PrayerTimes::create(place, day, exact(CalculationMethod::moonsightingCommittee));
    ASSERT_TRUE(sun && t);
    const Date safe = instantOf(sun->sunrise()) - 5750;
    const Date angle = instantOf(*sun->timeAtAltitude(-18, false));
    EXPECT_EQ(t->fajr(), std::max(safe, angle));

    // Here the bound is the later one (12:22:23 against 12:20:32); at 10 N the -18 degree time is
    // later, at 54 N the bound by half an hour: both sides of the comparison are exercised.
    for (double latitude : {10.0, 54.0}) {
        const Coordinates other{latitude, -100};
        const auto s = SolarTime::create(day, other);
        const auto p = PrayerTimes::create(other, day, exact(CalculationMethod::moonsightingCommittee));
        ASSERT_TRUE(s && p);
        const double a = 75 + 28.65 / 55 * latitude;
        const Date bound = instantOf(s->sunrise()) + std::round(-60 * a);
        EXPECT_EQ(p->fajr(), std::max(bound, instantOf(*s->timeAtAltitude(-18, false)))) << latitude;
    }
}

TEST(PrayerTimes, MoonsightingCommitteeShafaqVariants)
{
    // 45 N on 21 June 2024 (day 173 of a leap year): the solstice offset is 183, the summer anchor d'.
    //   general: 75 + 6.14/55 * 45 = 80.0236 min -> 4801 s after sunset
    //   ahmer:   62 + 19.44/55 * 45 = 77.9055 min -> 4674 s
    //   abyad:   75 + 81.84/55 * 45 = 141.96 min -> 8518 s, unless -18 degrees comes first.
    const DateComponents day = HeliqTest::day(2024, 6, 21);
    const Coordinates place{45, 0};
    const auto sun = SolarTime::create(day, place);
    ASSERT_TRUE(sun);
    const Date sunset = instantOf(sun->sunset());
    const auto isha = [&](Shafaq shafaq) {
        CalculationParameters p = exact(CalculationMethod::moonsightingCommittee);
        p.shafaq = shafaq;
        return PrayerTimes::create(place, day, p)->isha();
    };
    const Date angle = instantOf(*sun->timeAtAltitude(-18, true));
    EXPECT_EQ(isha(Shafaq::general), std::min(angle, sunset + 4801));
    EXPECT_EQ(isha(Shafaq::ahmer), std::min(angle, sunset + 4674));
    EXPECT_EQ(isha(Shafaq::abyad), std::min(angle, sunset + 8518));
    EXPECT_LT(isha(Shafaq::ahmer), isha(Shafaq::general));
    EXPECT_LT(isha(Shafaq::general), isha(Shafaq::abyad));
}

struct SeasonalCase {
    double latitude;
    std::int64_t dayOfYear; // of 2023, a common year
    std::int64_t daysSinceSolstice;
    std::int64_t fajrSeconds; // from sunrise, negative
    std::int64_t generalSeconds, ahmerSeconds, abyadSeconds; // from sunset
};

class MoonsightingCommitteeSeason : public testing::TestWithParam<SeasonalCase> {};

// With twilight angles the sun never reaches at 45 degrees, Fajr and Isha are the seasonal bounds
// themselves. The rows walk through all six legs of the seasonal curve and both sides of every
// place where two legs meet; a leg that starts a day early or late, or a wrong anchor or divisor,
// moves the bound by several seconds. The expected offsets were worked out by hand from the
// anchors at |latitude| 45 and rounded half away from zero.
TEST_P(MoonsightingCommitteeSeason, BoundsFollowThePiecewiseCurve)
{
    const SeasonalCase& c = GetParam();
    const DateComponents day = HeliqTest::day(2023, 1, c.dayOfYear);
    const Coordinates place{c.latitude, 0};
    const auto sun = SolarTime::create(day, place);
    ASSERT_TRUE(sun);
    const Date sunrise = instantOf(sun->sunrise());
    const Date sunset = instantOf(sun->sunset());
    const std::pair<Shafaq, std::int64_t> evenings[] = {
        {Shafaq::general, c.generalSeconds}, {Shafaq::ahmer, c.ahmerSeconds}, {Shafaq::abyad, c.abyadSeconds}};
    for (const auto& [shafaq, seconds] : evenings) {
        CalculationParameters p = exact(CalculationMethod::moonsightingCommittee);
        p.fajrAngle = 89;
        p.ishaAngle = 89;
        p.shafaq = shafaq;
        const auto t = PrayerTimes::create(place, day, p);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->fajr() - sunrise, static_cast<double>(c.fajrSeconds)) << rawValue(shafaq);
        EXPECT_EQ(t->isha() - sunset, static_cast<double>(seconds)) << rawValue(shafaq);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SixLegs, MoonsightingCommitteeSeason,
    testing::Values(SeasonalCase{45, 355, 0, -5906, 5757, 4574, 5757}, SeasonalCase{45, 35, 45, -5683, 5185, 3978, 5309},
                    SeasonalCase{45, 80, 90, -5459, 4613, 3382, 4861}, SeasonalCase{45, 81, 91, -5454, 4601, 3369, 4851},
                    SeasonalCase{45, 103, 113, -5767, 4336, 3657, 5548},
                    SeasonalCase{45, 126, 136, -6093, 4060, 3958, 6277},
                    SeasonalCase{45, 127, 137, -6107, 4048, 3971, 6309},
                    SeasonalCase{45, 150, 160, -6484, 4425, 4323, 7413},
                    SeasonalCase{45, 172, 182, -6845, 4785, 4659, 8470},
                    SeasonalCase{45, 173, 183, -6861, 4801, 4674, 8518},
                    SeasonalCase{45, 195, 205, -6501, 4441, 4338, 7461},
                    SeasonalCase{45, 218, 228, -6124, 4064, 3987, 6357},
                    SeasonalCase{45, 219, 229, -6107, 4048, 3971, 6309},
                    SeasonalCase{45, 240, 250, -5809, 4300, 3696, 5643},
                    SeasonalCase{45, 264, 274, -5469, 4589, 3382, 4883},
                    SeasonalCase{45, 265, 275, -5454, 4601, 3369, 4851},
                    SeasonalCase{45, 310, 320, -5678, 5172, 3965, 5299},
                    SeasonalCase{45, 354, 364, -5897, 5731, 4548, 5737},
                    // The south counts from its own winter solstice, day 172 of a common year.
                    SeasonalCase{-45, 1, 194, -6681, 4621, 4506, 7989},
                    SeasonalCase{-45, 100, 293, -5544, 4829, 3607, 5031},
                    SeasonalCase{-45, 171, 364, -5897, 5731, 4548, 5737},
                    SeasonalCase{-45, 172, 0, -5906, 5757, 4574, 5757}),
    [](const testing::TestParamInfo<SeasonalCase>& info) {
        return std::string(info.param.latitude < 0 ? "south" : "north") + "Day"
            + std::to_string(info.param.daysSinceSolstice);
    });

TEST(PrayerTimes, MoonsightingCommitteeNorthOf55StartsFromASeventhOfTheNight)
{
    // 56 N on the March equinox: -18 degrees is reached, but the Committee's rule starts from
    // sunrise - night/7 and sunset + night/7 instead, before comparing with the seasonal bounds.
    const DateComponents day = HeliqTest::day(2024, 3, 20);
    const auto check = [&](double latitude, bool seventh) {
        const Coordinates place{latitude, 0};
        const auto today = SolarTime::create(day, place);
        const auto next = SolarTime::create(HeliqTest::day(2024, 3, 21), place);
        const auto t = PrayerTimes::create(place, day, exact(CalculationMethod::moonsightingCommittee));
        ASSERT_TRUE(today && next && t);
        const Date sunrise = instantOf(today->sunrise());
        const Date sunset = instantOf(today->sunset());
        const double night = instantOf(next->sunrise()) - sunset;
        const Date fajrStart = seventh ? sunrise - night / 7 : instantOf(*today->timeAtAltitude(-18, false));
        const Date ishaStart = seventh ? sunset + night / 7 : instantOf(*today->timeAtAltitude(-18, true));
        // Day 80 of 2024 is 90 days after the northern winter solstice (the first leg, from anchor a
        // toward b) and 273 after the southern one (the fifth leg, from c back toward b).
        const double l = std::fabs(latitude);
        const double fa = 75 + 28.65 / 55 * l, fb = 75 + 19.44 / 55 * l, fc = 75 + 32.74 / 55 * l;
        const double ea = 75 + 25.60 / 55 * l, eb = 75 + 2.050 / 55 * l, ec = 75 - 9.21 / 55 * l;
        const double f = seventh ? fa + (fb - fa) / 91 * 90 : fc + (fb - fc) / 46 * (273 - 229);
        const double e = seventh ? ea + (eb - ea) / 91 * 90 : ec + (eb - ec) / 46 * (273 - 229);
        EXPECT_NEAR(t->fajr() - floorSecond(std::max(fajrStart, sunrise + std::round(-60 * f))), 0, 1) << latitude;
        EXPECT_NEAR(t->isha() - floorSecond(std::min(ishaStart, sunset + std::round(60 * e))), 0, 1) << latitude;
    };
    check(56, true);
    check(-56, false);
}

// --- adjustments and rounding ---------------------------------------------------------------------

TEST(PrayerTimes, AdjustmentsAreAddedBeforeRoundingAndMayBreakTheOrder)
{
    const DateComponents day = HeliqTest::day(2024, 3, 15);
    const auto base = PrayerTimes::create(newYork, day, exact(CalculationMethod::northAmerica));
    CalculationParameters p = exact(CalculationMethod::northAmerica);
    p.adjustments = {1, -2, 3, -4, 5, 600};
    p.methodAdjustments = {10, 20, 30, 40, 50, 60};
    const auto moved = PrayerTimes::create(newYork, day, p);
    ASSERT_TRUE(base && moved);
    const std::int64_t expected[] = {11, 18, 33, 36, 55, 660};
    for (std::size_t i = 0; i < 6; ++i) {
        const Prayer prayer = allCases<Prayer>()[i];
        EXPECT_EQ(moved->time(prayer) - base->time(prayer), expected[i] * 60.0) << i;
    }

    // The times are not put back in order: a Fajr moved past Dhuhr stays there.
    CalculationParameters late = exact(CalculationMethod::northAmerica);
    late.adjustments.fajr = 8 * 60;
    const auto lateFajr = PrayerTimes::create(newYork, day, late);
    ASSERT_TRUE(lateFajr);
    EXPECT_GT(lateFajr->fajr(), lateFajr->dhuhr());
}

TEST(PrayerTimes, RoundingAppliesToEveryTimeIncludingSunrise)
{
    const DateComponents day = HeliqTest::day(2024, 3, 11);
    CalculationParameters up = exact(CalculationMethod::singapore);
    up.rounding = Rounding::up;
    CalculationParameters nearest = up;
    nearest.rounding = Rounding::nearest;
    const auto raw = PrayerTimes::create(jakarta, day, exact(CalculationMethod::singapore));
    const auto u = PrayerTimes::create(jakarta, day, up);
    const auto n = PrayerTimes::create(jakarta, day, nearest);
    ASSERT_TRUE(raw && u && n);
    for (Prayer prayer : allCases<Prayer>()) {
        const double r = raw->time(prayer).secondsSinceReferenceDate();
        EXPECT_EQ(u->time(prayer).secondsSinceReferenceDate(), std::ceil(r / 60) * 60);
        EXPECT_EQ(n->time(prayer).secondsSinceReferenceDate(), std::floor(r / 60 + 0.5) * 60);
    }
}

// --- queries --------------------------------------------------------------------------------------

TEST(PrayerTimes, CurrentAndNextPrayer)
{
    const auto t = PrayerTimes::create(makkah, HeliqTest::day(2024, 6, 21), params(CalculationMethod::ummAlQura));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->currentPrayer(t->fajr() - 1), std::nullopt);
    EXPECT_EQ(t->nextPrayer(t->fajr() - 1), Prayer::fajr);
    EXPECT_EQ(t->currentPrayer(t->fajr()), Prayer::fajr);
    EXPECT_EQ(t->nextPrayer(t->fajr()), Prayer::sunrise);
    EXPECT_EQ(t->currentPrayer(t->dhuhr()), Prayer::dhuhr);
    EXPECT_EQ(t->currentPrayer(t->dhuhr() - 0.001), Prayer::sunrise);
    EXPECT_EQ(t->nextPrayer(t->dhuhr() - 0.001), Prayer::dhuhr);
    EXPECT_EQ(t->nextPrayer(t->asr() + 60), Prayer::maghrib);
    EXPECT_EQ(t->currentPrayer(t->maghrib() + 60), Prayer::maghrib);
    EXPECT_EQ(t->nextPrayer(t->maghrib()), Prayer::isha);
    EXPECT_EQ(t->currentPrayer(t->isha()), Prayer::isha);
    EXPECT_EQ(t->nextPrayer(t->isha()), std::nullopt);
    EXPECT_EQ(t->nextPrayer(t->isha() + 86400), std::nullopt);
    EXPECT_EQ(t->currentPrayer(t->isha() + 86400), Prayer::isha);
    for (Prayer prayer : allCases<Prayer>()) {
        EXPECT_EQ(t->currentPrayer(t->time(prayer)), prayer);
    }
    EXPECT_EQ(t->time(Prayer::asr), t->asr());
}

// --- bad input ------------------------------------------------------------------------------------

TEST(PrayerTimes, BadInputGivesNoTimes)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const CalculationParameters mwl = params(CalculationMethod::muslimWorldLeague);
    const DateComponents day = HeliqTest::day(2024, 6, 21);
    for (const Coordinates& place : {Coordinates{nan, 0}, Coordinates{0, nan}, Coordinates{inf, 0},
                                     Coordinates{0, -inf}, Coordinates{200, 0}, Coordinates{-90.5, 0}}) {
        EXPECT_FALSE(PrayerTimes::create(place, day, mwl)) << place.latitude << " " << place.longitude;
    }

    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t small = std::numeric_limits<std::int64_t>::min();
    DateComponents noYear;
    noYear.month = 6;
    noYear.day = 21;
    for (const DateComponents& d : {noYear, HeliqTest::day(1'000'000'000'000'000, 1, 1), HeliqTest::day(big, 1, 1),
                                    HeliqTest::day(small, 1, 1), HeliqTest::day(2024, big, 1),
                                    HeliqTest::day(2024, 1, small), HeliqTest::time(2024, 1, 1, big, big, big)}) {
        EXPECT_FALSE(PrayerTimes::create(makkah, d, mwl));
    }

    CalculationParameters hugeAdjustment = mwl;
    hugeAdjustment.adjustments.asr = big;
    EXPECT_FALSE(PrayerTimes::create(makkah, day, hugeAdjustment));
    CalculationParameters hugeInterval = params(CalculationMethod::ummAlQura);
    hugeInterval.ishaInterval = big;
    EXPECT_FALSE(PrayerTimes::create(makkah, day, hugeInterval));
}

TEST(PrayerTimes, OddButHarmlessParametersStillGiveTimes)
{
    const DateComponents day = HeliqTest::day(2024, 6, 21);
    // A twilight angle that is not a number is never reached: the night bound takes its place.
    CalculationParameters p = params(CalculationMethod::muslimWorldLeague);
    p.fajrAngle = std::numeric_limits<double>::quiet_NaN();
    p.ishaAngle = -200;
    EXPECT_TRUE(PrayerTimes::create(makkah, day, p));
    // A day given with out-of-range fields resolves leniently to the same day.
    const auto lenient = PrayerTimes::create(makkah, HeliqTest::day(2024, 1, 173), params(CalculationMethod::ummAlQura));
    const auto plain = PrayerTimes::create(makkah, day, params(CalculationMethod::ummAlQura));
    ASSERT_TRUE(lenient && plain);
    EXPECT_EQ(lenient->fajr(), plain->fajr());
    EXPECT_EQ(lenient->isha(), plain->isha());
    // Years far from today are still ordinary arithmetic.
    EXPECT_TRUE(PrayerTimes::create(makkah, HeliqTest::day(1, 1, 1), params(CalculationMethod::ummAlQura)));
    EXPECT_TRUE(PrayerTimes::create(makkah, HeliqTest::day(9999, 12, 31), params(CalculationMethod::ummAlQura)));
}

} // namespace
