#pragma once

#include "Controllers/Q3DirectoryImage.h"
#include "Controllers/Q3ElementLocator.h"
#include "Core/Q3DB.h"
#include "Model/NBCustomTagTally.h"
#include "Model/NBSaveInfo.h"
#include "bwFileErrors.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class BWArray;
struct BWError;
class BWFileLocator;
class BWFileReader;
class BWFileReaderWriter;
class BWFileWriter;
class BWWriteBuffer;
class NBElement;
class QObject;
class QTimer;
class Q3FileController;
class Q3StoredNotebook;
class Q3WorkOrder;
class Q3WorkQueue;

// The kinds of notebook a file is opened as.
enum NBNotebookType : int32_t {
    kNotebookTypeNone = 0,          // none requested: a user notebook
    kNotebookTypeHelp = 1,
    kNotebookTypeTemplate = 2,      // page-template notebook
    kNotebookTypeMaster = 3,        // shared master opened directly
    kNotebookTypeUser = 4,
    kNotebookTypeScratchpad = 5,
    kNotebookTypeMasterForSync = 6, // shared master opened for synchronisation
};

// What the file controller asks of the notebook its file holds. The notebook
// element implements it; the notebook holds its controller, the controller
// points back without owning.
class Q3ControlledNotebook
{
public:
    virtual ~Q3ControlledNotebook() = default;
    virtual Q3FileController *fileController() const = 0;
    virtual std::shared_ptr<Q3FileController> sharedFileController() const = 0;
    virtual void setFileController(std::shared_ptr<Q3FileController> controller) = 0;
    virtual QString notebookPath() const = 0;
    virtual void setNotebookPath(const QString &path) = 0;
    virtual void setName(const QString &name) = 0;
    // A lock reason keeps the notebook from being written.
    virtual bool hasLockReason() const = 0;
    // What writing the notebook's file needs of the notebook; null for a
    // notebook that is only opened, whose controller then writes no record
    // of its own.
    virtual Q3StoredNotebook *storedNotebook() { return nullptr; }
};

// Makes the notebook of a new, empty file (the notebook element's initialiser
// for a new file): it holds the controller. Null when none can be made.
class Q3NewNotebookMaker
{
public:
    virtual ~Q3NewNotebookMaker() = default;
    virtual Q3ControlledNotebook *newNotebook(const std::shared_ptr<Q3FileController> &controller,
                                              const QString &path, int32_t type) = 0;
    // Closes a notebook whose file could not be made.
    virtual void closeNotebook(Q3ControlledNotebook &notebook) = 0;
};

// Makes the notebook of a file that a controller has opened and checked (the
// notebook element's opening initialiser): a new one that holds the
// controller, or the open notebook with the same GUID, which keeps its own.
// Null when none can be made. The notebook manager installs it at launch.
class Q3NotebookMaker
{
public:
    virtual ~Q3NotebookMaker() = default;
    virtual Q3ControlledNotebook *openNotebook(const std::shared_ptr<Q3FileController> &controller,
                                               const QString &guid, const BWFileLocator *locator, int32_t type,
                                               const QStringList &fileRefGuids, bool reportErrors) = 0;
};
void SetQ3NotebookMaker(Q3NotebookMaker *maker);
Q3NotebookMaker *Q3NotebookMakerInstalled();
void SetQ3NewNotebookMaker(Q3NewNotebookMaker *maker);
Q3NewNotebookMaker *Q3NewNotebookMakerInstalled();

// An outside file that a note opened in another program, watched so that its
// changes come back into the notebook.
struct Q3FileObserver {
    QString refGuid;   // the note's file reference
    QString path;
    QString noteGuid;
    uint64_t time = 0; // the modification time last seen, seconds since 1970
};

// One per open notebook: owns the notebook's container file, opens, checks and
// repairs it, keeps its directory in memory as locators keyed by GUID, writes
// elements in the background as work orders, commits new directories and
// rewrites the whole file in a full save. Main thread only; the orders run on
// the notebook's own work queue.
//
// What a failed write keeps: an order that fails leaves the element's last
// good locator in the directory and its element dirty, puts its own block on
// the pending list (never reused before a commit lists it free), deletes no
// source file and is written again at the next commit. While a write of the
// change failed no directory is written, so no record on the disk names data
// that was never written, and the next commit commits the whole change. The
// user hears of failures once per controller.
class Q3FileController : public std::enable_shared_from_this<Q3FileController>
{
public:
    Q3FileController();
    ~Q3FileController();
    Q3FileController(const Q3FileController &) = delete;
    Q3FileController &operator=(const Q3FileController &) = delete;

