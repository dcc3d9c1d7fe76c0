#include "PrayerCore/Engine/PrayerEngine.hpp"

#include "Heliq/CalculationMethod.hpp"
#include "Heliq/DateUtilities/DateUtilities.hpp"
#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"
#include "Heliq/PrayerTimes.hpp"
#include "PrayerCore/Engine/PrayerEngineAstronomy.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "tests/PrayerCore/LocalTime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace PrayerCore;
using Heliq::Date;

using core_test::makePlace;
using core_test::local;
using core_test::localFields;

namespace {

const Place jakarta = makePlace("Jakarta", -6.2088, 106.8456, "Asia/Jakarta");
const Place makkah = makePlace("Makkah", 21.4225, 39.8262, "Asia/Riyadh");
const Place tromso = makePlace("Tromsø", 69.65, 18.96, "Europe/Oslo");

AppPreferences preferencesWith(CalculationProfile profile)
{
    AppPreferences preferences;
    preferences.profile = profile;
    return preferences;
}

PrayerError::Case errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PrayerError& error) {
        return error.value();
    }
    ADD_FAILURE() << "no PrayerError thrown";
    return PrayerError::notificationCapacity;
}

// The astronomy with plain parameters: the given angles, no offsets, no rounding.
Heliq::PrayerTimes plainTimes(double latitude, double longitude, Heliq::DateComponents day, double fajrAngle,
                              double ishaAngle)
{
    Heliq::CalculationParameters parameters = Heliq::params(Heliq::CalculationMethod::other);
    parameters.fajrAngle = fajrAngle;
    parameters.ishaAngle = ishaAngle;
    parameters.rounding = Heliq::Rounding::none;
    parameters.highLatitudeRule = Heliq::HighLatitudeRule::middleOfTheNight;
    return Heliq::PrayerTimes::create({latitude, longitude}, day, parameters).value();
}

// Whole seconds rounded up to the minute, as minute rounding `up` does.
double roundedUp(Date instant)
{
    const double seconds = std::floor(instant.secondsSinceReferenceDate());
    const double past = seconds - 60.0 * std::floor(seconds / 60.0);
    return past == 0.0 ? seconds : seconds - past + 60.0;
}

} // namespace

// ---- Parameters of each profile ----

struct ProfileRow {
    CalculationProfile profile;
    double fajrAngle;
    double ishaAngle;
    std::int64_t ishaInterval;
    Heliq::PrayerAdjustments adjustments;
    Heliq::Rounding rounding;
};

void PrintTo(const ProfileRow& row, std::ostream* out) { *out << rawValue(row.profile); }

class ProfileTable : public testing::TestWithParam<ProfileRow> {};

TEST_P(ProfileTable, BuildsTheRowOnAnOtherRecord)
{
    const ProfileRow& row = GetParam();
    AppPreferences preferences = preferencesWith(row.profile);
    // Angles of the user's own that only the custom profile may read.
    preferences.fajrAngle = 12;
    preferences.ishaAngle = 13;
    const Heliq::CalculationParameters parameters =
        PrayerEngine::calculationParameters(preferences, local(makkah, 2025, 1, 15), makkah);

    EXPECT_EQ(parameters.fajrAngle, row.fajrAngle);
    EXPECT_EQ(parameters.ishaAngle, row.ishaAngle);
    EXPECT_EQ(parameters.ishaInterval, row.ishaInterval);
    EXPECT_EQ(parameters.adjustments, row.adjustments);
    EXPECT_EQ(parameters.rounding, row.rounding);
    // No named method's own rules may reach the astronomy.
    EXPECT_EQ(parameters.method, Heliq::CalculationMethod::other);
    EXPECT_FALSE(parameters.maghribAngle.has_value());
    EXPECT_EQ(parameters.shafaq, Heliq::Shafaq::general);
    EXPECT_EQ(parameters.methodAdjustments, Heliq::PrayerAdjustments {});
    EXPECT_EQ(parameters.madhab, Heliq::Madhab::shafi);
    EXPECT_EQ(parameters.highLatitudeRule, Heliq::HighLatitudeRule::middleOfTheNight);
}

