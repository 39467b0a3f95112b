#pragma once

#include "word/word5Format.h"

#include <cstdint>
#include <optional>
#include <vector>

// A PLC of a Word 3-5 file: (n + 1) big-endian u32 positions, then n entries
// of a fixed size, n = (lcb - 4) / (entry size + 4). The positions are read
// at once; the entries stay in the file and are read by their offset.
class Word5Plc
{
public:
    // Nothing when the PLC does not lie wholly inside the file or holds no entry.
    static std::optional<Word5Plc> Read(const Word5Bytes &file, uint32_t fc, uint32_t lcb,
                                        uint32_t entrySize);

    uint32_t count() const { return uint32_t(m_positions.size() - 1); }
    uint32_t position(uint32_t index) const { return m_positions[index]; }
    uint32_t entryOffset(uint32_t index) const { return m_entriesAt + index * m_entrySize; }
    // The entry i with position(i) <= value < position(i + 1); nothing when no
    // entry holds the value (also when a damaged file's positions are not in order).
    std::optional<uint32_t> find(uint32_t value) const;

private:
    Word5Plc() = default;

    std::vector<uint32_t> m_positions;
    uint32_t m_entriesAt = 0;
    uint32_t m_entrySize = 0;
};
