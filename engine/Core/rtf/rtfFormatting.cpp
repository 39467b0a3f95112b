/*
 * Turns character and paragraph formatting words into changes of a property record. The two
 * executors switch on the table row of the last word, take its number from the state's parameter,
 * and write a field directly or through the small helpers above them. Some words also change the
 * parse state: leader and alignment gather there until a tab position uses them, and font encoding
 * and list membership are kept beside the record. Word order therefore matters: sl has to come
 * before slmult, and af before the f it may replace.
 */
#include "rtf/rtfFormatting.h"

#include "bwLog.h"
#include "properties/property.h"
#include "rtf/rtfDeclarations.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfLists.h"
#include "rtf/rtfStructures.h"
#include "rtf/rtfTokenizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A tab entry packs three values into 32 bits: the position in EMU in bits 0 to 24, the leader in
// bits 26 to 28 and the alignment in bits 29 to 31.
constexpr int32_t kRtfTabPositionMask = (1 << 25) - 1;
constexpr int kRtfTabLeaderShift = 26;
constexpr int kRtfTabAlignShift = 29;
constexpr int32_t kRtfPlainTextWidth = 5943600;  // 6.5 inches, the width RTF's right indents assume

// The order is fixed by colour number: 1 is blue, 3 green and 5 red, which the words blue, green
// and red index directly.
constexpr std::array<Kolor, 8> kRtfPalette = {{
    {0, 0, 0, 100},
    {0, 0, 255, 100},
    {0, 255, 255, 100},
    {0, 255, 0, 100},
    {255, 0, 255, 100},
    {255, 0, 0, 100},
    {255, 255, 0, 100},
    {255, 255, 255, 100},
}};

// Callers multiply in 64 bits first, so a huge parameter ends at the 32-bit limit instead of
// overflowing.
int32_t Clamped(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t Clamped16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

uint8_t FlagOf(const RtfParseState &state)
{
    return state.parameter != 0 ? 1 : 0;
}

// caps0 and scaps0 turn their own style off and leave any other (a lower-case
// style followed by caps0 stays lower case).
int32_t CapStyleIf(const RtfParseState &state, int32_t current, int32_t style)
{
    // A bare caps or scaps turns the style on whatever value stands in the parameter; only a
    // written 0 reaches the line below.
    if (!state.parameterGiven || state.parameter != 0)
        return style;
    return current == style ? 0 : current;
}

// Depends on a bare underline word already having the parameter 1, which _SetDefaultKeywordValue
// supplies; a 0 removes the underline whatever its kind was.
int32_t UnderlineIf(const RtfParseState &state, int32_t kind)
{
    return state.parameter != 0 ? kind : 0;
}

// Only the three leader bits are replaced, so the last leader word wins and an alignment already
// chosen stays.
void SetLeader(RtfParseState &state, uint32_t leader)
{
    state.tabUnderConstruction = (state.tabUnderConstruction & ~(7u << kRtfTabLeaderShift)) | leader << kRtfTabLeaderShift;
}

void SetTabAlignment(RtfParseState &state, uint32_t alignment)
{
    state.tabUnderConstruction = (state.tabUnderConstruction & ~(7u << kRtfTabAlignShift)) | alignment << kRtfTabAlignShift;
}

// Tabs stay in ascending order; a paragraph holds 25 at most and one position once.
void AddTabEntry(RtfParseState &state, ParaProperties *record)
{
    // Taking the gathered leader and alignment also clears them, even when the tab is dropped
    // below, so they never carry over to the next tab. For example tqr, tldot, tx1440 gives
    // alignment 2, leader 1 and position 914400.
    const uint32_t tab = std::exchange(state.tabUnderConstruction, 0)
                         | (uint32_t(_TwipsToEmu(state.parameter)) & kRtfTabPositionMask);
    if (record->tabCount >= kMaxTabs)
        return;
    uint32_t *const first = record->tabs;
    uint32_t *const last = record->tabs + record->tabCount;
    const auto position = [](uint32_t entry) { return entry & kRtfTabPositionMask; };
    // Entries are compared by position alone, since the leader and alignment bits sit higher and
    // would otherwise decide the order.
    uint32_t *const at = std::find_if(first, last, [&](uint32_t entry) { return position(entry) >= position(tab); });
    // The tab already at this position wins, even if the new one has another leader or alignment.
    if (at != last && position(*at) == position(tab))
        return;
    // Shifts the later tabs up by one; the check against kMaxTabs above guarantees the free slot
    // at the end.
    std::copy_backward(at, last, last + 1);
    *at = tab;
    ++record->tabCount;
}

// Resets the group's font state along with the record, so an af or an encoding from before plain
// no longer affects the text after it.
void PlainCharacters(RtfParseState &state, CharProperties *record)
{
    *record = CharProperties{};
    record->fontIndex = uint16_t(state.defaultFont.value_or(0));
    record->quarto = kFallbackQuarto;
    record->textKolor = kBlackKolor;
    record->backgroundKolor = kNoKolor;
    state.group.associatedFont = kRtfNoFont;
    state.group.fontEncoding = TextEncoding::Unknown;
}

// The encoding is cleared first so that the previous font's does not remain if the remapping
// supplies none. When the font had to be substituted, the one an earlier af named is preferred; a
// font that cannot be found at all becomes index 0.
void SelectFont(RtfParseState &state, CharProperties *record)
{
    state.group.fontEncoding = TextEncoding::Unknown;
    bool substituted = false;
    const uint32_t font = _RemapRtfFont(state, state.parameter, &substituted, &state.group.fontEncoding);
    if (substituted && state.group.associatedFont != kRtfNoFont)
        record->fontIndex = uint16_t(state.group.associatedFont);
    else
        record->fontIndex = uint16_t(font != kRtfNoFont ? font : 0);
}

void ShiftBaseline(const RtfParseState &state, CharProperties *record, bool down)
{
    if (state.origin == RtfOrigin::kLumaret)
        return;
    // A bare word, 0, 1 and negative numbers all count as one step of 38100 EMU (3 points).
    // Positive values lie below the baseline: sub gives 38100, super3 gives -114300.
    const int64_t steps = state.parameter < 2 ? 1 : state.parameter;
    record->subscript = Clamped(steps * 38100 * (down ? 1 : -1));
    if (state.origin != RtfOrigin::kSystem)
        record->relativeSize = -1;
}

// Besides the record, the paragraph state kept outside it has to go back to its start, or borders,
// table membership and a pending list style would leak into the next paragraph. List membership is
// not simply cleared but follows whether an own list is open.
void ClearParagraph(RtfParseState &state, ParaProperties *record)
{
    *record = ParaProperties{};
    record->borderInfo = _NoBorder();
    state.border = _NoBorder();
    state.group.inTable = false;
    state.group.inListParagraph = _OwnListIsOpen(state);
    state.group.heldListOverride.reset();
    state.pendingListStyleId = -1;
    state.scratchFrame = FrameProperties{};
}

void SetRightIndent(const RtfParseState &state, ParaProperties *record)
{
    int32_t indent = std::max(0, _TwipsToEmu(state.parameter));
    // Here the indent was measured against a 6.5 inch text width, so it is shifted by the
    // difference to the real one. With a text width of 4572000, ri2880 gives 1828800 + 4572000 -
    // 5943600 = 457200; a negative result becomes 0, and ri0 is left alone.
    if (state.origin == RtfOrigin::kSystem && state.parameter > 0 && state.textWidth != kRtfPlainTextWidth)
        indent = std::max<int64_t>(0, int64_t(indent) + state.textWidth - kRtfPlainTextWidth);
    record->rightIndent = indent;
}

} // namespace

