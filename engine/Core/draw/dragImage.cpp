#include "draw/dragImage.h"

#include "draw/displayLine.h"
#include "draw/lineObjects.h"
#include "knots/knot.h"
#include "knots/pictureRecords.h"
#include "layout/cellLines.h"
#include "layout/draftLayout.h"
#include "layout/formatLine.h"
#include "layout/locator.h"
#include "layout/rowGeometry.h"
#include "panes/display.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "tables/table.h"

#include "BWArray.h"
#include "BWArrayCP.h"

#include <QPainter>

#include <algorithm>
#include <functional>

namespace {

// Format flags of the rectangle's lines, and of the image's: runs kept, plain
// rendering, no selection highlight or caret.
constexpr uint32_t kRectFlags = kFormatKeepRuns;
constexpr uint32_t kImageFlags = kFormatKeepRuns | kFormatPlain | kFormatNoSelection;

QRectF Frame(const DisplayLine &line)
{
    return {line.frame[0], line.frame[1], line.frame[2], line.frame[3]};
}

// The selected stretch of a formatted line whose text starts at originX: from
// the selection's first cp when the line holds it, else from the text's left
// edge; to the selection's limit when the line holds it, else to openRight.
QRectF SelectedStretch(const FormatLineState &line, double originX, const QRectF &lineRect, int32_t first,
                       int32_t limit, double openRight)
{
    const double textLeft = originX + line.leftEdge;
    double left = textLeft;
    double right = openRight;
    if (limit > line.firstCp && limit < line.limitCp)
        right = textLeft + LineXFromCpCore(line, limit, nullptr);
    if (first > line.firstCp && first < line.limitCp)
        left = textLeft + LineXFromCpCore(line, first, nullptr);
    return {left, lineRect.y(), std::max(0.0, right - left), lineRect.height()};
}

// One laid-out piece of the selection: a line with the part of the selection
// on it (first..limit), its rectangle, and whether it is a table row taken whole.
struct DragLine
{
    FormatLineState &line;
    QRectF rect;
    int32_t first;
    int32_t limit;
    bool wholeRow;
};
using DragLineVisitor = std::function<void(const DragLine &)>;

// The lines of a selection inside one cell of the row line, first..limit
// within the row: false when they lie in more than one cell.
bool VisitCellLines(LumaretDoc *document, Pane *pane, uint32_t flags, FormatLineState &row, const QRectF &frame,
                    int32_t first, int32_t limit, const DragLineVisitor &visit)
{
    RowGeometry geometry;
    const QRectF rowArea(frame.x(), frame.y(), row.width / double(kEmuPerPoint), frame.height());
    if (!MeasureRow(document, row.rowCp, row.tableFirstCp, row.tableLimitCp, rowArea, &geometry))
        return false;
    DocRange cell{document, kNoCp, kNoCp};
    const int32_t column = IndexAndRangeForCell(&geometry.table, &geometry.row, first, -1, &cell);
    if (column < 0 || column >= geometry.columns() || cell.limitCp < limit)
        return false;
    const DocRange text = geometry.cellText(column);
    const QRectF &cellRect = geometry.cells[size_t(column)];
    const double x = cellRect.x() + geometry.indents(column).left / double(kEmuPerPoint);
    const double top = geometry.textTop(column);
    const int32_t width = geometry.textWidths[size_t(column)];
    CellLines lines(document, pane, flags, text, width);
    while (lines.next() && lines.line().firstCp < limit) {
        FormatLineState &line = lines.line();
        if (line.limitCp > first)
            visit({line, QRectF(x, top + lines.top(), width / double(kEmuPerPoint), line.height), first, limit,
                   false});
    }
    return true;
}

// Walks the laid-out lines of the pane's selection from its first line; false
// when the selection is on none in view or reaches into a table row without
// covering it and without lying in one of its cells.
bool VisitSelectedLines(LumaretDoc *document, Pane *pane, uint32_t flags, const DragLineVisitor &visit)
{
    const SelectState &selection = pane->selectState;
    const int32_t first = selection.firstCp;
    const int32_t limit = selection.limitCp;
    const int32_t last = limit > first ? limit - 1 : first;
    const DisplayLines lines = pane->displayLines;
    if (lines->count() == 0)
        return false;
    PointLocator locator;
    locator.doc = document;
    locator.pane = pane;
    // The walk starts on the line of the selection's start, or on the first
    // line after it; its last cp must be in view too.
    locator.cp = first;
    uint64_t index = IsLocationVisible(&locator, nullptr) ? _SafeIndexOfCp(lines, first, false)
                                                          : lines->indexOfCpAfter(first);
    locator.cp = std::min(last, lines->cpAtIndex(lines->count()) - 1);
    if (index >= lines->count() || locator.cp < lines->cpAtIndex(0) || !IsLocationVisible(&locator, nullptr))
        return false;

    FormatLineState state;
    if (!InitFormatLine(document, pane, &state, flags))
        return false;
    const int32_t width = DraftWidth(document, pane);
    bool found = true;
    for (; found && index < lines->count() && lines->cpAtIndex(index) <= last; ++index) {
        const QRectF frame = Frame(lines.valueAt(index));
        FormatLine(lines->cpAtIndex(index), width, &state);
        if (state.breakKind != kBreakTableRow) {
            visit({state, frame, first, limit, false});
            continue;
        }
        // A row's own kinks may be left out at either end.
        KnotInfo row{};
        FetchTable(document, state.rowCp, nullptr, &row, nullptr);
        const int32_t rowFirst = row.firstCp;
        const int32_t rowLimit = row.limitCp;
        if (IsColumnSelection(selection) || (first <= rowFirst + 1 && limit >= rowLimit - 1)) {
            visit({state, frame, first, limit, true});
        } else if (first < rowFirst - 1 || limit > rowLimit + 1) {
            found = false;
        } else {
            const int32_t start = std::max(first, rowFirst + 1);
            int32_t end = std::min(limit, rowLimit - 1);
            if (end <= start)
                end = start + 1;
            found = VisitCellLines(document, pane, flags, state, frame, start, end, visit);
        }
    }
    _ReleaseLineRuns(&state);
    return found;
}

// The rectangle of a selected picture: the picture's own on its laid-out
// line, else the cp's rectangle inside the picture's border.
QRectF PictureDragRect(LumaretDoc *document, Pane *pane)
{
    const int32_t cp = pane->selectState.firstCp;
    PointLocator locator;
    locator.doc = document;
    locator.pane = pane;
    locator.cp = cp;
    QRectF cpRect;
    if (!GetRectContainingCp(&locator, false, &cpRect))
        return {};
    const uint32_t kinkIndex = KinkIndexAtCp(document, cp);
    const DisplayLines lines = pane->displayLines;
    const uint64_t index = _SafeIndexOfCp(lines, cp, false);
    if (index < lines->count()) {
        FormatLineState state;
        if (InitFormatLine(document, pane, &state, kRectFlags)) {
            FormatLine(lines->cpAtIndex(index), DraftWidth(document, pane), &state);
            const QRectF frame = Frame(lines.valueAt(index));
            QRectF picture;
            for (const LineRun &run : state.runs) {
                if (run.kind == kRunPicture && run.kinkIndex == kinkIndex) {
                    FindPictureOnLine(static_cast<float>(frame.x() + state.leftEdge + run.x), cpRect.y(),
                                      cpRect.height(), &picture, state, run, nullptr, nullptr, nullptr);
                    break;
                }
            }
            _ReleaseLineRuns(&state);
            if (!picture.isNull())
                return picture;
        }
    }
    KinkEntry kink{};
    BorderInfo border;
    BorderDisplay edges;
    if (kinkIndex < document->knots->count()) {
        document->knots->getEntry(&kink, kinkIndex);
        if (PictureBorder(document, kink, &border, &edges))
            return cpRect.marginsRemoved(BorderThickness(border, edges));
    }
    return cpRect;
}

// The cells of a block of columns on a table row line.
QRectF BlockCells(LumaretDoc *document, const FormatLineState &row, const QRectF &frame, const SelectState &block)
{
    RowGeometry geometry;
    const QRectF rowArea(frame.x(), frame.y(), row.width / double(kEmuPerPoint), frame.height());
    QRectF cells;
    if (!MeasureRow(document, row.rowCp, row.tableFirstCp, row.tableLimitCp, rowArea, &geometry))
        return cells;
    for (uint32_t column = block.firstColumnIndex; column < block.limitColumnIndex && column < geometry.cells.size();
         ++column) {
        const QRectF cell = geometry.cells[column];
        cells = cells.isNull() ? cell : cells.united(cell);
    }
    return {cells.x(), frame.y(), cells.width(), frame.height()};
}

} // namespace

