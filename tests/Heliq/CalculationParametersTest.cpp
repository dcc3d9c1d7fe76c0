/*
 * Checks each enumeration's raw values and case order, the high-latitude rule recommended for a
 * latitude, and the preset of every calculation method. The presets are checked against a table
 * that also pins the common defaults. Equality of CalculationParameters must cover every field,
 * including whether each optional is present. Records hold out-of-range values as given.
 */
#include "Heliq/CalculationMethod.hpp"
#include "Heliq/CalculationParameters.hpp"
#include "Heliq/HighLatitudeRule.hpp"
#include "Heliq/Madhab.hpp"
#include "Heliq/Prayer.hpp"
#include "Heliq/Rounding.hpp"
#include "Heliq/Shafaq.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Heliq;

namespace {

// Every case survives the trip through its raw value, and the cases come in declaration order.
template <class T>
void expectRawValuesRoundTrip(std::initializer_list<const char*> names)
{
    // ASSERT, not EXPECT: the loop indexes allCases by position, so it must not run when the
    // counts differ.
    ASSERT_EQ(allCases<T>().size(), names.size());
    std::size_t i = 0;
    for (const char* name : names) {
        const T value = allCases<T>()[i++];
        EXPECT_EQ(rawValue(value), name);
        EXPECT_EQ(fromRawValue<T>(name), value);
    }
}

TEST(Enumerations, RawValuesAndCaseOrder)
{
    // The order here is declaration order. Elsewhere allCases is indexed by position, for example
    // pick(13) in the hostile-input tests, so reordering cases changes what those tests draw.
    expectRawValuesRoundTrip<CalculationMethod>({"muslimWorldLeague", "egyptian", "karachi", "ummAlQura", "dubai",
                                                 "moonsightingCommittee", "northAmerica", "kuwait", "qatar",
                                                 "singapore", "tehran", "turkey", "other"});
    expectRawValuesRoundTrip<Rounding>({"nearest", "up", "none"});
    expectRawValuesRoundTrip<Shafaq>({"general", "ahmer", "abyad"});
    expectRawValuesRoundTrip<HighLatitudeRule>({"middleOfTheNight", "seventhOfTheNight", "twilightAngle"});
    // Prayer has only its case order checked here, not raw values.
    EXPECT_EQ(allCases<Prayer>(), (std::array{Prayer::fajr, Prayer::sunrise, Prayer::dhuhr, Prayer::asr,
                                              Prayer::maghrib, Prayer::isha}));
}

// Matching is exact: case, trailing space and the empty string all fail.
TEST(Enumerations, UnknownRawValuesAreAbsent)
{
    EXPECT_EQ(fromRawValue<CalculationMethod>("MuslimWorldLeague"), std::nullopt); // case-sensitive
    EXPECT_EQ(fromRawValue<CalculationMethod>(""), std::nullopt);
    EXPECT_EQ(fromRawValue<CalculationMethod>("other "), std::nullopt);
    EXPECT_EQ(fromRawValue<Rounding>("down"), std::nullopt);
    EXPECT_EQ(fromRawValue<Shafaq>("Abyad"), std::nullopt);
    EXPECT_EQ(fromRawValue<HighLatitudeRule>("middleOfNight"), std::nullopt);
}

TEST(Enumerations, MadhabUsesTheShadowFactorAsIntegerRawValue)
{
    EXPECT_EQ(rawValue(Madhab::shafi), 1);
    EXPECT_EQ(rawValue(Madhab::hanafi), 2);
    EXPECT_EQ(fromRawValue<Madhab>(std::int64_t{1}), Madhab::shafi);
    EXPECT_EQ(fromRawValue<Madhab>(std::int64_t{2}), Madhab::hanafi);
    // Neither zero, negatives, 3, nor the int64 extremes match a case; only 1 and 2 do.
    for (std::int64_t raw : {std::int64_t{0}, std::int64_t{3}, std::int64_t{-1}, INT64_MIN, INT64_MAX}) {
        EXPECT_EQ(fromRawValue<Madhab>(raw), std::nullopt) << raw;
    }
    EXPECT_EQ(allCases<Madhab>(), (std::array{Madhab::shafi, Madhab::hanafi}));
}

// The test compares the signed latitude with 48. Exactly 48.0 still gets middleOfTheNight, while
// 48.0001 gets seventhOfTheNight. -60, far south, also gets middleOfTheNight because its signed
// value is below 48.
TEST(HighLatitudeRuleRecommendation, UsesTheSignedLatitudeAgainst48Degrees)
{
    EXPECT_EQ(recommended(Coordinates{48.0, 0}), HighLatitudeRule::middleOfTheNight);
    EXPECT_EQ(recommended(Coordinates{48.0001, 0}), HighLatitudeRule::seventhOfTheNight);
    EXPECT_EQ(recommended(Coordinates{-60, 0}), HighLatitudeRule::middleOfTheNight);
    EXPECT_EQ(recommended(Coordinates{21.4, 39.8}), HighLatitudeRule::middleOfTheNight);
}

// One method's expected preset. The fields not in the row are checked against the same defaults
// for every method.
struct MethodRow {
    CalculationMethod method;
    double fajrAngle;
    double ishaAngle;
    std::int64_t ishaInterval;
    std::optional<double> maghribAngle;
    Rounding rounding;
    PrayerAdjustments methodAdjustments;
};

class MethodTable : public testing::TestWithParam<MethodRow> {};

TEST_P(MethodTable, ParamsGiveTheRowAndTheCommonDefaults)
{
    const MethodRow& row = GetParam();
    const CalculationParameters p = params(row.method);
    EXPECT_EQ(p.method, row.method);
    EXPECT_EQ(p.fajrAngle, row.fajrAngle);
    EXPECT_EQ(p.ishaAngle, row.ishaAngle);
    EXPECT_EQ(p.ishaInterval, row.ishaInterval);
    EXPECT_EQ(p.maghribAngle, row.maghribAngle);
    EXPECT_EQ(p.rounding, row.rounding);
    EXPECT_EQ(p.methodAdjustments, row.methodAdjustments);
    EXPECT_EQ(p.madhab, Madhab::shafi);
    EXPECT_EQ(p.highLatitudeRule, std::nullopt);
    EXPECT_EQ(p.adjustments, PrayerAdjustments{});
    EXPECT_EQ(p.shafaq, Shafaq::general);
}

// ummAlQura and qatar use a 90-minute Isha interval with an Isha angle of 0. tehran alone has a
// Maghrib angle, and singapore alone rounds up. other is all zeros. Each case is named by its
// method's raw value.
INSTANTIATE_TEST_SUITE_P(
    AllThirteen, MethodTable,
    testing::Values(
        MethodRow{CalculationMethod::muslimWorldLeague, 18, 17, 0, std::nullopt, Rounding::nearest, {0, 0, 1, 0, 0, 0}},
        MethodRow{CalculationMethod::egyptian, 19.5, 17.5, 0, std::nullopt, Rounding::nearest, {0, 0, 1, 0, 0, 0}},
        MethodRow{CalculationMethod::karachi, 18, 18, 0, std::nullopt, Rounding::nearest, {0, 0, 1, 0, 0, 0}},
        MethodRow{CalculationMethod::ummAlQura, 18.5, 0, 90, std::nullopt, Rounding::nearest, {0, 0, 0, 0, 0, 0}},
        MethodRow{CalculationMethod::dubai, 18.2, 18.2, 0, std::nullopt, Rounding::nearest, {0, -3, 3, 3, 3, 0}},
        MethodRow{CalculationMethod::moonsightingCommittee, 18, 18, 0, std::nullopt, Rounding::nearest,
                  {0, 0, 5, 0, 3, 0}},
        MethodRow{CalculationMethod::northAmerica, 15, 15, 0, std::nullopt, Rounding::nearest, {0, 0, 1, 0, 0, 0}},
        MethodRow{CalculationMethod::kuwait, 18, 17.5, 0, std::nullopt, Rounding::nearest, {0, 0, 0, 0, 0, 0}},
        MethodRow{CalculationMethod::qatar, 18, 0, 90, std::nullopt, Rounding::nearest, {0, 0, 0, 0, 0, 0}},
        MethodRow{CalculationMethod::singapore, 20, 18, 0, std::nullopt, Rounding::up, {0, 0, 1, 0, 0, 0}},
        MethodRow{CalculationMethod::tehran, 17.7, 14, 0, 4.5, Rounding::nearest, {0, 0, 0, 0, 0, 0}},
        MethodRow{CalculationMethod::turkey, 18, 17, 0, std::nullopt, Rounding::nearest, {0, -7, 5, 4, 7, 0}},
        MethodRow{CalculationMethod::other, 0, 0, 0, std::nullopt, Rounding::nearest, {0, 0, 0, 0, 0, 0}}),
    [](const testing::TestParamInfo<MethodRow>& info) { return std::string(rawValue(info.param.method)); });

TEST(CalculationParametersEquality, ComparesEveryFieldIncludingPresenceOfOptionals)
{
    const CalculationParameters base = params(CalculationMethod::muslimWorldLeague);
    EXPECT_EQ(base, params(CalculationMethod::muslimWorldLeague));

    // A present 0.0 differs from an absent angle, so presence itself is compared, not a default
    // value.
    CalculationParameters zeroMaghrib = base;
    zeroMaghrib.maghribAngle = 0.0;
    EXPECT_NE(base, zeroMaghrib);

    CalculationParameters withRule = base;
    withRule.highLatitudeRule = HighLatitudeRule::middleOfTheNight;
    EXPECT_NE(base, withRule);

    CalculationParameters changedAdjustment = base;
    changedAdjustment.adjustments.isha = 1;
    EXPECT_NE(base, changedAdjustment);

    CalculationParameters changedMethodAdjustment = base;
    changedMethodAdjustment.methodAdjustments.sunrise = -1;
    EXPECT_NE(base, changedMethodAdjustment);

    CalculationParameters otherShafaq = base;
    otherShafaq.shafaq = Shafaq::ahmer;
    EXPECT_NE(base, otherShafaq);

    // Records carry no range limits: out-of-range values are kept as given.
    CalculationParameters odd = base;
    odd.fajrAngle = -5;
    odd.ishaInterval = -10;
    EXPECT_EQ(odd.fajrAngle, -5);
    EXPECT_EQ(odd.ishaInterval, -10);
    EXPECT_EQ((Coordinates{200, -500}).latitude, 200);
}

} // namespace
