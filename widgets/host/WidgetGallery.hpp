#pragma once

#include "services/interfaces/Clock.hpp"

#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace WidgetHost {

class Host;

// The list of the extension's widgets with a live preview of each family and a button to place it, and
// above it whatever the host has to tell about its placements. Its own texts are in the widgets' language.
class WidgetGallery : public QWidget {
public:
    WidgetGallery(Host& host, std::shared_ptr<const platform::Clock> clock, QWidget* parent = nullptr);

    // Builds the list again from the extension's current configurations and previews.
    void rebuild();
    // Shows the host's problems as they are now (none: the message goes away), and whether the desktop lets
    // the host place the widgets.
    void updateProblems();

private:
    Host& host_;
    std::shared_ptr<const platform::Clock> clock_;
    QLabel* problems_ = nullptr;
    QLabel* unplaced_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

} // namespace WidgetHost
