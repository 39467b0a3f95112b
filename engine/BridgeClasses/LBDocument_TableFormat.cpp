/*
 * Translates between a table's stored format and the named values of a format panel.
 * tableProperties and borderProperties read the table at the selection's start into a map and
 * leave out values the selected parts do not share. applyTableFormat goes the other way: it turns
 * a key into an atom number and either edits the table's structure directly or builds a molecule
 * that is applied to the selected tables as one change. Changes to the document run between
 * documentWillChange and documentDidChange.
 */
#include "LBDocument.h"

#include "formatValues.h"

#include "bwLog.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "properties/atoms.h"
#include "properties/formatKeys.h"
#include "properties/molecule.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "tables/tableEdit.h"

#include <algorithm>
#include <set>

namespace {

// The table atom of a column's share.
uint32_t ColumnAtom(int32_t column)
{
    // The numbers come in two blocks: columns 0 to 9 use atoms 15 to 24, and column 10 goes on at
    // 35. The gap keeps the shares clear of atom 33, which is a setting of its own. A column
    // beyond the maximum falls back to the first atom.
    if (column >= kMaxTableColumns)
        return 15;
    return column < 10 ? uint32_t(15 + column) : uint32_t(25 + column);
}

// The common value of the items, when they all have one.
template <typename T>
std::optional<T> Common(const std::vector<T> &values)
{
    if (values.empty() || std::any_of(values.begin(), values.end(), [&](const T &v) { return v != values[0]; }))
        return std::nullopt;
    return values[0];
}

} // namespace

// Only the start of the selection is tested, so a selection that begins in a table and runs out of
// it still counts. The range is written only on success, and the pane must not be null.
bool LBDocument::isTableSelected(const Pane *pane, DocRange *range)
{
    const SelectState &selection = pane->selectState;
    if (selection.frameIndex != kTextSelection)
        return false;
    DocRange table{m_lumaretDoc, selection.firstCp, selection.firstCp};
    const bool inTable = CpIsWithinKnot(m_lumaretDoc, selection.firstCp, kKnotTable, &table, false);
    if (inTable && range)
        *range = table;
    return inTable;
}

std::optional<QVariantMap> LBDocument::tableProperties(Pane *pane)
{
    DocRange range;
    if (!isTableSelected(pane, &range))
        return std::nullopt;
    const SelectState &selection = pane->selectState;
    KnotInfo table;
    KnotInfo row;
    TableProperties p{};
    FetchTable(m_lumaretDoc, selection.firstCp, &table, &row, &p);
    QVariantMap map{
        {"t_style", int(p.styleIndex)},     {"title_row", bool(p.titleRow)},   {"t_keep", bool(p.keep)},
        {"inside_only", bool(p.interiorSpacing)}, {"autosize", bool(p.autoFit)}, {"stripe", bool(p.stripe)},
        {"t_#columns", int(p.columnCount)}, {"u_align", int(p.align)},        {"row_height", p.rowHeight},
        {"t_left", p.leftMargin},           {"t_right", p.rightMargin},       {"t_before", p.topMargin},
        {"t_after", p.bottomMargin},        {"cell_left", p.cellLeft},        {"cell_right", p.cellRight},
        {"cell_before", p.cellBefore},      {"cell_after", p.cellAfter},      {"s_color", ColourValue(p.stripeKolor)},
        {"#rows", TableRowCount(&table, 0, nullptr)},
    };
    if (p.firstRowFormat != 0)
        map.insert("row1", int(p.firstRowFormat));
    // A stored count outside the valid range would make the copy of the widths and the slice below
    // run past the array, so it is clamped first.
    const int32_t columns = std::clamp<int32_t>(p.columnCount, 1, kMaxTableColumns);
    const std::vector<int32_t> widths(p.columnWidths, p.columnWidths + columns);
    // With widths 100, 100 and 120, t_width is left out, but col_width is 100 when the first two
    // columns are selected.
    if (const std::optional<int32_t> all = Common(widths))
        map.insert("t_width", *all);
    // A column selection spans the positions of the whole table as well, so it has to be excluded
    // by its kind.
    const bool wholeTable = selection.firstCp <= table.firstCp && selection.limitCp >= table.limitCp
                            && !IsColumnSelection(selection);
    int32_t first = 0;
    int32_t limit = columns;
    if (!wholeTable)
        SelectionColumns(m_lumaretDoc, pane, table, &first, &limit);
    // At least one valid column remains after this: with 4 columns, first 4 and limit 4 become 3
    // and 4.
    first = std::clamp(first, 0, columns - 1);
    limit = std::clamp(limit, first + 1, columns);
    if (const std::optional<int32_t> selected = Common(std::vector<int32_t>(widths.begin() + first, widths.begin() + limit)))
        map.insert("col_width", *selected);
    // The colours of the selected cells: the selected columns of the selected rows.
    std::vector<uint32_t> colours;
    for (const KnotInfo &each : TableRows(m_lumaretDoc, table)) {
        // A column selection takes every row. Otherwise rows outside the selection are skipped,
        // and a caret counts as one position so that its own row is kept.
        if (!wholeTable && !IsColumnSelection(selection)
            && (each.limitCp <= selection.firstCp || each.firstCp >= std::max(selection.limitCp, selection.firstCp + 1)))
            continue;
        // A row can have fewer columns than the table, so its own count limits the loop.
        for (int32_t column = first; column < std::min(limit, RowColumnCount(each)); ++column) {
            KinkEntry kink{};
            // A cell's colour is the value of the kink that ends the cell, hence column + 1.
            KinkEntryAtCp(m_lumaretDoc, each.kinkCps[column + 1], &kink);
            colours.push_back(kink.value);
        }
    }
    // Cells of different colours, or a shared colour that is not valid, leave t_color out of the
    // map.
    if (const std::optional<uint32_t> colour = Common(colours); colour && KolorIsValid(Kolor(*colour)))
        map.insert("t_color", ColourValue(Kolor(*colour)));
    return map;
}

