/*
 * Keeps observers that pair an outside file's path with a file reference, its note and the
 * modification time last handled. Adding one replaces any entry for the same reference and starts
 * a single repeating timer. Each pass compares the file's time with the stored one; a difference
 * makes the reference drop its cached data and take the new time, and the note is then told and
 * saved. Entries whose file is gone are dropped, and an empty list ends the timer until the next
 * addition creates it again.
 */
#include "Controllers/Q3FileController.h"

#include "Controllers/Q3StoredNotebook.h"
#include "Model/NBElement.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QFileInfo>
#include <QTimer>

// Outside files that zidir opened in other programs: every 15 seconds, when
// the application becomes active and at the start of each commit, a changed
// file is copied back into the notebook (when its data lives there), its note
// is told and its record written.

namespace {

constexpr int kWatchIntervalMs = 15000;

// The modification time in whole seconds; none when the file has none.
std::optional<uint64_t> ModificationSeconds(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    const qint64 seconds = modified.toSecsSinceEpoch();
    // Times before 1970 become 0, so a negative count cannot wrap to a huge unsigned value.
    return seconds < 1 ? 0 : uint64_t(seconds);
}

} // namespace

void Q3FileController::addFileObserver(const QString &path, NBElement &note, const QString &fileRefGuid,
                                       uint64_t fileTime)
{
    for (auto observer = m_fileObservers.rbegin(); observer != m_fileObservers.rend(); ++observer)
        if (observer->refGuid == fileRefGuid) {
            // The base() of a reverse iterator lies one element past it, so next() is taken first
            // to erase the match itself.
            m_fileObservers.erase(std::next(observer).base());
            break;
        }
    m_fileObservers.push_back({fileRefGuid, path, note.guid(), fileTime});
    startFileObserverTimer();
}

void Q3FileController::startFileObserverTimer()
{
    if (m_fileObserverTimer)
        return;
    m_fileObserverTimer = new QTimer(m_context.get());
    m_fileObserverTimer->setInterval(kWatchIntervalMs);
    QObject::connect(m_fileObserverTimer, &QTimer::timeout, m_context.get(), [this] { fileTimerPopped(); });
    m_fileObserverTimer->start();
}

bool Q3FileController::fileObserverTimerRunning() const
{
    return m_fileObserverTimer && m_fileObserverTimer->isActive();
}

void Q3FileController::addObservedFilesToArray(QStringList &paths) const
{
    for (const Q3FileObserver &observer : m_fileObservers)
        paths.append(observer.path);
}

void Q3FileController::fileTimerPopped()
{
    Q3StoredNotebook *notebook = stored();
    bool lastOnShownPage = false;
    bool handled = false;
    // Walks from the back so that erasing an entry shifts only entries already visited.
    for (size_t index = m_fileObservers.size(); index-- > 0;) {
        Q3FileObserver &observer = m_fileObservers[index];
        const std::optional<uint64_t> time = ModificationSeconds(observer.path);
        if (!time) {
            m_fileObservers.erase(m_fileObservers.begin() + qsizetype(index));
            continue;
        }
        const std::shared_ptr<NBElement> note =
            notebook ? notebook->registry().elementForGuid(observer.noteGuid, kElementNote) : nullptr;
        // Without its note the entry keeps the old time, so the change is still noticed on a later
        // pass. Any difference counts, so a file replaced by an older one is taken too.
        if (!note || *time == observer.time)
            continue;
        // Stored before the reference is looked up: if that lookup fails, the same modification is
        // not tried again.
        observer.time = *time;
        const std::shared_ptr<NBElement> element = notebook->registry().elementForGuid(observer.refGuid, kElementFileRef);
        auto *fileRef = dynamic_cast<Q3StoredFileRef *>(element.get());
        auto *file = dynamic_cast<NBFileReference *>(element.get());
        if (!fileRef || !file)
            continue;
        BW_ASSERT(element->notebook(), "File ref lost its notebook");
        fileRef->dropCachedData();
        fileRef->setFileModificationTime(*time);
        // Data of domain 2 is written from the pending path, so the path must be set before the
        // write is queued.
        if (file->domain() == 2) {
            fileRef->setPendingPath(observer.path);
            fileRef->scheduleDataWrite();
        }
        notebook->fileWasEditedExternally(*note);
        saveElement(*note);
        handled = true;
        lastOnShownPage = notebook->isShownPage(note->parentGuid());
    }
    if (m_fileObservers.empty() && m_fileObserverTimer) {
        delete m_fileObserverTimer;
        m_fileObserverTimer = nullptr;
    }
    if (handled && lastOnShownPage) {
        notebook->reloadShownPage();
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.selectionPriorityChange"),
                                                                       m_notebook);
    }
}