const Heliq::PrayerAdjustments indonesian {2, -2, 2, 2, 2, 2};
const Heliq::PrayerAdjustments dhuhrMinute {0, 0, 1, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    EveryProfile, ProfileTable,
    testing::Values(ProfileRow {CalculationProfile::kemenag, 20, 18, 0, indonesian, Heliq::Rounding::up},
                    ProfileRow {CalculationProfile::muhammadiyah, 18, 18, 0, indonesian, Heliq::Rounding::up},
                    ProfileRow {CalculationProfile::muslimWorldLeague, 18, 17, 0, dhuhrMinute, Heliq::Rounding::nearest},
                    ProfileRow {CalculationProfile::ummAlQura, 18.5, 0, 90, {}, Heliq::Rounding::nearest},
                    ProfileRow {CalculationProfile::egyptian, 19.5, 17.5, 0, dhuhrMinute, Heliq::Rounding::nearest},
                    ProfileRow {CalculationProfile::karachi, 18, 18, 0, dhuhrMinute, Heliq::Rounding::nearest},
                    ProfileRow {CalculationProfile::singapore, 20, 18, 0, dhuhrMinute, Heliq::Rounding::up},
                    ProfileRow {CalculationProfile::northAmerica, 15, 15, 0, dhuhrMinute, Heliq::Rounding::nearest},
                    ProfileRow {CalculationProfile::custom, 12, 13, 0, {}, Heliq::Rounding::nearest}),
    [](const testing::TestParamInfo<ProfileRow>& info) { return std::string(rawValue(info.param.profile)); });

TEST(CalculationParameters, MapsTheAsrConventionAndTheHighLatitudeRule)
{
    AppPreferences preferences;
    const Date day = local(jakarta, 2025, 1, 15);
    preferences.asr = AsrConvention::hanafi;
    preferences.highLatitude = HighLatitudeRule::seventhOfNight;
    Heliq::CalculationParameters parameters = PrayerEngine::calculationParameters(preferences, day, jakarta);
    EXPECT_EQ(parameters.madhab, Heliq::Madhab::hanafi);
    EXPECT_EQ(parameters.highLatitudeRule, Heliq::HighLatitudeRule::seventhOfTheNight);

    preferences.highLatitude = HighLatitudeRule::twilightAngle;
    parameters = PrayerEngine::calculationParameters(preferences, day, jakarta);
    EXPECT_EQ(parameters.highLatitudeRule, Heliq::HighLatitudeRule::twilightAngle);
}

// 1 Ramadan 1446 in the Umm al-Qura calendar is Saturday 1 March 2025.
TEST(CalculationParameters, UmmAlQuraIshaIntervalFollowsTheUnadjustedRamadanOfTheLocalNoon)
{
    AppPreferences preferences = preferencesWith(CalculationProfile::ummAlQura);
    const auto interval = [&](Date day) {
        return PrayerEngine::calculationParameters(preferences, day, makkah).ishaInterval;
    };
    EXPECT_EQ(interval(local(makkah, 2025, 2, 28)), 90);
    EXPECT_EQ(interval(local(makkah, 2025, 3, 1)), 120);
    // Any instant of the day counts, also one after Maghrib of the last day of Shaban...
    EXPECT_EQ(interval(local(makkah, 2025, 2, 28, 23, 0)), 90);
    EXPECT_EQ(interval(local(makkah, 2025, 3, 29, 20, 0)), 120);
    EXPECT_EQ(interval(local(makkah, 2025, 3, 30)), 90);
    // ...and the user's shift of the shown date plays no part.
    preferences.hijriAdjustment = 2;
    EXPECT_EQ(interval(local(makkah, 2025, 2, 28)), 90);
    preferences.hijriAdjustment = -2;
    EXPECT_EQ(interval(local(makkah, 2025, 3, 1)), 120);

    // The month comes from the user's chosen Hijri calendar, not from the profile's name: the tabular
    // calendar gives Ramadan 1446 thirty days, so 30 March is still Ramadan there, while Umm al-Qura
    // already reads 1 Shawwal.
    preferences.hijriAdjustment = 0;
    preferences.hijriMethod = HijriMethod::civil;
    EXPECT_EQ(interval(local(makkah, 2025, 3, 30)), 120);
    EXPECT_EQ(interval(local(makkah, 2025, 3, 31)), 90);
    preferences.hijriMethod = HijriMethod::ummAlQura;

    preferences.ramadanIshaExtension = false;
    EXPECT_EQ(interval(local(makkah, 2025, 3, 15)), 90);
}

