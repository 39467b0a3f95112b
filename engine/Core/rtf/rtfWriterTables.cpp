/*
 * Writes the tables an RTF document opens with: fonts, colours with their opacities, style
 * definitions and document properties. A first pass over the document's runs, styles, tables and
 * picture borders fills state.colours and state.fontsUsed, and the emitted tables take their
 * numbering from those two vectors. That pass therefore has to run before any step that looks up a
 * colour index. Styles and document properties are written as differences from a baseline record,
 * so the choice of baseline decides which words appear. Writing the style sheet also overwrites
 * the desired and emitted paragraph and character records in the state.
 */
#include "rtf/rtfWriterState.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "host/fontFaces.h"
#include "knots/knot.h"
#include "tables/table.h"
#include "properties/PropertyTable.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "rtf/rtfKeys.h"
#include "styles/style.h"

#include <algorithm>

namespace {

// The base number written for style 0 in place of its stored basedOn.
constexpr int32_t kNoBasedOnNumber = 222;

// A colour's position in the vector is its number in the colour table, so entries are only
// appended and never reordered. Invalid colours and duplicates add nothing.
void AddColour(RtfWriterState &state, Kolor colour)
{
    if (KolorIsValid(colour) && std::find(state.colours.begin(), state.colours.end(), colour) == state.colours.end())
        state.colours.push_back(colour);
}

// An invalid colour stands for the automatic one, entered as 0.
void AddColourOrAutomatic(RtfWriterState &state, Kolor colour)
{
    const Kolor entry = KolorIsValid(colour) ? colour : Kolor(0u);
    if (std::find(state.colours.begin(), state.colours.end(), entry) == state.colours.end())
        state.colours.push_back(entry);
}

// A font index beyond the list is ignored. An unset text colour still needs the automatic entry,
// while an unset background needs none.
void AddCharacters(RtfWriterState &state, const CharProperties &characters)
{
    if (characters.fontIndex < state.fontsUsed.size())
        state.fontsUsed[characters.fontIndex] = true;
    AddColourOrAutomatic(state, characters.textKolor);
    AddColour(state, characters.backgroundKolor);
}

// Without a border only a valid background counts. With one, an unset inner or background colour
// is entered as the automatic entry, because _ColourIndex looks invalid colours up under it and
// answers 0 for a colour that is missing.
void AddBorder(RtfWriterState &state, const BorderInfo &border)
{
    if (border.borderKind == 0) {
        AddColour(state, border.backgroundKolor);
        return;
    }
    AddColour(state, border.lineKolor);
    AddColourOrAutomatic(state, border.innerKolor);
    AddColourOrAutomatic(state, border.backgroundKolor);
}

// A table's border, stripe and cell colours.
void AddTableColours(RtfWriterState &state, int32_t tableCp)
{
    LumaretDoc *document = state.range.lumaretDoc;
    KnotInfo table;
    if (!FetchKnot(document, tableCp, &table, kKnotTable))
        return;
    const TableProperties properties = StoredRecordAt(document, table.kink.propertyIndex).props.tableProps;
    if (properties.border.borderKind != 0) {
        AddColour(state, properties.border.lineKolor);
        AddColour(state, properties.border.innerKolor);
    }
    // Added even when the table has no border, since _EmitTable sets its baseline to differ from
    // the background and so states it for every table.
    AddColourOrAutomatic(state, properties.border.backgroundKolor);
    if (properties.stripe)
        AddColour(state, properties.stripeKolor);
    for (const KnotInfo &row : TableRows(document, table)) {
        // These are the colours EmitCellDefinitions later looks up for each cell's background
        // word.
        for (int32_t column = 0; column < ColumnCount(row); ++column)
            AddColour(state, CellKolor(document, row, column));
    }
}

// The colours and fonts of the runs and styles, each table walked from its
// last entry to its first. Style fonts count as used: the style sheet names
// them even when no text does.
void CollectColoursAndFonts(RtfWriterState &state, const FontNameList &fonts)
{
    LumaretDoc *document = state.range.lumaretDoc;
    // Two entries are fixed: 0 is the automatic colour and 1 is opaque white (0x64 is 100
    // percent). The first new colour found in the document becomes 2.
    state.colours = {Kolor(0x64000000u), Kolor(0x64FFFFFFu)};
    AddColour(state, document->docProps.backgroundKolor);
    AddColour(state, document->docProps.barTabKolor);
    state.fontsUsed.assign(size_t(fonts->size()), false);
    const auto &charRuns = document->charRuns;
    // The test reads i before lowering it, so the body sees count - 1 down to 0 and an empty table
    // is skipped without the unsigned index wrapping. All runs of the document are read, not just
    // those in state.range.
    for (uint64_t i = charRuns->count(); i-- > 0;)
        AddCharacters(state, StoredRecordAt(document, charRuns.valueAt(i)).props.charProps);
    for (uint64_t i = document->styles->count(); i-- > 0;) {
        // A character style keeps its characters in the first record; a paragraph style keeps
        // paragraph properties there and its characters in the second.
        const StyleEntry style = StyleEntryAt(document, uint32_t(i));
        if (style.propType == kPropChar)
            AddCharacters(state, StoredRecordAt(document, style.firstFormatting).props.charProps);
        else if (style.propType == kPropPara)
            AddCharacters(state, StoredRecordAt(document, style.secondFormatting).props.charProps);
    }
    const auto &paraRuns = document->paraRuns;
    for (uint64_t i = paraRuns->count(); i-- > 0;)
        AddBorder(state, StoredRecordAt(document, paraRuns.valueAt(i)).props.paraProps.borderInfo);
    const auto &tables = document->tableKnots;
    for (uint64_t i = tables->count(); i-- > 0;)
        AddTableColours(state, tables->cpAtIndex(i));
    const auto &kinks = document->knots;
    for (uint64_t i = kinks->count(); i-- > 0;) {
        const KinkEntry kink = kinks.valueAt(i);
        if (kink.knotType != kKnotPicture || kink.propertyIndex == kNoPropertyIndex)
            continue;
        const PropertyRecord border = StoredRecordAt(document, kink.propertyIndex);
        // The record's type is tested before the union is read as a border.
        if (border.propType == kPropBorder && border.props.borderInfo.borderKind != 0) {
            AddColour(state, border.props.borderInfo.lineKolor);
            AddColour(state, border.props.borderInfo.innerKolor);
            AddColourOrAutomatic(state, border.props.borderInfo.backgroundKolor);
        }
    }
}

// The font's class from the family class of its OS/2 table; "fnil" when that
// cannot be told.
std::string_view FontClassWord(const QString &name)
{
    switch (FontFamilyClass(name)) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7: return "froman";
    case 3: return "fmodern";
    case 8: return "fswiss";
    case 9: return "fdecor";
    case 10: return "fscript";
    case 12: return "ftech";
    default: return "fnil";
    }
}

