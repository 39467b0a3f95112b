/*
 * Brings the copies of a note in two notebooks into line and settles conflicts between them. A
 * note travels as an XML archive: archiveForSync writes it, copySyncElement loads it into the
 * other notebook's page, and sync reads a newer one over the note itself. resolveConflict lets the
 * newer copy win where it can; otherwise it puts a copy on a conflict page and, when both sides
 * have the note, replaces the local one with the master's. The sync records carry the notebooks,
 * pages and notes through these calls and hold the conflict page, so that later conflicts reuse
 * it.
 */
#include "Model/NBNote.h"

#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/internalLink.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBArchiveRecord.h"
#include "Model/NBEngineHost.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBSection.h"
#include "Model/NBTitleNote.h"
#include "bwLog.h"

namespace {

// The conflict page that collects, during one sync, the local copies of the
// page's zidir that could not simply be replaced: at the end of the local
// section, named for the master page's last modifier, with a title and a
// link back to the original page.
std::shared_ptr<NBPage> MakeConflictPage(NBSyncRecord &local, NBSyncRecord &master)
{
    const auto section = std::dynamic_pointer_cast<NBSection>(local.section);
    const auto localPage = std::dynamic_pointer_cast<NBPage>(local.page);
    const auto masterPage = std::dynamic_pointer_cast<NBContainerElement>(master.page);
    if (!section || !localPage || !local.notebook)
        return nullptr;
    if (!master.notebook || !master.notebook->isMaster())
        BW_ASSERT_FAILED("Local and master mixed up");
    const QString name = localPage->conflictName(masterPage ? masterPage->modifier() : QString());
    const std::shared_ptr<NBPage> page = section->createPage(QString(), name, true);
    page->setConflict(true);
    std::vector<std::shared_ptr<NBElement>> made;
    if (auto title = std::dynamic_pointer_cast<NBTitleNote>(page->createNote(QString(), kNoteTypeTitle))) {
        if (const std::optional<QString> lumx = NewTitleLumx(name))
            title->setLumx(*lumx);
        made.push_back(title);
    }
    if (auto link = std::dynamic_pointer_cast<NBLinkNote>(page->createNote(QString(), kNoteTypeLink))) {
        if (const std::optional<QString> address = NewLinkToElement(*localPage))
            link->setUrl(*address);
        link->setDisplayText(QStringLiteral("Original page"));
        link->setFrame(QRectF(45, 108, 0, 0));
        made.push_back(link);
    }
    // Contents are saved before what holds them: the notes, then the page, then the section that
    // gained the page.
    if (NBNotebookStorage *store = local.notebook->storage()) {
        for (const std::shared_ptr<NBElement> &note : made)
            store->saveElement(note);
        store->saveElement(page);
        store->saveElement(section);
    }
    if (!local.notebook->pageConflictGuids().contains(page->guid()))
        local.notebook->pageConflictGuids().append(page->guid());
    local.conflictFound = true;
    return page;
}

// Puts a copy of the note, under a new GUID, below what the conflict page holds.
bool PlaceOnConflictPage(NBNote &note, NBPage &conflictPage, NBNotebook *notebook)
{
    const auto copy = std::static_pointer_cast<NBNote>(note.copy());
    const QRectF frame = note.frame();
    // The copy goes 12 below the present contents, so copies placed one after another do not
    // overlap: contents 300 high put it at 312. Only the size is kept from the original frame.
    copy->setFrame(QRectF(QPointF(45, conflictPage.sizeOfZidir().height() + 12), frame.size()));
    const std::optional<QString> archive = copy->archiveForSync(notebook, true);
    // The count is compared because a load may succeed without adding a note; the last child is
    // the new copy only if the number has grown.
    const size_t before = conflictPage.children().size();
    if (!archive || !conflictPage.loadZidirFromArchive(*archive, nullptr) ||
        conflictPage.children().size() <= before)
        return false;
    const std::shared_ptr<NBElement> placed = conflictPage.children().back();
    placed->setConflict(true);
    placed->setDirtyForSync();
    if (NBNotebookStorage *store = notebook ? notebook->storage() : nullptr)
        store->saveElement(placed);
    return true;
}

} // namespace

std::optional<QString> NBNote::archiveForSync(NBNotebook *notebook, bool forConflict)
{
    // The scope has to last until the record is written, as it sets the notebook that images are
    // taken from.
    const NBImageSourceScope images(notebook);
    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, notebook, kSaveModeZidirArchive, true);
    saveInfo.archiveForm = true;
    saveInfo.conflictCopy = forConflict;
    BWXmlEncoder encoder;
    // shared_from_this requires that the note is already owned by a shared pointer.
    if (!WriteArchiveRecord(encoder, saveInfo, {shared_from_this()}))
        return std::nullopt;
    return encoder.xml();
}

