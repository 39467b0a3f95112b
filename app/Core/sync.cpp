#include "Core/sync.h"

#include "Model/NBElement.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookRegistry.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "bwLog.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace {

// The record's child list with positions by GUID, as the union looks up the
// other side's copy of each child.
struct SideChildren {
    NBSyncRecord &record;
    QHash<QString, qsizetype> positions;
    bool exhausted() const { return record.index >= record.count; }
};

void StartSide(NBSyncRecord &record, SideChildren &side)
{
    record.children = record.element ? record.element->children() : std::vector<std::shared_ptr<NBElement>>();
    record.index = 0;
    record.count = record.children.size();
    side.positions.reserve(qsizetype(record.count));
    for (qsizetype i = 0; i < qsizetype(record.count); ++i)
        side.positions.insert(record.children[size_t(i)]->guid(), i);
}

// The local notebook's list of conflict copies of the child's type; none for
// zidir, which make no conflict copies of their own at this level.
QStringList *ConflictListFor(const NBElement &child, NBNotebook *local)
{
    if (!local)
        return nullptr;
    if (child.elementType() == kElementSection)
        return &local->sectionConflictGuids();
    if (child.elementType() == kElementPage)
        return &local->pageConflictGuids();
    return nullptr;
}

class ElementUnion
{
public:
    void add(const QString &guid)
    {
        if (m_members.contains(guid))
            BW_ASSERT_FAILED("Element added to union twice");
        m_members.insert(guid);
        m_list.append(guid);
    }
    bool contains(const QString &guid) const { return m_members.contains(guid); }
    void skipMembers(NBSyncRecord &record) const
    {
        while (record.index < record.count && contains(record.children[record.index]->guid()))
            ++record.index;
    }
    QStringList take() { return std::move(m_list); }

private:
    QStringList m_list;
    QSet<QString> m_members;
};

// Where the record keeps this side's element at the level.
std::shared_ptr<NBElement> *LevelSlot(NBSyncRecord &record)
{
    switch (record.level) {
    case kElementSection:
        return &record.section;
    case kElementPage:
        return &record.page;
    case kElementNote:
        return &record.note;
    default:
        return nullptr;
    }
}

// Hands the element's own record to its notebook's store. Its children were
// merged level by level below it: each one that changed was written there,
// each one copied in was written by the copy, and the others are as stored.
bool SaveInNotebook(NBSyncRecord &record, const std::shared_ptr<NBElement> &element)
{
    if (record.notebook && record.notebook->storage() && element)
        record.notebook->storage()->saveElement(element);
    return true;
}

QStringList ChildGuids(const NBElement &parent)
{
    QStringList guids;
    guids.reserve(qsizetype(parent.children().size()));
    for (const std::shared_ptr<NBElement> &child : parent.children())
        guids.append(child->guid());
    return guids;
}

// Gives the side's parent its merged children: whether its list changed,
// none when the parent refused it. A parent whose list changed is marked
// changed and written; a notebook's own record is written when its file is
// committed.
std::optional<bool> SetMergedChildren(NBSyncRecord &side, const std::shared_ptr<NBElement> &parent,
                                      const QStringList &guids)
{
    const QStringList before = ChildGuids(*parent);
    if (!parent->setSyncChildren(guids, *side.notebook))
        return std::nullopt;
    if (ChildGuids(*parent) == before)
        return false;
    parent->setDirtyForSync();
    if (parent->elementType() != kElementNotebook)
        SaveInNotebook(side, parent);
    return true;
}

void NoteMasterChanged(NBSyncRecord &a, NBSyncRecord &b)
{
    a.masterChanged = true;
    b.masterChanged = true;
}

// An element copied into the master arrives there with this sync, however
// long ago it was made: a copy that last synced before this sync has not
// seen it and must take it as new, one that syncs later must take its
// absence as a deletion. An element counts as there at a sync when it was
// made strictly before it, so the arrival is dated the second before.
void DateArrival(NBSyncRecord &master)
{
    std::shared_ptr<NBElement> *slot = LevelSlot(master);
    if (!slot || !*slot || master.syncTime == 0)
        return;
    (*slot)->setCreationTime(master.syncTime - 1);
    (*slot)->setDirtyForSync();
    SaveInNotebook(master, *slot);
}

bool CopyElement(NBSyncRecord &from, NBSyncRecord &to)
{
    if (!from.element || !from.element->copySyncElement(from, to))
        return false;
    if (!to.isLocal) {
        DateArrival(to);
        NoteMasterChanged(from, to);
    }
    return true;
}

// The receiver takes the giver's content. A section or page that this
// changes in the master, or below which anything changed there, takes the
// sync's time on both sides, which agree on it afterwards. Had it kept its
// time, a copy whose own section or page carries that same time would find
// both the same and never look at what changed inside; and a copy that
// deleted it since its last sync would see no change after that sync and
// delete it without a conflict.
bool TakeContent(NBSyncRecord &receiver, NBSyncRecord &giver)
{
    const std::shared_ptr<NBElement> element = receiver.element;
    if (!element || !giver.element || !element->sync(receiver, giver))
        return false;
    if (!receiver.isLocal)
        NoteMasterChanged(receiver, giver);
    const bool container = element->elementType() == kElementSection || element->elementType() == kElementPage;
    if (!container || !receiver.masterChanged || receiver.syncTime == 0)
        return SaveInNotebook(receiver, element);
    for (NBSyncRecord *side : {&receiver, &giver}) {
        side->element->setModificationTime(side->syncTime);
        side->element->setDirtyForSync();
        SaveInNotebook(*side, side->element);
    }
    return true;
}