// Fonts keep their index in the engine's list as their number, so gaps are normal: with fonts 0
// and 4 in use, the table holds \f0 and \f4 only.
void EmitFontTable(RtfWriterState &state, const FontNameList &fonts)
{
    _EmitStructure(state, "{");
    _EmitControlWord(state, RtfKey("fonttbl"));
    for (size_t n = 0; n < state.fontsUsed.size(); ++n) {
        if (!state.fontsUsed[n])
            continue;
        const QString &name = fonts->at(qsizetype(n));
        _EmitStructure(state, "{");
        _EmitControlAndValue(state, RtfKey("f"), int32_t(n));
        _EmitControlWord(state, FontClassWord(name));
        _EmitTableName(state, name);
        _EmitStructure(state, ";}");
    }
    _EmitStructure(state, "}\n");
}

void EmitColourTable(RtfWriterState &state)
{
    _EmitStructure(state, "{");
    _EmitControlWord(state, RtfKey("colortbl"));
    // This lone semicolon is entry 0, the automatic colour, which has no components. The loop
    // starts at 1 so that each entry's place in the file equals its vector index.
    _EmitStructure(state, ";");
    bool translucent = false;
    for (size_t i = 1; i < state.colours.size(); ++i) {
        const Kolor colour = state.colours[i];
        _EmitControlAndValue(state, RtfKey("red"), colour.red);
        _EmitControlAndValue(state, RtfKey("green"), colour.green);
        _EmitControlAndValue(state, RtfKey("blue"), colour.blue);
        _EmitStructure(state, ";");
        translucent = translucent || colour.alphaPercent != 100;
    }
    _EmitStructure(state, "}\n");
    if (!translucent)
        return;
    // Written only when some colour is not fully opaque. The \* lets readers that do not know the
    // keyword skip the group.
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("lumralpha"));
    for (size_t i = 1; i < state.colours.size(); ++i) {
        const uint8_t opacity = state.colours[i].alphaPercent;
        if (opacity == 100)
            continue;
        // Each pair names a colour and its opacity: colour 3 at 40 percent gives \cf3\lumralpha40.
        // Values above 100 are written as 0.
        _EmitControlAndValue(state, RtfKey("cf"), int32_t(i));
        _EmitControlAndValue(state, RtfKey("lumralpha"), opacity < 100 ? opacity : 0);
    }
    _EmitStructure(state, ";}\n");
}

