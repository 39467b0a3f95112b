#include "bwFileSupportCore.h"

#include "BWFileSystem.h"
#include "FileItems.h"
#include "bwErrorReason.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwStrings.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The item's attributes; when they cannot be read the reason is logged.
std::optional<platform::ItemAttributes> PermissionsForFile(BWFileSystem &fileSystem, const QString &path)
{
    BWError error;
    const std::optional<platform::ItemAttributes> attributes = fileSystem.attributesOfItem(path, &error);
    if (!attributes)
        LogString("Can't get permissions for %s. %s", qUtf8Printable(path), qUtf8Printable(reason(error)));
    return attributes;
}

} // namespace

QString HomeFolderPath()
{
    static const QString home = QDir::homePath();
    return home;
}

std::optional<QString> PathForUserFolder(platform::UserFolder folder)
{
    const QString path = platform::UserFolderPath(folder);
    if (!BWFileSystem::defaultFileSystem().createFolder(path, true))
        return std::nullopt;
    return path;
}

bool IsFileMutable(const QString &path)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    struct stat status;
    return name && access(name->constData(), W_OK) == 0 && stat(name->constData(), &status) == 0 &&
           (status.st_mode & 0600) == 0600;
}

void GiveUserFilePermissions(BWFileSystem *fileSystem, const QString &path)
{
    BWFileSystem &files = fileSystem ? *fileSystem : BWFileSystem::defaultFileSystem();
    const std::optional<platform::ItemAttributes> attributes = PermissionsForFile(files, path);
    // A link's rights are those of what it points to, which may lie anywhere.
    if (!attributes || attributes->isSymbolicLink)
        return;
    const uint32_t ownerRights = attributes->isFolder ? 0700 : 0600;
    if ((attributes->permissions & ownerRights) != ownerRights) {
        BWError error;
        if (!files.setPermissions(path, attributes->permissions | ownerRights, &error)) {
            LogString("Can't change permissions of %s. %s", qUtf8Printable(path), qUtf8Printable(reason(error)));
            return;
        }
    }
    if (!attributes->isFolder)
        return;
    const QStringList names = files.contentsOfFolder(path).value_or(QStringList());
    for (auto name = names.crbegin(); name != names.crend(); ++name)
        GiveUserFilePermissions(&files, stringByAppendingFile(path, *name, QString()));
}

bool CanWriteToFolder(const QString &folder)
{
    const QString path = stringByAppendingFile(folder, guidString(), QStringLiteral("txt"));
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    const int descriptor = name ? open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666) : -1;
    if (descriptor < 0)
        return false;
    close(descriptor);
    unlink(name->constData());
    return true;
}

bool IsTempFile(const QString &path)
{
    for (const char *prefix : {"/tmp/", "/private/", "/var/"}) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    for (const QString &folder : {QDir::tempPath(), platform::UserFolderPath(platform::UserFolder::Caches)}) {
        if (hasFuzzyPrefix(path, folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

const QStringList &TechnicalTextTypes()
{
    static const QStringList types = {
        QStringLiteral("asm"),      QStringLiteral("c"),     QStringLiteral("c++"),
        QStringLiteral("cc"),       QStringLiteral("cp"),    QStringLiteral("cpp"),
        QStringLiteral("crash"),    QStringLiteral("css"),   QStringLiteral("csv"),
        QStringLiteral("dif"),      QStringLiteral("dtd"),   QStringLiteral("entitlements"),
        QStringLiteral("h"),        QStringLiteral("hang"),  QStringLiteral("ips"),
        QStringLiteral("java"),     QStringLiteral("js"),    QStringLiteral("json"),
        QStringLiteral("log"),      QStringLiteral("m"),     QStringLiteral("mm"),
        QStringLiteral("playhouse"), QStringLiteral("plist"), QStringLiteral("ps"),
        QStringLiteral("r"),        QStringLiteral("sdef"),  QStringLiteral("spin"),
        QStringLiteral("strings"),  QStringLiteral("swift"), QStringLiteral("xib"),
        QStringLiteral("xml"),
    };
    return types;
}

void SetFileModificationDate(const QString &path, const QDateTime &date)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    if (!name || !date.isValid())
        return;
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0));
    times[1].tv_nsec = long((milliseconds % 1000 + 1000) % 1000) * 1000000;
    utimensat(AT_FDCWD, name->constData(), times, 0);
}
