#include "lumx/lumxFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

LumxFileData Failed(LumxFileFailure failure, int errorNumber = 0)
{
    LumxFileData result;
    result.failure = failure;
    result.errorNumber = errorNumber;
    return result;
}

LumxFileData FromWholeFile(WholeFileData read)
{
    LumxFileData result;
    result.data = std::move(read.data);
    result.failure = read.failure;
    result.errorNumber = read.errorNumber;
    if (read.status)
        result.version = VersionOfStatus(*read.status);
    return result;
}

// Opens without waiting and reads only a regular file (see bwWholeFile.h).
LumxFileData ReadAt(int folder, const QByteArray &name, int64_t limit, bool noFollow)
{
    return FromWholeFile(ReadWholeFileAt(folder, name, limit, noFollow));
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
    return FromWholeFile(ReadWholeFile(path, limit));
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
    if (images < 0) {
        // O_NOFOLLOW refuses a link with ELOOP.
        if (errno == ENOTDIR || errno == ELOOP)
            return Failed(LumxFileFailure::kNotAFile, errno == ELOOP ? errno : 0);
        return Failed(errno == ENOENT ? LumxFileFailure::kMissing : LumxFileFailure::kUnreadable, errno);
    }
    LumxFileData result = ReadAt(images, name, limit, true);
    ::close(images);
    return result;
}
