#include "BWArray.h"
#include "BWArraySlots.h"

#include "bwLog.h"

#include <algorithm>

namespace {

// Blocks below this size at least double when they grow.
constexpr uint64_t kDoublingBlockBytes = 64 << 10;

// The growth rule's next allocation for a full array of this many slots.
uint64_t GrownAllocation(uint64_t allocated)
{
    return allocated + std::max<uint64_t>(10, allocated / 4);
}

} // namespace

std::unique_ptr<BWArray> BWArray::create(uint64_t entrySize, uint64_t initialAllocation,
                                         bool useAllEntries)
{
    return makeWithSlots<BWArray>(entrySize, initialAllocation, useAllEntries);
}

bool BWArray::isEntrySize(uint64_t entrySize)
{
    BW_ASSERT(entrySize != 0 && entrySize % 2 == 0, "Bad length", return false);
    return true;
}

bool BWArray::initEntryLength(uint64_t entrySize)
{
    if (!isEntrySize(entrySize))
        return false;
    m_entryLength = entrySize;
    return true;
}

bool BWArray::firstSlotCount(uint64_t entrySize, uint64_t initialAllocation, bool useAllEntries,
                             uint64_t *slotCount)
{
    if (!isEntrySize(entrySize))
        return false;
    BW_ASSERT(!useAllEntries || initialAllocation != 0, "No count for useAllEntries", return false);
    *slotCount = useAllEntries ? initialAllocation : std::max<uint64_t>(initialAllocation, 10);
    return true;
}

BWArray::~BWArray()
{
    if (!m_entriesFollowArray)
        free(m_entries);
}

void *BWArray::firstEntry() const
{
    return m_usedCount ? slot(0) : nullptr;
}

void *BWArray::lastEntry() const
{
    return m_usedCount ? slot(m_usedCount - 1) : nullptr;
}

void *BWArray::entryAtIndex(uint64_t index) const
{
    if (index < m_usedCount)
        return slot(index);
    if (index != 0 || m_usedCount != 0)
        BW_ASSERT_FAILED("index >= usedCount");
    return slot(m_usedCount ? m_usedCount - 1 : 0);
}

void BWArray::getEntry(void *destination, uint64_t index) const
{
    BW_ASSERT(index < m_usedCount, "index >= usedCount",
              std::memset(destination, 0, m_entryLength);
              return);
    CopySlot(static_cast<uint8_t *>(destination), slot(index), m_entryLength);
}

void BWArray::enumerateEntries(const EntryVisitor &visitor)
{
    BW_ASSERT(typeid(*this) == typeid(BWArray), "Can only be used on BWArray");
    bool stop = false;
    // The count is read afresh on each step: the visitor may delete entries.
    for (uint64_t i = 0; i < m_usedCount && !stop; ++i)
        visitor(slot(i), i, stop);
}

bool BWArray::growTo(uint64_t newAllocation)
{
    // Room left in the block by an earlier growth: nothing moves.
    if (!m_entriesFollowArray && newAllocation <= m_blockSlots) {
        setAllocatedCount(newAllocation);
        return true;
    }
    BW_ASSERT(newAllocation <= UINT64_MAX / m_entryLength, "Array too big", return false);
    // A small block at least doubles: growing it by the rule's steps would
    // call the allocator twice as often as appends to it fill it, while the
    // room it keeps costs little. A large block grows by the rule exactly,
    // so that it is never more than a quarter larger than its entries need.
    uint64_t blockSlots = newAllocation;
    if (m_blockSlots * m_entryLength < kDoublingBlockBytes)
        blockSlots = std::max(newAllocation, 2 * m_blockSlots);
    uint8_t *block = nullptr;
    if (m_entriesFollowArray) {
        // The first block cannot be resized apart from the array: copy out of it
        // every slot (setCount may still expose those past the used ones).
        block = static_cast<uint8_t *>(AllocateMemory(blockSlots * m_entryLength));
        if (block)
            std::memcpy(block, m_entries, std::min(m_allocatedCount, newAllocation) * m_entryLength);
    } else {
        // realloc can move large blocks by remapping pages instead of copying them.
        block = static_cast<uint8_t *>(ReallocateMemory(m_entries, blockSlots * m_entryLength));
    }
    if (!block)
        return false;
    m_entries = block;
    m_entriesFollowArray = false;
    m_blockSlots = blockSlots;
    setAllocatedCount(newAllocation);
    return true;
}

void BWArray::setAllocatedCount(uint64_t count)
{
    m_allocatedCount = count;
    m_inPlaceAppends = 0;
    if (m_append != Append::Plain || m_entryLength > kSmallSlot)
        return;
    // Appends go on in place through the rule's later allocations that the
    // block holds, so that the allocation read after any of them is the
    // rule's and always within the block.
    m_inPlaceAppends = count;
    while (GrownAllocation(m_inPlaceAppends) <= m_blockSlots)
        m_inPlaceAppends = GrownAllocation(m_inPlaceAppends);
}

uint64_t BWArray::ruleAllocation() const
{
    uint64_t allocated = m_allocatedCount;
    while (allocated < m_usedCount)
        allocated = GrownAllocation(allocated);
    return allocated;
}

