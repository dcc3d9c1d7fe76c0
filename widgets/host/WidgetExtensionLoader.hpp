#pragma once

#include "PrayerCore/Localization/AppLanguage.hpp"
#include "widgets/widgetkit/WidgetBundle.hpp"

#include <QString>

#include <filesystem>

namespace WidgetHost {

// A loaded widget extension, or why it could not be loaded.
struct LoadedExtension {
    const WidgetKit::WidgetBundle* bundle = nullptr;
    QString error;
};

// Loads the extension of a bundle folder: the shared library that its Info.plist names under
// "CFBundleExecutable", its entry point, and a version check before anything else of it is used.
// The library stays loaded for the life of the process (views made by it may live until exit).
LoadedExtension loadExtension(const std::filesystem::path& bundleFolder);

// <folder of the running executable>/PlugIns/Selvane.widget
std::filesystem::path defaultExtensionFolder();

// The language the extension in `bundleFolder` shows its widgets in, as it reads it now: that of the
// shared record in the App Group its Info.plist names, English when there is no readable record.
PrayerCore::AppLanguage widgetLanguage(const std::filesystem::path& bundleFolder);

} // namespace WidgetHost
