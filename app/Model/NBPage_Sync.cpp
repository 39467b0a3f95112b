#include "Model/NBPage.h"

#include "Core/sync.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Model/NBSection.h"
#include "Model/NBTitleNote.h"

namespace {

// This page takes the other's background picture: a copy of its contents
// kept in this notebook under the same GUID, or none when the other has none.
bool TakeBackgroundPicture(NBPage &page, NBPage &theirs, NBNotebook *notebook)
{
    if (page.backgroundGuid() == theirs.backgroundGuid())
        return true;
    if (theirs.backgroundGuid().isEmpty()) {
        page.setBackground(QString(), QString());
        return true;
    }
    const auto picture = std::dynamic_pointer_cast<NBFileRef>(theirs.backgroundFileRef());
    const std::optional<QByteArray> bytes = picture ? picture->copyFileContents(nullptr) : std::nullopt;
    if (!bytes || !notebook)
        return false;
    if (!notebook->elementForGuid(theirs.backgroundGuid(), kElementFileRef) &&
        !notebook->addImageFileRef(theirs.backgroundGuid(), *bytes, picture->extension()))
        return false;
    page.setBackground(theirs.backgroundGuid(), theirs.backgroundFile());
    return true;
}

} // namespace

bool NBPage::copySyncElement(NBSyncRecord &from, NBSyncRecord &to)
{
    (void)from;
    const auto section = std::dynamic_pointer_cast<NBSection>(to.section);
    const std::optional<QString> record = archive();
    if (!section || !record)
        return false;
    const std::shared_ptr<NBPage> copy = section->createPage(guid(), name(), true);
    if (!copy->loadArchive(*record, to.notebook, kArchiveSourceNotebook)) {
        section->deletePage(copy);
        return false;
    }
    copy->setModificationTime(modificationTime());
    to.page = copy;
    setDirtyForSync();
    return true;
}

bool NBPage::sync(NBSyncRecord &mine, NBSyncRecord &other)
{
    const auto theirs = std::dynamic_pointer_cast<NBPage>(other.element);
    if (!theirs)
        return false;
    const uint64_t keptTime = modificationTime();
    const bool takeTheirs = modificationTime() < theirs->modificationTime();
    if (takeTheirs) {
        m_size = theirs->m_size;
        m_scrollPosition = theirs->m_scrollPosition;
        m_zoomValue = theirs->m_zoomValue;
        m_lastTextX = theirs->m_lastTextX;
        m_indent = theirs->m_indent;
        m_snapToGrid = theirs->m_snapToGrid;
        m_alignTextToGrid = theirs->m_alignTextToGrid;
        NBElement::setLocked(theirs->locked());
        m_ruleLine = theirs->m_ruleLine;
        m_backgroundOpacity = theirs->m_backgroundOpacity;
        m_backgroundScaling = theirs->m_backgroundScaling;
        m_tileBackground = theirs->m_tileBackground;
        m_backgroundFromTemplate = theirs->m_backgroundFromTemplate;
        m_noPrint = theirs->m_noPrint;
        setRemarks(theirs->remarks());
        m_backgroundKolor = theirs->m_backgroundKolor;
        m_pageBreaks.layoutIsValid = false;
        if (!TakeBackgroundPicture(*this, *theirs, mine.notebook))
            return false;
        // Two different title notes: the merge brings the other's in place of this one's.
        const std::shared_ptr<NBNote> title = titleNote();
        const std::shared_ptr<NBNote> theirTitle = theirs->titleNote();
        if (title && theirTitle && title->guid() != theirTitle->guid())
            deleteNote(title);
        setDirtyForSync();
    }
    if (!MergeChildren(mine, other, kElementNote))
        return false;
    if (takeTheirs)
        setModificationTime(keptTime);
    return NBContainerElement::sync(mine, other);
}

int32_t NBPage::resolveConflict(NBSyncRecord &local, NBSyncRecord &master, NBSyncRecord &copyFrom,
                                int32_t /*conflictType*/)
{
    NBSyncRecord &notCopied = &copyFrom == &local ? master : local;
    const auto original = std::dynamic_pointer_cast<NBPage>(copyFrom.page);
    const auto section = std::dynamic_pointer_cast<NBSection>(local.section);
    const auto otherSection = std::dynamic_pointer_cast<NBContainerElement>(notCopied.section);
    const std::optional<QString> record = original ? original->archive() : std::nullopt;
    if (!record || !section || !local.notebook)
        return kSyncActionFailed;
    const QString conflictName = original->conflictName(otherSection ? otherSection->modifier() : QString());
    const std::shared_ptr<NBPage> copy = section->createPage(QString(), conflictName, true);
    // Without a notebook named the copy is read under new GUIDs, dated now.
    if (!copy->loadArchive(*record, nullptr, kArchiveSourceConflict)) {
        section->deletePage(copy);
        return kSyncActionFailed;
    }
    copy->setName(conflictName);
    copy->setConflict(true);
    copy->setDirtyForSync();
    if (auto title = std::dynamic_pointer_cast<NBTitleNote>(copy->titleNote()))
        if (const std::optional<QString> lumx = NewTitleLumx(conflictName))
            title->setLumx(*lumx);
    copy->saveAll(local.notebook);
    if (!local.notebook->pageConflictGuids().contains(copy->guid()))
        local.notebook->pageConflictGuids().append(copy->guid());
    local.conflictFound = true;
    // The original goes when the merge acts on the answer: deleted here.
    return kSyncDeletedThere;
}
