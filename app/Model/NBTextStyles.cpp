/*
 * Looks up styles in the preference document g_prefDoc and applies them to the text, lists and
 * tables of other documents. A style becomes a property record, which is stored in the target
 * document under an index of that document and then set on a range of text or on the start kink of
 * a knot. Applying a style works on the pane's current selection, so that has to be in place
 * before the call. The same records supply the defaults for new lists, new tables and the
 * temporary document of an insertion point.
 */
#include "Model/NBTextStyles.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "bwLog.h"
#include "edit/editChange.h"
#include "edit/replaceRange.h"
#include "edit/undoRecord.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "panes/display.h"
#include "edit/selectionEnum.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "styles/style.h"
#include "tables/tableEdit.h"

#include <algorithm>
#include <iterator>

namespace {

PropertyRecord PreferenceRecord(uint32_t index)
{
    return StoredRecordAt(g_prefDoc, index);
}

// The record a style of the domain applies: style 0 of the character, table
// and list domains is that domain's default, anything else the style's own.
PropertyRecord StyleRecord(int32_t domain, int32_t style)
{
    uint32_t index = kNoPropertyIndex;
    if (style == 0 && domain == kStyleDomainCharacter)
        index = StyleEntryAt(g_prefDoc, 0).secondFormatting;
    else if (style == 0 && domain == kStyleDomainTable)
        index = g_prefDoc->normalTablePropIndex;
    else if (style == 0 && domain == kStyleDomainList)
        index = g_prefDoc->normalListPropIndex;
    // Style 0 also gets here when its domain's default index is unset, and then uses the first
    // formatting of entry 0, as the paragraph domain does from the start.
    if (index == kNoPropertyIndex)
        index = StyleEntryAt(g_prefDoc, uint32_t(style)).firstFormatting;
    PropertyRecord record = PreferenceRecord(index);
    SetOwnStyleIndex(&record, 0);
    // An index of the preference document means nothing in the document that receives the record,
    // so it is cleared before the record is handed out.
    record.tableIndex = kNoPropertyIndex;
    return record;
}

// Gives the start kink of the knot the properties and lays its text out again.
void GiveKnotProperties(LumaretDoc *document, const KnotInfo &knot, const PropertyRecord &record)
{
    // When the record can't be stored, the kink keeps the properties it had and nothing is laid
    // out.
    const uint32_t index = IndexForProperties(document, record);
    if (index == kNoPropertyIndex)
        return;
    SetPropsOnKink(document, knot.kinkIndex, index);
    // The kink has its new index by now, so the layout works with the new properties; a document
    // without a window skips this step.
    if (document->window) {
        FollowEdit(RelayChange({document, knot.firstCp, knot.limitCp}, true));
        FollowEdit(LayOutChange(document));
    }
}

// Only the start of the selection decides which knot is changed; if no knot of the type is found
// there, nothing happens and no undo step is opened. The record comes by value because a table's
// columns are written into it.
void ApplyToKnot(LumaretDoc *document, Pane *pane, uint32_t knotType, PropertyRecord record, bool recordUndo)
{
    KnotInfo knot;
    const int32_t start = pane->selectState.firstCp;
    if (!FetchKnot(document, start, &knot, knotType))
        return;
    if (knotType == kKnotTable) {
        // The table keeps its own columns.
        const TableProperties own = StoredRecordAt(document, knot.kink.propertyIndex).props.tableProps;
        TableProperties &table = record.props.tableProps;
        table.columnCount = own.columnCount;
        std::copy(std::begin(own.columnWidths), std::end(own.columnWidths), std::begin(table.columnWidths));
        table.autoFit = 1;
    }
    // The undo range is the whole knot rather than the selection, since the properties govern all
    // of the knot's text.
    const DocRange range{document, knot.firstCp, knot.limitCp};
    if (recordUndo)
        SetUndoForRange(range, pane, kUndoFormat, kUndoNameStyle);
    GiveKnotProperties(document, knot, record);
    if (recordUndo)
        CommitUndoForRange(&range);
}

void ApplyToText(LumaretDoc *document, Pane *pane, const PropertyRecord &record, bool recordUndo)
{
    SelectState &selection = pane->selectState;
    if (selection.frameIndex != kTextSelection) {
        LogString(QStringLiteral("Not a text selection"));
        return;
    }
    if (record.propType != kPropChar && record.propType != kPropPara) {
        LogString(QStringLiteral("Bad propType"));
        return;
    }
    // With no text selected, character properties are put into the selection state and the
    // document stays unchanged, so this returns before an undo step is opened. A paragraph record
    // goes on to the walk below even at an insertion point.
    if (record.propType == kPropChar && IsInsertionPoint(selection)) {
        selection.charProps = record.props.charProps;
        return;
    }
    DocRange whole{document, selection.firstCp, selection.limitCp};
    if (recordUndo)
        SetUndoForRange(whole, pane, kUndoFormat, kUndoNameStyle);
    SelectionEnum walk;
    InitSelectionEnum(document, pane, &walk, true);
    while (NextSelectionRange(&walk)) {
        // ApplyPropsToRange takes a pointer, so it gets a copy and the walk's own range stays as
        // the enumerator left it.
        DocRange range = walk.range;
        ApplyPropsToRange(&range, pane, record);
    }
    // The layout follows once for the whole selection after the walk, not once for each range.
    FollowEdit(RelayChange(whole, true));
    FollowEdit(LayOutChange(document));
    CommitUndoForRange(&whole);
}

} // namespace

