#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Well-formed UTF-8 in the strict sense: no overlong forms, no surrogates, nothing above U+10FFFF.
// Header only, so that every reader of outside text (and the fuzz targets that compile those readers
// on their own) decodes the same way.
namespace platform::utf8 {

struct DecodedScalar {
    char32_t value;      // the scalar; U+FFFD when the sequence is malformed
    std::size_t length;  // bytes taken: the whole sequence, or 1 for a malformed one
    bool valid;
};

constexpr char32_t replacementCharacter = 0xFFFD;

// The scalar whose sequence starts at `index` (which must lie inside `text`). A byte that does not
// start a well-formed sequence counts as a sequence of its own, so malformed text is never split
// further and a stray 0xA0 is not mistaken for a no-break space.
constexpr DecodedScalar decode(std::string_view text, std::size_t index)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(index);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    constexpr DecodedScalar malformed{replacementCharacter, 1, false};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return malformed;
    }
    if (text.size() - index < length) {
        return malformed;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(index + i) & 0xC0) != 0x80) {
            return malformed;
        }
        value = (value << 6) | (byte(index + i) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return malformed;
    }
    return {value, length, true};
}

// Whether the whole text is well-formed UTF-8.
constexpr bool isValid(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const DecodedScalar scalar = decode(text, i);
        if (!scalar.valid) {
            return false;
        }
        i += scalar.length;
    }
    return true;
}

// Appends the UTF-8 form of a scalar (callers pass scalars, never surrogates or values above U+10FFFF).
inline void append(std::string& out, char32_t scalar)
{
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

} // namespace platform::utf8
