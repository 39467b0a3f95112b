/*
 * Keeps entries in order of a 32-bit position (cp), with a final slot, the end entry, that holds
 * the maximum cp and is left out of count(). The slots are spread over blocks. An edit moves slots
 * in few blocks, and a change of position or of one chosen double field over a whole later block
 * is kept as a single pending amount in that block. Each block's start index and the copy of its
 * first cp in m_firstCps have to follow each change of slots. Methods that change data therefore
 * record the change, settle the block, edit it, and renumber the blocks after it. The procedures
 * at the end wrap the class for callers with 32-bit indexes and possibly null arrays.
 */
#include "BWArrayCP.h"

#include "bwLog.h"

#include <algorithm>
#include <atomic>

namespace {

// A slot is the cp in its first four bytes and the data right after it. slotLength() includes
// these bytes, entryLength() does not.
constexpr uint64_t kCpPartSize = sizeof(int32_t);

// Positions wrap like the 32-bit values they are, without undefined overflow.
int32_t Shifted(int32_t cp, int32_t delta)
{
    // INT32_MAX shifted by 1 gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(cp) + static_cast<uint32_t>(delta));
}

// The clock of every list's stamps; 0 is never a stamp.
uint64_t NextStamp()
{
    // One counter serves all lists, so no two changes share a stamp. The added 1 makes the first
    // stamp 1. Relaxed order is enough because no other memory is published through the counter.
    static std::atomic<uint64_t> clock{0};
    return clock.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Subtracting from unsigned zero is defined even for INT32_MIN, which negates to itself. Shifting
// by the result undoes a shift exactly, wrapped or not.
int32_t Negated(int32_t delta)
{
    return static_cast<int32_t>(0U - static_cast<uint32_t>(delta));
}

// Keeps the low 32 bits, so kBWNotFound and UINT64_MAX both become -1. A 32-bit caller can't tell
// "not found" from indexOfCpBelow's answer for a cp before the first entry.
int32_t ToIndex32(uint64_t index)
{
    return static_cast<int32_t>(static_cast<uint32_t>(index));
}

// Only -1 turns into kBWNotFound. Another negative index is widened without its sign: -2 becomes
// 4294967294, which fails the range check of a list shorter than that.
uint64_t FromIndex32(int32_t index)
{
    return index == -1 ? kBWNotFound : static_cast<uint64_t>(static_cast<uint32_t>(index));
}

// Copies an entry's data. Most data is a few words: two fixed-size copies,
// overlapping when the size lies between, cost less than a call per entry.
void CopyData(void *destination, const void *source, uint64_t length)
{
    auto *to = static_cast<uint8_t *>(destination);
    const auto *from = static_cast<const uint8_t *>(source);
    // The argument serves as type and buffer. For 12 bytes, two 8-byte words cover bytes 0 to 7
    // and 4 to 11. The second read follows the first write, so source and destination must not
    // overlap.
    const auto copyPair = [&](auto word) {
        constexpr uint64_t size = sizeof word;
        std::memcpy(&word, from, size);
        std::memcpy(to, &word, size);
        std::memcpy(&word, from + length - size, size);
        std::memcpy(to + length - size, &word, size);
    };
    struct Words16 {
        uint64_t low;
        uint64_t high;
    };
    if (length >= 16 && length <= 32)
        copyPair(Words16{});
    else if (length >= 8 && length < 16)
        copyPair(uint64_t{});
    else if (length >= 4 && length < 8)
        copyPair(uint32_t{});
    else
        std::memcpy(to, from, length);
}

} // namespace

std::unique_ptr<BWArrayCP> BWArrayCP::create(uint64_t dataSize, uint64_t initialAllocation,
                                             int32_t maxCp, uint64_t options, uint32_t blockSlots)
{
    return createEmpty(nullptr, dataSize, initialAllocation, maxCp, options, blockSlots);
}

// Answers the bytes createIn needs for the same arguments, or 0 for arguments that createEmpty
// refuses and for a size that would overflow. With 8 bytes of data and no initial allocation, the
// slots are 12 bytes long and there are 10 of them, 120 bytes after the object itself.
uint64_t BWArrayCP::footprint(uint64_t dataSize, uint64_t initialAllocation, uint32_t blockSlots)
{
    if (initialAllocation == UINT64_MAX || blockSlots < 2 || dataSize > UINT64_MAX - kCpPartSize)
        return 0;
    return bytesFor(dataSize + kCpPartSize, firstRoom(initialAllocation, blockSlots));
}

// The caller must supply at least footprint() bytes, which can't be checked here. Deleting the
// list runs its destructor but leaves this memory alone, so the memory must outlive the list and
// be released by its owner.
std::unique_ptr<BWArrayCP> BWArrayCP::createIn(void *memory, uint64_t dataSize, uint64_t initialAllocation,
                                               int32_t maxCp, uint64_t options, uint32_t blockSlots)
{
    BW_ASSERT(memory && reinterpret_cast<uintptr_t>(memory) % alignof(BWArrayCP) == 0, "Bad memory",
              return nullptr);
    return createEmpty(memory, dataSize, initialAllocation, maxCp, options, blockSlots);
}

// Makes a list without entries but with one slot, the end entry. Other methods rely on that slot:
// there is at least one block, no block is empty, and the last slot of the last block gives maxCp.
std::unique_ptr<BWArrayCP> BWArrayCP::createEmpty(void *sharedMemory, uint64_t dataSize,
                                                  uint64_t initialAllocation, int32_t maxCp,
                                                  uint64_t options, uint32_t blockSlots)
{
    // firstRoom adds one slot for the end entry, which would wrap UINT64_MAX to 0.
    BW_ASSERT(initialAllocation < UINT64_MAX, "Bad count", return nullptr);
    BW_ASSERT(blockSlots >= 2, "Bad block size", return nullptr);
    BW_ASSERT(dataSize <= UINT64_MAX - kCpPartSize, "Bad length", return nullptr);
    std::unique_ptr<BWArrayCP> array =
        allocate(dataSize + kCpPartSize, firstRoom(initialAllocation, blockSlots), sharedMemory);
    if (!array)
        return nullptr;
    array->m_options = options;
    array->m_blockSlots = blockSlots;
    array->m_blocks[0].count = 1;
    array->setUsedCount(1);
    // The end entry in the first slot of the list's own room, which takes no shift.
    uint8_t *end = array->listSlots();
    std::memcpy(end, &maxCp, kCpPartSize);
    std::memset(end + kCpPartSize, 0, dataSize);
    array->m_firstCps[0] = maxCp;
    return array;
}

// Counts one slot more than asked for, then applies a floor of 10 and the block size as a ceiling:
// with 64-slot blocks, 0 gives 10, 20 gives 21 and 100 gives 64.
uint32_t BWArrayCP::firstRoom(uint64_t initialAllocation, uint32_t blockSlots)
{
    // Room for more than one block is made when the slots come.
    return static_cast<uint32_t>(std::max<uint64_t>(10, std::min<uint64_t>(initialAllocation + 1, blockSlots)));
}

// Answers 0 when the size does not fit 64 bits. The test divides instead of multiplying, so it
// can't wrap itself, and kMost already leaves room for the object and for rounding up.
uint64_t BWArrayCP::bytesFor(uint64_t slotLength, uint32_t roomSlots)
{
    constexpr uint64_t kAlignment = alignof(BWArrayCP);
    constexpr uint64_t kMost = UINT64_MAX - sizeof(BWArrayCP) - kAlignment;
    if (roomSlots != 0 && slotLength > kMost / roomSlots)
        return 0;
    // Rounded up so that a list made after it in shared memory is aligned.
    return (sizeof(BWArrayCP) + roomSlots * slotLength + kAlignment - 1) / kAlignment * kAlignment;
}

// Leaves the list with one block whose count is still 0. The caller has to set the block's count,
// its first cp and the used count before any other method runs.
std::unique_ptr<BWArrayCP> BWArrayCP::allocate(uint64_t slotLength, uint32_t roomSlots, void *sharedMemory)
{
    const uint64_t bytes = bytesFor(slotLength, roomSlots);
    BW_ASSERT(bytes != 0, "Bad length", return nullptr);
    void *memory = sharedMemory ? sharedMemory : AllocateMemory(bytes);
    if (!memory)
        return nullptr;
    // From here on the pointer's delete knows whether the memory is shared, so the early return
    // below releases just what was allocated.
    std::unique_ptr<BWArrayCP> array(::new (memory) BWArrayCP);
    array->m_sharedMemory = sharedMemory != nullptr;
    // A stamp from before this list was made is smaller than m_forgotten, so
    // firstIndexChangedSince answers 0 for it: everything is new.
    array->m_stamp = array->m_forgotten = NextStamp();
    // Slot lengths must be even, and the cp part is 4 bytes, so an odd data size ends here with
    // null.
    if (!array->initEntryLength(slotLength))
        return nullptr;
    array->m_listRoom = roomSlots;
    Block first;
    first.slots = array->listSlots();
    first.capacity = roomSlots;
    array->m_blocks.push_back(first);
    array->m_firstCps.push_back(0);
    array->m_allocatedSlots = roomSlots;
    return array;
}

// With a destroying delete the language leaves the destructor call to this function. The flag has
// to be read first, since the object is gone after that call.
void BWArrayCP::operator delete(BWArrayCP *list, std::destroying_delete_t)
{
    const bool shared = list->m_sharedMemory;
    list->~BWArrayCP();
    if (!shared)
        free(list);
}

BWArrayCP::~BWArrayCP()
{
    for (Block &block : m_blocks)
        releaseSlots(block);
}

void BWArrayCP::releaseSlots(Block &block) const
{
    // Slots in the list's own memory were not allocated apart and go with the list; passing them
    // to free would damage the heap.
    if (ownsSlots(block))
        free(block.slots);
    block.slots = nullptr;
}

// Slot addressing.

BWArrayCP::Place BWArrayCP::locate(uint64_t index) const
{
    // Most lists have one block: no search.
    if (m_blocks.size() == 1)
        return {0, static_cast<uint32_t>(index)};
    const auto holds = [&](size_t at) {
        const Block &block = m_blocks[at];
        return index >= block.start && index - block.start < block.count;
    };
    // Tries the block of the last look-up and then the one after it, so a walk in index order
    // needs no search. The minimum is needed because blocks may have been freed since m_lastBlock
    // was set.
    size_t at = std::min(m_lastBlock, blockCount() - 1);
    if (!holds(at)) {
        if (at + 1 < blockCount() && holds(at + 1)) {
            ++at;
        } else {
            // Finds the first block that starts after index; the one before it holds the slot.
            // With starts 0, 50 and 90, index 70 stops at the third block and so gives the second,
            // offset 20.
            const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                                                [](uint64_t i, const Block &block) { return i < block.start; });
            at = static_cast<size_t>(after - m_blocks.begin()) - 1;
        }
        // Const look-ups write here too, so threads that read the same list need a lock.
        m_lastBlock = at;
    }
    return {at, static_cast<uint32_t>(index - m_blocks[at].start)};
}

