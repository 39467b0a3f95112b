#include "BWWriteMutex.h"

#include "BWFileSystem.h"
#include "FileItems.h"
#include "MachineIdentity.h"
#include "UserAccount.h"
#include "bwBase64.h"
#include "bwFileTransfer.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwSafeFileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kAttempts = 3;
// A lock's text is a few dozen bytes; more than this is not a lock of ours.
constexpr qsizetype kMaxLockText = 4096;
constexpr uint32_t kLockPermissions = 0666;

// The text of an open lock file; none when it is empty or unreadable.
std::optional<QString> ReadText(int descriptor)
{
    QByteArray bytes(kMaxLockText, '\0');
    const ssize_t length = RetryInterrupted([&] { return pread(descriptor, bytes.data(), bytes.size(), 0); });
    if (length <= 0)
        return std::nullopt;
    return QString::fromUtf8(bytes.constData(), length);
}

// Never a folder that stands in a lock file's place, nor anything it holds.
void RemoveLockFile(const QString &mutexPath)
{
    if (const std::optional<QByteArray> name = platform::FileSystemRepresentation(mutexPath))
        unlink(name->constData());
}

// Takes the OS lock, at once, so that a holder of the mutex leaves this
// temporary file alone, then writes the text, before the file has its name.
FileErrorCode PrepareLockFile(int descriptor, const QByteArray &text)
{
    // A file system without OS locks (ENOLCK) still takes the lock file.
    RetryInterrupted([&] { return flock(descriptor, LOCK_EX | LOCK_NB); });
    return WriteSequentially(descriptor, text.constData(), uint64_t(text.size()));
}

struct CreatedLock {
    FileErrorCode code = 0;
    int descriptor = -1;  // open and locked on success
};

// Creates the lock file where no item stands, with its text and its OS lock
// before it has its name, so that no one ever finds it empty or unheld: a
// temporary file beside it, locked and written, is linked into place (or,
// where the file system has no hard links, renamed without replacing). Only a
// crash in that moment leaves the small temporary file behind; the next
// holder of the mutex removes such files, those that no process holds.
CreatedLock CreateLockFile(const QString &mutexPath, const QString &text)
{
    const QString temporary = TemporaryPathBeside(mutexPath);
    const std::optional<QByteArray> temporaryName = platform::FileSystemRepresentation(temporary);
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(mutexPath);
    if (!temporaryName || !name)
        return {kFileErrorNotFound};
    const int descriptor = RetryInterrupted([&] {
        return open(temporaryName->constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockPermissions);
    });
    if (descriptor < 0)
        return {ConvertUnixErrorCore(kFileActionCreate, errno)};
    FileErrorCode code = PrepareLockFile(descriptor, text.toUtf8());
    if (code == 0) {
        int failure = link(temporaryName->constData(), name->constData()) == 0 ? 0 : errno;
        if (failure != 0 && failure != EEXIST)
            failure = platform::RenameWithoutReplacing(temporary, mutexPath);
        code = ConvertUnixErrorCore(kFileActionCreate, failure);
    }
    unlink(temporaryName->constData());
    if (code != 0) {
        close(descriptor);
        return {code};
    }
    return {0, descriptor};
}

