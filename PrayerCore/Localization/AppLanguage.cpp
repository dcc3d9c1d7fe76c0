/*
 * Wraps a language code and sends every lookup (name, locale, digits, texts, plurals) to a
 * translation table, either the shared one or one passed in. allCases lists the codes in a table
 * in languageOrder. Reading from JSON maps the stored name aliases to codes and turns any code
 * missing from the table into English.
 */
#include "PrayerCore/Localization/AppLanguage.hpp"

#include "platform/calendar/LocaleServices.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace PrayerCore {

namespace {

// Names an earlier release stored instead of codes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> languageAliases {{
    { "english", "en" },
    { "indonesian", "id" },
}};

} // namespace

std::vector<AppLanguage> AppLanguage::allCases()
{
    return allCases(sharedTranslations());
}

std::vector<AppLanguage> AppLanguage::allCases(const TranslationTable& table)
{
    std::vector<std::string> codes;
    codes.reserve(table.size());
    for (const auto& [code, translation] : table) {
        codes.push_back(code);
    }
    // Codes are copied out first so they can be sorted, because the table's own iteration order is
    // not used.
    std::sort(codes.begin(), codes.end(), languageOrder);
    std::vector<AppLanguage> languages;
    languages.reserve(codes.size());
    for (std::string& code : codes) {
        languages.emplace_back(std::move(code));
    }
    return languages;
}

std::string AppLanguage::title() const { return title(sharedTranslations()); }

std::string AppLanguage::title(const TranslationTable& table) const
{
    // The name is looked up under the language's own code, so each language names itself.
    return localizedText("language.name", rawValue_, {}, table);
}

std::string AppLanguage::locale() const { return locale(sharedTranslations()); }

std::string AppLanguage::locale(const TranslationTable& table) const
{
    return languageLocale(rawValue_, table);
}

bool AppLanguage::isRightToLeft() const { return isRightToLeft(sharedTranslations()); }

bool AppLanguage::isRightToLeft(const TranslationTable& table) const
{
    // The direction follows the locale, which depends on the table.
    return platform::isRightToLeft(locale(table));
}

std::string AppLanguage::number(std::int64_t value) const { return number(value, sharedTranslations()); }

std::string AppLanguage::number(std::int64_t value, const TranslationTable& table) const
{
    return platform::integerText(value, locale(table));
}

std::string AppLanguage::text(std::string_view key, const TextArguments& arguments) const
{
    return text(key, arguments, sharedTranslations());
}

std::string AppLanguage::text(std::string_view key, const TextArguments& arguments,
                              const TranslationTable& table) const
{
    return localizedText(key, rawValue_, arguments, table);
}

std::string AppLanguage::plural(std::string_view key, std::int64_t count, const TextArguments& arguments) const
{
    return plural(key, count, arguments, sharedTranslations());
}

std::string AppLanguage::plural(std::string_view key, std::int64_t count, const TextArguments& arguments,
                                const TranslationTable& table) const
{
    return localizedPlural(key, count, rawValue_, arguments, table);
}

AppLanguage AppLanguage::fromJSON(const JSON& json, const std::string& path)
{
    if (!json.is_string()) {
        // A value that is not a string fails here, before the shared table is fetched.
        JSONRead::string(json, path);  // reports the mismatch
    }
    return fromJSON(json, path, sharedTranslations());
}

AppLanguage AppLanguage::fromJSON(const JSON& json, const std::string& path, const TranslationTable& table)
{
    std::string code = JSONRead::string(json, path);
    // Aliases are resolved before the table check, so "english" becomes "en" and is then found.
    for (const auto& [alias, aliasCode] : languageAliases) {
        if (code == alias) {
            code = aliasCode;
            break;
        }
    }
    // Example: "fr" with no French entry in the table reads as English, not as an error.
    if (table.find(code) == table.end()) {
        return english();
    }
    return AppLanguage(std::move(code));
}

} // namespace PrayerCore
