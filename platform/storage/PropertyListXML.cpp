/*
 * Converts PropertyListValue trees to and from the XML property-list form. encode writes the
 * header and hands the root to encodeValue, which recurses with a depth count and tab indentation
 * and checks each text, key and date as it writes. decode parses with pugixml, requires one
 * <plist> holding one element, and hands that element to decodeValue, which picks the kind by
 * element name. Both directions share the same text, base64, number and date helpers and throw
 * PropertyListError on the same values, so whatever is read can be written back.
 */
#include "platform/storage/PropertyListXML.hpp"

#include "platform/storage/PropertyListError.hpp"
#include "platform/text/UTF8.hpp"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::PropertyListXML {
namespace {

// ---------------------------------------------------------------------------------------------------
// Texts

// Whether a text can travel through XML 1.0 and come back unchanged: well-formed UTF-8 (no overlong
// forms, no surrogates, nothing above U+10FFFF), and no character XML cannot carry (NUL, the C0 controls
// other than tab, line feed and carriage return, U+FFFE and U+FFFF).
bool isTransportableText(std::string_view text)
{
    // Advances by the length each decoded scalar reports. The first scalar marked invalid, or
    // either of U+FFFE and U+FFFF, rejects the whole text.
    for (std::size_t i = 0; i < text.size();) {
        const auto scalar = utf8::decode(text, i);
        if (!scalar.valid || scalar.value == 0xFFFE || scalar.value == 0xFFFF)
            return false;
        // Only code points below 0x20 other than tab, line feed and carriage return are refused
        // here; DEL and everything above it pass.
        if (scalar.value < 0x20 && scalar.value != '\t' && scalar.value != '\n' && scalar.value != '\r')
            return false;
        i += scalar.length;
    }
    return true;
}

// Runs on each string and key both before writing and after reading, so a text the writer would
// refuse is also refused on load; `what` names the kind of text in the message.
void requireTransportableText(std::string_view text, const char* what)
{
    if (!isTransportableText(text))
        throw PropertyListError(std::string("A property list ") + what +
                                " must be UTF-8 text without NUL or control characters other than tab and "
                                "line breaks.");
}

// Texts only ever land in element content, never in attributes, so quotes stay literal; '>' is
// escaped too, so a "]]>" inside the text cannot end up literal.
void appendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A literal carriage return would be folded into a line feed by any XML reader.
        case '\r': out += "&#13;"; break;
        default: out += c; break;
        }
    }
}

