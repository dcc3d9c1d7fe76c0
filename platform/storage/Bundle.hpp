#pragma once

#include "platform/storage/PropertyListValue.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A bundle is a folder that holds an executable (or a plug-in), its information property list
// "Info.plist" (an XML property list with a dictionary at the top) and its resources.
class Bundle {
public:
    explicit Bundle(std::filesystem::path folder);

    // The bundle of the running executable: the folder that holds it. None when the system does not say
    // where the executable is.
    static std::optional<Bundle> main();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path infoPropertyListFile() const { return folder_ / "Info.plist"; }

    // The value under `key` in Info.plist, of whatever kind, read from the file at each call. None when
    // the key is absent or the file is missing or unreadable.
    std::optional<PropertyListValue> infoValue(std::string_view key) const;

    // "CFBundleIdentifier" when it is a text.
    std::optional<std::string> bundleIdentifier() const;

private:
    std::filesystem::path folder_;
};

} // namespace platform
