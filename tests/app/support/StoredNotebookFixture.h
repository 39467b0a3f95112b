/*
 * Stands in for a notebook in tests of the file controller, keeping the elements in memory and
 * recording what the controller does to them. Records list file references, and each reference
 * points back at its users; a change on either side goes through useChanged to the notebook, which
 * holds the reference until takeChangedFileRefs collects it. Whether a reference is in use is
 * worked out on demand, by walking from its users up to the notebook. The notebook needs its
 * controller before elements are added, because add and addFileRef copy the pointer into what they
 * make. StoredNotebookMaker does this in that order and owns the notebooks whose raw pointers it
 * returns.
 */
#pragma once

#include "BWXmlEncoder.h"
#include "Controllers/Q3FileController.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Core/fileSupport.h"
#include "Model/NBElement.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// A notebook for the write side of the file controller, until the notebook
// element exists: a tree of records (sections, pages, zidir) whose XML holds
// a payload text, file references whose bytes live in memory or in an outside
// file, and the notebook that holds them and its controller.
//
// Every reference knows the records that list it, and the notebook collects
// the references whose use may have changed, as the controller asks.

class StoredNotebook;

// One object plays three parts: an element with a GUID, the source of the file's bytes, and the
// flags and times the controller keeps for it. It belongs to the notebook's registry and is not
// among the children of any record that lists it.
class StoredFileRef : public NBElement, public NBFileReference, public Q3StoredFileRef
{
public:
    StoredFileRef(const QString &guid, int32_t domain, const QString &extension)
        : NBElement(guid), m_domain(domain), m_extension(extension)
    {
        setElementType(kElementFileRef);
    }

    // NBFileReference
    int32_t domain() const override { return m_domain; }
    // Only domain 1 has a locator, whether or not outsidePath is set.
    bool hasLocator() const override { return m_domain == 1; }
    QString path() const override { return outsidePath; }
    QString relativePath() const override { return outsidePath; }
    QString extension() const override { return m_extension; }
    std::optional<QByteArray> copyFileContents(BWError *) override
    {
        // The outside file wins over the bytes in memory. If it can't be opened, the result falls
        // back to bytes, which is nullopt when none were given; the error argument is left
        // untouched.
        if (!outsidePath.isEmpty()) {
            QFile file(outsidePath);
            if (file.open(QIODevice::ReadOnly))
                return file.readAll();
        }
        return bytes;
    }
    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override
    {
        // The id that is written is also the one returned, so a caller sees the GUID after any
        // remapping.
        const QString id = StoreAndRemapGuid(saveInfo, guid());
        encoder.addAttribute(QStringLiteral("id"), id);
        encoder.openTag(QStringLiteral("fileRef"));
        encoder.addTag(QStringLiteral("path"), outsidePath);
        encoder.closeTag(QStringLiteral("fileRef"));
        return id;
    }

    // Q3StoredFileRef
    bool linkOnly() const override { return m_linkOnly; }
    // Unlike the two setters below, this one does not report a change of use to the notebook.
    void setLinkOnly(bool linkOnly) override { m_linkOnly = linkOnly; }
    bool possiblyDeleted() const override { return m_possiblyDeleted; }
    void setPossiblyDeleted(bool deleted) override
    {
        // Only a real change is reported; setting the same value again leaves the notebook's list
        // of changed references alone.
        if (deleted != m_possiblyDeleted) {
            m_possiblyDeleted = deleted;
            useChanged();
        }
    }
    bool embeddedInText() const override { return m_embedded; }
    void setEmbeddedInText(bool embedded) override
    {
        if (embedded != m_embedded) {
            m_embedded = embedded;
            useChanged();
        }
    }
    bool isVideoFile() const override { return false; }
    QString pendingPath() const override { return m_pendingPath; }
    void setPendingPath(const QString &path) override { m_pendingPath = path; }
    uint64_t fileModificationTime() const override { return m_fileTime; }
    void setFileModificationTime(uint64_t time) override { m_fileTime = time; }
    // Counted only, so a test can tell how often the controller asked; bytes stays as it is.
    void dropCachedData() override { ++cacheDrops; }
    void scheduleDataWrite() override
    {
        // Uses the pending path as it is at this moment, so it has to be set before the write is
        // scheduled. Without a controller the request does nothing.
        if (controller)
            controller->saveNoteFile(m_pendingPath, guid(), false);
    }

