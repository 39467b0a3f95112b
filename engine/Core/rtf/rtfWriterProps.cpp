/*
 * Writes the difference between two property records as control words. _EmitProps asks for a
 * molecule of the atoms that differ and walks it; ValueOf turns an atom's bytes into a number,
 * ModeOf picks the way to write it, and EmitAtom does so, passing atoms without a general rule to
 * a writer for their property type. Colours go out as indexes into state.colours, which must be
 * filled before this code runs, as nothing is added to it here. Some word lists also serve other
 * writers through small lookups that return 0 for no word.
 */
#include "rtf/rtfWriterState.h"

#include "bwLog.h"
#include "bwUnaligned.h"
#include "properties/atoms.h"
#include "properties/molecule.h"
#include "rtf/rtfKeys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

// How a changed atom becomes control words. Most atoms follow from their
// kind and the keyword their descriptor names; the few below are written by
// hand, by property type and atom id.

namespace {

// ModeOf chooses among these and EmitAtom carries them out, so a new way of writing needs a case
// in both. An atom with the mode Nothing leaves no trace in the output.
enum class Mode {
    Nothing,
    Number,        // the keyword and the value
    Toggle,        // "\b" when set, "\b0" when clear
    InvertedFlag,  // the bare keyword when clear, the keyword and 1 when set
    LineStyle,
    BorderKind,
    BorderWidth,
    Colour,  // the keyword and the colour's index in the colour table
    Twips,   // the keyword and the EMU value in twips
    PageNumberFormat,
    Special,
};

struct Atom
{
    int32_t propType;
    uint32_t atomId;
    const AtomDescriptor *descriptor;
    int32_t value;  // the field as a number; a tab stop's packed bits
};

// The property's value is the index, here and in the lists below (the tab lists start at 1), so
// reordering a list changes what is written for existing values.
constexpr std::array<uint32_t, 7> kLineStyles = {RtfKey("brdrs"), RtfKey("brdrdb"), RtfKey("brdrdot"),
                                                 RtfKey("brdrdash"), RtfKey("brdrwavydb"), RtfKey("brdrwavy"),
                                                 RtfKey("lumrbdrgrad")};

// Border kinds 0 to 15: a first word and, for the combined kinds, a second.
constexpr std::array<std::array<uint32_t, 2>, 16> kBorderKinds = {{
    {RtfKey("brdrnil"), 0},
    {RtfKey("brdrl"), 0},
    {RtfKey("brdrr"), 0},
    {RtfKey("brdrl"), RtfKey("lumrbdrlr")},
    {RtfKey("brdrt"), 0},
    {RtfKey("brdrb"), 0},
    {RtfKey("brdrb"), RtfKey("lumrbdrtb")},
    {RtfKey("box"), 0},
    {RtfKey("brdrbtw"), 0},
    {RtfKey("brdrbtw"), RtfKey("box")},
    {RtfKey("box"), RtfKey("lumrbdrrow")},
    {RtfKey("box"), RtfKey("lumrbdrcol")},
    {RtfKey("box"), RtfKey("lumrbdrrowcol")},
    {RtfKey("brdrbtw"), RtfKey("lumrbdrrowone")},
    {RtfKey("brdrbtw"), RtfKey("lumrbdrrowoneb")},
    {RtfKey("brdrbtw"), RtfKey("lumrbdrrowcols")},
}};

constexpr std::array<uint32_t, 12> kPageNumberFormats = {
    RtfKey("pgndec"),       RtfKey("pgnucrm"),   RtfKey("pgnlcrm"),  RtfKey("pgnucltr"),
    RtfKey("pgnlcltr"),     RtfKey("lumrncord"), RtfKey("lumrncordtxt"), RtfKey("lumrnccardtxt"),
    RtfKey("lumrncchi"),    RtfKey("lumrnchex"), RtfKey("lumrncoct"), RtfKey("lumrncbin")};

// Indexed by the same number format as kLevelTypes in the list writer, which checks a format
// against that table and then looks it up here; keep both at the same length.
constexpr std::array<uint32_t, 12> kNumberFormats = {
    RtfKey("lumrna"),   RtfKey("lumrnucr"), RtfKey("lumrnlcr"),    RtfKey("lumrnucl"),
    RtfKey("lumrnlcl"), RtfKey("lumrnord"), RtfKey("lumrnordtxt"), RtfKey("lumrncardtxt"),
    RtfKey("lumrnchi"), RtfKey("lumrnhex"), RtfKey("lumrnoct"),    RtfKey("lumrnbin")};

constexpr std::array<uint32_t, 4> kAlignments = {RtfKey("ql"), RtfKey("qc"), RtfKey("qj"), RtfKey("qr")};
// Tables have no justified alignment in RTF, so value 2, \qj for a paragraph, takes the left word
// here.
constexpr std::array<uint32_t, 4> kTableAlignments = {RtfKey("trql"), RtfKey("trqc"), RtfKey("trql"),
                                                      RtfKey("trqr")};
constexpr std::array<uint32_t, 7> kUnderlines = {RtfKey("ulnone"), RtfKey("ul"),     RtfKey("ulw"), RtfKey("uldb"),
                                                 RtfKey("uld"),    RtfKey("uldash"), RtfKey("ulth")};
constexpr std::array<uint32_t, 5> kCapStyles = {RtfKey("lumrnocap"), RtfKey("caps"), RtfKey("lumrlower"),
                                                RtfKey("scaps"), RtfKey("lumrtitlecap")};
// The first entry belongs to leader 1, as leader 0 means none; kTabAlignments is shifted in the
// same way, with 0 for a left tab.
constexpr std::array<uint32_t, 5> kTabLeaders = {RtfKey("tldot"), RtfKey("tlhyph"), RtfKey("tleq"), RtfKey("tlul"),
                                                 RtfKey("tlth")};
constexpr std::array<uint32_t, 3> kTabAlignments = {RtfKey("tqc"), RtfKey("tqr"), RtfKey("tqdec")};
constexpr std::array<uint32_t, 5> kChapterStarts = {RtfKey("sbkpage"), RtfKey("sbkcol"), RtfKey("sbkeven"),
                                                    RtfKey("sbkodd"), RtfKey("sbknone")};

// The word of a value from a list; values outside it take the first (or
// none when orFirst is false).
template <size_t N>
uint32_t FromList(const std::array<uint32_t, N> &list, int32_t value, bool orFirst = true)
{
    if (value >= 0 && size_t(value) < N)
        return list[size_t(value)];
    return orFirst ? list[0] : 0;
}

// For lookups that may find nothing: _EmitControlWord asserts on row 0.
void EmitListWord(RtfWriterState &state, uint32_t row)
{
    if (row != 0)
        _EmitControlWord(state, row);
}

// A first-line or first-row format: the character atom it names as one word.
void EmitFirstLineFormat(RtfWriterState &state, int32_t atomId)
{
    uint32_t row = RtfKey("scaps");
    // Atom 7 is the capitals style, which has several words, so small capitals are named directly.
    // Ids from 23 up are read as atom 3, and an atom without a known word comes out as \b, so the
    // group always names a format.
    if (atomId != 7) {
        const AtomDescriptor *character = AtomDescriptorFor(kPropChar, uint32_t(atomId >= 23 ? 3 : atomId));
        row = character ? _RowOfWord(character->rtfWord) : 0;
        if (row == 0)
            row = RtfKey("b");
    }
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("lumrfirstline"));
    _EmitControlWord(state, row);
    _EmitStructure(state, "}");
}

