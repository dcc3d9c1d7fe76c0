/*
 * Keeps the changes not yet written, one per key, under one mutex. record stamps each change with
 * a rising number. pending hands a writer a copy of the whole map. settle then drops only the
 * entries whose number still matches that copy, so a change recorded during a write stays pending
 * for the next one.
 */
#include "platform/storage/PendingDefaults.hpp"

namespace platform {

std::optional<std::optional<PropertyListValue>> PendingDefaults::lookup(std::string_view key) const
{
    const std::lock_guard lock(mutex_);
    const auto found = changes_.find(key);
    if (found == changes_.end())
        return std::nullopt;
    return found->second.value;
}

void PendingDefaults::record(std::string key, std::optional<PropertyListValue> value,
                             std::function<bool(const PropertyListValue&)> readable)
{
    const std::lock_guard lock(mutex_);
    // The value on the disk is still the one the earlier change was to replace: its check still holds.
    if (!readable) {
        // An empty check inherits the one already pending for the key, since the value on the disk
        // has not moved.
        if (const auto found = changes_.find(key); found != changes_.end())
            readable = found->second.readable;
    }
    changes_.insert_or_assign(std::move(key), Change{std::move(value), nextNumber_++, std::move(readable)});
}

PendingDefaults::Batch PendingDefaults::pending() const
{
    const std::lock_guard lock(mutex_);
    return changes_;
}

void PendingDefaults::settle(const Batch& batch)
{
    const std::lock_guard lock(mutex_);
    for (const auto& [key, change] : batch) {
        const auto found = changes_.find(key);
        // Example: a batch took key "a" at number 4. If record ran for "a" meanwhile, the map now
        // holds number 5 and that entry is kept.
        if (found != changes_.end() && found->second.number == change.number)
            changes_.erase(found);
    }
}

} // namespace platform
