#pragma once

#include "BWFileLocator.h"
#include "BWUndoManager.h"
#include "Controllers/Q3FileController.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Model/NBContainerElement.h"
#include "Model/NBLocks.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBUndo.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class NBFileRef;
class NBPage;
class NBSection;
class QDateTime;

// Draws a notebook's cover: the interface, above the model, installs what
// draws pages.
class NBCoverPictureMaker
{
public:
    virtual ~NBCoverPictureMaker() = default;
    // The picture of the page; null when it cannot be drawn.
    virtual QImage pictureOfPage(const std::shared_ptr<NBPage> &page) = 0;
};
// Installs the maker (null removes it).
void SetCoverPictureMaker(NBCoverPictureMaker *maker);

// The undo ID that always records a new step, and the pending undo name that
// means none.
inline constexpr int64_t NIL_UNDO_ID = -1;
inline constexpr int32_t kNoPendingUndoName = 88;

// Bits of the notebook's message mask: which message panels its window shows.
enum NBMessageBit : int32_t {
    kMessageLock = 0,            // the notebook, or the page shown, is locked
    kMessageBackupSpace = 1,     // backups use too much disk space
    kMessageBackupDue = 2,       // not backed up for 31 days
    kMessageCompress = 3,        // the file is worth compacting
    kMessageShared = 4,          // the notebook is shared
};

// The help notebook's own GUID: a user notebook with it opens as the help.
inline constexpr const char *kHelpNotebookGuid = "47E5ABB8-1F10-43E9-84D7-B8F02058FEB5";

// Set by the notebook manager while it makes a new notebook: no backups then.
void SetCreatingNotebook(bool creating);
bool CreatingNotebook();

// Set by the application while it quits or the computer goes to sleep:
// backups are made at once and saves pass a running backup.
void SetForcedBackup(bool forced);
bool ForcedBackup();
// Raised by a failed incremental save; the application reports and clears it.
void SetSaveError(bool raised);
bool SaveError();

// Tells the user that the notebook in the file at path cannot be opened
// because a notebook with its GUID is open from the file at otherPath.
void AlertNotebookOpenFromOtherFile(const QString &path, const QString &otherPath);

// The workbench function of a notebook that was given none (a new notebook,
// or one whose record names none): the preferences decide what its window shows.
inline constexpr int32_t kNotebookWorkbenchNotGiven = 7;

// The version of the notebook record written; a record of a later version
// is refused.
inline constexpr int32_t kNotebookRecordVersion = 5;

