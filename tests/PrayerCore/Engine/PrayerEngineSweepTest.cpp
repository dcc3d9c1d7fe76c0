// Every zone of the system's tz database at its representative place, every day of a year: the
// schedule either exists and is sound, or the sun truly gives no times for that local day.
#include "PrayerCore/Engine/PrayerEngine.hpp"

#include "Heliq/PrayerTimes.hpp"
#include "PrayerCore/Records/PrayerError.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace PrayerCore;
using Heliq::Date;

namespace {

constexpr std::int64_t sweepYear = 2025;

struct Zone {
    std::string identifier;
    double latitude;
    double longitude;
};

// One ISO 6709 coordinate: a sign, then degrees, minutes and optional seconds (DDMM[SS] for
// latitude, DDDMM[SS] for longitude).
std::optional<double> parseCoordinate(const std::string& text, std::size_t degreeDigits)
{
    if (text.size() != 1 + degreeDigits + 2 && text.size() != 1 + degreeDigits + 4) {
        return std::nullopt;
    }
    if (text[0] != '+' && text[0] != '-') {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return std::nullopt;
        }
    }
    const double degrees = std::stod(text.substr(1, degreeDigits));
    const double minutes = std::stod(text.substr(1 + degreeDigits, 2));
    const double seconds = text.size() > 1 + degreeDigits + 2 ? std::stod(text.substr(1 + degreeDigits + 2, 2)) : 0.0;
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    return text[0] == '-' ? -value : value;
}

std::vector<Zone> readZones()
{
    std::vector<Zone> zones;
    std::ifstream file("/usr/share/zoneinfo/zone1970.tab");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string countries, coordinates, identifier;
        std::getline(fields, countries, '\t');
        std::getline(fields, coordinates, '\t');
        std::getline(fields, identifier, '\t');
        const std::size_t split = coordinates.find_first_of("+-", 1);
        if (split == std::string::npos) {
            ADD_FAILURE() << "unreadable coordinates in: " << line;
            continue;
        }
        const std::optional<double> latitude = parseCoordinate(coordinates.substr(0, split), 2);
        const std::optional<double> longitude = parseCoordinate(coordinates.substr(split), 3);
        if (!latitude || !longitude) {
            ADD_FAILURE() << "unreadable coordinates in: " << line;
            continue;
        }
        zones.push_back({identifier, *latitude, *longitude});
    }
    return zones;
}

const std::vector<Zone>& zones()
{
    static const std::vector<Zone> all = readZones();
    return all;
}

Heliq::DateComponents dateOf(const Heliq::DateComponents& fields)
{
    return {fields.year, fields.month, fields.day, {}, {}, {}};
}

struct Sweep {
    const char* name;
    AppPreferences preferences;
};

void PrintTo(const Sweep& sweep, std::ostream* out) { *out << sweep.name; }

AppPreferences with(CalculationProfile profile, AsrConvention asr, HighLatitudeRule rule)
{
    AppPreferences preferences;
    preferences.profile = profile;
    preferences.asr = asr;
    preferences.highLatitude = rule;
    return preferences;
}

class EngineSweep : public testing::TestWithParam<Sweep> {};

