#include "widgets/host/WidgetExtensionLoader.hpp"

#include "platform/storage/Bundle.hpp"
#include "platform/widgetkit/WidgetExtensionEntry.hpp"

#include <QLibrary>

namespace WidgetHost {

namespace fs = std::filesystem;

LoadedExtension loadExtension(const fs::path& bundleFolder)
{
    const platform::Bundle bundle(bundleFolder);
    const auto executable = bundle.infoValue("CFBundleExecutable");
    const std::string* name = executable ? executable->asString() : nullptr;
    if (name == nullptr || name->empty() || name->find('/') != std::string::npos) {
        return {nullptr, QStringLiteral("%1: Info.plist names no executable")
                             .arg(QString::fromStdString(bundle.infoPropertyListFile().string()))};
    }
    const fs::path file = bundleFolder / *name;
    // Never unloaded: the views and configurations it made run its code until the process ends.
    auto* library = new QLibrary(QString::fromStdString(file.string()));
    library->setLoadHints(QLibrary::PreventUnloadHint);
    if (!library->load()) {
        QString error = library->errorString();
        delete library;
        return {nullptr, error};
    }
    const auto entry = reinterpret_cast<WidgetKit::ExtensionEntryPoint>(
        library->resolve(WidgetKit::extensionEntryPointName));
    if (entry == nullptr) {
        return {nullptr, QStringLiteral("%1: no entry point %2")
                             .arg(library->fileName(), QString::fromLatin1(WidgetKit::extensionEntryPointName))};
    }
    const WidgetKit::WidgetExtension* extension = entry();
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

} // namespace WidgetHost
