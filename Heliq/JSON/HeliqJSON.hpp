#pragma once

#include "Heliq/CalculationMethod.hpp"
#include "Heliq/CalculationParameters.hpp"
#include "Heliq/Coordinates.hpp"
#include "Heliq/HighLatitudeRule.hpp"
#include "Heliq/Madhab.hpp"
#include "Heliq/PrayerAdjustments.hpp"
#include "Heliq/Rounding.hpp"
#include "Heliq/Shafaq.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// JSON forms of the parameter model, kept apart from the computation so that Heliq itself needs
// nothing beyond the standard library. Use as usual with nlohmann: `JSON j = params;` and
// `j.get<CalculationParameters>()`.
//
// Objects are written with their keys in field order; optional fields are left out when absent.
// Enumerations are written as their raw values (Madhab as the integer 1 or 2).
//
// Reading is strict: every required key must be present with a value of the right JSON type, the
// optional ones may be missing or null, unknown keys are ignored, and a raw value that names no case
// is an error. The first error ends reading with a JSONDecodingError; nothing is filled in from
// defaults.
namespace Heliq {

using JSON = nlohmann::ordered_json;

class JSONDecodingError : public std::runtime_error {
public:
    enum Kind { keyNotFound, typeMismatch, dataCorrupted };

    JSONDecodingError(Kind kind, std::string codingPath, const std::string& message);

    Kind kind() const { return kind_; }
    // Where in the value the error sits, for example "adjustments.fajr"; empty for the value itself.
    const std::string& codingPath() const { return codingPath_; }

private:
    Kind kind_;
    std::string codingPath_;
};

// JSON has no form for an infinite or not-a-number float; writing one fails instead of silently
// turning it into null.
class JSONEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void to_json(JSON& json, const Coordinates& value);
void from_json(const JSON& json, Coordinates& value);
void to_json(JSON& json, const PrayerAdjustments& value);
void from_json(const JSON& json, PrayerAdjustments& value);
void to_json(JSON& json, const CalculationParameters& value);
void from_json(const JSON& json, CalculationParameters& value);

void to_json(JSON& json, CalculationMethod value);
void from_json(const JSON& json, CalculationMethod& value);
void to_json(JSON& json, Madhab value);
void from_json(const JSON& json, Madhab& value);
void to_json(JSON& json, Rounding value);
void from_json(const JSON& json, Rounding& value);
void to_json(JSON& json, Shafaq value);
void from_json(const JSON& json, Shafaq& value);
void to_json(JSON& json, HighLatitudeRule value);
void from_json(const JSON& json, HighLatitudeRule& value);

} // namespace Heliq