bool DeleteElement(NBSyncRecord &a, NBSyncRecord &b, QStringList &elementUnion, qsizetype &index)
{
    if (!a.isLocal)
        NoteMasterChanged(a, b);
    elementUnion.removeAt(index);
    --index;
    if (b.element)
        b.element->setDirtyForSync();
    const std::shared_ptr<NBElement> element = a.element;
    NBNotebook *notebook = a.notebook;
    if (!notebook)
        return false;
    switch (a.level) {
    case kElementSection:
        notebook->deleteSectionCore(std::static_pointer_cast<NBSection>(element));
        notebook->setDirtyForSync();
        break;
    case kElementPage:
        if (auto section = std::dynamic_pointer_cast<NBSection>(a.section ? a.section : element->parent())) {
            section->deletePage(std::static_pointer_cast<NBPage>(element));
            section->setDirtyForSync();
        }
        break;
    default:
        // A note leaves its page through the children list the level sets.
        notebook->removeElementTree(element);
        break;
    }
    return true;
}

// After the union: both sides' parents of the level, for its children lists.
struct LevelParents {
    std::shared_ptr<NBElement> a;
    std::shared_ptr<NBElement> b;
};

// Every notebook keeps a section and every section a page: an empty level
// gets an "Untitled" one on both sides, under one GUID.
bool AddUntitledElement(NBSyncRecord &a, NBSyncRecord &b, const LevelParents &parents, QStringList &elementUnion)
{
    const QString name = QStringLiteral("Untitled");
    if (a.level == kElementPage) {
        auto sectionA = std::dynamic_pointer_cast<NBSection>(parents.a);
        auto sectionB = std::dynamic_pointer_cast<NBSection>(parents.b);
        if (!sectionA || !sectionB)
            return false;
        const std::shared_ptr<NBPage> page = sectionA->createPage(QString(), name, true);
        page->setDefaultOptions();
        sectionB->createPage(page->guid(), name, true)->setDefaultOptions();
        elementUnion.append(page->guid());
    } else if (a.level == kElementSection) {
        if (!a.notebook || !b.notebook)
            return false;
        const std::shared_ptr<NBSection> section = a.notebook->createSection(QString(), name);
        b.notebook->createSection(section->guid(), name);
        elementUnion.append(section->guid());
    }
    return true;
}

} // namespace

QStringList CreateElementUnion(NBSyncRecord &a, NBSyncRecord &b)
{
    SideChildren sideA{a, {}};
    SideChildren sideB{b, {}};
    StartSide(a, sideA);
    StartSide(b, sideB);
    NBNotebook *local = a.isLocal ? a.notebook : b.notebook;
    ElementUnion elementUnion;
    SideChildren *current = a.count > 0 ? &sideA : &sideB;
    SideChildren *opposite = current == &sideA ? &sideB : &sideA;
    while (!sideA.exhausted() || !sideB.exhausted()) {
        if (current->exhausted())
            std::swap(current, opposite);
        NBSyncRecord &mine = current->record;
        NBSyncRecord &theirs = opposite->record;
        const std::shared_ptr<NBElement> &child = mine.children[mine.index];
        if (child->conflict()) {
            // Conflict copies stay on the local side and never join the union.
            ++mine.index;
            if (QStringList *list = ConflictListFor(*child, local); list && !list->contains(child->guid()))
                list->append(child->guid());
            continue;
        }
        const QString &guid = child->guid();
        const auto found = opposite->positions.constFind(guid);
        if (found == opposite->positions.cend()) {
            elementUnion.add(guid);
        } else if (uint64_t(*found) == theirs.index) {
            ++theirs.index;
            elementUnion.skipMembers(theirs);
            elementUnion.add(guid);
        } else {
            const uint64_t mineTime = child->modificationTime();
            const uint64_t theirTime = theirs.children[size_t(*found)]->modificationTime();
            if (mineTime > theirTime || (mineTime == theirTime && uint64_t(*found) < theirs.index))
                elementUnion.add(guid);
        }
        ++mine.index;
        elementUnion.skipMembers(mine);
        if (!opposite->exhausted())
            std::swap(current, opposite);
    }
    return elementUnion.take();
}

