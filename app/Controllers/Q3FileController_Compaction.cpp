#include "Controllers/Q3FileController.h"

#include "Controllers/Q3FreeSpace.h"
#include "Controllers/Q3WorkOrder.h"

#include <algorithm>

// Compaction: moving elements down so that the file can shrink.
//
// A rewritten element leaves its old block free and takes the best fitting
// free block, so the free space among the elements stays as large as it
// was: it moves, it does not shrink. It grows whenever an element goes above
// the directory slots (no free block below them held it) and the slots move
// up past it, leaving their old room free below. Without moves that room
// would stay free for good; and room that no element written since fits
// would stay free as well. So when the free blocks below the end of the
// elements exceed a thirty-second of the room the elements take, a commit
// moves the highest elements into the best fitting free blocks below them
// (an element that fits none is passed over: the elements below it that
// move leave room around it for the next commit), until the usable free
// blocks are down to a sixty-fourth or the commit has moved its share of
// bytes. The room the moved elements leave at the top becomes free when the
// commit is on the disk; the slots then sink into it (prepareDirectory),
// keeping their reserve below them, and the free end of the file is cut off.
//
// A move is an element write like any other: the copy goes into a block
// that the committed directory lists as free, the element's old block joins
// the pending list and is written only after a later commit lists it free.
// A crash before the commit leaves the old block named and whole.

namespace {

// Bytes moved by one commit at most: a commit stays short.
constexpr uint64_t kMovedBytesPerCommit = 1 << 20;
// The highest elements looked at per commit.
constexpr size_t kMoveCandidates = 256;
constexpr uint64_t kLeastFreeRoomMoved = 4096;

struct FreeBelow {
    uint64_t usable = 0;  // free blocks, writable now
    uint64_t all = 0;     // with the pending ones
};

FreeBelow FreeBytesBelow(uint64_t end, const std::vector<Q3ElementLocator> &freeSpace,
                         const std::vector<Q3ElementLocator> &pendingSpace)
{
    FreeBelow free;
    for (const Q3ElementLocator &block : freeSpace)
        if (block.location < end)
            free.usable += block.length;
    free.all = free.usable;
    for (const Q3ElementLocator &block : pendingSpace)
        if (block.location < end)
            free.all += block.length;
    return free;
}

// Whether moves are due: free room beyond a thirty-second of the elements'
// room and beyond a page of the disk (less is not worth the writes), some of
// it usable beyond a sixty-fourth.
bool MovesDue(uint64_t end, const FreeBelow &free)
{
    const uint64_t room = end > kQ3RecordSize ? end - kQ3RecordSize : 0;
    return free.all > std::max(room / 32, kLeastFreeRoomMoved) && free.usable > room / 64;
}

} // namespace

bool Q3FileController::compactElements()
{
    if (!MovesDue(elementsEnd(), FreeBytesBelow(elementsEnd(), m_freeSpace, m_pendingSpace)))
        return false;
    // The end kept is an upper bound: the exact one decides.
    m_elementsEnd.reset();
    const uint64_t end = elementsEnd();
    FreeBelow free = FreeBytesBelow(end, m_freeSpace, m_pendingSpace);
    if (!MovesDue(end, free))
        return false;
    const uint64_t enough = (end - kQ3RecordSize) / 64;

    std::vector<std::pair<uint64_t, QString>> highest;
    highest.reserve(size_t(m_directory.size()));
    for (auto it = m_directory.cbegin(); it != m_directory.cend(); ++it)
        if (!it->pendingFree && !it->cachedData)
            highest.emplace_back(it->location, it.key());
    const size_t count = std::min(kMoveCandidates, highest.size());
    std::partial_sort(highest.begin(), highest.begin() + qsizetype(count), highest.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });

    uint64_t moved = 0;
    for (size_t index = 0; index < count && free.usable > enough && moved < kMovedBytesPerCommit; ++index) {
        const QString &guid = highest[index].second;
        Q3ElementLocator locator = m_directory.value(guid);
        const uint64_t n = kQ3RecordSize + locator.extensionLength + locator.length;
        if (n > kMovedBytesPerCommit)
            continue;
        const std::optional<Q3Placement> placement = TakeQ3Block(m_freeSpace, n, 0, locator.location);
        if (!placement)
            continue;
        free.usable -= std::min(free.usable, placement->length);
        moved += n;
        const uint64_t source = locator.location;
        locator.location = placement->location;
        locator.wastedBytes = placement->wastedBytes;
        auto order = std::make_shared<Q3WorkOrder>(guid, locator, 0);
        order->setMoveSource(source);
        runWorkOrder(order);
    }
    return moved > 0;
}

// A move changes nothing but the element's place. The copy takes the
// element's entry when the element still lies where it was copied from;
// an element rewritten or deleted meanwhile, or a copy that failed, leaves
// the copy's block free (the element is whole where it was).
void Q3FileController::moveFinished(const Q3WorkOrder &order)
{
    Q3ElementLocator *current = locatorForGuid(order.guid());
    if (order.status() != Q3WorkOrder::Status::Done || !current || current->location != *order.moveSource()) {
        addLocatorToPending(order.locator());
        return;
    }
    Q3ElementLocator moved = *current;
    moved.location = order.locator().location;
    moved.wastedBytes = order.locator().wastedBytes;
    addLocatorToPending(*current);
    enterLocator(order.guid(), moved);
    // The end of the elements may have come down.
    m_elementsEnd.reset();
    m_needCommit = true;
}
