#pragma once

#include "widgets/widgetkit/WidgetBundle.hpp"

#include <cstdint>

namespace WidgetKit {

// Raised whenever anything the host and an extension share through this folder changes shape. Host and
// extension are built from the same tree by the same compiler; the number catches a stale plug-in left
// in a bundle folder by an older build.
inline constexpr std::uint32_t extensionInterfaceVersion = 1;

// What an extension's entry point returns. `version` comes first so that a host can read it before it
// trusts anything else.
struct WidgetExtension {
    std::uint32_t version;
    const WidgetBundle* bundle;
};

// The one symbol an extension exports.
inline constexpr const char* extensionEntryPointName = "orvessa_widget_extension_main";
using ExtensionEntryPoint = const WidgetExtension* (*)();

} // namespace WidgetKit
