#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace PrayerCore {

// Key and text pairs of a strings table (Localizable.strings).
using StringsTable = std::unordered_map<std::string, std::string>;

// Reads the strings-table format:
//     /* comment */  "key" = "text";   // comment
// Keys and texts are quoted (or bare words of letters, digits and _$+/:.-); `"key";` alone maps the key
// to itself. Quoted texts understand \n \t \r \" \' \\ \a \b \f \v, octal \ooo and \Uxxxx / \uxxxx
// (UTF-16 code units, surrogate pairs combined; a lone surrogate becomes U+FFFD). The bytes are UTF-8,
// or UTF-16 in either byte order when they start with a byte-order mark. A later pair for the same key
// replaces an earlier one. Anything malformed (an unterminated string or comment, a missing "=" or ";",
// an invalid encoding) gives nullopt: callers treat such a file as holding no entries.
std::optional<StringsTable> parseStringsTable(std::string_view bytes);

// The table of the file, or nullopt when it cannot be read or is malformed.
std::optional<StringsTable> readStringsTableFile(const std::filesystem::path& file);

} // namespace PrayerCore
