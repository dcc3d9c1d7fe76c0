/*
 * Validates and formats plural entries read from XML property lists. parsePluralTable and
 * readPluralTableFile only check that the top level is a dictionary of dictionaries.
 * isValidPluralEntry checks one entry's full shape, and formatPluralEntry relies on that check
 * having passed, since it dereferences the entry's fields without testing them.
 */
#include "PrayerCore/Localization/PluralTable.hpp"

#include "PrayerCore/Localization/ResourceFile.hpp"

#include "platform/storage/PropertyListError.hpp"
#include "platform/storage/PropertyListXML.hpp"

#include <algorithm>
#include <array>
#include <iterator>

namespace PrayerCore {

namespace {

constexpr std::array<std::string_view, 6> allowedForms { "zero", "one", "two", "few", "many", "other" };
constexpr std::string_view specTypeKey = "NSStringFormatSpecTypeKey";
constexpr std::string_view valueTypeKey = "NSStringFormatValueTypeKey";

// False both when the key is missing and when its value is not a string.
bool isString(const platform::PropertyListDictionary& dictionary, std::string_view key, std::string_view expected)
{
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) {
        return false;
    }
    const std::string* text = found->second.asString();
    return text != nullptr && *text == expected;
}

// Copies `text` with each non-overlapping occurrence of `pattern`, scanned left to right, left
// out, adding the number removed to `removed`; for example "%%%" with "%%" gives "%" and adds 1.
std::string removingAll(std::string_view text, std::string_view pattern, int& removed)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(pattern); found != std::string_view::npos;
         found = text.find(pattern, start)) {
        result.append(text.substr(start, found - start));
        start = found + pattern.size();
        ++removed;
    }
    result.append(text.substr(start));
    return result;
}

// Once every "%%" is removed: at most one "%ld", and once that is removed too, no "%" at all.
bool isValidFormText(std::string_view text)
{
    int escapes = 0;
    int directives = 0;
    // Escapes are removed before directives so that "%%ld" counts as an escaped percent sign
    // followed by "ld", matching how formatPluralEntry reads it.
    const std::string withoutEscapes = removingAll(text, "%%", escapes);
    const std::string bare = removingAll(withoutEscapes, "%ld", directives);
    return directives <= 1 && bare.find('%') == std::string::npos;
}

} // namespace

std::optional<platform::PropertyListValue> parsePluralTable(std::string_view bytes)
{
    std::optional<platform::PropertyListValue> root;
    try {
        // Only a property-list decoding error is turned into nullopt here; after a successful
        // decode `root` holds a value.
        root = platform::PropertyListXML::decode(bytes);
    } catch (const platform::PropertyListError&) {
        return std::nullopt;
    }
    const auto* entries = root->asDictionary();
    if (entries == nullptr) {
        return std::nullopt;
    }
    for (const auto& [key, value] : *entries) {
        if (value.asDictionary() == nullptr) {
            return std::nullopt;
        }
    }
    return root;
}

std::optional<platform::PropertyListValue> readPluralTableFile(const std::filesystem::path& file)
{
    const auto bytes = readResourceFile(file);
    if (!bytes) {
        return std::nullopt;
    }
    return parsePluralTable(*bytes);
}

bool isValidPluralEntry(const platform::PropertyListValue& entry)
{
    const auto* fields = entry.asDictionary();
    if (fields == nullptr || !isString(*fields, "NSStringLocalizedFormatKey", "%#@count@")) {
        return false;
    }
    const auto count = fields->find("count");
    if (count == fields->end() || count->second.asDictionary() == nullptr) {
        return false;
    }
    const auto& forms = *count->second.asDictionary();
    // Every form must be a string before the later loop dereferences asString() unchecked.
    for (const auto& [key, value] : forms) {
        if (value.asString() == nullptr) {
            return false;
        }
    }
    if (!isString(forms, specTypeKey, "NSStringPluralRuleType") || !isString(forms, valueTypeKey, "ld")
        || forms.find("other") == forms.end()) {
        return false;
    }
    for (const auto& [key, value] : forms) {
        if (key == specTypeKey || key == valueTypeKey) {
            continue;
        }
        if (std::find(allowedForms.begin(), allowedForms.end(), key) == allowedForms.end()
            || !isValidFormText(*value.asString())) {
            return false;
        }
    }
    return true;
}

std::string formatPluralEntry(const platform::PropertyListValue& entry, std::string_view category,
                              std::int64_t count)
{
    // Unchecked dereferences: the entry must have passed isValidPluralEntry, which also guarantees
    // that the "other" fallback exists.
    const auto& forms = *entry.asDictionary()->find("count")->second.asDictionary();
    auto form = forms.find(category);
    if (form == forms.end()) {
        form = forms.find("other");
    }
    const std::string& text = *form->second.asString();
    const std::string countText = std::to_string(count);
    std::string result;
    result.reserve(text.size() + countText.size());
    // For "%ld hours" and count 3 the loop gives "3 hours", and "100%%" gives "100%". The "%%"
    // test comes first, so an escaped percent sign before "ld" is never taken for a directive.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            result.push_back('%');
            ++i;
        } else if (text[i] == '%' && text.compare(i, 3, "%ld") == 0) {
            result += countText;
            i += 2;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

} // namespace PrayerCore
