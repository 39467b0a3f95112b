#include "BWUndoManager.h"

#include "bwLog.h"
#include "bwMemory.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<BWUndoInterface *> g_undoInterface{nullptr};

struct RecordHeader
{
    int32_t action;
    int32_t descriptor;
};

RecordHeader HeaderOf(const uint8_t *record)
{
    RecordHeader header;
    std::memcpy(&header, record, sizeof header);
    return header;
}

void SetHeader(uint8_t *record, RecordHeader header)
{
    std::memcpy(record, &header, sizeof header);
}

void Beep()
{
    if (BWUndoInterface *interface = BWUndoInterface::sharedInterface())
        interface->beep();
}

} // namespace

BWUndoInterface *BWUndoInterface::sharedInterface()
{
    return g_undoInterface.load();
}

void BWUndoInterface::setSharedInterface(BWUndoInterface *interface)
{
    g_undoInterface.store(interface);
}

BWUndoManager::~BWUndoManager()
{
    if (m_entries)
        clearUndo();
}

uint8_t *BWUndoManager::recordAt(uint32_t index) const
{
    return static_cast<uint8_t *>(m_entries->entryAtIndex(index));
}

bool BWUndoManager::createSlots()
{
    // Slots are padded to 8 bytes so that every record's data is aligned.
    const uint64_t slotSize = (m_bufferSize + kHeaderSize + 7) & ~uint64_t(7);
    const uint64_t count = m_capacity ? m_capacity : kUnboundedSlots;
    m_entries = BWArray::create(slotSize, count, true);
    if (!m_entries)
        return false;
    std::memset(m_entries->firstEntry(), 0, slotSize * count);
    return true;
}

// Makes currentEntry + 1 the top slot, recycling the oldest record or growing.
bool BWUndoManager::makeTopSlot()
{
    const uint32_t top = m_currentEntry + 1;
    const uint64_t slotSize = m_entries->entryLength();
    if (top < m_entries->count()) {
        m_currentEntry = top;
        return true;
    }
    if (m_capacity) {
        auto *scratch = static_cast<uint8_t *>(AllocateMemory(slotSize));
        if (!scratch)
            return false;
        auto *first = static_cast<uint8_t *>(m_entries->firstEntry());
        const uint64_t last = m_entries->count() - 1;
        std::memcpy(scratch, first, slotSize);
        std::memmove(first, first + slotSize, slotSize * last);
        std::memcpy(first + slotSize * last, scratch, slotSize);
        free(scratch);
        m_currentEntry = uint32_t(last);
        return true;
    }
    if (!m_entries->insertEntry(nullptr, m_entries->count()))
        return false;
    std::memset(m_entries->lastEntry(), 0, slotSize);
    m_currentEntry = top;
    return true;
}

bool BWUndoManager::setUndoAction(int32_t action, int32_t descriptor, uint64_t context)
{
    BW_ASSERT(m_delegate && m_bufferSize, "Delegate and buffer size are required", return false);
    if (!m_entries && !createSlots()) {
        BW_ASSERT_FAILED("Can't allocate stack");
        return false;
    }

    // A change like the top record's may merge into it while grouping is
    // allowed; whatever happens, the redo records die.
    bool merged = false;
    if (isUndoAvailable() && m_okToGroup) {
        uint8_t *top = recordAt(m_currentEntry);
        const RecordHeader header = HeaderOf(top);
        if (header.action == action && header.descriptor == descriptor)
            merged = m_delegate->coalesceUndoAction(action, descriptor, dataOf(top), context);
    }
    killRedo();
    m_undoSet = false;

    if (!merged) {
        if (!makeTopSlot()) {
            clearUndo();
            return false;
        }
        uint8_t *record = recordAt(m_currentEntry);
        freeEntry(record, false);
        SetHeader(record, {action, descriptor});
        if (!m_delegate->setUndoAction(action, descriptor, dataOf(record), context)) {
            // The delegate holds nothing for a record it could not fill: the
            // slot is only marked free before the history goes.
            SetHeader(record, {0, 0});
            clearUndo();
            return false;
        }
    }
    m_undoSet = true;
    m_okToGroup = true;
    m_inUseCount = m_currentEntry + 1;
    return true;
}

bool BWUndoManager::setNewUndoAction(int32_t action, int32_t descriptor)
{
    m_currentUndoID = newUndoID();
    return setUndoAction(action, descriptor, 0);
}

bool BWUndoManager::setUndoID(uint32_t undoID, int32_t action, int32_t descriptor,
                              uint64_t context)
{
    if (undoID == m_currentUndoID)
        return true;
    m_currentUndoID = undoID == kNewUndoID ? newUndoID() : undoID;
    return setUndoAction(action, descriptor, context);
}

