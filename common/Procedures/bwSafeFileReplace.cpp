#include "bwSafeFileReplace.h"

#include "BWFileSystem.h"
#include "FileItems.h"
#include "SystemLog.h"
#include "bwErrorReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The longest file name in bytes that Linux file systems take (NAME_MAX).
constexpr qsizetype kMaxNameBytes = 255;
constexpr qsizetype kTokenLength = 16;
const QString kTemporaryExtension = QStringLiteral(".tmp");
// "." before the name, "." and the token after it, then the extension.
constexpr qsizetype kTemporaryNameOverhead = 2 + kTokenLength + 4;

std::atomic<ReplacementStepHook> g_stepHook{nullptr};

// The item's name as the start of its temporary names: cut, at a character,
// to what leaves room for the rest of a temporary name.
QString TemporaryStem(const QString &name)
{
    QString stem = name;
    while (QFile::encodeName(stem).size() > kMaxNameBytes - kTemporaryNameOverhead) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

QFileInfo CleanItem(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path));
}

// An item opened and locked (flock) while this lives; not held when another
// process holds it, or when it cannot be opened (a link is never followed).
class HeldItem
{
public:
    explicit HeldItem(const QString &path)
    {
        const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
        m_descriptor = name ? open(name->constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
        // Still the item at the path once locked, not one that replaced it meanwhile.
        if (m_descriptor >= 0 &&
            (flock(m_descriptor, LOCK_EX | LOCK_NB) != 0 || !platform::IsOpenItemAt(m_descriptor, path))) {
            close(m_descriptor);
            m_descriptor = -1;
        }
    }
    ~HeldItem()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    HeldItem(const HeldItem &) = delete;
    HeldItem &operator=(const HeldItem &) = delete;

    bool held() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};

bool IsPosixError(const BWError &error, int errorNumber)
{
    return error.domain == BWErrorDomain::Posix && error.code == errorNumber;
}

// Moves the new item beside the target under a temporary name, where a crash
// leaves it as a leftover that a later replacement removes.
std::optional<QString> Stage(BWFileSystem &fileSystem, const QString &newPath, const QString &target,
                             BWError &failure)
{
    const QString staged = TemporaryPathBeside(target);
    if (!fileSystem.moveItem(newPath, staged, &failure))
        return std::nullopt;
    PassReplacementStep("new version beside the old");
    return staged;
}

// A file takes the place of a file, a link or nothing by one rename; a new
// file on another file system is moved beside the target first.
bool ReplaceByRename(BWFileSystem &fileSystem, const QString &newPath, const QString &target, BWError &failure)
{
    if (fileSystem.replaceItem(newPath, target, &failure))
        return true;
    if (!IsPosixError(failure, EXDEV))
        return false;
    const std::optional<QString> staged = Stage(fileSystem, newPath, target, failure);
    if (!staged)
        return false;
    if (fileSystem.replaceItem(*staged, target, &failure))
        return true;
    fileSystem.moveItem(*staged, newPath);
    return false;
}

// For a file system that cannot swap two items: the old one is set aside
// first, so that for a moment nothing is at the target path.
bool ReplaceInTwoSteps(BWFileSystem &fileSystem, const QString &staged, const QString &newPath,
                       QString &targetPath, BWError &failure)
{
    const QString target = targetPath;
    const QString aside = TemporaryPathBeside(target);
    if (!fileSystem.moveItem(target, aside, &failure)) {
        fileSystem.moveItem(staged, newPath);
        return false;
    }
    PassReplacementStep("old version aside");
    if (fileSystem.moveItem(staged, target, &failure)) {
        PassReplacementStep("replaced");
        fileSystem.removeItem(aside);
        PassReplacementStep("old version removed");
        return true;
    }
    fileSystem.removeItem(target);
    if (!fileSystem.moveItem(aside, target)) {
        platform::WriteToSystemLog(QStringLiteral("New version couldn't replace old, and old couldn't be "
                                                  "restored. It was left at \"%1\"").arg(aside));
        targetPath = aside;
    }
    fileSystem.moveItem(staged, newPath);
    return false;
}

// Where a folder replaces or is replaced: the new item, moved beside the old,
// swaps places with it in one step, and the old one is removed.
bool ReplaceByExchange(BWFileSystem &fileSystem, const QString &newPath, QString &targetPath, BWError &failure)
{
    const std::optional<QString> staged = Stage(fileSystem, newPath, targetPath, failure);
    if (!staged)
        return false;
    if (fileSystem.exchangeItems(*staged, targetPath, &failure)) {
        PassReplacementStep("replaced");
        fileSystem.removeItem(*staged);
        PassReplacementStep("old version removed");
        return true;
    }
    if (failure.domain == BWErrorDomain::Posix && platform::IsUnsupportedCall(failure.code))
        return ReplaceInTwoSteps(fileSystem, *staged, newPath, targetPath, failure);
    fileSystem.moveItem(*staged, newPath);
    return false;
}

bool Replace(BWFileSystem &fileSystem, const QString &newPath, QString &targetPath, BWError &failure)
{
    const std::optional<platform::ItemAttributes> newItem = fileSystem.attributesOfItem(newPath, &failure);
    if (!newItem)
        return false;
    const std::optional<platform::ItemAttributes> oldItem = fileSystem.attributesOfItem(targetPath);
    // A rewrite keeps the file's permissions (a private file stays private).
    if (oldItem && !oldItem->isSymbolicLink && !newItem->isSymbolicLink)
        fileSystem.setPermissions(newPath, oldItem->permissions);
    if (oldItem && (oldItem->isFolder || newItem->isFolder))
        return ReplaceByExchange(fileSystem, newPath, targetPath, failure);
    if (!ReplaceByRename(fileSystem, newPath, targetPath, failure))
        return false;
    PassReplacementStep("replaced");
    return true;
}

} // namespace

