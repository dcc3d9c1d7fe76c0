/*
 * Finds the core library's resource bundle. It builds an ordered list of candidate folders and
 * opens the first bundle child with the core bundle name. coreResourceBundle runs that search once
 * and keeps the result.
 */
#include "PrayerCore/Localization/CoreResourceBundle.hpp"

#include <cstdio>
#include <cstdlib>

namespace PrayerCore {

namespace fs = std::filesystem;

const void* BundleFinder::anchor()
{
    // The address of this very function lies in the code of whichever library or executable it was
    // linked into, so it marks where the core code lives.
    return reinterpret_cast<const void*>(&BundleFinder::anchor);
}

std::vector<fs::path> coreResourceBundleCandidates()
{
    std::vector<fs::path> candidates;
    const auto mainBundle = Bundle::mainBundleFolder();
    if (mainBundle) {
        candidates.push_back(Bundle::resourcesFolder(*mainBundle));
    }
    if (const auto codeBundle = Bundle::bundleFolderContaining(BundleFinder::anchor())) {
        candidates.push_back(Bundle::resourcesFolder(*codeBundle));
    }
    if (mainBundle) {
        candidates.push_back(*mainBundle);
    }
    return candidates;
}

std::optional<Bundle> findCoreResourceBundle(const std::vector<fs::path>& candidateFolders)
{
    for (const fs::path& folder : candidateFolders) {
        std::error_code error;
        // The error_code overload turns a missing or unreadable candidate into a skip rather than
        // an exception.
        if (!fs::is_directory(folder, error)) {
            continue;
        }
        if (auto bundle = Bundle::open(folder / coreResourceBundleName)) {
            return bundle;
        }
    }
    return std::nullopt;
}

const Bundle& coreResourceBundle()
{
    static const Bundle bundle = [] {
        if (auto found = findCoreResourceBundle(coreResourceBundleCandidates())) {
            return *found;
        }
        std::fputs("unable to find bundle named Orvessa_PrayerCore\n", stderr);
        std::fflush(stderr);
        std::abort();
    }();
    return bundle;
}

} // namespace PrayerCore
