#include "attributedImportBlocks.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "tables/table.h"
#include "tables/tableEdit.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <exception>

// Rich text goes in as stretches of paragraphs and tables in their order.

namespace {

using BlockList = std::vector<QTextBlock>;

void AppendBlocks(QTextFrame::iterator at, BlockList &blocks);

// The paragraphs of a cell; a table inside a cell gives its cells' paragraphs.
void AppendCellBlocks(const QTextTableCell &cell, BlockList &blocks)
{
    AppendBlocks(cell.begin(), blocks);
}

void AppendBlocks(QTextFrame::iterator at, BlockList &blocks)
{
    for (; !at.atEnd(); ++at) {
        QTextFrame *frame = at.currentFrame();
        if (!frame) {
            blocks.push_back(at.currentBlock());
            continue;
        }
        const auto *table = qobject_cast<QTextTable *>(frame);
        if (!table) {
            AppendBlocks(frame->begin(), blocks);
            continue;
        }
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() == row && cell.column() == column)
                    AppendCellBlocks(cell, blocks);
            }
        }
    }
}

// A stretch of the rich text: paragraphs, or one table.
struct Piece
{
    BlockList blocks;
    const QTextTable *table = nullptr;
};

std::vector<Piece> PiecesOf(const QTextDocument &text)
{
    std::vector<Piece> pieces;
    bool afterTable = false;
    for (auto at = text.rootFrame()->begin(); !at.atEnd(); ++at) {
        QTextFrame *frame = at.currentFrame();
        if (const auto *table = qobject_cast<const QTextTable *>(frame)) {
            // The rich text keeps an empty paragraph before each table, too.
            if (!pieces.empty() && !pieces.back().table && pieces.back().blocks.back().length() <= 1) {
                pieces.back().blocks.pop_back();
                if (pieces.back().blocks.empty())
                    pieces.pop_back();
            }
            pieces.push_back(Piece{{}, table});
            afterTable = true;
            continue;
        }
        // The rich text keeps an empty paragraph after each table.
        if (!frame && afterTable && at.currentBlock().length() <= 1) {
            afterTable = false;
            continue;
        }
        afterTable = false;
        if (pieces.empty() || pieces.back().table)
            pieces.emplace_back();
        if (frame)
            AppendBlocks(frame->begin(), pieces.back().blocks);
        else
            pieces.back().blocks.push_back(at.currentBlock());
    }
    return pieces;
}

// Starts a paragraph at the cp unless one starts there.
bool EnsureParagraphBreak(LumaretDoc *document, Pane *pane, int32_t *cp)
{
    if (EndsParagraph(CharacterAtCp(document, *cp - 1)))
        return true;
    DocRange at{document, *cp, *cp};
    if (!ReplaceRangeWithString(&at, pane, QStringLiteral("\n")))
        return false;
    *cp = at.limitCp;
    return true;
}

// The paragraphs of the cells a column of the engine's table takes: its own
// and, in the last column, those of the columns beyond the engine's limit.
BlockList CellBlocks(const QTextTable &table, int row, int column, int columns)
{
    BlockList blocks;
    const int last = column == columns - 1 ? table.columns() : column + 1;
    for (int source = column; source < last; ++source) {
        const QTextTableCell cell = table.cellAt(row, source);
        if (cell.row() == row && cell.column() == source)
            AppendCellBlocks(cell, blocks);
    }
    return blocks;
}

// A table of the rows and (at most 25) columns at the cp, at a paragraph's
// start; the cp goes after it. Cells are filled from the last so that the
// cells before keep their cps.
bool ImportTable(LumaretDoc *document, Pane *pane, int32_t *cp, const QTextTable &table,
                 const AttributedImportOptions &options)
{
    const int columns = std::min(table.columns(), kMaxTableColumns);
    DocRange knot;
    if (!NewTableCore(document, pane, *cp, table.rows(), columns, &knot))
        return false;
    KnotInfo tableInfo;
    for (int row = table.rows() - 1; row >= 0; --row) {
        if (!FetchKnot(document, knot.firstCp, &tableInfo, kKnotTable))
            return false;
        KnotInfo rowInfo;
        if (TableRowCount(&tableInfo, row, &rowInfo) <= row)
            return false;
        for (int column = columns - 1; column >= 0; --column) {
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

// Puts the pieces at the empty range's cp; the range becomes the new text.
// They go in from the last, each before those after it: finding the knot
// around a cp walks back over the knots before it, so the text being
// formatted keeps none of the new ones before it.
bool ImportPieces(DocRange *range, Pane *pane, const std::vector<Piece> &pieces,
                  const AttributedImportOptions &options)
{
    LumaretDoc *document = range->lumaretDoc;
    int32_t cp = range->firstCp;
    if (!pieces.empty() && pieces.front().table && !EnsureParagraphBreak(document, pane, &cp))
        return false;
    const int32_t lengthBefore = document->userLength;
    for (size_t i = pieces.size(); i-- > 0;) {
        const Piece &piece = pieces[i];
        if (piece.table) {
            int32_t at = cp;
            if (!ImportTable(document, pane, &at, *piece.table, options))
                return false;
        } else {
            DocRange at{document, cp, cp};
            if (!ImportBlocks(&at, pane, piece.blocks, options, i + 1 < pieces.size()))
                return false;
        }
    }
    range->limitCp = cp + document->userLength - lengthBefore;
    return true;
}

} // namespace

bool ImportAttributedText(DocRange *range, const QTextDocument &text, const AttributedImportOptions &options)
{
    LumaretDoc *document = range->lumaretDoc;
    Pane *pane = ViewlessPane(document);
    if (!pane)
        return false;
    // The new text goes in after the text it replaces, which goes only once
    // all of it is in: a failed import leaves the text as it was.
    const int32_t lengthBefore = document->userLength;
    DocRange imported{document, range->limitCp, range->limitCp};
    bool done = false;
    try {
        done = ImportPieces(&imported, pane, PiecesOf(text), options);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Import failed"));
    }
    if (!done) {
        LogString("Import failed; the text stays as it was");
        DocRange partial{document, imported.firstCp, imported.firstCp + document->userLength - lengthBefore};
        if (partial.limitCp > partial.firstCp)
            DeleteTextInRange(&partial, pane);
        return false;
    }
    DocRange replaced = *range;
    if (replaced.limitCp > replaced.firstCp && !DeleteTextInRange(&replaced, pane))
        return false;
    range->limitCp = imported.limitCp - (range->limitCp - range->firstCp);
    return true;
}