    // The controller of an existing container file, or null; an old notebook
    // is converted first and its new file opened. The notebook GUID
    // and final type are handed back; the type asked for may be 0 (a user
    // notebook). When a notebook with the same GUID is open already, its
    // controller is answered.
    static std::shared_ptr<Q3FileController> controllerWithOldFile(const QString &path, const BWFileLocator *locator,
                                                                   QString &guid, int32_t &type, bool reportErrors);
    // A new controller for a notebook whose file was replaced; the outside
    // file-reference GUIDs of the file are handed back. Null on failure.
    static std::shared_ptr<Q3FileController> controllerWithRedirectedNotebook(Q3ControlledNotebook &notebook,
                                                                              QStringList &fileRefGuids,
                                                                              bool reportErrors);
    // A controller for a new, empty notebook file at the path (written by a
    // full save in place, then opened), or null.
    static std::shared_ptr<Q3FileController> controllerWithNewFile(const QString &path, int32_t type);
    // Opens the file again at the path it was moved to; false when it cannot.
    bool updateNotebookPath(const QString &path);
    // Lets go of the file and its write mutex once the notebook works on
    // another file (a shared master opened by hand, on its local copy): the
    // controller writes nothing after.
    void releaseFile();

    // Work orders. The queue of a writable file is made once, when the file
    // has been opened and checked and before the notebook reads itself;
    // without it every write does nothing.
    void prepareForWorkOrders();
    bool hasWorkQueue() const { return m_workQueue != nullptr; }
    // Places the order (best fit in the free blocks, else at the end of the
    // file) and runs it on the queue. Orders made during a full save are held
    // and placed when it ends.
    void dispatchWorkOrder(const std::shared_ptr<Q3WorkOrder> &order);
    // Completes an order on the main thread; a second call does nothing.
    void workOrderFinished(const std::shared_ptr<Q3WorkOrder> &order);
    // Whether a write of the element still running was placed at location.
    bool namesPendingWrite(const QString &guid, uint64_t location) const;
    void waitForWorkOrders();
    void processFinishedWorkOrders();
    // Frees the locator's block to the pending list.
    void addLocatorToPending(const Q3ElementLocator &locator);
    // The freed blocks of file references that nothing uses any more; their
    // locators are marked pending-free. Checks only the references whose
    // use or block changed since the last catalogue.
    void catalogUnusedFileRefs(std::vector<Q3ElementLocator> &blocks);
    // The bytes of the free and pending blocks.
    uint64_t freeSpaceSize() const;
    // The larger of the logical and the actual size, which becomes the logical one.
    uint64_t fileSize();
    // The incremental-save alert, once per controller.
    void reportError(FileErrorCode code);

    // Element writes: each becomes a work order, durable at the next commit.
    void saveElement(NBElement &element);
    void saveNoteData(const QByteArray &data, const QString &guid, uint32_t format, const QString &extension,
                      uint64_t modificationTime);
    void saveNoteFile(const QString &path, const QString &guid, bool deleteFile);
    // A text note's engine XML (its file reference's GUID given), enciphered
    // under the hash when there is one; the page's cached image goes.
    void saveTextNoteData(NBElement &note, const QString &fileRefGuid, const QString &lumx,
                          const QString &savePassword, const QString &pageGuid);
    // Removes an element (never a file reference) from the directory; the
    // file references it used become possibly deleted.
    void deleteElement(NBElement &element, const std::vector<std::shared_ptr<NBElement>> &usedFileRefs);
    void setDeferredElementGuid(const QString &guid);
    const QString &deferredElementGuid() const { return m_deferredElementGuid; }
    void saveDeferredElement();

