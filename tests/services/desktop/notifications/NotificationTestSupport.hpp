#pragma once

// Stand-ins for the notification center's surroundings: a clock the test sets, a deliverer that records
// what would have been shown, an alarm the test sets off, and a way to run the center's tasks to the end.

#include "services/desktop/NotificationDeliverer.hpp"
#include "services/desktop/WallClockAlarm.hpp"
#include "services/interfaces/Clock.hpp"
#include "platform/tasks/Continuation.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "platform/tasks/TaskHandle.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace notification_test {

class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(Heliq::Date start) : current(start) {}
    Heliq::Date now() const override { return current; }
    void advance(double seconds) { current += seconds; }

    Heliq::Date current;
};

class FakeDeliverer final : public platform::NotificationDeliverer {
public:
    struct Shown {
        PrayerCore::NotificationRequest request;
        bool withSound = false;
    };

    void deliver(const PrayerCore::NotificationRequest& request, bool withSound) override
    {
        shown.push_back(Shown{request, withSound});
    }

    platform::Task<bool> serviceAnswers() override { co_return answers; }

    std::vector<std::string> shownIdentifiers() const
    {
        std::vector<std::string> identifiers;
        for (const auto& item : shown)
            identifiers.push_back(item.request.identifier);
        return identifiers;
    }

    std::vector<Shown> shown;
    bool answers = true;
};

// Goes off only when the test calls fire(), as the real alarm would at `armed`.
class FakeAlarm final : public platform::WallClockAlarm {
public:
    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void arm(Heliq::Date deadline) override { armed = deadline; }
    void disarm() override { armed.reset(); }

    void fire()
    {
        if (!handler_)
            throw std::logic_error("no handler");
        handler_();
    }

    std::optional<Heliq::Date> armed;

private:
    std::function<void()> handler_;
};

// The one application object of a test program; QtDBus and socket notifiers need it.
inline QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "orvessa-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the Qt event loop and the task executor by turns until `done` holds; false on timeout.
inline bool pumpUntil(platform::ManualExecutor& executor, const std::function<bool()>& done, int milliseconds = 20000)
{
    application();
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        executor.runAll();
    }
    return true;
}

// Runs a task of the center to its end (through the event loop when it waits for the bus) and gives its
// value or throws its error.
template <class T>
T run(platform::Task<T> task)
{
    platform::ManualExecutor executor;
    auto handle = platform::spawn(executor, std::move(task));
    executor.runAll();
    if (!handle.isFinished() && !pumpUntil(executor, [&] { return handle.isFinished(); }))
        throw std::runtime_error("the task did not finish");
    if constexpr (std::is_void_v<T>)
        handle.value();
    else
        return handle.value();
}

} // namespace notification_test
