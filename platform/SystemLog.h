#pragma once

#include <QString>

namespace platform {

// Writes one record to the system log (syslog). Used for records raised before
// the application's own log file has been set up.
void WriteToSystemLog(const QString &message);

} // namespace platform
