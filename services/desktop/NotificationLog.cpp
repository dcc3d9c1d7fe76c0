/*
 * Defines the notification category, which by default prints warnings and worse.
 */
#include "services/desktop/NotificationLog.hpp"

namespace platform {

Q_LOGGING_CATEGORY(notificationLog, "orvessa.notifications", QtWarningMsg)

} // namespace platform
