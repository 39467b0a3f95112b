#include "SystemLog.h"

#include <syslog.h>

namespace platform {

void WriteToSystemLog(const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    // Never pass the message as the format: it may hold '%'.
    syslog(LOG_USER | LOG_NOTICE, "%s", utf8.constData());
}

} // namespace platform