// ---- The day schedule ----

TEST(Schedule, KemenagInJakartaMovesAndRoundsUpThePlainAngleTimes)
{
    AppPreferences preferences;  // kemenag
    const Date morning = local(jakarta, 2025, 3, 20, 9, 30);
    const DailySchedule schedule = PrayerEngine::schedule(morning, jakarta, preferences);

    EXPECT_EQ(schedule.day, local(jakarta, 2025, 3, 20));
    EXPECT_EQ(schedule.place, jakarta);
    EXPECT_FALSE(schedule.usedPolarFallback);
    ASSERT_EQ(schedule.events.size(), 6u);

    const Heliq::PrayerTimes plain = plainTimes(jakarta.latitude, jakarta.longitude, {2025, 3, 20, {}, {}, {}}, 20, 18);
    const double offsets[] = {2, -2, 2, 2, 2, 2};
    const Date plainTimes[] = {plain.fajr(), plain.sunrise(), plain.dhuhr(), plain.asr(), plain.maghrib(), plain.isha()};
    for (std::size_t index = 0; index < 6; ++index) {
        EXPECT_EQ(schedule.events[index].prayer, allCases<Prayer>()[index]);
        EXPECT_EQ(schedule.events[index].date.secondsSinceReferenceDate(),
                  roundedUp(plainTimes[index] + offsets[index] * 60))
            << rawValue(allCases<Prayer>()[index]);
    }

    // At the equinox the sun crosses 106.85° E about 7 h 07 min before 12:00 UTC, and the equation of time
    // (about -7.5 min) holds it back by as much again: the transit comes near 12:00 in Jakarta (UTC+7).
    const Heliq::DateComponents dhuhr = localFields(jakarta, schedule[Prayer::dhuhr]);
    EXPECT_EQ(dhuhr.hour, 12);
    EXPECT_GE(*dhuhr.minute, 1);
    EXPECT_LE(*dhuhr.minute, 4);
    EXPECT_EQ(dhuhr.second, 0);
}

TEST(Schedule, UserAdjustmentsMoveTheRoundedMinute)
{
    AppPreferences preferences;
    const Date day = local(jakarta, 2025, 3, 20);
    const DailySchedule plain = PrayerEngine::schedule(day, jakarta, preferences);
    preferences.adjustments = {{"fajr", 5}, {"sunrise", -60}, {"isha", 60}, {"maghrib", 0}};
    const DailySchedule adjusted = PrayerEngine::schedule(day, jakarta, preferences);
    EXPECT_EQ(adjusted[Prayer::fajr] - plain[Prayer::fajr], 300.0);
    EXPECT_EQ(adjusted[Prayer::sunrise] - plain[Prayer::sunrise], -3600.0);
    EXPECT_EQ(adjusted[Prayer::dhuhr], plain[Prayer::dhuhr]);
    EXPECT_EQ(adjusted[Prayer::asr], plain[Prayer::asr]);
    EXPECT_EQ(adjusted[Prayer::maghrib], plain[Prayer::maghrib]);
    EXPECT_EQ(adjusted[Prayer::isha] - plain[Prayer::isha], 3600.0);
}

