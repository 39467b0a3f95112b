#pragma once

#include "Model/NBNotebookRegistry.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class NBElement;

// What the writing side of the file controller asks of the notebook whose
// file it writes, and of its file references. The notebook element and the
// file reference element implement them; until they exist, tests do.

// A file reference element's side of storage (element type 5), besides
// NBFileReference (its domain, path, extension and bytes).
class Q3StoredFileRef
{
public:
    virtual ~Q3StoredFileRef() = default;

    // The use mark: set on every reference before the elements clear it on
    // the references they use.
    virtual bool linkOnly() const = 0;
    virtual void setLinkOnly(bool linkOnly) = 0;
    // The reference belonged to a deleted page or note: once nothing uses it,
    // its block may be freed.
    virtual bool possiblyDeleted() const = 0;
    virtual void setPossiblyDeleted(bool possiblyDeleted) = 0;
    // A text note's text embeds the reference's picture.
    virtual bool embeddedInText() const = 0;
    virtual void setEmbeddedInText(bool embedded) = 0;
    virtual bool isVideoFile() const = 0;
    // The outside file that holds the data while its copy into the notebook
    // is pending; cleared once the copy is written.
    virtual QString pendingPath() const = 0;
    virtual void setPendingPath(const QString &path) = 0;
    // The outside file at the path is now copied into the store: a reference
    // to that file names the stored data from here on.
    virtual void fileWasCopiedIn(const QString & /*path*/) {}
    // The seconds since 1970 of the file the reference last took.
    virtual uint64_t fileModificationTime() const = 0;
    virtual void setFileModificationTime(uint64_t time) = 0;
    virtual void dropCachedData() = 0;
    // Queues the write of the data kept in the notebook from pendingPath.
    virtual void scheduleDataWrite() = 0;
};

// The notebook's side of storage.
class Q3StoredNotebook
{
public:
    virtual ~Q3StoredNotebook() = default;

    // The notebook element: its record is the NTBK element, its children are
    // the sections, theirs the pages, theirs the zidir.
    virtual NBElement &notebookElement() = 0;
    // Every element of the notebook by GUID, file references included.
    virtual NBNotebookRegistry &registry() = 0;
    virtual std::vector<std::shared_ptr<NBElement>> fileRefs() = 0;
    // The file references whose use may have changed since the last call,
    // each once: marked possibly deleted or embedded in text (or no longer),
    // taken or given up by an element, or used by an element that joined or
    // left the notebook's tree. A commit checks only these, so that its work
    // follows what changed, not the size of the notebook.
    virtual std::vector<std::shared_ptr<NBElement>> takeChangedFileRefs() = 0;
    // Whether an element in the notebook's tree uses the reference: what
    // marking every reference link-only and letting the notebook mark those
    // its elements use (markUsedFileRefs) would answer for it.
    virtual bool isFileRefUsed(NBElement &fileRef) = 0;
    // The undo ID of the step being recorded: repeated saves of one element
    // within one step are written once.
    virtual uint32_t currentUndoId() const = 0;
    virtual void setLastElementSaveTime(uint64_t time) = 0;
    virtual bool isMaster() const = 0;
    // The password hashes of the notebook (old: while it changes).
    virtual QString oldSavePassword() const = 0;

    // The cover-page preview: whether the notebook keeps one, whether it is
    // to be rebuilt, and the image (null when there is none).
    virtual bool suppressCoverPage() const = 0;
    virtual bool needCoverPage() const = 0;
    virtual void setNeedCoverPage(bool need) = 0;
    virtual QImage copyCoverPagePreview() = 0;
    // The template GUIDs of the notebook under the remapping of a full save;
    // answers the new template map.
    virtual GuidMap remapTemplateGuids(const GuidMap &remapping) const = 0;

    // Whether the page is the one its notebook window shows, and showing it
    // anew after a note's outside file came back.
    virtual bool isShownPage(const QString &pageGuid) const = 0;
    virtual void reloadShownPage() = 0;
    // A note's outside file was edited (a file note makes a new preview).
    virtual void fileWasEditedExternally(NBElement &note) = 0;
};