uint8_t *BWArrayCP::slotAt(uint64_t index) const
{
    const Place place = locate(index);
    return slotIn(m_blocks[place.block], place.offset);
}

int32_t BWArrayCP::cpIn(const Block &block, uint32_t offset) const
{
    // A slot stores its cp without the block's shift: 100 in a block shifted by 5 means 105. The
    // value goes through memcpy because a slot need not be aligned for a 32-bit read.
    int32_t stored;
    std::memcpy(&stored, slotIn(block, offset), sizeof stored);
    return Shifted(stored, block.shift);
}

int32_t BWArrayCP::cpOfSlot(uint64_t index) const
{
    const Place place = locate(index);
    return cpIn(m_blocks[place.block], place.offset);
}

void BWArrayCP::setCpOfSlot(uint64_t index, int32_t cp)
{
    const Place place = locate(index);
    const Block &block = m_blocks[place.block];
    // The inverse of cpIn: cp 105 in a block shifted by 5 is stored as 100.
    const int32_t stored = Shifted(cp, Negated(block.shift));
    std::memcpy(slotIn(block, place.offset), &stored, sizeof stored);
    // slotBound searches m_firstCps without looking at the slots, so a stale copy here would send
    // it to the wrong block.
    if (place.offset == 0)
        m_firstCps[place.block] = cp;
}

