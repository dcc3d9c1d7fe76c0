#pragma once

namespace platform {

// Keeps a registration alive: a timer, an observer of system events. Destroying it ends the
// registration; no callback of it runs afterwards.
class Subscription {
public:
    virtual ~Subscription() = default;

protected:
    Subscription() = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
};

} // namespace platform
