#pragma once

#include "platform/storage/PropertyListValue.hpp"

#include <string>
#include <string_view>

// The XML form of property lists ("plist" version 1.0): UTF-8, a <plist> root holding one value, the
// elements <dict>/<key>, <array>, <data> (base64), <string>, <integer>, <real>, <true/>, <false/> and
// <date> (ISO 8601 in UTC, with a fraction of a second when the instant has one).
//
// Reading and writing accept exactly the same set of values, so that anything read can be written back:
// texts and keys are valid UTF-8 without NUL or the control characters XML 1.0 cannot carry; integers
// fit in 64 bits; dates lie in the years 1 to 9999; nesting is at most `maximumDepth` levels deep; a
// dictionary never holds a key twice.
namespace platform::PropertyListXML {

inline constexpr int maximumDepth = 256;

// The XML text of a value (usually a dictionary). Throws PropertyListError for a value the form cannot
// hold.
std::string encode(const PropertyListValue& root);

// The value held by an XML property list. Throws PropertyListError for anything that is not a
// well-formed property list in the rules above.
PropertyListValue decode(std::string_view text);

} // namespace platform::PropertyListXML