void EmitColumnWidth(RtfWriterState &state, const Atom &atom)
{
    _EmitControlAndValue(state, RtfKey("colno"), int32_t(atom.descriptor->element));
    _EmitControlAndValue(state, RtfKey("colw"), _EmuToTwips(atom.value));
}

void EmitTabStop(RtfWriterState &state, uint32_t tab)
{
    // The packed bits hold the position in EMU in the low 25, the leader in 26 to 28 and the
    // alignment in 29 to 31. Position 457200 with leader 1 and alignment 2 gives \tldot\tqr\tx720.
    // The position word comes last because leader and alignment apply to the \tx that follows
    // them.
    const int32_t position = _EmuToTwips(int32_t(tab & ((1u << 25) - 1)));
    const uint32_t leader = (tab >> 26) & 7;
    const uint32_t alignment = (tab >> 29) & 7;
    if (leader >= 6)
        BW_ASSERT_FAILED("Bad leader");
    else if (leader >= 1)
        _EmitControlWord(state, kTabLeaders[leader - 1]);
    if (alignment == 4) {
        _EmitControlAndValue(state, RtfKey("tb"), position);
        return;
    }
    if (alignment >= 1 && alignment <= 3)
        _EmitControlWord(state, kTabAlignments[alignment - 1]);
    _EmitControlAndValue(state, RtfKey("tx"), position);
}

