#pragma once

#include "PrayerCore/Localization/Bundle.hpp"
#include "PrayerCore/Localization/StringsTable.hpp"
#include "platform/storage/PropertyListValue.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace PrayerCore {

// One installed language: the folder Translations/<code>.lproj opened as a bundle, with its strings
// table and its plural table read once when it is opened. Immutable afterwards, so any thread may read it.
class Translation {
public:
    Translation(std::string code, Bundle bundle);

    const std::string& code() const { return code_; }
    const Bundle& bundle() const { return bundle_; }

    // The strings table's text for the key, or nullptr when the table has no such entry (or the file is
    // malformed, which counts as having no entries).
    const std::string* text(std::string_view key) const;

    // The top level of Localizable.stringsdict when the file exists, reads, parses as a property list and
    // is a dictionary whose values are all dictionaries; nullptr otherwise. Entries still need checking.
    const platform::PropertyListDictionary* pluralEntries() const;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view> {}(key); }
    };

    std::string code_;
    Bundle bundle_;
    std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> strings_;
    std::optional<platform::PropertyListValue> plurals_;
};

// The installed languages by code.
using TranslationTable = std::map<std::string, Translation, std::less<>>;

} // namespace PrayerCore
