#pragma once

#include "app/state/AppServices.hpp"

#include <memory>
#include <vector>

namespace Orvessa {

// The real services of the desktop, built once by the entry point and kept for the whole run: the one
// place where the application is wired to services/desktop. The store reaches them only through
// AppServices.
class DesktopServices {
public:
    DesktopServices();
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // The services for the store; valid as long as this object lives.
    AppServices appServices();

    // Blocks until every write of the settings, the widget record and the pending notifications asked
    // for so far has reached the disk (or failed). Destroying this object does the same.
    void finishWrites();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace Orvessa
