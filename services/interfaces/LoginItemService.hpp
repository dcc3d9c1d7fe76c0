#pragma once

namespace platform {

// Whether the application starts when the user logs in.
enum class LoginItemStatus : int {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3,
};

// The application's own login item.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    // Both throw std::exception with a description for people when the change cannot be made.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
    virtual LoginItemStatus status() const = 0;

protected:
    LoginItemService() = default;
    LoginItemService(const LoginItemService&) = default;
    LoginItemService& operator=(const LoginItemService&) = default;
};

} // namespace platform
