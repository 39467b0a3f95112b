#include "properties/PropertyTable.h"

#include "bwMemory.h"

#include <cstring>

namespace {

// A word-wise FNV-style mix over the record's type and the bytes of its layout.
uint32_t RecordHash(const PropertyRecord &record, uint32_t size)
{
    uint64_t hash = 0xcbf29ce484222325ULL ^ static_cast<uint32_t>(record.propType);
    const uint8_t *bytes = record.props.bytes;
    uint32_t offset = 0;
    for (; offset + 8 <= size; offset += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + offset, sizeof word);
        hash = (hash ^ word) * 0x100000001b3ULL;
        hash ^= hash >> 29;
    }
    for (; offset + 4 <= size; offset += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + offset, sizeof word);
        hash = (hash ^ word) * 0x100000001b3ULL;
        hash ^= hash >> 29;
    }
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

constexpr uint64_t kFirstSlotCount = 64;
// Up to this many records a search is cheaper than keeping an index.
constexpr uint64_t kIndexedFrom = 32;

} // namespace

std::unique_ptr<PropertyTable> PropertyTable::create(uint64_t initialAllocation)
{
    return makeWithSlots<PropertyTable>(sizeof(PropertyRecord), initialAllocation, false);
}

PropertyTable::~PropertyTable()
{
    free(m_slots);
}

void PropertyTable::forgetIndex()
{
    m_stale = true;
}

uint32_t PropertyTable::linearSearch(const PropertyRecord &record) const
{
    for (uint64_t i = count(); i-- > 0;) {
        if (PropertyRecordsEqual(recordAt(i), record))
            return static_cast<uint32_t>(i);
    }
    return kNoPropertyIndex;
}

bool PropertyTable::growSlots()
{
    const uint64_t newCount = m_slotCount ? m_slotCount * 2 : kFirstSlotCount;
    auto *slots = static_cast<Slot *>(AllocateAndClearMemory(newCount * sizeof(Slot)));
    if (!slots)
        return false;
    const uint64_t mask = newCount - 1;
    for (uint64_t i = 0; i < m_slotCount; ++i) {
        const Slot &old = m_slots[i];
        if (!old.indexPlusOne)
            continue;
        uint64_t position = old.hash & mask;
        while (slots[position].indexPlusOne)
            position = (position + 1) & mask;
        slots[position] = old;
    }
    free(m_slots);
    m_slots = slots;
    m_slotCount = newCount;
    return true;
}

bool PropertyTable::indexEntry(uint64_t index)
{
    const PropertyRecord &record = recordAt(index);
    const uint32_t size = PropertyLayoutSize(record.propType);
    if (size == 0)
        return true;  // no look-up can ask for it
    if ((m_filledSlots + 1) * 2 > m_slotCount && !growSlots())
        return false;
    const uint32_t hash = RecordHash(record, size);
    const uint64_t mask = m_slotCount - 1;
    for (uint64_t position = hash & mask;; position = (position + 1) & mask) {
        Slot &slot = m_slots[position];
        if (!slot.indexPlusOne) {
            slot = {hash, static_cast<uint32_t>(index + 1)};
            ++m_filledSlots;
            return true;
        }
        if (slot.hash == hash && PropertyRecordsEqual(recordAt(slot.indexPlusOne - 1), record)) {
            // Entries are indexed in ascending order: the later equal record wins.
            slot.indexPlusOne = static_cast<uint32_t>(index + 1);
            return true;
        }
    }
}

bool PropertyTable::bringIndexUpToDate()
{
    if (m_stale || m_indexedCount > count()) {
        if (m_slots)
            std::memset(m_slots, 0, m_slotCount * sizeof(Slot));
        m_filledSlots = 0;
        m_indexedCount = 0;
        m_stale = false;
    }
    for (; m_indexedCount < count(); ++m_indexedCount) {
        if (!indexEntry(m_indexedCount)) {
            m_stale = true;  // try again from scratch next time
            return false;
        }
    }
    return true;
}

uint32_t PropertyTable::indexOfEqualRecord(const PropertyRecord &record)
{
    const uint32_t size = PropertyLayoutSize(record.propType);
    if (size == 0)
        return kNoPropertyIndex;
    if (count() < kIndexedFrom || !bringIndexUpToDate())
        return linearSearch(record);
    if (m_slotCount == 0)
        return kNoPropertyIndex;
    const uint32_t hash = RecordHash(record, size);
    const uint64_t mask = m_slotCount - 1;
    for (uint64_t position = hash & mask;; position = (position + 1) & mask) {
        const Slot &slot = m_slots[position];
        if (!slot.indexPlusOne)
            return kNoPropertyIndex;
        if (slot.hash == hash && PropertyRecordsEqual(recordAt(slot.indexPlusOne - 1), record))
            return slot.indexPlusOne - 1;
    }
}

bool PropertyTable::insertEntry(const void *entry, uint64_t index)
{
    const bool appended = index == count();
    if (!BWArray::insertEntry(entry, index))
        return false;
    if (!appended)
        forgetIndex();  // the indexes behind it moved
    return true;
}

void PropertyTable::replaceEntryAtIndex(uint64_t index, const void *entry)
{
    BWArray::replaceEntryAtIndex(index, entry);
    forgetIndex();
}

void PropertyTable::deleteEntryAtIndex(uint64_t index)
{
    BWArray::deleteEntryAtIndex(index);
    forgetIndex();
}

void PropertyTable::deleteAllEntries()
{
    BWArray::deleteAllEntries();
    forgetIndex();
}

void PropertyTable::setCount(uint64_t count)
{
    BWArray::setCount(count);
    forgetIndex();
}

void PropertyTable::sortEntriesWithContext(uint64_t context, const EntryComparison &comparison)
{
    BWArray::sortEntriesWithContext(context, comparison);
    forgetIndex();
}

bool PropertyTable::copyEntries(const void *source, uint64_t count)
{
    const bool copied = BWArray::copyEntries(source, count);
    forgetIndex();
    return copied;
}

std::unique_ptr<BWArray> PropertyTable::copy() const
{
    std::unique_ptr<PropertyTable> table = create(allocatedCount());
    if (!table || !copySlotsInto(*table))
        return nullptr;
    return table;
}
