#pragma once

#include <QLoggingCategory>

namespace platform {

// The notification center's log, "orvessa.notifications". Failures (warnings) are printed; routine events
// such as a stale reminder left out are info lines, printed only when asked for, for example with
// QT_LOGGING_RULES="orvessa.notifications.info=true".
Q_DECLARE_LOGGING_CATEGORY(notificationLog)

} // namespace platform