// The records a style definition is compared with: the type's base values,
// and for the characters of a paragraph style a cleared record. Normal's font
// and border line are always written; the style's own number is written once,
// by its style word.
PropertyRecord StyleBaseline(int32_t propType, uint32_t styleIndex, const PropertyRecord &definition)
{
    PropertyRecord base{};
    SetBaseProperties(propType, &base);
    SetOwnStyleIndex(&base, OwnStyleIndex(definition));
    if (styleIndex == 0 && propType == kPropPara && definition.props.paraProps.borderInfo.borderKind != 0) {
        base.props.paraProps.borderInfo.lineStyle = 7;
        base.props.paraProps.borderInfo.lineWidth = 0x7ffffffe;
    }
    return base;
}

// For a character style the baseline also takes over the style's own number, so that number shows
// no difference. For style 0 the font index is set to 0xFFFF to differ from the real one and force
// the font word out.
PropertyRecord StyleCharacterBaseline(uint32_t styleIndex, int32_t styleType, const PropertyRecord &definition)
{
    PropertyRecord base{};
    if (styleType == kPropChar) {
        SetBaseProperties(kPropChar, &base);
        SetOwnStyleIndex(&base, OwnStyleIndex(definition));
    } else {
        base.propType = kPropChar;
        base.props.charProps.textKolor = kBlackKolor;
        base.props.charProps.backgroundKolor = kNoKolor;
    }
    if (styleIndex == 0)
        base.props.charProps.fontIndex = 0xFFFF;
    return base;
}

// The number is the style's index in the document's list, the same numbering that the base and
// next-style words use.
void EmitStyleWords(RtfWriterState &state, uint32_t index, const StyleEntry &style)
{
    switch (style.propType) {
    case kPropChar: _EmitControlAndValue(state, RtfKey("cs"), int32_t(index)); break;
    case kPropPara: _EmitControlAndValue(state, RtfKey("s"), int32_t(index)); break;
    case kPropChapter: _EmitControlAndValue(state, RtfKey("ds"), int32_t(index)); break;
    case kPropTable: _EmitControlAndValue(state, RtfKey("lumrts"), int32_t(index)); break;
    default: break;
    }
    // Other readers take a character style's base for a character style, and
    // one of them loops on Normal there: Normal, the base of a style that
    // names none, goes unnamed.
    if (style.propType != kPropChar || style.basedOn != 0)
        _EmitControlAndValue(state, RtfKey("sbasedon"), index == 0 ? kNoBasedOnNumber : int32_t(style.basedOn));
    if (style.propType == kPropChar)
        _EmitControlWord(state, RtfKey("additive"));
    if (style.propType == kPropPara)
        _EmitControlAndValue(state, RtfKey("snext"), int32_t(style.nextStyle));
}

