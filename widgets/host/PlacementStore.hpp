#pragma once

#include "platform/storage/UserDefaults.hpp"
#include "widgets/host/Placement.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace WidgetHost {

// Remembers the placed widgets in the host's own defaults domain ("org.orvessa.widget-host"), as an array
// of dictionaries under "placements". Each save replaces the file atomically. Opened with a writer, saves
// return at once and the writer puts the last of them into the file (see UserDefaults).
//
// Nothing the store could not read is replaced without a copy: a save keeps the file's bytes beside it, as
// "<file>.unreadable", before it writes over a file that cannot be parsed at all or whose placements do
// not read (a value that is no array, records that do not read: an unknown family, a missing field).
// The write itself looks at the file it replaces, so placements that another program damaged after the
// store last read them are kept as well, and the thread that saves reads nothing. Reading never writes.
// Each copy kept goes to the domain's kept-copy handler (UserDefaults::tellingKeptCopies).
class PlacementStore {
public:
    struct Loaded {
        std::vector<Placement> placements; // those that read
        // Why the stored placements (or some of them) could not be read, as a sentence; empty when all read.
        std::string problem;
        // Set when there was no reading the file at all (a folder stands in its place, say): saves leave it
        // alone and fail with this error, so no copy of it is ever kept. Otherwise a save keeps a copy of
        // placements that do not read.
        std::optional<platform::StorageError> readFailure;
    };

    // The store of the host's domain, written by `writer` when one is given; none without a home folder.
    static std::optional<PlacementStore> standard(std::shared_ptr<platform::BackgroundWriter> writer = nullptr);
    explicit PlacementStore(platform::UserDefaults defaults) : defaults_(std::move(defaults)) {}

    // The stored placements and what kept any of them from being read.
    Loaded read() const;
    std::vector<Placement> load() const { return read().placements; }
    // Throws platform::StorageError when the file cannot be written, or its unreadable placements cannot be
    // kept aside first; the old file stays then. Written in the background, a failure of the write itself
    // goes to the writer's handler instead.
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