void EmitCharSpecial(RtfWriterState &state, const Atom &atom, const PropertyRecord &desired)
{
    const int32_t value = atom.value;
    switch (atom.atomId) {
    case 5: _EmitControlWord(state, FromList(kUnderlines, value)); break;
    case 7:
        _EmitControlWord(state, FromList(kCapStyles, value));
        // \lumrnocap tells other programs nothing, so \caps0 and \scaps0 switch capitals off for
        // them. The range test matches FromList, which gives the first word for these same values.
        if (value <= 0 || value >= int32_t(kCapStyles.size())) {
            _EmitControlAndValue(state, RtfKey("caps"), 0);
            _EmitControlAndValue(state, RtfKey("scaps"), 0);
        }
        break;
    case 10:
        // The sign of subscript picks the word for readers that know just \sub and \super; the
        // exact size follows in a word of ours. The atom alone doesn't hold that sign, so the
        // desired record is passed along.
        if (value < 0 && desired.props.charProps.subscript != 0)
            _EmitControlWord(state, desired.props.charProps.subscript > 0 ? RtfKey("sub") : RtfKey("super"));
        _EmitControlAndValue(state, RtfKey("lumrrelsize"), value);
        break;
    case 12: _EmitControlAndValue(state, RtfKey("fs"), value / 2); break;
    case 13:
        // The same spacing twice: in quarter points (3175 EMU each) held to -7 to 56, and in twips
        // without that limit. One point, 12700 EMU, gives \expnd4\expndtw20.
        _EmitControlAndValue(state, RtfKey("expnd"), std::clamp(value / 3175, -7, 56));
        _EmitControlAndValue(state, RtfKey("expndtw"), _EmuToTwips(value));
        break;
    case 14: {
        const int32_t halfPoints = int32_t(int64_t(value) * 2 / 12700);
        if (halfPoints >= 1)
            _EmitControlAndValue(state, RtfKey("dn"), halfPoints);
        else
            _EmitControlAndValue(state, RtfKey("up"), -halfPoints);
        break;
    }
    default: BW_ASSERT_FAILED("bad charProps atom"); break;
    }
}

void EmitParaSpecial(RtfWriterState &state, const Atom &atom)
{
    switch (atom.atomId) {
    case 3: _EmitControlWord(state, FromList(kAlignments, atom.value)); break;
    case 11: EmitFirstLineFormat(state, atom.value); break;
    case kParaAtomSetTab: EmitTabStop(state, uint32_t(atom.value)); break;
    case 37:
        if (atom.value == 0) {
            _EmitControlAndValue(state, RtfKey("sl"), 0);
            _EmitControlAndValue(state, RtfKey("slmult"), 0);
        } else {
            // 12700 stands for one line, 12 points or 240 twips, and \slmult1 marks the value as a
            // multiple of lines: 19050 is 1.5 lines and gives \sl360. The double keeps the product
            // from overflowing.
            _EmitControlAndValue(state, RtfKey("sl"), int32_t(double(atom.value) * 12 / 12700 * 20));
            _EmitControlAndValue(state, RtfKey("slmult"), 1);
        }
        break;
    default: BW_ASSERT_FAILED("Bad paraProps atom"); break;
    }
}

void EmitChapterSpecial(RtfWriterState &state, const Atom &atom)
{
    switch (atom.atomId) {
    case 2: _EmitControlWord(state, FromList(kChapterStarts, atom.value)); break;
    case 6: _EmitControlAndValue(state, RtfKey("lumrpgnpos"), atom.value); break;
    default: EmitColumnWidth(state, atom); break;  // the column widths
    }
}

void EmitTableSpecial(RtfWriterState &state, const Atom &atom)
{
    switch (atom.atomId) {
    case 4: EmitListWord(state, FromList(kTableAlignments, atom.value, false)); break;
    case 52: EmitFirstLineFormat(state, atom.value); break;
    default: EmitColumnWidth(state, atom); break;  // the column widths
    }
}

