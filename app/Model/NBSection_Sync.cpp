/*
 * Merges a section between the local notebook and the master. A section that one side lacks
 * travels as an archive, one present on both sides takes the newer settings and then merges its
 * pages, and one in conflict is kept as a separate local copy. Copies are made through archive(),
 * so a section locked by its password can't be copied and the call fails.
 */
#include "Model/NBSection.h"

#include "Core/sync.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"

bool NBSection::copySyncElement(NBSyncRecord &from, NBSyncRecord &to)
{
    const std::optional<QString> record = archive();
    if (!record || !to.notebook)
        return false;
    // Created under the same GUID, by which the two sides are matched.
    const std::shared_ptr<NBSection> copy = to.notebook->createSection(guid(), name());
    if (!copy->loadArchive(*record, to.notebook)) {
        to.notebook->deleteSectionCore(copy);
        return false;
    }
    // Set after loading, so that the copy ends with the original's time and neither side looks
    // newer.
    copy->setModificationTime(modificationTime());
    to.section = copy;
    setDirtyForSync();
    (void)from;
    return true;
}

bool NBSection::sync(NBSyncRecord &mine, NBSyncRecord &other)
{
    const auto theirs = std::dynamic_pointer_cast<NBSection>(other.element);
    if (!theirs)
        return false;
    const uint64_t keptTime = modificationTime();
    const bool takeTheirs = modificationTime() < theirs->modificationTime();
    // Equal times keep this side's settings. The collapsed flag and the user's lock are not taken
    // over.
    if (takeTheirs) {
        m_colorIndex = theirs->m_colorIndex;
        m_kolor = theirs->m_kolor;
        m_noPrint = theirs->m_noPrint;
        m_defaultTemplatePath = theirs->m_defaultTemplatePath;
        m_defaultTemplateGuid = theirs->m_defaultTemplateGuid;
        setRemarks(theirs->remarks());
        setDirtyForSync();
    }
    if (!MergeChildren(mine, other, kElementPage))
        return false;
    // Puts back the time from before the merge, which the steps above may have moved.
    if (takeTheirs)
        setModificationTime(keptTime);
    return NBContainerElement::sync(mine, other);
}

int32_t NBSection::resolveConflict(NBSyncRecord &local, NBSyncRecord &master, NBSyncRecord &copyFrom,
                                   int32_t /*conflictType*/)
{
    // Decided by address: copyFrom must be the very record passed as local or master, not a copy
    // of it.
    NBSyncRecord &notCopied = &copyFrom == &local ? master : local;
    const auto original = std::dynamic_pointer_cast<NBSection>(copyFrom.section);
    const std::optional<QString> record = original ? original->archive() : std::nullopt;
    if (!record || !local.notebook || !notCopied.notebook)
        return kSyncActionFailed;
    const QString conflictName = original->conflictName(notCopied.notebook->modifier());
    const std::shared_ptr<NBSection> copy = local.notebook->createSection(QString(), conflictName);
    // Without a notebook named the copy is read under new GUIDs, dated now.
    if (!copy->loadArchive(*record, nullptr)) {
        local.notebook->deleteSectionCore(copy);
        return kSyncActionFailed;
    }
    // Loading took the name from the record, so the conflict name is set again.
    copy->setName(conflictName);
    copy->setDirtyForSync();
    NBNotebookStorage *store = local.notebook->storage();
    for (const std::shared_ptr<NBPage> &page : copy->pages()) {
        page->setConflict(true);
        if (store)
            store->saveElement(page);
    }
    copy->setConflict(true);
    if (store)
        store->saveElement(copy);
    if (!local.notebook->sectionConflictGuids().contains(copy->guid()))
        local.notebook->sectionConflictGuids().append(copy->guid());
    local.conflictFound = true;
    // The original goes when the merge acts on the answer: deleted here.
    return kSyncDeletedThere;
}
