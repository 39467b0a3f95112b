/*
 * Keeps a page's settings, notes, background picture and locks in step with its notebook.
 * createNote registers a note before appending it to the children, and deleteNote uses dropNote to
 * undo both before the stored record is deleted. The background picture is held by GUID and looked
 * up afresh through backgroundFileRef. Edits are marked through setDirty, and the lock queries
 * combine the page's own lock with those of its containers.
 */
#include "Model/NBPage.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Model/NBFileRefHold.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <algorithm>

// One instance, built on the first call and shared by reference; changing it affects later
// setDefaultOptions calls, not pages already set up.
NBNewPageOptions &NewPageOptions()
{
    static NBNewPageOptions options;
    return options;
}

NBPage::NBPage(const QString &guid) : NBContainerElement(guid)
{
    setElementType(kElementPage);
    m_pageTime = CurrentElementTime();
    setDefaults();
}

// Runs from the constructor too, where the virtual call resolves to this version. The lines here
// leave the page's date and size alone; setDefaultOptions supplies the size.
void NBPage::setDefaults()
{
    m_suppressPrintBackground = false;
    m_backgroundFromTemplate = false;
    m_tileBackground = false;
    m_alignTextToGrid = false;
    m_snapToGrid = false;
    m_backgroundGuid.clear();
    m_backgroundFile.clear();
    m_scrollPosition = QPointF(0, 0);
    m_indent = 0;
    m_lastTextX = 0;
    m_backgroundScaling = 1000;
    m_backgroundOpacity = 1000;
    m_backgroundKolor = kNoKolor;
    m_ruleLine = 0;
    m_zoomValue = 1.0;
    NBContainerElement::setDefaults();
}

void NBPage::setDefaultOptions()
{
    const NBNewPageOptions &options = NewPageOptions();
    m_ruleLine = options.ruleLine;
    m_snapToGrid = options.snapToGrid;
    m_alignTextToGrid = options.alignTextToGrid;
    m_suppressPrintBackground = options.suppressPrintBackground;
    setZoomValue(options.zoomValue);
    m_size = kDefaultPageSize;
    m_noPrint = false;
    // Opaque white is the page itself: no colour of its own.
    const Kolor kolor = options.backgroundKolor;
    m_backgroundKolor = kolor.alphaPercent == 0 || kolor.value() >= 0x64FFFFFFu ? kNoKolor : kolor;
}

std::shared_ptr<NBElement> NBPage::copy() const
{
    auto page = std::make_shared<NBPage>(guid());
    copyContainerInto(*page);
    page->m_pageTime = m_pageTime;
    page->m_size = m_size;
    page->m_scrollPosition = m_scrollPosition;
    page->m_zoomValue = m_zoomValue;
    page->m_indent = m_indent;
    page->m_backgroundKolor = m_backgroundKolor;
    page->m_backgroundGuid = m_backgroundGuid;
    page->m_backgroundFile = m_backgroundFile;
    page->m_backgroundFromTemplate = m_backgroundFromTemplate;
    page->m_backgroundOpacity = m_backgroundOpacity;
    page->m_backgroundScaling = m_backgroundScaling;
    page->m_tileBackground = m_tileBackground;
    page->m_ruleLine = m_ruleLine;
    page->m_snapToGrid = m_snapToGrid;
    page->m_alignTextToGrid = m_alignTextToGrid;
    page->m_lastTextX = m_lastTextX;
    page->m_templatePageTitle = m_templatePageTitle;
    page->m_suppressPrintBackground = m_suppressPrintBackground;
    // Set on the copy whatever the original holds. The copy's ready flag stays false, so outside a
    // sync setDirty ignores it until setReady is called.
    page->m_forceReload = true;
    return page;
}

void NBPage::setDirty(bool dirty)
{
    // The gate stops clearing as well as setting: outside a sync, passing false for a page that is
    // not ready changes nothing.
    if (!m_ready && !SyncInProgress())
        return;
    NBElement::setDirty(dirty);
    if (!dirty)
        return;
    stampEdit();
    // The recent-edits history hears of a run of edits once, when idle.
    platform::NotificationCenter::defaultCenter().enqueueNotification(
        QStringLiteral("hfquilo.pageEdit"), dynamic_cast<NBNotebook *>(notebook()), {{QStringLiteral("guid"), guid()}});
}

void NBPage::markUsedFileRefs()
{
    // A conflict copy's picture is in use all the same: the page shows it.
    if (auto *picture = dynamic_cast<Q3StoredFileRef *>(backgroundFileRef().get()))
        picture->setLinkOnly(false);
    if (conflict())
        return;
    for (const std::shared_ptr<NBElement> &note : children())
        note->markUsedFileRefs();
}

std::shared_ptr<NBElement> NBPage::backgroundFileRef()
{
    NBNotebookRegistry *owner = m_backgroundGuid.isEmpty() ? nullptr : notebook();
    const std::shared_ptr<NBElement> picture = owner ? owner->elementForGuid(m_backgroundGuid, 0) : nullptr;
    return picture && picture->elementType() == kElementFileRef ? picture : nullptr;
}

NBSection *NBPage::section() const
{
    return dynamic_cast<NBSection *>(parent().get());
}

void NBPage::setZoomValue(double zoom)
{
    BW_ASSERT(zoom != 0, "Zero zoom is a hang", zoom = 1.0);
    m_zoomValue = zoom;
}

