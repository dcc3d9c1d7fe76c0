#pragma once

namespace platform {

// Opens the desktop's own programs for the user.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Each returns whether the program could be started.
    virtual bool openNotificationSettings() = 0;
    virtual bool openSystemSettings() = 0;

protected:
    Workspace() = default;
    Workspace(const Workspace&) = default;
    Workspace& operator=(const Workspace&) = default;
};

} // namespace platform
