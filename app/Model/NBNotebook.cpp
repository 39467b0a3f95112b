/*
 * Keeps the registry of one open notebook, which maps GUIDs to elements, together with its locks,
 * its message bits and its links to file references and to the file controller. Lookups go through
 * elementForGuid, which may have pages read first, and those pages enter their notes in the same
 * table that the lookup then consults again. File references are also tracked by weak pointers, so
 * that purge, detach and destruction reach those still alive without the list keeping them alive.
 * The functions at the end hold the helpers that other code installs, and an image reference can
 * be made only once its maker is set.
 */
#include "Model/NBNotebook.h"

#include "Controllers/Q3FileController.h"
#include "Model/NBFileRef.h"
#include "Model/NBPage.h"

#include "NotificationCenter.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <algorithm>

NBNotebook::NBNotebook(const QString &guid) : NBContainerElement(guid)
{
    setElementType(kElementNotebook);
    matchingGuidFromVault(this->guid());
}

NBNotebook::~NBNotebook()
{
    // The observers capture this as a plain pointer, so they go before anything they use is torn
    // down.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // A reference that outlives its notebook no longer points at it.
    for (const std::shared_ptr<NBFileRef> &fileRef : liveAdoptedFileRefs())
        fileRef->shutDown();
    // The steps are freed while the notebook that owns their state is whole.
    m_undoManager.reset();
    // Other owners may still hold the controller and may have given it another notebook, so the
    // link is cleared only while it points here.
    if (m_fileController && m_fileController->notebook() == this)
        m_fileController->setNotebook(nullptr);
}

void NBNotebook::setDefaults()
{
    m_userLocked = false;
    m_suppressCoverPage = false;
    m_simpleSync = false;
}

// ---------------------------------------------------------------------------
// Registry. The notebook answers for itself rather than holding itself in its
// repository, which would keep it alive for ever.

std::shared_ptr<NBElement> NBNotebook::elementForGuid(const QString &guid, int32_t type) const
{
    // The notebook's own GUID is answered through shared_from_this, which throws unless a
    // shared_ptr owns the notebook, so this cannot be asked from the constructor or destructor.
    std::shared_ptr<NBElement> element;
    if (guid == this->guid())
        element = std::const_pointer_cast<NBElement>(shared_from_this());
    else
        element = m_repository.value(guid);
    if (dynamic_cast<NBNotePlaceholder *>(element.get())) {
        // Reading the page registers the note in the placeholder's place.
        if (const std::shared_ptr<NBElement> page = element->parent())
            page->children();
        // The page has replaced the table entry, not the pointer held here, hence the second
        // lookup. If the placeholder is still there, the note is answered as absent, so callers
        // never receive a placeholder.
        element = m_repository.value(guid);
        if (dynamic_cast<NBNotePlaceholder *>(element.get()))
            element = nullptr;
    } else if (!element && !m_readingRecords && m_fileController && m_fileController->isElementPresent(guid)) {
        // Reading every page is costly, so it happens only when the file reports the GUID present;
        // an unknown GUID costs one table lookup and that question. The m_readingRecords check
        // keeps lookups made during reading from starting another full read.
        readAllZidir();
        element = m_repository.value(guid);
    }
    if (element && type != 0 && element->elementType() != type) {
        LogString("Wrong element type");
        return nullptr;
    }
    return element;
}

bool NBNotebook::registerElement(const std::shared_ptr<NBElement> &element)
{
    BW_ASSERT(element, "Registering a non-element", return false);
    if (element.get() == this)
        return true;
    // Entering the same object again is accepted, and elements other than file references replace
    // what is registered. A note relies on this to displace its placeholder.
    const std::shared_ptr<NBElement> registered = m_repository.value(element->guid());
    if (element->elementType() == kElementFileRef && registered && registered != element) {
        LogString("Duplicate file ref");
        return false;
    }
    m_repository.insert(element->guid(), element);
    matchingGuidFromVault(element->guid());
    return true;
}

const QHash<QString, std::shared_ptr<NBElement>> &NBNotebook::repository() const
{
    // The answer refers to the live table, not a copy, so registering or removing elements while
    // iterating over it invalidates the iterators.
    readAllZidir();
    return m_repository;
}

void NBNotebook::registerUnreadNote(const std::shared_ptr<NBElement> &placeholder)
{
    if (!m_repository.contains(placeholder->guid()))
        m_repository.insert(placeholder->guid(), placeholder);
}

void NBNotebook::unregisterUnreadNote(const std::shared_ptr<NBElement> &placeholder)
{
    // The entry is compared by pointer, because by now the real note may be registered under the
    // same GUID and must stay.
    const auto found = m_repository.constFind(placeholder->guid());
    if (found != m_repository.cend() && found.value() == placeholder)
        m_repository.erase(found);
}

