#pragma once

// ---------------------------------------------------------------------------------------------------
// MINIMAL STAND-INS, to be replaced by the real desktop services of platform/desktop.
// Just enough for the application to start and show its screens: a main-loop executor, Qt timers,
// no system events, no location service, no notifications, no login item, no widgets.
// ---------------------------------------------------------------------------------------------------
#include "app/state/AppServices.hpp"

#include <memory>

namespace Orvessa::StandIn {

// Owns one stand-in for each service and hands out AppServices over them.
class Services {
public:
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    AppServices services();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace Orvessa::StandIn
