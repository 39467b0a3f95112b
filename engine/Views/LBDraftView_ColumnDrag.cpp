#include "LBDraftView.h"

#include "BWUndoManager.h"
#include "LBDocument.h"
#include "LBRulerView.h"
#include "LBViewService.h"
#include "host/LumaretHost.h"
#include "layout/draftLayout.h"
#include "layout/rowGeometry.h"
#include "panes/display.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "panes/selectionTrack.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "edit/undoRecord.h"

#include "BWArrayCP.h"

#include <QTimer>

#include <vector>

namespace {

// The order that moves the block [first, limit) of count columns so that it
// starts at column to.
std::vector<int32_t> OrderMovingBlock(int32_t count, int32_t first, int32_t limit, int32_t to)
{
    std::vector<int32_t> rest;
    for (int32_t column = 0; column < count; ++column)
        if (column < first || column >= limit)
            rest.push_back(column);
    std::vector<int32_t> order(rest.begin(), rest.begin() + to);
    for (int32_t column = first; column < limit; ++column)
        order.push_back(column);
    order.insert(order.end(), rest.begin() + to, rest.end());
    return order;
}

} // namespace

void LBDraftView::startColumnDrag(const QPointF &point, const QRectF &rect, const QImage &image)
{
    const uint32_t undoID = m_viewService ? m_viewService->newUndoID() : kNewUndoID;
    m_columnDrag = ColumnDrag{image, rect, point.x() - rect.x(), point.x(), undoID, false};
    m_selectionType = kSelectColumnDrag;
    m_lumaretDoc->draggingColumns = 1;
    // The document stays in one change for the whole drag.
    if (m_document->changeLockCount() == 0)
        m_document->documentWillChange();
    update();
}

void LBDraftView::continueColumnDrag(double x)
{
    Pane *shown = pane();
    if (!m_columnDrag || !shown)
        return;
    update(toPixels(m_columnDrag->rect).toAlignedRect());
    m_columnDrag->rect.moveLeft(x - m_columnDrag->dragOffset);
    update(toPixels(m_columnDrag->rect).toAlignedRect());

    // The cells of the block's first row as laid out.
    SelectState &selection = shown->selectState;
    const DisplayLines lines = shown->displayLines;
    const uint64_t index = _SafeIndexOfCp(lines, selection.firstCp + 1, false);
    RowGeometry row;
    if (index >= lines->count())
        return;
    const DisplayLine line = lines.valueAt(index);
    const QRectF rowArea(line.frame[0], line.frame[1], DraftWidth(m_lumaretDoc, shown) / double(kEmuPerPoint),
                         line.frame[3]);
    if (!MeasureRow(m_lumaretDoc, selection.firstCp + 1, kNoCp, kNoCp, rowArea, &row))
        return;
    const int32_t count = row.columns();
    const int32_t first = int32_t(selection.firstColumnIndex);
    const int32_t limit = int32_t(selection.limitColumnIndex);
    if (first < 0 || limit > count || first >= limit)
        return;
    const auto middle = [&row](int32_t column) { return row.cells[size_t(column)].center().x(); };
    const double left = m_columnDrag->rect.left();
    const double right = left + row.cells[size_t(limit - 1)].right() - row.cells[size_t(first)].left();
    int32_t to = first;
    if (x < m_columnDrag->previousX) {
        // Moving left: before the first column whose middle the block's left passed.
        while (to > 0 && middle(to - 1) >= left)
            --to;
    } else if (x > m_columnDrag->previousX) {
        // Moving right: after the last column whose middle the block's right passed.
        for (int32_t column = limit; column < count && middle(column) <= right; ++column)
            to = first + column - limit + 1;
    }
    m_columnDrag->previousX = x;
    if (to == first)
        return;
    KnotInfo table;
    FetchTable(m_lumaretDoc, selection.firstCp + 1, &table, nullptr, nullptr);
    if (!ArrangeTableColumns(m_lumaretDoc, shown, table, OrderMovingBlock(count, first, limit, to),
                             m_columnDrag->undoID))
        return;
    m_columnDrag->moved = true;
    // The ruler shows the new column boundaries once the drag's events are over.
    if (LumaretHost *host = CurrentLumaretHost())
        host->NotifyNotebookChange(m_lumaretDoc->bridgeContext, kUpdateRulerNotification, true);
    // The block stays selected at its new place.
    FetchTable(m_lumaretDoc, table.firstCp + 1, &table, nullptr, nullptr);
    SelectCpsCore(m_lumaretDoc, shown, table.firstCp, table.limitCp, false, false);
    selection.units = 1;
    selection.firstColumnIndex = uint32_t(to);
    selection.limitColumnIndex = uint32_t(to + limit - first);
    m_lumaretDoc->draggingColumns = 1;
    update();
}

void LBDraftView::endColumnDrag()
{
    m_columnDrag.reset();
    m_selectionType = 0;
    m_lumaretDoc->draggingColumns = 0;
    for (uint64_t open = m_document->changeLockCount(); open > 0; --open)
        m_document->documentDidChange();
    update();
    setBlockBlink(false);
}

void LBDraftView::cancelColumnDrag()
{
    // Every move of the drag is one step of its group: while that step is the
    // host's latest, undoing it puts the old order back. The undo may replace
    // this view, so it runs once the key's event is over.
    BWUndoManager *manager = m_viewService ? m_viewService->undoManager() : nullptr;
    LumaretHost *host = CurrentLumaretHost();
    const bool undo = manager && host && m_columnDrag && m_columnDrag->moved
                      && host->CurrentUndoID(m_lumaretDoc->bridgeContext) == m_columnDrag->undoID;
    endColumnDrag();
    if (undo) {
        QTimer::singleShot(0, window(), [manager] {
            manager->undo();
            manager->killRedo();
        });
    }
}