    // Tells the notebook that the reference's use may have changed.
    void useChanged();

    // Nullopt means that there is no content at all, which differs from a file of zero bytes.
    std::optional<QByteArray> bytes;
    QString outsidePath;
    // Neither this pointer nor owner keeps its object alive. Both are set by addFileRef; with a
    // null owner, changes of use are reported to nobody.
    Q3FileController *controller = nullptr;
    StoredNotebook *owner = nullptr;
    // The records that list the reference, once per listing.
    std::vector<std::weak_ptr<NBElement>> users;
    int cacheDrops = 0;

private:
    int32_t m_domain;
    QString m_extension;
    bool m_linkOnly = false;
    bool m_possiblyDeleted = false;
    bool m_embedded = false;
    QString m_pendingPath;
    uint64_t m_fileTime = 0;
};

// A section, page or note: its record holds its text and names its children
// and file references by GUID. A note with engine XML hands it to the full
// save under its file reference's GUID, as text zidir do.
class StoredRecord : public NBElement
{
public:
    // The type also picks the tag name in saveToXml, where it is used as an index into a table of
    // five entries, so it must lie within that table.
    StoredRecord(int32_t type, const QString &text) : m_text(text) { setElementType(type); }

    void setText(const QString &text) { m_text = text; }
    const QString &text() const { return m_text; }

    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override
    {
        // Leaves before anything reaches the encoder, which lets a test try a record that yields
        // no XML.
        if (writesNothing)
            return std::nullopt;
        static const char *tags[] = {"", "notebook", "section", "page", "note"};
        const QString tag = QString::fromLatin1(tags[elementType()]);
        const QString id = StoreAndRemapGuid(saveInfo, guid());
        encoder.addAttribute(QStringLiteral("id"), id);
        encoder.openTag(tag);
        encoder.addTag(QStringLiteral("text"), m_text);
        // Only the GUIDs go in, passed through the same remapping as the child's own id, so that
        // the two agree in the written file.
        for (const std::shared_ptr<NBElement> &child : children())
            encoder.addTag(QStringLiteral("child"), StoreAndRemapGuid(saveInfo, child->guid()));
        for (const std::shared_ptr<StoredFileRef> &fileRef : m_fileRefs) {
            const QString fileId = StoreAndRemapGuid(saveInfo, fileRef->guid());
            encoder.addTag(QStringLiteral("file"), fileId);
            // The engine XML goes out under the remapped id, the same one the file tag names. It
            // is handed over once per listing, so a note that lists two references hands it over
            // twice.
            if (!lumx.isEmpty() && controller && saveInfo.mode != kSaveModeElement)
                controller->saveData(lumx, fileId, this, saveInfo);
        }
        // Runs after the text, children and files are written but before the tag closes. A text
        // set from here is therefore missing from this XML and appears only in the next save.
        if (duringSave)
            duringSave();
        encoder.closeTag(tag);
        return id;
    }
    void markUsedFileRefs() override
    {
        // This only clears the flag: a reference that no record in the subtree lists keeps the
        // value it had before the call.
        for (const std::shared_ptr<StoredFileRef> &fileRef : m_fileRefs)
            fileRef->setLinkOnly(false);
        for (const std::shared_ptr<NBElement> &child : children())
            child->markUsedFileRefs();
    }
    QString savePassword() const override
    {
        // The password field counts for sections alone; on a page or note it has no effect, and
        // the base class decides.
        return elementType() == kElementSection ? password : NBElement::savePassword();
    }

