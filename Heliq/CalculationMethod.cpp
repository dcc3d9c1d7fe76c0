/*
 * Maps each named calculation method to a fixed row of angles, Isha interval, rounding and four
 * minute offsets, and turns that row into a CalculationParameters record. params() copies only the
 * row's fields and the method itself. Madhab, high-latitude rule, user adjustments and shafaq stay
 * at their defaults, for the caller to change afterwards.
 */
#include "Heliq/CalculationMethod.hpp"

#include "Heliq/CalculationParameters.hpp"

namespace Heliq {

namespace {

// Columns in the order the table below fills them. The last four are minute offsets. A Fajr angle
// with an Isha angle of 0 and a positive interval (ummAlQura, qatar: 90) means Isha is timed from
// sunset, not by angle.
struct Row {
    double fajrAngle;
    double ishaAngle;
    std::int64_t ishaInterval;
    std::optional<double> maghribAngle;
    Rounding rounding;
    std::int64_t sunrise, dhuhr, asr, maghrib;
};

// One row per case. Example: dubai reads as Fajr 18.2 degrees, Isha 18.2 degrees, no interval, no
// Maghrib angle, nearest rounding, and offsets sunrise -3, dhuhr +3, asr +3, maghrib +3 minutes.
constexpr Row row(CalculationMethod method)
{
    using enum CalculationMethod;
    switch (method) {
    case muslimWorldLeague: return {18, 17, 0, std::nullopt, Rounding::nearest, 0, 1, 0, 0};
    case egyptian: return {19.5, 17.5, 0, std::nullopt, Rounding::nearest, 0, 1, 0, 0};
    case karachi: return {18, 18, 0, std::nullopt, Rounding::nearest, 0, 1, 0, 0};
    case ummAlQura: return {18.5, 0, 90, std::nullopt, Rounding::nearest, 0, 0, 0, 0};
    case dubai: return {18.2, 18.2, 0, std::nullopt, Rounding::nearest, -3, 3, 3, 3};
    case moonsightingCommittee: return {18, 18, 0, std::nullopt, Rounding::nearest, 0, 5, 0, 3};
    case northAmerica: return {15, 15, 0, std::nullopt, Rounding::nearest, 0, 1, 0, 0};
    case kuwait: return {18, 17.5, 0, std::nullopt, Rounding::nearest, 0, 0, 0, 0};
    case qatar: return {18, 0, 90, std::nullopt, Rounding::nearest, 0, 0, 0, 0};
    case singapore: return {20, 18, 0, std::nullopt, Rounding::up, 0, 1, 0, 0};
    case tehran: return {17.7, 14, 0, 4.5, Rounding::nearest, 0, 0, 0, 0};
    case turkey: return {18, 17, 0, std::nullopt, Rounding::nearest, -7, 5, 4, 7};
    // `other` has no row of its own. It falls through to the all-zero row below.
    case other: break;
    }
    // Also reached by a value outside the enumerators, which gets the same zero angles and offsets
    // as `other`.
    return {0, 0, 0, std::nullopt, Rounding::nearest, 0, 0, 0, 0};
}

} // namespace

CalculationParameters params(CalculationMethod method)
{
    const Row r = row(method);
    CalculationParameters p;
    p.method = method;
    p.fajrAngle = r.fajrAngle;
    p.maghribAngle = r.maghribAngle;
    p.ishaAngle = r.ishaAngle;
    p.ishaInterval = r.ishaInterval;
    p.rounding = r.rounding;
    // The first and last slots are always 0. Only the four middle offsets vary by method.
    p.methodAdjustments = PrayerAdjustments{0, r.sunrise, r.dhuhr, r.asr, r.maghrib, 0};
    return p;
}

} // namespace Heliq
