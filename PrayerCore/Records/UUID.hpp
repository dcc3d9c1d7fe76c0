#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace PrayerCore {

// A 128-bit universally unique identifier. Its text form is the canonical 8-4-4-4-12 hexadecimal form
// in upper case ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), which is also how records store it.
class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The nil identifier (all zero bits).
    constexpr UUID() = default;
    constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    // A new random (version 4) identifier.
    static UUID random();

    // Reads the canonical text form; hexadecimal digits may be of either case. Anything else is absent.
    static std::optional<UUID> fromString(std::string_view text);

    // The canonical upper-case text.
    std::string uuidString() const;

    constexpr const Bytes& bytes() const { return bytes_; }

    constexpr auto operator<=>(const UUID&) const = default;

private:
    Bytes bytes_ {};
};

} // namespace PrayerCore

template <>
struct std::hash<PrayerCore::UUID> {
    std::size_t operator()(const PrayerCore::UUID& uuid) const noexcept
    {
        std::size_t result = 14695981039346656037ULL;
        for (std::uint8_t byte : uuid.bytes()) {
            result = (result ^ byte) * 1099511628211ULL;
        }
        return result;
    }
};