bool BWArray::insertSlot(const void *entry, uint64_t index)
{
    BW_ASSERT(index <= m_usedCount, "Insert beyond end of array", return false);
    settleAllocation();
    if (m_usedCount == m_allocatedCount && !growTo(GrownAllocation(m_usedCount)))
        return false;
    uint8_t *target = slot(index);
    if (index < m_usedCount)
        std::memmove(target + m_entryLength, target, (m_usedCount - index) * m_entryLength);
    if (entry)
        CopySlot(target, static_cast<const uint8_t *>(entry), m_entryLength);
    ++m_usedCount;
    return true;
}

void BWArray::removeSlots(uint64_t index, uint64_t count)
{
    settleAllocation();
    uint8_t *target = slot(index);
    std::memmove(target, target + count * m_entryLength,
                 (m_usedCount - index - count) * m_entryLength);
    m_usedCount -= count;
}

uint64_t BWArray::appendEntry(const void *entry)
{
    const uint64_t index = m_usedCount;
    return insertSlot(entry, index) ? index : kBWNotFound;
}

bool BWArray::insertEntry(const void *entry, uint64_t index)
{
    return insertSlot(entry, index);
}

void BWArray::replaceEntryAtIndex(uint64_t index, const void *entry)
{
    BW_ASSERT(index < m_usedCount, "index >= usedCount", return);
    CopySlot(slot(index), static_cast<const uint8_t *>(entry), m_entryLength);
}

void BWArray::deleteEntryAtIndex(uint64_t index)
{
    BW_ASSERT(index < m_usedCount, "index >= usedCount", return);
    removeSlots(index, 1);
}

void BWArray::deleteAllEntries()
{
    setUsedCount(0);
}

void BWArray::setCount(uint64_t count)
{
    settleAllocation();
    BW_ASSERT(count <= m_allocatedCount, "New count too big", count = m_allocatedCount);
    m_usedCount = count;
}

void BWArray::sortEntriesWithContext(uint64_t context, const EntryComparison &comparison)
{
    if (comparison)
        sortSlots([&](const void *a, const void *b) { return comparison.isAfter(a, b, context); });
}

bool BWArray::copyEntries(const void *source, uint64_t count)
{
    // Copying more than the block holds would write past it.
    settleAllocation();
    BW_ASSERT(count <= m_allocatedCount, "New count too big", return false);
    if (count)
        std::memcpy(m_entries, source, count * m_entryLength);
    m_usedCount = count;
    return true;
}

bool BWArray::copySlotsInto(BWArray &target) const
{
    return target.BWArray::copyEntries(m_entries, m_usedCount);
}

std::unique_ptr<BWArray> BWArray::copy() const
{
    std::unique_ptr<BWArray> array = create(m_entryLength, ruleAllocation());
    if (!array || !copySlotsInto(*array))
        return nullptr;
    return array;
}

// Dynamic-array procedures.

DynamicArray CreateDynamicArray(uint64_t entrySize, uint64_t initialAllocation)
{
    return BWArray::create(entrySize, initialAllocation, false);
}

DynamicArray CreateAndExpandDynamicArray(uint64_t entrySize, uint64_t count)
{
    return BWArray::create(entrySize, count, true);
}

DynamicArray CopyDynamicArray(const BWArray *array)
{
    return array ? array->copy() : nullptr;
}

void FreeDynamicArray(DynamicArray &array)
{
    array.reset();
}

uint64_t AppendToDynamicArray(BWArray *array, const void *entry)
{
    return array ? array->addEntry(entry) : kBWNotFound;
}

bool InsertInDynamicArray(BWArray *array, int32_t index, const void *entry)
{
    return array && array->insertEntry(entry, static_cast<uint64_t>(index));
}

void DeleteFromDynamicArray(BWArray *array, int32_t index)
{
    if (array)
        array->deleteEntryAtIndex(static_cast<uint64_t>(index));
}

void *DynamicArrayEntry(const BWArray *array, int32_t index)
{
    return array ? array->entryAtIndex(static_cast<uint64_t>(index)) : nullptr;
}

void FetchDynamicArrayEntry(const BWArray *array, int32_t index, void *destination)
{
    if (array)
        array->getEntry(destination, static_cast<uint64_t>(index));
}

void ReplaceDynamicArrayEntry(BWArray *array, int32_t index, const void *entry)
{
    if (array)
        array->replaceEntryAtIndex(static_cast<uint64_t>(index), entry);
}

int32_t SizeOfDynamicArray(const BWArray *array)
{
    return array ? static_cast<int32_t>(array->count()) : 0;
}

void ClearDynamicArray(BWArray *array)
{
    if (array)
        array->deleteAllEntries();
}

void SetDynamicArrayCount(BWArray *array, int32_t count)
{
    if (array)
        array->setCount(static_cast<uint64_t>(count));
}

int32_t DynamicArrayEntryLength(const BWArray *array)
{
    return array ? static_cast<int32_t>(array->entryLength()) : 0;
}

void SortDynamicArray(BWArray *array, DynamicArrayComparison comparison, uint64_t context)
{
    if (array && comparison)
        array->sortEntriesWithContext(context, comparison);
}
