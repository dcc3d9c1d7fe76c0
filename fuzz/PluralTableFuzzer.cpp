#include "PrayerCore/Localization/PluralTable.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Any bytes read as a plural table; every entry is checked, and every entry that passes is formatted
// for each category and a few counts, as the lookup would.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto table = PrayerCore::parsePluralTable(bytes);
    if (!table) {
        return 0;
    }
    for (const auto& [key, entry] : *table->asDictionary()) {
        if (!PrayerCore::isValidPluralEntry(entry)) {
            continue;
        }
        for (std::string_view category : { "zero", "one", "two", "few", "many", "other", "unknown" }) {
            for (std::int64_t count : { INT64_MIN, std::int64_t(-1), std::int64_t(0), std::int64_t(1), INT64_MAX }) {
                (void)PrayerCore::formatPluralEntry(entry, category, count);
            }
        }
    }
    return 0;
}