    // Element reads.
    bool isElementPresent(const QString &guid) const { return m_directory.contains(guid); }
    std::optional<QByteArray> copyData(const QString &guid);
    std::optional<QString> copyString(const QString &guid);
    uint32_t elementFormat(const QString &guid);
    uint32_t elementType(const QString &guid) const;
    std::optional<QString> extensionForFile(const QString &guid);
    bool embeddedInText(const QString &guid) const;
    uint64_t modificationTimeForFile(const QString &guid);
    // Writes the element's data to a new file beside the path, then puts it
    // in the path's place; false with the reason in error.
    bool exportData(const QString &guid, const QString &path, BWError *error);

    // Makes the writes since the last commit durable: waits for the orders,
    // writes the notebook record, the preview when due, and a new directory
    // into the directory slot that the prefix does not name, then points the
    // prefix at it. Not forced, it does nothing while a large order runs.
    // Nothing is committed while a write of the change failed (the next
    // commit tries the whole change again), nor when the file's prefix is not
    // the one this controller last read or wrote (another process wrote the
    // file). With an error asked for, failures come back there instead of the
    // alert.
    bool commit(bool force, BWError *error = nullptr);
    // Rewrites the whole notebook packed into a new file, put in place of the
    // file (path empty) or saved at the path under a new notebook GUID. The
    // GUID written, or none.
    std::optional<QString> saveNotebookTo(QString &path, GuidMap *newTemplateMap = nullptr);
    // During a full save: copies a note's data (its engine XML, or a file
    // reference's bytes) into the new file once per GUID.
    bool saveData(const QString &lumx, const QString &guid, NBElement *note, SaveInfo &saveInfo);
    bool saveData(NBElement &fileRef, const QString &guid, SaveInfo &saveInfo);

    // Outside files watched for changes.
    void addFileObserver(const QString &path, NBElement &note, const QString &fileRefGuid, uint64_t fileTime);
    void addObservedFilesToArray(QStringList &paths) const;
    void fileTimerPopped();
    const std::vector<Q3FileObserver> &fileObservers() const { return m_fileObservers; }
    bool fileObserverTimerRunning() const;

    // A version-2 or version-1 notebook at notebookPath is converted into a
    // new container beside it, which becomes notebookPath; a failure is
    // alerted when reporting.
    bool convertOldNotebook(bool reportErrors);
    // Opens and checks the file at notebookPath, repairs a lost end, stores
    // the directory and makes the notebook when there is none yet.
    bool readQ3DB(int32_t &type, const BWFileLocator *locator, QString &guid, QStringList &fileRefGuids,
                  bool reportErrors);
    // Enters the directory's entries into the directory and the free list; the
    // NTBK entry must carry the notebook GUID when one is given. The data
    // formats of the entries, when given (0: not known), are kept in the
    // locators. False with the reason in error.
    bool storeDirectory(const std::vector<Q3DBDirectoryEntry> &entries, const std::optional<QString> &notebookGuid,
                        QStringList &fileRefGuids, QString &error, const uint32_t *formats = nullptr);
    // The locator's data format, read from its element prefix on first use
    // (ERR when that cannot be read).
    uint32_t formatFromLocator(Q3ElementLocator &locator);

