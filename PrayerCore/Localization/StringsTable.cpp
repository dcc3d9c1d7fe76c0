/*
 * Decodes a strings table from raw bytes. parseStringsTable picks the encoding from a byte-order
 * mark, either converting UTF-16 to UTF-8 or checking UTF-8, and hands the text to a Parser that
 * walks it once with a single position. The parser alternates between skipping whitespace and
 * comments and reading a key followed by either ';' or '=' value ';'. Each pair is stored with
 * insert_or_assign, so a later pair wins. Any malformed token makes the whole parse return nullopt
 * rather than a partial table.
 */
#include "PrayerCore/Localization/StringsTable.hpp"

#include "PrayerCore/Localization/ResourceFile.hpp"
#include "platform/text/UTF8.hpp"

#include <cstdint>
#include <iterator>

namespace PrayerCore {

namespace {

// UTF-16 (after its byte-order mark) to UTF-8; nullopt for an odd length or an unpaired surrogate.
std::optional<std::string> utf16ToUTF8(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    auto unitAt = [&](std::size_t index) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        // Builds one 16-bit code unit from two bytes in the requested order; with bigEndian the
        // bytes 0x00 0x41 give 0x0041.
        return static_cast<std::uint32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate needs two more bytes for its partner; with six bytes and a high
            // surrogate at index 4, 4 + 3 >= 6 refuses the text.
            if (i + 3 >= bytes.size()) {
                return std::nullopt;
            }
            const std::uint32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::nullopt;
            }
            // Combines the pair: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The index then also skips the low unit.
            platform::utf8::append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low surrogate with no high one before it is unpaired.
            return std::nullopt;
        } else {
            platform::utf8::append(out, unit);
        }
    }
    return out;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Each loop turn starts at a token after skipping, so the loop ends only when the whole text
    // has been consumed; empty or comment-only text gives an empty table.
    std::optional<StringsTable> parse()
    {
        StringsTable table;
        if (!skipSpaceAndComments()) {
            return std::nullopt;
        }
        while (position_ < text_.size()) {
            std::string key;
            if (!readString(key) || !skipSpaceAndComments()) {
                return std::nullopt;
            }
            // At the end of the text peek() returns NUL, so a key with nothing after it falls to
            // the malformed branch.
            if (peek() == ';') {
                ++position_;
                // The key is copied before both are moved into the table, giving the `"key";` form
                // a text equal to its key.
                std::string value = key;
                table.insert_or_assign(std::move(key), std::move(value));
            } else if (peek() == '=') {
                ++position_;
                std::string value;
                if (!skipSpaceAndComments() || !readString(value) || !skipSpaceAndComments() || peek() != ';') {
                    return std::nullopt;
                }
                ++position_;
                table.insert_or_assign(std::move(key), std::move(value));
            } else {
                return std::nullopt;
            }
            if (!skipSpaceAndComments()) {
                return std::nullopt;
            }
        }
        return table;
    }

