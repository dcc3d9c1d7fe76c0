// The notification center's pending requests ("pending-notifications.json"): any bytes either read as a
// list of requests or are refused. A list that reads writes a file that reads back as the same list, so
// a restart loses or changes no reminder.

#include "services/desktop/NotificationPendingFile.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

using platform::NotificationPendingFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto entries = NotificationPendingFile::decode(bytes);
    if (!entries) {
        return 0;
    }
    std::set<std::string> identifiers;
    for (const auto& entry : *entries) {
        if (!identifiers.insert(entry.request.identifier).second) {
            std::abort();
        }
    }
    // Texts that read are UTF-8 and numbers that read are finite, so writing cannot fail.
    const std::string written = NotificationPendingFile::encode(*entries);
    const auto again = NotificationPendingFile::decode(written);
    if (!again || *again != *entries || NotificationPendingFile::encode(*again) != written) {
        std::abort();
    }
    return 0;
}