std::optional<QVariantMap> LBDocument::borderProperties(const Pane *pane, int32_t domain)
{
    if (domain != kDomainTable || !isTableSelected(pane, nullptr))
        return std::nullopt;
    TableProperties p{};
    FetchTable(m_lumaretDoc, pane->selectState.firstCp, nullptr, nullptr, &p);
    const BorderInfo &b = p.border;
    return QVariantMap{{"type", int(b.borderKind)},       {"line", int(b.lineStyle)},
                       {"b_width", b.lineWidth},          {"thick", b.thickness},
                       {"offset", b.offset},              {"b_color", ColourValue(b.lineKolor)},
                       {"inner", ColourValue(b.innerKolor)}, {"b_back_color", ColourValue(b.backgroundKolor)}};
}

// Brings the table to the wanted number of rows by adding or removing at its end. Zero, a negative
// number or the present count changes nothing.
void LBDocument::changeTableRows(Pane *pane, const KnotInfo &table, int32_t rows)
{
    const std::vector<KnotInfo> existing = TableRows(m_lumaretDoc, table);
    const int32_t count = int32_t(existing.size());
    if (rows <= 0 || rows == count || existing.empty())
        return;
    documentWillChange();
    if (rows > count) {
        InsertRowsCore(m_lumaretDoc, pane, table, existing.back(), rows - count, true);
    } else {
        // DeleteRows works on the selection, so the surplus rows are selected first. Going from 5
        // rows to 3 selects from inside row index 3 to the end of row index 4.
        SelectCpsCore(m_lumaretDoc, pane, existing[size_t(rows)].firstCp + 1, existing.back().limitCp, false, false);
        DeleteRows(m_lumaretDoc, pane);
    }
    documentDidChange();
}

