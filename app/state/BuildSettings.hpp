#pragma once

#include <string_view>

// Names fixed when the application is built (see app/state/CMakeLists.txt).
namespace Orvessa::BuildSettings {

// The application's own bundle identifier, and the one of its preview build.
inline constexpr std::string_view bundleIdentifier = ORVESSA_BUNDLE_IDENTIFIER;
inline constexpr std::string_view previewBundleIdentifier = ORVESSA_PREVIEW_BUNDLE_IDENTIFIER;
// The defaults domains of the earlier release and of its preview build, read once to carry the user's
// preferences over.
inline constexpr std::string_view legacyDomain = ORVESSA_LEGACY_DOMAIN;
inline constexpr std::string_view legacyPreviewDomain = ORVESSA_LEGACY_PREVIEW_DOMAIN;

} // namespace Orvessa::BuildSettings