// Answers the index of the first slot whose cp is at least cp, or greater than cp with after, and
// usedCount() when there is none. For cps 0, 10, 10 and 20, cp 10 gives 1, or 3 with after. The
// cps must ascend. The 64-bit key lets INT32_MAX plus 1 stand.
uint64_t BWArrayCP::slotBound(int64_t cp, bool after) const
{
    // Slots before the bound hold cps below key.
    const int64_t key = after ? cp + 1 : cp;
    // The bound is in the last block whose first slot comes before it, or is
    // the first slot of the next block.
    size_t at = 0;
    if (m_firstCps.size() == 1) {
        if (m_firstCps.front() >= key)
            return 0;
    } else {
        const auto firstPast = std::partition_point(m_firstCps.begin(), m_firstCps.end(),
                                                    [key](int32_t firstCp) { return firstCp < key; });
        if (firstPast == m_firstCps.begin())
            return 0;
        at = size_t(firstPast - m_firstCps.begin()) - 1;
    }
    const Block &block = m_blocks[at];
    // Look-ups by index near the bound follow.
    m_lastBlock = at;
    // The bound of the last look-up, when it still parts the slots below key
    // from the others, needs no search.
    const uint64_t hint = m_lastBound;
    // Edits do not reset the hint, so it is used only when the slot before it is below key and the
    // slot at it, if the block has one, is not. The range test keeps offset - 1 from going below
    // 0.
    if (hint > block.start && hint - block.start <= block.count) {
        const auto offset = static_cast<uint32_t>(hint - block.start);
        if (cpIn(block, offset - 1) < key && (offset == block.count || cpIn(block, offset) >= key))
            return hint;
    }
    // Slot 0 is already known to be below key, so the search starts at 1. For 0, 10, 10, 20 and
    // key 11: n is 3 and slot 2 is below, so lo becomes 3 and n 1; slot 3 is not below, n becomes
    // 0 and the bound is 3.
    uint32_t lo = 1;
    uint32_t n = block.count > 1 ? block.count - 1 : 0;
    while (n > 0) {
        const uint32_t half = n / 2;
        if (cpIn(block, lo + half) < key) {
            lo += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    m_lastBound = block.start + lo;
    return m_lastBound;
}

void BWArrayCP::makeEndEntry(uint64_t index, int32_t maxCp)
{
    setCpOfSlot(index, maxCp);
    std::memset(dataOfSlot(index), 0, entryLength());
}

// Geometry.

uint32_t BWArrayCP::entrySlots(size_t at) const
{
    // The last block also holds the end entry, whose data is neither shifted nor tested for a
    // mark.
    return m_blocks[at].count - (at + 1 == blockCount() ? 1 : 0);
}

// Writes the pending field shift into the block's entries and clears it. This has to happen before
// a slot leaves the block or its data is reached in place, because the pending amount applies to
// the block as a whole.
void BWArrayCP::settleField(size_t at) const
{
    const Block &block = m_blocks[at];
    if (block.fieldShift == 0)
        return;
    const uint32_t slots = entrySlots(at);
    for (uint32_t offset = 0; offset < slots; ++offset) {
        uint8_t *field = slotIn(block, offset) + kCpPartSize + m_fieldOffset;
        double value;
        std::memcpy(&value, field, sizeof value);
        value += block.fieldShift;
        std::memcpy(field, &value, sizeof value);
    }
    block.fieldShift = 0;
}

// Records the lowest index a change touches in a ring of kKeptChanges records. When a record is
// overwritten, its stamp becomes m_forgotten, the earliest stamp for which the ring still tells
// all later changes.
void BWArrayCP::noteChange(uint64_t index) const
{
    Change &oldest = m_changes[m_nextChange];
    if (oldest.stamp != 0)
        m_forgotten = oldest.stamp;
    m_stamp = NextStamp();
    oldest = {m_stamp, index};
    m_nextChange = (m_nextChange + 1) % kKeptChanges;
}

// Answers the lowest index touched since the stamp, kBWNotFound for no change, and 0 when the
// records no longer reach back that far. An insertion or removal that moved an earlier recorded
// index was recorded at a lower one, so the minimum still covers it. replaceCp and adjustCpsAfter
// record nothing: a changed position alone does not show here.
uint64_t BWArrayCP::firstIndexChangedSince(uint64_t stamp) const
{
    if (stamp == m_stamp)
        return kBWNotFound;
    if (stamp < m_forgotten)
        return 0;
    uint64_t first = kBWNotFound;
    for (const Change &change : m_changes) {
        if (change.stamp > stamp)
            first = std::min(first, change.index);
    }
    return first;
}

// Has to come before data in the block is written or a pointer to it is given out. It makes the
// fields in the slots hold their full values and drops the mark count, where -1 means not counted.
void BWArrayCP::willChange(size_t at) const
{
    settleField(at);
    m_blocks[at].marks = -1;
}

bool BWArrayCP::isMarked(const Block &block, uint32_t offset) const
{
    // The test sees the data without the block's pending field shift, so its answer must not
    // depend on the shifted field.
    return m_markTest(slotIn(block, offset) + kCpPartSize);
}

int64_t BWArrayCP::marksIn(size_t at) const
{
    const Block &block = m_blocks[at];
    if (block.marks < 0) {
        block.marks = 0;
        const uint32_t slots = entrySlots(at);
        for (uint32_t offset = 0; offset < slots; ++offset)
            block.marks += isMarked(block, offset);
    }
    return block.marks;
}

void BWArrayCP::setShiftedField(uint64_t offset)
{
    BW_ASSERT(count() == 0, "Field set on a list with entries", return);
    // Written as a subtraction so that a huge offset can't wrap. In 12 bytes of data, offset 4
    // just leaves room for a double and offset 6 is refused.
    BW_ASSERT(offset <= entryLength() && entryLength() - offset >= sizeof(double), "Field outside the data",
              return);
    m_fieldOffset = offset;
}

// Adds delta to the field of the entries from first up to but not including limit. With blocks of
// 50 entries and the range 30 to 170, entries 30 to 49 and 150 to 169 are written one by one,
// while the two blocks between them only add delta to their pending shift.
void BWArrayCP::shiftField(uint64_t first, uint64_t limit, double delta)
{
    BW_ASSERT(hasField(), "No shifted field", return);
    limit = std::min(limit, count());
    if (first >= limit || delta == 0)
        return;
    noteChange(first);
    for (size_t at = locate(first).block; at < blockCount() && m_blocks[at].start < limit; ++at) {
        const Block &block = m_blocks[at];
        const uint64_t end = block.start + entrySlots(at);
        const uint64_t from = std::max(first, block.start);
        const uint64_t to = std::min(limit, end);
        if (from >= to)
            continue;
        if (from == block.start && to == end) {
            block.fieldShift += delta;
            continue;
        }
        // The block's pending shift can stay pending, since it is added on top whenever the field
        // is read.
        for (uint64_t index = from; index < to; ++index) {
            uint8_t *field = slotIn(block, static_cast<uint32_t>(index - block.start)) + kCpPartSize + m_fieldOffset;
            double value;
            std::memcpy(&value, field, sizeof value);
            value += delta;
            std::memcpy(field, &value, sizeof value);
        }
    }
}

void BWArrayCP::setMarkTest(MarkTest test)
{
    m_markTest = test;
    for (const Block &block : m_blocks)
        block.marks = -1;
}

// Answers the first entry from index on that passes the mark test, or count() if none does.
// Without a test, index itself is the answer, cut to count(). Blocks whose mark count is 0 are
// passed over without looking at their entries.
uint64_t BWArrayCP::indexOfMark(uint64_t index) const
{
    const uint64_t n = count();
    if (index >= n || !m_markTest)
        return std::min(index, n);
    for (size_t at = locate(index).block; at < blockCount(); ++at) {
        const Block &block = m_blocks[at];
        // The block the search starts inside is searched, not counted.
        const uint32_t from = index > block.start ? static_cast<uint32_t>(index - block.start) : 0;
        // Counting goes through the whole block, so a block entered partway is counted only if its
        // count is already at hand; otherwise the rest of it is searched directly.
        if ((from == 0 || block.marks >= 0) && marksIn(at) == 0)
            continue;
        const uint32_t slots = entrySlots(at);
        for (uint32_t offset = from; offset < slots; ++offset) {
            if (isMarked(block, offset))
                return block.start + offset;
        }
    }
    return n;
}

// Blocks.

bool BWArrayCP::growBlock(Block &block, uint64_t needed)
{
    if (needed <= block.capacity)
        return true;
    // The growth rule of the plain array, up to a block's worth of slots.
    const uint64_t step = std::max({uint64_t(10), needed - block.capacity, uint64_t(block.capacity / 4)});
    // Capacity 40 grows to 50 when 41 slots are needed. With 256-slot blocks, 250 grows to 256 and
    // not to 312, because a block is split when it would need more.
    const uint64_t capacity = std::min<uint64_t>(block.capacity + step, std::max<uint64_t>(m_blockSlots, needed));
    uint8_t *slots;
    if (ownsSlots(block)) {
        slots = static_cast<uint8_t *>(ReallocateMemory(block.slots, capacity * slotLength()));
    } else {
        // The list's own memory cannot grow: the slots move out to a block of their own.
        slots = static_cast<uint8_t *>(AllocateMemory(capacity * slotLength()));
        if (slots)
            std::memcpy(slots, block.slots, uint64_t(block.capacity) * slotLength());
    }
    // The block's fields are still unchanged here, so the caller can give up. After a success,
    // pointers into the old slots are no longer valid.
    if (!slots)
        return false;
    m_allocatedSlots += capacity - block.capacity;
    block.slots = slots;
    block.capacity = static_cast<uint32_t>(capacity);
    return true;
}

// Puts an empty block at position at. The caller must give it slots and a first cp and then
// renumber the blocks behind it, whose start indexes are left as they were.
bool BWArrayCP::insertBlock(size_t at, uint32_t capacity, int32_t shift)
{
    auto *slots = static_cast<uint8_t *>(AllocateMemory(uint64_t(capacity) * slotLength()));
    if (!slots)
        return false;
    Block block;
    block.slots = slots;
    block.capacity = capacity;
    block.shift = shift;
    if (at > 0)
        block.start = m_blocks[at - 1].start + m_blocks[at - 1].count;
    // The insertion may move the blocks in memory, so a Block reference taken before this call
    // must not be used after it.
    m_blocks.insert(m_blocks.begin() + static_cast<ptrdiff_t>(at), block);
    // Its first cp is set when its first slot is.
    m_firstCps.insert(m_firstCps.begin() + static_cast<ptrdiff_t>(at), 0);
    m_allocatedSlots += capacity;
    return true;
}

// Later blocks keep their old start indexes until the caller calls renumberFrom.
void BWArrayCP::freeBlock(size_t at)
{
    m_allocatedSlots -= m_blocks[at].capacity;
    releaseSlots(m_blocks[at]);
    m_blocks.erase(m_blocks.begin() + static_cast<ptrdiff_t>(at));
    m_firstCps.erase(m_firstCps.begin() + static_cast<ptrdiff_t>(at));
}

// Moves the slots from offset on into a new block behind this one. The offset must lie inside the
// block, above 0 and below its count, or one half would be empty. The new block takes the same
// shift, so stored cps are copied unchanged.
bool BWArrayCP::splitBlock(size_t at, uint32_t offset)
{
    // The new block starts without a pending field shift, so the tail would lose it if it were not
    // written into the slots first.
    willChange(at);
    const uint32_t tail = m_blocks[at].count - offset;
    if (!insertBlock(at + 1, std::max<uint32_t>(tail, 10), m_blocks[at].shift))
        return false;
    Block &left = m_blocks[at];
    Block &right = m_blocks[at + 1];
    std::memcpy(right.slots, slotIn(left, offset), uint64_t(tail) * slotLength());
    right.count = tail;
    left.count = offset;
    right.start = left.start + offset;
    refreshFirstCp(at + 1);
    // The left half keeps room for a quarter more, not for a whole block:
    // edits that move on through the text leave it behind half full.
    const uint32_t room = offset + std::max<uint32_t>(offset / 4, 10);
    // A 256-slot block cut at 128 shrinks to 160. Room in the list's own memory can't be given
    // back, and if the smaller block is refused the larger one simply stays.
    if (room < left.capacity && ownsSlots(left)) {
        if (auto *slots = static_cast<uint8_t *>(ReallocateMemory(left.slots, uint64_t(room) * slotLength()))) {
            m_allocatedSlots -= left.capacity - room;
            left.slots = slots;
            left.capacity = room;
        }
    }
    return true;
}

void BWArrayCP::mergeIfSmall(size_t at)
{
    // Two neighbours merge only when they fill at most half a block together, which leaves room
    // before the next split. With 256-slot blocks, 60 and 60 slots merge, 60 and 70 stay apart.
    const auto mergeWithNext = [&](size_t left) {
        if (left + 1 >= blockCount()
            || m_blocks[left].count + m_blocks[left + 1].count > m_blockSlots / 2
            || !growBlock(m_blocks[left], m_blocks[left].count + m_blocks[left + 1].count))
            return false;
        // The two blocks may have different field shifts pending, and the merged block can keep
        // only one.
        willChange(left);
        willChange(left + 1);
        Block &target = m_blocks[left];
        const Block &source = m_blocks[left + 1];
        for (uint32_t i = 0; i < source.count; ++i) {
            uint8_t *slot = slotIn(target, target.count + i);
            std::memcpy(slot, slotIn(source, i), slotLength());
            // The cp has to be stored anew against the target's shift: 100 in a source shifted by
            // 5 is cp 105, which a target shifted by 2 stores as 103.
            const int32_t stored = Shifted(cpIn(source, i), Negated(target.shift));
            std::memcpy(slot, &stored, sizeof stored);
        }
        target.count += source.count;
        freeBlock(left + 1);
        return true;
    };
    if (!mergeWithNext(at) && at > 0)
        mergeWithNext(at - 1);
}

// Rebuilds the start indexes from block at on and takes the used count from the last block. It
// must follow each change of a block's count, and the starts before at must already be right.
void BWArrayCP::renumberFrom(size_t at)
{
    m_blocks[0].start = 0;
    for (size_t i = std::max<size_t>(at, 1); i < blockCount(); ++i)
        m_blocks[i].start = m_blocks[i - 1].start + m_blocks[i - 1].count;
    const Block &last = m_blocks.back();
    setUsedCount(last.start + last.count);
}

void BWArrayCP::shiftSlots(size_t at, uint32_t from, int32_t delta)
{
    Block &block = m_blocks[at];
    // m_firstCps holds full cps and the slots hold stored ones, but the block's shift stays the
    // same, so one delta fits both.
    if (from == 0)
        m_firstCps[at] = Shifted(m_firstCps[at], delta);
    for (uint32_t i = from; i < block.count; ++i) {
        uint8_t *slot = slotIn(block, i);
        int32_t stored;
        std::memcpy(&stored, slot, sizeof stored);
        stored = Shifted(stored, delta);
        std::memcpy(slot, &stored, sizeof stored);
    }
}

// Makes room for n slots before index; the caller then sets their cps and data. Since index is at
// most count(), a slot always follows the new ones, at the least the end entry.
bool BWArrayCP::openSlots(uint64_t index, uint64_t n)
{
    noteChange(index);
    Place place = locate(index);
    willChange(place.block);
    // With 256-slot blocks, 3 slots for a full block split it into halves of 128 and go into one
    // of them, while 200 slots, more than half a block, get a block of their own. Slots that fit
    // the block go straight to the move at the end.
    if (m_blocks[place.block].count + n > m_blockSlots) {
        if (n > m_blockSlots / 2) {
            // A long run of new slots gets blocks of its own.
            if (place.offset > 0) {
                if (!splitBlock(place.block, place.offset))
                    return false;
                ++place.block;
            }
            const int32_t shift = m_blocks[place.block].shift;
            size_t at = place.block;
            for (uint64_t left = n; left > 0;) {
                const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(left, m_blockSlots));
                if (!insertBlock(at, std::max<uint32_t>(take, 10), shift)) {
                    // Undoes the blocks made so far. The split above may stay, since it changes
                    // neither the order nor the index of a slot.
                    while (at > place.block)
                        freeBlock(--at);
                    renumberFrom(place.block);
                    return false;
                }
                m_blocks[at++].count = take;
                left -= take;
            }
            // Until the caller fills them, the new blocks stand at the cp that follows them.
            std::fill(m_firstCps.begin() + static_cast<ptrdiff_t>(place.block),
                      m_firstCps.begin() + static_cast<ptrdiff_t>(at), m_firstCps[at]);
            renumberFrom(place.block);
            return true;
        }
        // Halves of a full block leave room for up to half a block more.
        if (!splitBlock(place.block, m_blocks[place.block].count / 2))
            return false;
        // The index may now lie in the right half. The start indexes are already valid, because a
        // split moves no slot to another index.
        place = locate(index);
    }
    Block &block = m_blocks[place.block];
    if (!growBlock(block, block.count + n))
        return false;
    // The moved slot's old contents stay in the opened slot, as in a plain array.
    std::memmove(slotIn(block, place.offset + static_cast<uint32_t>(n)), slotIn(block, place.offset),
                 uint64_t(block.count - place.offset) * slotLength());
    // With offset 0 the opened slot still holds the cp of the slot that moved up, so m_firstCps
    // stays right until the caller sets the new cp.
    block.count += static_cast<uint32_t>(n);
    renumberFrom(place.block + 1);
    return true;
}

// Removes n slots, end entry included if the range reaches it, so a caller that does so must make
// a new one. At least one slot has to remain. With blocks of 50, removing 60 slots at 40 takes 10
// from the first block and all 50 of the second.
void BWArrayCP::removeSlotsAt(uint64_t index, uint64_t n)
{
    noteChange(index);
    const Place place = locate(index);
    size_t at = place.block;
    uint32_t offset = place.offset;
    for (uint64_t left = n; left > 0;) {
        willChange(at);
        Block &block = m_blocks[at];
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(left, block.count - offset));
        std::memmove(slotIn(block, offset), slotIn(block, offset + take),
                     uint64_t(block.count - offset - take) * slotLength());
        block.count -= take;
        left -= take;
        if (block.count == 0) {
            // The next block moves into this place, so at advances only when the block stays.
            freeBlock(at);
        } else {
            if (offset == 0)
                refreshFirstCp(at);
            ++at;
        }
        offset = 0;
    }
    // If the block where the removal began was freed, this is the block now in its place, or the
    // last one when nothing followed it.
    const size_t touched = std::min(place.block, blockCount() - 1);
    renumberFrom(touched);
    // Merging keeps every block's first index.
    mergeIfSmall(touched);
}

