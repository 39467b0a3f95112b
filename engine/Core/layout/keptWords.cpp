#include "layout/keptWords.h"

#include "layout/hashPrints.h"

#include <algorithm>

namespace {

constexpr std::size_t kFirstKeptSlots = 1 << 10;

} // namespace

template <typename Unit>
Unit *KeptWords::Blocks<Unit>::take(std::size_t count)
{
    if (static_cast<std::size_t>(end - next) < count) {
        const std::size_t size = std::max(kBlockBytes / sizeof(Unit), count);
        blocks.push_back(std::make_unique_for_overwrite<Unit[]>(size));
        next = blocks.back().get();
        end = next + size;
    }
    Unit *taken = next;
    next += count;
    return taken;
}

const ShapedWord *KeptWords::find(QStringView word, std::size_t hash) const
{
    if (m_index.empty())
        return nullptr;
    const uint32_t print = HashPrint(hash);
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t slot = FirstSlot(print, m_shift); m_index[slot] != 0; slot = (slot + 1) & mask) {
        const ShapedWord &kept = m_words[m_index[slot] - 1];
        if (kept.print == print && kept.text() == word)
            return &kept;
    }
    return nullptr;
}

ShapedWord &KeptWords::add(QStringView word, std::size_t hash)
{
    if ((m_words.size() + 1) * 2 > m_index.size())
        growIndex();
    ShapedWord &kept = m_words.emplace_back();
    const auto length = static_cast<std::size_t>(word.size());
    kept.x = m_x.take(length + 1);
    std::fill_n(kept.x, length + 1, 0);
    char16_t *units = m_units.take(length);
    std::copy(word.utf16(), word.utf16() + length, units);
    kept.units = units;
    kept.length = static_cast<int32_t>(length);
    kept.print = HashPrint(hash);
    place(static_cast<uint32_t>(m_words.size()));
    return kept;
}

void KeptWords::clear()
{
    m_words.clear();
    m_index.clear();
    m_index.shrink_to_fit();
    m_shift = 32;
    m_x = {};
    m_units = {};
}

void KeptWords::place(uint32_t word)
{
    const std::size_t mask = m_index.size() - 1;
    std::size_t slot = FirstSlot(m_words[word - 1].print, m_shift);
    while (m_index[slot] != 0)
        slot = (slot + 1) & mask;
    m_index[slot] = word;
}

void KeptWords::growIndex()
{
    const std::size_t size = m_index.empty() ? kFirstKeptSlots : m_index.size() * 2;
    m_index.assign(size, 0);
    m_shift = SlotShift(size);
    for (std::size_t word = 1; word < m_words.size() + 1; ++word)
        place(static_cast<uint32_t>(word));
}
