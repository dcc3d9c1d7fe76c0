/*
 * Loads the installed languages from the resource bundle's Translations folder and answers text,
 * locale and plural lookups against a TranslationTable. loadTranslations lists the whole folder
 * first, then passes each entry through translationBundle and builds one Translation per accepted
 * code; sharedTranslations keeps one such table for the process. Text lookups fall back from the
 * requested code to "en" and then to the key itself. Plural lookups fall back from the code to
 * "en" and then to the bare count. Both end in fillPlaceholders, which fills named braces from the
 * arguments.
 */
#include "PrayerCore/Localization/Translations.hpp"

#include "PrayerCore/Localization/CoreResourceBundle.hpp"
#include "PrayerCore/Localization/PluralTable.hpp"
#include "platform/calendar/LocaleServices.hpp"

#include <vector>

namespace PrayerCore {

namespace fs = std::filesystem;

namespace {

// Plain ASCII ranges, so bytes of non-ASCII characters never count as letters or digits here.
bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// ^[a-z]{2,3}([-_][A-Za-z0-9]{2,8})*$
bool isLanguageCode(std::string_view code)
{
    // Example: "pt_BR" reads two lower-case letters and then one group "BR". "EN" stops the first
    // loop at 0 and fails. "en-" fails because the group after "-" is empty, and "eng1" fails
    // because "1" is not a separator.
    std::size_t i = 0;
    while (i < code.size() && isLowerLetter(code[i])) {
        ++i;
    }
    if (i < 2 || i > 3) {
        return false;
    }
    while (i < code.size()) {
        if (code[i] != '-' && code[i] != '_') {
            return false;
        }
        const std::size_t start = ++i;
        while (i < code.size() && isLetterOrDigit(code[i])) {
            ++i;
        }
        // Each group after a separator must hold 2 to 8 letters or digits, so "zh-Hant" passes and
        // a nine-character group fails.
        if (i - start < 2 || i - start > 8) {
            return false;
        }
    }
    return true;
}

// Gives an entry only when the language is installed, its plural table parsed, the key exists and
// isValidPluralEntry accepts it. The pointer points into the table's Translation, so it stays
// usable as long as the table does.
const platform::PropertyListValue* pluralEntry(std::string_view key, std::string_view code,
                                               const TranslationTable& table)
{
    const auto translation = table.find(code);
    if (translation == table.end()) {
        return nullptr;
    }
    const auto* entries = translation->second.pluralEntries();
    if (entries == nullptr) {
        return nullptr;
    }
    const auto entry = entries->find(key);
    if (entry == entries->end() || !isValidPluralEntry(entry->second)) {
        return nullptr;
    }
    return &entry->second;
}

} // namespace

std::optional<Bundle> translationBundle(const fs::path& entry)
{
    // The name is checked before the disk is touched. A folder is rejected unless its extension is
    // exactly ".lproj" and its stem is a language code. A bundle without Localizable.strings is
    // rejected even if it holds a plural table.
    if (entry.extension() != ".lproj" || !isLanguageCode(entry.stem().string())) {
        return std::nullopt;
    }
    auto bundle = Bundle::open(entry);
    if (!bundle || !bundle->pathForResource("Localizable", "strings")) {
        return std::nullopt;
    }
    return bundle;
}

TranslationTable loadTranslations(const Bundle& resourceBundle)
{
    TranslationTable table;
    const auto folder = resourceBundle.pathForResource("Translations", "");
    if (!folder) {
        return table;
    }
    std::error_code error;
    fs::directory_iterator entries(*folder, error);
    if (error) {
        return table;
    }
    // Every path is collected before any Translation is built. A listing error partway through
    // therefore returns the table while it is still empty, never half filled.
    std::vector<fs::path> paths;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) {
            return table;
        }
        paths.push_back(entries->path());
    }
    // An error from the final increment ends the loop without reaching the check inside it, so it
    // is checked again here.
    if (error) {
        return table;
    }
    for (const fs::path& path : paths) {
        if (auto bundle = translationBundle(path)) {
            std::string code = path.stem().string();
            // try_emplace builds the Translation in place from the code and the moved bundle. The
            // code is passed, not moved, because it is used both as the key and as the
            // Translation's code.
            table.try_emplace(code, code, std::move(*bundle));
        }
    }
    return table;
}

