// The login item's autostart entry: any bytes read as an entry file, as the status check reads it; and
// any program path that an entry can hold gives an entry that reads as starting exactly that program.

#include "services/desktop/XdgAutostartLoginItem.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

using platform::LoginItemStatus;
using platform::XdgAutostartLoginItem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LoginItemStatus status = XdgAutostartLoginItem::statusOfEntry(bytes, "/usr/bin/orvessa");
    if (status != LoginItemStatus::enabled && status != LoginItemStatus::notRegistered) {
        std::abort();
    }

    // The same bytes as the program's path (made absolute): what registering writes for it must read
    // back as enabled for that path and for no other.
    const std::string executable = "/" + std::string(bytes);
    std::string text;
    try {
        text = XdgAutostartLoginItem(executable).entryText();
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (XdgAutostartLoginItem::statusOfEntry(text, executable) != LoginItemStatus::enabled
        || XdgAutostartLoginItem::statusOfEntry(text, executable + "x") != LoginItemStatus::notRegistered) {
        std::abort();
    }
    return 0;
}