int32_t PropTypeForStyleDomain(int32_t domain)
{
    switch (domain) {
    case kStyleDomainList:
        return kPropList;
    case kStyleDomainParagraph:
        return kPropPara;
    case kStyleDomainBorder:
        return kPropBorder;
    case kStyleDomainTable:
        return kPropTable;
    case kStyleDomainCharacter:
        return kPropChar;
    // A domain with no property type of its own, such as kStyleDomainAll, is logged and treated as
    // character.
    default:
        LogString(QStringLiteral("Unknown domain"));
        return kPropChar;
    }
}

int32_t StyleDomainForPropType(int32_t propType)
{
    switch (propType) {
    case kPropChar:
        return kStyleDomainCharacter;
    case kPropPara:
        return kStyleDomainParagraph;
    case kPropTable:
        return kStyleDomainTable;
    case kPropList:
        return kStyleDomainList;
    // Border properties end up here too, so this is not a full inverse of PropTypeForStyleDomain.
    // In StylesForDomain such a style therefore shows up only in the list of all styles.
    default:
        return kStyleDomainAll;
    }
}

std::vector<int32_t> StylesForDomain(int32_t domain, int32_t noteBorderStyleCount)
{
    std::vector<int32_t> styles;
    const bool all = domain == kStyleDomainAll;
    // "Normal" leads every domain's list, wherever the order has it.
    if (!all)
        styles.push_back(0);
    const BWArray &order = *g_prefDoc->styleOrder;
    for (uint64_t i = 0; i < order.count(); ++i) {
        uint32_t number = 0;
        order.getEntry(&number, i);
        if (number >= uint32_t(kFirstDefaultStyle)) {
            // Numbers from kFirstDefaultStyle up are no entries of the style table but stand for
            // the default of a property type, which is the distance from that constant. They are
            // listed only when all domains are asked for.
            const uint32_t type = number - uint32_t(kFirstDefaultStyle);
            if (all && (type == kPropChar || type == kPropPara || type == kPropTable || type == kPropList))
                styles.push_back(int32_t(number));
            continue;
        }
        // Style 0 already leads a single domain's list and must not come twice. The bounds check
        // has to precede StyleEntryAt, as the order may hold a number the style table doesn't
        // reach.
        if ((!all && number == 0) || number >= g_prefDoc->styles->count())
            continue;
        const uint32_t propType = StyleEntryAt(g_prefDoc, number).propType;
        if (propType == uint32_t(kPropNone))
            continue;
        if (all || StyleDomainForPropType(int32_t(propType)) == domain)
            styles.push_back(int32_t(number));
    }
    // Note border styles are given as negative numbers, one more than the count: a count of 2 adds
    // -1, -2 and -3, and a count of 0 still adds -1.
    if (all)
        for (int32_t k = -1; k >= -(noteBorderStyleCount + 1); --k)
            styles.push_back(k);
    return styles;
}

// Starts from the preferred list record and changes the first marker to suit listType, so the
// other list properties keep their preferred values.
void GetDefaultListProperties(char16_t listType, PropertyRecord *record)
{
    *record = PreferenceRecord(g_prefDoc->normalListPropIndex);
    record->tableIndex = kNoPropertyIndex;
    ListMarker *markers = record->props.listProps.markers;
    ListMarker &first = markers[0];
    switch (listType) {
    case u'#':
        first.markerType = 2;
        break;
    case u'*':
        // A first marker that is already of type 1 keeps the character chosen in the preferences;
        // otherwise it becomes the bullet U+2022. The dash case below replaces the character
        // regardless.
        if (first.markerType != 1)
            first = {1, first.numberFormat, 0x2022, first.suffix};
        break;
    case u'-':
        first = {1, first.numberFormat, u'-', first.suffix};
        break;
    case u'1':
        if (first.markerType != 3)
            first = {3, 0, 0, u'.'};
        break;
    // An unknown list type yields an empty record and leaves before the second marker is filled
    // in.
    default:
        *record = PropertyRecord();
        record->tableIndex = kNoPropertyIndex;
        return;
    }
    // The second marker gets a dash only if the preferences define none.
    if (markers[1].markerType == 0)
        markers[1] = {1, markers[1].numberFormat, u'-', markers[1].suffix};
}

