#pragma once

class QWidget;

namespace Orvessa {

// For the start-up benchmark: when the environment variable ORVESSA_STARTUP_PROBE is set, the first
// paint of the main window prints "first-paint-realtime-ns <wall clock in ns>" and "first-paint-process-ms
// <milliseconds since the process started>" on standard output; half a
// second later the program prints "rss-kb <resident set size>" and "hwm-kb <peak resident size>" and quits.
// With ORVESSA_STARTUP_PROBE_QUERY set as well, it then searches the Locations screen for that text, prints
// "search-ms <milliseconds until the search answered>" and, half a second later, "search-rss-kb" and
// "search-hwm-kb" before it quits. Does nothing otherwise.
void installStartupProbe(QWidget& mainWindow);

} // namespace Orvessa
