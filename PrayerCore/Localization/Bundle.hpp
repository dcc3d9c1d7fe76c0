#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace PrayerCore {

// A bundle is a folder; its resources are the entries directly inside it. An application's bundle
// folder holds its executable and a "Resources" folder; a plug-in's bundle folder holds its shared
// library and a "Resources" folder of its own.
class Bundle {
public:
    // The bundle of a folder that exists and can be listed; nullopt for anything else.
    static std::optional<Bundle> open(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return path_; }

    // The entry "name.extension" (or "name" when the extension is empty) directly in the bundle, when it exists.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view extension) const;

    // The running executable's own bundle folder: the folder that holds the executable.
    static std::optional<std::filesystem::path> mainBundleFolder();
    // The bundle folder of the code at `address`: the folder of the shared library (or of the
    // executable) that contains it.
    static std::optional<std::filesystem::path> bundleFolderContaining(const void* address);
    // The resources folder of a bundle folder.
    static std::filesystem::path resourcesFolder(const std::filesystem::path& bundleFolder);

    bool operator==(const Bundle&) const = default;

private:
    explicit Bundle(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

} // namespace PrayerCore
