#include "Model/NBNotebook.h"

#include "BWXmlDecoder.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBMediaNote.h"
#include "Model/NBTextUndo.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <algorithm>
#include <utility>

// The notebook is the delegate of its undo stack: it opens, joins, performs,
// names and frees the element steps described in NBUndo.h.
//
// Undoing restores zidir first, then pages, sections and the notebook, so
// that a container's "children" find every child it lists. Each record read
// back first leaves the element's present record in the reverse step. Every
// element restored is saved only once all are restored: an element made
// again has no parent until its container has been read.

namespace {

// What SetUndoSingle and SetUndoMultiple hand through the stack.
struct UndoContext {
    const QStringList &guids;
};

UndoItem &ItemOf(void *data)
{
    return *static_cast<UndoItem *>(data);
}

const UndoContext &ContextOf(uint64_t context)
{
    return *reinterpret_cast<const UndoContext *>(static_cast<uintptr_t>(context));
}

} // namespace

// The state of one undo or redo while its records are read back.
struct NBNotebook::UndoRestore {
    NBUndoArchives reverse;  // the present records: the step's reverse
    QString focusGuid;       // the container to show
    int32_t focusType = 0;
    QString layoutPage;
    QString noteGuid;        // the note restored last
    std::vector<std::shared_ptr<NBElement>> restored;
};

bool NBNotebook::unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *)
{
    return loadFromXml(decoder);
}

void NBNotebook::makeUndoManager()
{
    m_undoManager = std::make_unique<BWUndoManager>();
    m_undoManager->setDelegate(this);
    m_undoManager->setBufferSize(kUndoItemSize);
    m_undoManager->setCapacity(kUndoStepCapacity);
}

bool NBNotebook::setUndo(int64_t undoID, int32_t action, int32_t descriptor, const QStringList &guids)
{
    if (!m_undoManager || guids.isEmpty())
        return false;
    // A later change of the gesture whose step is open: recorded already.
    if (joinsOpenUndoStep(undoID))
        return true;
    setPendingUndoID(undoID);
    if (m_pendingUndoName != kNoPendingUndoName) {
        descriptor = m_pendingUndoName;
        m_pendingUndoName = kNoPendingUndoName;
    }
    const UndoContext context{guids};
    return m_undoManager->setUndoAction(action, descriptor, reinterpret_cast<uintptr_t>(&context));
}

bool NBNotebook::joinsOpenUndoStep(int64_t undoID) const
{
    return undoID != NIL_UNDO_ID && uint32_t(undoID) == m_currentUndoID && uint32_t(undoID) == m_pendingUndoID;
}

void NBNotebook::popUndo()
{
    if (m_undoManager && m_undoManager->isUndoAvailable())
        m_undoManager->popUndo();
}

void NBNotebook::registerUndoGuid(const QString &guid)
{
    void *data = m_undoManager ? m_undoManager->dataForCurrentUndoAction(nullptr, nullptr) : nullptr;
    BW_ASSERT(data && ItemOf(data).state, "No undo step to register with", return);
    QStringList &guidRegister = ItemOf(data).state->guidRegister;
    guidRegister.removeAll(guid);
    guidRegister.prepend(guid);
}

std::optional<QString> NBNotebook::registeredUndoGuid(int32_t *descriptor)
{
    void *data = m_undoManager ? m_undoManager->dataForCurrentUndoAction(nullptr, descriptor) : nullptr;
    if (!data || !ItemOf(data).state || ItemOf(data).state->guidRegister.isEmpty())
        return std::nullopt;
    return ItemOf(data).state->guidRegister.first();
}

bool NBNotebook::shouldNormalizeBeforeUndo(const QStringList &guids, std::shared_ptr<NBElement> *page)
{
    bool normalize = false;
    for (const QString &guid : guids) {
        const std::shared_ptr<NBElement> element = elementForGuid(guid, 0);
        if (!element)
            continue;
        switch (element->elementType()) {
        case kElementNotebook:
        case kElementSection:
            normalize = true;
            break;
        case kElementPage:
            *page = element;
            break;
        case kElementNote:
            if (!*page)
                *page = element->parent();
            break;
        default:
            break;
        }
    }
    return normalize;
}

