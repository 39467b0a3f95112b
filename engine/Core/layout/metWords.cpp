/*
 * Answers whether a hash was met before, from an open-addressing table of 32-bit prints: metBefore
 * probes, then empties or grows the table if needed, then inserts.
 */
#include "layout/metWords.h"

#include "layout/hashPrints.h"

namespace {

constexpr std::size_t kFirstMetSlots = 1 << 12;

// The hash folded to 32 bits, never 0 (an empty slot).
// Never 0, which marks an empty slot.
uint32_t PrintOf(std::size_t hash)
{
    const uint32_t print = HashPrint(hash);
    return print == 0 ? 1 : print;
}

} // namespace

MetWords::MetWords(std::size_t mostWords) : m_mostWords(mostWords) {}

bool MetWords::metBefore(std::size_t hash)
{
    const uint32_t print = PrintOf(hash);
    if (!m_slots.empty()) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = FirstSlot(print, m_shift); m_slots[slot] != 0; slot = (slot + 1) & mask) {
            if (m_slots[slot] == print)
                return true;
        }
    }
    if (m_count >= m_mostWords)
        clear();
    // Growing before the insert keeps at least half the slots empty, so each probe loop reaches a
    // 0 and stops: 4096 slots take 2048 prints, and the next one doubles them.
    if ((m_count + 1) * 2 > m_slots.size())
        grow();
    insert(print);
    ++m_count;
    return false;
}

void MetWords::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
    m_shift = 32;
}

void MetWords::insert(uint32_t print)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = FirstSlot(print, m_shift);
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = print;
}

void MetWords::grow()
{
    std::vector<uint32_t> old;
    old.swap(m_slots);
    const std::size_t size = old.empty() ? kFirstMetSlots : old.size() * 2;
    m_slots.assign(size, 0);
    m_shift = SlotShift(size);
    // A print's first slot depends on m_shift, so the old prints are placed anew once it is set.
    for (const uint32_t print : old) {
        if (print != 0)
            insert(print);
    }
}
