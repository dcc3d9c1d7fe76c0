#pragma once

#include "PrayerCore/Localization/Bundle.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace PrayerCore {

inline constexpr std::string_view coreResourceBundleName = "Orvessa_PrayerCore.bundle";

// Anchors the lookup of the bundle that holds the core library's code: its address lies in the library.
class BundleFinder {
public:
    static const void* anchor();
};

// The folders searched for "Orvessa_PrayerCore.bundle", in order: the resources folder of the running
// executable's own bundle, the resources folder of the bundle that holds the core library's code (the
// same folder when the library is linked into the executable), and the executable's own bundle folder.
std::vector<std::filesystem::path> coreResourceBundleCandidates();

// The first "Orvessa_PrayerCore.bundle" child of the candidate folders that opens as a bundle.
std::optional<Bundle> findCoreResourceBundle(const std::vector<std::filesystem::path>& candidateFolders);

// The core library's resource bundle, found at the first call and kept for the life of the process.
// A program without it cannot show a single text: it stops with "unable to find bundle named
// Orvessa_PrayerCore".
const Bundle& coreResourceBundle();

} // namespace PrayerCore