    const std::vector<std::shared_ptr<StoredFileRef>> &fileRefs() const { return m_fileRefs; }
    void useFileRef(const std::shared_ptr<StoredFileRef> &fileRef)
    {
        m_fileRefs.push_back(fileRef);
        // The record must already be held by a shared_ptr, or an empty pointer is stored here and
        // isFileRefUsed never counts this user. Listing a reference twice adds two entries, so it
        // takes two drops to end the use.
        fileRef->users.push_back(weak_from_this());
        fileRef->useChanged();
    }
    // Gives up one listing of the reference.
    void dropFileRef(const std::shared_ptr<StoredFileRef> &fileRef)
    {
        const auto listed = std::find(m_fileRefs.begin(), m_fileRefs.end(), fileRef);
        // A reference that is not listed is left alone and no change is reported.
        if (listed == m_fileRefs.end())
            return;
        m_fileRefs.erase(listed);
        // Removes a single entry, to match the single listing given up. Entries of records that
        // are gone lock to null and so never match.
        const auto user = std::find_if(fileRef->users.begin(), fileRef->users.end(),
                                       [&](const std::weak_ptr<NBElement> &one) { return one.lock().get() == this; });
        if (user != fileRef->users.end())
            fileRef->users.erase(user);
        fileRef->useChanged();
    }
    void setFileRefs(const std::vector<std::shared_ptr<StoredFileRef>> &fileRefs)
    {
        while (!m_fileRefs.empty())
            dropFileRef(m_fileRefs.back());
        for (const std::shared_ptr<StoredFileRef> &fileRef : fileRefs)
            useFileRef(fileRef);
    }
    // Tells the notebook of the references that the record and its
    // descendants use (as they join or leave the tree).
    void fileRefsUseChanged()
    {
        for (const std::shared_ptr<StoredFileRef> &fileRef : m_fileRefs)
            fileRef->useChanged();
        // Children that are not records are skipped together with whatever hangs below them.
        for (const std::shared_ptr<NBElement> &child : children())
            if (auto *record = dynamic_cast<StoredRecord *>(child.get()))
                record->fileRefsUseChanged();
    }

    QString lumx;
    QString password;
    // Copied by add and not owned. The notebook's own copy is not filled by setFileController,
    // which stores the shared pointer in m_controller instead.
    Q3FileController *controller = nullptr;
    bool writesNothing = false;
    std::function<void()> duringSave;

private:
    QString m_text;
    std::vector<std::shared_ptr<StoredFileRef>> m_fileRefs;
};

