/*
 * Holds the airports read from the bundled JSON file "Airports" and answers lookups by code and
 * free-text searches over four fields: code, name, city and country. Decoding drops every element
 * whose code is not three capital ASCII letters or whose place is not valid, and builds a Catalog.
 * When the current locale compares printable ASCII plainly, the constructor stores a lower-case,
 * diacritic-free copy of each field, so most searches become plain substring tests; any field or
 * query that cannot be folded goes to the locale services' contains test. Search results put an
 * exact code match first, then sort by code and keep at most twenty. The free functions all use
 * one catalog, loaded on first use.
 */
#include "PrayerCore/Flight/AirportCatalog.hpp"

#include "PrayerCore/Localization/CoreResourceBundle.hpp"
#include "PrayerCore/Localization/ResourceFile.hpp"
#include "platform/text/UTF8.hpp"
#include "platform/calendar/LocaleServices.hpp"

#include <algorithm>
#include <array>
#include <iterator>

namespace PrayerCore::AirportCatalog {

namespace {

// The most results search returns; the cut comes after sorting, so an exact code match is never
// cut.
constexpr std::size_t searchLimit = 20;

// One row of the folding table: an accented code point and its base letter in lower-case ASCII.
struct FoldedLetter {
    char32_t codePoint;
    char base;
};

// Latin letters whose canonical decomposition is one ASCII letter followed by combining marks, with
// that letter in lower case. Whether the current locale really treats each one as its base letter is
// asked of the locale services before the search relies on it.
constexpr FoldedLetter foldedLetters[] = {
    {0x00C0, 'a'}, {0x00C1, 'a'}, {0x00C2, 'a'}, {0x00C3, 'a'}, {0x00C4, 'a'}, {0x00C5, 'a'}, {0x00C7, 'c'}, {0x00C8, 'e'},
    {0x00C9, 'e'}, {0x00CA, 'e'}, {0x00CB, 'e'}, {0x00CC, 'i'}, {0x00CD, 'i'}, {0x00CE, 'i'}, {0x00CF, 'i'}, {0x00D1, 'n'},
    {0x00D2, 'o'}, {0x00D3, 'o'}, {0x00D4, 'o'}, {0x00D5, 'o'}, {0x00D6, 'o'}, {0x00D9, 'u'}, {0x00DA, 'u'}, {0x00DB, 'u'},
    {0x00DC, 'u'}, {0x00DD, 'y'}, {0x00E0, 'a'}, {0x00E1, 'a'}, {0x00E2, 'a'}, {0x00E3, 'a'}, {0x00E4, 'a'}, {0x00E5, 'a'},
    {0x00E7, 'c'}, {0x00E8, 'e'}, {0x00E9, 'e'}, {0x00EA, 'e'}, {0x00EB, 'e'}, {0x00EC, 'i'}, {0x00ED, 'i'}, {0x00EE, 'i'},
    {0x00EF, 'i'}, {0x00F1, 'n'}, {0x00F2, 'o'}, {0x00F3, 'o'}, {0x00F4, 'o'}, {0x00F5, 'o'}, {0x00F6, 'o'}, {0x00F9, 'u'},
    {0x00FA, 'u'}, {0x00FB, 'u'}, {0x00FC, 'u'}, {0x00FD, 'y'}, {0x00FF, 'y'}, {0x0100, 'a'}, {0x0101, 'a'}, {0x0102, 'a'},
    {0x0103, 'a'}, {0x0104, 'a'}, {0x0105, 'a'}, {0x0106, 'c'}, {0x0107, 'c'}, {0x0108, 'c'}, {0x0109, 'c'}, {0x010A, 'c'},
    {0x010B, 'c'}, {0x010C, 'c'}, {0x010D, 'c'}, {0x010E, 'd'}, {0x010F, 'd'}, {0x0112, 'e'}, {0x0113, 'e'}, {0x0114, 'e'},
    {0x0115, 'e'}, {0x0116, 'e'}, {0x0117, 'e'}, {0x0118, 'e'}, {0x0119, 'e'}, {0x011A, 'e'}, {0x011B, 'e'}, {0x011C, 'g'},
    {0x011D, 'g'}, {0x011E, 'g'}, {0x011F, 'g'}, {0x0120, 'g'}, {0x0121, 'g'}, {0x0122, 'g'}, {0x0123, 'g'}, {0x0124, 'h'},
    {0x0125, 'h'}, {0x0128, 'i'}, {0x0129, 'i'}, {0x012A, 'i'}, {0x012B, 'i'}, {0x012C, 'i'}, {0x012D, 'i'}, {0x012E, 'i'},
    {0x012F, 'i'}, {0x0130, 'i'}, {0x0134, 'j'}, {0x0135, 'j'}, {0x0136, 'k'}, {0x0137, 'k'}, {0x0139, 'l'}, {0x013A, 'l'},
    {0x013B, 'l'}, {0x013C, 'l'}, {0x013D, 'l'}, {0x013E, 'l'}, {0x0143, 'n'}, {0x0144, 'n'}, {0x0145, 'n'}, {0x0146, 'n'},
    {0x0147, 'n'}, {0x0148, 'n'}, {0x014C, 'o'}, {0x014D, 'o'}, {0x014E, 'o'}, {0x014F, 'o'}, {0x0150, 'o'}, {0x0151, 'o'},
    {0x0154, 'r'}, {0x0155, 'r'}, {0x0156, 'r'}, {0x0157, 'r'}, {0x0158, 'r'}, {0x0159, 'r'}, {0x015A, 's'}, {0x015B, 's'},
    {0x015C, 's'}, {0x015D, 's'}, {0x015E, 's'}, {0x015F, 's'}, {0x0160, 's'}, {0x0161, 's'}, {0x0162, 't'}, {0x0163, 't'},
    {0x0164, 't'}, {0x0165, 't'}, {0x0168, 'u'}, {0x0169, 'u'}, {0x016A, 'u'}, {0x016B, 'u'}, {0x016C, 'u'}, {0x016D, 'u'},
    {0x016E, 'u'}, {0x016F, 'u'}, {0x0170, 'u'}, {0x0171, 'u'}, {0x0172, 'u'}, {0x0173, 'u'}, {0x0174, 'w'}, {0x0175, 'w'},
    {0x0176, 'y'}, {0x0177, 'y'}, {0x0178, 'y'}, {0x0179, 'z'}, {0x017A, 'z'}, {0x017B, 'z'}, {0x017C, 'z'}, {0x017D, 'z'},
    {0x017E, 'z'}, {0x01A0, 'o'}, {0x01A1, 'o'}, {0x01AF, 'u'}, {0x01B0, 'u'}, {0x01CD, 'a'}, {0x01CE, 'a'}, {0x01CF, 'i'},
    {0x01D0, 'i'}, {0x01D1, 'o'}, {0x01D2, 'o'}, {0x01D3, 'u'}, {0x01D4, 'u'}, {0x01D5, 'u'}, {0x01D6, 'u'}, {0x01D7, 'u'},
    {0x01D8, 'u'}, {0x01D9, 'u'}, {0x01DA, 'u'}, {0x01DB, 'u'}, {0x01DC, 'u'}, {0x01DE, 'a'}, {0x01DF, 'a'}, {0x01E0, 'a'},
    {0x01E1, 'a'}, {0x01E6, 'g'}, {0x01E7, 'g'}, {0x01E8, 'k'}, {0x01E9, 'k'}, {0x01EA, 'o'}, {0x01EB, 'o'}, {0x01EC, 'o'},
    {0x01ED, 'o'}, {0x01F0, 'j'}, {0x01F4, 'g'}, {0x01F5, 'g'}, {0x01F8, 'n'}, {0x01F9, 'n'}, {0x01FA, 'a'}, {0x01FB, 'a'},
    {0x0200, 'a'}, {0x0201, 'a'}, {0x0202, 'a'}, {0x0203, 'a'}, {0x0204, 'e'}, {0x0205, 'e'}, {0x0206, 'e'}, {0x0207, 'e'},
    {0x0208, 'i'}, {0x0209, 'i'}, {0x020A, 'i'}, {0x020B, 'i'}, {0x020C, 'o'}, {0x020D, 'o'}, {0x020E, 'o'}, {0x020F, 'o'},
    {0x0210, 'r'}, {0x0211, 'r'}, {0x0212, 'r'}, {0x0213, 'r'}, {0x0214, 'u'}, {0x0215, 'u'}, {0x0216, 'u'}, {0x0217, 'u'},
    {0x0218, 's'}, {0x0219, 's'}, {0x021A, 't'}, {0x021B, 't'}, {0x021E, 'h'}, {0x021F, 'h'}, {0x0226, 'a'}, {0x0227, 'a'},
    {0x0228, 'e'}, {0x0229, 'e'}, {0x022A, 'o'}, {0x022B, 'o'}, {0x022C, 'o'}, {0x022D, 'o'}, {0x022E, 'o'}, {0x022F, 'o'},
    {0x0230, 'o'}, {0x0231, 'o'}, {0x0232, 'y'}, {0x0233, 'y'}, {0x1E00, 'a'}, {0x1E01, 'a'}, {0x1E02, 'b'}, {0x1E03, 'b'},
    {0x1E04, 'b'}, {0x1E05, 'b'}, {0x1E06, 'b'}, {0x1E07, 'b'}, {0x1E08, 'c'}, {0x1E09, 'c'}, {0x1E0A, 'd'}, {0x1E0B, 'd'},
    {0x1E0C, 'd'}, {0x1E0D, 'd'}, {0x1E0E, 'd'}, {0x1E0F, 'd'}, {0x1E10, 'd'}, {0x1E11, 'd'}, {0x1E12, 'd'}, {0x1E13, 'd'},
    {0x1E14, 'e'}, {0x1E15, 'e'}, {0x1E16, 'e'}, {0x1E17, 'e'}, {0x1E18, 'e'}, {0x1E19, 'e'}, {0x1E1A, 'e'}, {0x1E1B, 'e'},
    {0x1E1C, 'e'}, {0x1E1D, 'e'}, {0x1E1E, 'f'}, {0x1E1F, 'f'}, {0x1E20, 'g'}, {0x1E21, 'g'}, {0x1E22, 'h'}, {0x1E23, 'h'},
    {0x1E24, 'h'}, {0x1E25, 'h'}, {0x1E26, 'h'}, {0x1E27, 'h'}, {0x1E28, 'h'}, {0x1E29, 'h'}, {0x1E2A, 'h'}, {0x1E2B, 'h'},
    {0x1E2C, 'i'}, {0x1E2D, 'i'}, {0x1E2E, 'i'}, {0x1E2F, 'i'}, {0x1E30, 'k'}, {0x1E31, 'k'}, {0x1E32, 'k'}, {0x1E33, 'k'},
    {0x1E34, 'k'}, {0x1E35, 'k'}, {0x1E36, 'l'}, {0x1E37, 'l'}, {0x1E38, 'l'}, {0x1E39, 'l'}, {0x1E3A, 'l'}, {0x1E3B, 'l'},
    {0x1E3C, 'l'}, {0x1E3D, 'l'}, {0x1E3E, 'm'}, {0x1E3F, 'm'}, {0x1E40, 'm'}, {0x1E41, 'm'}, {0x1E42, 'm'}, {0x1E43, 'm'},
    {0x1E44, 'n'}, {0x1E45, 'n'}, {0x1E46, 'n'}, {0x1E47, 'n'}, {0x1E48, 'n'}, {0x1E49, 'n'}, {0x1E4A, 'n'}, {0x1E4B, 'n'},
    {0x1E4C, 'o'}, {0x1E4D, 'o'}, {0x1E4E, 'o'}, {0x1E4F, 'o'}, {0x1E50, 'o'}, {0x1E51, 'o'}, {0x1E52, 'o'}, {0x1E53, 'o'},
    {0x1E54, 'p'}, {0x1E55, 'p'}, {0x1E56, 'p'}, {0x1E57, 'p'}, {0x1E58, 'r'}, {0x1E59, 'r'}, {0x1E5A, 'r'}, {0x1E5B, 'r'},
    {0x1E5C, 'r'}, {0x1E5D, 'r'}, {0x1E5E, 'r'}, {0x1E5F, 'r'}, {0x1E60, 's'}, {0x1E61, 's'}, {0x1E62, 's'}, {0x1E63, 's'},
    {0x1E64, 's'}, {0x1E65, 's'}, {0x1E66, 's'}, {0x1E67, 's'}, {0x1E68, 's'}, {0x1E69, 's'}, {0x1E6A, 't'}, {0x1E6B, 't'},
    {0x1E6C, 't'}, {0x1E6D, 't'}, {0x1E6E, 't'}, {0x1E6F, 't'}, {0x1E70, 't'}, {0x1E71, 't'}, {0x1E72, 'u'}, {0x1E73, 'u'},
    {0x1E74, 'u'}, {0x1E75, 'u'}, {0x1E76, 'u'}, {0x1E77, 'u'}, {0x1E78, 'u'}, {0x1E79, 'u'}, {0x1E7A, 'u'}, {0x1E7B, 'u'},
    {0x1E7C, 'v'}, {0x1E7D, 'v'}, {0x1E7E, 'v'}, {0x1E7F, 'v'}, {0x1E80, 'w'}, {0x1E81, 'w'}, {0x1E82, 'w'}, {0x1E83, 'w'},
    {0x1E84, 'w'}, {0x1E85, 'w'}, {0x1E86, 'w'}, {0x1E87, 'w'}, {0x1E88, 'w'}, {0x1E89, 'w'}, {0x1E8A, 'x'}, {0x1E8B, 'x'},
    {0x1E8C, 'x'}, {0x1E8D, 'x'}, {0x1E8E, 'y'}, {0x1E8F, 'y'}, {0x1E90, 'z'}, {0x1E91, 'z'}, {0x1E92, 'z'}, {0x1E93, 'z'},
    {0x1E94, 'z'}, {0x1E95, 'z'}, {0x1E96, 'h'}, {0x1E97, 't'}, {0x1E98, 'w'}, {0x1E99, 'y'}, {0x1EA0, 'a'}, {0x1EA1, 'a'},
    {0x1EA2, 'a'}, {0x1EA3, 'a'}, {0x1EA4, 'a'}, {0x1EA5, 'a'}, {0x1EA6, 'a'}, {0x1EA7, 'a'}, {0x1EA8, 'a'}, {0x1EA9, 'a'},
    {0x1EAA, 'a'}, {0x1EAB, 'a'}, {0x1EAC, 'a'}, {0x1EAD, 'a'}, {0x1EAE, 'a'}, {0x1EAF, 'a'}, {0x1EB0, 'a'}, {0x1EB1, 'a'},
    {0x1EB2, 'a'}, {0x1EB3, 'a'}, {0x1EB4, 'a'}, {0x1EB5, 'a'}, {0x1EB6, 'a'}, {0x1EB7, 'a'}, {0x1EB8, 'e'}, {0x1EB9, 'e'},
    {0x1EBA, 'e'}, {0x1EBB, 'e'}, {0x1EBC, 'e'}, {0x1EBD, 'e'}, {0x1EBE, 'e'}, {0x1EBF, 'e'}, {0x1EC0, 'e'}, {0x1EC1, 'e'},
    {0x1EC2, 'e'}, {0x1EC3, 'e'}, {0x1EC4, 'e'}, {0x1EC5, 'e'}, {0x1EC6, 'e'}, {0x1EC7, 'e'}, {0x1EC8, 'i'}, {0x1EC9, 'i'},
    {0x1ECA, 'i'}, {0x1ECB, 'i'}, {0x1ECC, 'o'}, {0x1ECD, 'o'}, {0x1ECE, 'o'}, {0x1ECF, 'o'}, {0x1ED0, 'o'}, {0x1ED1, 'o'},
    {0x1ED2, 'o'}, {0x1ED3, 'o'}, {0x1ED4, 'o'}, {0x1ED5, 'o'}, {0x1ED6, 'o'}, {0x1ED7, 'o'}, {0x1ED8, 'o'}, {0x1ED9, 'o'},
    {0x1EDA, 'o'}, {0x1EDB, 'o'}, {0x1EDC, 'o'}, {0x1EDD, 'o'}, {0x1EDE, 'o'}, {0x1EDF, 'o'}, {0x1EE0, 'o'}, {0x1EE1, 'o'},
    {0x1EE2, 'o'}, {0x1EE3, 'o'}, {0x1EE4, 'u'}, {0x1EE5, 'u'}, {0x1EE6, 'u'}, {0x1EE7, 'u'}, {0x1EE8, 'u'}, {0x1EE9, 'u'},
    {0x1EEA, 'u'}, {0x1EEB, 'u'}, {0x1EEC, 'u'}, {0x1EED, 'u'}, {0x1EEE, 'u'}, {0x1EEF, 'u'}, {0x1EF0, 'u'}, {0x1EF1, 'u'},
    {0x1EF2, 'y'}, {0x1EF3, 'y'}, {0x1EF4, 'y'}, {0x1EF5, 'y'}, {0x1EF6, 'y'}, {0x1EF7, 'y'}, {0x1EF8, 'y'}, {0x1EF9, 'y'},
};

// Binary search over foldedLetters, which therefore must stay sorted by code point in ascending
// order; an entry out of order would make its own lookup, and possibly its neighbours' lookups,
// miss.
std::optional<char> baseLetter(char32_t codePoint)
{
    const auto found = std::lower_bound(std::begin(foldedLetters), std::end(foldedLetters), codePoint,
                                        [](const FoldedLetter& letter, char32_t cp) { return letter.codePoint < cp; });
    if (found != std::end(foldedLetters) && found->codePoint == codePoint) {
        return found->base;
    }
    return std::nullopt;
}

// Decodes one UTF-8 scalar at `index` and moves past it; U+FFFD for a malformed sequence (one byte).
char32_t nextCodePoint(std::string_view text, std::size_t& index)
{
    const auto decoded = platform::utf8::decode(text, index);
    index += decoded.length;
    return decoded.value;
}

// The Unicode White_Space set, line breaks included.
bool isWhiteSpaceOrLineBreak(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Drops white space at both ends, stepping one whole scalar at a time so a multi-byte sequence is
// never split. Example: "  LHR \n" gives start 2; the scan sets end to 5 after reading "R", the
// trailing space and line feed leave it there, and the result is "LHR". A text made only of white
// space leaves end equal to start and so returns an empty view.
std::string_view trimmed(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!isWhiteSpaceOrLineBreak(nextCodePoint(text, next))) {
            break;
        }
        start = next;
    }
    // Scanning forward keeps multi-byte sequences whole; remember where the trailing blank run begins.
    std::size_t end = start;
    std::size_t index = start;
    while (index < text.size()) {
        const char32_t c = nextCodePoint(text, index);
        if (!isWhiteSpaceOrLineBreak(c)) {
            end = index;
        }
    }
    return text.substr(start, end - start);
}

// Upper case as far as an airport code can equal it: the letters whose upper case is ASCII (a-z, the
// dotless i, the long s, the sharp s and the Latin ligatures), and the Kelvin sign, which stays
// itself in upper case but is canonically the letter K, and texts compare by canonical equivalence.
// Nothing when another character is present, since its upper case cannot equal a code of capital
// letters A to Z.
std::optional<std::string> upperCasedForCode(std::string_view text)
{
    std::string result;
    std::size_t index = 0;
    while (index < text.size()) {
        const char32_t c = nextCodePoint(text, index);
        // ASCII other than a-z passes through unchanged, so "l-r" becomes "L-R"; such a text
        // simply matches no code.
        if (c < 0x80) {
            result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
            continue;
        }
        switch (c) {
        case 0x0131: result += "I"; break;    // dotless i
        case 0x017F: result += "S"; break;    // long s
        case 0x212A: result += "K"; break;    // Kelvin sign
        case 0x00DF: result += "SS"; break;   // sharp s
        case 0xFB00: result += "FF"; break;
        case 0xFB01: result += "FI"; break;
        case 0xFB02: result += "FL"; break;
        case 0xFB03: result += "FFI"; break;
        case 0xFB04: result += "FFL"; break;
        case 0xFB05:
        case 0xFB06: result += "ST"; break;
        // Any other non-ASCII character makes the whole text unusable as a code.
        default: return std::nullopt;
        }
    }
    return result;
}

// The locale services' own substring test; every fallback search and every locale probe in this
// file goes through it.
bool contains(std::string_view text, std::string_view query)
{
    return platform::localizedStandardContains(text, query);
}

// Whether the current locale compares printable ASCII as plain text without case: no two letters
// alike, no letter pair that forms one letter (Czech "ch", Danish "aa"), upper and lower case alike
// (Turkish keeps I and i apart), and no punctuation that the collation skips. Only then can a
// plain substring search stand in for the locale's own. Asked once per process.
bool localeComparesASCIIPlainly()
{
    // The probe runs once per process, in a function-local static initialised on first call,
    // because it makes hundreds of locale calls.
    static const bool plain = [] {
        // Each letter must match its other case both ways, or case-blind plain matching would
        // disagree with the locale.
        for (char x = 'a'; x <= 'z'; ++x) {
            const std::string lower(1, x);
            const std::string upper(1, static_cast<char>(x - 'a' + 'A'));
            if (!contains(upper, lower) || !contains(lower, upper)) {
                return false;
            }
            for (char y = 'a'; y <= 'z'; ++y) {
                const std::string pair {x, y};
                // "xy" must contain "x", otherwise the locale read the pair as one letter; for y
                // after x, "x" must not contain "y", otherwise two different letters count as the
                // same.
                if (!contains(pair, lower) || (y > x && contains(lower, std::string(1, y)))) {
                    return false;
                }
            }
        }
        // Digits are skipped along with letters; every other printable ASCII character is checked
        // in the text "a?b".
        for (char c = 0x20; c < 0x7F; ++c) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                continue;
            }
            const std::string text {'a', c, 'b'};
            // If "a?b" contains "ab" the locale skips that character, which a plain substring
            // search would not; it must also still find the character itself.
            if (contains(text, "ab") || !contains(text, std::string(1, c))) {
                return false;
            }
        }
        return true;
    }();
    return plain;
}

