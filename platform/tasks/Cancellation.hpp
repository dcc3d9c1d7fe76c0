#pragma once

#include <exception>

namespace platform {

// Thrown where a task finds that it has been cancelled, so that callers can tell a
// cancellation apart from a real failure (catch it before std::exception). Also the
// outcome of a task that was torn down because its executor discarded it.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override;
};

// Whether the task running on this thread has been cancelled. Tasks are cancelled
// cooperatively: cancel() only raises a flag, and the task's own code looks at it
// here, at the points where stopping is safe. Awaited child tasks answer for the task
// that awaits them. Outside any task the answer is false.
//
// Threading: call it from code that runs inside a task step (on the executor).
bool isCancelled() noexcept;

// Throws CancellationError when isCancelled() is true; does nothing otherwise.
void checkCancellation();

} // namespace platform
