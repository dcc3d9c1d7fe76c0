/*
 * Creates, parses and prints UUIDs through libuuid, copying bytes one to one between its uuid_t
 * array and the class's 16-byte Bytes.
 */
#include "PrayerCore/Records/UUID.hpp"

#include <uuid/uuid.h>

namespace PrayerCore {

UUID UUID::random()
{
    uuid_t raw;
    uuid_generate_random(raw);
    Bytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = raw[i];
    }
    return UUID(bytes);
}

std::optional<UUID> UUID::fromString(std::string_view text)
{
    // Checked here rather than by libuuid: the text may hold a NUL byte or be of any length.
    if (text.size() != 36) {
        return std::nullopt;
    }
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Bytes bytes {};
    std::size_t byteIndex = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Hyphens belong at offsets 8, 13, 18 and 23; the groups between them have even lengths,
        // so text[i + 1] stays in range and exactly 16 bytes are filled.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // High digit first: "E6" gives 14 * 16 + 6 = 230.
        bytes[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const
{
    uuid_t raw;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        raw[i] = bytes_[i];
    }
    // uuid_unparse_upper writes 36 characters and a terminating NUL.
    char text[37];
    uuid_unparse_upper(raw, text);
    return std::string(text, 36);
}

} // namespace PrayerCore
