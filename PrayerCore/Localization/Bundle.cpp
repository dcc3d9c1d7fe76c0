#include "PrayerCore/Localization/Bundle.hpp"

#include "platform/storage/Bundle.hpp"

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace PrayerCore {

namespace fs = std::filesystem;

std::optional<Bundle> Bundle::open(const fs::path& folder)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        return std::nullopt;
    }
    // A folder that cannot be listed cannot serve resources either.
    fs::directory_iterator probe(folder, error);
    if (error) {
        return std::nullopt;
    }
    return Bundle(folder);
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view extension) const
{
    std::string fileName(name);
    if (!extension.empty()) {
        fileName += '.';
        fileName += extension;
    }
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        return std::nullopt;
    }
    fs::path candidate = path_ / fileName;
    std::error_code error;
    if (!fs::exists(candidate, error)) {
        return std::nullopt;
    }
    return candidate;
}

std::optional<fs::path> Bundle::mainBundleFolder()
{
    if (const auto main = platform::Bundle::main()) {
        return main->folder();
    }
    return std::nullopt;
}

std::optional<fs::path> Bundle::bundleFolderContaining(const void* address)
{
    Dl_info info {};
    void* extra = nullptr;
    if (dladdr1(address, &info, &extra, RTLD_DL_LINKMAP) == 0 || extra == nullptr) {
        return std::nullopt;
    }
    // The executable's own entry has an empty name (dladdr would report the name it was started with,
    // which need not be a path); /proc knows where it lives.
    const auto* map = static_cast<const link_map*>(extra);
    if (map->l_name == nullptr || map->l_name[0] == '\0') {
        return mainBundleFolder();
    }
    std::error_code error;
    fs::path file = fs::canonical(map->l_name, error);
    if (error) {
        return std::nullopt;
    }
    return file.parent_path();
}

fs::path Bundle::resourcesFolder(const fs::path& bundleFolder)
{
    return bundleFolder / "Resources";
}

} // namespace PrayerCore