bool SafeFileReplace(BWFileSystem &fileSystem, const QString &newPath, QString &targetPath, BWError *error)
{
    const QString givenTarget = targetPath;
    BWError failure;
    // The new content must be on the disk before it takes the old one's place.
    if (fileSystem.synchronize(newPath, &failure)) {
        PassReplacementStep("new version on disk");
        if (Replace(fileSystem, newPath, targetPath, failure)) {
            fileSystem.synchronize(CleanItem(givenTarget).path());
            PassReplacementStep("folder on disk");
            RemoveLeftoversBeside(fileSystem, givenTarget);
            PassReplacementStep("leftovers removed");
            return true;
        }
    }
    platform::WriteToSystemLog(
        QStringLiteral("Move from \"%1\" to \"%2\" failed. %3").arg(newPath, givenTarget, reason(failure)));
    if (error)
        *error = failure;
    return false;
}

QString TemporaryPathBeside(const QString &path)
{
    const QFileInfo item = CleanItem(path);
    const QString token =
        QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(kTokenLength, QLatin1Char('0'));
    return item.path() + QStringLiteral("/.") + TemporaryStem(item.fileName()) + QLatin1Char('.') + token +
           kTemporaryExtension;
}

bool IsTemporaryNameBeside(const QString &name, const QString &targetPath)
{
    const QString prefix = QLatin1Char('.') + TemporaryStem(CleanItem(targetPath).fileName()) + QLatin1Char('.');
    if (name.size() != prefix.size() + kTokenLength + kTemporaryExtension.size() || !name.startsWith(prefix) ||
        !name.endsWith(kTemporaryExtension))
        return false;
    const QStringView token = QStringView(name).sliced(prefix.size(), kTokenLength);
    return std::all_of(token.begin(), token.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

void RemoveLeftoversBeside(BWFileSystem &fileSystem, const QString &targetPath)
{
    const QString folder = CleanItem(targetPath).path();
    const std::optional<QStringList> names = fileSystem.contentsOfFolder(folder);
    if (!names)
        return;
    for (const QString &name : *names) {
        if (!IsTemporaryNameBeside(name, targetPath))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        // Removed while held, so that no writer can take it up meanwhile.
        const HeldItem item(path);
        if (item.held())
            fileSystem.removeItem(path);
    }
}

void SetReplacementStepHook(ReplacementStepHook hook)
{
    g_stepHook.store(hook);
}

void PassReplacementStep(const char *step)
{
    if (ReplacementStepHook hook = g_stepHook.load())
        hook(step);
}