bool isXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Strips only the four XML whitespace characters. It is used for numbers, dates and booleans but
// never on string content, where outer spaces are part of the value.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isXMLSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXMLSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Base64 (RFC 4648 alphabet, padded on output; whitespace anywhere and missing padding accepted on input)

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each full group of three bytes becomes four characters, and a tail of one or two bytes is padded
// with '='. Example: the bytes 0x4D 0x61 form the group 0x4D6100, whose six-bit pieces 19, 22 and
// 4 give "TWE", and one '=' makes "TWE=".
std::string base64Encode(const PropertyListData& bytes)
{
    std::string out;
    // Four characters per started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += base64Alphabet[(group >> 18) & 63];
        out += base64Alphabet[(group >> 12) & 63];
        out += base64Alphabet[(group >> 6) & 63];
        out += base64Alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (rest == 2)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        out += base64Alphabet[(group >> 18) & 63];
        out += base64Alphabet[(group >> 12) & 63];
        out += rest == 2 ? base64Alphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Maps a character to its six-bit value in the alphabet above, or to -1 for anything else, which
// the decoder refuses.
int base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

PropertyListData base64Decode(std::string_view text)
{
    PropertyListData out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int digits = 0;
    int padding = 0;
    for (const char c : text) {
        // Whitespace is skipped wherever it sits, which lets the writer's indented lines read
        // back. '=' is only counted here and is judged once the text ends.
        if (isXMLSpace(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int digit = base64Digit(c);
        // A digit after any '=' is refused, so padding can only close the text.
        if (digit < 0 || padding > 0)
            throw PropertyListError("A data value holds text that is not base64.");
        group = (group << 6) | std::uint32_t(digit);
        // Four six-bit digits fill 24 bits, which come out as three bytes, high byte first.
        if (++digits == 4) {
            out.push_back(std::uint8_t(group >> 16));
            out.push_back(std::uint8_t(group >> 8));
            out.push_back(std::uint8_t(group));
            group = 0;
            digits = 0;
        }
    }
    // A final group of one digit carries no whole byte; padding must complete the last group and no more.
    if (digits == 1 || padding > 2 || (padding > 0 && digits + padding != 4))
        throw PropertyListError("A data value holds text that is not base64.");
    // A trailing group of two digits holds 12 bits, whose top 8 form one byte; three digits hold
    // 18 bits and give two bytes. Example: "TWE=" leaves 19, 22 and 4, so group 0x13584 yields
    // 0x4D from group >> 10 and 0x61 from group >> 2.
    if (digits == 2) {
        out.push_back(std::uint8_t(group >> 4));
    } else if (digits == 3) {
        out.push_back(std::uint8_t(group >> 10));
        out.push_back(std::uint8_t(group >> 2));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Numbers

std::string formatReal(double number)
{
    // NaN and the infinities have no digit form, so they are written as words that parseReal
    // accepts back.
    if (std::isnan(number))
        return "nan";
    if (std::isinf(number))
        return number > 0 ? "+infinity" : "-infinity";
    std::array<char, 64> buffer{};
    // With no format given, to_chars writes the shortest text that reads back to the same double.
    // So 5.0 comes out as "5", which still loads as a real because the element, not the text,
    // carries the kind.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    return std::string(buffer.data(), result.ptr);
}

// Lowers only ASCII letters of `text` and compares with a target already in lower case, so "NaN"
// and "Infinity" match.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != lowerCase[i])
            return false;
    }
    return true;
}

// Accepts an optional sign, then nan, inf or infinity in any case, or a decimal number. Example:
// "-INF" gives minus infinity, and "+2.5" gives 2.5.
double parseReal(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (equalsIgnoringCase(body, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    double number = 0;
    // from_chars must consume the whole body: "1.5x" stops early and is refused, and a second sign
    // as in "+-2" fails the test on the first character.
    const auto result = std::from_chars(body.data(), body.data() + body.size(), number);
    // from_chars leaves out-of-range values as errors; a sign has already been taken off.
    if (body.empty() || result.ec != std::errc() || result.ptr != body.data() + body.size() || body.front() == '-')
        throw PropertyListError("A real value is not a number.");
    return negative ? -number : number;
}

// '+' is dropped by hand because from_chars only takes '-'. A value such as 9223372036854775808
// lies outside 64 bits, makes from_chars fail, and is refused.
std::int64_t parseInteger(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        throw PropertyListError("An integer value is not a whole number that fits in 64 bits.");
    return number;
}

// ---------------------------------------------------------------------------------------------------
// Dates: "YYYY-MM-DDTHH:MM:SS[.fraction]Z", years 1 to 9999, UTC.

using namespace std::chrono;

// Shifts between Unix seconds and the seconds Heliq::Date counts from its reference date.
constexpr std::int64_t secondsFrom1970To2001 = 978307200;
constexpr std::int64_t secondsPerDay = 86400;

// Days since the Unix epoch times 86400. The result is negative before 1970, about -62.1 billion
// for year 1.
std::int64_t unixSecondsOf(year_month_day day) { return sys_days(day).time_since_epoch().count() * secondsPerDay; }

// The first second of year 1 and the last second of year 9999, in the date type's seconds;
// formatDate refuses anything outside them, so every written year has four digits.
const std::int64_t earliestDate = unixSecondsOf(year(1) / January / 1) - secondsFrom1970To2001;
const std::int64_t latestDate = unixSecondsOf(year(9999) / December / 31) + secondsPerDay - 1 - secondsFrom1970To2001;

// Writes `value` with leading zeros in exactly `width` digits, at most the 8 the buffer holds.
// Example: 7 with width 2 gives "07", and year 1 with width 4 gives "0001".
void appendDigits(std::string& out, long value, int width)
{
    std::array<char, 8> buffer{};
    for (int i = width - 1; i >= 0; --i) {
        buffer[std::size_t(i)] = char('0' + value % 10);
        value /= 10;
    }
    out.append(buffer.data(), std::size_t(width));
}

std::string formatDate(Heliq::Date instant)
{
    const double seconds = instant.secondsSinceReferenceDate();
    // floor, not truncation, keeps the fraction in [0, 1): -0.5 seconds splits into -1 and 0.5.
    const double whole = std::floor(seconds);
    if (!std::isfinite(seconds) || whole < double(earliestDate) || whole > double(latestDate))
        throw PropertyListError("A date value must lie between the years 1 and 9999.");
    const std::int64_t unixSeconds = std::int64_t(whole) + secondsFrom1970To2001;
    std::int64_t dayNumber = unixSeconds / secondsPerDay;
    std::int64_t secondOfDay = unixSeconds % secondsPerDay;
    // Division truncates toward zero, so an instant before the Unix epoch leaves a negative
    // remainder. Moving it into the previous day turns Unix second -1 into day -1 at second 86399,
    // the last second before the epoch.
    if (secondOfDay < 0) {
        secondOfDay += secondsPerDay;
        --dayNumber;
    }
    const year_month_day day{sys_days(days(dayNumber))};

    std::string out;
    appendDigits(out, int(day.year()), 4);
    out += '-';
    appendDigits(out, long(unsigned(day.month())), 2);
    out += '-';
    appendDigits(out, long(unsigned(day.day())), 2);
    out += 'T';
    appendDigits(out, long(secondOfDay / 3600), 2);
    out += ':';
    appendDigits(out, long(secondOfDay / 60 % 60), 2);
    out += ':';
    appendDigits(out, long(secondOfDay % 60), 2);
    // For |seconds| >= 1 the difference is exact, and the shortest fixed form of it reads back to the same
    // double, so whole + fraction gives the instant back bit for bit.
    const double fraction = seconds - whole;
    // Only a nonzero fraction is written, so whole seconds keep the plain form.
    if (fraction > 0) {
        // The fixed form of a tiny fraction, down to the smallest subnormal double an instant just
        // after the reference date can leave, runs to a few hundred digits; 400 characters hold
        // it.
        std::array<char, 400> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), fraction, std::chars_format::fixed);
        const std::string_view digits(buffer.data(), std::size_t(result.ptr - buffer.data()));
        out += digits.substr(1); // ".ddd" without the leading zero
    }
    out += 'Z';
    return out;
}

// Reads exactly `width` decimal digits starting at `at`, with no sign or space allowed; false when
// the text is too short or any of those characters is not a digit.
bool readNumber(std::string_view text, std::size_t at, std::size_t width, int& value)
{
    if (at + width > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

[[noreturn]] void malformedDate()
{
    throw PropertyListError("A date value is not of the form 2001-01-01T00:00:00Z.");
}

// Reads the fixed 19-character prefix field by field, then an optional fraction of one or more
// digits, then a final 'Z'. Time zone offsets and trailing text are refused.
Heliq::Date parseDate(std::string_view text)
{
    text = trimmed(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // A date without fraction is exactly 20 characters, so this minimum makes every index checked
    // here valid and leaves at least one character after the seconds for rest.front().
    if (text.size() < 20 || !readNumber(text, 0, 4, y) || text[4] != '-' || !readNumber(text, 5, 2, mo) ||
        text[7] != '-' || !readNumber(text, 8, 2, d) || text[10] != 'T' || !readNumber(text, 11, 2, h) ||
        text[13] != ':' || !readNumber(text, 14, 2, mi) || text[16] != ':' || !readNumber(text, 17, 2, s))
        malformedDate();
    const year_month_day day = year(y) / month(unsigned(mo)) / std::chrono::day(unsigned(d));
    // day.ok() rejects days that do not exist, such as February 30, and y < 1 rejects year 0000.
    // Seconds stop at 59, so a leap second is refused.
    if (y < 1 || !day.ok() || h > 23 || mi > 59 || s > 59)
        malformedDate();

    std::string_view rest = text.substr(19);
    double fraction = 0;
    if (rest.front() == '.') {
        std::size_t digits = 1;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        if (digits == 1)
            malformedDate();
        // A "0" is put before the dot so that from_chars reads ".25" as 0.25.
        std::string decimal("0");
        decimal.append(rest.substr(0, digits));
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), fraction);
        rest.remove_prefix(digits);
    }
    if (rest != "Z")
        malformedDate();
    // The fields are joined in Unix seconds and shifted to the reference date. With the fraction
    // added, this inverts formatDate: 23:59:59.5 on the day before the reference date reads back
    // as -1 + 0.5.
    const std::int64_t whole = unixSecondsOf(day) + h * 3600 + mi * 60 + s - secondsFrom1970To2001;
    return Heliq::Date::sinceReferenceDate(double(whole) + fraction);
}

// ---------------------------------------------------------------------------------------------------
// Writing

void indent(std::string& out, int depth) { out.append(std::size_t(depth), '\t'); }

// Writes one value at tab indentation `depth` and recurses into containers with depth + 1. The
// root is depth 0, so values down to depth maximumDepth are written and one deeper throws, the
// same limit decodeValue keeps.
void encodeValue(std::string& out, const PropertyListValue& value, int depth)
{
    if (depth > maximumDepth)
        throw PropertyListError("A property list is nested too deeply.");
    indent(out, depth);
    switch (value.kind()) {
    case PropertyListKind::data: {
        const std::string text = base64Encode(*value.asData());
        // Empty data has no lines to indent, so it is written on one line.
        if (text.empty()) {
            out += "<data></data>\n";
            break;
        }
        out += "<data>\n";
        constexpr std::size_t lineLength = 76;
        // The base64 text is cut into 76-character lines, each at the element's indentation; the
        // decoder skips that whitespace.
        for (std::size_t at = 0; at < text.size(); at += lineLength) {
            indent(out, depth);
            out.append(text, at, lineLength);
            out += '\n';
        }
        indent(out, depth);
        out += "</data>\n";
        break;
    }
    case PropertyListKind::string:
        // The check throws before the element's text is written, so a text the reader would refuse
        // never reaches a saved file.
        requireTransportableText(*value.asString(), "text");
        out += "<string>";
        appendEscaped(out, *value.asString());
        out += "</string>\n";
        break;
    case PropertyListKind::integer:
        out.append("<integer>").append(std::to_string(*value.asInteger())).append("</integer>\n");
        break;
    case PropertyListKind::real:
        out.append("<real>").append(formatReal(*value.asReal())).append("</real>\n");
        break;
    case PropertyListKind::boolean:
        out += *value.asBoolean() ? "<true/>\n" : "<false/>\n";
        break;
    case PropertyListKind::date:
        out.append("<date>").append(formatDate(*value.asDate())).append("</date>\n");
        break;
    case PropertyListKind::array: {
        const auto& items = *value.asArray();
        // Empty containers use the self-closing form, which reads back as an element with no
        // children.
        if (items.empty()) {
            out += "<array/>\n";
            break;
        }
        out += "<array>\n";
        for (const auto& item : items)
            encodeValue(out, item, depth + 1);
        indent(out, depth);
        out += "</array>\n";
        break;
    }
    case PropertyListKind::dictionary: {
        const auto& entries = *value.asDictionary();
        if (entries.empty()) {
            out += "<dict/>\n";
            break;
        }
        out += "<dict>\n";
        // Entries come from a std::map, so keys are written in byte order whatever order they were
        // read in.
        for (const auto& [key, item] : entries) {
            requireTransportableText(key, "key");
            indent(out, depth + 1);
            out += "<key>";
            appendEscaped(out, key);
            out += "</key>\n";
            encodeValue(out, item, depth + 1);
        }
        indent(out, depth);
        out += "</dict>\n";
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------------
// Reading

bool isText(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

// The character content of a leaf element; an element inside it makes the file malformed.
std::string textContent(const pugi::xml_node& element)
{
    std::string text;
    // Joins text and CDATA pieces in order, so a string partly held in a CDATA section reads as
    // one text; an empty element gives an empty string.
    for (const auto& child : element.children()) {
        if (!isText(child))
            throw PropertyListError(std::string("A <") + element.name() + "> element holds other elements.");
        text += child.value();
    }
    return text;
}

// The element children of a container; text between them may only be whitespace.
std::vector<pugi::xml_node> elementChildren(const pugi::xml_node& element)
{
    std::vector<pugi::xml_node> elements;
    // Whitespace text between child elements is only layout and is dropped. Nodes that are neither
    // elements nor text are passed over.
    for (const auto& child : element.children()) {
        if (child.type() == pugi::node_element)
            elements.push_back(child);
        else if (isText(child) && !isBlank(child.value()))
            throw PropertyListError(std::string("A <") + element.name() + "> element holds stray text.");
    }
    return elements;
}

// Picks the kind by element name alone. Each leaf reads its text through textContent, so an
// element nested inside a leaf is refused.
PropertyListValue decodeValue(const pugi::xml_node& element, int depth)
{
    if (depth > maximumDepth)
        throw PropertyListError("A property list is nested too deeply.");
    const std::string_view name = element.name();
    if (name == "string") {
        // String content is not trimmed, so leading and trailing spaces are kept.
        std::string text = textContent(element);
        requireTransportableText(text, "text");
        return PropertyListValue::string(std::move(text));
    }
    if (name == "data")
        return PropertyListValue::data(base64Decode(textContent(element)));
    if (name == "integer")
        return PropertyListValue::integer(parseInteger(textContent(element)));
    if (name == "real")
        return PropertyListValue::real(parseReal(textContent(element)));
    // <true/> and <false/> may hold nothing but whitespace.
    if (name == "true" || name == "false") {
        if (!isBlank(textContent(element)))
            throw PropertyListError("A boolean element holds text.");
        return PropertyListValue::boolean(name == "true");
    }
    if (name == "date")
        return PropertyListValue::date(parseDate(textContent(element)));
    if (name == "array") {
        PropertyListArray items;
        for (const auto& child : elementChildren(element))
            items.push_back(decodeValue(child, depth + 1));
        return PropertyListValue::array(std::move(items));
    }
    if (name == "dict") {
        PropertyListDictionary entries;
        const auto children = elementChildren(element);
        // Walks the children in pairs: a pair not opening with <key>, or a <key> with nothing
        // after it, ends the read.
        for (std::size_t i = 0; i < children.size(); i += 2) {
            if (std::string_view(children[i].name()) != "key" || i + 1 == children.size())
                throw PropertyListError("A dictionary does not alternate keys and values.");
            std::string key = textContent(children[i]);
            requireTransportableText(key, "key");
            // A value element named key means two keys in a row.
            if (std::string_view(children[i + 1].name()) == "key")
                throw PropertyListError("A dictionary key has no value.");
            // Keeping either of two equal keys would silently drop the other on the next save.
            if (entries.contains(key))
                throw PropertyListError("A dictionary holds the key \"" + key + "\" twice.");
            // The value sits one level deeper than its dictionary.
            entries.emplace(std::move(key), decodeValue(children[i + 1], depth + 1));
        }
        return PropertyListValue::dictionary(std::move(entries));
    }
    // Any other name is refused, including a nested <plist> or a <key> outside a dictionary.
    throw PropertyListError("A property list holds an unknown element <" + std::string(name) + ">.");
}

} // namespace

// The fixed header and the closing </plist> wrap the root, which is written at depth 0.
std::string encode(const PropertyListValue& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    encodeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

PropertyListValue decode(std::string_view text)
{
    pugi::xml_document document;
    // Whitespace-only text is kept when it is an element's only content: "<string> </string>" is a space.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    // encoding_auto lets pugixml detect the encoding from the text itself; on failure, pugixml's
    // own description goes into the message.
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
    if (!result)
        throw PropertyListError(std::string("The property list is not well-formed XML: ") + result.description() + ".");
    // At document level only elements count: whitespace around <plist> is allowed, but anything
    // other than exactly one <plist> element is refused.
    const auto roots = elementChildren(document);
    if (roots.size() != 1 || std::string_view(roots.front().name()) != "plist")
        throw PropertyListError("The document is not a property list.");
    // The <plist> must hold one value, so an empty <plist/> fails here.
    const auto values = elementChildren(roots.front());
    if (values.size() != 1)
        throw PropertyListError("A property list must hold exactly one value.");
    return decodeValue(values.front(), 0);
}

} // namespace platform::PropertyListXML