// Whether the locale treats the accented letter exactly as its base letter.
bool matchesBaseLetter(char32_t codePoint, char base)
{
    std::string letter;
    platform::utf8::append(letter, codePoint);
    const std::string baseText(1, base);
    // Both directions are required: a locale that only finds the base letter inside the accented
    // one, or only the reverse, does not fold it.
    return contains(letter, baseText) && contains(baseText, letter);
}

// The text in lower case without diacritics, when every character is printable ASCII or one of the
// accepted accented letters; nothing otherwise.
std::optional<std::string> folded(std::string_view text, const std::vector<char32_t>& acceptedLetters,
                                  bool probeOthers)
{
    std::string result;
    result.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        const char32_t c = nextCodePoint(text, index);
        // Only printable ASCII 0x20 to 0x7E passes straight through; a tab or other control
        // character inside the text makes the result empty, so that field or query is matched by
        // the locale instead.
        if (c >= 0x20 && c < 0x7F) {
            result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
            continue;
        }
        const auto base = baseLetter(c);
        if (!base) {
            return std::nullopt;
        }
        // acceptedLetters must be sorted for binary_search. With probeOthers set, a letter missing
        // from the list is asked of the locale on the spot, which lets a query use an accent that
        // no airport contains.
        const bool accepted = std::binary_search(acceptedLetters.begin(), acceptedLetters.end(), c)
            || (probeOthers && matchesBaseLetter(c, *base));
        if (!accepted) {
            return std::nullopt;
        }
        result += *base;
    }
    return result;
}