TEST(Schedule, CustomAnglesAreUsedExactlyAndOtherProfilesIgnoreThem)
{
    AppPreferences custom = preferencesWith(CalculationProfile::custom);
    custom.fajrAngle = 12;
    custom.ishaAngle = 12;
    const Date day = local(makkah, 2025, 5, 10);
    const DailySchedule schedule = PrayerEngine::schedule(day, makkah, custom);
    const Heliq::PrayerTimes plain = plainTimes(makkah.latitude, makkah.longitude, {2025, 5, 10, {}, {}, {}}, 12, 12);
    EXPECT_EQ(schedule[Prayer::fajr], Heliq::minuteRounded(plain.fajr(), Heliq::Rounding::nearest));
    EXPECT_EQ(schedule[Prayer::isha], Heliq::minuteRounded(plain.isha(), Heliq::Rounding::nearest));

    AppPreferences league = preferencesWith(CalculationProfile::muslimWorldLeague);
    const DailySchedule standard = PrayerEngine::schedule(day, makkah, league);
    league.fajrAngle = 12;
    league.ishaAngle = 12;
    const DailySchedule ignoring = PrayerEngine::schedule(day, makkah, league);
    EXPECT_EQ(ignoring.events, standard.events);
}

TEST(Schedule, UmmAlQuraIshaIsMaghribPlusTheRamadanInterval)
{
    AppPreferences preferences = preferencesWith(CalculationProfile::ummAlQura);
    const auto gap = [&](int month, int day) {
        const DailySchedule schedule = PrayerEngine::schedule(local(makkah, 2025, month, day, 15), makkah, preferences);
        return (schedule[Prayer::isha] - schedule[Prayer::maghrib]) / 60.0;
    };
    EXPECT_EQ(gap(2, 28), 90.0);  // 29 Shaban
    EXPECT_EQ(gap(3, 1), 120.0);  // 1 Ramadan
    preferences.ramadanIshaExtension = false;
    EXPECT_EQ(gap(3, 1), 90.0);
}

TEST(Schedule, TheOrderCheckIsStrict)
{
    AppPreferences preferences;
    const Date day = local(jakarta, 2025, 3, 20);
    const DailySchedule plain = PrayerEngine::schedule(day, jakarta, preferences);
    const auto gapMinutes = static_cast<std::int64_t>((plain[Prayer::sunrise] - plain[Prayer::fajr]) / 60.0);
    ASSERT_LT(gapMinutes, 120);  // Fajr at 20° lies well within two hours of sunrise in the tropics
    ASSERT_GT(gapMinutes, 60);

    preferences.adjustments = {{"fajr", 60}, {"sunrise", -60}};
    EXPECT_EQ(errorOf([&] { PrayerEngine::schedule(day, jakarta, preferences); }), PrayerError::invalidSchedule);

    // Fajr and Sunrise at the same minute are out of order too; one minute apart they are fine.
    preferences.adjustments = {{"fajr", 60}, {"sunrise", -(gapMinutes - 60)}};
    EXPECT_EQ(errorOf([&] { PrayerEngine::schedule(day, jakarta, preferences); }), PrayerError::invalidSchedule);
    preferences.adjustments = {{"fajr", 60}, {"sunrise", -(gapMinutes - 61)}};
    EXPECT_NO_THROW(PrayerEngine::schedule(day, jakarta, preferences));
}