private:
    // The next character, or NUL at the end (a NUL inside the text is no token either).
    char peek(std::size_t ahead = 0) const
    {
        return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
    }

    // False for a comment that never ends.
    bool skipSpaceAndComments()
    {
        while (position_ < text_.size()) {
            const char c = text_[position_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++position_;
            } else if (c == '/' && peek(1) == '*') {
                const std::size_t end = text_.find("*/", position_ + 2);
                if (end == std::string_view::npos) {
                    return false;
                }
                position_ = end + 2;
            } else if (c == '/' && peek(1) == '/') {
                const std::size_t end = text_.find('\n', position_ + 2);
                // A line comment runs to its newline, or to the end of the text when there is
                // none.
                position_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else {
                break;
            }
        }
        return true;
    }

    static bool isBareCharacter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
            || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    bool readString(std::string& out)
    {
        // A quoted string is read after its opening quote. Otherwise a bare word of one or more
        // allowed characters is read, and no such character at all means no string.
        if (peek() == '"') {
            ++position_;
            return readQuoted(out);
        }
        const std::size_t start = position_;
        while (position_ < text_.size() && isBareCharacter(text_[position_])) {
            // A comment directly after a bare word ends the word.
            if (text_[position_] == '/' && (peek(1) == '/' || peek(1) == '*')) {
                break;
            }
            ++position_;
        }
        if (position_ == start) {
            return false;
        }
        out.assign(text_.substr(start, position_ - start));
        return true;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Up to four hexadecimal digits after \U; nullopt when there is none.
    std::optional<std::uint32_t> readUnicodeEscapeDigits()
    {
        std::uint32_t value = 0;
        int digits = 0;
        // At most four digits are taken: "\U00e9x" reads 0xE9 and leaves "x", and "\U12345" reads
        // 0x1234 and leaves "5" as ordinary text.
        while (digits < 4 && hexDigit(peek()) >= 0) {
            value = value * 16 + static_cast<std::uint32_t>(hexDigit(peek()));
            ++position_;
            ++digits;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        return value;
    }

    void appendUnicodeEscape(std::string& out, std::uint32_t unit)
    {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate pairs with a directly following \U escape of a low surrogate.
            if (peek() == '\\' && (peek(1) == 'U' || peek(1) == 'u')) {
                // When the following escape is not a low surrogate, the position is restored so
                // that escape is read again on its own, and the high surrogate becomes U+FFFD.
                const std::size_t save = position_;
                position_ += 2;
                const auto low = readUnicodeEscapeDigits();
                if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                    platform::utf8::append(out, 0x10000 + ((unit - 0xD800) << 10) + (*low - 0xDC00));
                    return;
                }
                position_ = save;
            }
            platform::utf8::append(out, 0xFFFD);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            platform::utf8::append(out, 0xFFFD);
        } else {
            platform::utf8::append(out, unit);
        }
    }

    bool readQuoted(std::string& out)
    {
        // The closing quote ends the string; running out of text, including right after a
        // backslash, leaves it unterminated and returns false.
        while (position_ < text_.size()) {
            const char c = text_[position_++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (position_ >= text_.size()) {
                return false;
            }
            const char escaped = text_[position_++];
            switch (escaped) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'v': out.push_back('\v'); break;
            case 'U':
            case 'u': {
                const auto unit = readUnicodeEscapeDigits();
                if (!unit) {
                    out.push_back(escaped);
                } else {
                    appendUnicodeEscape(out, *unit);
                }
                break;
            }
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
                std::uint32_t value = static_cast<std::uint32_t>(escaped - '0');
                // Up to three octal digits are read in total, so "\101" gives 65, appended as
                // U+0041. The largest value is 0777 (511), appended as a code point.
                for (int digits = 1; digits < 3 && peek() >= '0' && peek() <= '7'; ++digits) {
                    value = value * 8 + static_cast<std::uint32_t>(peek() - '0');
                    ++position_;
                }
                platform::utf8::append(out, value);
                break;
            }
            default:
                // \" \' \\ and any other character stand for themselves. The byte after the backslash may
                // start a multi-byte character; its continuation bytes follow as ordinary characters.
                out.push_back(escaped);
                break;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

} // namespace

std::optional<StringsTable> parseStringsTable(std::string_view bytes)
{
    // `converted` lives in the outer scope because `text` may view it, and it must stay valid
    // while the parser runs.
    std::string converted;
    std::string_view text = bytes;
    // Bytes FF FE mark little-endian UTF-16 and FE FF big-endian; the mark itself is dropped
    // before conversion.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        auto utf8 = utf16ToUTF8(bytes.substr(2), false);
        if (!utf8) {
            return std::nullopt;
        }
        converted = std::move(*utf8);
        text = converted;
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE
               && static_cast<unsigned char>(bytes[1]) == 0xFF) {
        auto utf8 = utf16ToUTF8(bytes.substr(2), true);
        if (!utf8) {
            return std::nullopt;
        }
        converted = std::move(*utf8);
        text = converted;
    } else {
        // Without a UTF-16 mark the bytes are UTF-8: an EF BB BF mark is skipped, and invalid
        // UTF-8 refuses the file.
        if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            text = bytes.substr(3);
        }
        if (!platform::utf8::isValid(text)) {
            return std::nullopt;
        }
    }
    return Parser(text).parse();
}

std::optional<StringsTable> readStringsTableFile(const std::filesystem::path& file)
{
    const auto bytes = readResourceFile(file);
    if (!bytes) {
        return std::nullopt;
    }
    return parseStringsTable(*bytes);
}

} // namespace PrayerCore
