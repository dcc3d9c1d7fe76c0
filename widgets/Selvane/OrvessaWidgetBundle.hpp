#pragma once

#include "widgets/widgetkit/WidgetBundle.hpp"
#include "widgets/widgetkit/WidgetExtensionEntry.hpp"
#include "widgets/Selvane/WidgetDataSource.hpp"

namespace Selvane {

// The extension's widgets in gallery order: the prayer-times widget, then the flight widget.
class OrvessaWidgetBundle final : public WidgetKit::WidgetBundle {
public:
    explicit OrvessaWidgetBundle(WidgetDataSource source = WidgetDataSource::live()) : source_(std::move(source)) {}

    std::vector<std::unique_ptr<WidgetKit::WidgetConfiguration>> body() const override;

    // What the extension's entry point hands the host: this bundle, reading the live record.
    static const WidgetKit::WidgetExtension* main();

private:
    WidgetDataSource source_;
};

} // namespace Selvane
