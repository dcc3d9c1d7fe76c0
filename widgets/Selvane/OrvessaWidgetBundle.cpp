#include "widgets/Selvane/OrvessaWidgetBundle.hpp"

#include "widgets/Selvane/Selvane.hpp"

namespace Selvane {

std::vector<std::unique_ptr<WidgetKit::WidgetConfiguration>> OrvessaWidgetBundle::body() const
{
    std::vector<std::unique_ptr<WidgetKit::WidgetConfiguration>> widgets;
    widgets.push_back(Selvane(source_).body());
    widgets.push_back(FlightPlannerWidget(source_).body());
    return widgets;
}

const WidgetKit::WidgetExtension* OrvessaWidgetBundle::main()
{
    // Built on first use and kept until the host unloads the plug-in; it holds nothing but functions.
    static const OrvessaWidgetBundle bundle;
    static const WidgetKit::WidgetExtension extension {WidgetKit::extensionInterfaceVersion, &bundle};
    return &extension;
}

} // namespace Selvane
