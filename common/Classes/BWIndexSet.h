#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// A set of indexes kept as ascending, separate ranges, so that a wide range
// costs no more than a single index. Its text form (archive) lists the ranges
// separated by one space, a single index as "7" and a longer range as "1-3".
class BWIndexSet
{
public:
    void addIndex(uint64_t index) { addIndexesInRange(index, index); }
    // Adds first to last inclusive; nothing when last is below first.
    void addIndexesInRange(uint64_t first, uint64_t last);

    bool isEmpty() const { return m_ranges.empty(); }
    bool containsIndex(uint64_t index) const;
    // The ranges as (first, last) pairs, ascending; touching ranges are joined.
    std::vector<std::pair<uint64_t, uint64_t>> ranges() const;

    // The text form; the empty string for an empty set.
    QString archive() const;
    // Reads the text form: digits build a number, "-" makes the number before it
    // the first index of a range, a space or the end of the text ends an item.
    // Items without a number, ranges that run backwards and numbers beyond 64
    // bits are skipped; other characters are ignored.
    static BWIndexSet initWithArchive(const QString &archive);

    bool operator==(const BWIndexSet &) const = default;

private:
    std::map<uint64_t, uint64_t> m_ranges;  // first -> last
};
