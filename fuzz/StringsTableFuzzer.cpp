#include "PrayerCore/Localization/StringsTable.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool isValidUTF8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                                                                         : byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
        if (length == 0 || text.size() - i < length) {
            return false;
        }
        std::uint32_t codePoint = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) || codePoint > 0x10FFFF
            || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

// Any bytes either read as a table or are refused. Every key and text of a table is valid UTF-8 (escapes
// never produce anything else), and reading the same bytes again gives the same table.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto table = PrayerCore::parseStringsTable(bytes);
    if (!table) {
        return 0;
    }
    for (const auto& [key, text] : *table) {
        if (!isValidUTF8(key) || !isValidUTF8(text)) {
            std::abort();
        }
    }
    const auto again = PrayerCore::parseStringsTable(bytes);
    if (!again || *again != *table) {
        std::abort();
    }
    return 0;
}
