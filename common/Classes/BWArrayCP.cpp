#include "BWArrayCP.h"

#include "bwLog.h"

#include <algorithm>

namespace {

constexpr uint64_t kCpPartSize = sizeof(int32_t);

// Positions wrap like the 32-bit values they are, without undefined overflow.
int32_t Shifted(int32_t cp, int32_t delta)
{
    return static_cast<int32_t>(static_cast<uint32_t>(cp) + static_cast<uint32_t>(delta));
}

int32_t ToIndex32(uint64_t index)
{
    return static_cast<int32_t>(static_cast<uint32_t>(index));
}

uint64_t FromIndex32(int32_t index)
{
    return index == -1 ? kBWNotFound : static_cast<uint64_t>(static_cast<uint32_t>(index));
}

} // namespace

std::unique_ptr<BWArrayCP> BWArrayCP::create(uint64_t dataSize, uint64_t initialAllocation,
                                             int32_t maxCp, uint64_t options)
{
    std::unique_ptr<BWArrayCP> array(new BWArrayCP);
    BW_ASSERT(initialAllocation < UINT64_MAX, "Bad count", return nullptr);
    if (!array->initWithEntrySize(dataSize + kCpPartSize, initialAllocation + 1, false))
        return nullptr;
    array->m_options = options;
    array->setUsedCount(1);
    array->makeEndEntry(0, maxCp);
    return array;
}

void BWArrayCP::makeEndEntry(uint64_t index, int32_t maxCp)
{
    setCpOfSlot(index, maxCp);
    std::memset(dataOfSlot(index), 0, entryLength());
}

uint64_t BWArrayCP::entryLength() const
{
    return BWArray::entryLength() - kCpPartSize;
}

int32_t BWArrayCP::cpAtIndex(uint64_t index) const
{
    return index <= count() ? cpOfSlot(index) : -1;
}

void *BWArrayCP::entryAtIndex(uint64_t index) const
{
    if (index < count())
        return dataOfSlot(index);
    if (index != 0 || count() != 0)
        BW_ASSERT_FAILED("index >= usedCount");
    return dataOfSlot(count() ? count() - 1 : 0);
}

void BWArrayCP::getEntry(void *destination, uint64_t index) const
{
    cpGetEntry(destination, index);
}

int32_t BWArrayCP::cpGetEntry(void *destination, uint64_t index) const
{
    BW_ASSERT(index < count(), "index >= usedCount",
              std::memset(destination, 0, entryLength());
              return 0);
    std::memcpy(destination, dataOfSlot(index), entryLength());
    return cpOfSlot(index);
}