TEST(Schedule, RejectsInvalidInputBeforeAnyComputation)
{
    int calls = 0;
    const PrayerEngine::detail::Astronomy counting = [&](const Heliq::Coordinates& coordinates,
                                                         const Heliq::DateComponents& day,
                                                         const Heliq::CalculationParameters& parameters) {
        ++calls;
        return Heliq::PrayerTimes::create(coordinates, day, parameters);
    };
    const Date day = local(jakarta, 2025, 3, 20);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    std::vector<Place> places = {
        makePlace("Nowhere", nan, 10, "Europe/Berlin"),
        makePlace("Beyond", 91, 10, "Europe/Berlin"),
        makePlace("Far east", 10, 180.5, "Europe/Berlin"),
        makePlace("Mars", 10, 10, "Mars/Olympus"),
        makePlace("  \n", 10, 10, "Europe/Berlin"),
    };
    for (const Place& place : places) {
        EXPECT_EQ(errorOf([&] { PrayerEngine::detail::schedule(day, place, AppPreferences {}, counting); }),
                  PrayerError::invalidInput)
            << place.name;
    }
    AppPreferences preferences;
    preferences.fajrAngle = 0.5;
    EXPECT_EQ(errorOf([&] { PrayerEngine::detail::schedule(day, jakarta, preferences, counting); }),
              PrayerError::invalidInput);
    preferences = AppPreferences {};
    preferences.adjustments = {{"dhuhr", 61}};
    EXPECT_EQ(errorOf([&] { PrayerEngine::detail::schedule(day, jakarta, preferences, counting); }),
              PrayerError::invalidInput);
    EXPECT_EQ(calls, 0);

    // An instant no calendar can place is not a day with times.
    EXPECT_EQ(errorOf([&] { PrayerEngine::schedule(Date::sinceReferenceDate(nan), jakarta, AppPreferences {}); }),
              PrayerError::unavailable);
    EXPECT_EQ(errorOf([&] {
                  PrayerEngine::schedule(Date::sinceReferenceDate(std::numeric_limits<double>::infinity()), jakarta,
                                         AppPreferences {});
              }),
              PrayerError::unavailable);
}

// ---- Where the sun does not rise or set ----

TEST(Schedule, TromsoAtMidsummerFallsBackToTheFirstLatitudeWithASunset)
{
    std::vector<double> latitudes;
    const PrayerEngine::detail::Astronomy recording = [&](const Heliq::Coordinates& coordinates,
                                                          const Heliq::DateComponents& day,
                                                          const Heliq::CalculationParameters& parameters) {
        latitudes.push_back(coordinates.latitude);
        EXPECT_EQ(coordinates.longitude, 18.96);
        return Heliq::PrayerTimes::create(coordinates, day, parameters);
    };
    const Date day = local(tromso, 2025, 6, 21, 10);
    const DailySchedule schedule = PrayerEngine::detail::schedule(day, tromso, AppPreferences {}, recording);

    EXPECT_TRUE(schedule.usedPolarFallback);
    EXPECT_EQ(schedule.place.latitude, 69.65);
    EXPECT_EQ(schedule.place, tromso);
    EXPECT_EQ(schedule.day, local(tromso, 2025, 6, 21));

    // The midnight sun stands 90 - φ - 23.44 degrees below the pole-side horizon; it sets (reaches -0.83°,
    // refraction and the solar disc included) only south of about 65.7°. Half-degree steps from 69.65
    // reach 65.65 first.
    ASSERT_EQ(latitudes.size(), 9u);
    for (std::size_t step = 0; step < latitudes.size(); ++step) {
        EXPECT_NEAR(latitudes[step], 69.65 - 0.5 * static_cast<double>(step), 1e-9);
    }
    const Heliq::PrayerTimes times = Heliq::PrayerTimes::create(
        {latitudes.back(), 18.96}, {2025, 6, 21, {}, {}, {}},
        PrayerEngine::calculationParameters(AppPreferences {}, schedule.day, tromso)).value();
    EXPECT_EQ(schedule[Prayer::sunrise], times.sunrise());
    EXPECT_EQ(schedule[Prayer::maghrib], times.maghrib());
}

