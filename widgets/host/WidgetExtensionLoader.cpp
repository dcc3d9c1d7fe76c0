/*
 * Loads a widget extension's shared library from its bundle folder and returns the widget bundle
 * its entry point offers, or a message naming the step that failed. Each step is checked before
 * the next one uses its result: a plain file name from the Info.plist, a successful load, the
 * entry symbol, a matching interface version, then a non-null bundle. Loaded libraries are kept in
 * one process-wide list. The file also gives the default extension folder and the widgets'
 * language, read from the shared record with English when none can be read.
 */
#include "widgets/host/WidgetExtensionLoader.hpp"

#include "PrayerCore/Sharing/SharedData.hpp"
#include "platform/storage/Bundle.hpp"
#include "widgets/widgetkit/WidgetExtensionEntry.hpp"

#include <QLibrary>

#include <memory>
#include <vector>

namespace WidgetHost {

namespace fs = std::filesystem;

namespace {

// The loaded extensions' libraries. A QLibrary going away does not unload its library; keeping them
// here only keeps their handles owned.
std::vector<std::unique_ptr<QLibrary>>& loadedLibraries()
{
    static std::vector<std::unique_ptr<QLibrary>> libraries;
    return libraries;
}

} // namespace

LoadedExtension loadExtension(const fs::path& bundleFolder)
{
    const platform::Bundle bundle(bundleFolder);
    const auto executable = bundle.infoValue("CFBundleExecutable");
    const std::string* name = executable ? executable->asString() : nullptr;
    // A name containing a slash could point outside the bundle folder, so only a bare file name is
    // accepted.
    if (name == nullptr || name->empty() || name->find('/') != std::string::npos) {
        return {nullptr, QStringLiteral("%1: Info.plist names no executable")
                             .arg(QString::fromStdString(bundle.infoPropertyListFile().string()))};
    }
    const fs::path file = bundleFolder / *name;
    // Never unloaded: the views and configurations it made run its code until the process ends.
    auto owned = std::make_unique<QLibrary>(QString::fromStdString(file.string()));
    owned->setLoadHints(QLibrary::PreventUnloadHint);
    if (!owned->load()) {
        return {nullptr, owned->errorString()};
    }
    // The library goes into the list before its symbol is resolved, so its handle stays owned even
    // when a later check fails.
    QLibrary* library = loadedLibraries().emplace_back(std::move(owned)).get();
    const auto entry = reinterpret_cast<WidgetKit::ExtensionEntryPoint>(
        library->resolve(WidgetKit::extensionEntryPointName));
    if (entry == nullptr) {
        return {nullptr, QStringLiteral("%1: no entry point %2")
                             .arg(library->fileName(), QString::fromLatin1(WidgetKit::extensionEntryPointName))};
    }
    const WidgetKit::WidgetExtension* extension = entry();
    // The version is compared before the bundle is read, so an extension built for another
    // interface is never used further; a null extension is reported as version 0.
    if (extension == nullptr || extension->version != WidgetKit::extensionInterfaceVersion) {
        return {nullptr, QStringLiteral("%1: built for another version of the widget host (%2, expected %3)")
                             .arg(library->fileName())
                             .arg(extension ? extension->version : 0)
                             .arg(WidgetKit::extensionInterfaceVersion)};
    }
    if (extension->bundle == nullptr) {
        return {nullptr, QStringLiteral("%1: the extension offers no widgets").arg(library->fileName())};
    }
    return {extension->bundle, QString()};
}

fs::path defaultExtensionFolder()
{
    const auto main = platform::Bundle::main();
    const fs::path folder = main ? main->folder() : fs::current_path();
    return folder / "PlugIns" / "Selvane.widget";
}

PrayerCore::AppLanguage widgetLanguage(const std::filesystem::path& bundleFolder)
{
    const auto record = PrayerCore::SharedData::readWidget(PrayerCore::SharedData::groupDefaults(platform::Bundle(bundleFolder)));
    return record ? record->preferences.language : PrayerCore::AppLanguage::english();
}

} // namespace WidgetHost
