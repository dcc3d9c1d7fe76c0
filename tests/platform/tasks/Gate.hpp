#pragma once

#include "platform/tasks/Continuation.hpp"
#include "platform/tasks/Task.hpp"

#include <string>
#include <vector>

// Stands in for a callback-style service: every call waits until the test answers the
// continuation it left behind, in any order, late, or never.
template <class T = void>
class Gate {
public:
    platform::Task<T> call(std::string name = {})
    {
        co_return co_await platform::withContinuation<T>([this, &name](platform::Continuation<T> answer) {
            calls.push_back(name);
            waiting.push_back(std::move(answer));
        });
    }

    std::vector<std::string> calls;
    std::vector<platform::Continuation<T>> waiting;
};
