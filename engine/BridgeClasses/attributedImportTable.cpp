#include "attributedImportTable.h"

#include "attributedImportBlocks.h"
#include "knots/knot.h"
#include "properties/molecule.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "tables/tableEdit.h"

#include <QTextTable>

#include <algorithm>

namespace {

using BlockList = std::vector<QTextBlock>;

void AppendItems(QTextFrame::iterator at, std::vector<RichTextItem> &items)
{
    for (; !at.atEnd(); ++at) {
        QTextFrame *frame = at.currentFrame();
        if (!frame)
            items.push_back(RichTextItem{at.currentBlock()});
        else if (const auto *table = qobject_cast<const QTextTable *>(frame))
            items.push_back(RichTextItem{QTextBlock(), table});
        else
            AppendItems(frame->begin(), items);
    }
}

// The cell that starts at the row and column; an invalid cell where a cell
// that starts before spans the place, or beyond the table (whose invalid cell
// Qt cannot ask for its row).
QTextTableCell CellStartingAt(const QTextTable &table, int row, int column)
{
    const QTextTableCell cell = table.cellAt(row, column);
    return cell.isValid() && cell.row() == row && cell.column() == column ? cell : QTextTableCell();
}

void AppendCellBlocks(const QTextTableCell &cell, BlockList &blocks);

// The paragraphs of a table's cells, row by row.
void AppendTableBlocks(const QTextTable &table, BlockList &blocks)
{
    for (int row = 0; row < table.rows(); ++row) {
        for (int column = 0; column < table.columns(); ++column) {
            if (const QTextTableCell cell = CellStartingAt(table, row, column); cell.isValid())
                AppendCellBlocks(cell, blocks);
        }
    }
}

// The paragraphs of a cell: the engine's tables hold no tables, so a table
// inside the cell gives its cells' paragraphs.
void AppendCellBlocks(const QTextTableCell &cell, BlockList &blocks)
{
    for (const RichTextItem &item : ItemsOf(cell.begin())) {
        if (item.table)
            AppendTableBlocks(*item.table, blocks);
        else
            blocks.push_back(item.block);
    }
}

// The paragraphs of the cells a column of the engine's table takes: its own
// and, in the last column, those of the columns beyond the engine's limit.
BlockList CellBlocks(const QTextTable &table, int row, int column, int columns)
{
    BlockList blocks;
    const int last = column == columns - 1 ? table.columns() : column + 1;
    for (int source = column; source < last; ++source) {
        if (const QTextTableCell cell = CellStartingAt(table, row, source); cell.isValid())
            AppendCellBlocks(cell, blocks);
    }
    return blocks;
}

// The padding of a cell on one side in EMU: its own, else the table's.
int32_t Padding(const QTextTable &table, const QTextTableCell &cell, QTextFormat::Property side)
{
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    return Emu(format.hasProperty(side) ? format.doubleProperty(side) : table.format().cellPadding());
}

// The table's spacing: the paddings of its first cell and, when it has an
// inner cell (the second row's second), spacing only between cells, padded at
// least as far left and up as that cell asks.
MoleculePtr SpacingMolecule(const QTextTable &table)
{
    CellIndents paddings{};
    if (const QTextTableCell first = CellStartingAt(table, 0, 0); first.isValid()) {
        paddings = {Padding(table, first, QTextFormat::TableCellLeftPadding),
                    Padding(table, first, QTextFormat::TableCellTopPadding),
                    Padding(table, first, QTextFormat::TableCellRightPadding),
                    Padding(table, first, QTextFormat::TableCellBottomPadding)};
    }
    uint8_t interiorSpacing = 0;
    if (const QTextTableCell inner = CellStartingAt(table, 1, 1); inner.isValid()) {
        paddings.left = std::max(paddings.left, Padding(table, inner, QTextFormat::TableCellLeftPadding));
        paddings.top = std::max(paddings.top, Padding(table, inner, QTextFormat::TableCellTopPadding));
        interiorSpacing = 1;
    }
    MoleculePtr molecule(EmptyMolecule());
    const bool built = molecule && AddAtomToMolecule(molecule.get(), kPropTable, 10, &paddings.top)
                       && AddAtomToMolecule(molecule.get(), kPropTable, 11, &paddings.left)
                       && AddAtomToMolecule(molecule.get(), kPropTable, 12, &paddings.bottom)
                       && AddAtomToMolecule(molecule.get(), kPropTable, 13, &paddings.right)
                       && (!interiorSpacing || AddAtomToMolecule(molecule.get(), kPropTable, 33, &interiorSpacing));
    return built ? std::move(molecule) : nullptr;
}

// Gives the engine's cell at the row (rowInfo) and column the background of
// the rich cell that starts there, when that is visible.
void ColourCell(LumaretDoc *document, const KnotInfo &rowInfo, const QTextTable &table, int row, int column)
{
    const QTextTableCell source = CellStartingAt(table, row, column);
    if (!source.isValid())
        return;
    if (const Kolor colour = KolorOf(source.format().background()); colour != kNoKolor)
        SetCellKolor(document, rowInfo.kinkCps[column + 1], colour);
}

} // namespace

std::vector<RichTextItem> ItemsOf(QTextFrame::iterator at)
{
    std::vector<RichTextItem> all;
    AppendItems(at, all);
    std::vector<RichTextItem> items;
    items.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const bool besideTable = (i > 0 && all[i - 1].table) || (i + 1 < all.size() && all[i + 1].table);
        if (all[i].table || !besideTable || all[i].block.length() > 1)
            items.push_back(all[i]);
    }
    return items;
}

// Rows and cells are filled from the last, so that the rows and cells before
// keep their cps: the rows are fetched once.
bool ImportTable(LumaretDoc *document, Pane *pane, int32_t *cp, const QTextTable &table,
                 const AttributedImportOptions &options)
{
    const int columns = std::min(table.columns(), kMaxTableColumns);
    DocRange knot;
    if (!NewTableCore(document, pane, *cp, table.rows(), columns, &knot))
        return false;
    MoleculePtr spacing = SpacingMolecule(table);
    if (!spacing || !_ChangeTables(knot, pane, _ApplyMolecule, 0, 0, spacing.get()))
        return false;
    KnotInfo tableInfo;
    if (!FetchKnot(document, knot.firstCp, &tableInfo, kKnotTable))
        return false;
    const std::vector<KnotInfo> rows = TableRows(document, tableInfo);
    if (int(rows.size()) < table.rows())
        return false;
    for (int row = table.rows() - 1; row >= 0; --row) {
        const KnotInfo &rowInfo = rows[size_t(row)];
        for (int column = columns - 1; column >= 0; --column) {
            ColourCell(document, rowInfo, table, row, column);
            DocRange cell;
            IndexAndRangeForCell(nullptr, &rowInfo, kNoCp, column, &cell);
            DocRange at{document, cell.firstCp, cell.firstCp};
            if (!ImportBlocks(&at, pane, CellBlocks(table, row, column, columns), options, false))
                return false;
        }
    }
    if (!FetchKnot(document, knot.firstCp, &tableInfo, kKnotTable))
        return false;
    *cp = tableInfo.limitCp;
    return true;
}
