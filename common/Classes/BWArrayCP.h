#pragma once

#include "BWArray.h"

#include <QVarLengthArray>

#include <new>
#include <vector>

// A BWArray of entries keyed by ascending character position (cp), each with
// fixed-size data, always ending with one extra end entry whose cp is maxCp and
// whose data is zero. Entry i covers the text from its cp up to the next entry's,
// so the list describes runs over the whole text.
//
// The slots ({cp, data}) live in a list of blocks of at most blockSlots slots,
// each block with a pending shift added to the cps it stores. An edit moves the
// slots of one block and shifts the cps of one block; the blocks after it only
// take the shift and the index change in their headers. The cost of an edit so
// grows with the block size and the number of blocks, not with the entries.
// A look-up by cp first searches the blocks' first cps, kept side by side,
// then the slots of one block. Positions must stay ascending for the look-ups
// and shifts to find their entry.
//
// A list may also carry geometry with its entries (a pane's display lines,
// whose tops move when a line above changes height): one double of the data
// may be a shifted field, which a block takes as a pending shift the way it
// takes cp shifts; and a mark test may pick out entries that callers must
// visit one by one, which the blocks count so that the next marked entry is
// found without visiting the others. Any change to a block's slots first adds
// its pending shift to them, so that slots always move and copy with their
// true values; counts of marks are made again when next asked for.
class BWArrayCP : public BWArray
{
public:
    // Large enough for few blocks, small enough for moves inside one to stay cheap.
    static constexpr uint32_t kDefaultBlockSlots = 1024;

    enum Options : uint64_t {
        // Entries may share a cp; look-ups answer the first of them.
        kSharedCps = 1,
        // Shifting after an edit includes entries that start exactly at the edit.
        kShiftAtEdit = 2,
    };

    // Answers whether an entry's data is marked.
    using MarkTest = bool (*)(const void *data);

    // Callback of enumerateEntriesAndCPs: cp, data in place (null when the data
    // size is 0), index, stop flag.
    using CpVisitor = std::function<void(int32_t cp, void *data, uint64_t index, bool &stop)>;

    // Holds only the end entry {maxCp, zero data}. The data size must be even.
    static std::unique_ptr<BWArrayCP> create(uint64_t dataSize, uint64_t initialAllocation,
                                             int32_t maxCp, uint64_t options,
                                             uint32_t blockSlots = kDefaultBlockSlots);
    // The bytes create takes for a list of these arguments, its first block's
    // room included (a multiple of the list's alignment); 0 for sizes no
    // memory can hold.
    static uint64_t footprint(uint64_t dataSize, uint64_t initialAllocation,
                              uint32_t blockSlots = kDefaultBlockSlots);
    // As create, in footprint() bytes at memory, aligned for the list, that the
    // caller owns: deleting the list ends it without freeing them, and the
    // caller frees them once the list is gone. Lists made together so share
    // one allocation; slots that outgrow the room move to blocks of their own.
    static std::unique_ptr<BWArrayCP> createIn(void *memory, uint64_t dataSize,
                                               uint64_t initialAllocation, int32_t maxCp,
                                               uint64_t options,
                                               uint32_t blockSlots = kDefaultBlockSlots);
    ~BWArrayCP() override;
    // A list lives in one allocation with its first block's slots (create,
    // copy), or in memory its maker owns (createIn).
    static void *operator new(size_t) = delete;
    static void operator delete(BWArrayCP *list, std::destroying_delete_t);

    uint64_t options() const { return m_options; }
    // Room for slots in all blocks, the end entry's slot included.
    uint64_t allocatedCount() const override { return m_allocatedSlots; }
    // The slot of entry 0 and of the end entry (cp, then data).
    void *firstEntry() const override;
    void *lastEntry() const override;
    // Entries without the end entry.
    uint64_t count() const override { return usedCount() - 1; }
    // The data size.
    uint64_t entryLength() const override;
    int32_t maxCp() const;
    void setMaxCp(int32_t cp) { setCpOfSlot(usedCount() - 1, cp); }
    // The cp of entry 0...count; -1 beyond the end entry.
    int32_t cpAtIndex(uint64_t index) const;