// A lock file that stands at the path, open to be judged and taken over.
class ExistingLock
{
public:
    explicit ExistingLock(const QString &mutexPath)
    {
        const std::optional<QByteArray> name = platform::FileSystemRepresentation(mutexPath);
        // Not blocking: a pipe in the lock's place must not hang the opener.
        m_descriptor =
            name ? RetryInterrupted([&] { return open(name->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }) : -1;
        struct stat status;
        if (m_descriptor < 0) {
            const int failure = errno;
            vanished = name && lstat(name->constData(), &status) != 0 && errno == ENOENT;
            readingRefused = name && CocoaDomainErrorCode(ErrorForErrno(failure)) == kFileReadNoPermissionError;
        } else if (fstat(m_descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
            isFolder = true;
        } else {
            text = ReadText(m_descriptor);
        }
    }
    ~ExistingLock()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    ExistingLock(const ExistingLock &) = delete;
    ExistingLock &operator=(const ExistingLock &) = delete;

    // Removes the lock when no process holds its OS lock, holding it meanwhile
    // so that no other opener of this computer can take it up at the same time.
    void removeIfAbandoned(const QString &mutexPath) const
    {
        // One that cannot be opened can be held by no opener of ours.
        if (m_descriptor < 0) {
            RemoveLockFile(mutexPath);
            return;
        }
        if (RetryInterrupted([&] { return flock(m_descriptor, LOCK_EX | LOCK_NB); }) != 0 && errno == EWOULDBLOCK)
            return;
        // Not when another opener took it over and made a new one meanwhile.
        if (platform::IsOpenItemAt(m_descriptor, mutexPath))
            RemoveLockFile(mutexPath);
    }

    std::optional<QString> text;  // none when empty or unreadable
    bool vanished = false;        // nothing at the path any more
    bool readingRefused = false;  // reading was not permitted
    bool isFolder = false;

private:
    int m_descriptor = -1;
};

std::optional<QString> RealPath(const QString &path)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    char *resolved = name ? realpath(name->constData(), nullptr) : nullptr;
    if (!resolved)
        return std::nullopt;
    const QString result = QFile::decodeName(resolved);
    free(resolved);
    return result;
}

// One path for every spelling of an item: resolved wholly, links too, when the
// item exists; else its folder resolved and its name kept.
QString CanonicalItemPath(const QString &path)
{
    if (const std::optional<QString> whole = RealPath(path))
        return *whole;
    const QFileInfo item(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    const QString folder = RealPath(item.path()).value_or(item.path());
    return folder.endsWith(QLatin1Char('/')) ? folder + item.fileName() : folder + QLatin1Char('/') + item.fileName();
}

} // namespace

QString BWWriteMutex::mutexPathForFile(const QString &path)
{
    const QString canonical = CanonicalItemPath(path);
    return stringByReplacingFile(canonical, QLatin1Char('.') + QFileInfo(canonical).fileName(),
                                 QStringLiteral("write_mutex"));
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
    const CreatedLock created = CreateLockFile(mutexPath, lockTextForComputer(computerGuid));
    if (created.descriptor >= 0)
        close(created.descriptor);
    return created.code;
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
        const CreatedLock created = CreateLockFile(mutexPath, text);
        if (created.code == 0) {
            mutex.reset(new BWWriteMutex(mutexPath, text, created.descriptor));
            RemoveLeftoversBeside(BWFileSystem::defaultFileSystem(), mutexPath);
            code = 0;
            holder.clear();
            break;
        }
        if (created.code != kFileErrorExistsOrMissing) {
            code = created.code;
            break;
        }
        const ExistingLock lock(mutexPath);
        if (lock.vanished)
            continue;
        if (lock.readingRefused) {
            code = kFileErrorNoPermission;
            break;
        }
        if (lock.isFolder) {
            LogString("Can't lock %s for writing: a folder stands where its lock file %s should be",
                      qUtf8Printable(path), qUtf8Printable(mutexPath));
            code = kFileErrorExistsOrMissing;
            break;
        }
        const QStringList fields = lock.text ? lock.text->split(QLatin1Char(',')) : QStringList();
        if (lock.text)
            holder = holderText(*lock.text);
        // Only a lock that names another computer stands on its text alone.
        const bool otherComputer = fields.size() >= 2 && !fields.at(1).isEmpty() && fields.at(1) != computerGuid;
        if (forceMutex)
            RemoveLockFile(mutexPath);
        else if (!otherComputer)
            lock.removeIfAbandoned(mutexPath);
    }
    if (error)
        *error = code;
    if (currentOwner)
        *currentOwner = holder;
    return mutex;
}

BWWriteMutex::~BWWriteMutex()
{
    // Only the lock this object made, still with its text: never one that
    // replaced it (taken over by force).
    if (platform::IsOpenItemAt(m_descriptor, m_mutexPath) && ReadText(m_descriptor) == m_lockText)
        RemoveLockFile(m_mutexPath);
    close(m_descriptor);
}
