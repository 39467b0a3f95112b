#include "lumx/lumxFiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kImagesFolder[] = "Images";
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
    if (status.st_size > limit)
        return Failed(LumxFileFailure::kTooLarge);
    const qsizetype size = qsizetype(status.st_size);
    LumxFileData result;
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

// A name that is one component inside a folder.
bool IsComponent(const QByteArray &name)
{
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

QString SystemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool Fail(QString *error, int errorNumber)
{
    if (error)
        *error = SystemReason(errorNumber);
    return false;
}

bool WriteAll(int fd, const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t count = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        done += count;
    }
    return true;
}

// Writes a new file beside the old one and renames it over the old one, so
// that whatever stood there (a link included) is replaced, never written through.
bool ReplaceFileAt(int folder, const QString &name, const QByteArray &data, QString *error)
{
    const QByteArray finalName = QFile::encodeName(name);
    if (!IsComponent(finalName))
        return Fail(error, EINVAL);
    int fd = -1;
    QByteArray temporary;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = '.' + finalName + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return Fail(error, errno);
    }
    if (fd < 0)
        return Fail(error, EEXIST);
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written || ::renameat(folder, temporary.constData(), folder, finalName.constData()) != 0) {
        const int failure = written ? errno : writeError;
        ::unlinkat(folder, temporary.constData(), 0);
        return Fail(error, failure);
    }
    return true;
}

} // namespace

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
    if (m_images >= 0)
        ::close(m_images);
    if (m_folder >= 0)
        ::close(m_folder);
}

LumxFileData LumxPackageFolder::readPart(const QString &name, int64_t limit) const
{
    const QByteArray fileName = QFile::encodeName(name);
    if (!isOpen() || !IsComponent(fileName))
        return Failed(LumxFileFailure::kMissing, ENOENT);
    return ReadAt(m_folder, fileName, limit, true);
}

LumxFileData LumxPackageFolder::readPicture(const QString &fileName, int64_t limit) const
{
    const QByteArray name = QFile::encodeName(fileName);
    if (!isOpen() || !IsComponent(name))
        return Failed(LumxFileFailure::kMissing, ENOENT);
    const int images = ::openat(m_folder, kImagesFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (images < 0)
        return errno == ENOTDIR ? Failed(LumxFileFailure::kNotAFile) : OpenFailure(errno, true);
    LumxFileData result = ReadAt(images, name, limit, true);
    ::close(images);
    return result;
}

bool LumxPackageFolder::writePart(const QString &name, const QByteArray &data, QString *error)
{
    if (!isOpen())
        return Fail(error, m_errorNumber);
    return ReplaceFileAt(m_folder, name, data, error);
}

bool LumxPackageFolder::makeImagesFolder(QString *error)
{
    if (!isOpen())
        return Fail(error, m_errorNumber);
    if (m_images >= 0)
        return true;
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    m_images = ::openat(m_folder, kImagesFolder, flags);
    if (m_images >= 0)
        return true;
    // A link or a file under the folder's name is replaced by a folder.
    if (errno == ELOOP || errno == ENOTDIR) {
        if (::unlinkat(m_folder, kImagesFolder, 0) != 0)
            return Fail(error, errno);
    } else if (errno != ENOENT) {
        return Fail(error, errno);
    }
    if (::mkdirat(m_folder, kImagesFolder, 0777) != 0)
        return Fail(error, errno);
    m_images = ::openat(m_folder, kImagesFolder, flags);
    return m_images >= 0 || Fail(error, errno);
}

bool LumxPackageFolder::writePicture(const QString &fileName, const QByteArray &data, QString *error)
{
    if (!isOpen())
        return Fail(error, m_errorNumber);
    return makeImagesFolder(error) && ReplaceFileAt(m_images, fileName, data, error);
}

bool LumxPackageFolder::finishWriting(QString *error)
{
    if (!isOpen())
        return Fail(error, m_errorNumber);
    if ((m_images >= 0 && ::fsync(m_images) != 0) || ::fsync(m_folder) != 0)
        return Fail(error, errno);
    return true;
}