uint64_t BWArrayCP::indexOfCpCore(int32_t cp) const
{
    if (count() == 0)
        return 0;
    BW_ASSERT(maxCp() >= cp, "cp above end of CPs", return count() - 1);
    uint64_t lo = 0;
    uint64_t hi = usedCount();
    uint64_t found = kBWNotFound;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        const int32_t midCp = cpOfSlot(mid);
        if (midCp == cp) {
            found = mid;
            break;
        }
        if (midCp < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (found == kBWNotFound) {
        if (lo == 0) {
            // Before the first entry: "one less than 0" without shared cps; with
            // them the position is not reported and the first entry answers.
            return (m_options & kSharedCps) ? 0 : UINT64_MAX;
        }
        found = lo - 1;
    }
    if (m_options & kSharedCps) {
        while (found > 0 && cpOfSlot(found - 1) == cpOfSlot(found))
            --found;
    }
    return found;
}

uint64_t BWArrayCP::indexOfCp(int32_t cp) const
{
    if (!(m_options & kSharedCps)) {
        if (count() > 0 && cpOfSlot(0) > cp)
            BW_ASSERT_FAILED("cp before start of array");
        if (maxCp() < cp)
            BW_ASSERT_FAILED("cp after end of array");
    }
    return indexOfCpCore(cp);
}

uint64_t BWArrayCP::indexOfCp(int32_t cp, int32_t *actualCp) const
{
    const uint64_t index = indexOfCp(cp);
    if (actualCp)
        *actualCp = index <= count() ? cpOfSlot(index) : -1;
    return index;
}

uint64_t BWArrayCP::indexOfCpSafe(int32_t cp) const
{
    const int32_t firstCp = cpOfSlot(0);
    if (cp == firstCp)
        return 0;
    if (cp > firstCp && cp < maxCp())
        return indexOfCpCore(cp);
    return kBWNotFound;
}

uint64_t BWArrayCP::indexOfCpAfter(int32_t cp) const
{
    if (cpOfSlot(0) > cp)
        return 0;
    if (maxCp() < cp)
        return kBWNotFound;
    if (count() == 0)
        return 0;
    uint64_t index = indexOfCpCore(cp);
    while (index < count() && cpOfSlot(index) < cp)
        ++index;
    return index;
}

int32_t BWArrayCP::cpAfterCp(int32_t cp, uint64_t *index) const
{
    const uint64_t found = indexOfCpAfter(cp);
    if (found == kBWNotFound || found >= count()) {
        if (index)
            *index = kBWNotFound;
        return -1;
    }
    if (index)
        *index = found;
    return cpOfSlot(found);
}

void BWArrayCP::enumerateEntries(const EntryVisitor &)
{
    BW_ASSERT_FAILED("Use enumerateEntriesAndCPs instead");
}

void BWArrayCP::enumerateEntriesAndCPs(const CpVisitor &visitor)
{
    bool stop = false;
    for (uint64_t i = 0; i < count() && !stop; ++i)
        visitor(cpOfSlot(i), entryLength() ? dataOfSlot(i) : nullptr, i, stop);
}

void BWArrayCP::adjustCpsAfter(int32_t cp, int32_t delta, uint64_t firstIndex)
{
    if (delta == 0)
        return;
    const int64_t threshold = (m_options & kShiftAtEdit) ? int64_t(cp) : int64_t(cp) + 1;
    if (firstIndex == kBWNotFound) {
        if (threshold > INT32_MAX)
            firstIndex = count();  // no real entry can start at or after it
        else
            firstIndex = indexOfCpAfter(static_cast<int32_t>(threshold));
        if (firstIndex == kBWNotFound)
            return;
    }
    // From the end entry backwards, so that only the entries at or after the
    // edit are touched.
    uint64_t index = usedCount() - 1;
    setCpOfSlot(index, Shifted(cpOfSlot(index), delta));
    while (index > firstIndex && cpOfSlot(index - 1) >= threshold) {
        --index;
        setCpOfSlot(index, Shifted(cpOfSlot(index), delta));
    }
}

uint64_t BWArrayCP::addEntry(const void *)
{
    BW_ASSERT_FAILED("Illegal for CP arrays");
    return kBWNotFound;
}

bool BWArrayCP::insertEntry(const void *, uint64_t)
{
    BW_ASSERT_FAILED("Illegal for CP arrays");
    return false;
}

bool BWArrayCP::insertEntry(const void *data, uint64_t index, int32_t cp)
{
    BW_ASSERT(index <= count(), "Insert after end of array", return false);
    if (!insertSlot(nullptr, index))
        return false;
    setCpOfSlot(index, cp);
    if (data) {
        BW_ASSERT(entryLength() != 0, "Data supplied to array that has no data");
        std::memcpy(dataOfSlot(index), data, entryLength());
    }
    return true;
}

bool BWArrayCP::insertEntries(uint64_t n, uint64_t index)
{
    BW_ASSERT(index <= count(), "Expand after end of array", return false);
    if (n == 0)
        return true;
    BW_ASSERT(n <= UINT32_MAX, "Bad count", return false);
    if (usedCount() + n > allocatedCount()) {
        const uint64_t shortfall = usedCount() + n - allocatedCount();
        const uint64_t step = std::max({uint64_t(10), shortfall, allocatedCount() / 4});
        if (!growTo(allocatedCount() + step))
            return false;
    }
    std::memmove(slot(index + n), slot(index), (usedCount() - index) * BWArray::entryLength());
    setUsedCount(usedCount() + n);
    return true;
}

void BWArrayCP::replaceEntryAtIndex(uint64_t index, const void *data)
{
    BW_ASSERT(index < count(), "index >= usedCount", return);
    std::memcpy(dataOfSlot(index), data, entryLength());
}

void BWArrayCP::replaceCp(int32_t cp, uint64_t index)
{
    BW_ASSERT(index <= count(), "Replace beyond limit", return);
    setCpOfSlot(index, cp);
}

void BWArrayCP::deleteEntryAtIndex(uint64_t index)
{
    BW_ASSERT(index < count(), "index >= usedCount", return);
    removeSlots(index, 1);
}

void BWArrayCP::deleteEntries(uint64_t n, uint64_t index)
{
    if (index > count() || n > count() - index) {
        BW_ASSERT_FAILED("Delete after end of array");
        if (index > count())
            return;
        n = count() - index;  // the end entry stays
    }
    if (n)
        removeSlots(index, n);
}

void BWArrayCP::deleteAllEntries()
{
    setCount(0, maxCp());
}

void BWArrayCP::setCount(uint64_t n)
{
    setCount(n, maxCp());
}

void BWArrayCP::setCount(uint64_t n, int32_t newMaxCp)
{
    BW_ASSERT(n <= count(), "Invalid new count", return);
    makeEndEntry(n, newMaxCp);
    setUsedCount(n + 1);
}

void BWArrayCP::sortEntriesWithContext(uint64_t, const EntryComparison &)
{
    BW_ASSERT_FAILED("Don't do this on CP arrays");
}

bool BWArrayCP::copyEntries(const void *source, uint64_t slotCount)
{
    // Without its end entry the list would have no maxCp.
    BW_ASSERT(slotCount >= 1, "Invalid new count", return false);
    return BWArray::copyEntries(source, slotCount);
}

std::unique_ptr<BWArray> BWArrayCP::copy() const
{
    std::unique_ptr<BWArrayCP> array = create(entryLength(), allocatedCount() - 1, 0, m_options);
    if (!array || !copySlotsInto(*array))
        return nullptr;
    return array;
}

// Dynamic-CP-array procedures.

DynamicCPArray CreateDynamicCPArray(uint64_t dataSize, uint64_t initialAllocation, int32_t maxCp,
                                    uint64_t options)
{
    return BWArrayCP::create(dataSize, initialAllocation, maxCp, options);
}

int32_t DynamicCPArrayEntryLength(const BWArrayCP *array)
{
    return array ? static_cast<int32_t>(array->entryLength()) : 0;
}

bool InsertInDynamicCPArray(BWArrayCP *array, int32_t index, int32_t cp, const void *data)
{
    return array && array->insertEntry(data, FromIndex32(index), cp);
}

bool ExpandDynamicCPArray(BWArrayCP *array, int32_t index, int32_t count)
{
    return array && array->insertEntries(static_cast<uint64_t>(static_cast<uint32_t>(count)),
                                         FromIndex32(index));
}

void DeleteFromDynamicCPArray(BWArrayCP *array, int32_t index, int32_t count)
{
    if (array)
        array->deleteEntries(static_cast<uint64_t>(static_cast<uint32_t>(count)), FromIndex32(index));
}

int32_t IndexOfCp(const BWArrayCP *array, int32_t cp)
{
    return array ? ToIndex32(array->indexOfCp(cp)) : -1;
}

int32_t IndexOfCpReturningCp(const BWArrayCP *array, int32_t cp, int32_t *actualCp)
{
    return array ? ToIndex32(array->indexOfCp(cp, actualCp)) : -1;
}

int32_t IndexOfCpSafe(const BWArrayCP *array, int32_t cp)
{
    return array ? ToIndex32(array->indexOfCpSafe(cp)) : -1;
}

int32_t IndexOfCpAfter(const BWArrayCP *array, int32_t cp)
{
    return array ? ToIndex32(array->indexOfCpAfter(cp)) : -1;
}

int32_t SizeOfDynamicCPArray(const BWArrayCP *array)
{
    return array ? static_cast<int32_t>(array->count()) : 0;
}

void ClearDynamicCPArray(BWArrayCP *array, int32_t maxCp)
{
    if (array)
        array->setCount(0, maxCp);
}

void SetDynamicCPArrayCount(BWArrayCP *array, int32_t count, int32_t maxCp)
{
    if (array)
        array->setCount(FromIndex32(count), maxCp);
}

void AdjustDynamicCPArray(BWArrayCP *array, int32_t cp, int32_t delta, int32_t firstIndex)
{
    if (array)
        array->adjustCpsAfter(cp, delta, FromIndex32(firstIndex));
}

int32_t FetchDynamicCPArrayEntry(const BWArrayCP *array, int32_t index, void *destination)
{
    return array ? array->cpGetEntry(destination, FromIndex32(index)) : 0;
}

void ReplaceDynamicCPArrayEntry(BWArrayCP *array, int32_t index, const void *data)
{
    if (array)
        array->replaceEntryAtIndex(FromIndex32(index), data);
}

int32_t CpAtIndex(const BWArrayCP *array, int32_t index)
{
    return array ? array->cpAtIndex(FromIndex32(index)) : -1;
}

int32_t CpAfterCp(const BWArrayCP *array, int32_t cp, int32_t *index)
{
    uint64_t found = kBWNotFound;
    const int32_t result = array ? array->cpAfterCp(cp, &found) : -1;
    if (index)
        *index = ToIndex32(found);
    return result;
}

int32_t MaxCp(const BWArrayCP *array)
{
    return array ? array->maxCp() : 0;
}

void SetMaxCp(BWArrayCP *array, int32_t cp)
{
    if (array)
        array->setMaxCp(cp);
}

void ReplaceCp(BWArrayCP *array, int32_t index, int32_t cp)
{
    if (array)
        array->replaceCp(cp, FromIndex32(index));
}

void *DynamicCPArrayEntry(const BWArrayCP *array, int32_t index)
{
    return array ? array->entryAtIndex(FromIndex32(index)) : nullptr;
}