// Replaces the whole contents with n slots laid out as cp and data, the last of which becomes the
// end entry. The source cps are taken as full values, so the new blocks have no shift.
bool BWArrayCP::resetFromSlots(const uint8_t *source, uint64_t n)
{
    noteChange(0);
    if (blockCount() == 1 && !ownsSlots(m_blocks[0]) && n <= m_listRoom) {
        // Slots that fit the list's own room, where they already are: nothing to allocate or free.
        std::memmove(listSlots(), source, n * slotLength());
        Block &block = m_blocks[0];
        block.count = static_cast<uint32_t>(n);
        block.shift = 0;
        block.fieldShift = 0;
        block.marks = -1;
        refreshFirstCp(0);
        m_lastBlock = 0;
        renumberFrom(0);
        return true;
    }
    // Every block is had before any slot is written: a failure changes nothing.
    QVarLengthArray<Block, 1> blocks;
    uint64_t allocated = 0;
    for (uint64_t done = 0; done < n;) {
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(n - done, m_blockSlots));
        Block block;
        if (done == 0 && take <= m_listRoom) {
            // A first block that fits goes back into the list's own memory.
            block.capacity = m_listRoom;
            block.slots = listSlots();
        } else {
            block.capacity = std::max<uint32_t>(take, 10);
            block.slots = static_cast<uint8_t *>(AllocateMemory(uint64_t(block.capacity) * slotLength()));
        }
        if (!block.slots) {
            // The list's own room may be among these blocks; releaseSlots frees only what was
            // allocated for the new ones.
            for (Block &made : blocks)
                releaseSlots(made);
            return false;
        }
        block.count = take;
        block.start = done;
        allocated += block.capacity;
        blocks.push_back(block);
        done += take;
    }
    // The source may lie in the list's own memory.
    for (const Block &block : blocks)
        std::memmove(block.slots, source + block.start * slotLength(), uint64_t(block.count) * slotLength());
    for (Block &block : m_blocks)
        releaseSlots(block);
    // Copied: Qt 6.4's move assignment drops the heap buffer of a list of many blocks.
    m_blocks = blocks;
    m_firstCps.resize(m_blocks.size());
    for (size_t at = 0; at < blockCount(); ++at)
        refreshFirstCp(at);
    m_allocatedSlots = allocated;
    m_lastBlock = 0;
    renumberFrom(0);
    return true;
}

