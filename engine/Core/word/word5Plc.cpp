/*
 * Loads a table's positions once its range is known to lie in the file, then finds the entry that
 * spans a value by binary search.
 */
#include "word/word5Plc.h"

std::optional<Word5Plc> Word5Plc::Read(const Word5Bytes &file, uint32_t fc, uint32_t lcb, uint32_t entrySize)
{
    if (lcb < 4 || !file.has(fc, lcb))
        return std::nullopt;
    // With 2-byte entries, an lcb of 16 gives (16 - 4) / 6 = 2 entries behind 3 positions.
    const uint32_t count = (lcb - 4) / (entrySize + 4);
    if (count == 0)
        return std::nullopt;
    Word5Plc plc;
    plc.m_positions.reserve(count + 1);
    for (uint32_t i = 0; i <= count; ++i)
        plc.m_positions.push_back(file.u32(fc + 4 * i));
    plc.m_entriesAt = fc + 4 * (count + 1);
    plc.m_entrySize = entrySize;
    return plc;
}

std::optional<uint32_t> Word5Plc::find(uint32_t value) const
{
    // A plain halving search ends on any input; its answer is checked after.
    uint32_t low = 0;
    // At least 1, since Read refuses an empty table, so position low + 1 exists below.
    uint32_t high = count();
    while (high - low > 1) {
        const uint32_t middle = low + (high - low) / 2;
        if (m_positions[middle] <= value)
            low = middle;
        else
            high = middle;
    }
    if (m_positions[low] <= value && value < m_positions[low + 1])
        return low;
    return std::nullopt;
}