void BWUndoManager::performStep(bool isRedo)
{
    BW_ASSERT(m_entries, "Undo not setup", return);
    if (!(isRedo ? isRedoAvailable() : isUndoAvailable())) {
        Beep();
        return;
    }
    m_okToGroup = false;
    m_undoSet = false;
    uint8_t *record = recordAt(isRedo ? ++m_currentEntry : m_currentEntry--);
    RecordHeader header = HeaderOf(record);
    const bool done = m_delegate->undoOrRedo(&header.action, header.descriptor, dataOf(record), isRedo);
    SetHeader(record, header);
    if (!done)
        clearUndo();
}

void BWUndoManager::popUndo()
{
    BW_ASSERT(m_entries && isUndoAvailable(), "Undo not setup", return);
    if (!m_undoSet)
        return;
    uint8_t *record = recordAt(m_currentEntry);
    const RecordHeader header = HeaderOf(record);
    m_delegate->didPopUndoAction(header.action, header.descriptor, dataOf(record));
    freeEntry(record, false);
    m_inUseCount = m_currentEntry--;
    m_undoSet = false;
}

void BWUndoManager::clearUndo()
{
    for (uint32_t i = 0; i < m_inUseCount; ++i)
        freeEntry(recordAt(i), false);
    m_inUseCount = 0;
    m_currentEntry = kNoEntry;
}

void BWUndoManager::killRedo()
{
    for (uint32_t i = m_currentEntry + 1; i < m_inUseCount; ++i)
        freeEntry(recordAt(i), false);
    m_inUseCount = m_currentEntry + 1;
}

void BWUndoManager::updateCurrentAction(int32_t action)
{
    if (!m_undoSet)
        return;
    uint8_t *record = recordAt(m_currentEntry);
    SetHeader(record, {action, HeaderOf(record).descriptor});
}

void BWUndoManager::updateCurrentDescriptor(int32_t descriptor)
{
    if (!m_undoSet)
        return;
    uint8_t *record = recordAt(m_currentEntry);
    SetHeader(record, {HeaderOf(record).action, descriptor});
}

void *BWUndoManager::dataOfRecord(uint32_t index, int32_t *action, int32_t *descriptor)
{
    uint8_t *record = recordAt(index);
    const RecordHeader header = HeaderOf(record);
    if (action)
        *action = header.action;
    if (descriptor)
        *descriptor = header.descriptor;
    return dataOf(record);
}

void *BWUndoManager::dataForCurrentUndoAction(int32_t *action, int32_t *descriptor)
{
    return m_undoSet ? dataOfRecord(m_currentEntry, action, descriptor) : nullptr;
}

void *BWUndoManager::dataForPreviousUndoAction(int32_t *action, int32_t *descriptor)
{
    return m_undoSet && m_currentEntry > 0 ? dataOfRecord(m_currentEntry - 1, action, descriptor) : nullptr;
}

void BWUndoManager::enumerate(bool all, uint64_t context)
{
    BW_ASSERT(m_delegate && m_delegate->handlesEnumeration(), "Delegate must handle enumeration",
              return);
    BW_ASSERT(m_entries, "Undo not setup", return);
    const uint64_t count = all ? m_entries->count() : m_inUseCount;
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t *record = recordAt(uint32_t(i));
        const RecordHeader header = HeaderOf(record);
        m_delegate->enumeratedUndoAction(header.action, header.descriptor, dataOf(record), context);
    }
}

bool BWUndoManager::validateState(bool isUndo, QString *title)
{
    const bool available = isUndo ? isUndoAvailable() : isRedoAvailable();
    if (!available || !m_delegate) {
        *title = isUndo ? QStringLiteral("Undo") : QStringLiteral("Redo");
        return false;
    }
    uint8_t *record = recordAt(isUndo ? m_currentEntry : m_currentEntry + 1);
    const QString name = m_delegate->undoActionName(HeaderOf(record).descriptor, dataOf(record));
    *title = (isUndo ? QStringLiteral("Undo %1") : QStringLiteral("Redo %1")).arg(name);
    BWUndoInterface *interface = BWUndoInterface::sharedInterface();
    return !(interface && interface->isModalWindowRunning());
}

bool BWUndoManager::validateMenuItem(BWUndoMenuItem &item)
{
    if (BWUndoInterface *interface = BWUndoInterface::sharedInterface())
        interface->closePopovers();
    QString title;
    const bool enabled = validateState(item.isUndoEdit(), &title);
    item.setTitle(title);
    return enabled;
}

void BWUndoManager::freeEntry(void *record, bool freeAll)
{
    auto *bytes = static_cast<uint8_t *>(record);
    const RecordHeader header = HeaderOf(bytes);
    if (m_delegate)
        m_delegate->freeUndoAction(header.action, header.descriptor, dataOf(bytes), freeAll);
    SetHeader(bytes, {0, 0});
}
