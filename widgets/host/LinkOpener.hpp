#pragma once

#include <QString>

#include <functional>

namespace WidgetHost {

// Opens a widget's link.
using LinkOpener = std::function<void(const QString& url)>;

// Hands the link to the application: its executable beside the host gets the link as its one argument
// (the running instance takes it over); without that executable, the desktop's URL handler (xdg-open).
// Never through a shell.
void openThroughApplication(const QString& url);

} // namespace WidgetHost
