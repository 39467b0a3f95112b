#include "BWReplacementFile.h"

#include "FileItems.h"
#include "bwFileTransfer.h"
#include "bwSafeFileReplace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Attempts at a name that no item uses; with 64 random bits one is plenty.
constexpr int kNameAttempts = 3;

// The new file, locked, under a temporary name beside the target: its
// descriptor, or -1 with errno.
int CreateHeldFile(const QString &targetPath, uint32_t permissions, QString &path)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        path = TemporaryPathBeside(targetPath);
        const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
        if (!name) {
            errno = ENOENT;
            return -1;
        }
        const int descriptor = RetryInterrupted([&] {
            return open(name->constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(permissions & 07777));
        });
        if (descriptor >= 0) {
            // A file system without OS locks (ENOLCK) still serves: there a
            // writer's file just looks abandoned to a replacement.
            RetryInterrupted([&] { return flock(descriptor, LOCK_EX | LOCK_NB); });
            return descriptor;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace

std::unique_ptr<BWReplacementFile> BWReplacementFile::create(const QString &targetPath, uint32_t permissions,
                                                             BWError *error)
{
    QString path;
    const int descriptor = CreateHeldFile(targetPath, permissions, path);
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