// ---------------------------------------------------------------------------
// Opening a step.

bool NBNotebook::setUndoAction(int32_t action, int32_t descriptor, void *data, uint64_t context)
{
    const UndoContext &request = ContextOf(context);
    setModificationTime(CurrentElementTime());
    m_currentUndoID = m_pendingUndoID == uint32_t(NIL_UNDO_ID) ? m_currentUndoID + 1 : m_pendingUndoID;
    m_pendingUndoName = kNoPendingUndoName;

    auto step = std::make_unique<NBUndoStepState>();
    step->pageGuid = m_windowController ? m_windowController->shownPageGuid() : QString();
    step->guidRegister = request.guids;
    step->archives.undoRoot = request.guids.first();
    for (const QString &guid : request.guids) {
        const std::shared_ptr<NBElement> element = elementForGuid(guid, 0);
        if (!element) {
            LogString(QStringLiteral("Undo element %1 not found").arg(guid));
            return false;
        }
        if (!archiveElementForUndo(*element, *step, action))
            return false;
    }
    ItemOf(data) = UndoItem{m_currentUndoID, action, descriptor, -1, -1, step.release()};
    m_undoGroupingAllowed = true;
    NoteUndoModified(*this);
    return true;
}

bool NBNotebook::archiveElementForUndo(NBElement &element, NBUndoStepState &step, int32_t action)
{
    storeUndoRecord(element, step.archives);
    element.setDirty(true);
    const std::shared_ptr<NBElement> parent = element.parent();
    switch (action) {
    case kUndoWithParentAndTree:
        if (parent)
            storeUndoRecord(*parent, step.archives);
        archiveChildrenForUndo(element.children(), step.archives, true, &step.guidRegister);
        break;
    case kUndoWithParent:
        if (parent)
            storeUndoRecord(*parent, step.archives);
        break;
    case kUndoWithChildren:
        archiveChildrenForUndo(element.children(), step.archives, false, &step.guidRegister);
        break;
    default:
        break;
    }
    // A change on the first page changes the cover preview.
    QString pageGuid;
    if (element.elementType() == kElementPage) {
        pageGuid = element.guid();
    } else if (element.elementType() == kElementNote && parent) {
        pageGuid = parent->guid();
        if (action != kUndoWithParent)
            storeUndoRecord(*parent, step.archives);
    }
    if (!pageGuid.isEmpty() && !m_needCoverPage)
        m_needCoverPage = pageGuid == firstPageGuid();
    return true;
}

void NBNotebook::storeUndoRecord(NBElement &element, NBUndoArchives &archives)
{
    if (archives.contains(element.elementType(), element.guid()))
        return;
    if (const std::optional<QString> record = element.archiveForUndo())
        archives.insert(element.elementType(), element.guid(), *record);
}

void NBNotebook::archiveChildrenForUndo(const std::vector<std::shared_ptr<NBElement>> &children,
                                        NBUndoArchives &archives, bool deeper, QStringList *guidRegister)
{
    for (const std::shared_ptr<NBElement> &child : children) {
        storeUndoRecord(*child, archives);
        if (guidRegister && !guidRegister->contains(child->guid()))
            guidRegister->append(child->guid());
        if (deeper && child->elementType() != kElementNote)
            archiveChildrenForUndo(child->children(), archives, true, guidRegister);
    }
}

// Element changes of one gesture join its step; a text edit joins a text
// step when the text's own rule says so (NBTextUndo.h), never an element step.
bool NBNotebook::coalesceUndoAction(int32_t action, int32_t descriptor, void *data, uint64_t context)
{
    std::shared_ptr<NBElement> page;
    if (shouldNormalizeBeforeUndo(ContextOf(context).guids, &page) && m_windowController)
        m_windowController->normalize(true);
    const bool textEdit = action < kUndoElement;
    if ((textEdit && m_pendingUndoID == uint32_t(NIL_UNDO_ID)) || !m_undoGroupingAllowed ||
        m_undoManager->isRedoAvailable())
        return false;
    // The stack asks only when the top step has the same action: a text step.
    if (textEdit)
        return ShouldCoalesceUndoActions(this, action, descriptor);
    return ItemOf(data).undoID == m_pendingUndoID;
}

