#include "BWReplacementFile.h"

#include "FileItems.h"
#include "bwFileTransfer.h"
#include "bwSafeFileReplace.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr uint32_t kOwnerOnly = 0600;
// Attempts at a name that no item uses; with 64 random bits one is plenty.
constexpr int kNameAttempts = 3;

// Locks a file that no one else can have open yet. A file system without
// locks (ENOLCK) still serves: its leftovers just look abandoned sooner.
void Hold(int descriptor)
{
    RetryInterrupted([&] { return flock(descriptor, LOCK_EX | LOCK_NB); });
}

// The new file, locked, at a temporary name beside the target; its descriptor
// and path, or -1 with errno.
int CreateHeldFile(const QString &targetPath, QString &path)
{
    const QString folder = QFileInfo(QDir::cleanPath(targetPath)).path();
    int unnamed = platform::CreateUnnamedFile(folder, kOwnerOnly);
    if (unnamed < 0 && !platform::IsUnsupportedCall(errno))
        return -1;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        path = TemporaryPathBeside(targetPath);
        if (unnamed >= 0) {
            Hold(unnamed);
            const int failure = platform::NameUnnamedFile(unnamed, path);
            if (failure == 0)
                return unnamed;
            if (failure == EEXIST)
                continue;
            // Naming through /proc failed: make a named file instead.
            close(unnamed);
            unnamed = -1;
        }
        const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
        if (!name) {
            errno = ENOENT;
            return -1;
        }
        const int descriptor = RetryInterrupted([&] {
            return open(name->constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
        });
        if (descriptor >= 0) {
            Hold(descriptor);
            return descriptor;
        }
        if (errno != EEXIST)
            return -1;
    }
    if (unnamed >= 0)
        close(unnamed);
    errno = EEXIST;
    return -1;
}

} // namespace

std::unique_ptr<BWReplacementFile> BWReplacementFile::create(const QString &targetPath, BWError *error)
{
    QString path;
    const int descriptor = CreateHeldFile(targetPath, path);
    if (descriptor < 0) {
        if (error)
            *error = ErrorForErrno(errno);
        return nullptr;
    }
    PassReplacementStep("new version created");
    return std::unique_ptr<BWReplacementFile>(new BWReplacementFile(path, targetPath, descriptor));
}

BWReplacementFile::~BWReplacementFile()
{
    // Only while the name is still this file's.
    if (!m_replaced && platform::IsOpenItemAt(m_descriptor, m_path))
        unlink(platform::FileSystemRepresentation(m_path)->constData());
    close(m_descriptor);
}

bool BWReplacementFile::write(QByteArrayView bytes, BWError *error)
{
    errno = 0;
    if (WriteSequentially(m_descriptor, bytes.data(), uint64_t(bytes.size())) != 0) {
        if (error)
            *error = ErrorForErrno(errno != 0 ? errno : EIO);
        return false;
    }
    PassReplacementStep("new version written");
    return true;
}

bool BWReplacementFile::replaceTarget(BWError *error, BWFileSystem &fileSystem)
{
    QString targetPath = m_targetPath;
    m_replaced = SafeFileReplace(fileSystem, m_path, targetPath, error);
    return m_replaced;
}
