/*
 * Loads one language's tables from its bundle at construction, the strings table into strings_ and
 * the plural table into plurals_, and answers lookups from them.
 */
#include "PrayerCore/Localization/Translation.hpp"

#include "PrayerCore/Localization/PluralTable.hpp"

namespace PrayerCore {

Translation::Translation(std::string code, Bundle bundle)
    : code_(std::move(code))
    , bundle_(std::move(bundle))
{
    if (const auto stringsFile = bundle_.pathForResource("Localizable", "strings")) {
        if (auto table = readStringsTableFile(*stringsFile)) {
            // A missing or malformed strings file adds none of its entries.
            strings_.insert(std::make_move_iterator(table->begin()), std::make_move_iterator(table->end()));
        }
    }
    if (const auto pluralFile = bundle_.pathForResource("Localizable", "stringsdict")) {
        // plurals_ stays empty when the file is missing, unreadable or not a dictionary of
        // dictionaries, and pluralEntries then answers null.
        plurals_ = readPluralTableFile(*pluralFile);
    }
}

const std::string* Translation::text(std::string_view key) const
{
    const auto found = strings_.find(key);
    return found == strings_.end() ? nullptr : &found->second;
}

const platform::PropertyListDictionary* Translation::pluralEntries() const
{
    return plurals_ ? plurals_->asDictionary() : nullptr;
}

} // namespace PrayerCore
