#include "widgets/host/PlacementStore.hpp"

#include <algorithm>

namespace WidgetHost {

namespace {

constexpr std::string_view placementsKey = "placements";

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
        if (writer) {
            return PlacementStore(defaults->writingInBackground(std::move(writer)));
        }
        return PlacementStore(std::move(*defaults));
    }
    return std::nullopt;
}

std::vector<Placement> PlacementStore::load() const
{
    const auto stored = defaults_.array(placementsKey);
    return stored ? decode(*stored) : std::vector<Placement>();
}

void PlacementStore::save(const std::vector<Placement>& placements) const
{
    defaults_.set(placementsKey, encode(placements));
}

std::vector<Placement> PlacementStore::decode(const platform::PropertyListArray& stored)
{
    std::vector<Placement> placements;
    for (const platform::PropertyListValue& item : stored) {
        const auto* entries = item.asDictionary();
        if (entries == nullptr) {
            continue;
        }
        const std::string* id = text(*entries, "id");
        const std::string* kind = text(*entries, "kind");
        const std::string* familyName = text(*entries, "family");
        const std::int64_t* x = integer(*entries, "x");
        const std::int64_t* y = integer(*entries, "y");
        if (!id || !kind || !familyName || !x || !y) {
            continue;
        }
        const auto family = WidgetKit::widgetFamilyFromRawValue(*familyName);
        if (!family) {
            continue;
        }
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
        entries.emplace("x", platform::PropertyListValue::integer(placement.position.x()));
        entries.emplace("y", platform::PropertyListValue::integer(placement.position.y()));
        items.push_back(platform::PropertyListValue::dictionary(std::move(entries)));
    }
    return platform::PropertyListValue::array(std::move(items));
}

} // namespace WidgetHost