void NBNotebook::readAllZidir() const
{
    // The innermost result is dropped on purpose: asking a page for its children is what makes it
    // read its notes.
    for (const std::shared_ptr<NBElement> &section : children())
        for (const std::shared_ptr<NBElement> &page : section->children())
            page->children();
}

void NBNotebook::unregisterGuid(const QString &guid)
{
    if (!guid.isEmpty())
        m_repository.remove(guid);
}

void NBNotebook::removeElementTree(const std::shared_ptr<NBElement> &element)
{
    // Descendants go first, while their parent can still list them. Asking an unread page for its
    // children reads it, so its notes are found and deleted too. Without a storage only the
    // registry is cleared.
    for (const std::shared_ptr<NBElement> &child : element->children())
        removeElementTree(child);
    unregisterGuid(element->guid());
    if (m_storage)
        m_storage->deleteElement(element);
}

QString NBNotebook::replaceGuid(const QString &oldGuid, const QString &newGuid,
                                const std::shared_ptr<NBElement> &element)
{
    // The old entry goes before the GUID changes, and registration comes last because it takes its
    // key from the element.
    const QString guid = newGuid.isEmpty() ? guidString() : newGuid;
    unregisterGuid(oldGuid);
    element->setGuid(guid);
    registerElement(element);
    return guid;
}

void NBNotebook::adoptFileRef(const std::shared_ptr<NBFileRef> &fileRef)
{
    // The two observers are registered with the first reference only. Pruning below is followed by
    // an addition in the same call, so it never leaves the list empty for the next one.
    if (m_adoptedFileRefs.empty()) {
        platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
        center.addObserver(this, QStringLiteral("hfquilo.purge"), nullptr, [this](const platform::Notification &note) {
            const uint64_t now = CurrentElementTime();
            const bool strong = note.userInfo.value(QStringLiteral("strong")).toBool();
            for (const std::shared_ptr<NBFileRef> &live : liveAdoptedFileRefs())
                live->purge(now, strong);
        });
        center.addObserver(this, QStringLiteral("hfquilo.detach"), this, [this](const platform::Notification &) {
            for (const std::shared_ptr<NBFileRef> &live : liveAdoptedFileRefs())
                live->shutDown();
        });
    }
    // Raising the limit after each pruning keeps the scans rare. At 64 entries with 50 alive the
    // next limit is 100; with 10 alive it stays 64.
    if (m_adoptedFileRefs.size() >= m_adoptedFileRefsPruneAt) {
        std::erase_if(m_adoptedFileRefs, [](const std::weak_ptr<NBFileRef> &made) { return made.expired(); });
        m_adoptedFileRefsPruneAt = std::max<size_t>(64, 2 * m_adoptedFileRefs.size());
    }
    m_adoptedFileRefs.push_back(fileRef);
}

// Taken whole before any is called, so that a reference freed on the way is
// never reached.
std::vector<std::shared_ptr<NBFileRef>> NBNotebook::liveAdoptedFileRefs()
{
    std::vector<std::shared_ptr<NBFileRef>> live;
    live.reserve(m_adoptedFileRefs.size());
    for (const std::weak_ptr<NBFileRef> &made : m_adoptedFileRefs)
        if (std::shared_ptr<NBFileRef> fileRef = made.lock())
            live.push_back(std::move(fileRef));
    return live;
}

QString NBNotebook::matchingGuidFromVault(const QString &guid)
{
    // Returning the stored string lets equal GUIDs share one text buffer through Qt's implicit
    // sharing.
    const auto found = m_vaultInstances.constFind(guid);
    if (found != m_vaultInstances.cend())
        return found.value();
    m_guidVault.append(guid);
    m_vaultInstances.insert(guid, guid);
    return guid;
}

void NBNotebook::reserveElements(qsizetype count)
{
    m_repository.reserve(count);
    m_guidVault.reserve(count);
    m_vaultInstances.reserve(count);
    m_changedFileRefGuids.reserve(count);
}

bool NBNotebook::addImageFileRef(const QString &guid, const QByteArray &bytes, const QString &extension)
{
    // Without an installed maker, or when it makes nothing, the answer is false; registerElement
    // can still refuse a reference whose GUID is taken.
    NBFileRefMaker *maker = FileRefMaker();
    const std::shared_ptr<NBElement> fileRef = maker ? maker->makeImageFileRef(*this, guid, bytes, extension)
                                                     : nullptr;
    return fileRef && registerElement(fileRef);
}

QString NBNotebook::firstPageGuid() const
{
    // Both levels are checked because front() on an empty list is undefined.
    if (children().empty() || children().front()->children().empty())
        return QString();
    return children().front()->children().front()->guid();
}