// Applies one value from the panel. Each case either builds a molecule for the shared code at the
// end or does its whole work and returns.
void LBDocument::applyTableFormat(Pane *pane, const QString &key, const QVariant &value)
{
    if (m_blockChanges || isLocked())
        return;
    const int atomId = AtomIdForFormatKey(key);
    static const std::set<int> kTableAtoms{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 33, 50, 51, 52, 54, 55, 56};
    BW_ASSERT(kTableAtoms.count(atomId) != 0, "Unknown key", return);
    const SelectState &selection = pane->selectState;
    KnotInfo table;
    TableProperties properties{};
    FetchTable(m_lumaretDoc, selection.firstCp, &table, nullptr, &properties);
    // No kinks means the selection's start lies in no table.
    if (table.kinkCount == 0)
        return;
    const int32_t columns = std::clamp<int32_t>(properties.columnCount, 1, kMaxTableColumns);
    MoleculePtr molecule;
    switch (atomId) {
    case 2:
    case 3:
    case 33:
    case 50:
    case 52: {
        // These atoms hold one byte. Atom 52 keeps the number it is given, the others are reduced
        // to 0 or 1.
        const uint8_t byte = atomId == 52 ? uint8_t(value.toInt()) : uint8_t(value.toBool());
        molecule.reset(NewMolecule(kPropTable, uint32_t(atomId), &byte));
        break;
    }
    case 4: {
        const int32_t integer = value.toInt();
        molecule.reset(NewMolecule(kPropTable, 4, &integer));
        break;
    }
    case 5: {
        // A result of 0 means there is nothing to do. Going from 3 columns to 5 inserts 2 after
        // column index 2; going from 5 to 3 deletes 2 from column index 3 on.
        const int32_t wanted = TableColumnsForRequest(value.toLongLong());
        if (wanted == 0 || wanted == columns)
            return;
        documentWillChange();
        if (wanted > columns)
            InsertTableColumnsCore(m_lumaretDoc, pane, table, columns - 1, wanted - columns, true, true);
        else
            DeleteColumnsCore(m_lumaretDoc, pane, table, wanted, columns - wanted, true);
        documentDidChange();
        return;
    }
    case 15:
    case 16: {
        const int32_t width = value.toInt();
        if (width == kNoMeasure)
            return;
        int32_t first = 0;
        int32_t limit = columns;
        // Atom 15 sets every column, atom 16 only the selected ones. Both become one share atom
        // for each column in a single molecule.
        if (atomId == 16)
            SelectionColumns(m_lumaretDoc, pane, table, &first, &limit);
        molecule.reset(EmptyMolecule());
        for (int32_t column = first; molecule && column < std::max(limit, first + 1); ++column) {
            // If an atom cannot be added the molecule is dropped, which also ends the loop, so no
            // part of the widths is applied.
            if (!AddAtomToMolecule(molecule.get(), kPropTable, ColumnAtom(column), &width))
                molecule.reset();
        }
        break;
    }
    case 51: {
        const Kolor colour = KolorForValue(value);
        molecule.reset(NewMolecule(kPropTable, 51, &colour));
        // The stripe colour also works the stripe switch: a valid colour turns stripes on and an
        // invalid one turns them off. Atom 50 is added only when that differs from the present
        // state.
        const uint8_t stripe = KolorIsValid(colour);
        if (molecule && stripe != properties.stripe && !AddAtomToMolecule(molecule.get(), kPropTable, 50, &stripe))
            molecule.reset();
        break;
    }
    case 54:
        // changeTableRows brackets its own change, so this case returns without the shared code.
        changeTableRows(pane, table, value.toInt());
        return;
    case 55: {
        documentWillChange();
        // m_colorApplication comes from the last value given for key 56, so that key has to be set
        // before the colour.
        ChangeCellColor(m_lumaretDoc, pane, {m_lumaretDoc, selection.firstCp, selection.limitCp},
                        table, KolorForValue(value), m_colorApplication, true);
        documentDidChange();
        return;
    }
    case 56:
        m_colorApplication = value.toInt();
        return;
    default: {  // the measures 6 to 14
        const int32_t measure = value.toInt();
        if (measure == kNoMeasure)
            return;
        molecule.reset(NewMolecule(kPropTable, uint32_t(atomId), &measure));
        break;
    }
    }
    if (!molecule)
        return;
    // The answer tells whether this change opens a new undo step or joins the one before. A
    // joining change passes 0 as its name below.
    const bool newStep = setUndoIDForProperty(pane, atomId, kDomainTable);
    const AtomDescriptor *atom = AtomDescriptorFor(kPropTable, uint32_t(atomId));
    // An atom without an undo name of its own uses the general one for table formats.
    const int32_t named = atom && atom->undoDescriptor ? int32_t(atom->undoDescriptor) : kUndoNameTableFormat;
    documentWillChange();
    _ChangeTables({m_lumaretDoc, selection.firstCp, selection.limitCp}, pane, _ApplyMolecule, newStep ? named : 0,
                  m_undoID, molecule.get());
    // A change that joins the step before records nothing, so it reports itself.
    if (!newStep) {
        if (LumaretHost *host = CurrentLumaretHost())
            host->DocumentWasChanged(m_lumaretDoc->bridgeContext, pane, named);
    }
    documentDidChange();
    notifyStyleForDomain(kDomainTable);
}