void NBPage::setBackground(const QString &guid, const QString &file)
{
    // The old picture must be reported before the GUID is overwritten, since backgroundFileRef
    // looks it up by that GUID. Changing A to B reports A, then B; setting A again reports it
    // once.
    if (guid != m_backgroundGuid)
        FileRefUseMayHaveChanged(backgroundFileRef().get());
    m_backgroundGuid = guid;
    m_backgroundFile = file;
    FileRefUseMayHaveChanged(backgroundFileRef().get());
}

std::shared_ptr<NBNote> NBPage::createNote(const QString &guid, int32_t noteType)
{
    std::shared_ptr<NBNote> note = NBNote::createNote(guid, noteType);
    auto *owner = dynamic_cast<NBNotebook *>(notebook());
    if (owner)
        owner->registerElement(note);
    // shared_from_this needs the page to be owned by a shared_ptr already. The recording host
    // hears of a text note only after it is registered and on the page.
    note->setParent(shared_from_this());
    children().push_back(note);
    if (noteType == kNoteTypeText && owner && RecordingHost())
        RecordingHost()->textNoteCreated(note->guid(), *owner);
    return note;
}

void NBPage::deleteNote(const std::shared_ptr<NBNote> &note)
{
    if (!note)
        return;
    // The recording host and a floating window are dealt with while the note is still registered
    // and on the page. The caller's pointer keeps the note alive after dropNote, so storage can
    // still be given it.
    if ((note->noteType() == kNoteTypeVideo || note->noteType() == kNoteTypeAudio) && RecordingHost())
        RecordingHost()->stopVideoForNote(note->guid());
    if (const auto *text = dynamic_cast<const NBTextNote *>(note.get()); text && text->floatingNote())
        if (NBNotebookManager *manager = NBNotebookManager::current())
            manager->shell().closeFloatingNote(note->guid());
    auto *owner = dynamic_cast<NBNotebook *>(notebook());
    dropNote(note);
    if (owner && owner->storage())
        owner->storage()->deleteElement(note);
}

void NBPage::dropNote(const std::shared_ptr<NBNote> &note)
{
    if (auto *owner = dynamic_cast<NBNotebook *>(notebook()))
        owner->unregisterGuid(note->guid());
    note->setParent(nullptr);
    std::erase(children(), note);
}

// The returned list is separate from children(), so a caller can delete notes while walking it.
std::vector<std::shared_ptr<NBNote>> NBPage::notes() const
{
    std::vector<std::shared_ptr<NBNote>> notes;
    for (const std::shared_ptr<NBElement> &child : children())
        if (auto note = std::dynamic_pointer_cast<NBNote>(child))
            notes.push_back(std::move(note));
    return notes;
}

std::shared_ptr<NBNote> NBPage::titleNote() const
{
    for (const std::shared_ptr<NBNote> &note : notes())
        if (note->noteType() == kNoteTypeTitle)
            return note;
    return nullptr;
}

void NBPage::enforceBackground()
{
    // The partition has to be stable because child order is stacking order: A, b, C, d with b and
    // d locked becomes b, d, A, C.
    std::stable_partition(children().begin(), children().end(),
                          [](const std::shared_ptr<NBElement> &child) { return child->locked(); });
}

void NBPage::setLockedForUI(bool locked)
{
    // The step is recorded while the page still has its old lock. Without an owning notebook no
    // step is recorded, yet the lock still changes.
    if (NBNotebook *owner = owningNotebook())
        owner->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameLockPage, {guid()});
    setLocked(locked);
    NBContainerElement::setLockedForUI(locked);
}

void NBPage::copyZidir()
{
    // Iterating by reference replaces each entry in its own slot, which keeps the stacking order.
    for (std::shared_ptr<NBElement> &child : children()) {
        std::shared_ptr<NBElement> copied = child->copy();
        copied->setParent(shared_from_this());
        child = std::move(copied);
    }
}

void NBPage::pageMoved(bool moved)
{
    NBNotebook *owner = owningNotebook();
    if (!owner)
        return;
    // Calling front() on an empty list is undefined, hence the check before it. The navigator is
    // updated whether or not the page moved.
    if (moved && !owner->children().empty() && owner->children().front().get() == parent().get())
        owner->setNeedCoverPage(true);
    owner->updateNavigator();
}

int32_t NBPage::lockReason() const
{
    // A nonzero section reason wins over the page's own lock, so a locked page in a locked section
    // reports the section's reason.
    if (const NBSection *parentSection = section())
        if (const int32_t reason = parentSection->lockReason())
            return reason;
    return locked() ? kLockReasonPageLocked : kLockReasonNone;
}

QString NBPage::safeName() const
{
    const NBSection *parentSection = section();
    const auto *owner = parentSection ? dynamic_cast<const NBNotebook *>(parentSection->parent().get()) : nullptr;
    const bool notebookLocked = owner && !owner->password().isEmpty() && !owner->passwordUnlocked();
    // Only a password not given hides the name: a notebook that is read-only,
    // a backup or locked by its user shows its pages as they are.
    const int32_t sectionReason = parentSection ? parentSection->lockReason() : kLockReasonNone;
    if (notebookLocked || sectionReason == kLockReasonPassword || sectionReason == kLockReasonSectionPassword)
        return QStringLiteral("<Locked>");
    return NBContainerElement::safeName();
}

bool PageOrContainerLocked(NBElement &page)
{
    if (page.locked())
        return true;
    // A page without a section or notebook gets null from these casts and counts as unlocked
    // unless it is locked itself.
    const auto section = std::dynamic_pointer_cast<NBSection>(page.parent());
    if (section && section->isLocked())
        return true;
    const auto *notebook = dynamic_cast<NBNotebook *>(page.notebook());
    return notebook && notebook->isLocked();
}