    // These and the typed valueAt / setValueAt reach the data part of entries
    // 0...count - 1; the end entry is not one of them.
    void *entryAtIndex(uint64_t index) const override;
    void getEntry(void *destination, uint64_t index) const override;
    // Copies the data and answers the cp; a bad index zero-fills and answers 0.
    int32_t cpGetEntry(void *destination, uint64_t index) const;

    // The index of the entry whose run holds cp (count for maxCp when no entry
    // starts there), with range assertions. Of entries at the same cp, the
    // last holds the run; with kSharedCps the first of them answers.
    uint64_t indexOfCp(int32_t cp) const;
    uint64_t indexOfCp(int32_t cp, int32_t *actualCp) const;
    // As indexOfCpCore inside the list, kBWNotFound outside; never asserts.
    uint64_t indexOfCpSafe(int32_t cp) const;
    // The first entry at or after cp (count: the end entry); kBWNotFound past maxCp.
    uint64_t indexOfCpAfter(int32_t cp) const;
    // The cp and index of the first real entry at or after cp; -1 and kBWNotFound when none.
    int32_t cpAfterCp(int32_t cp, uint64_t *index) const;
    // The binary search itself.
    uint64_t indexOfCpCore(int32_t cp) const;

    void enumerateEntries(const EntryVisitor &visitor) override;
    // Visits entries 0...count - 1 in order. The visitor may change or delete
    // entries; the walk goes on with the index after the visited one.
    void enumerateEntriesAndCPs(const CpVisitor &visitor);
    // Visits entries first...limit - 1 (limit at most count), block by block,
    // without searching for each index. The visitor must not insert or delete.
    void visitRange(uint64_t first, uint64_t limit, const CpVisitor &visitor) const;

    // Shifts the positions after an edit of delta characters at cp, from
    // firstIndex (kBWNotFound: found from cp) up to and including the end entry.
    void adjustCpsAfter(int32_t cp, int32_t delta, uint64_t firstIndex);

    // The data offset of the shifted field, a double; set while the list is empty.
    void setShiftedField(uint64_t offset);
    // Adds delta to the shifted field of entries first...limit - 1 (limit at
    // most count): whole blocks take it as a pending shift. Reading adds the
    // pending shifts again, so each sum must be exact (whole numbers well
    // inside the double's range, for instance) for entries to read back what
    // adding delta to each would have given.
    void shiftField(uint64_t first, uint64_t limit, double delta);
    // The test must not read the shifted field: shifts keep the marks.
    void setMarkTest(MarkTest test);
    // The first marked entry at or after index; count when there is none.
    // Without a test every entry counts as marked.
    uint64_t indexOfMark(uint64_t index) const;

    // A stamp of the entries as they stand: it changes whenever entries are
    // inserted, deleted, replaced or reached in place (where they may be
    // changed), not when their cps shift. Stamps come from one clock for every
    // list, so no two states of any lists share a stamp.
    uint64_t stamp() const { return m_stamp; }
    // The lowest index that the changes after a stamp of this list may have
    // touched: kBWNotFound when nothing changed since, 0 when the list keeps
    // no record of that stamp (too many changes since, or a stamp from before
    // the list was made, such as one of a list gone from the same address).
    uint64_t firstIndexChangedSince(uint64_t stamp) const;

    bool insertEntry(const void *entry, uint64_t index) override;
    // Inserts one entry before index (0...count); null data leaves the data part as it was.
    bool insertEntry(const void *data, uint64_t index, int32_t cp);
    // Opens count slots before index for the caller to fill, cps included.
    bool insertEntries(uint64_t count, uint64_t index);
    void replaceEntryAtIndex(uint64_t index, const void *data) override;
    void replaceCp(int32_t cp, uint64_t index);
    void deleteEntryAtIndex(uint64_t index) override;
    void deleteEntries(uint64_t count, uint64_t index);
    void deleteAllEntries() override;
    void setCount(uint64_t count) override;
    // Truncates to count entries; the entry at count becomes the end entry.
    void setCount(uint64_t count, int32_t maxCp);
    void sortEntriesWithContext(uint64_t context, const EntryComparison &comparison) override;
    // Copies count slots, the end entry included.
    bool copyEntries(const void *source, uint64_t count) override;
    std::unique_ptr<BWArray> copy() const override;

private:
    // One block: its slots, their first index in the list and the shift pending
    // on the cps they store (a stored cp plus the shift is the entry's cp); the
    // shift pending on the shifted field of its entries and the count of its
    // marked entries (-1 not known), which reading may settle.
    struct Block {
        uint8_t *slots = nullptr;
        uint32_t count = 0;
        uint32_t capacity = 0;
        uint64_t start = 0;
        int32_t shift = 0;
        mutable double fieldShift = 0;
        mutable int64_t marks = -1;
    };
    struct Place {
        size_t block;
        uint32_t offset;
    };