// Entries.

uint64_t BWArrayCP::entryLength() const
{
    return slotLength() - kCpPartSize;
}

// The entries reached in place may be changed through the pointer.
void *BWArrayCP::firstEntry() const
{
    // The pointer is to the whole slot, which begins with the stored cp without the block's shift;
    // entryAtIndex answers the data alone.
    noteChange(0);
    willChange(0);
    return slotAt(0);
}

void *BWArrayCP::lastEntry() const
{
    // The last slot is the end entry, not the last of the counted entries.
    noteChange(count());
    willChange(blockCount() - 1);
    return slotAt(usedCount() - 1);
}

int32_t BWArrayCP::maxCp() const
{
    // The end entry is the last block's last slot: no search.
    const Block &last = m_blocks.back();
    return cpIn(last, last.count - 1);
}

int32_t BWArrayCP::cpAtIndex(uint64_t index) const
{
    // usedCount() includes the end entry, so index count() answers maxCp and anything past it -1.
    return index < usedCount() ? cpOfSlot(index) : -1;
}

void *BWArrayCP::entryAtIndex(uint64_t index) const
{
    // Index 0 of an empty list passes without an assertion and answers the end entry's data. Any
    // other bad index asserts and falls back to the last entry.
    if (index >= count()) {
        if (index != 0 || count() != 0)
            BW_ASSERT_FAILED("index >= usedCount");
        index = count() ? count() - 1 : 0;
    }
    // Each call counts as a change, even if the caller only reads; cpGetEntry reads without that
    // effect. The pointer should be fetched again after an insertion, a removal or a shiftField,
    // which may move the slot or leave part of the field's value pending outside it.
    noteChange(index);
    willChange(locate(index).block);
    return dataOfSlot(index);
}

