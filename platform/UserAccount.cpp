/*
 * Looks up the password entry of the process's real user id and takes a display name from it.
 */
#include "UserAccount.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

QString FullUserName()
{
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(bufferSize > 0 ? bufferSize : 16384));
    struct passwd account;
    struct passwd *found = nullptr;
    // A user without an entry gives a zero result with found left null, so both are checked.
    if (getpwuid_r(getuid(), &account, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString();
    const QString comment = QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "");
    const QString name = comment.section(QLatin1Char(','), 0, 0).trimmed();
    return name.isEmpty() ? QString::fromLocal8Bit(found->pw_name) : name;
}

} // namespace platform