// ---------------------------------------------------------------------------
// Undoing and redoing.

bool NBNotebook::undoOrRedo(int32_t *, int32_t descriptor, void *data, bool isRedo)
{
    UndoItem &item = ItemOf(data);
    BW_ASSERT(item.state, "Undo step without records", return false);
    setModificationTime(CurrentElementTime());
    m_undoInProgress = true;
    ++m_currentUndoID;
    m_lastUndoSucceeded = restoreStep(item, descriptor, isRedo);
    m_undoDropped.clear();
    m_undoInProgress = false;
    return m_lastUndoSucceeded;
}

bool NBNotebook::restoreStep(UndoItem &item, int32_t descriptor, bool isRedo)
{
    NBUndoStepState &step = *item.state;
    UndoRestore restore;
    restore.reverse.undoRoot = step.archives.undoRoot;

    // Elements made during the step have no record yet: their present one
    // carries them into the reverse step.
    for (const QString &guid : std::as_const(step.guidRegister))
        if (const std::shared_ptr<NBElement> element = elementForGuid(guid, 0))
            storeUndoRecord(*element, step.archives);

    QString renamedGuid;
    for (const int32_t type : {kElementNote, kElementPage, kElementSection, kElementNotebook}) {
        const auto records = step.archives.records.find(type);
        if (records == step.archives.records.end())
            continue;
        for (auto record = records->second.cbegin(); record != records->second.cend(); ++record) {
            if (!undoElement(record.key(), type, record.value(), restore))
                return false;
            const bool renames = (type == kElementPage && (descriptor == kUndoNamePageTitle ||
                                                           descriptor == kUndoNameConvertConflictPage)) ||
                                 (type == kElementSection && descriptor == kUndoNameRenameSection);
            if (renames && renamedGuid.isEmpty())
                renamedGuid = record.key();
        }
    }
    removeDroppedAfterUndo();
    // What the step took out again is not written back. What it brought back
    // uses its file references again, which the next commit must see.
    for (const std::shared_ptr<NBElement> &element : restore.restored)
        if (element->parent() && elementForGuid(element->guid(), 0) == element) {
            fileRefsUseMayHaveChanged(*element);
            if (m_storage)
                m_storage->saveElement(element);
        }

    step.archives = std::move(restore.reverse);
    platform::Center().postNotification(QStringLiteral("hfquilo.notebookUndo"), this);

    const bool textEdit = item.action < kUndoElement;
    if (!restore.focusGuid.isEmpty()) {
        if (textEdit && !restore.noteGuid.isEmpty())
            if (const std::shared_ptr<NBElement> note = elementForGuid(restore.noteGuid, kElementNote))
                step.pageGuid = note->parentGuid();
        const std::shared_ptr<NBElement> root = elementForGuid(step.archives.undoRoot, 0);
        const bool rootIsNote = root && root->elementType() == kElementNote;
        if (m_windowController)
            m_windowController->reloadPage(step.pageGuid, rootIsNote);
        if (textEdit)
            SelectTextAfterUndo(*this, restore.noteGuid, item.selectionStart,
                                isRedo ? item.selectionStart : item.selectionEnd);
    }

    NoteUndoModified(*this);
    platform::Center().enqueueNotification(QStringLiteral("hfquilo.undo"), this);
    if (m_windowController) {
        const QString shown = m_windowController->shownPageGuid();
        platform::Center().enqueueNotification(QStringLiteral("hfquilo.pageChange"), m_windowController,
                                               {{QStringLiteral("page"), shown}});
        if (!renamedGuid.isEmpty())
            platform::Center().postNotification(QStringLiteral("hfquilo.itemRename"), m_windowController,
                                                {{QStringLiteral("renamedItem"), renamedGuid}});
        else
            platform::Center().postNotification(QStringLiteral("hfquilo.updateNavigator"), m_windowController,
                                                {{QStringLiteral("strong"), true}});
    }

    if (descriptor == kUndoNameLockNotebook) {
        setLockOnOpen();
        if (m_windowController)
            m_windowController->reloadPage(m_windowController->shownPageGuid(), true);
    } else if (descriptor == kUndoNameLockSection && m_windowController) {
        m_windowController->reloadPage(m_windowController->shownPageGuid(), true);
    }
    return true;
}

