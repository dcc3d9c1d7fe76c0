/*
 * Keeps a list of handlers per system event and runs them when a watcher or the system bus reports
 * that event. Every source calls post, which queues a delivery on context_ through the Qt event
 * loop; the queued call then asks the Registry to run that event's handlers. Subscriptions hold
 * only a weak reference to the registry, while queued deliveries hold a strong one, so either side
 * may end first.
 */
#include "services/desktop/DesktopSystemObservers.hpp"

#include "services/desktop/ClockChangeWatcher.hpp"
#include "services/desktop/LocalTimeWatcher.hpp"
#include "services/desktop/SystemBusListener.hpp"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

// The handlers of each event, in the order they were registered.
class DesktopSystemObservers::Registry {
public:
    using Handler = std::shared_ptr<std::function<void()>>;

    // Ids start at 1 and only grow, so this registry never hands out a removed id again. The
    // handler is kept in a shared_ptr so that a delivery already under way keeps it alive if it is
    // removed meanwhile.
    std::uint64_t add(SystemEvent event, std::function<void()> handler)
    {
        const std::uint64_t id = ++lastId_;
        entries_.push_back({id, event, std::make_shared<std::function<void()>>(std::move(handler))});
        return id;
    }

    void remove(std::uint64_t id)
    {
        // Removing an id that is no longer registered changes nothing.
        std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
    }

    void deliver(SystemEvent event)
    {
        // Works on a copy of the matching entries because handlers may add or remove subscriptions
        // while it runs; a subscription added during this delivery waits for the next event.
        std::vector<std::pair<std::uint64_t, Handler>> due;
        for (const Entry& entry : entries_)
            if (entry.event == event)
                due.emplace_back(entry.id, entry.handler);
        for (auto& [id, handler] : due) {
            // A handler may end another subscription; that one must not run afterwards.
            if (std::none_of(entries_.begin(), entries_.end(), [id = id](const Entry& e) { return e.id == id; }))
                continue;
            (*handler)();
        }
    }

private:
    struct Entry {
        std::uint64_t id;
        SystemEvent event;
        Handler handler;
    };
    std::vector<Entry> entries_;
    std::uint64_t lastId_ = 0;
};

namespace {

class ObserverSubscription final : public Subscription {
public:
    explicit ObserverSubscription(std::function<void()> end) : end_(std::move(end)) {}
    // Destroying the subscription is what ends it; nothing else calls end_.
    ~ObserverSubscription() override { end_(); }

private:
    std::function<void()> end_;
};

} // namespace

DesktopSystemObservers::DesktopSystemObservers() : DesktopSystemObservers(Sources{}) {}

DesktopSystemObservers::DesktopSystemObservers(Sources sources)
    : registry_(std::make_shared<Registry>()), context_(std::make_unique<QObject>())
{
    // An empty path leaves the zone file unwatched, just as watchClock false leaves the clock
    // unwatched; the bus listener is always made.
    if (!sources.localTimeFile.empty())
        localTime_ = std::make_unique<LocalTimeWatcher>(sources.localTimeFile,
                                                        [this] { post(SystemEvent::timeZoneChanged); });
    if (sources.watchClock)
        clock_ = std::make_unique<ClockChangeWatcher>([this] { post(SystemEvent::clockChanged); });
    // An unset bus means the real system bus, and an empty session id falls back to
    // $XDG_SESSION_ID.
    QDBusConnection bus = sources.systemBus ? *sources.systemBus : QDBusConnection::systemBus();
    QString sessionId = sources.sessionId.isEmpty() ? qEnvironmentVariable("XDG_SESSION_ID") : sources.sessionId;
    bus_ = std::make_unique<SystemBusListener>(
        bus, std::move(sessionId),
        SystemBusListener::Handlers{[this] { post(SystemEvent::timeZoneChanged); },
                                    [this] { post(SystemEvent::didWake); },
                                    [this] { post(SystemEvent::sessionDidBecomeActive); }});
}

DesktopSystemObservers::~DesktopSystemObservers()
{
    // The sources go first so none of them posts after context_ is gone; resetting context_ last
    // throws away the deliveries still queued on it.
    bus_.reset();
    clock_.reset();
    localTime_.reset();
    context_.reset(); // drops deliveries still queued
}

std::unique_ptr<Subscription> DesktopSystemObservers::observe(SystemEvent event, std::function<void()> handler)
{
    const std::uint64_t id = registry_->add(event, std::move(handler));
    // The weak reference makes a subscription that outlives the observers end without effect.
    return std::make_unique<ObserverSubscription>([registry = std::weak_ptr<Registry>(registry_), id] {
        if (auto alive = registry.lock())
            alive->remove(id);
    });
}

void DesktopSystemObservers::post(SystemEvent event)
{
    // Queued rather than called, so handlers never run inside a source's own callback. The
    // captured registry stays alive until the call runs or is dropped with context_.
    QMetaObject::invokeMethod(
        context_.get(),
        [registry = registry_, event] { registry->deliver(event); },
        Qt::QueuedConnection);
}

} // namespace platform