void EmitDocSpecial(RtfWriterState &state, const Atom &atom, const PropertyRecord &desired)
{
    const DocProperties &doc = desired.props.docProps;
    switch (atom.atomId) {
    case 20: _EmitControlAndValue(state, RtfKey("margt"), _EmuToTwips(atom.value) * (doc.topMarginPushes ? -1 : 1)); break;
    case 22:
        _EmitControlAndValue(state, RtfKey("margb"), _EmuToTwips(atom.value) * (doc.bottomMarginPushes ? -1 : 1));
        break;
    case 28: _EmitBackgroundPicture(state, uint32_t(atom.value)); break;
    default: BW_ASSERT_FAILED("Bad docProps atom"); break;
    }
}

// Must agree with the switches of the special writers. An id added here without a case there runs
// into an assertion or, for chapters and tables, is written as a column width.
bool IsSpecial(int32_t propType, uint32_t atomId, const AtomDescriptor &descriptor)
{
    switch (propType) {
    case kPropChar: return atomId == 5 || atomId == 7 || atomId == 10 || atomId == 12 || atomId == 13 || atomId == 14;
    case kPropPara: return atomId == 3 || atomId == 11 || atomId == kParaAtomSetTab || atomId == 37;
    case kPropChapter: return atomId == 2 || atomId == 6 || (atomId >= 13 && atomId <= 22);
    case kPropTable:
        return atomId == 4 || atomId == 52
               || (descriptor.kind == AtomKind::Measure && _RowOfWord(descriptor.rtfWord) == RtfKey("colw"));
    case kPropDoc: return atomId == 20 || atomId == 22 || atomId == 28;
    default: return false;
    }
}

// The border atoms of paragraphs, tables and picture borders.
Mode BorderMode(int32_t propType, uint32_t atomId)
{
    // Kind, line style and width are three atoms in a row, from 1 in a border record and from 25
    // in paragraphs and tables.
    const uint32_t first = propType == kPropBorder ? 1 : 25;
    if (propType != kPropBorder && propType != kPropPara && propType != kPropTable)
        return Mode::Nothing;
    if (atomId == first)
        return Mode::BorderKind;
    if (atomId == first + 1)
        return Mode::LineStyle;
    if (atomId == first + 2)
        return Mode::BorderWidth;
    return Mode::Nothing;
}

// The order of the tests counts. Special, border and page-number atoms are settled before the
// keyword test, since they get their words from this code and need none in the descriptor; the
// modes after it can count on a keyword.
Mode ModeOf(int32_t propType, uint32_t atomId, const AtomDescriptor &descriptor)
{
    if (IsSpecial(propType, atomId, descriptor))
        return Mode::Special;
    if (const Mode border = BorderMode(propType, atomId); border != Mode::Nothing)
        return border;
    if (propType == kPropChapter && atomId == 7)
        return Mode::PageNumberFormat;
    if (!descriptor.rtfWord)
        return Mode::Nothing;
    switch (descriptor.kind) {
    case AtomKind::Flag:
        return propType == kPropChapter && atomId == 5 ? Mode::InvertedFlag : Mode::Toggle;
    case AtomKind::Integer:
    case AtomKind::Index:
    case AtomKind::Font: return Mode::Number;
    case AtomKind::Measure:
    case AtomKind::Height: return Mode::Twips;
    case AtomKind::Colour: return Mode::Colour;
    default: return Mode::Nothing;
    }
}

// Invalid colours are written as the automatic colour only where "no colour"
// means the automatic one: the text colour and the border backgrounds.
bool AutomaticWhenInvalid(int32_t propType, uint32_t atomId)
{
    return (propType == kPropChar && atomId == 15) || ((propType == kPropPara || propType == kPropTable) && atomId == 30)
           || (propType == kPropFrame && atomId == 22);
}

int32_t ValueOf(const AtomView &view, const AtomDescriptor &descriptor)
{
    // The length includes two bytes besides the value. Two-byte values are widened without sign,
    // except relative sizes, where 0xFFFE has to come out as -2 and not 65534. A value of another
    // size gives 0.
    switch (view.length - 2) {
    case 1: return view.value[0];
    case 2: {
        const uint16_t half = ReadUnaligned<uint16_t>(view.value);
        return descriptor.kind == AtomKind::RelativeSize ? int32_t(int16_t(half)) : int32_t(half);
    }
    case 4: return int32_t(ReadUnaligned<uint32_t>(view.value));
    default: return 0;
    }
}