TEST(Schedule, ASunThatBarelyRisesFallsBackInsteadOfBlamingTheAdjustments)
{
    // Casey station (66.28° S) in mid-June: the sun clears the horizon for under three hours and
    // culminates right at the Asr altitude, so Asr lands on the Dhuhr minute. Without any adjustment of
    // the user's, that day is treated like one without a sunrise and computed a little further north.
    const Place casey = makePlace("Casey", -66.2833, 110.5167, "Antarctica/Casey");
    const Date day = local(casey, 2025, 6, 12);
    const Heliq::PrayerTimes atCasey = Heliq::PrayerTimes::create(
        {casey.latitude, casey.longitude}, {2025, 6, 12, {}, {}, {}},
        PrayerEngine::calculationParameters(AppPreferences {}, day, casey)).value();
    ASSERT_EQ(atCasey.dhuhr(), atCasey.asr());

    const DailySchedule schedule = PrayerEngine::schedule(day, casey, AppPreferences {});
    EXPECT_TRUE(schedule.usedPolarFallback);
    EXPECT_LT(schedule[Prayer::dhuhr], schedule[Prayer::asr]);

    // Adjustments that really put the times out of order are still reported as such.
    AppPreferences preferences;
    preferences.adjustments = {{"dhuhr", 60}, {"asr", -60}};
    EXPECT_EQ(errorOf([&] { PrayerEngine::schedule(day, casey, preferences); }), PrayerError::invalidSchedule);
}

TEST(Schedule, TheFallbackStopsAtTheEquator)
{
    std::vector<double> latitudes;
    const PrayerEngine::detail::Astronomy failing = [&](const Heliq::Coordinates& coordinates,
                                                        const Heliq::DateComponents&,
                                                        const Heliq::CalculationParameters&) {
        latitudes.push_back(coordinates.latitude);
        return std::optional<Heliq::PrayerTimes> {};
    };
    const auto tried = [&](double latitude) {
        latitudes.clear();
        const Place place = makePlace("Somewhere", latitude, 30, "Africa/Cairo");
        EXPECT_EQ(errorOf([&] { PrayerEngine::detail::schedule(local(place, 2025, 6, 21), place, AppPreferences {}, failing); }),
                  PrayerError::unavailable);
        return latitudes;
    };

    // At the equator there is nowhere to fall back to.
    EXPECT_EQ(tried(0.0), std::vector<double> {0.0});
    EXPECT_EQ(tried(1.0), (std::vector<double> {1.0, 0.5, 0.0}));
    const std::vector<double> south = tried(-1.2);
    ASSERT_EQ(south.size(), 4u);
    EXPECT_DOUBLE_EQ(south[1], -0.7);
    EXPECT_DOUBLE_EQ(south[2], -0.2);
    EXPECT_EQ(south[3], 0.0);
    // From the pole: 180 half-degree steps, the last one the equator itself.
    const std::vector<double> pole = tried(90.0);
    EXPECT_EQ(pole.size(), 181u);
    EXPECT_EQ(pole.back(), 0.0);
}

TEST(Schedule, AtTheEquatorTheSunNeedsNoFallback)
{
    const Place equator = makePlace("Equator", 0.0, 32.58, "Africa/Kampala");
    for (int month = 1; month <= 12; ++month) {
        const DailySchedule schedule = PrayerEngine::schedule(local(equator, 2025, month, 21), equator, AppPreferences {});
        EXPECT_FALSE(schedule.usedPolarFallback);
    }
}

TEST(Schedule, PolarNightAtTheSouthPoleFallsBackNorthward)
{
    // The pole itself: every step of the fallback keeps the southern sign.
    const Place pole = makePlace("South Pole", -90.0, 2.5, "Antarctica/Troll");
    const DailySchedule schedule = PrayerEngine::schedule(local(pole, 2025, 6, 21), pole, AppPreferences {});
    EXPECT_TRUE(schedule.usedPolarFallback);
    EXPECT_EQ(schedule.place.latitude, -90.0);
}

