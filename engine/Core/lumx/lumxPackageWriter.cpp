#include "lumx/lumxPackageWriter.h"

#include "BWFileSystem.h"
#include "bwSafeFileReplace.h"
#include "lumx/lumxFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<LumxWriteFaultHook> g_faultHook{nullptr};

// The parts the writer makes; everything else in an old package but
// "Images" is carried over.
const char *const kPartNames[] = {"document.txt", "structure.xml", "format.xml"};

constexpr size_t kCopyChunk = size_t(1) << 20;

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

// The error number the test's hook asks for at this step, else 0.
int InjectedFault(const char *step)
{
    const LumxWriteFaultHook hook = g_faultHook.load();
    return hook ? hook(step) : 0;
}

bool WriteAll(int fd, const char *data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t count = ::write(fd, data + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        done += size_t(count);
    }
    return true;
}

bool SyncDescriptor(int fd)
{
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Writes a new file in the folder, flushed to the disk; 0 or the error number.
int WriteNewFile(int folder, const char *name, const char *data, size_t size, FileVersion *version)
{
    const Descriptor file(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return errno;
    struct stat status;
    if (!WriteAll(file.get(), data, size) || !SyncDescriptor(file.get()) || ::fstat(file.get(), &status) != 0)
        return errno;
    if (version)
        *version = VersionOfStatus(status);
    return 0;
}

// Copies the regular file open at source into a new file of the folder.
int CopyIntoNewFile(int source, int folder, const char *name)
{
    const Descriptor file(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return errno;
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        const ssize_t count = ::read(source, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            break;
        if (!WriteAll(file.get(), buffer.data(), size_t(count)))
            return errno;
    }
    return SyncDescriptor(file.get()) ? 0 : errno;
}

// Makes the regular file (a link not followed) a file of the other folder
// too: a second name for it where the file system allows, else a copy. The
// file is never written to afterwards, by this writer or a later one, so the
// two names may share it. 0 or the error number.
int LinkOrCopy(int fromFolder, const char *name, int toFolder, const char *newName)
{
    if (::linkat(fromFolder, name, toFolder, newName, 0) == 0)
        return 0;
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP)
        return errno;
    const Descriptor source(::openat(fromFolder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (source.get() < 0)
        return errno;
    return CopyIntoNewFile(source.get(), toFolder, newName);
}

// Carries what the folder holds into the other one: files linked (or
// copied), folders made again with their contents, links made again.
// Devices, FIFOs and sockets are left behind.
int CarryOver(int fromFolder, int toFolder, const std::function<bool(const char *)> &skip)
{
    const int listed = ::dup(fromFolder);
    if (listed < 0)
        return errno;
    DIR *listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return errno;
    }
    ::rewinddir(listing);
    int failure = 0;
    while (failure == 0) {
        errno = 0;
        const dirent *item = ::readdir(listing);
        if (!item) {
            failure = errno;
            break;
        }
        const char *name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || skip(name))
            continue;
        struct stat status;
        if (::fstatat(fromFolder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            failure = errno == ENOENT ? 0 : errno;
            continue;
        }
        if (S_ISREG(status.st_mode)) {
            failure = LinkOrCopy(fromFolder, name, toFolder, name);
        } else if (S_ISLNK(status.st_mode)) {
            std::vector<char> target(size_t(PATH_MAX) + 1);
            const ssize_t length = ::readlinkat(fromFolder, name, target.data(), target.size() - 1);
            if (length < 0) {
                failure = errno;
                continue;
            }
            target[size_t(length)] = 0;
            failure = ::symlinkat(target.data(), toFolder, name) == 0 ? 0 : errno;
        } else if (S_ISDIR(status.st_mode)) {
            const Descriptor from(::openat(fromFolder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (from.get() < 0 || ::mkdirat(toFolder, name, status.st_mode & 07777) != 0) {
                failure = errno;
                continue;
            }
            const Descriptor to(::openat(toFolder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            failure = to.get() < 0 ? errno : CarryOver(from.get(), to.get(), [](const char *) { return false; });
            if (failure == 0 && !SyncDescriptor(to.get()))
                failure = errno;
        }
    }
    ::closedir(listing);
    return failure;
}

bool IsPartName(const char *name)
{
    for (const char *part : kPartNames) {
        if (std::strcmp(name, part) == 0)
            return true;
    }
    return std::strcmp(name, kLumxImagesFolder) == 0;
}

} // namespace

void SetLumxWriteFaultHook(LumxWriteFaultHook hook)
{
    g_faultHook.store(hook);
}

LumxPackageWriter::LumxPackageWriter(const QString &path)
{
    const QFileInfo item(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    m_target = item.isSymLink() && item.exists() ? item.canonicalFilePath() : item.absoluteFilePath();
}

LumxPackageWriter::~LumxPackageWriter()
{
    if (m_images >= 0)
        ::close(m_images);
    if (m_folder >= 0)
        ::close(m_folder);
    if (!m_committed && !m_temporary.isEmpty())
        BWFileSystem::defaultFileSystem().removeItem(m_temporary);
}

bool LumxPackageWriter::begin(QString *error)
{
    if (const int fault = InjectedFault("new folder made"))
        return Fail(error, fault);
    const QString temporary = TemporaryPathBeside(m_target);
    if (::mkdir(QFile::encodeName(temporary).constData(), 0777) != 0)
        return Fail(error, errno);
    m_temporary = temporary;
    m_folder = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_folder < 0)
        return Fail(error, errno);
    // Held, so that another save's clean-up of leftovers beside the package
    // does not take it for one.
    if (::flock(m_folder, LOCK_EX | LOCK_NB) != 0)
        return Fail(error, errno);
    return true;
}

bool LumxPackageWriter::writePart(const QString &name, const QByteArray &data, QString *error)
{
    const QByteArray fileName = QFile::encodeName(name);
    if (m_folder < 0 || !IsSingleFileName(fileName))
        return Fail(error, EINVAL);
    if (const int fault = InjectedFault("part written"))
        return Fail(error, fault);
    const int failure = WriteNewFile(m_folder, fileName.constData(), data.constData(), size_t(data.size()), nullptr);
    return failure == 0 || Fail(error, failure);
}

bool LumxPackageWriter::makeImagesFolder(QString *error)
{
    if (m_images >= 0)
        return true;
    if (m_folder < 0)
        return Fail(error, EINVAL);
    if (const int fault = InjectedFault("pictures folder made"))
        return Fail(error, fault);
    if (::mkdirat(m_folder, kLumxImagesFolder, 0777) != 0)
        return Fail(error, errno);
    m_images = ::openat(m_folder, kLumxImagesFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return m_images >= 0 || Fail(error, errno);
}

bool LumxPackageWriter::writePicture(const QString &fileName, const QByteArray &data, QString *error)
{
    const QByteArray name = QFile::encodeName(fileName);
    if (!IsSingleFileName(name))
        return Fail(error, EINVAL);
    if (!makeImagesFolder(error))
        return false;
    if (const int fault = InjectedFault("picture written"))
        return Fail(error, fault);
    FileVersion version;
    const int failure = WriteNewFile(m_images, name.constData(), data.constData(), size_t(data.size()), &version);
    if (failure != 0)
        return Fail(error, failure);
    m_pictures.insert(fileName, version);
    return true;
}

bool LumxPackageWriter::keepPicture(const QString &fileName, const StoredPictureFile &file, QString *error)
{
    const QByteArray name = QFile::encodeName(fileName);
    const QByteArray storedName = QFile::encodeName(file.fileName);
    if (!IsSingleFileName(name) || !IsSingleFileName(storedName))
        return false;
    const Descriptor folder(::open(QFile::encodeName(file.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status;
    if (folder.get() < 0 || ::fstatat(folder.get(), storedName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(status.st_mode) || !(VersionOfStatus(status) == file.version))
        return false;
    if (!makeImagesFolder(error))
        return false;
    if (const int fault = InjectedFault("picture kept"))
        return Fail(error, fault);
    const int failure = LinkOrCopy(folder.get(), storedName.constData(), m_images, name.constData());
    if (failure != 0)
        return Fail(error, failure);
    if (::fstatat(m_images, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(error, errno);
    m_pictures.insert(fileName, VersionOfStatus(status));
    return true;
}

bool LumxPackageWriter::carryOverOtherItems(QString *error)
{
    const Descriptor old(::open(QFile::encodeName(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (old.get() < 0)
        return errno == ENOENT || Fail(error, errno);
    if (const int fault = InjectedFault("other items carried over"))
        return Fail(error, fault);
    const int failure = CarryOver(old.get(), m_folder, [](const char *name) { return IsPartName(name); });
    return failure == 0 || Fail(error, failure);
}

bool LumxPackageWriter::commit(QString *error)
{
    if (m_folder < 0)
        return Fail(error, EINVAL);
    if (!carryOverOtherItems(error))
        return false;
    if (const int fault = InjectedFault("new folder flushed"))
        return Fail(error, fault);
    if ((m_images >= 0 && !SyncDescriptor(m_images)) || !SyncDescriptor(m_folder))
        return Fail(error, errno);
    if (const int fault = InjectedFault("package replaced"))
        return Fail(error, fault);
    QString target = m_target;
    BWError failure;
    if (!SafeFileReplace(BWFileSystem::defaultFileSystem(), m_temporary, target, &failure)) {
        if (error)
            *error = failure.failureReason.isEmpty() ? SystemReason(EIO) : failure.failureReason;
        return false;
    }
    m_committed = true;
    return true;
}

std::optional<StoredPictureFile> LumxPackageWriter::storedPicture(const QString &fileName) const
{
    const auto found = m_pictures.constFind(fileName);
    if (!m_committed || found == m_pictures.cend())
        return std::nullopt;
    return StoredPictureFile{m_target + u'/' + QLatin1String(kLumxImagesFolder), fileName, *found};
}