// ---------------------------------------------------------------------------
// Locks and passwords.

bool NBNotebook::isLocked() const
{
    return locked() || m_userLocked || (!password().isEmpty() && !passwordUnlocked());
}

void NBNotebook::setLockReason(int32_t reason)
{
    // A reason can only rise here: with 6 in force, passing 2 keeps 6, and passing 0 neither
    // lowers it nor unlocks.
    m_lockReason = std::max(m_lockReason, reason);
    if (reason != kLockReasonNone)
        setLocked(true);
}

QString NBNotebook::openPassword() const
{
    return oldPassword().isEmpty() ? password() : oldPassword();
}

QString NBNotebook::savePassword() const
{
    return password();
}

void NBNotebook::lockPasswordProtectedElements()
{
    if (!password().isEmpty()) {
        setPasswordUnlocked(false);
        setLockReason(kLockReasonPassword);
    } else {
        for (const std::shared_ptr<NBElement> &child : children())
            if (auto *section = dynamic_cast<NBContainerElement *>(child.get()))
                section->setPasswordUnlocked(false);
    }
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.relockSection"));
}

// ---------------------------------------------------------------------------
// Window and messages.

void NBNotebook::updateNavigator()
{
    if (m_windowController)
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.updateNavigator"),
                                                                       m_windowController);
}

void NBNotebook::addMessageMask(int32_t bit)
{
    // The argument is a bit position from 0 to 63, not a mask: kMessageCompress, 3, sets the value
    // 8.
    m_messageMask |= uint64_t(1) << bit;
}

void NBNotebook::subtractMessageMask(int32_t bit)
{
    m_messageMask &= ~(uint64_t(1) << bit);
}

uint64_t NBNotebook::messageMask() const
{
    constexpr uint64_t lock = uint64_t(1) << kMessageLock;
    // Works on a copy, so the page's lock is never stored. Stored bits 0 and 3 (9) give 1, while
    // bit 3 alone (8) with a locked page gives 9, as compress yields only to a stored lock bit.
    uint64_t mask = m_messageMask;
    if (mask & lock)
        mask &= ~(uint64_t(1) << kMessageCompress);
    else if (m_windowController && m_windowController->shownPageLockReason() != kLockReasonNone)
        mask |= lock;
    return mask;
}

// ---------------------------------------------------------------------------
// Other.

void NBNotebook::setDirty(bool dirty)
{
    NBContainerElement::setDirty(dirty);
    if (dirty)
        setModificationTime(CurrentElementTime());
}

void NBNotebook::markUsedFileRefs()
{
    for (const std::shared_ptr<NBElement> &section : children())
        section->markUsedFileRefs();
}

void NBNotebook::setPendingUndoID(int64_t undoID)
{
    // Tested before the cast to 32 bits, which would turn -1 into 4294967295. From the initial
    // current ID 1, NIL_UNDO_ID makes both current and pending 2; another ID, say 7, changes only
    // the pending one.
    if (undoID == NIL_UNDO_ID) {
        m_pendingUndoID = ++m_currentUndoID;
        return;
    }
    if (undoID == 0)
        LogString("Use NIL_UNDO_ID");
    m_pendingUndoID = uint32_t(undoID);
}

bool NBNotebook::isMaster() const
{
    return m_notebookType == kNotebookTypeMaster || m_notebookType == kNotebookTypeMasterForSync;
}

bool NBNotebook::isUserNotebook() const
{
    return m_notebookType == kNotebookTypeUser || m_notebookType == kNotebookTypeScratchpad;
}

void NBNotebook::setFileController(std::shared_ptr<Q3FileController> controller)
{
    // The controller is shared, but it gets only a plain pointer back, which the destructor
    // clears. Passing null just lets go of the present controller.
    m_fileController = std::move(controller);
    if (m_fileController)
        m_fileController->setNotebook(this);
}

// ---------------------------------------------------------------------------

namespace {

// Plain pointers, not owned: whoever installs a helper keeps it alive until it is replaced or set
// to null. They start null, so users check first, as addImageFileRef does.
NBSectionReader *g_sectionReader = nullptr;
NBFileRefMaker *g_fileRefMaker = nullptr;
NBTagRecords *g_tagRecords = nullptr;

} // namespace

void SetSectionReader(NBSectionReader *reader)
{
    g_sectionReader = reader;
}

NBSectionReader *SectionReader()
{
    return g_sectionReader;
}

void SetFileRefMaker(NBFileRefMaker *maker)
{
    g_fileRefMaker = maker;
}

NBFileRefMaker *FileRefMaker()
{
    return g_fileRefMaker;
}

void SetTagRecords(NBTagRecords *records)
{
    g_tagRecords = records;
}

NBTagRecords *TagRecords()
{
    return g_tagRecords;
}