LumaretDocPtr CreateTempLumaretDoc(const NBInsertionPointLook &look)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    // The new document may come without a pane, and the steps below need one for the selection and
    // for applying properties.
    if (!document || (document->paneCount == 0 && !SetupPane(document.get(), nullptr)))
        return nullptr;
    Pane *pane = ViewlessPane(document.get());
    pane->displayOptions.paneContents = 1;
    const int32_t start = KnotLimitCp(document.get(), 0);
    pane->selectState.firstCp = pane->selectState.limitCp = start;

    const StyleEntry preferred = StyleEntryAt(g_prefDoc, 0);
    // This is a copy of the new document's own entry, because its indices must refer to that
    // document's records. It is changed in two steps and written back at the end; a record that
    // can't be stored leaves the matching index as it was.
    StyleEntry normal = StyleEntryAt(document.get(), 0);
    DocRange whole{document.get(), 0, document->userLength};
    const PropertyRecord paragraph = PreferenceRecord(preferred.firstFormatting);
    const uint32_t paragraphIndex = IndexForProperties(document.get(), paragraph);
    if (paragraphIndex != kNoPropertyIndex) {
        normal.firstFormatting = paragraphIndex;
        ApplyPropsToRange(&whole, pane, paragraph);
    }

    PropertyRecord characters = PreferenceRecord(preferred.secondFormatting);
    CharProperties &typed = characters.props.charProps;
    // The mask holds one bit per attribute, so a mask of 5 means bold and underlined.
    typed.bold = (look.mask & 1) != 0;
    typed.italic = (look.mask & 2) != 0;
    typed.underline = (look.mask & 4) != 0 ? 1 : 0;
    typed.strikeThrough = (look.mask & 8) != 0;
    // Sizes are held in quarter points and the rest is cut off: 12.5 becomes 50, and 10.3 becomes
    // 41.
    typed.quarto = int16_t(look.pointSize * 4);
    typed.fontIndex = uint16_t(IndexOfFont(look.fontName));
    // A fully transparent colour counts as no colour at all.
    typed.textKolor = look.colour.alphaPercent == 0 ? kNoKolor : look.colour;
    characters.tableIndex = kNoPropertyIndex;
    const uint32_t characterIndex = IndexForProperties(document.get(), characters);
    if (characterIndex != kNoPropertyIndex) {
        normal.secondFormatting = characterIndex;
        // The range is built afresh because the earlier ApplyPropsToRange had a pointer to it and
        // the length is read again.
        whole = {document.get(), 0, document->userLength};
        ApplyPropsToRange(&whole, pane, characters);
    }
    document->styles->replaceEntryAtIndex(0, &normal);
    return document;
}

bool CreateTable(LBDocument &document, int32_t rows, int32_t columns)
{
    return CreateTable(document.lumaretDoc(), document.activeEditor().pane(), rows, columns);
}

bool CreateTable(LumaretDoc *doc, Pane *pane, int32_t rows, int32_t columns)
{
    PropertyRecord defaults = PreferenceRecord(g_prefDoc->normalTablePropIndex);
    // For 3 rows, NewTable is asked for 3 when the default look has a title row and for 2 when it
    // has none.
    if (!NewTable(doc, pane, defaults.props.tableProps.titleRow ? rows : rows - 1, columns))
        return false;
    KnotInfo table;
    // The table exists by now, so failing to find it at the selection costs only the default look
    // and still counts as success.
    if (!FetchKnot(doc, pane->selectState.firstCp, &table, kKnotTable))
        return true;
    const TableProperties made = StoredRecordAt(doc, table.kink.propertyIndex).props.tableProps;
    TableProperties &look = defaults.props.tableProps;
    // The preferred column widths hold only for the same number of columns. If the preferences
    // describe 3 columns and 4 were made, the count and widths of the new table are kept.
    if (made.columnCount != look.columnCount) {
        look.columnCount = made.columnCount;
        std::copy(std::begin(made.columnWidths), std::end(made.columnWidths), std::begin(look.columnWidths));
    }
    defaults.tableIndex = kNoPropertyIndex;
    GiveKnotProperties(doc, table, defaults);
    return true;
}

void ApplyStyleToText(LBDocument &document, int32_t domain, int32_t style, bool recordUndo)
{
    LumaretDoc *doc = document.lumaretDoc();
    Pane *pane = document.activeEditor().pane();
    const PropertyRecord record = StyleRecord(domain, style);
    // A mismatch is logged but doesn't end the call; ApplyToText makes its own check of the type.
    if (record.propType != PropTypeForStyleDomain(domain))
        LogString(QStringLiteral("Wrong type of property"));
    switch (domain) {
    case kStyleDomainList:
        ApplyToKnot(doc, pane, kKnotList, record, recordUndo);
        break;
    case kStyleDomainParagraph:
    case kStyleDomainCharacter:
        ApplyToText(doc, pane, record, recordUndo);
        break;
    case kStyleDomainTable:
        ApplyToKnot(doc, pane, kKnotTable, record, recordUndo);
        break;
    // The border domain has a property type but is not applied to text, so it ends here with only
    // a log entry.
    default:
        LogString(QStringLiteral("Unknown style domain"));
        break;
    }
}