// Whether the sun gives the local day no Dhuhr of its own, or no times even at the equator: the only
// reasons the engine may answer `unavailable` for a valid place.
bool sunTrulyFails(const Place& place, const platform::Calendar& cal, Date dayStart,
                   const Heliq::CalculationParameters& parameters)
{
    for (int shift = -1; shift <= 1; ++shift) {
        const Date shifted = cal.addingDays(shift, dayStart).value();
        const Heliq::DateComponents numbers = dateOf(cal.components(shifted).value());
        const auto equator = Heliq::PrayerTimes::create({0.0, place.longitude}, numbers, parameters);
        if (!equator) {
            return true;
        }
        if (cal.startOfDay(equator->dhuhr()) == dayStart) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(EngineSweepZones, ReadsEveryZoneOfTheTable)
{
    ASSERT_GT(zones().size(), 250u);
    for (const Zone& zone : zones()) {
        EXPECT_TRUE(platform::TimeZone::isKnown(zone.identifier)) << zone.identifier;
        EXPECT_LE(std::fabs(zone.latitude), 90.0) << zone.identifier;
        EXPECT_LE(std::fabs(zone.longitude), 180.0) << zone.identifier;
    }
}

TEST_P(EngineSweep, EveryZoneEveryDay)
{
    const AppPreferences& preferences = GetParam().preferences;
    int schedules = 0, unavailable = 0, fallbacks = 0, eventsOffTheDay = 0;

    for (const Zone& zone : zones()) {
        const Place place {UUID::random(), zone.identifier, zone.latitude, zone.longitude, zone.identifier};
        const platform::Calendar cal = PrayerEngine::calendar(place);
        int failuresHere = 0;

        for (int ordinal = 0; ordinal < 365 && failuresHere < 3; ++ordinal) {
            // Ask with an instant somewhere inside the day, a different hour each day.
            const std::int64_t hour = (ordinal * 7) % 24;
            const Date asked = cal.date({sweepYear, 1, 1 + ordinal, hour, 30, 0}).value();
            const Heliq::DateComponents day = dateOf(cal.components(asked).value());
            const Date dayStart = cal.startOfDay(asked).value();
            const std::string where = zone.identifier + " " + std::to_string(*day.year) + "-" + std::to_string(*day.month)
                + "-" + std::to_string(*day.day);

            DailySchedule schedule;
            try {
                schedule = PrayerEngine::schedule(asked, place, preferences);
            } catch (const PrayerError& error) {
                ++unavailable;
                const bool truly = error.value() == PrayerError::unavailable
                    && sunTrulyFails(place, cal, dayStart, PrayerEngine::calculationParameters(preferences, dayStart, place));
                EXPECT_TRUE(truly) << where << ": " << error.errorDescription();
                failuresHere += truly ? 0 : 1;
                continue;
            }
            ++schedules;
            fallbacks += schedule.usedPolarFallback ? 1 : 0;
            bool sound = true;
            const auto check = [&](bool condition, const std::string& what) {
                if (!condition) {
                    ADD_FAILURE() << where << ": " << what;
                    sound = false;
                }
            };

            // The day is the first instant of the requested local day: midnight, or the end of a gap
            // where the clocks skip midnight.
            check(dateOf(cal.components(schedule.day).value()) == day, "the day lies on another date");
            check(dateOf(cal.components(schedule.day - 1).value()) != day, "the day is not the first instant of its date");
            check(schedule.place == place, "the place changed");

            check(schedule.events.size() == 6, "not six events");
            if (schedule.events.size() != 6) {
                failuresHere += 1;
                continue;
            }
            for (std::size_t index = 0; index < 6; ++index) {
                check(schedule.events[index].prayer == allCases<Prayer>()[index], "events out of prayer order");
                if (index > 0) {
                    check(schedule.events[index - 1].date < schedule.events[index].date, "times not strictly increasing");
                }
            }
            // Dhuhr always lies on the requested day: that is what the day mapping guarantees.
            check(cal.startOfDay(schedule[Prayer::dhuhr]) == dayStart, "Dhuhr on another local day");
            // The other times lie within the nights on either side. They need not lie on the date itself:
            // in summer north of about 48° the middle of the night, and with it Isha, comes after
            // midnight (Paris, London), and where a zone runs far ahead of the sun even Maghrib does (Nuuk).
            const Date nextDayStart = cal.addingDays(1, dayStart).value();
            check(schedule[Prayer::fajr] > dayStart - 12 * 3600.0, "Fajr before the previous local noon");
            check(schedule[Prayer::isha] < nextDayStart + 12 * 3600.0, "Isha after the next local noon");
            for (const PrayerEvent& event : schedule.events) {
                if (event.date < dayStart || event.date >= nextDayStart) {
                    ++eventsOffTheDay;
                    break;
                }
            }

            if (preferences.profile == CalculationProfile::ummAlQura) {
                const double interval = PrayerEngine::isRamadan(dayStart, place, preferences) ? 120 : 90;
                check(schedule[Prayer::isha] - schedule[Prayer::maghrib] == interval * 60, "Isha interval of the day");
            }
            failuresHere += sound ? 0 : 1;
        }
    }

    RecordProperty("schedules", schedules);
    RecordProperty("unavailable", unavailable);
    RecordProperty("polarFallbacks", fallbacks);
    RecordProperty("schedulesWithEventsOffTheDay", eventsOffTheDay);
    std::cout << GetParam().name << ": " << schedules << " schedules, " << unavailable << " unavailable, " << fallbacks
              << " polar fallbacks, " << eventsOffTheDay << " with Fajr or Isha beyond the local day\n";
    EXPECT_GT(schedules, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, EngineSweep,
    testing::Values(Sweep {"kemenag", with(CalculationProfile::kemenag, AsrConvention::standard, HighLatitudeRule::middleOfNight)},
                    Sweep {"ummAlQura", with(CalculationProfile::ummAlQura, AsrConvention::standard, HighLatitudeRule::twilightAngle)},
                    Sweep {"muslimWorldLeagueHanafi",
                           with(CalculationProfile::muslimWorldLeague, AsrConvention::hanafi, HighLatitudeRule::seventhOfNight)}),
    [](const testing::TestParamInfo<Sweep>& info) { return std::string(info.param.name); });
