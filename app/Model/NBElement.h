#pragma once

#include "Model/NBSaveInfo.h"
#include "Model/NBSyncRecord.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BWXmlDecoder;
class BWXmlEncoder;
class NBElementStore;
class NBNotebookRegistry;

enum NBElementType : int32_t {
    kElementNotebook = 1,
    kElementSection = 2,
    kElementPage = 3,
    kElementNote = 4,
    kElementFileRef = 5,
};

// The answers of compare(): which copy of an element wins in a merge sync.
enum NBSyncComparison : int32_t {
    kSyncNewHere = 1,        // only this copy has it, made after the last sync
    kSyncConflict = 2,       // both changed since the last sync (zidir), or kept here but changed
    kSyncDeletedThere = 3,   // only this copy has it, unchanged since the last sync
    kSyncSame = 5,
    kSyncOtherNewer = 7,
    kSyncThisNewer = 8,
};

// The answer of a sync hook that failed.
inline constexpr int32_t kSyncActionFailed = 6;

// The base of every object in a notebook's tree: the notebook, its sections,
// pages and zidir, and file references. An element has a GUID, a parent (held
// weakly: when the parent goes away the link reads none, while parentGuid
// stays), an ordered list of children (held strongly), creation and
// modification times in whole seconds since 1970, and the dirty, locked and
// conflict flags. Cross references elsewhere in the model are GUID texts.
//
// Elements are always owned through std::shared_ptr (make them with
// std::make_shared): parent links and copies rely on it.
class NBElement : public std::enable_shared_from_this<NBElement>
{
public:
    // The GUID given, or a new one when it is empty; both times now.
    explicit NBElement(const QString &guid = QString());
    virtual ~NBElement();
    NBElement(const NBElement &) = delete;
    NBElement &operator=(const NBElement &) = delete;

    // Clears locked. Subclasses add theirs, and call it again before reading
    // an element back from an undo archive.
    virtual void setDefaults();
    // A new element of the same class and GUID with the same fields and the
    // same child objects (a shallow copy).
    virtual std::shared_ptr<NBElement> copy() const;

    const QString &guid() const { return m_guid; }
    void setGuid(const QString &guid) { m_guid = guid; }
    const QString &parentGuid() const { return m_parentGuid; }
    // Null for a notebook, and for an element not (or no longer) in a tree.
    std::shared_ptr<NBElement> parent() const { return m_parent.lock(); }
    // Sets the parent (not owned) and parentGuid with it.
    void setParent(const std::shared_ptr<NBElement> &parent);
    // The children, read first when they are still waiting to be read (a
    // page's zidir are read when the page is first used, not when its
    // notebook opens): every walk of the tree goes through here.
    std::vector<std::shared_ptr<NBElement>> &children()
    {
        readPendingChildren();
        return m_children;
    }
    const std::vector<std::shared_ptr<NBElement>> &children() const
    {
        readPendingChildren();
        return m_children;
    }
    void setChildren(std::vector<std::shared_ptr<NBElement>> children)
    {
        readPendingChildren();
        m_children = std::move(children);
    }
    // Whether the children are still to be read.
    bool childrenPending() const { return m_childrenPending; }
    uint64_t creationTime() const { return m_creationTime; }
    void setCreationTime(uint64_t time) { m_creationTime = time; }
    uint64_t modificationTime() const { return m_modificationTime; }
    void setModificationTime(uint64_t time) { m_modificationTime = time; }
    int32_t elementType() const { return m_elementType; }
    void setElementType(int32_t type) { m_elementType = type; }
    bool dirty() const { return m_dirty; }
    virtual void setDirty(bool dirty) { m_dirty = dirty; }
    bool locked() const { return m_locked; }
    virtual void setLocked(bool locked) { m_locked = locked; }
    bool conflict() const { return m_conflict; }
    void setConflict(bool conflict) { m_conflict = conflict; }

    // The notebook of the element: itself for a notebook, else its parent's;
    // an element without parent asks the open notebooks for the one that
    // holds its GUID. Null when none does.
    NBNotebookRegistry *notebook();
    // The password hashes with which the element's text was enciphered when
    // read, and is to be when written: the parent's; notebooks and sections
    // answer for themselves.
    virtual QString openPassword() const;
    virtual QString savePassword() const;

    // Every element kind writes and reads its own record, marks the file
    // references it uses and takes part in sync; the base asserts "You must
    // override this method" and answers the neutral value.
    virtual bool unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook);
    virtual void markUsedFileRefs();
    // Writes the element's record; the GUID written, or none on failure.
    virtual std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo);
    virtual bool copySyncElement(NBSyncRecord &from, NBSyncRecord &to);
    virtual int32_t resolveConflict(NBSyncRecord &local, NBSyncRecord &master, NBSyncRecord &copyFrom,
                                    int32_t conflictType);

    // The element's record as written for undo; none when nothing was written.
    std::optional<QString> archiveForUndo();
    // Hands the element, after each of its children in order, to the store;
    // notebooks and file references are saved otherwise and do nothing here.
    void saveElement(NBElementStore &store);
    // Takes the other copy's modification time. Subclasses take over the other
    // copy's content first.
    virtual bool sync(NBSyncRecord &mine, NBSyncRecord &other);
    // The action code of the sync for a conflict between the two sides, found
    // by asking the local or the master element (resolveConflict above).
    int32_t resolveConflict(NBSyncRecord &a, NBSyncRecord &b);
    // The notebook's elements with the GUIDs, in list order (GUIDs without an
    // element skipped), become the children, each with this element as parent.
    bool setSyncChildren(const QStringList &guids, NBNotebookRegistry &notebook);
    // Which copy wins: this one against the other copy (null when the other
    // notebook lacks the element), given the time of the last sync.
    int32_t compare(const NBElement *other, uint64_t lastSync) const;
    // Marks the element dirty for sync, and its parents up to the notebook.
    void setDirtyForSync();

protected:
    // Copies the fields of the base into a copy made by copy().
    void copyElementInto(NBElement &copy) const;
    // The children as they stand, placeholders of children still to be read
    // included: for the reading itself, and for what needs their GUIDs only.
    std::vector<std::shared_ptr<NBElement>> &childrenAsRead() { return m_children; }
    const std::vector<std::shared_ptr<NBElement>> &childrenAsRead() const { return m_children; }
    // The children are read on first use, by readChildrenNow().
    void setChildrenPending() { m_childrenPending = true; }
    // Replaces the placeholders of children still to be read by the children.
    virtual void readChildrenNow() {}

private:
    // Reading the children is no change of the element's content: a const
    // walk reads them as well.
    void readPendingChildren() const
    {
        if (m_childrenPending) {
            auto &self = const_cast<NBElement &>(*this);
            self.m_childrenPending = false;
            self.readChildrenNow();
        }
    }

    QString m_guid;
    QString m_parentGuid;
    std::weak_ptr<NBElement> m_parent;
    std::vector<std::shared_ptr<NBElement>> m_children;
    uint64_t m_creationTime = 0;
    uint64_t m_modificationTime = 0;
    int32_t m_elementType = 0;
    bool m_dirty = false;
    bool m_locked = false;
    bool m_conflict = false;
    bool m_childrenPending = false;
};

// Now in whole seconds since 1970; 0 for a clock set before 1970. Or the
// time fixed instead, for a program that must make the same file each time
// it runs.
uint64_t CurrentElementTime();
// Fixes the time elements take as now (none: the clock's again). Set before
// other threads ask.
void FixElementTime(std::optional<uint64_t> time);
