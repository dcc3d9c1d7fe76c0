#pragma once

#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/JSONCoding.hpp"
#include "PrayerCore/Flight/SavedFlight.hpp"
#include "PrayerCore/Sharing/WidgetContext.hpp"
#include "platform/storage/Bundle.hpp"
#include "platform/storage/UserDefaults.hpp"

#include <optional>
#include <string_view>

// Everything the program keeps between runs or hands to its widgets: the user's preferences and saved
// flight in the application's own defaults, and the widget record in the defaults of the App Group that
// the application and the widget extension share. Each value is stored as a data value holding UTF-8 JSON.
//
// Nothing here ever rewrites or removes a stored value because it could not be read: the only write a
// read makes is the one-way copy of the earlier release's preferences.
namespace PrayerCore::SharedData {

// The key of the stored preferences (JSON AppPreferences) in the application's defaults, and in the
// earlier release's domain.
inline constexpr std::string_view preferencesKey = "preferences.v1";
// The key of the saved flight (JSON SavedFlight) in the application's defaults.
inline constexpr std::string_view flightKey = "flight.v1";

// The stored preferences, or none when neither store holds any.
//
// A value under the key in `defaults` is the source; when there is none, a data value under the key in
// `legacy` is (a value of another kind there counts as none). A source taken from `legacy` is copied,
// byte for byte, into `defaults` once it has read and validated (a copy that cannot be written is left
// for the next call); `legacy` itself is never written.
// Throws PrayerError::invalidInput when the own value is not a data value or the preferences read are
// not valid, JSONDecodingError when the bytes are not a readable record, and platform::StorageError when
// a store's file cannot be read or parsed (the earlier release's is not consulted when the own one cannot
// be read). The stored values stay as they are whenever this throws.
std::optional<AppPreferences> loadPreferences(const platform::UserDefaults& defaults,
                                              const std::optional<platform::UserDefaults>& legacy = std::nullopt);
// The same preferences without the copy: what the next load will find, for a caller that only looks.
std::optional<AppPreferences> readPreferences(const platform::UserDefaults& defaults,
                                              const std::optional<platform::UserDefaults>& legacy = std::nullopt);

// The saved flight, or none. Throws PrayerError::invalidInput for a stored value that is not a data value,
// JSONDecodingError for bytes that are not a readable record and platform::StorageError when the file
// cannot be read or parsed. The plan is not validated here.
std::optional<SavedFlight> loadFlight(const platform::UserDefaults& defaults);

// The record a value stored in the application's own defaults holds, read as the loaders above read it
// (the preferences validated too); they throw as the loaders do for a value that does not read.
// Whoever writes over such a value passes one of these as the UserDefaults::ValueCheck, so that a value
// that does not read is kept aside first.
AppPreferences preferencesFromValue(const platform::PropertyListValue& value);
SavedFlight flightFromValue(const platform::PropertyListValue& value);
bool preferencesValueReads(const platform::PropertyListValue& value);

// The defaults of the App Group that the running executable's information property list names under
// "PrayerAppGroup", looked up anew at each call. None when that entry is missing or not a text, is empty,
// holds an unsubstituted build variable "$(", begins with ".", or names a group that has no container.
std::optional<platform::UserDefaults> groupDefaults();
// The same for the information property list of a given bundle; none without a bundle.
std::optional<platform::UserDefaults> groupDefaults(const std::optional<platform::Bundle>& bundle);

// The shared widget record from `groupDefaults()`: none without a store, without a value, for a value
// that is not a data value or does not read, and when the record's place or preferences are not valid.
// Never throws.
std::optional<WidgetContext> readWidget();
// The same from a given store (none without one).
std::optional<WidgetContext> readWidget(const std::optional<platform::UserDefaults>& store);

// Stores the record in `groupDefaults()`, or removes it when `context` is none. Without a store nothing
// happens. Throws JSONEncodingError when the record cannot be written as JSON (nothing is stored then),
// and platform::StorageError when the store's file cannot be written. A stored record that is not a
// readable WidgetContext is kept with the store's file beside it before it is written over.
void writeWidget(const std::optional<WidgetContext>& context);
// The same on a given store (nothing happens without one).
void writeWidget(const std::optional<WidgetContext>& context, const std::optional<platform::UserDefaults>& store);

// The JSON document held by stored bytes. Throws JSONDecodingError when they are not one JSON text
// (malformed, not UTF-8, or followed by anything but white space).
JSON parseStoredJSON(std::string_view bytes);
// The UTF-8 JSON text of a record as it is stored. Throws JSONEncodingError for a text that is not
// valid UTF-8.
std::string storedJSONText(const JSON& json);

} // namespace PrayerCore::SharedData