void EmitAtom(RtfWriterState &state, const Atom &atom, const PropertyRecord &desired)
{
    const uint32_t row = _RowOfWord(atom.descriptor->rtfWord);
    switch (ModeOf(atom.propType, atom.atomId, *atom.descriptor)) {
    case Mode::Nothing: break;
    case Mode::Number: _EmitControlAndValue(state, row, atom.value); break;
    case Mode::Toggle:
        // An atom is here because it changed, so a cleared flag needs its explicit 0 to end what
        // the reader still has switched on.
        if (atom.value != 0)
            _EmitControlWord(state, row);
        else
            _EmitControlAndValue(state, row, 0);
        break;
    case Mode::InvertedFlag:
        if (atom.value == 0)
            _EmitControlWord(state, row);
        else
            _EmitControlAndValue(state, row, 1);
        break;
    case Mode::LineStyle: EmitListWord(state, FromList(kLineStyles, atom.value, false)); break;
    case Mode::BorderKind: {
        // An unknown kind is written as kind 0, \brdrnil. Kind 3 gives \brdrl and then \lumrbdrlr,
        // so a program that doesn't know the second word still gets the first; a 0 in the pair is
        // skipped.
        const int32_t kind = atom.value >= 0 && atom.value < int32_t(kBorderKinds.size()) ? atom.value : 0;
        for (const uint32_t word : kBorderKinds[size_t(kind)])
            EmitListWord(state, word);
        break;
    }
    case Mode::BorderWidth:
        if (atom.value == 0)
            _EmitControlWord(state, RtfKey("brdrhair"));
        else
            _EmitControlAndValue(state, RtfKey("brdrw"), _EmuToTwips(atom.value));
        break;
    case Mode::Colour: {
        const Kolor colour(uint32_t(atom.value));
        // An invalid colour elsewhere is dropped, not written as an index, which would ask for a
        // colour the property doesn't have.
        if (KolorIsValid(colour) || AutomaticWhenInvalid(atom.propType, atom.atomId))
            _EmitControlAndValue(state, row, _ColourIndex(state, colour));
        break;
    }
    case Mode::Twips: _EmitControlAndValue(state, row, _EmuToTwips(atom.value)); break;
    case Mode::PageNumberFormat: EmitListWord(state, FromList(kPageNumberFormats, atom.value, false)); break;
    case Mode::Special:
        switch (atom.propType) {
        case kPropChar: EmitCharSpecial(state, atom, desired); break;
        case kPropPara: EmitParaSpecial(state, atom); break;
        case kPropChapter: EmitChapterSpecial(state, atom); break;
        case kPropTable: EmitTableSpecial(state, atom); break;
        case kPropDoc: EmitDocSpecial(state, atom, desired); break;
        default: break;
        }
        break;
    }
}

} // namespace

uint32_t _LineStyleWord(int32_t lineStyle)
{
    return FromList(kLineStyles, lineStyle, false);
}

uint32_t _TableAlignmentWord(int32_t alignment)
{
    return FromList(kTableAlignments, alignment, false);
}

uint32_t _NumberFormatWord(int32_t format)
{
    return FromList(kNumberFormats, format, false);
}

int32_t _ColourIndex(const RtfWriterState &state, Kolor colour)
{
    // An invalid colour is looked up as Kolor(0u). A colour missing from the table gets 0, the
    // same as the table's first entry, so callers can't tell the two apart.
    const Kolor wanted = KolorIsValid(colour) ? colour : Kolor(0u);
    const auto found = std::find(state.colours.begin(), state.colours.end(), wanted);
    return found == state.colours.end() ? 0 : int32_t(found - state.colours.begin());
}

void _EmitProps(RtfWriterState &state, const PropertyRecord &desired, const PropertyRecord &emitted)
{
    const MoleculePtr molecule(MoleculeWithDifferences(desired, emitted));
    if (!molecule)
        return;
    for (uint32_t offset = 0; offset < molecule->usedBytes;) {
        AtomView view;
        // The offset moves on before the descriptor is checked, so an atom without one is skipped
        // and the loop still ends.
        offset = ReadAtom(molecule.get(), offset, &view);
        const AtomDescriptor *descriptor = AtomDescriptorFor(view.propType, view.atomId);
        if (!descriptor)
            continue;
        EmitAtom(state, Atom{view.propType, view.atomId, descriptor, ValueOf(view, *descriptor)}, desired);
    }
}
