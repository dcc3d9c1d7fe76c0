// The extension's one exported symbol; everything else in the plug-in stays private to it.
#include "widgets/widgetkit/WidgetExtensionEntry.hpp"
#include "widgets/Selvane/OrvessaWidgetBundle.hpp"

extern "C" __attribute__((visibility("default"))) const WidgetKit::WidgetExtension* orvessa_widget_extension_main()
{
    return Selvane::OrvessaWidgetBundle::main();
}