    BWArrayCP() : BWArray(Append::BySubclass) {}
    uint64_t appendEntry(const void *entry) override;
    // The room create gives a list's first block in the list's own memory.
    static uint32_t firstRoom(uint64_t initialAllocation, uint32_t blockSlots);
    // The bytes of a list followed by room for roomSlots slots; 0 when too many.
    static uint64_t bytesFor(uint64_t slotLength, uint32_t roomSlots);
    // A list followed in its memory by room for roomSlots slots, where its
    // first block starts: in sharedMemory when given (bytesFor bytes), else in
    // an allocation of its own. Null when the memory cannot be had.
    static std::unique_ptr<BWArrayCP> allocate(uint64_t slotLength, uint32_t roomSlots,
                                               void *sharedMemory = nullptr);
    // Holds only the end entry {maxCp, zero data}.
    static std::unique_ptr<BWArrayCP> createEmpty(void *sharedMemory, uint64_t dataSize,
                                                  uint64_t initialAllocation, int32_t maxCp,
                                                  uint64_t options, uint32_t blockSlots);
    uint8_t *listSlots() const
    {
        return reinterpret_cast<uint8_t *>(const_cast<BWArrayCP *>(this)) + sizeof(BWArrayCP);
    }
    // Whether the block's slots are a heap block of their own, not the list's.
    bool ownsSlots(const Block &block) const { return block.slots != listSlots() || m_listRoom == 0; }
    void releaseSlots(Block &block) const;
    uint64_t slotLength() const { return BWArray::entryLength(); }
    size_t blockCount() const { return static_cast<size_t>(m_blocks.size()); }
    Place locate(uint64_t index) const;
    uint8_t *slotAt(uint64_t index) const;
    uint8_t *slotIn(const Block &block, uint32_t offset) const
    {
        return block.slots + uint64_t(offset) * slotLength();
    }
    // Slots are not aligned for 32-bit access (the data size need only be even).
    int32_t cpIn(const Block &block, uint32_t offset) const;
    int32_t cpOfSlot(uint64_t index) const;
    void setCpOfSlot(uint64_t index, int32_t cp);
    // The first slot whose cp is above cp (after) or not below it; usedCount when none.
    uint64_t slotBound(int64_t cp, bool after) const;
    // indexOfCpCore with the list's maxCp already read.
    uint64_t indexOfCpBelow(int32_t cp, int32_t maxCp) const;
    void refreshFirstCp(size_t at) { m_firstCps[at] = cpIn(m_blocks[at], 0); }
    uint8_t *dataOfSlot(uint64_t index) const { return slotAt(index) + sizeof(int32_t); }
    void makeEndEntry(uint64_t index, int32_t maxCp);

    // Stamps a change at index (and may be called on a const list, whose
    // entries reached in place may be changed through the pointer).
    void noteChange(uint64_t index) const;

    // Geometry bookkeeping.
    // The slots of a block that hold entries: all but the end entry.
    uint32_t entrySlots(size_t at) const;
    bool hasField() const { return m_fieldOffset != kBWNotFound; }
    // Adds the block's pending field shift to its entries.
    void settleField(size_t at) const;
    // Before the block's slots change: its field settled, its marks unknown.
    void willChange(size_t at) const;
    int64_t marksIn(size_t at) const;
    bool isMarked(const Block &block, uint32_t offset) const;

