#pragma once

#include "BWArray.h"

#include <QString>

#include <cstdint>
#include <memory>

// The owner of an undo history: it stores, merges, performs, names and frees
// the records; the manager only keeps them in order. Data points into the
// record and is aligned to 8 bytes.
class BWUndoDelegate
{
public:
    virtual ~BWUndoDelegate() = default;

    // Fills the data of a new record; false when it could not.
    virtual bool setUndoAction(int32_t action, int32_t descriptor, void *data, uint64_t context) = 0;
    // Undoes or redoes a record; it may change the record's action. False makes
    // the manager drop the whole history.
    virtual bool undoOrRedo(int32_t *action, int32_t descriptor, void *data, bool isRedo) = 0;
    // The name of a record for the Undo and Redo menu items.
    virtual QString undoActionName(int32_t descriptor, const void *data) = 0;

    // Merges a change into the top record of the same action and descriptor;
    // true when it did (a delegate that never merges keeps the default).
    virtual bool coalesceUndoAction(int32_t, int32_t, void *, uint64_t) { return false; }
    // Whether enumeratedUndoAction is implemented; enumerate needs it.
    virtual bool handlesEnumeration() const { return false; }
    virtual void enumeratedUndoAction(int32_t, int32_t, void *, uint64_t) {}
    // Frees what a record holds, before its slot is reused or cleared.
    virtual void freeUndoAction(int32_t, int32_t, void *, bool) {}
    // The top record is being withdrawn by popUndo.
    virtual void didPopUndoAction(int32_t, int32_t, void *) {}
};

// The user-interface side of the Undo and Redo commands, installed by the UI
// kit; without one (headless) nothing beeps, no modal window runs and no
// popover is open.
class BWUndoInterface
{
public:
    virtual ~BWUndoInterface() = default;
    virtual void beep() = 0;
    virtual bool isModalWindowRunning() = 0;
    virtual void closePopovers() = 0;

    // The installed interface, or null; not owned.
    static BWUndoInterface *sharedInterface();
    static void setSharedInterface(BWUndoInterface *interface);
};

// An Undo or Redo menu item as the manager validates it.
class BWUndoMenuItem
{
public:
    virtual ~BWUndoMenuItem() = default;
    // Whether the item's action is undoEdit: (else it is the Redo item).
    virtual bool isUndoEdit() const = 0;
    virtual void setTitle(const QString &title) = 0;
};

// The undo history of one document: a stack of fixed-size records (action,
// descriptor, delegate data). Records above the current one are redo records
// and die when a change is recorded; with a capacity the oldest record is
// recycled; a change of the same action and descriptor as the top record may
// merge into it; undo IDs give one user gesture one record. Main thread only.
class BWUndoManager
{
public:
    static constexpr uint32_t kNoEntry = 0xFFFFFFFF;
    static constexpr uint32_t kNewUndoID = 0xFFFFFFFF;
    static constexpr uint32_t kUnboundedSlots = 25;

    BWUndoManager() = default;
    ~BWUndoManager();
    BWUndoManager(const BWUndoManager &) = delete;
    BWUndoManager &operator=(const BWUndoManager &) = delete;

    // Set before the first record.
    void setDelegate(BWUndoDelegate *delegate) { m_delegate = delegate; }
    void setCapacity(uint32_t capacity) { m_capacity = capacity; }
    void setBufferSize(uint32_t size) { m_bufferSize = size; }

    bool setUndoAction(int32_t action, int32_t descriptor, uint64_t context);
    bool setNewUndoAction(int32_t action, int32_t descriptor);
    bool setUndoID(uint32_t undoID, int32_t action, int32_t descriptor, uint64_t context = 0);
    uint32_t newUndoID() { return m_nextUndoID++; }
    bool isUndoIDActive(uint32_t undoID) const { return undoID == m_currentUndoID; }

    void suppressCoalescing() { m_okToGroup = false; }
    bool okToGroup() const { return m_okToGroup; }

    void undo() { performStep(false); }
    void redo() { performStep(true); }
    void popUndo();
    void clearUndo();
    void killRedo();
    bool isUndoAvailable() const { return m_currentEntry != kNoEntry; }
    bool isRedoAvailable() const { return m_currentEntry + 1 < m_inUseCount; }

    // Rewrite the top record, only while it was made by the latest change.
    void updateCurrentAction(int32_t action);
    void updateCurrentDescriptor(int32_t descriptor);
    // The data of the top record (or the one below it) while the top record was
    // made by the latest change; null otherwise. Either out may be null.
    void *dataForCurrentUndoAction(int32_t *action, int32_t *descriptor);
    void *dataForPreviousUndoAction(int32_t *action, int32_t *descriptor);

    // Calls the delegate for every slot (all) or for the records in use.
    void enumerate(bool all, uint64_t context);

    bool validateMenuItem(BWUndoMenuItem &item);
    bool validateState(bool isUndo, QString *title);

    // Lets the delegate free the record, then marks it free.
    void freeEntry(void *record, bool freeAll);

    uint32_t inUseCount() const { return m_inUseCount; }
    uint32_t currentEntry() const { return m_currentEntry; }
    uint64_t slotCount() const { return m_entries ? m_entries->count() : 0; }

private:
    uint8_t *recordAt(uint32_t index) const;
    static void *dataOf(uint8_t *record) { return record + kHeaderSize; }
    bool createSlots();
    bool makeTopSlot();
    void performStep(bool isRedo);
    void *dataOfRecord(uint32_t index, int32_t *action, int32_t *descriptor);

    static constexpr uint64_t kHeaderSize = 8;

    BWUndoDelegate *m_delegate = nullptr;
    uint64_t m_bufferSize = 0;
    std::unique_ptr<BWArray> m_entries;
    uint32_t m_capacity = 0;
    uint32_t m_inUseCount = 0;
    uint32_t m_currentEntry = kNoEntry;
    uint32_t m_currentUndoID = 0xFFFFFFFE;
    uint32_t m_nextUndoID = 1;
    bool m_okToGroup = false;
    bool m_undoSet = false;
};