int32_t _TwipsToEmu(int32_t twips)
{
    // One twip is 635 EMU, so 1440 twips give 914400.
    const float emu = std::trunc(float(twips) * 12700.0f / 20.0f);
    // The limit as a float rounds up to 2147483648, and converting a float that large to int32_t
    // is undefined, so both ends are caught before the cast.
    if (emu >= float(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (emu <= float(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(emu);
}

Kolor _KolorFromKeywordValue(const RtfParseState &state, int32_t number, bool foreground)
{
    const Kolor fallback = foreground ? kBlackKolor : kWhiteKolor;
    if (number < 0)
        return fallback;
    // The document's table comes first and the palette serves only numbers past its end. With
    // three table entries, cf2 is the table's, cf5 the palette's red and cf8 the default black.
    if (size_t(number) < state.colors.size())
        return state.colors[size_t(number)];
    if (size_t(number) < kRtfPalette.size())
        return kRtfPalette[size_t(number)];
    return fallback;
}

BorderInfo _NoBorder()
{
    BorderInfo border{};
    border.lineKolor = kBlackKolor;
    border.innerKolor = kNoKolor;
    border.backgroundKolor = kNoKolor;
    return border;
}

bool _ExecuteCharKeyword(RtfParseState &state, CharProperties *record)
{
    // Runs before the record is changed, for each character word, even those that turn out to have
    // no effect.
    _ResolvePendingFormats(state);
    const int32_t n = state.parameter;
    // RtfKey is evaluated at compile time, so the labels are row numbers, and a misspelled or
    // repeated word stops the build.
    switch (state.keyRow) {
    case RtfKey("b"): record->bold = FlagOf(state); break;
    case RtfKey("i"):
    case RtfKey("obliqueness"): record->italic = FlagOf(state); break;
    case RtfKey("outl"): record->outline = FlagOf(state); break;
    case RtfKey("shad"): record->shadow = FlagOf(state); break;
    case RtfKey("strike"):
    case RtfKey("striked"): record->strikeThrough = uint8_t(n); break;
    case RtfKey("deleted"): record->hidden = 1; break;
    case RtfKey("lumrunleaded"): record->ignoreLeading = FlagOf(state); break;
    case RtfKey("lumrnolink"): record->suppressLink = uint8_t(n); break;
    // The capital styles share one field, so a later word replaces an earlier one: 0 none, 1
    // capitals, 2 lower case, 3 small capitals, 4 title case.
    case RtfKey("caps"): record->capStyle = CapStyleIf(state, record->capStyle, 1); break;
    case RtfKey("lumrlower"): record->capStyle = 2; break;
    case RtfKey("scaps"): record->capStyle = CapStyleIf(state, record->capStyle, 3); break;
    case RtfKey("lumrtitlecap"): record->capStyle = 4; break;
    case RtfKey("lumrnocap"): record->capStyle = 0; break;
    case RtfKey("ul"): record->underline = UnderlineIf(state, 1); break;
    case RtfKey("ul0"):
    case RtfKey("ulnone"): record->underline = 0; break;
    case RtfKey("ulw"): record->underline = UnderlineIf(state, 2); break;
    case RtfKey("uldb"):
    case RtfKey("ululdbwave"): record->underline = UnderlineIf(state, 3); break;
    case RtfKey("uld"): record->underline = UnderlineIf(state, 4); break;
    // The dashed, thick dashed and wave underlines all become kind 5, so their differences are not
    // kept.
    case RtfKey("uldash"):
    case RtfKey("uldashd"):
    case RtfKey("uldashdd"):
    case RtfKey("ulldash"):
    case RtfKey("ulthdash"):
    case RtfKey("ulthdashd"):
    case RtfKey("ulthdashdd"):
    case RtfKey("ulthldash"):
    case RtfKey("ulwave"): record->underline = UnderlineIf(state, 5); break;
    case RtfKey("ulhwave"):
    case RtfKey("ulth"):
    case RtfKey("ulthd"): record->underline = UnderlineIf(state, 6); break;
    case RtfKey("f"): SelectFont(state, record); break;
    case RtfKey("af"): {
        bool substituted = false;
        const uint32_t font = _RemapRtfFont(state, n, &substituted);
        // A substituted font is not remembered, so SelectFont never replaces one substitute with
        // another.
        state.group.associatedFont = substituted ? kRtfNoFont : font;
        break;
    }
    // Half points become quarter points: fs24 stores 48. The result is held to 16 bits, so fs20000
    // stores 32767 and not a wrapped value.
    case RtfKey("fs"): record->quarto = Clamped16(Clamped(int64_t(n) * 2)); break;
    case RtfKey("cf"): record->textKolor = _KolorFromKeywordValue(state, n, true); break;
    case RtfKey("cb"):
    case RtfKey("highlight"): record->backgroundKolor = _KolorFromKeywordValue(state, n, false); break;
    case RtfKey("chcbpat"):
    case RtfKey("chcfpat"): {
        const Kolor background = _KolorFromKeywordValue(state, n, false);
        // White means no background for these two words, including the white that stands in for an
        // unknown colour number; cb and highlight keep it as a real colour.
        record->backgroundKolor = background == kWhiteKolor ? kNoKolor : background;
        break;
    }
    case RtfKey("red"): record->textKolor = kRtfPalette[5]; break;
    case RtfKey("green"): record->textKolor = kRtfPalette[3]; break;
    case RtfKey("blue"): record->textKolor = kRtfPalette[1]; break;
    // The parameter counts half points of 6350 EMU, positive downward: dn6 gives 38100, the same
    // as a bare sub.
    case RtfKey("dn"): record->subscript = Clamped(int64_t(n) * 6350); break;
    case RtfKey("up"): record->subscript = Clamped(int64_t(n) * -6350); break;
    case RtfKey("sub"): ShiftBaseline(state, record, true); break;
    case RtfKey("super"): ShiftBaseline(state, record, false); break;
    case RtfKey("nosupersub"): record->subscript = 0; break;
    // Quarter points of 3175 EMU, so expnd4 and expndtw20 both give 12700.
    case RtfKey("expnd"): record->expand = Clamped(int64_t(n) * 3175); break;
    case RtfKey("expndtw"): record->expand = _TwipsToEmu(n); break;
    case RtfKey("lumrrelsize"): record->relativeSize = Clamped16(n); break;
    case RtfKey("plain"): PlainCharacters(state, record); break;
    case RtfKey("cs"): return _ResolveStyleWord(state, &record->styleIndex);
    // Known words without effect here, listed so that they do not reach the assertion.
    case RtfKey("chshdng"):
    case RtfKey("v"): break;
    default: BW_ASSERT_FAILED("unknown keyword"); break;
    }
    return true;
}

bool _ExecuteParaKeyword(RtfParseState &state, ParaProperties *record)
{
    const int32_t n = state.parameter;
    switch (state.keyRow) {
    case RtfKey("pard"): ClearParagraph(state, record); break;
    case RtfKey("s"): return _ResolveStyleWord(state, &record->styleIndex);
    case RtfKey("ql"): record->horzAlign = 0; break;
    case RtfKey("qc"): record->horzAlign = 1; break;
    case RtfKey("qj"): record->horzAlign = 2; break;
    case RtfKey("qr"): record->horzAlign = 3; break;
    // The first indent keeps its sign, which allows hanging indents, while the left indent below
    // is held at 0 or more.
    case RtfKey("fi"): record->firstIndent = _TwipsToEmu(n); break;
    case RtfKey("li"): record->leftIndent = std::max(0, _TwipsToEmu(n)); break;
    case RtfKey("ri"): SetRightIndent(state, record); break;
    case RtfKey("sb"): record->spaceBefore = _TwipsToEmu(n); break;
    case RtfKey("sa"): record->spaceAfter = _TwipsToEmu(n); break;
    case RtfKey("sl"): record->forcedHeight = _TwipsToEmu(n); break;
    // Reinterprets the height a preceding sl stored as a multiple of a 12 point line, with 12700
    // for single spacing: sl360 stored 228600, which becomes 19050, or one and a half lines. The
    // forced height is cleared so that only one of the two applies.
    case RtfKey("slmult"):
        if (n == 1) {
            record->scaledHeight = int32_t(float(record->forcedHeight) / 12700.0f / 12.0f * 12700.0f);
            record->forcedHeight = 0;
        }
        break;
    case RtfKey("dropcapli"): record->dropCapLineCount = uint8_t(n); break;
    case RtfKey("pagebb"): record->topOfPage = uint8_t(n); break;
    case RtfKey("lumrbotpg"): record->bottomOfPage = uint8_t(n); break;
    // The word has two meanings: inside an own table definition it belongs to the table, elsewhere
    // to the paragraph.
    case RtfKey("keep"):
        if (_InOwnTableDefinition(state))
            return _ExecuteTableKeyword(state);
        record->keepLinesTogether = uint8_t(n);
        break;
    case RtfKey("keepn"): record->keepWithNext = uint8_t(n); break;
    case RtfKey("lumrbig"): record->bigFirstChar = uint8_t(n); break;
    case RtfKey("lumrlcrt"): record->headerTabs = uint8_t(n); break;
    case RtfKey("lumrchecked"): record->checkboxOn = uint8_t(n); break;
    case RtfKey("noproof"): record->noSpellCheck = 1; break;
    case RtfKey("tldot"):
    case RtfKey("tlmdot"): SetLeader(state, 1); break;
    case RtfKey("tlhyph"): SetLeader(state, 2); break;
    case RtfKey("tleq"): SetLeader(state, 3); break;
    case RtfKey("tlul"): SetLeader(state, 4); break;
    case RtfKey("tlth"): SetLeader(state, 5); break;
    case RtfKey("tqc"): SetTabAlignment(state, 1); break;
    case RtfKey("tqr"): SetTabAlignment(state, 2); break;
    case RtfKey("tqdec"): SetTabAlignment(state, 3); break;
    case RtfKey("tx"): AddTabEntry(state, record); break;
    // Sets alignment 4 over any alignment gathered before, while a gathered leader is kept.
    case RtfKey("tb"):
        SetTabAlignment(state, 4);
        AddTabEntry(state, record);
        break;
    case RtfKey("ilvl"):
        // Levels run from 0 to 8; others are ignored without making the input malformed.
        if (state.origin == RtfOrigin::kLumaret || n < 0 || n > 8)
            break;
        state.pendingListStyleId = kRtfListOneStyleId + n;
        // Only the group's own paragraph takes the list step; for a style's or scratch record the
        // word succeeds here.
        return record != &state.group.paraProps || _ListLevelNamed(state);
    case RtfKey("ls"):
        // A style's ls names the list it numbers; only the text's paragraphs join lists.
        return record != &state.group.paraProps || _JoinList(state, n);
    case RtfKey("intbl"): return _ExecuteTableKeyword(state);
    case RtfKey("pntxta"):
    case RtfKey("pntxtb"):
    case RtfKey("lumrprefix"):
    // Skips the rest of the group, so its text does not become paragraph text; a scan that ends in
    // any other way is reported as failure.
    case RtfKey("lumrsuffix"): return _ScanToGroupEnd(state) == kRtfContinue;
    default: BW_ASSERT_FAILED("unknown keyword"); break;
    }
    return true;
}
