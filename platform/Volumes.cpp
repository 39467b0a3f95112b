/*
 * Names the root volume and the current user's mount folders, keeping what the first call of each
 * function learns from the system in a static local.
 */
#include "Volumes.h"

#include <QStorageInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

QString CurrentUserName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}

} // namespace

QString BootVolumeName()
{
    static const QString name = QStorageInfo::root().displayName();
    return name;
}

QStringList VolumeMountFolders()
{
    // A failed lookup is kept as well: the list then stays empty until the process ends.
    static const QString user = CurrentUserName();
    if (user.isEmpty())
        return {};
    return {QStringLiteral("/media/") + user + u'/', QStringLiteral("/run/media/") + user + u'/'};
}

} // namespace platform
