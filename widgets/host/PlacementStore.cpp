/*
 * Keeps the host's placements as a property-list array of dictionaries under one key in the host's
 * own user defaults. read() sorts the lookup outcome into placements plus a problem text. decode()
 * drops every item it cannot read in full, and encode() writes the five keys decode() reads, so a
 * saved list decodes back to the same count. save() hands the write a check that holds only for an
 * array whose every item decodes.
 */
#include "widgets/host/PlacementStore.hpp"

#include <algorithm>

namespace WidgetHost {

namespace {

constexpr std::string_view placementsKey = "placements";

// Null when the key is absent, else whatever asString gives; decode treats a null either way as a
// missing field.
const std::string* text(const platform::PropertyListDictionary& entries, std::string_view key)
{
    const auto found = entries.find(key);
    return found == entries.end() ? nullptr : found->second.asString();
}

const std::int64_t* integer(const platform::PropertyListDictionary& entries, std::string_view key)
{
    const auto found = entries.find(key);
    return found == entries.end() ? nullptr : found->second.asInteger();
}

} // namespace

std::optional<PlacementStore> PlacementStore::standard(std::shared_ptr<platform::BackgroundWriter> writer)
{
    if (auto defaults = platform::UserDefaults::named("org.orvessa.widget-host")) {
        // With a writer, saves go through the background writer; without one, the defaults write
        // directly.
        if (writer) {
            return PlacementStore(defaults->writingInBackground(std::move(writer)));
        }
        return PlacementStore(std::move(*defaults));
    }
    return std::nullopt;
}

PlacementStore::Loaded PlacementStore::read() const
{
    Loaded loaded;
    const platform::UserDefaults::Lookup stored = defaults_.lookup(placementsKey);
    switch (stored.status) {
    // A missing file or key reads as an empty list with no problem, as on the first run.
    case platform::UserDefaults::LookupStatus::noFile:
    case platform::UserDefaults::LookupStatus::noSuchKey:
        break;
    case platform::UserDefaults::LookupStatus::unreadable:
        // The next save keeps such a file aside before it writes over it; one it cannot read at all (a
        // folder in its place) it leaves alone, and fails.
        loaded.problem = stored.problem;
        // The failure detail travels with the problem text, and no placements are returned.
        loaded.readFailure = stored.readFailure;
        break;
    case platform::UserDefaults::LookupStatus::found:
        // A found value that is null or not an array yields no placements and the "not a list"
        // problem.
        if (const auto* items = stored.value ? stored.value->asArray() : nullptr) {
            loaded.placements = decode(*items);
            // The readable placements are kept; for example 5 items with 3 decoded gives "2 of 5
            // placements in … could not be read.". decode never returns more than it was given, so
            // the subtraction cannot wrap.
            if (loaded.placements.size() != items->size()) {
                loaded.problem = std::to_string(items->size() - loaded.placements.size()) + " of "
                                 + std::to_string(items->size()) + " placements in " + defaults_.file().string()
                                 + " could not be read.";
            }
        } else {
            loaded.problem = "The placements in " + defaults_.file().string() + " are not a list.";
        }
        break;
    }
    return loaded;
}

void PlacementStore::save(const std::vector<Placement>& placements) const
{
    // The check runs in the write, on the file as it is then (on the writer's thread when there is one).
    defaults_.set(placementsKey, encode(placements), [](const platform::PropertyListValue& stored) {
        const auto* items = stored.asArray();
        // Equal counts mean every item decoded; an empty array passes.
        return items != nullptr && decode(*items).size() == items->size();
    });
}

std::vector<Placement> PlacementStore::decode(const platform::PropertyListArray& stored)
{
    std::vector<Placement> placements;
    for (const platform::PropertyListValue& item : stored) {
        const auto* entries = item.asDictionary();
        if (entries == nullptr) {
            // An item that is not a dictionary is skipped, and read() reports it through the count
            // mismatch.
            continue;
        }
        const std::string* id = text(*entries, "id");
        const std::string* kind = text(*entries, "kind");
        const std::string* familyName = text(*entries, "family");
        const std::int64_t* x = integer(*entries, "x");
        const std::int64_t* y = integer(*entries, "y");
        // All five keys are required with the right types; an "x" stored as a string drops the
        // whole item.
        if (!id || !kind || !familyName || !x || !y) {
            continue;
        }
        const auto family = WidgetKit::widgetFamilyFromRawValue(*familyName);
        // An unknown family name drops the item rather than defaulting to small.
        if (!family) {
            continue;
        }
        // Coordinates are clamped to ±100000 before narrowing to int, so x = 5000000000 becomes
        // 100000 instead of overflowing. Duplicate ids are not checked.
        placements.push_back({QString::fromStdString(*id), QString::fromStdString(*kind), *family,
                              QPoint(static_cast<int>(std::clamp<std::int64_t>(*x, -100000, 100000)),
                                     static_cast<int>(std::clamp<std::int64_t>(*y, -100000, 100000)))});
    }
    return placements;
}

platform::PropertyListValue PlacementStore::encode(const std::vector<Placement>& placements)
{
    platform::PropertyListArray items;
    for (const Placement& placement : placements) {
        platform::PropertyListDictionary entries;
        entries.emplace("id", platform::PropertyListValue::string(placement.id.toStdString()));
        entries.emplace("kind", platform::PropertyListValue::string(placement.kind.toStdString()));
        entries.emplace("family",
                        platform::PropertyListValue::string(std::string(WidgetKit::rawValue(placement.family))));
        // Positions are written unclamped; one beyond ±100000 reads back clamped.
        entries.emplace("x", platform::PropertyListValue::integer(placement.position.x()));
        entries.emplace("y", platform::PropertyListValue::integer(placement.position.y()));
        items.push_back(platform::PropertyListValue::dictionary(std::move(entries)));
    }
    return platform::PropertyListValue::array(std::move(items));
}

} // namespace WidgetHost
