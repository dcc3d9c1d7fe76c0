#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Locale facts the texts of the program depend on: plural categories, writing direction, digits,
// and search that ignores case and accents. Locale identifiers are ICU/CLDR style ("en_US", "id",
// "ar", "pt-BR"); an identifier ICU does not know falls back to the root locale's rules.
// All functions are safe to call from any thread.
namespace platform {

// The CLDR plural categories.
enum class PluralCategory { zero, one, two, few, many, other };

// "zero", "one", "two", "few", "many" or "other".
std::string rawValue(PluralCategory category);
template <typename T> std::optional<T> fromRawValue(std::string_view text);
template <> std::optional<PluralCategory> fromRawValue<PluralCategory>(std::string_view text);
template <typename T> std::vector<T> allCases();
template <> std::vector<PluralCategory> allCases<PluralCategory>();

// The plural category of a whole number in the locale (English 1 is "one", 0 and 2 are "other").
PluralCategory pluralCategory(std::int64_t count, std::string_view localeIdentifier);

// Whether the locale's language is written right to left (Arabic, Hebrew, Persian, Urdu...).
bool isRightToLeft(std::string_view localeIdentifier);

// A whole number in the locale's own digits, never with grouping separators ("1446", "١٤٤٦" in Arabic).
std::string integerText(std::int64_t value, std::string_view localeIdentifier);

// A number with exactly `fractionDigits` decimals (0 to 20) in the locale's digits and decimal separator,
// with the locale's grouping; nullopt for a value that is not finite or a digit count out of range.
std::optional<std::string> decimalText(double value, int fractionDigits, std::string_view localeIdentifier);

// Whether `text` contains `query`, ignoring case and diacritics under the locale's collation rules
// ("Sao" is found in "São Paulo", "jed" in "JEDDAH"). An empty query is contained nowhere. UTF-8 in.
bool localizedStandardContains(std::string_view text, std::string_view query,
                               std::string_view localeIdentifier = "");

} // namespace platform