void BWArrayCP::getEntry(void *destination, uint64_t index) const
{
    cpGetEntry(destination, index);
}

int32_t BWArrayCP::cpGetEntry(void *destination, uint64_t index) const
{
    const uint64_t length = slotLength() - kCpPartSize;
    // The end entry can't be read this way: its index asserts like any other bad one.
    BW_ASSERT(index < usedCount() - 1, "index >= usedCount",
              std::memset(destination, 0, length);
              return 0);
    const Place place = locate(index);
    const Block &block = m_blocks[place.block];
    CopyData(destination, slotIn(block, place.offset) + kCpPartSize, length);
    // The pending shift is added to the copy only, so a read leaves the block unsettled and its
    // mark count valid.
    if (block.fieldShift != 0) {
        auto *field = static_cast<uint8_t *>(destination) + m_fieldOffset;
        double value;
        std::memcpy(&value, field, sizeof value);
        value += block.fieldShift;
        std::memcpy(field, &value, sizeof value);
    }
    return cpIn(block, place.offset);
}

uint64_t BWArrayCP::indexOfCpCore(int32_t cp) const
{
    return usedCount() == 1 ? 0 : indexOfCpBelow(cp, maxCp());
}

// Answers the last slot that starts at or before cp. For cps 0, 10 and 20 with the end at 30, cp
// 15 gives 1 and cp 30 gives 3, the index of the end entry. The caller passes maxCp so that it is
// read only once.
uint64_t BWArrayCP::indexOfCpBelow(int32_t cp, int32_t maxCp) const
{
    if (usedCount() == 1)
        return 0;
    BW_ASSERT(maxCp >= cp, "cp above end of CPs", return count() - 1);
    const uint64_t past = slotBound(cp, true);
    if (past == 0) {
        // Before the first entry: "one less than 0" without shared cps; with
        // them the position is not reported and the first entry answers.
        return (m_options & kSharedCps) ? 0 : UINT64_MAX;
    }
    uint64_t found = past - 1;
    // Where entries share a cp, the first of them answers. For 0, 10, 10, 20 and cp 12, the bound
    // is 3 and found is 2; its neighbour has the same cp, so a second search gives 1. Without such
    // a neighbour that search is spared.
    if (m_options & kSharedCps) {
        const int32_t foundCp = cpOfSlot(found);
        if (found > 0 && cpOfSlot(found - 1) == foundCp)
            found = slotBound(foundCp, false);
    }
    return found;
}

