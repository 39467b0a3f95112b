/*
 * Applies one tab operand to a paragraph's tab array in place. ChangeTabs walks the operand once,
 * deletions before additions, so a deletion cannot remove a tab that the same operand adds. Each
 * entry packs alignment, leader and position into 32 bits, and the helpers compare the position
 * bits alone. Insertion relies on ascending positions, and both helpers keep that order.
 */
#include "word/wordImportState.h"

#include <algorithm>

// Both Word formats describe a paragraph's tabs as changes to its style's:
// positions to delete (within a tolerance, when the operand gives one) and
// tabs to add. The operand is read through a cursor that stops at its end, so
// that counts larger than what follows change nothing beyond it.

namespace {

constexpr uint32_t kTabPositionMask = (1u << 25) - 1;
constexpr int kTabLeaderShift = 26;
constexpr int kTabAlignShift = 29;
constexpr uint32_t kMaxTabAlignment = 4;  // left, centred, right, decimal, bar
constexpr int32_t kMinCloseTwips = 19;

class OperandCursor
{
public:
    OperandCursor(const uint8_t *bytes, size_t length, bool bigEndian)
        : m_bytes(bytes), m_length(length), m_bigEndian(bigEndian)
    {
    }
    // Asked before each read or skip, so m_offset never passes m_length and the unsigned
    // difference cannot wrap.
    bool has(size_t bytes) const { return m_length - m_offset >= bytes; }
    uint8_t byteAt(size_t index) const { return m_bytes[m_offset + index]; }
    int16_t wordAt(size_t index) const
    {
        const uint8_t *at = m_bytes + m_offset + 2 * index;
        return int16_t(m_bigEndian ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
    }
    void skip(size_t bytes) { m_offset += bytes; }

private:
    const uint8_t *m_bytes;
    size_t m_length;
    size_t m_offset = 0;
    bool m_bigEndian;
};

uint32_t TabPosition(uint32_t tab)
{
    return tab & kTabPositionMask;
}

void DeleteTabsNear(ParaProperties *paragraph, int32_t position, int32_t tolerance)
{
    uint32_t *const first = paragraph->tabs;
    uint32_t *const last = first + paragraph->tabCount;
    uint32_t *const kept = std::remove_if(first, last, [&](uint32_t tab) {
        // Signed 64 bits, because an operand position can be negative and unsigned subtraction
        // would wrap. Both ends count, so a tolerance of 0 deletes only an exact match.
        const int64_t distance = int64_t(TabPosition(tab)) - position;
        return distance >= -tolerance && distance <= tolerance;
    });
    std::fill(kept, last, 0u);
    paragraph->tabCount = uint16_t(kept - first);
}

uint32_t TabFromDescriptor(uint32_t position, uint8_t descriptor, bool bigEndian)
{
    // Descriptor 0x4C big-endian and 0x1A little-endian both give alignment 2 and word leader 3,
    // which is stored as 4.
    uint32_t alignment = bigEndian ? (descriptor >> 5) & 7 : descriptor & 7;
    if (alignment > kMaxTabAlignment)
        alignment = 0;
    const uint32_t wordLeader = bigEndian ? (descriptor >> 2) & 7 : (descriptor >> 3) & 7;
    const uint32_t leader = wordLeader == 1 ? 1 : wordLeader == 2 ? 2 : wordLeader == 3 ? 4 : 0;
    return alignment << kTabAlignShift | leader << kTabLeaderShift | (position & kTabPositionMask);
}

void AddTab(ParaProperties *paragraph, uint32_t tab)
{
    uint32_t *const first = paragraph->tabs;
    uint32_t *const last = first + paragraph->tabCount;
    uint32_t *const at = std::find_if(first, last, [&](uint32_t entry) { return TabPosition(entry) >= TabPosition(tab); });
    if (at != last && TabPosition(*at) == TabPosition(tab))
        return;
    // Shifts the tail up by one entry, so the caller must first check that tabCount is below
    // kMaxTabs.
    std::copy_backward(at, last, last + 1);
    *at = tab;
    ++paragraph->tabCount;
}

} // namespace

void ChangeTabs(ParaProperties *paragraph, const uint8_t *operand, size_t length, bool withTolerances,
                bool bigEndian)
{
    paragraph->tabCount = std::min<uint16_t>(paragraph->tabCount, kMaxTabs);
    OperandCursor cursor(operand, length, bigEndian);
    if (!cursor.has(1))
        return;
    const size_t deletions = cursor.byteAt(0);
    cursor.skip(1);
    const size_t deletionBytes = (withTolerances ? 4 : 2) * deletions;
    if (!cursor.has(deletionBytes))
        return;
    for (size_t index = 0; index < deletions; ++index) {
        int32_t tolerance = 0;
        if (withTolerances) {
            // Tolerances follow all the positions: with 2 deletions, words 0 and 1 are positions,
            // 2 and 3 tolerances.
            const int32_t close = cursor.wordAt(deletions + index);
            // A little-endian 25 becomes 24 twips, a big-endian 25 stays 25, and results below 19
            // are raised to 19.
            tolerance = WordTwipsToEmu(std::max(bigEndian ? close : close - 1, kMinCloseTwips));
        }
        DeleteTabsNear(paragraph, WordTwipsToEmu(cursor.wordAt(index)), tolerance);
    }
    cursor.skip(deletionBytes);
    if (!cursor.has(1))
        return;
    const size_t additions = cursor.byteAt(0);
    cursor.skip(1);
    // Each tab takes two position bytes and one descriptor byte. A short operand adds none, but
    // its deletions stand.
    if (!cursor.has(3 * additions))
        return;
    for (size_t index = 0; index < additions && paragraph->tabCount < kMaxTabs; ++index) {
        const int32_t position = cursor.wordAt(index);
        // The index still advances, so later positions keep their own descriptors.
        if (position < 0)
            continue;
        AddTab(paragraph, TabFromDescriptor(uint32_t(WordTwipsToEmu(position)), cursor.byteAt(2 * additions + index),
                                            bigEndian));
    }
}
