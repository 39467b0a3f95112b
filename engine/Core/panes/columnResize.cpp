#include "panes/columnResize.h"

#include "bwMeasureFormat.h"
#include "host/LumaretHost.h"
#include "layout/draftLayout.h"
#include "panes/display.h"
#include "layout/cellRects.h"
#include "tables/table.h"
#include "tables/tableColumns.h"

namespace {

const QString kTableChangeNotification = QStringLiteral("lmb.tableChange");

QString FormatShare(int32_t share, bool autofit)
{
    return autofit ? FormatMeasureCore(share, 0, true, true, kUnitPercent)
                   : FormatMeasureCore(share, 0, false, true, kUnitCurrent);
}

} // namespace

bool StartColumnResize(LumaretDoc *document, MouseTrackState *state)
{
    KnotInfo table;
    KnotInfo row;
    TableProperties properties{};
    FetchTable(document, state->origin.cp, &table, &row, &properties);
    state->tableRange = {document, table.firstCp, table.limitCp};
    state->autofitTable = properties.autoFit;
    const int32_t column = state->origin.columnEdge;
    const int32_t columns = RowColumnCount(row);
    if (column >= 0 && column < columns && column < kMaxTableColumns) {
        state->columnWidth = properties.columnWidths[column];
        if (column + 1 < columns)
            state->nextColumnWidth = properties.columnWidths[column + 1];
    }
    if (LumaretHost *host = CurrentLumaretHost()) {
        state->undoID = host->CurrentUndoID(document->bridgeContext) + 1;
        host->SetCurrentUndoID(document->bridgeContext, state->undoID);
    }
    return table.kinkCount != 0 && column >= 0 && column + 1 < columns;
}

QString TrackColumnResize(LumaretDoc *document, Pane *pane, MouseTrackState *state, double x)
{
    const int32_t textWidth = DraftWidth(document, pane);
    const int32_t column = state->origin.columnEdge;
    const double width = static_cast<float>(x - state->clickPoint[0]);
    int32_t share = state->columnWidth;
    if (!ResizeColumn(document, pane, state->tableRange.firstCp, column, textWidth, state->columnWidth,
                      state->undoID, width, false, &share)) {
        // A pointer that moves along the border, or back to where the share
        // already is, changes nothing; only a refusal ends the drag.
        TableProperties properties{};
        FetchTable(document, state->tableRange.firstCp, nullptr, nullptr, &properties);
        if (ColumnShareForWidth(properties, textWidth, state->columnWidth, width, false) != share) {
            FreeTrackState(document);
            return {};
        }
        return ColumnResizeStatus(state->columnWidth, share, state->autofitTable);
    }
    if (LumaretHost *host = CurrentLumaretHost()) {
        host->ReleaseCachedProperties();
        host->NotifyNotebookChange(document->bridgeContext, kTableChangeNotification, false);
    }
    return ColumnResizeStatus(state->columnWidth, share, state->autofitTable);
}

QString ColumnResizeStatus(int32_t oldShare, int32_t newShare, bool autofit)
{
    const QString now = FormatShare(newShare, autofit);
    if (newShare == oldShare)
        return now;
    return FormatShare(oldShare, autofit) + QStringLiteral(" \u27A4 ") + now;
}
