#pragma once

#include "bwLog.h"
#include "bwMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

// The index answered when nothing is found or an insertion fails.
inline constexpr uint64_t kBWNotFound = 0x7fffffffffffffffULL;

// Most tables have entries of up to this many bytes.
inline constexpr uint64_t kSmallSlot = 16;

// Copies a slot of at most kSmallSlot bytes as two overlapping words (entry
// lengths are even and non-zero) instead of through a call. A 16-byte slot,
// the commonest, is copied as two words at fixed places, which the compiler
// takes straight from registers where the caller has just made the entry.
inline void CopySmallSlot(uint8_t *to, const uint8_t *from, uint64_t length)
{
    if (length == kSmallSlot) {
        uint64_t words[2];
        std::memcpy(&words[0], from, 8);
        std::memcpy(&words[1], from + 8, 8);
        std::memcpy(to, &words[0], 8);
        std::memcpy(to + 8, &words[1], 8);
    } else if (length >= 8) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    } else {
        std::memcpy(to, from, 2);
    }
}

// Copies one slot.
inline void CopySlot(uint8_t *to, const uint8_t *from, uint64_t length)
{
    if (length > kSmallSlot)
        std::memcpy(to, from, length);
    else
        CopySmallSlot(to, from, length);
}

// The comparison of procedural code: true when a must come after b.
using DynamicArrayComparison = bool (*)(const void *a, const void *b, uint64_t context);

// The comparison a sort takes: any callable (a, b, context) that answers
// exactly 1 when a must come after b, or a procedure of procedural code. It
// refers to the callable, which must outlive it (a sort's argument does), and
// calls it, or the procedure, with one indirect call: a sort makes millions.
class BWEntryComparison
{
public:
    BWEntryComparison(std::nullptr_t) {}
    BWEntryComparison(DynamicArrayComparison procedure) : m_procedure(procedure) {}
    template <typename Callable,
              typename = std::enable_if_t<!std::is_convertible_v<Callable, DynamicArrayComparison>>>
    BWEntryComparison(const Callable &callable)
        : m_callable(&callable), m_call([](const void *callable, const void *a, const void *b, uint64_t context) {
              return (*static_cast<const Callable *>(callable))(a, b, context) == 1;
          })
    {
    }

    explicit operator bool() const { return m_procedure || m_call; }
    bool isAfter(const void *a, const void *b, uint64_t context) const
    {
        return m_procedure ? m_procedure(a, b, context) : m_call(m_callable, a, b, context);
    }

private:
    DynamicArrayComparison m_procedure = nullptr;
    const void *m_callable = nullptr;
    bool (*m_call)(const void *callable, const void *a, const void *b, uint64_t context) = nullptr;
};

// A growable array of fixed-size plain entries: a contiguous block of
// allocatedCount slots of entryLength bytes, the first usedCount of them in use.
// Entries are copied in and out by value or reached in place; the array never
// looks inside them. A bad index is asserted and answered with a fallback.
//
// An array and its first block of slots are one allocation (made by create, or
// by a subclass through makeWithSlots): a small table costs one malloc and one
// free. Growing moves the slots to a block of their own; the first block stays
// unused until the array is freed.
class BWArray
{
public:
    // Callback of enumerateEntries: entry in place, its index, a stop flag.
    using EntryVisitor = std::function<void(void *entry, uint64_t index, bool &stop)>;
    using EntryComparison = BWEntryComparison;

    // The entry size must be even and non-zero. Without useAllEntries at least 10
    // slots are allocated and none is in use; with it exactly initialAllocation
    // slots are allocated and all are in use (the caller fills them). Null after
    // an assertion or an allocation failure.
    static std::unique_ptr<BWArray> create(uint64_t entrySize, uint64_t initialAllocation = 0,
                                           bool useAllEntries = false);

    virtual ~BWArray();
    static void *operator new(size_t) = delete;
    static void operator delete(void *array) { free(array); }
    BWArray(const BWArray &) = delete;
    BWArray &operator=(const BWArray &) = delete;

    virtual uint64_t count() const { return m_usedCount; }
    virtual uint64_t entryLength() const { return m_entryLength; }
    uint64_t usedCount() const { return m_usedCount; }
    // The slots the array has room for before it next grows, by the growth rule.
    virtual uint64_t allocatedCount() const { return ruleAllocation(); }

    virtual void *firstEntry() const;
    virtual void *lastEntry() const;