bool NBNote::copySyncElement(NBSyncRecord &from, NBSyncRecord &to)
{
    const auto page = std::dynamic_pointer_cast<NBPage>(to.page);
    const std::optional<QString> archive = archiveForSync(from.notebook, false);
    if (!page || !archive || !to.notebook)
        return false;
    const NBImageSourceScope images(to.notebook);
    if (!page->loadZidirFromArchive(*archive, to.notebook))
        return false;
    // The copy keeps this note's GUID, which is how it is found in the other notebook.
    const std::shared_ptr<NBElement> copy = to.notebook->elementForGuid(guid(), kElementNote);
    if (!copy)
        return false;
    to.note = copy;
    // The copy takes the original's time, so that the next comparison finds the two equal and not
    // the copy newer.
    copy->setModificationTime(modificationTime());
    copy->setDirtyForSync();
    return true;
}

bool NBNote::sync(NBSyncRecord &mine, NBSyncRecord &other)
{
    const auto theirs = std::dynamic_pointer_cast<NBNote>(other.note ? other.note : other.element);
    // Only a strictly newer note is read in. On equal times this one stays as it is, and just the
    // base class's part of the sync runs.
    if (!theirs || modificationTime() >= theirs->modificationTime())
        return NBElement::sync(mine, other);
    const std::optional<QString> archive = theirs->archiveForSync(other.notebook, false);
    if (!archive || !mine.notebook)
        return false;
    const NBImageSourceScope images(mine.notebook);
    const bool read = ReadArchive(*archive, *this, mine.notebook, kArchiveSourceNotebook, kNBKeyNote,
                                  [this](BWXmlDecoder &decoder, OpenInfo &openInfo) {
                                      // Defaults come first, so that a value the archive does not
                                      // mention does not linger from the old state.
                                      setDefaults();
                                      const bool loaded = loadFromXml(decoder, openInfo);
                                      setDirtyForSync();
                                      return loaded;
                                  });
    if (!read)
        return false;
    if (auto page = std::dynamic_pointer_cast<NBPage>(mine.page))
        page->enforceBackground();
    return NBElement::sync(mine, other);
}

bool NBNote::seriousConflictWith(NBNote &other, uint64_t /*lastSync*/)
{
    const auto *mine = dynamic_cast<const NBFileRef *>(fileRef().get());
    const auto *theirs = dynamic_cast<const NBFileRef *>(other.fileRef().get());
    // A file on one side only cannot be settled by picking the newer note.
    if ((mine == nullptr) != (theirs == nullptr))
        return true;
    // Two files clash when they share a GUID but differ in domain. Different GUIDs, or no file on
    // either side, are no serious conflict.
    return mine && theirs && mine->guid() == theirs->guid() && mine->domain() != theirs->domain();
}

int32_t NBNote::resolveConflict(NBSyncRecord &local, NBSyncRecord &master, NBSyncRecord &copyFrom,
                                int32_t conflictType)
{
    const auto masterNote = std::dynamic_pointer_cast<NBNote>(master.note);
    // The newer copy wins, and on a tie the local one does: times of 200 and 200 give
    // kSyncThisNewer.
    if (conflictType == kSyncConflict && masterNote && !seriousConflictWith(*masterNote, local.lastSync))
        return modificationTime() < masterNote->modificationTime() ? kSyncOtherNewer : kSyncThisNewer;

    if (!local.conflictPage)
        local.conflictPage = MakeConflictPage(local, master);
    const auto conflictPage = std::dynamic_pointer_cast<NBPage>(local.conflictPage);
    const bool bothHaveIt = local.note && master.note;
    // When both sides have the note, the local version is the one set aside; otherwise it is the
    // copy named by copyFrom.
    const auto placed = std::dynamic_pointer_cast<NBNote>(bothHaveIt ? local.note : copyFrom.note);
    // The copy must be in place before the local note is deleted below, or a failure here would
    // lose the local version.
    if (!conflictPage || !placed || !PlaceOnConflictPage(*placed, *conflictPage, local.notebook))
        return kSyncActionFailed;

    if (bothHaveIt) {
        const auto localPage = std::dynamic_pointer_cast<NBPage>(local.page);
        if (!localPage)
            return kSyncActionFailed;
        localPage->deleteNote(std::static_pointer_cast<NBNote>(local.note));
        // A PDF's annotated document replaces the one stored under its reference.
        const bool pdf = masterNote->noteType() == kNoteTypePDF;
        if (pdf)
            masterNote->setArchiveOverride(true);
        const bool copied = masterNote->copySyncElement(master, local);
        // The override applies to this one copy and is taken back before the result is looked at,
        // so a failed copy does not leave it on.
        if (pdf)
            masterNote->setArchiveOverride(false);
        if (!copied)
            return kSyncActionFailed;
    }
    // A plain conflict ends as kSyncSame, since both sides now hold the master's version; other
    // conflict types go back to the caller unchanged.
    return conflictType == kSyncConflict ? kSyncSame : conflictType;
}