// Exactly three bytes, each from A to Z, so any non-ASCII code fails on its length or its bytes.
bool isAirportCode(const std::string& code)
{
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

// The empty catalog returned by every failed decode or load; its searches and lookups find
// nothing.
Catalog::Catalog() = default;

Catalog::Catalog(std::vector<FlightAirport> airports)
    : airports_(std::move(airports))
    , plainASCII_(localeComparesASCIIPlainly())
{
    // Search reads entries_[i] for every airport, so entries_ must have one element per airport
    // even when nothing is folded.
    if (!plainASCII_) {
        // Every search then asks the locale services field by field.
        entries_.resize(airports_.size());
        return;
    }
    // Ask once for each accented letter that occurs, rather than at every search.
    std::vector<char32_t> candidates;
    // Gathers each non-ASCII letter found in the folding table across all four fields of all
    // airports, duplicates included.
    for (const FlightAirport& airport : airports_) {
        for (const std::string* text : {&airport.code, &airport.name, &airport.city, &airport.country}) {
            std::size_t index = 0;
            while (index < text->size()) {
                const char32_t c = nextCodePoint(*text, index);
                if (c >= 0x80 && baseLetter(c)) {
                    candidates.push_back(c);
                }
            }
        }
    }
    // Sorting and removing duplicates means each letter is probed once, and foldableLetters_ ends
    // up sorted, which folded's binary search needs.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // A letter the locale does not treat as its base letter stays out of the list; any field
    // containing it is left unindexed.
    for (char32_t c : candidates) {
        if (matchesBaseLetter(c, *baseLetter(c))) {
            foldableLetters_.push_back(c);
        }
    }

    entries_.reserve(airports_.size());
    for (const FlightAirport& airport : airports_) {
        Entry entry;
        const std::string* texts[4] = {&airport.code, &airport.name, &airport.city, &airport.country};
        for (std::size_t i = 0; i < 4; ++i) {
            // No probing at this point: a field with a letter outside foldableLetters_, or with a
            // character outside printable ASCII, keeps indexed unset and is searched with contains
            // instead.
            if (auto text = folded(*texts[i], foldableLetters_, false)) {
                entry.fields[i].folded = std::move(*text);
                entry.fields[i].indexed = true;
            }
        }
        entries_.push_back(std::move(entry));
    }
}

Catalog Catalog::decode(std::string_view json)
{
    // Parses without exceptions; malformed text gives a discarded value, and any top-level value
    // other than an array is also rejected, both yielding an empty catalog.
    const JSON document = JSON::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded() || !document.is_array()) {
        return Catalog();
    }
    std::vector<FlightAirport> airports;
    airports.reserve(document.size());
    try {
        // Each element gets a path of the form "[i]" with its position in the array.
        for (std::size_t i = 0; i < document.size(); ++i) {
            std::string path = "[";
            path += std::to_string(i);
            path += ']';
            airports.push_back(FlightAirport::fromJSON(document[i], path));
        }
    } catch (const JSONDecodingError&) {
        // One element that does not read makes the whole file unusable.
        return Catalog();
    }
    // Elements that decode but have a bad code or an invalid place are dropped one by one, unlike
    // a decoding error, which empties the whole catalog.
    std::vector<FlightAirport> kept;
    kept.reserve(airports.size());
    for (FlightAirport& airport : airports) {
        if (isAirportCode(airport.code) && airport.place().isValid()) {
            kept.push_back(std::move(airport));
        }
    }
    return Catalog(std::move(kept));
}