bool SyncOneLevel(NBSyncRecord &a, NBSyncRecord &b, QStringList &elementUnion)
{
    const LevelParents parents{a.element, b.element};
    QHash<QString, std::shared_ptr<NBElement>> childrenA;
    QHash<QString, std::shared_ptr<NBElement>> childrenB;
    for (const std::shared_ptr<NBElement> &child : a.children)
        childrenA.insert(child->guid(), child);
    for (const std::shared_ptr<NBElement> &child : b.children)
        childrenB.insert(child->guid(), child);

    NBSyncRecord copyA = a;
    NBSyncRecord copyB = b;
    for (qsizetype index = 0; index < elementUnion.size(); ++index) {
        const QString guid = elementUnion.at(index);
        copyA.guid = guid;
        copyB.guid = guid;
        copyA.element = childrenA.value(guid);
        copyB.element = childrenB.value(guid);
        std::shared_ptr<NBElement> *slotA = LevelSlot(copyA);
        std::shared_ptr<NBElement> *slotB = LevelSlot(copyB);
        if (!slotA || !slotB) {
            BW_ASSERT_FAILED("Unknown element type being synced");
            return false;
        }
        *slotA = copyA.element;
        *slotB = copyB.element;
        for (NBSyncRecord *copy : {&copyA, &copyB}) {
            copy->conflictFound = false;
            copy->masterChanged = false;
        }
        const bool merged = copyA.element ? SyncOneElement(copyA, copyB, elementUnion, index)
                                          : SyncOneElement(copyB, copyA, elementUnion, index);
        a.conflictFound = a.conflictFound || copyA.conflictFound;
        b.conflictFound = b.conflictFound || copyB.conflictFound;
        a.masterChanged = a.masterChanged || copyA.masterChanged;
        b.masterChanged = b.masterChanged || copyB.masterChanged;
        if (!merged)
            return false;
    }
    if (elementUnion.isEmpty()) {
        if (!AddUntitledElement(a, b, parents, elementUnion))
            return false;
        NoteMasterChanged(a, b);
    }

    NBSyncRecord &local = a.isLocal ? a : b;
    NBSyncRecord &master = a.isLocal ? b : a;
    const std::shared_ptr<NBElement> &localParent = a.isLocal ? parents.a : parents.b;
    const std::shared_ptr<NBElement> &masterParent = a.isLocal ? parents.b : parents.a;
    if (!localParent || !masterParent || !local.notebook || !master.notebook)
        return false;
    const std::optional<bool> masterListChanged = SetMergedChildren(master, masterParent, elementUnion);
    if (!masterListChanged)
        return false;
    if (*masterListChanged)
        NoteMasterChanged(a, b);
    // The notebook's lists hold the conflict copies of the whole sync: of
    // them, this parent keeps its own.
    const QStringList *conflicts = nullptr;
    if (localParent->elementType() == kElementNotebook)
        conflicts = &local.notebook->sectionConflictGuids();
    else if (localParent->elementType() == kElementSection)
        conflicts = &local.notebook->pageConflictGuids();
    QStringList localChildren = elementUnion;
    if (conflicts) {
        const QStringList current = ChildGuids(*localParent);
        for (const QString &guid : *conflicts)
            if (current.contains(guid))
                localChildren.append(guid);
    }
    return SetMergedChildren(local, localParent, localChildren).has_value();
}

bool SyncOneElement(NBSyncRecord &a, NBSyncRecord &b, QStringList &elementUnion, qsizetype &index)
{
    const std::shared_ptr<NBElement> elementA = a.element;
    const std::shared_ptr<NBElement> elementB = b.element;
    int32_t code = 0;
    if (elementB && elementA->modificationTime() >= elementB->modificationTime()) {
        code = elementB->compare(elementA.get(), b.lastSync);
        if (code == kSyncSame)
            return true;
        if (code == kSyncOtherNewer)
            return TakeContent(b, a);
    } else {
        code = elementA->compare(elementB.get(), a.lastSync);
    }
    if (code == kSyncConflict)
        code = elementA->resolveConflict(a, b);
    switch (code) {
    case 0:
        return CopyElement(b, a);
    case 1:
        return CopyElement(a, b);
    case kSyncDeletedThere:
        return DeleteElement(a, b, elementUnion, index);
    case kSyncSame:
        return true;
    case kSyncActionFailed:
        return false;
    case kSyncOtherNewer:
        return TakeContent(a, b);
    case kSyncThisNewer:
        return TakeContent(b, a);
    default:
        BW_ASSERT_FAILED("Unknown comparison result");
        return false;
    }
}

bool MergeChildren(NBSyncRecord &a, NBSyncRecord &b, int32_t level)
{
    // The level below works on records of its own: the caller's stay set for
    // the elements that follow at its own level. Conflicts found come back up.
    NBSyncRecord lowerA = a;
    NBSyncRecord lowerB = b;
    for (NBSyncRecord *record : {&lowerA, &lowerB}) {
        record->level = level;
        record->conflictPage.reset();
        record->conflictFound = false;
        record->masterChanged = false;
    }
    QStringList elementUnion = CreateElementUnion(lowerA, lowerB);
    const bool merged = SyncOneLevel(lowerA, lowerB, elementUnion);
    a.conflictFound = a.conflictFound || lowerA.conflictFound;
    b.conflictFound = b.conflictFound || lowerB.conflictFound;
    a.masterChanged = a.masterChanged || lowerA.masterChanged;
    b.masterChanged = b.masterChanged || lowerB.masterChanged;
    return merged;
}
