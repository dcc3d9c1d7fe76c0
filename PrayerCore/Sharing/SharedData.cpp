#include "PrayerCore/Sharing/SharedData.hpp"

#include "PrayerCore/Records/PrayerError.hpp"
#include "platform/storage/AppGroupContainer.hpp"
#include "platform/storage/StorageError.hpp"

#include <exception>
#include <string>
#include <utility>

namespace PrayerCore::SharedData {

namespace {

constexpr std::string_view widgetContextKey = "widgetContext.v1";
constexpr std::string_view appGroupInfoKey = "PrayerAppGroup";

std::string_view textOf(const platform::PropertyListData& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What a store holds under `key`; a file that cannot be read or parsed is reported, never taken for one
// that holds nothing: it may well hold the user's record.
std::optional<platform::PropertyListValue> storedValue(const platform::UserDefaults& defaults, std::string_view key)
{
    auto found = defaults.lookup(key);
    if (found.status == platform::UserDefaults::LookupStatus::unreadable) {
        throw platform::StorageError(found.problem);
    }
    return std::move(found.value);
}

// The data value under `key` in the application's own defaults; none when there is no value at all.
// A value of any other kind is not something this program ever wrote there, so it is reported rather
// than overwritten later by a fresh default.
std::optional<platform::PropertyListData> ownData(const platform::UserDefaults& defaults, std::string_view key)
{
    const auto value = storedValue(defaults, key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* bytes = value->asData()) {
        return *bytes;
    }
    throw PrayerError(PrayerError::invalidInput);
}

AppPreferences decodePreferences(const platform::PropertyListData& bytes)
{
    AppPreferences preferences = AppPreferences::fromJSON(parseStoredJSON(textOf(bytes)));
    if (!preferences.isValid()) {
        throw PrayerError(PrayerError::invalidInput);
    }
    return preferences;
}

const platform::PropertyListData& ownBytes(const platform::PropertyListValue& value)
{
    if (const auto* bytes = value.asData()) {
        return *bytes;
    }
    throw PrayerError(PrayerError::invalidInput);
}

// The record stored widget bytes hold, its place and preferences not judged; none when they do not
// decode.
std::optional<WidgetContext> decodeWidget(const platform::PropertyListData& bytes)
{
    if (!WidgetContext::routeWithinLimit(textOf(bytes))) {
        return std::nullopt;
    }
    try {
        return WidgetContext::fromJSON(parseStoredJSON(textOf(bytes)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Whether a stored widget record decodes (its place and preferences are not judged: a record this
// program wrote always decodes, so only a damaged one is kept aside, and only once).
bool widgetValueReads(const platform::PropertyListValue& value)
{
    const auto* bytes = value.asData();
    return bytes && decodeWidget(*bytes);
}

} // namespace

JSON parseStoredJSON(std::string_view bytes)
{
    try {
        return JSON::parse(bytes.begin(), bytes.end());
    } catch (const JSON::exception& error) {
        throw JSONDecodingError(JSONDecodingError::dataCorrupted, "", std::string("not valid JSON: ") + error.what());
    }
}

std::string storedJSONText(const JSON& json)
{
    try {
        return json.dump();
    } catch (const JSON::exception& error) {
        throw JSONEncodingError(std::string("cannot write JSON: ") + error.what());
    }
}

namespace {

// The bytes of the stored preferences and whether they are the earlier release's; none when neither
// store holds any.
std::optional<std::pair<platform::PropertyListData, bool>> preferencesSource(
    const platform::UserDefaults& defaults, const std::optional<platform::UserDefaults>& legacy)
{
    if (auto own = ownData(defaults, preferencesKey)) {
        return std::pair(std::move(*own), false);
    }
    if (legacy) {
        if (const auto value = storedValue(*legacy, preferencesKey); value && value->asData()) {
            return std::pair(*value->asData(), true);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<AppPreferences> loadPreferences(const platform::UserDefaults& defaults,
                                              const std::optional<platform::UserDefaults>& legacy)
{
    auto source = preferencesSource(defaults, legacy);
    if (!source) {
        return std::nullopt;
    }
    auto& [bytes, fromLegacy] = *source;
    AppPreferences preferences = decodePreferences(bytes);
    if (fromLegacy) {
        // The identical bytes, not a fresh encoding: what the earlier release wrote is what the user
        // had, and a later release reading either copy sees the same record. A copy that cannot be
        // written loses nothing (the earlier release's record stays, and the next start copies it
        // again), so it does not keep the user's settings from loading.
        try {
            defaults.set(preferencesKey, platform::PropertyListValue::data(std::move(bytes)));
        } catch (const platform::StorageError&) {
        }
    }
    return preferences;
}

std::optional<AppPreferences> readPreferences(const platform::UserDefaults& defaults,
                                              const std::optional<platform::UserDefaults>& legacy)
{
    const auto source = preferencesSource(defaults, legacy);
    if (!source) {
        return std::nullopt;
    }
    return decodePreferences(source->first);
}

std::optional<SavedFlight> loadFlight(const platform::UserDefaults& defaults)
{
    const auto source = ownData(defaults, flightKey);
    if (!source) {
        return std::nullopt;
    }
    return SavedFlight::fromJSON(parseStoredJSON(textOf(*source)));
}

AppPreferences preferencesFromValue(const platform::PropertyListValue& value)
{
    return decodePreferences(ownBytes(value));
}

SavedFlight flightFromValue(const platform::PropertyListValue& value)
{
    return SavedFlight::fromJSON(parseStoredJSON(textOf(ownBytes(value))));
}

bool preferencesValueReads(const platform::PropertyListValue& value)
{
    try {
        preferencesFromValue(value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<platform::UserDefaults> groupDefaults()
{
    return groupDefaults(platform::Bundle::main());
}

std::optional<platform::UserDefaults> groupDefaults(const std::optional<platform::Bundle>& bundle)
{
    if (!bundle) {
        return std::nullopt;
    }
    const auto value = bundle->infoValue(appGroupInfoKey);
    const std::string* group = value ? value->asString() : nullptr;
    if (group == nullptr || group->empty()) {
        return std::nullopt;
    }
    // A build that forgot to substitute its variables would otherwise share everything through a
    // group literally named "$(TEAM_ID).group...".
    if (group->find("$(") != std::string::npos || group->front() == '.') {
        return std::nullopt;
    }
    if (!platform::AppGroupContainer::folder(*group)) {
        return std::nullopt;
    }
    return platform::UserDefaults::appGroup(*group);
}

std::optional<WidgetContext> readWidget()
{
    return readWidget(groupDefaults());
}

std::optional<WidgetContext> readWidget(const std::optional<platform::UserDefaults>& store)
{
    if (!store) {
        return std::nullopt;
    }
    try {
        const auto bytes = store->data(widgetContextKey);
        if (!bytes) {
            return std::nullopt;
        }
        auto context = decodeWidget(*bytes);
        if (!context || !context->place.isValid() || !context->preferences.isValid()) {
            return std::nullopt;
        }
        return context;
    } catch (const std::exception&) {
        // The widgets show their empty state for a record they cannot use; whatever went wrong, the
        // application writes a fresh record at its next refresh.
        return std::nullopt;
    }
}

void writeWidget(const std::optional<WidgetContext>& context)
{
    writeWidget(context, groupDefaults());
}

void writeWidget(const std::optional<WidgetContext>& context, const std::optional<platform::UserDefaults>& store)
{
    if (!store) {
        return;
    }
    if (!context) {
        store->remove(widgetContextKey, widgetValueReads);
        return;
    }
    const std::string text = storedJSONText(context->toJSON());
    store->set(widgetContextKey, platform::PropertyListValue::data(text), widgetValueReads);
}

} // namespace PrayerCore::SharedData
