#pragma once

#include "services/interfaces/Clock.hpp"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace WidgetHost {

class Host;

// The list of the extension's widgets with a live preview of each family and a button to place it.
class WidgetGallery : public QWidget {
public:
    WidgetGallery(Host& host, std::shared_ptr<const platform::Clock> clock, QWidget* parent = nullptr);

    // Builds the list again from the extension's current configurations and previews.
    void rebuild();

private:
    Host& host_;
    std::shared_ptr<const platform::Clock> clock_;
    QWidget* list_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

} // namespace WidgetHost