// Paragraph and character styles go through the state and _EmitFormatting; other types are
// compared directly. The desired characters must be set before the emitted ones, whose baseline is
// derived from them.
void EmitStyleProperties(RtfWriterState &state, uint32_t index, const StyleEntry &style)
{
    LumaretDoc *document = state.range.lumaretDoc;
    const int32_t type = int32_t(style.propType);
    const PropertyRecord first = StoredRecordAt(document, style.firstFormatting);
    if (type != kPropChar && type != kPropPara) {
        _EmitProps(state, first, StyleBaseline(type, index, first));
        return;
    }
    if (type == kPropPara) {
        state.desiredPara = first;
        state.emittedPara = StyleBaseline(kPropPara, index, first);
        state.desiredChar = StoredRecordAt(document, style.secondFormatting);
    } else {
        state.desiredChar = first;
    }
    state.emittedChar = StyleCharacterBaseline(index, type, state.desiredChar);
    _EmitFormatting(state, type == kPropPara ? kRtfParagraphStart | kRtfStyleDefinition : kRtfStyleDefinition);
}

// List styles and empty entries are never written, not even at index 0. With kRtfNoStyles, only
// style 0 and the styles in the list-style id range remain.
bool StyleIsWritten(const RtfWriterState &state, uint32_t index, const StyleEntry &style)
{
    if (style.propType == kPropList || style.propType == kPropNone)
        return false;
    if (!(state.options & kRtfNoStyles) || index == 0)
        return true;
    return style.styleId >= kFirstListStyleId && style.styleId <= kLastListStyleId;
}

} // namespace

// One snapshot of the font names serves both steps, so the indexes marked as used match the names
// written.
void _EmitFontsAndColours(RtfWriterState &state)
{
    const FontNameList fonts = FontNamesSnapshot();
    CollectColoursAndFonts(state, fonts);
    EmitFontTable(state, fonts);
    EmitColourTable(state);
}

void _EmitStyleSheet(RtfWriterState &state)
{
    LumaretDoc *document = state.range.lumaretDoc;
    _EmitStructure(state, "{");
    _EmitControlWord(state, RtfKey("stylesheet"));
    // Skipped styles leave gaps in the numbering instead of shifting later styles, which keeps
    // references by index valid.
    for (uint64_t i = 0; i < document->styles->count(); ++i) {
        const uint32_t index = uint32_t(i);
        const StyleEntry style = StyleEntryAt(document, index);
        if (!StyleIsWritten(state, index, style))
            continue;
        _EmitStructure(state, "\n{");
        if (style.propType == kPropChar || style.propType == kPropFrame || style.propType == kPropTable)
            _EmitStructure(state, "\\*");
        EmitStyleWords(state, index, style);
        EmitStyleProperties(state, index, style);
        // The name comes last and is ended by the semicolon, so a semicolon inside it has to leave
        // as a hexadecimal character.
        _EmitTableName(state, document->styles->stringAtIndex(i));
        _EmitStructure(state, ";}");
    }
    _EmitStructure(state, "\n}\n");
}

void _EmitDocumentProperties(RtfWriterState &state)
{
    PropertyRecord base{};
    base.propType = kPropDoc;
    DocProperties &baseline = base.props.docProps;
    baseline.defaultTabWidth = -1;
    // A value equal to the baseline gets no word: a margin of 914400 EMU (one inch, 1440 twips)
    // goes unstated in the first and third places. The huge value in the other two, like the tab
    // width of -1, differs from ordinary lengths so that those are stated.
    baseline.margins = {914400, 0x7ffffffe, 914400, 0x7ffffffe};
    baseline.barTabKolor = kBlackKolor;
    baseline.backgroundKolor = kNoKolor;
    baseline.textOverrideKolor = kNoKolor;
    baseline.backOverrideKolor = kNoKolor;
    baseline.pictureIndex = kNoIndex;
    baseline.opacity = 100;
    baseline.backgroundScale = 1000;

    PropertyRecord desired = base;
    DocProperties &doc = desired.props.docProps;
    doc = state.range.lumaretDoc->docProps;
    // Fields set back to their baseline values show no difference, so no words are written for
    // them. The last three are 0 in the zero-initialised baseline too.
    if (doc.pictureIndex == kNoIndex) {
        // Without a picture its placing means nothing.
        doc.opacity = baseline.opacity;
        doc.backgroundScale = baseline.backgroundScale;
        doc.backLeft = baseline.backLeft;
        doc.backTop = baseline.backTop;
        doc.tileBackground = 0;
        doc.fillPage = 0;
        doc.customBackPos = 0;
    }
    _EmitProps(state, desired, base);
    _EmitStructure(state, "\n");
}