    Q3ControlledNotebook *notebook() const { return m_notebook; }
    void setNotebook(Q3ControlledNotebook *notebook) { m_notebook = notebook; }
    const QString &notebookPath() const { return m_notebookPath; }
    void setNotebookPath(const QString &path) { m_notebookPath = path; }
    const QHash<QString, Q3ElementLocator> &directory() const { return m_directory; }
    Q3ElementLocator *locatorForGuid(const QString &guid);
    const std::vector<Q3ElementLocator> &freeSpace() const { return m_freeSpace; }
    const std::vector<Q3ElementLocator> &pendingSpace() const { return m_pendingSpace; }
    const QString &previewGuid() const { return m_previewGuid; }
    const Q3ElementLocator &directoryLocator() const { return m_directoryLocator; }
    uint64_t logicalFileSize() const { return m_logicalFileSize; }
    bool readOnly() const { return m_readOnly; }
    FileErrorCode fileError() const { return m_fileError; }
    BWFileReader *accessor() const { return m_accessor.get(); }
    bool needCommit() const { return m_needCommit; }
    // Why the saves of the current run of failures fail (the first one's
    // code); 0 once a commit succeeds. The notebook's alert tells it.
    FileErrorCode failure() const { return m_failure; }
    bool fullSaving() const { return m_fullSaving; }
    const QString &lastElementGuid() const { return m_lastElementGuid; }
    uint64_t workOrderCount() const { return m_workOrderCount; }
    uint64_t largeWorkOrderCount() const { return m_largeWorkOrderCount; }
    uint64_t pendingCommitDate() const { return m_pendingCommitDate; }
    // The cache folder of the page images, deleted when an order of the page completes.
    void setPageCacheFolder(const QString &folder) { m_pageCacheFolder = folder; }

private:
    enum class AccessOutcome { Opened, Cancelled, Failed };
    AccessOutcome openAccessor(int32_t type, QString &message);
    bool opensReadOnly(int32_t type) const;
    bool askToOpenInUse(const QString &owner) const;
    bool readPrefix(Q3DBFilePrefix &prefix, QString &message);
    // What opening found wrong and mended, told to the user once the notebook is open.
    struct Q3Repair {
        bool needed = false;
        int lostElements = 0;  // damaged entries that no intact copy could replace
        QString originalPath;  // the damaged file, left as it was
    };
    // The directory that the prefix names, when the file holds it whole;
    // none when the file's end was lost or the directory is damaged.
    std::optional<Q3DBDirectoryData> committedDirectory(const Q3DBFilePrefix &prefix, uint64_t fileSize);
    // Stores the entries whose blocks begin with their own element prefix;
    // the element of any other entry is looked for in the committed blocks.
    bool storeCheckedDirectory(const Q3DBDirectoryData &entries, const Q3DBFilePrefix &prefix, const QString &guid,
                               QStringList &fileRefGuids, Q3Repair &repair, QString &message);
    // Without the committed directory: the newest whole directory that the
    // file still holds, with every intact element written after it.
    bool recoverLostDirectory(const Q3DBFilePrefix &prefix, const QString &guid, QStringList &fileRefGuids,
                              Q3Repair &repair, QString &message);
    std::optional<Q3DBFilePrefix> newestValidDirectory(const Q3DBFilePrefix &prefix);
    bool isValidDirectory(Q3DBFilePrefix &candidate, const QByteArray &notebookGuid, uint32_t &commitTime);
    void enterFoundElement(const QString &guid, Q3ElementLocator locator, QStringList &fileRefGuids);
    // A free block that overlaps an element or the directory is never reused.
    void dropFreeBlocksOverElements();
    // Goes on in a copy of the damaged file beside it, which is never written.
    void moveToRepairedCopy(Q3Repair &repair);
    void postRepairAlert(const Q3Repair &repair) const;
    void freeSpaceAroundDirectory(const std::vector<Q3DBDirectoryEntry> &entries, uint64_t fileSize);
    void reportOpenFailure(const QString &message, bool reportErrors);
    // Whether the open file is something else than a container: it does not
    // begin with the container's magic (an empty or tiny file neither).
    bool holdsOtherContent() const;
    Q3StoredNotebook *stored() const;
    BWFileReaderWriter *writer() const;
    void observeNotifications();
    void postDeferredSave(const QString &guid);
    // The write of a repeated save, which the repeated-save check lets through.
    void saveRepeatedElement(const QString &guid);
    // Runs an order already placed on the queue.
    void runWorkOrder(const std::shared_ptr<Q3WorkOrder> &order);
    // Takes the listed order out of m_workOrders and its indexes.
    void unlistWorkOrder(std::deque<std::shared_ptr<Q3WorkOrder>>::iterator listed);
    // Moves the highest elements down into free blocks when the free blocks
    // among the elements have grown large (Q3FileController_Compaction.cpp);
    // whether it dispatched any move.
    bool compactElements();
    void moveFinished(const Q3WorkOrder &order);
    void retryFailedOrders();
    void retryUnrecordedElements();
    // The data of a new element whose write failed, which stays in memory
    // until a write succeeds.
    std::optional<QByteArray> failedOrderData(const QString &guid) const;
    std::optional<QByteArray> copyDataFrom(uint64_t offset, uint64_t length);
    void checkFileRefUse(Q3StoredNotebook &notebook, NBElement &fileRef);
    bool shouldSavePreview(bool fullSave, bool &preserve);
    // Writes the directory element at the offset (its prefix and the given
    // runs of its entries), synchronises, then points the file prefix at it
    // and synchronises again. The file prefix is the given one (as last read
    // from the open file, or during a full save in place the old one; none
    // without a notebook) with the new sizes and the notebook's master state;
    // on success it and the directory's prefix are the records committed, as
    // readCommittedRecords would read them.
    bool commitDirectory(BWFileReaderWriter &writer, uint64_t offset, const uint8_t *entries, uint64_t entryCount,
                         const std::vector<Q3DirectoryImage::Run> &runs, const QString &notebookGuid,
                         const QByteArray &filePrefix, QByteArray &committed);
    // A place for directories: a block above every element, held out of the
    // free space while this session writes into it (Q3FileController_Commit.cpp).
    struct DirectorySlot {
        uint64_t location = 0;
        uint64_t capacity = 0;  // 0: none held
    };
    // Where a commit writes its directory and which of its entries.
    struct DirectoryPlan {
        uint64_t offset = 0;
        int slot = 0;
        std::vector<Q3DirectoryImage::Run> runs;
    };
    // Brings the directory image up to date for a commit and chooses its slot.
    DirectoryPlan prepareDirectory(const QString &firstGuid, const std::vector<Q3ElementLocator> &unusedBlocks);
    // The free blocks the directory lists when written at the offset: all that end before it.
    std::vector<Q3ElementLocator> listedFreeBlocks(uint64_t offset, const std::vector<Q3ElementLocator> &unusedBlocks,
                                                   const DirectorySlot &other) const;
    DirectorySlot placeSlot(uint64_t entryCount);
    // Whether free room above the elements would take the slot well below where it is.
    bool slotCanSink(const DirectorySlot &slot, const std::vector<Q3ElementLocator> &unusedBlocks,
                     const DirectorySlot &other);
    uint64_t mostDirectoryEntries(const std::vector<Q3ElementLocator> &unusedBlocks, const DirectorySlot &other) const;
    uint64_t slotsReserve();
    void trimFileEnd();
    void extendSlot(DirectorySlot &slot, uint64_t full);
    // Where a slot goes that no free block holds: the end of the file, taking the free block before it.
    uint64_t takeFreeEnd();
    // Where the room of the directories begins: the lower slot held, or
    // before the first commit the end of the elements.
    uint64_t directorySlotsStart();
    // Whether every element block ends at or before the slot.
    bool slotIsAboveElements(const DirectorySlot &slot);
    // At least the end of the highest element block (exact when computed anew).
    uint64_t elementsEnd();
    // The slots' blocks after a failed commit: free once a later commit rules.
    void releaseSlotsToPending();
    void rebuildDirectoryImage(const QString &firstGuid);
    void applyDirectoryChanges();
    Q3DBDirectoryEntry entryForGuid(const QString &guid, const Q3ElementLocator &locator) const;
    // The committed directory was just read from the file (opening, a full
    // save): later commits start from it, in fresh slots, and expect the file
    // prefix on the disk now.
    void startFromCommittedFile();
    // The file prefix and the committed directory's prefix as on the disk.
    QByteArray readCommittedRecords() const;
    // The directory in memory changes only through these two, which note the
    // GUID for the next commit's directory.
    Q3ElementLocator &enterLocator(const QString &guid, const Q3ElementLocator &locator);
    void removeLocator(const QString &guid);
    bool fullSave(QString &path, GuidMap *newTemplateMap, SaveInfo &saveInfo, const QString &saveFolder);
    bool saveSection(NBElement &section, SaveInfo &saveInfo);
    bool writeRecord(NBElement &element, SaveInfo &saveInfo, uint32_t type, const char *failure);
    bool copyPendingData(SaveInfo &saveInfo);
    bool writeString(const QString &string, const QString &guid, uint32_t type, uint32_t format);
    bool writeData(const QByteArray &data, const QString &guid, uint32_t type, uint32_t format,
                   const QString &extension, uint32_t modificationTime);
    bool reopenAfterFullSave(uint64_t entryCount);
    void logError(FileErrorCode code, const QString &path, BWError *error);
    void startFileObserverTimer();