    // In place; valid until the array next grows or is destroyed. A bad index
    // asserts and answers the last entry (slot 0 when empty).
    virtual void *entryAtIndex(uint64_t index) const;
    // Copies the entry out; a bad index asserts and yields zero bytes.
    virtual void getEntry(void *destination, uint64_t index) const;
    virtual void enumerateEntries(const EntryVisitor &visitor);

    // Typed entries: T is the whole entry (in the subclasses, the data part that
    // getEntry and replaceEntryAtIndex move). A T of another size or a bad index
    // asserts; the read then answers T{} and the write changes nothing.
    template <typename T>
    T valueAt(uint64_t index) const;
    template <typename T>
    void setValueAt(uint64_t index, const T &value);

    // Appends by the plain insertion rule, not through insertEntry (a subclass
    // whose insertions do more overrides appendEntry too); the new index, or
    // kBWNotFound when the array cannot grow. Appending a small entry to a
    // block with room, the common case, is two moves here, without a call;
    // the rest goes to appendEntry. The in-place append may pass the rule's
    // allocation while the block has room: the allocation is settled when
    // next read or needed.
    uint64_t addEntry(const void *entry)
    {
        const uint64_t index = m_usedCount;
        if (index < m_inPlaceAppends && entry) [[likely]] {
            CopySmallSlot(slot(index), static_cast<const uint8_t *>(entry), m_entryLength);
            m_usedCount = index + 1;
            return index;
        }
        return appendEntry(entry);
    }
    // Inserts before index (0...count); a null entry leaves the slot for the caller to fill.
    virtual bool insertEntry(const void *entry, uint64_t index);
    virtual void replaceEntryAtIndex(uint64_t index, const void *entry);
    virtual void deleteEntryAtIndex(uint64_t index);
    virtual void deleteAllEntries();
    // Sets usedCount, at most allocatedCount; a larger count exposes old slot contents.
    virtual void setCount(uint64_t count);
    // A stable sort: entries move only where the comparison answers "after".
    // It takes a scratch block as large as the entries; without one, or
    // without a comparison, nothing is sorted.
    virtual void sortEntriesWithContext(uint64_t context, const EntryComparison &comparison);
    // Sets usedCount to count and copies that many slots from source.
    virtual bool copyEntries(const void *source, uint64_t count);
    // A new array of the receiver's own class with the same entry size and
    // allocation, holding copies of the used entries.
    virtual std::unique_ptr<BWArray> copy() const;

protected:
    // Whether addEntry may append in place, or every append is the subclass's.
    enum class Append { Plain, BySubclass };
    explicit BWArray(Append append = Append::Plain) : m_append(append) {}
    // addEntry's path for whatever it does not do in place.
    virtual uint64_t appendEntry(const void *entry);
    // An Array (BWArray or a subclass that befriends it) made with its first
    // slots as create describes them, in one allocation; null after an assertion
    // or an allocation failure.
    template <typename Array>
    static std::unique_ptr<Array> makeWithSlots(uint64_t entrySize, uint64_t initialAllocation,
                                                bool useAllEntries);
    // Only checks and sets the entry size, for subclasses that keep their slots elsewhere.
    bool initEntryLength(uint64_t entrySize);

    uint8_t *slot(uint64_t index) const { return m_entries + index * m_entryLength; }
    // Makes allocatedCount newAllocation, moving the slots into a larger block
    // unless the block kept that much room.
    bool growTo(uint64_t newAllocation);
    // The plain insertion, with its growth rule, for subclasses whose
    // insertEntry is refused or takes more arguments.
    bool insertSlot(const void *entry, uint64_t index);
    // Removes count slots from index, moving the rest down.
    void removeSlots(uint64_t index, uint64_t count);
    void setUsedCount(uint64_t count)
    {
        settleAllocation();
        m_usedCount = count;
    }
    // Copies the used slots into another array of the same entry size.
    bool copySlotsInto(BWArray &target) const;
    // The sort over all used slots; after(a, b) is true when slot a must come
    // after slot b. Defined in BWArraySlots.h.
    template <typename After>
    void sortSlots(After after);

private:
    // Even and non-zero; asserts otherwise.
    static bool isEntrySize(uint64_t entrySize);
    // The slot count create makes for its arguments; false after an assertion.
    static bool firstSlotCount(uint64_t entrySize, uint64_t initialAllocation, bool useAllEntries,
                               uint64_t *slotCount);

