#pragma once

#include "services/interfaces/Clock.hpp"
#include "services/interfaces/Geocoder.hpp"
#include "services/interfaces/LocationManager.hpp"
#include "services/interfaces/LoginItemService.hpp"
#include "services/interfaces/SystemObservers.hpp"
#include "services/interfaces/TimerService.hpp"
#include "services/interfaces/UserNotificationCenter.hpp"
#include "services/interfaces/WidgetCenter.hpp"
#include "services/interfaces/Workspace.hpp"
#include "platform/storage/UserDefaults.hpp"
#include "platform/tasks/Executor.hpp"

#include <functional>
#include <optional>
#include <string>

namespace Orvessa {

// Where the store keeps and finds its records.
struct AppStorage {
    // The application's own defaults; none when no home folder can be found (nothing loads, saving fails).
    std::optional<platform::UserDefaults> standard;
    // The application's bundle identifier, when the bundle has one; chooses the earlier release's domain.
    std::optional<std::string> bundleIdentifier;
    // Opens a defaults suite by domain name (the earlier release's); none when it cannot be opened.
    std::function<std::optional<platform::UserDefaults>(const std::string& domain)> suiteNamed;
    // Opens the App Group store the widgets read; none when it is unavailable.
    std::function<std::optional<platform::UserDefaults>()> groupDefaults;
};

// Everything the store reaches outside itself. Each service must outlive the store; the executor runs
// the store's tasks on the main thread.
struct AppServices {
    platform::Clock& clock;
    platform::TimerService& timers;
    platform::SystemObservers& systemObservers;
    platform::LocationManager& locationManager;
    platform::Geocoder& geocoder;
    platform::UserNotificationCenter& notificationCenter;
    platform::LoginItemService& loginItem;
    platform::Workspace& workspace;
    platform::WidgetCenter& widgetCenter;
    platform::Executor& executor;
    AppStorage storage;
    // The identifier of the system's current time zone, read afresh at each call.
    std::function<std::string()> currentTimeZoneIdentifier;
};

} // namespace Orvessa