// ---- Mapping the local day onto the astronomy's UTC day ----

namespace {

// Records the day numbers handed to the astronomy.
struct DayRecorder {
    std::vector<Heliq::DateComponents> days;
    PrayerEngine::detail::Astronomy astronomy()
    {
        return [this](const Heliq::Coordinates& coordinates, const Heliq::DateComponents& day,
                      const Heliq::CalculationParameters& parameters) {
            days.push_back(day);
            return Heliq::PrayerTimes::create(coordinates, day, parameters);
        };
    }
};

void expectAllEventsOnTheDay(const DailySchedule& schedule, const Place& place, std::int64_t year, std::int64_t month,
                             std::int64_t day)
{
    for (const PrayerEvent& event : schedule.events) {
        const Heliq::DateComponents fields = localFields(place, event.date);
        EXPECT_EQ(fields.year, year) << rawValue(event.prayer);
        EXPECT_EQ(fields.month, month) << rawValue(event.prayer);
        EXPECT_EQ(fields.day, day) << rawValue(event.prayer);
    }
}

} // namespace

TEST(Schedule, KiritimatiAtUtcPlus14ComputesTheDayBefore)
{
    // Line Islands: 157° W kept at UTC+14, so local noon is 22:30 UTC of the day before.
    const Place kiritimati = makePlace("Kiritimati", 1.8667, -157.3333, "Pacific/Kiritimati");
    DayRecorder recorder;
    const DailySchedule schedule =
        PrayerEngine::detail::schedule(local(kiritimati, 2025, 7, 4, 8), kiritimati, AppPreferences {}, recorder.astronomy());

    ASSERT_EQ(recorder.days.size(), 2u);
    EXPECT_EQ(recorder.days[0], (Heliq::DateComponents {2025, 7, 4, {}, {}, {}}));
    EXPECT_EQ(recorder.days[1], (Heliq::DateComponents {2025, 7, 3, {}, {}, {}}));
    EXPECT_EQ(schedule.day, local(kiritimati, 2025, 7, 4));
    expectAllEventsOnTheDay(schedule, kiritimati, 2025, 7, 4);
    const Heliq::DateComponents dhuhr = localFields(kiritimati, schedule[Prayer::dhuhr]);
    EXPECT_EQ(dhuhr.hour, 12);
}

TEST(Schedule, APlaceKeptAtUtcMinus11FarEastComputesTheDayAfter)
{
    // A place at 175° E on Samoa time (UTC-11): the sun crosses its meridian near 00:20 UTC, which is
    // 13:20 of the previous local day; the numbers of the next day give this local day's times.
    const Place place = makePlace("Date-line camp", -14.3, 175.0, "Pacific/Pago_Pago");
    DayRecorder recorder;
    const DailySchedule schedule =
        PrayerEngine::detail::schedule(local(place, 2025, 1, 1, 23, 30), place, AppPreferences {}, recorder.astronomy());

    ASSERT_EQ(recorder.days.size(), 2u);
    EXPECT_EQ(recorder.days[0], (Heliq::DateComponents {2025, 1, 1, {}, {}, {}}));
    EXPECT_EQ(recorder.days[1], (Heliq::DateComponents {2025, 1, 2, {}, {}, {}}));
    EXPECT_EQ(schedule.day, local(place, 2025, 1, 1));
    expectAllEventsOnTheDay(schedule, place, 2025, 1, 1);
}