Catalog Catalog::load(const Bundle& bundle)
{
    // A missing resource or an unreadable file both give an empty catalog rather than an error.
    const auto path = bundle.pathForResource("Airports", "json");
    if (!path) {
        return Catalog();
    }
    const auto contents = readResourceFile(*path);
    if (!contents) {
        return Catalog();
    }
    return decode(*contents);
}

Catalog Catalog::load(const std::filesystem::path& bundleFolder)
{
    // A folder that does not open as a bundle also gives an empty catalog.
    if (auto bundle = Bundle::open(bundleFolder)) {
        return load(*bundle);
    }
    return Catalog();
}

std::optional<FlightAirport> Catalog::airport(std::string_view code) const
{
    // Example: "lhr" becomes "LHR"; a text with a character upperCasedForCode cannot map finds
    // nothing without any scan.
    const auto upper = upperCasedForCode(code);
    if (!upper) {
        return std::nullopt;
    }
    // Linear scan in catalog order; when a code appears twice, the first airport with it wins.
    for (const FlightAirport& airport : airports_) {
        if (airport.code == *upper) {
            return airport;
        }
    }
    return std::nullopt;
}

std::vector<FlightAirport> Catalog::search(std::string_view rawQuery) const
{
    // Surrounding white space is ignored; a query made only of white space returns no results.
    const std::string_view query = trimmed(rawQuery);
    if (query.empty()) {
        return {};
    }
    // A query the index can read is matched on the folded texts; any other query, and any field the
    // index could not fold, goes to the locale services as it is.
    const std::optional<std::string> foldedQuery =
        plainASCII_ ? folded(query, foldableLetters_, true) : std::nullopt;

    // Indices into airports_; the break after the first matching field adds each airport at most
    // once.
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < airports_.size(); ++i) {
        const FlightAirport& airport = airports_[i];
        const std::string* texts[4] = {&airport.code, &airport.name, &airport.city, &airport.country};
        for (std::size_t f = 0; f < 4; ++f) {
            const Field& field = entries_[i].fields[f];
            // The folded path needs both a folded query and an indexed field; otherwise the
            // original field and the trimmed query go to contains, still in their original case
            // and accents.
            const bool found = (foldedQuery && field.indexed) ? field.folded.find(*foldedQuery) != std::string::npos
                                                              : contains(*texts[f], query);
            if (found) {
                matches.push_back(i);
                break;
            }
        }
    }

    // The query upper-cased as a code, used only to rank; a query that cannot become a code ranks
    // nothing as exact.
    const std::optional<std::string> exactCode = upperCasedForCode(query);
    const auto isExact = [&](std::size_t i) { return exactCode && airports_[i].code == *exactCode; };
    // Exact code matches come first, then ascending code; stable_sort keeps catalog order among
    // equal codes. Example: for the query "lhr", the airport coded LHR comes first even if other
    // airports contain "lhr" in their names.
    std::stable_sort(matches.begin(), matches.end(), [&](std::size_t a, std::size_t b) {
        const bool exactA = isExact(a);
        const bool exactB = isExact(b);
        if (exactA != exactB) {
            return exactA;
        }
        return airports_[a].code < airports_[b].code;
    });
    // The limit is applied after ranking, so the best twenty are kept.
    if (matches.size() > searchLimit) {
        matches.resize(searchLimit);
    }
    std::vector<FlightAirport> result;
    result.reserve(matches.size());
    for (std::size_t i : matches) {
        result.push_back(airports_[i]);
    }
    return result;
}

const Catalog& shared()
{
    // Loaded on first call from the core resource bundle and kept for the process; C++ makes this
    // static's initialisation happen once even when several threads call at the same time.
    static const Catalog catalog = Catalog::load(coreResourceBundle());
    return catalog;
}

// Each of these three functions hands its call to the shared catalog.
const std::vector<FlightAirport>& airports()
{
    return shared().airports();
}

std::optional<FlightAirport> airport(std::string_view code)
{
    return shared().airport(code);
}

std::vector<FlightAirport> search(std::string_view query)
{
    return shared().search(query);
}

} // namespace PrayerCore::AirportCatalog
