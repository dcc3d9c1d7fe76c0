#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

namespace platform {

// The signals by which a desktop program is asked to end (SIGTERM from the session manager at logout and
// from systemd at shutdown, SIGINT from Ctrl+C in a terminal, SIGHUP when that terminal goes away), turned
// into quitRequested on the main loop, so that the program ends the way its own Quit ends it and finishes
// its writes in flight instead of dying with them.
//
// The handler only writes the signal's number into a pipe (async-signal-safe, errno kept as it was); a
// socket notifier reads the pipe on the main loop. The handlers are in place from construction on; a
// signal that comes before start() waits in the pipe and is handed over once the event loop runs, so that
// nothing is lost while the program is still setting up. A signal that the program was started with
// ignored (nohup, a background job of a shell) stays ignored. Destroying the object puts the former
// handlers back.
//
// One object at a time in a process; main thread only.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    static constexpr std::array<int, 3> handled {SIGTERM, SIGINT, SIGHUP};

    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Hands the signals over to quitRequested from the next turn of the event loop on, those that came
    // before included.
    void start();

    // Whether the handlers are in place (false only when the pipe could not be made).
    bool isActive() const { return notifier_ != nullptr; }

signals:
    // One of the handled signals came; `signal` is its number.
    void quitRequested(int signal);

private:
    void drain();

    int readEnd_ = -1;
    int writeEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::array<bool, handled.size()> installed_ {};
    std::array<struct sigaction, handled.size()> previous_ {};
};

} // namespace platform
