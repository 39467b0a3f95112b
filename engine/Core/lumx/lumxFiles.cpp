#include "lumx/lumxFiles.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kReadChunk = qsizetype(1) << 20;
constexpr qsizetype kSmallestChunk = 4096;

LumxFileData Failed(LumxFileFailure failure, int errorNumber = 0)
{
    LumxFileData result;
    result.failure = failure;
    result.errorNumber = errorNumber;
    return result;
}

LumxFileData OpenFailure(int errorNumber, bool noFollow)
{
    if (errorNumber == ENOENT)
        return Failed(LumxFileFailure::kMissing, errorNumber);
    // O_NOFOLLOW refuses a link with ELOOP.
    if (noFollow && errorNumber == ELOOP)
        return Failed(LumxFileFailure::kNotAFile, errorNumber);
    return Failed(LumxFileFailure::kUnreadable, errorNumber);
}

// Reads the regular file open at fd, no more than its size says, growing the
// data as it comes. A file that yields more than its size (one that grows
// while it is read, or a file of the system that tells no size) is refused.
LumxFileData ReadOpenFile(int fd, int64_t limit)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return Failed(LumxFileFailure::kUnreadable, errno);
    if (S_ISDIR(status.st_mode))
        return Failed(LumxFileFailure::kUnreadable, EISDIR);
    if (!S_ISREG(status.st_mode))
        return Failed(LumxFileFailure::kNotAFile);
    if (status.st_size > limit) {
        LumxFileData tooLarge = Failed(LumxFileFailure::kTooLarge);
        tooLarge.version = VersionOfStatus(status);
        return tooLarge;
    }
    const qsizetype size = qsizetype(status.st_size);
    LumxFileData result;
    result.version = VersionOfStatus(status);
    for (;;) {
        const qsizetype had = result.data.size();
        if (had > size)
            return Failed(LumxFileFailure::kTooLarge);
        // What is left by the size and one more byte to see the end.
        const qsizetype chunk = std::clamp<qsizetype>(size - had + 1, kSmallestChunk, kReadChunk);
        result.data.resize(had + chunk);
        const ssize_t count = ::read(fd, result.data.data() + had, size_t(chunk));
        if (count < 0 && errno == EINTR) {
            result.data.resize(had);
            continue;
        }
        if (count < 0)
            return Failed(LumxFileFailure::kUnreadable, errno);
        result.data.resize(had + qsizetype(count));
        if (count == 0)
            break;
    }
    return result;
}

// Opens without waiting: a FIFO without a writer would block an open for
// reading. Regular files read the same either way.
LumxFileData ReadAt(int folder, const QByteArray &name, int64_t limit, bool noFollow)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (noFollow ? O_NOFOLLOW : 0);
    const int fd = ::openat(folder, name.constData(), flags);
    if (fd < 0)
        return OpenFailure(errno, noFollow);
    LumxFileData result = ReadOpenFile(fd, limit);
    ::close(fd);
    return result;
}

} // namespace

bool IsSingleFileName(const QByteArray &name)
{
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

FileVersion VersionOfStatus(const struct stat &status)
{
    return {uint64_t(status.st_dev), uint64_t(status.st_ino), int64_t(status.st_size),
            int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

LumxFileData ReadLumxFile(const QString &path, int64_t limit)
{
    if (path.isEmpty())
        return Failed(LumxFileFailure::kMissing, ENOENT);
    return ReadAt(AT_FDCWD, QFile::encodeName(path), limit, false);
}

LumxPackageFolder::LumxPackageFolder(const QString &path)
{
    m_folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        m_errorNumber = errno;
}

LumxPackageFolder::~LumxPackageFolder()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

LumxFileData LumxPackageFolder::readPart(const QString &name, int64_t limit) const
{
    const QByteArray fileName = QFile::encodeName(name);
    if (!isOpen() || !IsSingleFileName(fileName))
        return Failed(LumxFileFailure::kMissing, ENOENT);
    return ReadAt(m_folder, fileName, limit, true);
}

LumxFileData LumxPackageFolder::readPicture(const QString &fileName, int64_t limit) const
{
    const QByteArray name = QFile::encodeName(fileName);
    if (!isOpen() || !IsSingleFileName(name))
        return Failed(LumxFileFailure::kMissing, ENOENT);
    const int images = ::openat(m_folder, kLumxImagesFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (images < 0)
        return errno == ENOTDIR ? Failed(LumxFileFailure::kNotAFile) : OpenFailure(errno, true);
    LumxFileData result = ReadAt(images, name, limit, true);
    ::close(images);
    return result;
}
