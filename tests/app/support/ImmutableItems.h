#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Sets or clears the immutable attribute ("chattr +i") of a file or folder:
// nothing, not even the superuser, may then change, rename or add to it.
// False where the file system or the process's rights don't allow it.
inline bool SetImmutable(const QString &path, bool immutable)
{
    const int descriptor = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    int flags = 0;
    bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(descriptor);
    return done;
}

// Keeps the item immutable while it lives.
class ScopedImmutable
{
public:
    explicit ScopedImmutable(QString path) : m_path(std::move(path)), m_set(SetImmutable(m_path, true)) {}
    ~ScopedImmutable()
    {
        if (m_set)
            SetImmutable(m_path, false);
    }
    ScopedImmutable(const ScopedImmutable &) = delete;
    ScopedImmutable &operator=(const ScopedImmutable &) = delete;
    bool isSet() const { return m_set; }

private:
    QString m_path;
    bool m_set;
};
