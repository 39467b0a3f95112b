#include "bwWholeFile.h"

#include "bwFileSizes.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A regular file is read in pieces of at most this, so that a file that grows
// while it is read costs no more than the limit and one piece.
constexpr qsizetype kReadChunk = qsizetype(1) << 20;
constexpr qsizetype kSmallestChunk = 4096;

WholeFileData Failed(WholeFileFailure failure, int errorNumber = 0)
{
    WholeFileData result;
    result.failure = failure;
    result.errorNumber = errorNumber;
    return result;
}

WholeFileData OpenFailure(int errorNumber, bool noFollow)
{
    if (errorNumber == ENOENT)
        return Failed(WholeFileFailure::kMissing, errorNumber);
    // O_NOFOLLOW refuses a link with ELOOP.
    if (noFollow && errorNumber == ELOOP)
        return Failed(WholeFileFailure::kNotAFile, errorNumber);
    return Failed(WholeFileFailure::kUnreadable, errorNumber);
}

// Reads the regular file open at fd, no more than its size says, growing the
// data as it comes. A file that yields more than its size (one that grows
// while it is read, or a file of the system that tells no size) is refused.
WholeFileData ReadOpenFile(int fd, int64_t limit)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return Failed(WholeFileFailure::kUnreadable, errno);
    if (S_ISDIR(status.st_mode))
        return Failed(WholeFileFailure::kUnreadable, EISDIR);
    if (!S_ISREG(status.st_mode))
        return Failed(WholeFileFailure::kNotAFile);
    WholeFileData result;
    result.status = status;
    if (status.st_size > limit) {
        result.failure = WholeFileFailure::kTooLarge;
        return result;
    }
    const qsizetype size = qsizetype(status.st_size);
    for (;;) {
        const qsizetype had = result.data.size();
        if (had > size)
            return Failed(WholeFileFailure::kTooLarge);
        // What is left by the size and one more byte to see the end.
        const qsizetype chunk = std::clamp<qsizetype>(size - had + 1, kSmallestChunk, kReadChunk);
        result.data.resize(had + chunk);
        const ssize_t count = ::read(fd, result.data.data() + had, size_t(chunk));
        if (count < 0 && errno == EINTR) {
            result.data.resize(had);
            continue;
        }
        if (count < 0)
            return Failed(WholeFileFailure::kUnreadable, errno);
        result.data.resize(had + qsizetype(count));
        if (count == 0)
            return result;
    }
}

} // namespace

WholeFileData ReadWholeFile(const QString &path, int64_t limit)
{
    if (path.isEmpty())
        return Failed(WholeFileFailure::kMissing, ENOENT);
    return ReadWholeFileAt(AT_FDCWD, QFile::encodeName(path), limit, false);
}

WholeFileData ReadWholeFileAt(int folder, const QByteArray &name, int64_t limit, bool noFollow)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (noFollow ? O_NOFOLLOW : 0);
    const int fd = ::openat(folder, name.constData(), flags);
    if (fd < 0)
        return OpenFailure(errno, noFollow);
    WholeFileData result = ReadOpenFile(fd, limit);
    ::close(fd);
    return result;
}

QString WholeFileFailureReason(const WholeFileData &result, int64_t limit)
{
    switch (result.failure) {
    case WholeFileFailure::kNone: return QString();
    case WholeFileFailure::kMissing: return QStringLiteral("there is no such file");
    case WholeFileFailure::kUnreadable:
        return result.errorNumber == EISDIR ? QStringLiteral("it is a folder")
                                            : QString::fromLocal8Bit(std::strerror(result.errorNumber));
    case WholeFileFailure::kNotAFile: return QStringLiteral("it is not a regular file");
    case WholeFileFailure::kTooLarge:
        return QStringLiteral("it is larger than %1").arg(FileSizeString(uint64_t(std::max<int64_t>(limit, 0))));
    }
    return QString();
}
