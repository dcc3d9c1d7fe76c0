#pragma once

#include "platform/storage/PropertyListValue.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The changes of one defaults domain that were made but are not on the disk yet: for each key the latest
// value, or none for a removal. Lookups answer from here first, so whoever made a change sees it at once.
//
// Threading: safe from any thread (the interface records, the domain's writer takes and settles).
class PendingDefaults {
public:
    // One change, the number it was recorded under, and the test the value it replaces must pass not to
    // be kept aside (none: any value may be written over).
    struct Change {
        std::optional<PropertyListValue> value;
        std::uint64_t number = 0;
        std::function<bool(const PropertyListValue&)> readable;
    };
    using Batch = std::map<std::string, Change, std::less<>>;

    // The latest change of `key` that is not on the disk yet: the value, or an empty optional for a
    // removal. None when no change of that key is pending.
    std::optional<std::optional<PropertyListValue>> lookup(std::string_view key) const;

    // Records a change of `key`, superseding any pending one (whose check it keeps when it has none).
    void record(std::string key, std::optional<PropertyListValue> value,
                std::function<bool(const PropertyListValue&)> readable = {});

    // Every pending change, to be written in one go.
    Batch pending() const;

    // Forgets the changes of `batch` once its write is over, whether it landed (the disk answers from now
    // on) or failed (the disk still holds what it held, and lookups say so again). A key changed again
    // meanwhile keeps its newer change.
    void settle(const Batch& batch);

private:
    mutable std::mutex mutex_;
    Batch changes_;
    std::uint64_t nextNumber_ = 1;
};

} // namespace platform
