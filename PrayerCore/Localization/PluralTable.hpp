#pragma once

#include "platform/storage/PropertyListValue.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace PrayerCore {

// Plural tables (Localizable.stringsdict) are XML property lists. An entry looks like
//     <key>duration.hours</key>
//     <dict>
//         <key>NSStringLocalizedFormatKey</key><string>%#@count@</string>
//         <key>count</key>
//         <dict>
//             <key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>
//             <key>NSStringFormatValueTypeKey</key><string>ld</string>
//             <key>one</key><string>%ld hour</string>
//             <key>other</key><string>%ld hours</string>
//         </dict>
//     </dict>

// The parsed plural table when the text is a property list whose top level is a dictionary of
// dictionaries; nullopt otherwise (a single top-level value of another kind refuses the whole file).
std::optional<platform::PropertyListValue> parsePluralTable(std::string_view bytes);

// The same for a file; nullopt also when it cannot be read.
std::optional<platform::PropertyListValue> readPluralTableFile(const std::filesystem::path& file);

// Whether one entry of a plural table has the shape the lookup needs: the format key "%#@count@", and
// a "count" dictionary of texts with the plural-rule descriptor keys, an "other" form, only the
// forms zero, one, two, few, many and other, and in each form at most one "%ld" and no other "%"
// directive ("%%" is an escaped percent sign).
bool isValidPluralEntry(const platform::PropertyListValue& entry);

// The form of a valid entry for a plural category ("one", "other", ...), with "%ld" replaced by the
// count and "%%" by "%". A category without its own form takes "other".
std::string formatPluralEntry(const platform::PropertyListValue& entry, std::string_view category,
                              std::int64_t count);

} // namespace PrayerCore