    Q3ControlledNotebook *m_notebook = nullptr;
    QString m_notebookPath;
    QHash<QString, Q3ElementLocator> m_directory;
    std::vector<Q3ElementLocator> m_freeSpace;
    std::unique_ptr<BWFileReader> m_accessor;
    QString m_previewGuid;
    Q3ElementLocator m_directoryLocator;
    uint64_t m_logicalFileSize = 0;
    // Of the committed directory; the next commit's time is later.
    uint32_t m_lastCommitTime = 0;
    bool m_readOnly = false;
    FileErrorCode m_fileError = 0;

    std::vector<Q3ElementLocator> m_pendingSpace;

    // After the first commit of a session the committed directory lives in
    // one of two slots, written in turn (Q3FileController_Commit.cpp).
    Q3DirectoryImage m_directoryImage;
    QSet<QString> m_changedGuids;      // whose entries changed since the image was updated
    NBCustomTagTally m_customTags;     // what the notebook's record names on each commit
    QSet<QString> m_pendingFreeGuids;  // locators marked pending-free
    DirectorySlot m_slots[Q3DirectoryImage::kSlots];
    int m_currentSlot = -1;            // -1: the prefix names no slot of this session
    // The committed directory as opened or fully saved, until the session's
    // first commit takes it as a slot.
    std::optional<Q3ElementLocator> m_unslottedDirectory;
    // At least the end of every element block; none when not known.
    std::optional<uint64_t> m_elementsEnd;
    // The file prefix and directory prefix this controller last read or wrote.
    QByteArray m_committedRecords;
    // Dispatched and not yet completed, in dispatch order.
    std::deque<std::shared_ptr<Q3WorkOrder>> m_workOrders;
    // Indexes of m_workOrders, so that a full save's thousands of completions
    // stay linear: the orders listed, and how many writes (not moves) are
    // pending per element and block.
    QSet<const Q3WorkOrder *> m_listedOrders;
    QHash<std::pair<QString, uint64_t>, int> m_pendingWrites;
    // Failed orders whose element still waits for a good write.
    std::vector<std::shared_ptr<Q3WorkOrder>> m_failedOrders;
    // Elements whose record could not be made; each commit tries them again.
    QSet<QString> m_unrecordedGuids;
    // Orders made during a full save, placed after it.
    std::vector<std::shared_ptr<Q3WorkOrder>> m_heldOrders;
    QStringList m_pendingFileDeletes;
    uint64_t m_workOrderCount = 0;
    uint64_t m_largeWorkOrderCount = 0;
    uint64_t m_pendingCommitDate = 0;
    QString m_lastElementGuid;
    uint32_t m_lastElementUndoId = 0;
    QString m_deferredElementGuid;
    QString m_deferredSaveGuid;  // of the coalesced idle save
    QString m_pageCacheFolder;
    bool m_needCommit = false;
    FileErrorCode m_failure = 0;
    bool m_suppressWarning = false;
    bool m_fullSaving = false;
    bool m_queueWakePosted = false;  // the queue's thread is woken on the next turn of the event loop
    FileErrorCode m_orderError = 0;  // of orders completed while warnings are suppressed

    // A full save's new file, written through a buffer, and its directory.
    std::unique_ptr<BWFileReaderWriter> m_fileWriter;
    std::unique_ptr<BWWriteBuffer> m_newFileBuffer;
    std::unique_ptr<BWArray> m_newDirectory;
    QSet<QString> m_savedDataGuids;
    uint64_t m_newFileOffset = 0;

    std::vector<Q3FileObserver> m_fileObservers;
    // Timers and main-thread calls live on this object, so that they end with the controller.
    std::unique_ptr<QObject> m_context;
    QTimer *m_fileObserverTimer = nullptr;
    // Last: destroyed first, so that running orders end before the file closes.
    std::unique_ptr<Q3WorkQueue> m_workQueue;
};

// The text of "Can't open notebook." for the error code (file name without
// extension first; the write-mutex owner for code 2).
QString OpenFailureText(FileErrorCode code, const QString &notebookName, const QString &owner);
// The text of "Can't open notebook." for a file that is no notebook at all.
QString NotANotebookText(const QString &fileName);
