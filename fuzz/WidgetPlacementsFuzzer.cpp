// The widget host's placements: any bytes read as its defaults file, and the array under "placements"
// as placed widgets. What reads is saved and read back as the same placements, so that a restart of the
// host moves or loses no widget.

#include "platform/storage/PropertyListError.hpp"
#include "platform/storage/PropertyListXML.hpp"
#include "widgets/host/PlacementStore.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

using WidgetHost::Placement;
using WidgetHost::PlacementStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<platform::PropertyListValue> root;
    try {
        root = platform::PropertyListXML::decode(bytes);
    } catch (const platform::PropertyListError&) {
        return 0;
    }
    const auto* entries = root->asDictionary();
    if (entries == nullptr) {
        return 0;
    }
    const auto found = entries->find("placements");
    if (found == entries->end() || found->second.asArray() == nullptr) {
        return 0;
    }
    const std::vector<Placement> placements = PlacementStore::decode(*found->second.asArray());
    for (const Placement& placement : placements) {
        if (placement.position.x() < -100000 || placement.position.x() > 100000 || placement.position.y() < -100000
            || placement.position.y() > 100000) {
            std::abort();
        }
    }

    // Read texts are UTF-8 without the characters a property list cannot hold, so writing cannot fail.
    const std::string written = platform::PropertyListXML::encode(PlacementStore::encode(placements));
    const platform::PropertyListValue back = platform::PropertyListXML::decode(written);
    if (back.asArray() == nullptr || PlacementStore::decode(*back.asArray()) != placements) {
        std::abort();
    }
    return 0;
}
