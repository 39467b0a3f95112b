#include "BWWriteMutex.h"

#include "BWFileSystem.h"
#include "FileItems.h"
#include "MachineIdentity.h"
#include "UserAccount.h"
#include "bwBase64.h"
#include "bwFileTransfer.h"
#include "bwPathStrings.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kAttempts = 3;
// A lock's text is a few dozen bytes; more than this is not a lock of ours.
constexpr qsizetype kMaxLockText = 4096;

struct LockText {
    std::optional<QString> text;       // none when the file is empty or unreadable
    bool readingRefused = false;       // reading was not permitted
};

LockText ReadLockText(const QString &mutexPath)
{
    LockText lock;
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(mutexPath);
    // Not blocking: a pipe in the lock's place must not hang the opener.
    const int descriptor = name ? RetryInterrupted([&] { return open(name->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }) : -1;
    if (descriptor < 0) {
        lock.readingRefused = name && CocoaDomainErrorCode(ErrorForErrno(errno)) == kFileReadNoPermissionError;
        return lock;
    }
    QByteArray bytes(kMaxLockText, '\0');
    const ssize_t length = RetryInterrupted([&] { return read(descriptor, bytes.data(), bytes.size()); });
    close(descriptor);
    if (length > 0)
        lock.text = QString::fromUtf8(bytes.constData(), length);
    return lock;
}

// Never a folder that stands in a lock file's place, nor anything it holds.
void RemoveLockFile(const QString &mutexPath)
{
    if (const std::optional<QByteArray> name = platform::FileSystemRepresentation(mutexPath))
        unlink(name->constData());
}

} // namespace

QString BWWriteMutex::mutexPathForFile(const QString &path)
{
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return stringByReplacingFile(path, QLatin1Char('.') + name, QStringLiteral("write_mutex"));
}

QString BWWriteMutex::computerGuid()
{
    static const QString guid = [] {
        const QByteArray identity = platform::MachineIdentity();
        return NewBase64StringFromBytes(identity.constData(), uint32_t(identity.size())).value_or(QString());
    }();
    return guid;
}

QString BWWriteMutex::userNameField(const QString &fullName)
{
    QString name = fullName;
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    if (comma == 0)
        name.remove(QLatin1Char(','));
    else if (comma > 0)
        name.truncate(comma);
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString BWWriteMutex::hostNameField(const QString &hostName)
{
    QString name = hostName.section(QLatin1Char('.'), 0, 0);
    name.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char(' '));
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString BWWriteMutex::holderText(const QString &lockText)
{
    const QStringList fields = lockText.split(QLatin1Char(','));
    if (fields.size() >= 3)
        return QStringLiteral("%1 on \"%2\"").arg(fields.at(0), fields.at(2));
    return fields.at(0);
}

QString BWWriteMutex::lockTextForComputer(const QString &computerGuid)
{
    QString text = userNameField(platform::FullUserName()) + QLatin1Char(',') + computerGuid;
    if (const std::optional<QByteArray> hostName = platform::HostName())
        text += QLatin1Char(',') + hostNameField(QString::fromUtf8(*hostName));
    return text;
}

FileErrorCode BWWriteMutex::createMutexFile(const QString &mutexPath, const QString &computerGuid)
{
    return createMutexFileWithText(mutexPath, lockTextForComputer(computerGuid));
}

FileErrorCode BWWriteMutex::createMutexFileWithText(const QString &mutexPath, const QString &text)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(mutexPath);
    if (!name)
        return kFileErrorNotFound;
    const int descriptor = RetryInterrupted(
        [&] { return open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (descriptor < 0)
        return ConvertUnixErrorCore(kFileActionCreate, errno);
    const QByteArray bytes = text.toUtf8();
    // In one write, so that a reader finds the whole text or none of it.
    const FileErrorCode code = WriteSequentially(descriptor, bytes.constData(), uint64_t(bytes.size()));
    close(descriptor);
    // An empty lock would be taken for an abandoned one.
    if (code != 0)
        RemoveLockFile(mutexPath);
    return code;
}

std::unique_ptr<BWWriteMutex> BWWriteMutex::create(const QString &path, bool forceMutex, QString *currentOwner,
                                                   FileErrorCode *error)
{
    return createForComputer(computerGuid(), path, forceMutex, currentOwner, error);
}

std::unique_ptr<BWWriteMutex> BWWriteMutex::createForComputer(const QString &computerGuid, const QString &path,
                                                              bool forceMutex, QString *currentOwner,
                                                              FileErrorCode *error)
{
    const QString mutexPath = mutexPathForFile(path);
    const QString text = lockTextForComputer(computerGuid);
    std::unique_ptr<BWWriteMutex> mutex;
    QString holder;
    FileErrorCode code = kFileErrorInUse;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const FileErrorCode created = createMutexFileWithText(mutexPath, text);
        if (created == 0) {
            mutex.reset(new BWWriteMutex(mutexPath, text));
            code = 0;
            holder.clear();
            break;
        }
        if (created != kFileErrorExistsOrMissing) {
            code = created;
            break;
        }
        const LockText lock = ReadLockText(mutexPath);
        if (lock.readingRefused) {
            code = kFileErrorNoPermission;
            break;
        }
        const QStringList fields = lock.text ? lock.text->split(QLatin1Char(',')) : QStringList();
        if (lock.text)
            holder = holderText(*lock.text);
        // Only a lock that names another computer stands; our own (left by a
        // crash) and one that names no computer are taken over.
        const bool otherComputer = fields.size() >= 2 && !fields.at(1).isEmpty() && fields.at(1) != computerGuid;
        if (!otherComputer || forceMutex)
            RemoveLockFile(mutexPath);
    }
    if (error)
        *error = code;
    if (currentOwner)
        *currentOwner = holder;
    return mutex;
}

BWWriteMutex::~BWWriteMutex()
{
    // A lock that another computer took over by force is its lock now.
    if (ReadLockText(m_mutexPath).text == m_lockText)
        RemoveLockFile(m_mutexPath);
}