uint64_t BWArrayCP::indexOfCp(int32_t cp) const
{
    // The end entry's cp is read once for both checks.
    const int32_t last = maxCp();
    // The assertions only report. The answer is still indexOfCpBelow's: UINT64_MAX for a cp before
    // the first entry, the last entry for one past the end.
    if (!(m_options & kSharedCps)) {
        if (usedCount() > 1 && m_firstCps.front() > cp)
            BW_ASSERT_FAILED("cp before start of array");
        if (last < cp)
            BW_ASSERT_FAILED("cp after end of array");
    }
    return indexOfCpBelow(cp, last);
}

uint64_t BWArrayCP::indexOfCp(int32_t cp, int32_t *actualCp) const
{
    const uint64_t index = indexOfCp(cp);
    // The index may be that of the end entry, whose cp is maxCp. UINT64_MAX, for a cp before the
    // first entry, gives -1.
    if (actualCp)
        *actualCp = index <= count() ? cpOfSlot(index) : -1;
    return index;
}

// Answers kBWNotFound instead of asserting. For cps 0 and 10 with the end at 30, cp 29 gives 1,
// but 30 is not found. In an empty list the first slot is the end entry, so maxCp itself answers
// 0.
uint64_t BWArrayCP::indexOfCpSafe(int32_t cp) const
{
    const int32_t firstCp = m_firstCps.front();
    if (cp == firstCp)
        return 0;
    const int32_t last = maxCp();
    if (cp > firstCp && cp < last)
        return indexOfCpBelow(cp, last);
    return kBWNotFound;
}

// An entry that starts exactly at cp counts. For cps 0 and 10 with the end at 30, cp 10 gives 1,
// cps 11 to 30 give 2, which is count(), and 31 gives kBWNotFound.
uint64_t BWArrayCP::indexOfCpAfter(int32_t cp) const
{
    if (m_firstCps.front() > cp)
        return 0;
    if (maxCp() < cp)
        return kBWNotFound;
    return std::min(slotBound(cp, false), count());
}

int32_t BWArrayCP::cpAfterCp(int32_t cp, uint64_t *index) const
{
    const uint64_t found = indexOfCpAfter(cp);
    // An index of count() means that only the end entry follows, which is no entry to report.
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
    noteChange(0);
    // The count is read afresh on each step: the visitor may delete entries.
    for (uint64_t i = 0; i < count() && !stop; ++i) {
        // Block and slot are looked up again for each entry, because the visitor may have deleted
        // entries and so merged or freed blocks.
        willChange(locate(i).block);
        uint8_t *slot = slotAt(i);
        visitor(cpOfSlot(i), entryLength() ? slot + kCpPartSize : nullptr, i, stop);
    }
}

// Walks block by block without a look-up per entry, and never reaches the end entry because limit
// is cut to count().
void BWArrayCP::visitRange(uint64_t first, uint64_t limit, const CpVisitor &visitor) const
{
    limit = std::min(limit, count());
    if (first >= limit)
        return;
    noteChange(first);
    bool stop = false;
    uint64_t index = first;
    for (size_t at = locate(first).block; at < blockCount() && index < limit && !stop; ++at) {
        willChange(at);
        // This reference and the offset are kept across the visitor's calls, so the visitor must
        // not insert or delete entries.
        const Block &block = m_blocks[at];
        for (uint32_t offset = static_cast<uint32_t>(index - block.start);
             offset < block.count && index < limit && !stop; ++offset, ++index) {
            uint8_t *slot = slotIn(block, offset);
            visitor(cpIn(block, offset), entryLength() ? slot + kCpPartSize : nullptr, index, stop);
        }
    }
}

// Moves the entries that start after cp, or at it with kShiftAtEdit, and the end entry with them.
// For cps 0, 10, 20 and end 30, cp 10 and delta 5 give 0, 10, 25, 35, or 0, 15, 25, 35 with the
// option. Only the block where the move begins has slots rewritten; later blocks change their
// shift. A negative delta must not carry entries below those that stay, since the searches need
// ascending cps.
void BWArrayCP::adjustCpsAfter(int32_t cp, int32_t delta, uint64_t firstIndex)
{
    if (delta == 0)
        return;
    // In 64 bits, so that cp INT32_MAX gives a threshold above every position instead of wrapping.
    const int64_t threshold = (m_options & kShiftAtEdit) ? int64_t(cp) : int64_t(cp) + 1;
    // An edit after every real entry (typing at the end of the text, a list
    // still empty) moves the end entry alone: no search.
    const size_t lastBlock = blockCount() - 1;
    const Block &tail = m_blocks[lastBlock];
    const bool entries = usedCount() > 1;
    // The last real entry is the slot before the end entry. When the last block holds the end
    // entry alone, that slot is the last one of the block before.
    const bool endOnly = !entries
                         || (tail.count >= 2 ? cpIn(tail, tail.count - 2)
                                             : cpIn(m_blocks[lastBlock - 1], m_blocks[lastBlock - 1].count - 1))
                                < threshold;
    if (endOnly) {
        // As the search would find, an edit past the end entry moves nothing
        // unless the caller named the first index.
        if (firstIndex == kBWNotFound && threshold <= INT32_MAX && cpIn(tail, tail.count - 1) < threshold)
            return;
        shiftSlots(lastBlock, tail.count - 1, delta);
        return;
    }
    if (firstIndex == kBWNotFound) {
        if (threshold > INT32_MAX)
            firstIndex = count();  // no real entry can start at or after it
        else
            firstIndex = indexOfCpAfter(static_cast<int32_t>(threshold));
        if (firstIndex == kBWNotFound)
            return;
    }
    // The end entry always moves; before it, the entries from firstIndex on
    // that start at or after the threshold (with ascending positions, a tail).
    const uint64_t last = usedCount() - 1;
    // A first index from the caller is only a lower limit: entries from it on that start before
    // the threshold stay. The clamp matters when even the end entry is below the threshold, where
    // slotBound answers one past the last slot.
    uint64_t first = std::min(firstIndex, last);
    // Most often the first index given or found is the first to move.
    if (first < last && cpOfSlot(first) < threshold)
        first = std::clamp(slotBound(threshold, false), first, last);
    const Place place = locate(first);
    shiftSlots(place.block, place.offset, delta);
    for (size_t at = place.block + 1; at < blockCount(); ++at) {
        m_blocks[at].shift = Shifted(m_blocks[at].shift, delta);
        m_firstCps[at] = Shifted(m_firstCps[at], delta);
    }
}

