#pragma once

namespace Orvessa {

// The application's answers to the window system.
struct PrayerAppDelegate {
    // The application keeps running in the tray after its last window closes.
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
};

} // namespace Orvessa
