#include "services/desktop/QuitSignals.hpp"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The pipe's write end for the handler; -1 while no object listens. A lock-free atomic, so that reading it
// in a handler is safe.
std::atomic<int> signalPipe {-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onQuitSignal(int signal)
{
    // Only async-signal-safe calls here; write() may change errno under the code the signal interrupted.
    const int savedErrno = errno;
    const int fd = signalPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a request to quit: nothing is lost when this byte is dropped.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the signals keep their default action: the program still ends, as before.
        return;
    }
    int expected = -1;
    if (!signalPipe.compare_exchange_strong(expected, ends[1])) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw std::logic_error("QuitSignals: only one object at a time");
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    // Restarted system calls, and no handler interrupted by another of the three.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : handled) {
        sigaddset(&action.sa_mask, signal);
    }
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (::sigaction(handled[i], nullptr, &previous_[i]) != 0 || previous_[i].sa_handler == SIG_IGN) {
            continue;
        }
        installed_[i] = ::sigaction(handled[i], &action, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (installed_[i]) {
            ::sigaction(handled[i], &previous_[i], nullptr);
        }
    }
    if (writeEnd_ >= 0) {
        signalPipe.store(-1);
        delete notifier_;
        ::close(readEnd_);
        ::close(writeEnd_);
    }
}

void QuitSignals::start()
{
    if (notifier_ != nullptr) {
        // The notifier watches the pipe's level: bytes written before now are seen at the next turn.
        notifier_->setEnabled(true);
    }
}

void QuitSignals::drain()
{
    // Several signals in a row ask for one quit: the first one is told.
    int first = 0;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = ::read(readEnd_, bytes, sizeof bytes);
        if (count > 0) {
            first = first != 0 ? first : bytes[0];
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
    if (first != 0) {
        emit quitRequested(first);
    }
}

} // namespace platform