    // Sets m_allocatedCount, and with it m_inPlaceAppends.
    void setAllocatedCount(uint64_t count);
    // The allocation the growth rule gives the used slots: m_allocatedCount
    // grown by the rule's steps for every slot appended in place past it,
    // as if each of those appends had grown it.
    uint64_t ruleAllocation() const;
    // Brings m_allocatedCount up to the rule's allocation; done before the
    // used count falls, which would lose what appends past it implied.
    void settleAllocation() { m_allocatedCount = ruleAllocation(); }

    uint64_t m_usedCount = 0;
    // The rule's allocation when last settled; appends in place may have
    // used slots past it since.
    uint64_t m_allocatedCount = 0;
    // The slots below which addEntry appends in place, when appends are
    // plain and entries small (otherwise 0): the largest of the rule's
    // allocations that the block holds. One comparison then decides the
    // common case, which runs once per record of every table, and an array
    // whose block kept room grows without a call.
    uint64_t m_inPlaceAppends = 0;
    // The slots the block holds, allocatedCount of them usable; a grown block
    // may keep more for the next growths.
    uint64_t m_blockSlots = 0;
    uint64_t m_entryLength = 0;
    uint8_t *m_entries = nullptr;
    bool m_entriesFollowArray = false;  // m_entries is the array's own first block
    Append m_append = Append::Plain;
};

// Procedures for procedural code: the array as an owning handle or a plain
// pointer, 32-bit indexes. A null array answers 0 and changes nothing.
using DynamicArray = std::unique_ptr<BWArray>;

DynamicArray CreateDynamicArray(uint64_t entrySize, uint64_t initialAllocation);
DynamicArray CreateAndExpandDynamicArray(uint64_t entrySize, uint64_t count);
DynamicArray CopyDynamicArray(const BWArray *array);
void FreeDynamicArray(DynamicArray &array);
uint64_t AppendToDynamicArray(BWArray *array, const void *entry);
bool InsertInDynamicArray(BWArray *array, int32_t index, const void *entry);
void DeleteFromDynamicArray(BWArray *array, int32_t index);
void *DynamicArrayEntry(const BWArray *array, int32_t index);
void FetchDynamicArrayEntry(const BWArray *array, int32_t index, void *destination);
void ReplaceDynamicArrayEntry(BWArray *array, int32_t index, const void *entry);
int32_t SizeOfDynamicArray(const BWArray *array);
void ClearDynamicArray(BWArray *array);
void SetDynamicArrayCount(BWArray *array, int32_t count);
int32_t DynamicArrayEntryLength(const BWArray *array);
// The procedure answers true when a must come after b.
void SortDynamicArray(BWArray *array, DynamicArrayComparison comparison, uint64_t context);

template <typename Array>
std::unique_ptr<Array> BWArray::makeWithSlots(uint64_t entrySize, uint64_t initialAllocation,
                                              bool useAllEntries)
{
    static_assert(std::is_base_of_v<BWArray, Array> && sizeof(Array) % alignof(uint64_t) == 0,
                  "the slots follow the array, aligned");
    uint64_t slotCount = 0;
    if (!firstSlotCount(entrySize, initialAllocation, useAllEntries, &slotCount))
        return nullptr;
    BW_ASSERT(slotCount <= (UINT64_MAX - sizeof(Array)) / entrySize, "Bad length", return nullptr);
    void *memory = AllocateMemory(sizeof(Array) + slotCount * entrySize);
    if (!memory)
        return nullptr;
    std::unique_ptr<Array> array(::new (memory) Array);
    BWArray &base = *array;
    base.m_entryLength = entrySize;
    base.m_entries = static_cast<uint8_t *>(memory) + sizeof(Array);
    base.m_entriesFollowArray = true;
    base.m_blockSlots = slotCount;
    base.setAllocatedCount(slotCount);
    base.m_usedCount = useAllEntries ? slotCount : 0;
    return array;
}

template <typename T>
T BWArray::valueAt(uint64_t index) const
{
    static_assert(std::is_trivially_copyable_v<T>, "Entries are copied as bytes");
    BW_ASSERT(sizeof(T) == entryLength(), "Entry size mismatch", return T{});
    BW_ASSERT(index < count(), "index >= usedCount", return T{});
    T value{};
    getEntry(&value, index);
    return value;
}

template <typename T>
void BWArray::setValueAt(uint64_t index, const T &value)
{
    static_assert(std::is_trivially_copyable_v<T>, "Entries are copied as bytes");
    BW_ASSERT(sizeof(T) == entryLength(), "Entry size mismatch", return);
    replaceEntryAtIndex(index, &value);
}