// The notebook is itself the root record, so a walk up through the parents ends at it. It must be
// held by a shared_ptr, since attach and addFileRef call shared_from_this. It is not entered in
// its own elements, so elementForGuid does not find it.
class StoredNotebook : public StoredRecord,
                       public NBNotebookRegistry,
                       public Q3ControlledNotebook,
                       public Q3StoredNotebook
{
public:
    StoredNotebook() : StoredRecord(kElementNotebook, QStringLiteral("notebook")) {}

    // NBNotebookRegistry
    QString notebookGuid() const override { return guid(); }
    std::shared_ptr<NBElement> elementForGuid(const QString &guid, int32_t type) const override
    {
        const auto found = elements.find(guid);
        // Type 0 accepts an element of any type. With another type, a GUID that exists but belongs
        // to a different kind gives null, just as an unknown one does.
        if (found == elements.end() || (type != 0 && found->second->elementType() != type))
            return nullptr;
        return found->second;
    }
    QString matchingGuidFromVault(const QString &guid) override { return guid; }
    GuidMap &templateMap() override { return m_templates; }
    bool addImageFileRef(const QString &, const QByteArray &, const QString &) override { return false; }

    // Q3ControlledNotebook
    Q3FileController *fileController() const override { return m_controller.get(); }
    std::shared_ptr<Q3FileController> sharedFileController() const override { return m_controller; }
    // Call this before add or addFileRef: they copy the raw pointer, and elements made earlier
    // keep the one they were given.
    void setFileController(std::shared_ptr<Q3FileController> controller) override
    {
        m_controller = std::move(controller);
    }
    QString notebookPath() const override { return path; }
    void setNotebookPath(const QString &newPath) override { path = newPath; }
    void setName(const QString &newName) override { name = newName; }
    bool hasLockReason() const override { return false; }
    Q3StoredNotebook *storedNotebook() override { return this; }

    // Q3StoredNotebook
    NBElement &notebookElement() override { return *this; }
    NBNotebookRegistry &registry() override { return *this; }
    std::vector<std::shared_ptr<NBElement>> fileRefs() override
    {
        std::vector<std::shared_ptr<NBElement>> refs;
        // Takes in references that no record uses, in the order of their GUIDs, as the map is
        // sorted by them.
        for (const auto &[guid, element] : elements)
            if (element->elementType() == kElementFileRef)
                refs.push_back(element);
        return refs;
    }
    std::vector<std::shared_ptr<NBElement>> takeChangedFileRefs() override
    {
        std::vector<std::shared_ptr<NBElement>> changed;
        // The swap empties the list as it is handed over, and the GUID set is cleared with it;
        // otherwise a reference that changes again later would be taken for one already listed. A
        // second call straight after gives an empty list.
        changed.swap(m_changedFileRefs);
        m_changedFileRefGuids.clear();
        return changed;
    }
    bool isFileRefUsed(NBElement &fileRef) override
    {
        auto *stored = dynamic_cast<StoredFileRef *>(&fileRef);
        if (!stored)
            return false;
        // A living user is not enough; it must also hang from this notebook. A removed page that
        // an undo still holds keeps its listing, yet the reference counts as unused until the page
        // is attached again.
        for (const std::weak_ptr<NBElement> &user : stored->users)
            if (const std::shared_ptr<NBElement> record = user.lock(); record && inTree(*record))
                return true;
        return false;
    }
    void fileRefUseChanged(StoredFileRef &fileRef)
    {
        // A reference is listed once however often it changes, in the order of first changes. The
        // list holds a shared_ptr, so a reference removed meanwhile stays alive until it is taken.
        if (!m_changedFileRefGuids.contains(fileRef.guid())) {
            m_changedFileRefGuids.insert(fileRef.guid());
            m_changedFileRefs.push_back(fileRef.shared_from_this());
        }
    }
    // Whether the element hangs from this notebook.
    bool inTree(const NBElement &element) const
    {
        // The walk starts at the element itself, so the notebook counts as in its own tree. For a
        // page in a removed section it goes from page to section to null, and the answer is false
        // although the page still has a parent.
        std::shared_ptr<const NBElement> at = element.shared_from_this();
        while (at && at.get() != this)
            at = at->parent();
        return at != nullptr;
    }
    uint32_t currentUndoId() const override { return undoId; }
    void setLastElementSaveTime(uint64_t time) override { lastElementSaveTime = time; }
    bool isMaster() const override { return master; }
    QString oldSavePassword() const override { return QString(); }
    // Without a cover image the cover page is suppressed; giving cover an image is what turns it
    // on.
    bool suppressCoverPage() const override { return cover.isNull(); }
    bool needCoverPage() const override { return coverNeeded; }
    void setNeedCoverPage(bool need) override { coverNeeded = need; }
    QImage copyCoverPagePreview() override { return cover; }
    // Ignores the map passed in and returns the notebook's own template map.
    GuidMap remapTemplateGuids(const GuidMap &) const override { return m_templates; }
    bool isShownPage(const QString &pageGuid) const override { return pageGuid == shownPage; }
    void reloadShownPage() override { ++reloads; }
    void fileWasEditedExternally(NBElement &note) override { editedOutside.append(note.guid()); }

    // Makes an element of the type under the parent (null: a section under
    // the notebook) and registers it.
    std::shared_ptr<StoredRecord> add(int32_t type, const QString &text, NBElement *parent = nullptr)
    {
        auto element = std::make_shared<StoredRecord>(type, text);
        // Set here and not in attach, so an element that is put back keeps the controller it was
        // made with.
        element->controller = m_controller.get();
        attach(element, parent);
        return element;
    }
    // Puts an element (back) under the parent (null: the notebook), as an
    // undo does.
    void attach(const std::shared_ptr<StoredRecord> &element, NBElement *parent = nullptr)
    {
        NBElement &owner = parent ? *parent : static_cast<NBElement &>(*this);
        owner.children().push_back(element);
        element->setParent(owner.shared_from_this());
        // Registers this element only. Descendants of a removed element were never taken out of
        // the map, so attaching it again is enough to restore the whole subtree.
        elements[element->guid()] = element;
        element->fileRefsUseChanged();
    }
    std::shared_ptr<StoredFileRef> addFileRef(int32_t domain, const QString &extension, const QByteArray &bytes,
                                              const QString &guid = QString())
    {
        auto fileRef = std::make_shared<StoredFileRef>(guid, domain, extension);
        fileRef->bytes = bytes;
        // The notebook becomes the parent, but the reference is not added to its children. It is
        // not reported as changed either, until a record lists it or one of its flags changes.
        fileRef->setParent(shared_from_this());
        fileRef->controller = m_controller.get();
        fileRef->owner = this;
        elements[fileRef->guid()] = fileRef;
        return fileRef;
    }
    void remove(const QString &guid)
    {
        // This copy keeps the element alive while it is taken out of its parent and the map, since
        // those may hold the last other pointers to it.
        const std::shared_ptr<NBElement> element = elementForGuid(guid, 0);
        if (!element)
            return;
        if (const std::shared_ptr<NBElement> owner = element->parent()) {
            auto &siblings = owner->children();
            siblings.erase(std::remove(siblings.begin(), siblings.end(), element), siblings.end());
        }
        // Cutting the parent link makes inTree false for the element and everything below it, so
        // the report that follows concerns references whose use may really have ended.
        element->setParent(nullptr);
        elements.erase(guid);
        if (auto *record = dynamic_cast<StoredRecord *>(element.get()))
            record->fileRefsUseChanged();
    }

    std::map<QString, std::shared_ptr<NBElement>> elements;
    QString path;
    QString name;
    uint32_t undoId = 1;
    uint64_t lastElementSaveTime = 0;
    bool master = false;
    QImage cover;
    bool coverNeeded = false;
    QString shownPage;
    int reloads = 0;
    QStringList editedOutside;

private:
    std::shared_ptr<Q3FileController> m_controller;
    GuidMap m_templates;
    std::vector<std::shared_ptr<NBElement>> m_changedFileRefs;
    // Mirrors the GUIDs in m_changedFileRefs for a quick check for duplicates; the two must be
    // filled and cleared together.
    QSet<QString> m_changedFileRefGuids;
};

