// Reference days for a spread of places and methods. The expected times come from
// reference/prayer_times_reference.py, a separate plain Python rendering of the same solar formulas
// and prayer rules that uses Python's own calendar; its output for these cases is pasted below.
// Beyond agreeing with it, the values were checked against what the sky does: London's sunrise on
// 21 June 2024 is 04:43 BST (03:43 UTC), Sydney's on 21 June 07:00 AEST (20:59-21:00 UTC the day
// before), New York's on 15 March 07:07 EDT (11:07 UTC).
#include "Heliq/CalculationParameters.hpp"
#include "Heliq/PrayerTimes.hpp"
#include "tests/Heliq/HeliqTestSupport.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace Heliq;
using HeliqTest::iso;

namespace {

// One reference case: a place, its coordinates, a Gregorian day and a method, with the six
// expected instants written as UTC ISO strings to the whole minute. Because the strings are in
// UTC, the date part can differ from the day field: Jakarta's and Sydney's Fajr and Sunrise fall
// on the previous UTC date, and New York's Isha on the next.
struct ReferenceDay {
    const char* place;
    // Signs follow the table: south is negative, as for Sydney and Jakarta.
    double latitude;
    // West is negative, as for New York, Quito and Apia.
    double longitude;
    // Year, month and day, in that order, as HeliqTest::day takes them.
    std::array<int, 3> day;
    CalculationMethod method;
    // Entry i is compared with allCases<Prayer>()[i], so this order must match the order of that
    // list.
    std::array<const char*, 6> expected; // Fajr, Sunrise, Dhuhr, Asr, Maghrib, Isha (UTC)
};

// clang-format off
const ReferenceDay referenceDays[] = {
    {"jakarta", -6.2088, 106.8456, {2024, 3, 11}, CalculationMethod::singapore,
     {"2024-03-10T21:41:00Z", "2024-03-10T22:58:00Z", "2024-03-11T05:04:00Z", "2024-03-11T08:08:00Z", "2024-03-11T11:08:00Z", "2024-03-11T12:17:00Z"}},
    {"jakarta", -6.2088, 106.8456, {2024, 12, 25}, CalculationMethod::muslimWorldLeague,
     {"2024-12-24T21:22:00Z", "2024-12-24T22:38:00Z", "2024-12-25T04:54:00Z", "2024-12-25T08:20:00Z", "2024-12-25T11:07:00Z", "2024-12-25T12:19:00Z"}},
    {"makkah", 21.4225241, 39.8261818, {2024, 6, 21}, CalculationMethod::ummAlQura,
     {"2024-06-21T01:11:00Z", "2024-06-21T02:39:00Z", "2024-06-21T09:23:00Z", "2024-06-21T12:43:00Z", "2024-06-21T16:06:00Z", "2024-06-21T17:36:00Z"}},
    {"makkah", 21.4225241, 39.8261818, {2025, 1, 15}, CalculationMethod::ummAlQura,
     {"2025-01-15T02:41:00Z", "2025-01-15T04:01:00Z", "2025-01-15T09:30:00Z", "2025-01-15T12:38:00Z", "2025-01-15T14:59:00Z", "2025-01-15T16:29:00Z"}},
    {"newYork", 40.7128, -74.006, {2024, 3, 15}, CalculationMethod::northAmerica,
     {"2024-03-15T09:52:00Z", "2024-03-15T11:07:00Z", "2024-03-15T17:06:00Z", "2024-03-15T20:27:00Z", "2024-03-15T23:03:00Z", "2024-03-16T00:19:00Z"}},
    {"newYork", 40.7128, -74.006, {2024, 12, 21}, CalculationMethod::moonsightingCommittee,
     {"2024-12-21T10:41:00Z", "2024-12-21T12:17:00Z", "2024-12-21T16:59:00Z", "2024-12-21T19:14:00Z", "2024-12-21T21:35:00Z", "2024-12-21T23:06:00Z"}},
    {"london", 51.5074, -0.1278, {2024, 6, 21}, CalculationMethod::muslimWorldLeague,
     {"2024-06-21T02:40:00Z", "2024-06-21T03:43:00Z", "2024-06-21T12:03:00Z", "2024-06-21T16:25:00Z", "2024-06-21T20:22:00Z", "2024-06-21T21:25:00Z"}},
    {"london", 51.5074, -0.1278, {2024, 11, 3}, CalculationMethod::moonsightingCommittee,
     {"2024-11-03T05:21:00Z", "2024-11-03T06:58:00Z", "2024-11-03T11:49:00Z", "2024-11-03T14:01:00Z", "2024-11-03T16:32:00Z", "2024-11-03T17:56:00Z"}},
    {"oslo", 59.9139, 10.7522, {2024, 6, 21}, CalculationMethod::muslimWorldLeague,
     {"2024-06-21T01:09:00Z", "2024-06-21T01:54:00Z", "2024-06-21T11:20:00Z", "2024-06-21T16:01:00Z", "2024-06-21T20:44:00Z", "2024-06-21T21:28:00Z"}},
    {"oslo", 59.9139, 10.7522, {2024, 12, 21}, CalculationMethod::turkey,
     {"2024-12-21T05:43:00Z", "2024-12-21T08:11:00Z", "2024-12-21T11:20:00Z", "2024-12-21T12:12:00Z", "2024-12-21T14:19:00Z", "2024-12-21T16:47:00Z"}},
    {"tromso", 69.6492, 18.9553, {2024, 3, 20}, CalculationMethod::muslimWorldLeague,
     {"2024-03-20T03:03:00Z", "2024-03-20T04:42:00Z", "2024-03-20T10:53:00Z", "2024-03-20T13:40:00Z", "2024-03-20T17:03:00Z", "2024-03-20T18:43:00Z"}},
    {"tromso", 69.6492, 18.9553, {2024, 10, 1}, CalculationMethod::moonsightingCommittee,
     {"2024-10-01T03:20:00Z", "2024-10-01T05:01:00Z", "2024-10-01T10:39:00Z", "2024-10-01T12:52:00Z", "2024-10-01T16:08:00Z", "2024-10-01T17:26:00Z"}},
    {"sydney", -33.8688, 151.2093, {2024, 6, 21}, CalculationMethod::egyptian,
     {"2024-06-20T19:23:00Z", "2024-06-20T21:00:00Z", "2024-06-21T01:58:00Z", "2024-06-21T04:36:00Z", "2024-06-21T06:54:00Z", "2024-06-21T08:21:00Z"}},
    {"sydney", -33.8688, 151.2093, {2025, 1, 1}, CalculationMethod::karachi,
     {"2024-12-31T17:04:00Z", "2024-12-31T18:48:00Z", "2025-01-01T02:00:00Z", "2025-01-01T05:44:00Z", "2025-01-01T09:09:00Z", "2025-01-01T10:53:00Z"}},
    {"quito", -0.1807, -78.4678, {2024, 9, 22}, CalculationMethod::tehran,
     {"2024-09-22T09:56:00Z", "2024-09-22T11:03:00Z", "2024-09-22T17:06:00Z", "2024-09-22T20:07:00Z", "2024-09-22T23:24:00Z", "2024-09-23T00:02:00Z"}},
    {"quito", -0.1807, -78.4678, {2024, 2, 29}, CalculationMethod::dubai,
     {"2024-02-29T10:13:00Z", "2024-02-29T11:20:00Z", "2024-02-29T17:29:00Z", "2024-02-29T20:42:00Z", "2024-02-29T23:33:00Z", "2024-03-01T00:40:00Z"}},
    {"suva", -18.1416, 178.4419, {2024, 7, 4}, CalculationMethod::kuwait,
     {"2024-07-03T17:21:00Z", "2024-07-03T18:39:00Z", "2024-07-04T00:11:00Z", "2024-07-04T03:20:00Z", "2024-07-04T05:43:00Z", "2024-07-04T06:58:00Z"}},
    {"apia", -13.8333, -171.7667, {2024, 7, 4}, CalculationMethod::qatar,
     {"2024-07-04T16:36:00Z", "2024-07-04T17:52:00Z", "2024-07-04T23:32:00Z", "2024-07-05T02:47:00Z", "2024-07-05T05:12:00Z", "2024-07-05T06:42:00Z"}}
};
// clang-format on

class PrayerTimesReference : public testing::TestWithParam<ReferenceDay> {};

// Each row gets the method's full parameters, including its minute offsets and rounding. The
// rounded times are compared as strings, so an error of a single minute in any of the six times
// fails the row.
TEST_P(PrayerTimesReference, MatchesTheIndependentComputationToTheSecond)
{
    const ReferenceDay& c = GetParam();
    // params(c.method) keeps the method's own adjustments. For that reason the London midsummer
    // Dhuhr is expected at 12:03 rather than at the raw transit time.
    const auto times = PrayerTimes::create({c.latitude, c.longitude}, HeliqTest::day(c.day[0], c.day[1], c.day[2]),
                                           params(c.method));
    // This stops the test when no times exist, because the loop below dereferences times.
    ASSERT_TRUE(times.has_value());
    // The bound of 6 matches the size of the expected array.
    for (std::size_t i = 0; i < 6; ++i) {
        const Prayer prayer = allCases<Prayer>()[i];
        // The index in the message shows which of the six times differs.
        EXPECT_EQ(iso(times->time(prayer)), c.expected[i]) << "prayer #" << i;
    }
}

// Each table row becomes its own named test, so a failure names the place, day and method.
INSTANTIATE_TEST_SUITE_P(Places, PrayerTimesReference, testing::ValuesIn(referenceDays),
                         [](const testing::TestParamInfo<ReferenceDay>& info) {
                             const ReferenceDay& c = info.param;
                             // An example name is "london_2024_6_21_" followed by the method's raw
                             // value. GoogleTest rejects duplicate names, so no two rows may share
                             // the same place, day and method. For example, the two Jakarta rows
                             // differ only in their day.
                             return std::string(c.place) + "_" + std::to_string(c.day[0]) + "_"
                                 + std::to_string(c.day[1]) + "_" + std::to_string(c.day[2]) + "_"
                                 + std::string(rawValue(c.method));
                         });

} // namespace