namespace {

// A recording or playback of a note that left must not outlive it; the
// coordinator then finds the note gone and keeps nothing of it.
void StopMediaIn(const NBElement &element)
{
    for (const std::shared_ptr<NBElement> &child : element.children())
        StopMediaIn(*child);
    if (dynamic_cast<const NBVideoNote *>(&element) && RecordingHost())
        RecordingHost()->stopVideoForNote(element.guid());
}

} // namespace

// A child no container lists any more leaves with its subtree: a page
// dropped from its section takes its zidir along, while a page moved back to
// another section stays with it.
void NBNotebook::removeDroppedAfterUndo()
{
    for (const std::shared_ptr<NBElement> &dropped : std::exchange(m_undoDropped, {})) {
        const std::shared_ptr<NBElement> holder = dropped->parent();
        if (holder && std::find(holder->children().begin(), holder->children().end(), dropped) !=
                          holder->children().end())
            continue;
        removeElementTree(dropped);
        StopMediaIn(*dropped);
    }
}

bool NBNotebook::undoElement(const QString &guid, int32_t type, const QString &record, UndoRestore &restore)
{
    const QString instance = matchingGuidFromVault(guid);
    const std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(record);
    if (decoder)
        decoder->setKeyDecoder(NotebookKeyTable());
    if (!decoder || !decoder->getNextTag()) {
        LogString(QStringLiteral("Undo record of %1 does not start").arg(guid));
        return false;
    }

    std::shared_ptr<NBElement> element = elementForGuid(instance, 0);
    if (element) {
        const std::optional<QString> present = element->archiveForUndo();
        if (!present)
            return false;
        if (!restore.reverse.contains(type, instance))
            restore.reverse.insert(type, instance, *present);
    } else {
        if (type != kElementSection && type != kElementPage && type != kElementNote) {
            LogString("Unknown element type");
            return true;
        }
        NBUndoElementMaker *maker = UndoElementMaker();
        element = maker ? maker->makeElement(type, instance, *decoder) : nullptr;
        if (!element || !registerElement(element)) {
            LogString(QStringLiteral("Undo can't make element %1").arg(guid));
            return false;
        }
    }

    element->setDefaults();
    if (!element->unarchiveFromUndo(*decoder, this))
        return false;

    // The container to show afterwards: the highest one restored, or the
    // one above two of the same kind.
    const bool isNote = type == kElementNote;
    if (isNote)
        restore.noteGuid = instance;
    const QString focus = isNote ? element->parentGuid() : instance;
    const int32_t focusType = isNote ? int32_t(kElementPage) : type;
    if (restore.focusGuid.isEmpty() || type < kElementPage) {
        restore.focusGuid = focus;
        restore.focusType = focusType;
    } else if (type == restore.focusType && instance != restore.focusGuid) {
        const std::shared_ptr<NBElement> current = elementForGuid(restore.focusGuid, 0);
        restore.focusGuid = current ? current->parentGuid() : QString();
        restore.focusType = restore.focusType - 1;
    }
    if (isNote && restore.layoutPage.isEmpty())
        restore.layoutPage = element->parentGuid();

    // Dirty for saving, yet not stamped as a new edit: what is read back
    // keeps the times of its record, so an undone deletion is the same bytes.
    element->NBElement::setDirty(true);
    if (type != kElementNotebook)
        restore.restored.push_back(element);
    return true;
}

QString NBNotebook::undoActionName(int32_t descriptor, const void *)
{
    return UndoName(descriptor);
}

void NBNotebook::freeUndoAction(int32_t, int32_t, void *data, bool)
{
    UndoItem &item = ItemOf(data);
    delete item.state;
    item = UndoItem{0, 0, 0, 0, 0, nullptr};
}

void NBNotebook::didPopUndoAction(int32_t, int32_t, void *)
{
    NoteUndoModified(*this);
}