uint64_t BWArrayCP::appendEntry(const void *)
{
    BW_ASSERT_FAILED("Illegal for CP arrays");
    return kBWNotFound;
}

bool BWArrayCP::insertEntry(const void *, uint64_t)
{
    BW_ASSERT_FAILED("Illegal for CP arrays");
    return false;
}

// An index of count() puts the entry just before the end entry. The cp is not compared with its
// neighbours, so the caller must choose one that keeps the order. With null data the new entry
// keeps the bytes of the slot that stood at index.
bool BWArrayCP::insertEntry(const void *data, uint64_t index, int32_t cp)
{
    BW_ASSERT(index <= count(), "Insert after end of array", return false);
    if (!openSlots(index, 1))
        return false;
    setCpOfSlot(index, cp);
    if (data) {
        BW_ASSERT(entryLength() != 0, "Data supplied to array that has no data");
        // After a split the new slot may be in another block than the one openSlots prepared.
        willChange(locate(index).block);
        std::memcpy(dataOfSlot(index), data, entryLength());
    }
    return true;
}

// The new slots get no cps here. The caller must set each with replaceCp, and fill the data,
// before searching by position, because the order does not hold until then.
bool BWArrayCP::insertEntries(uint64_t n, uint64_t index)
{
    BW_ASSERT(index <= count(), "Expand after end of array", return false);
    if (n == 0)
        return true;
    BW_ASSERT(n <= UINT32_MAX, "Bad count", return false);
    return openSlots(index, n);
}

void BWArrayCP::replaceEntryAtIndex(uint64_t index, const void *data)
{
    BW_ASSERT(index < count(), "index >= usedCount", return);
    noteChange(index);
    willChange(locate(index).block);
    std::memcpy(dataOfSlot(index), data, entryLength());
}

void BWArrayCP::replaceCp(int32_t cp, uint64_t index)
{
    // Index count() is allowed and replaces maxCp. The order is not checked.
    BW_ASSERT(index <= count(), "Replace beyond limit", return);
    setCpOfSlot(index, cp);
}

void BWArrayCP::deleteEntryAtIndex(uint64_t index)
{
    BW_ASSERT(index < count(), "index >= usedCount", return);
    removeSlotsAt(index, 1);
}

void BWArrayCP::deleteEntries(uint64_t n, uint64_t index)
{
    // The second test subtracts, since index + n could wrap. With 5 entries, deleting 10 at index
    // 3 asserts and then removes the 2 that are there.
    if (index > count() || n > count() - index) {
        BW_ASSERT_FAILED("Delete after end of array");
        if (index > count())
            return;
        n = count() - index;  // the end entry stays
    }
    if (n)
        removeSlotsAt(index, n);
}

void BWArrayCP::deleteAllEntries()
{
    setCount(0, maxCp());
}

void BWArrayCP::setCount(uint64_t n)
{
    setCount(n, maxCp());
}

// Can only shorten the list. Cutting 10 entries to 4 removes slots 5 to 10, the old end entry
// among them, and turns slot 4 into the new end entry with zeroed data.
void BWArrayCP::setCount(uint64_t n, int32_t newMaxCp)
{
    BW_ASSERT(n <= count(), "Invalid new count", return);
    noteChange(n);
    if (n < count()) {
        removeSlotsAt(n + 1, count() - n);
        // Entry n, now the end entry, may close a block whose later slots went.
        willChange(locate(n).block);
    }
    makeEndEntry(n, newMaxCp);
}

void BWArrayCP::sortEntriesWithContext(uint64_t, const EntryComparison &)
{
    BW_ASSERT_FAILED("Don't do this on CP arrays");
}

bool BWArrayCP::copyEntries(const void *source, uint64_t slotCount)
{
    // Without its end entry the list would have no maxCp.
    BW_ASSERT(slotCount >= 1, "Invalid new count", return false);
    // Copying more than the block holds would write past it.
    BW_ASSERT(slotCount <= allocatedCount(), "New count too big", return false);
    // The slot count includes the end entry, which must be the last slot in source.
    return resetFromSlots(static_cast<const uint8_t *>(source), slotCount);
}

std::unique_ptr<BWArray> BWArrayCP::copy() const
{
    // The first block goes into the copy's own memory, the others into blocks of their own.
    std::unique_ptr<BWArrayCP> array = allocate(slotLength(), m_blocks[0].capacity);
    if (!array)
        return nullptr;
    // The change records are not copied: the copy has a newer stamp of its own, so a stamp taken
    // from the original answers 0, everything changed.
    array->m_options = m_options;
    array->m_blockSlots = m_blockSlots;
    array->m_fieldOffset = m_fieldOffset;
    array->m_markTest = m_markTest;
    // Stored cps, shifts and pending field shifts go over as they are, so nothing is settled in
    // the source.
    for (size_t at = 0; at < blockCount(); ++at) {
        const Block &block = m_blocks[at];
        if (at > 0 && !array->insertBlock(at, block.capacity, block.shift))
            return nullptr;
        Block &made = array->m_blocks[at];
        std::memcpy(made.slots, block.slots, uint64_t(block.count) * slotLength());
        made.shift = block.shift;
        made.count = block.count;
        made.start = block.start;
        made.fieldShift = block.fieldShift;
        made.marks = block.marks;
    }
    // Replaces the zeros insertBlock put in for each further block.
    array->m_firstCps = m_firstCps;
    array->setUsedCount(usedCount());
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
    // A negative count is widened without its sign, so it reads as a very large one; deleteEntries
    // asserts and cuts it to the entries from index on.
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
    // Unlike deleteAllEntries, which keeps the old maxCp, this takes a new one.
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
    // A firstIndex of -1 becomes kBWNotFound, which makes adjustCpsAfter search for the first
    // entry itself.
    if (array)
        array->adjustCpsAfter(cp, delta, FromIndex32(firstIndex));
}

int32_t FetchDynamicCPArrayEntry(const BWArrayCP *array, int32_t index, void *destination)
{
    // For a null array destination is left untouched; for a bad index it is filled with zeros.
    // Both answer 0.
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
    // Preset so that a null array reports -1 through index as well.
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
    // The pointer is to the data after the cp, and asking for it counts as a change to the entry.
    return array ? array->entryAtIndex(FromIndex32(index)) : nullptr;
}
