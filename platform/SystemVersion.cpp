/*
 * Reads the release field that uname fills in, decoded as UTF-8.
 */
#include "SystemVersion.h"

#include <sys/utsname.h>

namespace platform {

QString SystemVersionString()
{
    utsname names{};
    if (uname(&names) != 0)
        return QString();
    return QString::fromUtf8(names.release);
}

} // namespace platform