QRectF RectForDragImage(LumaretDoc *document, Pane *pane)
{
    if (IsSelectionPicture(document, pane, nullptr))
        return PictureDragRect(document, pane);
    QRectF rect;
    const SelectState &selection = pane->selectState;
    const bool found = VisitSelectedLines(document, pane, kRectFlags, [&](const DragLine &piece) {
        const FormatLineState &line = piece.line;
        const bool stretch = line.breakKind == kBreakOrdinary && !piece.wholeRow;
        const double originX = piece.rect.x();
        QRectF part;
        if (stretch)
            part = SelectedStretch(line, originX, piece.rect, piece.first, piece.limit, originX + line.contentRight);
        else if (piece.wholeRow && IsColumnSelection(selection))
            part = BlockCells(document, line, piece.rect, selection);
        else
            part = QRectF(originX + line.leftEdge, piece.rect.y(), line.contentRight - line.leftEdge,
                          piece.rect.height());
        rect = rect.width() > 0 && rect.height() > 0 ? rect.united(part) : part;
    });
    return found ? rect : QRectF();
}

void DrawDragImage(QPainter *painter, LumaretDoc *document, Pane *pane, const QRectF &rect)
{
    uint32_t pictureIndex = 0;
    if (IsSelectionPicture(document, pane, &pictureIndex)) {
        const BWArray *pictures = document->pictureInfos;
        if (pictures && pictureIndex < pictures->count())
            DrawPicture(painter, pictures->valueAt<PictureEntry>(pictureIndex).image, rect, 1.0);
        return;
    }
    VisitSelectedLines(document, pane, kImageFlags, [painter](const DragLine &piece) {
        FormatLineState &line = piece.line;
        if (piece.wholeRow) {
            DrawFormattedLine(painter, line, kNoKolor, nullptr, 0, piece.rect, QRectF());
            return;
        }
        // Only the selected characters show: the line is clipped to their stretch.
        const QRectF clip = SelectedStretch(line, piece.rect.x(), piece.rect, piece.first, piece.limit,
                                            piece.rect.right());
        if (clip.width() > 0)
            DrawFormattedLine(painter, line, kNoKolor, nullptr, 0, piece.rect, clip);
    });
}
