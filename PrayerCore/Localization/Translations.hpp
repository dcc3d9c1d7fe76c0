#pragma once

#include "PrayerCore/Localization/Bundle.hpp"
#include "PrayerCore/Localization/Translation.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace PrayerCore {

// Named placeholder values: {"place", "Jakarta"} fills "{place}".
using TextArguments = std::map<std::string, std::string, std::less<>>;

// The translation that a Translations folder entry stands for: a folder "<code>.lproj" whose code is
// two or three lower-case letters followed by any groups of "-" or "_" and two to eight letters or
// digits, which opens as a bundle and holds Localizable.strings. nullopt for any other entry.
std::optional<Bundle> translationBundle(const std::filesystem::path& entry);

// The installed languages of a resource bundle: every entry of its "Translations" folder that
// `translationBundle` accepts. A folder that is missing or cannot be listed gives an empty table.
TranslationTable loadTranslations(const Bundle& resourceBundle);

// The table of the core resource bundle, built at the first call (from any thread) and never changed.
const TranslationTable& sharedTranslations();

// "en" before every other code; other codes in ascending byte order.
bool languageOrder(std::string_view lhs, std::string_view rhs);

// The text of `key` in the language, else in English, else the key itself; then placeholders filled.
std::string localizedText(std::string_view key, std::string_view code, const TextArguments& arguments,
                          const TranslationTable& table);
// The same on the shared table.
std::string localizedText(std::string_view key, std::string_view code, const TextArguments& arguments = {});

// Replaces each "{name}" (a letter, then letters, digits or underscores) that has an argument by the
// argument's text. Other braces stay as written, and inserted texts are never scanned again.
std::string fillPlaceholders(std::string_view text, const TextArguments& arguments);

// The locale identifier of a language: the translation's "language.locale" text, else the code; "en_US"
// when the language is not installed.
std::string languageLocale(std::string_view code, const TranslationTable& table);

// Whether the language's plural table has a usable entry for the key (see isValidPluralEntry).
bool hasPluralEntry(std::string_view key, std::string_view code, const TranslationTable& table);

// The plural text of the key for the count in the language, else in English, with placeholders filled;
// the bare count ("5") when neither has a usable entry.
std::string localizedPlural(std::string_view key, std::int64_t count, std::string_view code,
                            const TextArguments& arguments, const TranslationTable& table);

} // namespace PrayerCore