TEST(Schedule, ADayWithoutItsOwnTransitIsUnavailable)
{
    // On the Greenwich meridian at UTC+12 the sun culminates close to local midnight. While the
    // equation of time falls through zero (mid-April, for instance) each transit comes some seconds
    // later than the one before, and the (rounded) transit jumps over one whole local day.
    const Place place = makePlace("Midnight sun meridian", 0.0, 0.0, "Etc/GMT-12");
    const platform::Calendar cal = PrayerEngine::calendar(place);
    // Custom angles carry no Dhuhr minute: Dhuhr is the transit rounded to the nearest minute.
    const AppPreferences preferences = preferencesWith(CalculationProfile::custom);

    int unavailable = 0;
    Date day = local(place, 2025, 1, 1);
    for (int index = 0; index < 365; ++index, day = cal.addingDays(1, day).value()) {
        try {
            const DailySchedule schedule = PrayerEngine::schedule(day, place, preferences);
            EXPECT_EQ(cal.startOfDay(schedule[Prayer::dhuhr]), day);
        } catch (const PrayerError& error) {
            ASSERT_EQ(error.value(), PrayerError::unavailable);
            ++unavailable;
            // Truly no transit: the rounded transits of the UTC days around it all fall on other local days.
            const Heliq::DateComponents fields = localFields(place, day);
            for (int shift = -2; shift <= 1; ++shift) {
                const Date utcDay = Heliq::utcGregorianCalendar().dateByAddingDays(
                    Heliq::utcGregorianCalendar().date({fields.year, fields.month, fields.day, {}, {}, {}}).value(), shift).value();
                const Heliq::DateComponents numbers = Heliq::utcGregorianCalendar().dateComponents(utcDay).value();
                Heliq::CalculationParameters parameters = Heliq::params(Heliq::CalculationMethod::other);
                parameters.fajrAngle = 20;
                parameters.ishaAngle = 18;
                const Heliq::PrayerTimes times = Heliq::PrayerTimes::create(
                    {0.0, 0.0}, {numbers.year, numbers.month, numbers.day, {}, {}, {}}, parameters).value();
                EXPECT_NE(cal.startOfDay(times.dhuhr()), day);
            }
        }
    }
    EXPECT_GE(unavailable, 1);
    EXPECT_LE(unavailable, 4);
}

// ---- Calendars of a place ----

TEST(PlaceCalendars, NoonIsTwelveOClockLocalOrGmtForAnUnknownZone)
{
    const Date instant = Date::since1970(1'750'000'000);  // 2025-06-15 15:06:40 UTC
    const Place berlin = makePlace("Berlin", 52.52, 13.405, "Europe/Berlin");
    const Heliq::DateComponents fields = localFields(berlin, PrayerEngine::noon(instant, berlin));
    EXPECT_EQ(fields, (Heliq::DateComponents {2025, 6, 15, 12, 0, 0}));

    const Place kiritimati = makePlace("Kiritimati", 1.87, -157.33, "Pacific/Kiritimati");
    EXPECT_EQ(localFields(kiritimati, PrayerEngine::noon(instant, kiritimati)),
              (Heliq::DateComponents {2025, 6, 16, 12, 0, 0}));

    const Place mars = makePlace("Mars", 10, 10, "Mars/Olympus");
    EXPECT_EQ(PrayerEngine::noon(instant, mars), Date::since1970(1'749'988'800));  // 2025-06-15 12:00:00 GMT
    EXPECT_EQ(PrayerEngine::calendar(mars).timeZone(), platform::TimeZone::gmt());
    EXPECT_EQ(PrayerEngine::hijriCalendar(mars, AppPreferences {}).timeZone(), platform::TimeZone::gmt());
}

TEST(PlaceCalendars, HijriCalendarFollowsTheMethod)
{
    AppPreferences preferences;
    EXPECT_EQ(PrayerEngine::hijriCalendar(makkah, preferences).kind(), platform::CalendarKind::islamicUmmAlQura);
    preferences.hijriMethod = HijriMethod::civil;
    EXPECT_EQ(PrayerEngine::hijriCalendar(makkah, preferences).kind(), platform::CalendarKind::islamicCivil);
    EXPECT_EQ(PrayerEngine::hijriCalendar(makkah, preferences).timeZone().identifier(), "Asia/Riyadh");
}