const TranslationTable& sharedTranslations()
{
    // A function-local static is initialised once, and the language guarantees that even for
    // concurrent first calls. The folder is read only at that first call.
    static const TranslationTable table = loadTranslations(coreResourceBundle());
    return table;
}

// A strict weak order for sorting. Checking rhs first makes ("en", "en") false. ("de", "en") is
// false and ("en", "de") is true, which puts "en" first, while ("de", "fr") falls to byte
// comparison.
bool languageOrder(std::string_view lhs, std::string_view rhs)
{
    if (rhs == "en") {
        return false;
    }
    if (lhs == "en") {
        return true;
    }
    return lhs < rhs;
}

std::string localizedText(std::string_view key, std::string_view code, const TextArguments& arguments,
                          const TranslationTable& table)
{
    // The result starts as the key, then takes the English text if one exists, then the requested
    // language's text if one exists. Example: code "id" with no entry for the key but an English
    // entry gives the English text. The views point into the table, which outlives this call.
    std::string_view english = key;
    if (const auto translation = table.find("en"); translation != table.end()) {
        if (const std::string* text = translation->second.text(key)) {
            english = *text;
        }
    }
    std::string_view result = english;
    if (const auto translation = table.find(code); translation != table.end()) {
        if (const std::string* text = translation->second.text(key)) {
            result = *text;
        }
    }
    return fillPlaceholders(result, arguments);
}

std::string localizedText(std::string_view key, std::string_view code, const TextArguments& arguments)
{
    return localizedText(key, code, arguments, sharedTranslations());
}

std::string fillPlaceholders(std::string_view text, const TextArguments& arguments)
{
    // Text is copied lazily: `copied` marks how far the input has been appended, so unchanged
    // stretches are copied only when a replacement happens and once at the end. Example: "{place}
    // {x}" with place=Jakarta becomes "Jakarta {x}".
    const auto isNameStart = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isNameRest = [&](char c) { return isLetterOrDigit(c) || c == '_'; };

    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    std::size_t position = text.find('{');
    while (position != std::string_view::npos) {
        std::size_t end = position + 1;
        if (end < text.size() && isNameStart(text[end])) {
            ++end;
            while (end < text.size() && isNameRest(text[end])) {
                ++end;
            }
            // When a name is closed by "}", the search resumes after that brace whether or not an
            // argument matched. Otherwise it resumes one past the "{", so "{{name}" still finds
            // the inner "{name}".
            if (end < text.size() && text[end] == '}') {
                const auto argument = arguments.find(text.substr(position + 1, end - position - 1));
                if (argument != arguments.end()) {
                    result.append(text.substr(copied, position - copied));
                    result.append(argument->second);
                    copied = end + 1;
                }
                position = text.find('{', end + 1);
                continue;
            }
        }
        position = text.find('{', position + 1);
    }
    result.append(text.substr(copied));
    return result;
}

std::string languageLocale(std::string_view code, const TranslationTable& table)
{
    const auto translation = table.find(code);
    if (translation == table.end()) {
        // For an uninstalled code the result is "en_US", whatever the code was. An installed
        // language without "language.locale" uses its own code, such as "id".
        return "en_US";
    }
    if (const std::string* identifier = translation->second.text("language.locale")) {
        return *identifier;
    }
    return std::string(code);
}

bool hasPluralEntry(std::string_view key, std::string_view code, const TranslationTable& table)
{
    return pluralEntry(key, code, table) != nullptr;
}

std::string localizedPlural(std::string_view key, std::int64_t count, std::string_view code,
                            const TextArguments& arguments, const TranslationTable& table)
{
    // The language that supplies the entry also supplies the locale below. English entries are
    // therefore categorised with English plural rules rather than those of the requested language.
    const std::string_view chosen = hasPluralEntry(key, code, table) ? code : std::string_view("en");
    const platform::PropertyListValue* entry = pluralEntry(key, chosen, table);
    if (entry == nullptr) {
        return std::to_string(count);
    }
    const auto category = platform::pluralCategory(count, languageLocale(chosen, table));
    // The count's plural category under the chosen locale picks the form, by raw category name,
    // from the entry; placeholders are filled last.
    return fillPlaceholders(formatPluralEntry(*entry, platform::rawValue(category), count), arguments);
}

} // namespace PrayerCore