// Defined down here because it calls into StoredNotebook, which is only declared at the point
// where StoredFileRef is defined.
inline void StoredFileRef::useChanged()
{
    if (owner)
        owner->fileRefUseChanged(*this);
}

// Makes the notebooks of new files and of opened ones, and keeps them.
class StoredNotebookMaker : public Q3NotebookMaker, public Q3NewNotebookMaker
{
public:
    Q3ControlledNotebook *openNotebook(const std::shared_ptr<Q3FileController> &controller, const QString &guid,
                                       const BWFileLocator *, int32_t, const QStringList &, bool) override
    {
        // A GUID that is already open gives back the same notebook, and the controller passed in
        // is then not used.
        for (const auto &open : notebooks)
            if (open->guid() == guid)
                return open.get();
        auto notebook = std::make_shared<StoredNotebook>();
        notebook->setGuid(guid);
        notebook->setFileController(controller);
        notebooks.push_back(notebook);
        return notebook.get();
    }
    Q3ControlledNotebook *newNotebook(const std::shared_ptr<Q3FileController> &controller, const QString &path,
                                      int32_t) override
    {
        // A new notebook has one section with one page.
        auto notebook = std::make_shared<StoredNotebook>();
        notebook->path = path;
        // Must come before the two add calls, which copy the controller into the section and the
        // page.
        notebook->setFileController(controller);
        const auto section = notebook->add(kElementSection, QStringLiteral("Untitled"));
        notebook->add(kElementPage, QStringLiteral("Untitled page"), section.get());
        notebooks.push_back(notebook);
        return notebook.get();
    }
    void closeNotebook(Q3ControlledNotebook &notebook) override
    {
        // Compares by identity, not by GUID. This drops the maker's share only; a test that holds
        // its own shared_ptr can still look at the notebook after it is closed.
        std::erase_if(notebooks, [&](const auto &open) { return open.get() == &notebook; });
    }

    // Keeps the opened and new notebooks alive; the raw pointers returned above rely on it until
    // closeNotebook.
    std::vector<std::shared_ptr<StoredNotebook>> notebooks;
};
