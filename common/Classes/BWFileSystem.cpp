#include "BWFileSystem.h"

#include "FileItems.h"
#include "bwFileManager.h"
#include "bwLog.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(BWError *error, int errorNumber)
{
    if (error)
        *error = ErrorForErrno(errorNumber);
    return false;
}

// errno of the last call, never 0 (some Qt calls fail without setting it).
int LastErrno()
{
    return errno != 0 ? errno : EIO;
}

// Copies an item to a path where nothing stands: a file with its permissions,
// a link as a link, a folder with everything in it. 0 or errno.
int CopyItem(const QString &source, const QString &destination)
{
    const std::optional<QByteArray> from = platform::FileSystemRepresentation(source);
    const std::optional<QByteArray> to = platform::FileSystemRepresentation(destination);
    struct stat status;
    if (!from || !to)
        return ENOENT;
    if (lstat(from->constData(), &status) != 0)
        return errno;
    if (S_ISLNK(status.st_mode)) {
        QByteArray target(status.st_size + 1, '\0');
        const ssize_t length = readlink(from->constData(), target.data(), target.size());
        if (length < 0 || length >= target.size())
            return length < 0 ? errno : EIO;
        target.truncate(length);
        return symlink(target.constData(), to->constData()) == 0 ? 0 : errno;
    }
    if (!S_ISDIR(status.st_mode)) {
        errno = 0;
        return QFile::copy(source, destination) ? 0 : LastErrno();
    }
    if (mkdir(to->constData(), status.st_mode & 07777) != 0)
        return errno;
    const std::optional<QStringList> names = BWFileSystem::defaultFileSystem().contentsOfFolder(source);
    if (!names)
        return EIO;
    for (const QString &name : *names) {
        const QString slash = QStringLiteral("/");
        if (const int failure = CopyItem(source + slash + name, destination + slash + name))
            return failure;
    }
    return 0;
}

} // namespace

BWError ErrorForErrno(int errorNumber)
{
    BWError error;
    error.domain = BWErrorDomain::Posix;
    error.code = errorNumber;
    error.failureReason = qt_error_string(errorNumber);
    return error;
}

BWFileSystem &BWFileSystem::defaultFileSystem()
{
    static BWFileSystem *const fileSystem = new BWFileSystem;
    return *fileSystem;
}

bool BWFileSystem::fileExists(const QString &path, bool *isFolder)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    struct stat status;
    const bool exists = name && stat(name->constData(), &status) == 0;
    if (isFolder)
        *isFolder = exists && S_ISDIR(status.st_mode);
    return exists;
}

std::optional<platform::ItemAttributes> BWFileSystem::attributesOfItem(const QString &path, BWError *error)
{
    int errorNumber = 0;
    std::optional<platform::ItemAttributes> attributes = platform::ReadItemAttributes(path, &errorNumber);
    if (!attributes)
        Fail(error, errorNumber);
    return attributes;
}

bool BWFileSystem::moveItem(const QString &source, const QString &destination, BWError *error)
{
    const int failure = platform::RenameWithoutReplacing(source, destination);
    if (failure == 0)
        return true;
    if (failure != EXDEV)
        return Fail(error, failure);
    if (const int copyFailure = CopyItem(source, destination)) {
        if (platform::ReadItemAttributes(destination))
            removeItemAtPath(destination);
        return Fail(error, copyFailure);
    }
    return removeItem(source, error);
}

bool BWFileSystem::replaceItem(const QString &source, const QString &destination, BWError *error)
{
    const int failure = platform::ReplaceItem(source, destination);
    return failure == 0 || Fail(error, failure);
}

bool BWFileSystem::exchangeItems(const QString &first, const QString &second, BWError *error)
{
    const int failure = platform::ExchangeItems(first, second);
    return failure == 0 || Fail(error, failure);
}

bool BWFileSystem::removeItem(const QString &path, BWError *error)
{
    int errorNumber = 0;
    const std::optional<platform::ItemAttributes> item = platform::ReadItemAttributes(path, &errorNumber);
    if (!item)
        return Fail(error, errorNumber);
    errno = 0;
    return removeItemAtPath(path) || Fail(error, LastErrno());
}

bool BWFileSystem::createFolder(const QString &path, bool withIntermediates, BWError *error)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    if (!name)
        return Fail(error, ENOENT);
    int failure = mkdir(name->constData(), 0777) == 0 ? 0 : errno;
    if (withIntermediates && failure == ENOENT) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return Fail(error, ENOENT);
        if (!createFolder(path.left(slash), true, error))
            return false;
        failure = mkdir(name->constData(), 0777) == 0 ? 0 : errno;
    }
    bool isFolder = false;
    if (failure == 0 || (withIntermediates && failure == EEXIST && fileExists(path, &isFolder) && isFolder))
        return true;
    return Fail(error, failure);
}

std::optional<QStringList> BWFileSystem::contentsOfFolder(const QString &path, BWError *error)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    DIR *folder = name ? opendir(name->constData()) : nullptr;
    if (!folder) {
        Fail(error, name ? errno : ENOENT);
        return std::nullopt;
    }
    QStringList names;
    errno = 0;
    while (const dirent *entry = readdir(folder)) {
        const QByteArray entryName(entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        // A name that is not UTF-8 is left out: as text it would name another item.
        if (const std::optional<QString> decoded = platform::DecodedFileName(entryName))
            names.append(*decoded);
        else
            LogString(QStringLiteral("Item with a name that is not UTF-8 left out of %1").arg(path));
    }
    const int failure = errno;
    closedir(folder);
    if (failure != 0) {
        Fail(error, failure);
        return std::nullopt;
    }
    return names;
}

bool BWFileSystem::setPermissions(const QString &path, uint32_t permissions, BWError *error)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    if (!name)
        return Fail(error, ENOENT);
    return chmod(name->constData(), permissions & 07777) == 0 || Fail(error, errno);
}

bool BWFileSystem::synchronize(const QString &path, BWError *error)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    if (!name)
        return Fail(error, ENOENT);
    const int descriptor = open(name->constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return Fail(error, errno);
    int result;
    do
        result = fsync(descriptor);
    while (result != 0 && errno == EINTR);
    const int failure = result == 0 ? 0 : errno;
    close(descriptor);
    return failure == 0 || Fail(error, failure);
}
