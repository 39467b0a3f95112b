#include "FileItems.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<QByteArray> FileSystemRepresentation(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray name = encoder.encode(path);
    if (encoder.hasError())
        return std::nullopt;
    return name;
}

std::optional<QString> DecodedFileName(const QByteArray &name)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(name);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<ItemAttributes> ReadItemAttributes(const QString &path, int *errorNumber)
{
    const std::optional<QByteArray> name = FileSystemRepresentation(path);
    struct statx status {};
    int failure = ENOENT;
    if (name) {
        // The birth time and the immutable attribute are only to be had from statx.
        const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BTIME | STATX_MTIME;
        failure = statx(AT_FDCWD, name->constData(), AT_SYMLINK_NOFOLLOW, mask, &status) == 0 ? 0 : errno;
    }
    if (failure != 0) {
        if (errorNumber)
            *errorNumber = failure;
        return std::nullopt;
    }
    ItemAttributes attributes;
    attributes.permissions = status.stx_mode & 07777;
    attributes.isFolder = S_ISDIR(status.stx_mode);
    attributes.isSymbolicLink = S_ISLNK(status.stx_mode);
    attributes.isRegularFile = S_ISREG(status.stx_mode);
    attributes.size = int64_t(status.stx_size);
    if (status.stx_mask & STATX_BTIME)
        attributes.creationDate = double(status.stx_btime.tv_sec) + status.stx_btime.tv_nsec / 1e9;
    attributes.modificationDate = double(status.stx_mtime.tv_sec) + status.stx_mtime.tv_nsec / 1e9;
    attributes.immutable = (status.stx_attributes_mask & STATX_ATTR_IMMUTABLE) &&
                           (status.stx_attributes & STATX_ATTR_IMMUTABLE);
    return attributes;
}

int RenameWithoutReplacing(const QString &source, const QString &destination)
{
    const std::optional<QByteArray> from = FileSystemRepresentation(source);
    const std::optional<QByteArray> to = FileSystemRepresentation(destination);
    if (!from || !to)
        return ENOENT;
    if (renameat2(AT_FDCWD, from->constData(), AT_FDCWD, to->constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system that cannot refuse atomically: look first, then rename.
    struct stat existing;
    if (lstat(to->constData(), &existing) == 0)
        return EEXIST;
    return rename(from->constData(), to->constData()) == 0 ? 0 : errno;
}

bool IsOpenItemAt(int descriptor, const QString &path)
{
    const std::optional<QByteArray> name = FileSystemRepresentation(path);
    struct stat opened, named;
    return name && fstat(descriptor, &opened) == 0 && lstat(name->constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int ReplaceItem(const QString &source, const QString &destination)
{
    const std::optional<QByteArray> from = FileSystemRepresentation(source);
    const std::optional<QByteArray> to = FileSystemRepresentation(destination);
    if (!from || !to)
        return ENOENT;
    return rename(from->constData(), to->constData()) == 0 ? 0 : errno;
}

int ExchangeItems(const QString &first, const QString &second)
{
    const std::optional<QByteArray> one = FileSystemRepresentation(first);
    const std::optional<QByteArray> other = FileSystemRepresentation(second);
    if (!one || !other)
        return ENOENT;
    return renameat2(AT_FDCWD, one->constData(), AT_FDCWD, other->constData(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

bool IsUnsupportedCall(int errorNumber)
{
    return errorNumber == EINVAL || errorNumber == ENOSYS || errorNumber == EOPNOTSUPP;
}

} // namespace platform
