#pragma once

#include "rtf/rtfKeyTable.h"

#include <cstdint>
#include <string_view>

// Looking control words up in g_rtfKeyInfos.

namespace RtfKeyOrder {

constexpr uint32_t Folded(uint32_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
}

// The table's order: negative, 0 or positive as a sorts before, with or after b.
template <typename CharA, typename CharB>
constexpr int Compare(std::basic_string_view<CharA> a, std::basic_string_view<CharB> b)
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const uint32_t left = Folded(uint32_t(a[i]));
        const uint32_t right = Folded(uint32_t(b[i]));
        if (left != right)
            return left < right ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <typename Char>
constexpr uint32_t Find(std::basic_string_view<Char> word)
{
    uint32_t low = 1;
    uint32_t high = kRtfKeyCount;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        const int order = Compare(word, g_rtfKeyInfos[middle].keyword);
        if (order == 0)
            return middle;
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return 0;
}

constexpr bool RowsAreSorted()
{
    for (size_t i = 2; i < kRtfKeyCount; ++i) {
        if (Compare(g_rtfKeyInfos[i - 1].keyword, g_rtfKeyInfos[i].keyword) >= 0)
            return false;
    }
    return true;
}

} // namespace RtfKeyOrder

static_assert(RtfKeyOrder::RowsAreSorted(), "the look-up is a binary search over rows 1 on");

// The row of a control word as the tokenizer gathered it (letters and
// underscores, without the parameter), whatever the case of its letters; 0
// when the table does not hold it.
uint32_t _KeywordFromText(std::u16string_view word);

// The row of a keyword that code names; a word the table lacks does not compile.
consteval uint32_t RtfKey(std::string_view keyword)
{
    const uint32_t row = RtfKeyOrder::Find(keyword);
    if (row == 0)
        throw "not a control word of the table";
    return row;
}

// Sets the parameter a word written without one stands for: 1 for a flag atom
// and for the words that switch a setting on (ul and the underline kinds, v,
// nosupersub, nowrap, obliqueness, lumrlstall), else 0.
void _SetDefaultKeywordValue(uint32_t row, int32_t *parameter);

// The levelnfc of a list level without numbers (a bullet level), as read and written.
inline constexpr int32_t kBulletLevelFormat = 23;
