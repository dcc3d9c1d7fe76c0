#pragma once

#include "services/interfaces/SystemObservers.hpp"

#include <QDBusConnection>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

class QObject;

namespace platform {

class ClockChangeWatcher;
class LocalTimeWatcher;
class SystemBusListener;

// The system observers of the Linux desktop:
//   - timeZoneChanged: timedated's "Timezone" property on the system bus, and the zone file changing;
//   - clockChanged: the wall clock being set (a timerfd cancelled on clock changes);
//   - didWake: logind's PrepareForSleep(false);
//   - sessionDidBecomeActive: the "Active" property of the user's logind session turning true.
// Each source that the machine lacks (no system bus, no logind, no timerfd) stays silent. Handlers are
// called on the main thread from the event loop, never from inside a source's own notification, so a
// handler may destroy its subscription or the observers.
//
// Threading: main thread only.
class DesktopSystemObservers final : public SystemObservers {
public:
    struct Sources {
        std::filesystem::path localTimeFile = "/etc/localtime";
        // The bus of timedated and logind; none for the system bus.
        std::optional<QDBusConnection> systemBus;
        // The logind session to follow; empty for $XDG_SESSION_ID, or this process's session without it.
        QString sessionId;
        bool watchClock = true;
    };

    DesktopSystemObservers();
    explicit DesktopSystemObservers(Sources sources);
    DesktopSystemObservers(const DesktopSystemObservers&) = delete;
    DesktopSystemObservers& operator=(const DesktopSystemObservers&) = delete;
    ~DesktopSystemObservers() override;

    std::unique_ptr<Subscription> observe(SystemEvent event, std::function<void()> handler) override;

    // The system-bus part, for looking at what it found.
    const SystemBusListener* systemBusListener() const { return bus_.get(); }

private:
    class Registry;
    void post(SystemEvent event);

    std::shared_ptr<Registry> registry_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<LocalTimeWatcher> localTime_;
    std::unique_ptr<ClockChangeWatcher> clock_;
    std::unique_ptr<SystemBusListener> bus_;
};

} // namespace platform