    // Block bookkeeping.
    bool growBlock(Block &block, uint64_t needed);
    bool insertBlock(size_t at, uint32_t capacity, int32_t shift);
    void freeBlock(size_t at);
    bool splitBlock(size_t at, uint32_t offset);
    void mergeIfSmall(size_t at);
    void renumberFrom(size_t at);
    void shiftSlots(size_t at, uint32_t from, int32_t delta);
    bool openSlots(uint64_t index, uint64_t count);
    void removeSlotsAt(uint64_t index, uint64_t count);
    bool resetFromSlots(const uint8_t *source, uint64_t count);

    uint64_t m_options = 0;
    uint32_t m_blockSlots = kDefaultBlockSlots;
    // The slots the list's own memory has room for.
    uint32_t m_listRoom = 0;
    // The list's memory belongs to its maker (createIn).
    bool m_sharedMemory = false;
    uint64_t m_fieldOffset = kBWNotFound;
    MarkTest m_markTest = nullptr;
    uint64_t m_allocatedSlots = 0;
    // Most lists (a document has a dozen, mostly near empty) never need a
    // second block: the first one's header lives in the list itself.
    QVarLengthArray<Block, 1> m_blocks;
    // The cp of each block's first slot: the first step of a look-up by cp
    // reads these alone, not the blocks' headers or slots.
    QVarLengthArray<int32_t, 4> m_firstCps;
    // The last changes, oldest overwritten first, and the stamp of the newest
    // change no longer kept (or of the list's making).
    struct Change {
        uint64_t stamp = 0;
        uint64_t index = 0;
    };
    static constexpr size_t kKeptChanges = 16;
    mutable Change m_changes[kKeptChanges];
    mutable size_t m_nextChange = 0;
    mutable uint64_t m_forgotten = 0;
    mutable uint64_t m_stamp = 0;
    // The block of the last look-up by index: walks by index stay O(1) a step.
    mutable size_t m_lastBlock = 0;
    // The slot the last look-up by cp ended at: typing looks up near it again.
    // Only a hint, tried against the slots before it is taken.
    mutable uint64_t m_lastBound = 0;
};

// Procedures over position-keyed arrays for procedural code: 32-bit indexes and
// positions, -1 (0xFFFFFFFF) for none.
using DynamicCPArray = std::unique_ptr<BWArrayCP>;

DynamicCPArray CreateDynamicCPArray(uint64_t dataSize, uint64_t initialAllocation, int32_t maxCp,
                                    uint64_t options);
int32_t DynamicCPArrayEntryLength(const BWArrayCP *array);
bool InsertInDynamicCPArray(BWArrayCP *array, int32_t index, int32_t cp, const void *data);
bool ExpandDynamicCPArray(BWArrayCP *array, int32_t index, int32_t count);
void DeleteFromDynamicCPArray(BWArrayCP *array, int32_t index, int32_t count);
int32_t IndexOfCp(const BWArrayCP *array, int32_t cp);
int32_t IndexOfCpReturningCp(const BWArrayCP *array, int32_t cp, int32_t *actualCp);
int32_t IndexOfCpSafe(const BWArrayCP *array, int32_t cp);
int32_t IndexOfCpAfter(const BWArrayCP *array, int32_t cp);
int32_t SizeOfDynamicCPArray(const BWArrayCP *array);
void ClearDynamicCPArray(BWArrayCP *array, int32_t maxCp);
void SetDynamicCPArrayCount(BWArrayCP *array, int32_t count, int32_t maxCp);
void AdjustDynamicCPArray(BWArrayCP *array, int32_t cp, int32_t delta, int32_t firstIndex);
int32_t FetchDynamicCPArrayEntry(const BWArrayCP *array, int32_t index, void *destination);
void ReplaceDynamicCPArrayEntry(BWArrayCP *array, int32_t index, const void *data);
int32_t CpAtIndex(const BWArrayCP *array, int32_t index);
int32_t CpAfterCp(const BWArrayCP *array, int32_t cp, int32_t *index);
int32_t MaxCp(const BWArrayCP *array);
void SetMaxCp(BWArrayCP *array, int32_t cp);
void ReplaceCp(BWArrayCP *array, int32_t index, int32_t cp);
void *DynamicCPArrayEntry(const BWArrayCP *array, int32_t index);