// The root element of one open notebook (element type 1) and its registry:
// every element of the notebook, file references included, is found through
// it by GUID, and every GUID text met is kept once in its vault. Its children
// are its sections. It knows what kind of notebook it is, why it is locked and
// which messages its window shows, and it writes and reads the notebook
// record, the first record of every notebook file.
//
// Notebooks are owned through std::shared_ptr (std::make_shared). Main thread only.
class NBNotebook : public NBContainerElement,
                   public NBNotebookRegistry,
                   public Q3ControlledNotebook,
                   public Q3StoredNotebook,
                   public BWUndoDelegate
{
public:
    explicit NBNotebook(const QString &guid = QString());
    ~NBNotebook() override;

    // Clears userLocked, suppressCoverPage and simpleSync only: the
    // container's defaults do not apply to a notebook.
    void setDefaults() override;

    // Registry.
    QString notebookGuid() const override { return guid(); }
    // The element with the GUID; "Wrong element type" and none when it is of
    // another type than asked (0: any type). A note of a page not used yet
    // has its page read first; any other element the file holds but the
    // registry lacks (the data of a note not read yet) has every page read.
    std::shared_ptr<NBElement> elementForGuid(const QString &guid, int32_t type) const override;
    // Enters the element under its GUID (replacing any other), its GUID into
    // the vault. Refuses a second file reference under a registered GUID.
    bool registerElement(const std::shared_ptr<NBElement> &element);
    void unregisterGuid(const QString &guid);
    // Unregisters the element and everything below it and deletes their
    // records from the file.
    void removeElementTree(const std::shared_ptr<NBElement> &element);
    // Gives the element the new GUID (a fresh one when empty) and registers it
    // under that instead of the old one; answers the new GUID.
    QString replaceGuid(const QString &oldGuid, const QString &newGuid, const std::shared_ptr<NBElement> &element);
    QString matchingGuidFromVault(const QString &guid) override;
    // Makes room for as many elements as a file about to be read holds, so
    // that registering them never grows the tables on the way.
    void reserveElements(qsizetype count);
    GuidMap &templateMap() override { return m_templateMap; }
    bool addImageFileRef(const QString &guid, const QByteArray &bytes, const QString &extension) override;
    // Whether an element of the notebook has the GUID, without reading any page.
    bool holdsGuid(const QString &guid) const { return m_repository.contains(guid); }
    // Every element, the zidir of pages not used yet read first.
    const QHash<QString, std::shared_ptr<NBElement>> &repository() const;
    // The placeholder of a note whose page reads it on first use stands in
    // the registry for it until then (never in place of another element).
    void registerUnreadNote(const std::shared_ptr<NBElement> &placeholder);
    void unregisterUnreadNote(const std::shared_ptr<NBElement> &placeholder);
    // Reads the zidir of every page not used yet.
    void readAllZidir() const;
    // While records are read, elements missing from the registry are being
    // made: a lookup then answers what is registered, reading nothing more.
    // Answers the previous state.
    bool setReadingRecords(bool reading) { return std::exchange(m_readingRecords, reading); }
    // Whether the user was told that zidir of the notebook could not be read.
    bool unreadableZidirTold() const { return m_unreadableZidirTold; }
    void setUnreadableZidirTold() { m_unreadableZidirTold = true; }
    // The reference made for the notebook hears the program's purge and the
    // notebook's detach through the notebook's own two registrations, not
    // two of its own: a large notebook makes one reference per text note.
    void adoptFileRef(const std::shared_ptr<NBFileRef> &fileRef);
    const QStringList &guidVault() const { return m_guidVault; }
    // The GUID of the first page of the first section; empty when there is none.
    QString firstPageGuid() const;

    // Locks and passwords.
    // Locked by a lock reason, by the user's option, or by a password not entered.
    bool isLocked() const;
    // Keeps the larger of the present and the new reason; locked unless 0.
    void setLockReason(int32_t reason);
    int32_t lockReason() const { return m_lockReason; }
    // While a password changes, names are read under the previous hash.
    QString openPassword() const override;
    QString savePassword() const override;
    // Locks a notebook with a password again (reason 6), or else makes every
    // section forget that its password was entered; posts "hfquilo.relockSection".
    void lockPasswordProtectedElements();
    // The user's lock, set from the interface as one "Lock Notebook" step:
    // the window's page is left neutral and unselected, and the lock reason
    // is computed anew (unlocking may leave another reason in force).
    void setLockedForUI(bool locked) override;

    // The notebook record.
    // Writes the record "notebook" (see NBNotebook_Record.cpp); the GUID
    // written, or none on failure.
    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    // Reads the record the decoder stands on ("notebook"), then its sections
    // from the storage. False when the record cannot be read.
    bool loadFromXml(BWXmlDecoder &decoder);

    // Reads an undo record of the notebook (its "children" reconnect the sections).
    bool unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook) override;

    // Undo (NBNotebook_Undo.cpp).
    // Gives the notebook its undo stack: 25 steps of 48 bytes, itself as delegate.
    void makeUndoManager();
    BWUndoManager *undoManager() const { return m_undoManager.get(); }
    // Opens or joins a step before a change of the elements (SetUndoSingle).
    bool setUndo(int64_t undoID, int32_t action, int32_t descriptor, const QStringList &guids);
    // Whether a change with the undo ID joins the step open for it: the ID is
    // not NIL_UNDO_ID and is both the current and the pending one.
    bool joinsOpenUndoStep(int64_t undoID) const;
    // Withdraws the step just opened, when its change could not be made.
    void popUndo();
    // Puts the GUID of an element made during the top step first in its register.
    void registerUndoGuid(const QString &guid);
    // The first GUID of the top step's register and its descriptor; none
    // without a top step made by the latest change.
    std::optional<QString> registeredUndoGuid(int32_t *descriptor = nullptr);
    // Whether the interface must be finished before a change of the elements:
    // yes for a notebook or section. The page concerned is given out.
    bool shouldNormalizeBeforeUndo(const QStringList &guids, std::shared_ptr<NBElement> *page);

    // BWUndoDelegate.
    bool setUndoAction(int32_t action, int32_t descriptor, void *data, uint64_t context) override;
    bool coalesceUndoAction(int32_t action, int32_t descriptor, void *data, uint64_t context) override;
    bool undoOrRedo(int32_t *action, int32_t descriptor, void *data, bool isRedo) override;
    QString undoActionName(int32_t descriptor, const void *data) override;
    void freeUndoAction(int32_t action, int32_t descriptor, void *data, bool freeAll) override;
    void didPopUndoAction(int32_t action, int32_t descriptor, void *data) override;

    bool undoGroupingAllowed() const { return m_undoGroupingAllowed; }
    // Off: the next change opens a step of its own rather than joining the last.
    void setUndoGroupingAllowed(bool allowed) { m_undoGroupingAllowed = allowed; }
    bool undoInProgress() const { return m_undoInProgress; }
    // A child its container's undo record no longer lists: taken out of the
    // notebook and its file with everything below it once every record of
    // the step is read back, unless another container of the step took it.
    void dropAfterUndo(const std::shared_ptr<NBElement> &element) { m_undoDropped.push_back(element); }
    // Whether the last undo or redo restored its step.
    bool lastUndoSucceeded() const { return m_lastUndoSucceeded; }
    uint32_t saveUndoID() const { return m_saveUndoID; }
    void setSaveUndoID(uint32_t undoID) { m_saveUndoID = undoID; }
    void setCurrentUndoID(uint32_t undoID) { m_currentUndoID = undoID; }

    // Open, save and backup policy (NBNotebook_Policy.cpp).
    // Whether the periodic save is due at now (seconds since 1970).
    bool isTimeToSave(uint64_t now) const;
    // Whether a backup is due at now; also sets needBackup to the answer.
    bool shouldBackup(bool force, uint64_t now);
    // A background backup ended.
    void backupComplete(bool success);
    // The template map for a full save: each entry whose file reference the
    // GUID map maps, under its new GUID.
    GuidMap remapTemplateGuids(const GuidMap &guidMap) const override;
    // Computes the lock reason the notebook opens with.
    void setLockOnOpen();
    // After a full save in place: everything written is clean.
    bool finishFullSave(const GuidMap &newTemplateMap, uint64_t now);

    // Reads the notebook record and its sections from the storage, then
    // computes the lock reason and the window's messages. On failure, when
    // reporting, the user is told why the notebook can't be opened.
    bool loadContentsFromController(bool reportErrors);
    // What a notebook read from its file shows first: the workbench pane and
    // the message bits of its lock, its sharing and a file worth compacting.
    bool finishNotebookOpen();

    // The incremental save at now: the element writes since the last save
    // become durable. True when there was nothing to do.
    bool save(uint64_t now);
    // A backup now; a backup in the background, stamped with the time.
    void backup();
    void scheduleBackgroundBackup(uint64_t time);

    bool syncing() const { return m_syncing; }
    void setSyncing(bool syncing) { m_syncing = syncing; }
    bool tooBusyToSave() const { return m_tooBusyToSave; }
    void setTooBusyToSave(bool busy) { m_tooBusyToSave = busy; }
    bool needCoverPage() const override { return m_needCoverPage; }
    void setNeedCoverPage(bool need) override { m_needCoverPage = need; }
    bool ignoreLocked() const { return m_ignoreLocked; }
    void setIgnoreLocked(bool ignore) { m_ignoreLocked = ignore; }
    bool backupPending() const { return m_backupPending; }
    void setBackupPending(bool pending) { m_backupPending = pending; }

    // Sections (NBNotebook_Sections.cpp).
    // A section under the GUID (a new one when empty) with the name,
    // registered and appended; a scratchpad's is colour 7, any other takes
    // the next automatic colour.
    std::shared_ptr<NBSection> createSection(const QString &guid, const QString &name);
    // Adds "Untitled" with its page "Untitled" (and its title note when page
    // titles are shown) as one step "Add Section"; the index of the section.
    size_t makeNewSection();
    // Deletes the section as one step "Delete Section"; the last section
    // stays ("Attempt to delete last section").
    void deleteSection(const std::shared_ptr<NBSection> &section);
    // Deletes the section's pages from the last, then the section, from the
    // notebook and its file.
    void deleteSectionCore(const std::shared_ptr<NBSection> &section);
    // A new section read from the section archive, always with new GUIDs;
    // none, and nothing left behind, when the archive cannot be read.
    std::shared_ptr<NBSection> loadSectionFromArchive(const QString &archive);
    // Moves a section of this notebook to the index (the not-found index: 0;
    // clamped to the end) as one step "Rearrange Sections"; copies any other
    // section, or this notebook's when forced, there as one step "Copy
    // Section". Answers the section now at the index; none when nothing
    // changed.
    std::shared_ptr<NBSection> copySection(const std::shared_ptr<NBSection> &section, size_t index, bool forceCopy);

    // Window and messages.
    // Posts "hfquilo.updateNavigator" to the window, when there is one.
    void updateNavigator();
    void addMessageMask(int32_t bit);
    void subtractMessageMask(int32_t bit);
    // The bits set, with the lock bit added while the page shown is locked and
    // the compress bit left out while the lock bit is set.
    uint64_t messageMask() const;

    // Other.
    // Sets dirty; setting it also makes the modification time now.
    void setDirty(bool dirty) override;
    void markUsedFileRefs() override;
    // NIL_UNDO_ID (-1) takes the next undo ID; 0 is reported and kept.
    void setPendingUndoID(int64_t undoID);
    bool isMaster() const override;
    bool isUserNotebook() const;

    // Q3ControlledNotebook.
    Q3FileController *fileController() const override { return m_fileController.get(); }
    std::shared_ptr<Q3FileController> sharedFileController() const override { return m_fileController; }
    void setFileController(std::shared_ptr<Q3FileController> controller) override;
    QString notebookPath() const override { return m_notebookPath; }
    void setNotebookPath(const QString &path) override { m_notebookPath = path; }
    void setName(const QString &name) override { NBContainerElement::setName(name); }
    bool hasLockReason() const override { return m_lockReason != kLockReasonNone; }
    Q3StoredNotebook *storedNotebook() override { return this; }

    // Q3StoredNotebook (NBNotebook_Stored.cpp).
    NBElement &notebookElement() override { return *this; }
    NBNotebookRegistry &registry() override { return *this; }
    std::vector<std::shared_ptr<NBElement>> fileRefs() override;
    std::vector<std::shared_ptr<NBElement>> takeChangedFileRefs() override;
    bool isFileRefUsed(NBElement &fileRef) override;
    // What changes in the model report, so that a commit checks only these
    // references: the reference with the GUID was taken or given up, marked
    // possibly deleted, or embedded in a text or no longer.
    void fileRefUseMayHaveChanged(const QString &guid) { m_changedFileRefGuids.insert(guid); }
    // Every reference that the element and its descendants use, as they come
    // back into the tree (undo): the element marks them used, and each
    // reports itself while collectingUsedFileRefs is set.
    void fileRefsUseMayHaveChanged(NBElement &element);
    bool collectingUsedFileRefs() const { return m_collectingUsedFileRefs; }
    uint32_t currentUndoId() const override { return m_currentUndoID; }
    QString oldSavePassword() const override { return oldPassword(); }
    // The first page of the first section drawn by the installed cover
    // maker; none without one, with the cover suppressed or when the first
    // section has a password.
    QImage copyCoverPagePreview() override;
    bool isShownPage(const QString &pageGuid) const override;
    void reloadShownPage() override;
    void fileWasEditedExternally(NBElement &note) override;

    // The notebook and its file (NBNotebook_File.cpp).
    // The notebook of a file that its controller has opened and checked; none
    // when it can't open or must not (a notebook with its GUID is open). The
    // open notebook that answers for the file silently goes to standIn.
    static std::shared_ptr<NBNotebook> initWithFileController(const std::shared_ptr<Q3FileController> &controller,
                                                              const QString &guid, const BWFileLocator *locator,
                                                              int32_t type, const QStringList &fileRefGuids,
                                                              bool reportErrors, NBNotebook **standIn);
    // A new notebook of one section with one page, for a new file at the path.
    static std::shared_ptr<NBNotebook> initWithNewFile(const std::shared_ptr<Q3FileController> &controller,
                                                       const QString &path, int32_t type);
    // Takes the storage over the notebook's own file, which it then uses.
    void adoptStorage(std::unique_ptr<NBNotebookStorage> storage);
    // Whether this notebook must not open because a notebook with its GUID
    // is open already; when reporting, the user is told which file holds it.
    // The open notebook that answers for this file, when it may stand in for
    // it silently (its shared master is this very file), goes to standIn.
    bool isNotebookAlreadyOpen(bool reportErrors, NBNotebook **standIn = nullptr);
    // Reads the records of the outside file references from the store.
    void loadExternalFileRefs(const QStringList &guids);
    // The full save into the target (empty: in place); see NBNotebook_File.cpp.
    bool saveTo(const QString &target, bool remember);
    // Sets closing, tells the interface when asked, commits an open, unlocked
    // notebook, and lets go of its file, registry and undo steps.
    void prepareToClose(bool notify);
    const std::optional<BWFileLocator> &localLocator() const { return m_localLocator; }
    void setLocalLocator(const std::optional<BWFileLocator> &locator) { m_localLocator = locator; }
    bool openSuccessful() const { return m_openSuccessful; }
    void setOpenSuccessful(bool success) { m_openSuccessful = success; }
    bool isClosing() const { return m_closing; }
    bool deleteOnClose() const { return m_deleteOnClose; }
    void setDeleteOnClose(bool deleteOnClose) { m_deleteOnClose = deleteOnClose; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // The parts that open, save and show the notebook (not owned).
    NBNotebookStorage *storage() const { return m_storage; }
    void setStorage(NBNotebookStorage *storage) { m_storage = storage; }
    NBNotebookWindow *windowController() const { return m_windowController; }
    void setWindowController(NBNotebookWindow *window) { m_windowController = window; }

    int32_t notebookType() const { return m_notebookType; }
    void setNotebookType(int32_t type) { m_notebookType = type; }
    uint64_t lastSaveTime() const { return m_lastSaveTime; }
    void setLastSaveTime(uint64_t time) { m_lastSaveTime = time; }
    uint64_t lastElementSaveTime() const { return m_lastElementSaveTime; }
    void setLastElementSaveTime(uint64_t time) override { m_lastElementSaveTime = time; }
    uint64_t lastBackupTime() const { return m_lastBackupTime; }
    void setLastBackupTime(uint64_t time) { m_lastBackupTime = time; }
    const QString &lastPage() const { return m_lastPage; }
    void setLastPage(const QString &guid) { m_lastPage = guid; }
    uint64_t highestSectionVersion() const { return m_highestSectionVersion; }
    void setHighestSectionVersion(uint64_t version) { m_highestSectionVersion = version; }
    uint64_t notebookVersion() const { return m_notebookVersion; }
    uint32_t currentUndoID() const { return m_currentUndoID; }
    uint32_t pendingUndoID() const { return m_pendingUndoID; }
    int32_t pendingUndoName() const { return m_pendingUndoName; }
    void setPendingUndoName(int32_t name) { m_pendingUndoName = name; }
    bool suppressCoverPage() const override { return m_suppressCoverPage; }
    void setSuppressCoverPage(bool suppress) { m_suppressCoverPage = suppress; }
    bool simpleSync() const { return m_simpleSync; }
    void setSimpleSync(bool simpleSync) { m_simpleSync = simpleSync; }
    bool justConverted() const { return m_justConverted; }
    void setJustConverted(bool converted) { m_justConverted = converted; }
    bool needBackup() const { return m_needBackup; }
    void setNeedBackup(bool need) { m_needBackup = need; }
    bool userLocked() const { return m_userLocked; }
    void setUserLocked(bool locked) { m_userLocked = locked; }
    bool hideWindow() const { return m_hideWindow; }
    void setHideWindow(bool hide) { m_hideWindow = hide; }
    bool zoomed() const { return m_zoomed; }
    void setZoomed(bool zoomed) { m_zoomed = zoomed; }
    const QRectF &windowFrame() const { return m_windowFrame; }
    void setWindowFrame(const QRectF &frame) { m_windowFrame = frame; }
    int32_t workbenchFunction() const { return m_workbenchFunction; }
    void setWorkbenchFunction(int32_t function) { m_workbenchFunction = function; }
    double navigatorWidth() const { return m_navigatorWidth; }
    void setNavigatorWidth(double width) { m_navigatorWidth = width; }
    bool saveUseSyncTime() const { return m_saveUseSyncTime; }
    void setSaveUseSyncTime(bool use) { m_saveUseSyncTime = use; }
    // The shared master's locator, for a shared notebook; null otherwise.
    const std::optional<BWFileLocator> &masterLocator() const { return m_masterLocator; }
    void setMasterLocator(const std::optional<BWFileLocator> &locator) { m_masterLocator = locator; }
    const QString &lastKnownPath() const { return m_lastKnownPath; }
    void setLastKnownPath(const QString &path) { m_lastKnownPath = path; }
    uint64_t lastSyncTime() const { return m_lastSyncTime; }
    void setLastSyncTime(uint64_t time) { m_lastSyncTime = time; }
    const QStringList &localDictionary() const { return m_localDictionary; }
    void setLocalDictionary(const QStringList &words) { m_localDictionary = words; }
    // The conflict sections and pages a merge sync found or made on this,
    // the local, side: they stay here and never reach the master.
    QStringList &sectionConflictGuids() { return m_sectionConflictGuids; }
    QStringList &pageConflictGuids() { return m_pageConflictGuids; }

    // Sync with the shared master (NBNotebook_Sync.cpp, NBNotebook_Share.cpp).
    // Synchronises with the master, by merge or by whole file; a result code
    // (NBSyncResult), the reason of a failure, and whether the master was written.
    int32_t sync(QString &reason, bool *masterSaved);
    // The merge sync; the master read for it is handed out for the caller to
    // close, the lock file's path for the caller to delete.
    int32_t mergeSync(std::shared_ptr<NBNotebook> &master, QString &masterUser, QString &mutexPath,
                      QString &reason, bool *masterSaved);
    // The whole-file sync: the newer file replaces the older; forced: the
    // master replaces the local copy.
    int32_t simpleSync(bool forced, QString &reason, bool *masterSaved);
    bool simpleSyncUpload(const QString &masterPath, QString &reason);
    bool simpleSyncDownload(const QString &masterPath, const QDateTime &masterDate, QString &reason);
    // Whether a sync would change anything (path: the master's; empty: pathToMaster).
    bool needsSync(const QString &path);
    // Takes the master's lock file: its path, or empty with the result code why not.
    QString mutexPath(const QString &masterPath, int32_t &result);
    // Whether the notebook may be shared; why not when it may not.
    bool canShare(QString &reason) const;
    // The master's path; empty when the master can't be found.
    QString pathToMaster();
    // Makes the notebook shared: its master in the folder, itself the local copy.
    bool shareTo(const QString &folder, bool simple);
    // Rewrites the notebook file at path as a local copy of the master at
    // masterPath, or (empty) as a master itself.
    bool setNotebookStatus(const QString &path, const QString &masterPath, QString &reason);
    // The notebook level of the merge: its own fields, then its sections.
    bool sync(NBSyncRecord &mine, NBSyncRecord &other) override;
    // Section GUID -> expanded, as the record's "expanded" list gave it, for
    // the sections to take over once they are loaded.
    const QHash<QString, bool> &expandedSections() const { return m_expandedSections; }

private:
    // Whether the references' link-only marks answer isFileRefUsed for this
    // commit (NBNotebook_Stored.cpp).
    bool m_fileRefUseMarked = false;
    bool m_unreadableZidirTold = false;
    bool m_readingRecords = false;
    QSet<QString> m_changedFileRefGuids;
    bool m_collectingUsedFileRefs = false;
    struct UndoRestore;
    bool archiveElementForUndo(NBElement &element, NBUndoStepState &step, int32_t action);
    static void storeUndoRecord(NBElement &element, NBUndoArchives &archives);
    static void archiveChildrenForUndo(const std::vector<std::shared_ptr<NBElement>> &children,
                                       NBUndoArchives &archives, bool deeper, QStringList *guidRegister);
    bool restoreStep(UndoItem &item, int32_t descriptor, bool isRedo);
    void removeDroppedAfterUndo();
    bool undoElement(const QString &guid, int32_t type, const QString &record, UndoRestore &restore);

    void applyHelpState();
    bool readRecordChild(BWXmlDecoder &decoder, QStringList &sectionGuids, bool &readChildren);
    bool readSections(const QStringList &sectionGuids);
    // Opening a shared master by hand: the user works on a local copy
    // (NBNotebook_Redirect.cpp), switched to before the record is read and
    // settled after.
    bool handleSharedNotebook(const QStringList &fileRefGuids, bool reportErrors);
    bool redirectMaster(const QStringList &fileRefGuids, bool reportErrors);
    void finishSharedOpen();
    struct RedirectedMaster {
        QString path;
        bool copied = false;  // the local copy was made now
    };
    std::optional<RedirectedMaster> m_redirectedMaster;
    // Merge sync steps (NBNotebook_Sync.cpp).
    int32_t mergeWithMaster(NBNotebook &master, QString &reason, bool *masterSaved, bool &conflictFound);

    // Registry.
    QHash<QString, std::shared_ptr<NBElement>> m_repository;
    QStringList m_guidVault;
    QHash<QString, QString> m_vaultInstances;  // text -> the vault's instance
    // Every reference made for the notebook that may still live; the expired
    // are dropped whenever the list has doubled.
    std::vector<std::weak_ptr<NBFileRef>> m_adoptedFileRefs;
    size_t m_adoptedFileRefsPruneAt = 64;
    std::vector<std::shared_ptr<NBFileRef>> liveAdoptedFileRefs();
    GuidMap m_templateMap;

    int32_t m_notebookType = kNotebookTypeUser;
    QString m_notebookPath;
    std::shared_ptr<Q3FileController> m_fileController;
    uint64_t m_lastSaveTime = 0;
    uint64_t m_lastElementSaveTime = 0;
    uint64_t m_lastBackupTime = 0;
    QString m_lastPage;
    uint64_t m_highestSectionVersion = 0;
    uint64_t m_notebookVersion = 0;
    NBNotebookStorage *m_storage = nullptr;
    std::unique_ptr<NBNotebookStorage> m_ownedStorage;
    std::optional<BWFileLocator> m_localLocator;
    bool m_openSuccessful = false;
    bool m_closing = false;
    bool m_deleteOnClose = false;
    bool m_hidden = false;
    NBNotebookWindow *m_windowController = nullptr;
    std::unique_ptr<BWUndoManager> m_undoManager;
    std::vector<std::shared_ptr<NBElement>> m_undoDropped;
    uint32_t m_saveUndoID = 0;
    bool m_undoGroupingAllowed = false;
    bool m_undoInProgress = false;
    bool m_lastUndoSucceeded = false;
    bool m_needCoverPage = false;
    bool m_ignoreLocked = false;
    bool m_backupPending = false;
    bool m_syncing = false;
    bool m_tooBusyToSave = false;
    // The user was told that saving fails; not again before a save succeeds.
    bool m_saveFailureReported = false;
    uint32_t m_currentUndoID = 1;
    uint32_t m_pendingUndoID = 0;
    int32_t m_pendingUndoName = kNoPendingUndoName;
    bool m_suppressCoverPage = false;
    bool m_simpleSync = false;
    bool m_justConverted = false;
    bool m_needBackup = false;
    bool m_userLocked = false;
    bool m_hideWindow = false;
    bool m_zoomed = false;
    QRectF m_windowFrame;
    int32_t m_workbenchFunction = kNotebookWorkbenchNotGiven;
    double m_navigatorWidth = 0;
    int32_t m_lockReason = kLockReasonNone;
    uint64_t m_messageMask = 0;
    bool m_saveUseSyncTime = false;
    std::optional<BWFileLocator> m_masterLocator;
    QString m_lastKnownPath;
    uint64_t m_lastSyncTime = 0;
    QStringList m_localDictionary;
    QStringList m_sectionConflictGuids;
    QStringList m_pageConflictGuids;
    QHash<QString, bool> m_expandedSections;
};
