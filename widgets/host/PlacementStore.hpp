#pragma once

#include "platform/storage/UserDefaults.hpp"
#include "widgets/host/Placement.hpp"

#include <optional>
#include <vector>

namespace WidgetHost {

// Remembers the placed widgets in the host's own defaults domain ("org.orvessa.widget-host"), as an array
// of dictionaries under "placements". Each save replaces the file atomically. Records that do not read
// (an unknown family, a missing field) are skipped when loading and dropped at the next save; a file that
// cannot be parsed at all is kept aside by the store before it is replaced. Opened with a writer, saves
// return at once and the writer puts the last of them into the file (see UserDefaults).
class PlacementStore {
public:
    // The store of the host's domain, written by `writer` when one is given; none without a home folder.
    static std::optional<PlacementStore> standard(std::shared_ptr<platform::BackgroundWriter> writer = nullptr);
    explicit PlacementStore(platform::UserDefaults defaults) : defaults_(std::move(defaults)) {}

    std::vector<Placement> load() const;
    // Throws platform::StorageError when the file cannot be written; the old file stays then. Written in
    // the background, the failure goes to the writer's handler instead.
    void save(const std::vector<Placement>& placements) const;

    // The placements that the stored array holds (records that do not read are skipped), and the array
    // that stores `placements`.
    static std::vector<Placement> decode(const platform::PropertyListArray& stored);
    static platform::PropertyListValue encode(const std::vector<Placement>& placements);

    const platform::UserDefaults& defaults() const { return defaults_; }

private:
    platform::UserDefaults defaults_;
};

} // namespace WidgetHost
