/*
 * Finds the table row of a control word and decides which parameter a word written without one
 * receives.
 */
#include "rtf/rtfKeys.h"

#include "properties/atoms.h"

#include <algorithm>
#include <array>

namespace {

// Words without a flag atom that still mean "on" when written bare.
constexpr std::array kOnWhenBare = {
    RtfKey("ul"),         RtfKey("uld"),        RtfKey("uldash"),     RtfKey("uldashd"),
    RtfKey("uldashdd"),   RtfKey("uldb"),       RtfKey("ulhwave"),    RtfKey("ulldash"),
    RtfKey("ulth"),       RtfKey("ulthd"),      RtfKey("ulthdash"),   RtfKey("ulthdashd"),
    RtfKey("ulthdashdd"), RtfKey("ulthldash"),  RtfKey("ululdbwave"), RtfKey("ulw"),
    RtfKey("ulwave"),     RtfKey("v"),          RtfKey("nosupersub"), RtfKey("nowrap"),
    RtfKey("obliqueness"), RtfKey("lumrlstall"),
};

// A row without a property type or atom cannot be a flag, so the descriptor is looked up only when
// both are present.
bool SetsAFlag(const RtfKeyInfo &row)
{
    if (row.propType == kPropNone || row.atom == 0)
        return false;
    const AtomDescriptor *atom = AtomDescriptorFor(row.propType, row.atom);
    return atom && atom->kind == AtomKind::Flag;
}

} // namespace

uint32_t _KeywordFromText(std::u16string_view word)
{
    return RtfKeyOrder::Find(word);
}

void _SetDefaultKeywordValue(uint32_t row, int32_t *parameter)
{
    // The range check has to come first, as it guards the table access after it. Words the table
    // does not mark as flags, such as ul, get their 1 from kOnWhenBare.
    const bool on = row < kRtfKeyCount
                    && (SetsAFlag(g_rtfKeyInfos[row])
                        || std::find(kOnWhenBare.begin(), kOnWhenBare.end(), row) != kOnWhenBare.end());
    *parameter = on ? 1 : 0;
}
