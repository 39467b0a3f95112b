#include "draw/tableRowDraw.h"

#include "borders/borderDrawing.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "draw/displayLine.h"
#include "draw/drawPrimitives.h"
#include "draw/lineRuns.h"
#include "draw/selectionColours.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "layout/cellRects.h"
#include "layout/rowCells.h"
#include "layout/rowGeometry.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr Kolor kLightGrey{0x64C0C0C0u};
constexpr Kolor kGridGrey{0x64E0E0E0u};
constexpr Kolor kWhite{0x64FFFFFFu};
constexpr Kolor kBlack{0x64000000u};
constexpr Kolor kDefaultTitleRow{0x64E6E6E6u};
constexpr Kolor kDarkTitleRow{0x644D4141u};
constexpr Kolor kDefaultStripe{0x64FAF6F3u};
constexpr Kolor kDarkStripe{0x64781404u};

// What the row is drawn with, decided once for all its cells.
struct RowPaint
{
    RowGeometry geometry;
    Kolor tableBackground = kNoKolor;
    Kolor documentBackground = kNoKolor;
    bool backgroundDrawn = false;
    bool darkAdjusted = false;  // no background anywhere: the system's text background stands in
    bool highlighted = false;   // the row lies in a shown block of selected columns
    bool dragImage = false;
    bool titleStyle = false;
    bool striped = false;
    bool grid = false;
};

// The title row's gradient: light, or dark for the dark appearance; each made once.
const QLinearGradient &TitleGradient(bool dark)
{
    static const QLinearGradient *const gradients[2] = {
        [] {
            auto *g = new QLinearGradient(0, 0, 0, 1);
            const QColor outer = QColorFromColor(GrayColor(1));
            g->setCoordinateMode(QGradient::ObjectMode);
            g->setColorAt(0.0, outer);
            g->setColorAt(0.5, QColor(226, 226, 226));
            g->setColorAt(1.0, outer);
            return g;
        }(),
        [] {
            auto *g = new QLinearGradient(0, 0, 0, 1);
            g->setCoordinateMode(QGradient::ObjectMode);
            g->setColorAt(0.0, QColor(96, 96, 96));
            g->setColorAt(0.5, QColor(48, 48, 48));
            g->setColorAt(1.0, QColor(96, 96, 96));
            return g;
        }()};
    return *gradients[dark ? 1 : 0];
}

// The row's index in its table, 0 for the first.
int32_t RowIndex(const RowGeometry &geometry)
{
    LumaretDoc *document = geometry.table.document;
    int32_t index = 0;
    for (int32_t cp = geometry.table.firstCp + 1; cp < geometry.table.limitCp - 1; ++index) {
        if (cp == geometry.row.firstCp)
            return index;
        BW_ASSERT(cp < geometry.row.firstCp, "Row not found", return index);
        const int32_t next = KnotLimitCp(document, cp);
        if (next <= cp)
            break;
        cp = next;
    }
    return index;
}

bool InSelectedColumns(const SelectState &selection, int32_t column)
{
    return IsColumnSelection(selection) && uint32_t(column) >= selection.firstColumnIndex
           && uint32_t(column) < selection.limitColumnIndex;
}

bool DecideRow(const FormatLineState &state, const QRectF &rowRect, RowPaint *paint)
{
    LumaretDoc *document = state.doc;
    Pane *pane = state.pane;
    const SelectState &selection = pane->selectState;
    RowGeometry &geometry = paint->geometry;
    const QRectF rowArea(rowRect.x(), rowRect.y(), state.width / double(kEmuPerPoint), rowRect.height());
    if (!MeasureRow(document, state.rowCp, state.tableFirstCp, state.tableLimitCp, rowArea, &geometry))
        return false;
    paint->dragImage = state.flags & kFormatPlain;
    paint->highlighted = !state.printing && !state.overflow && IsColumnSelection(selection)
                         && selection.firstCp < state.limitCp && selection.limitCp > state.firstCp
                         && ShouldHighlightSelection(document, pane) != kHighlightNone;

    const TableProperties &properties = geometry.properties;
    paint->tableBackground = properties.border.backgroundKolor;
    LumaretHost *host = CurrentLumaretHost();
    if (state.darkMode) {
        paint->documentBackground = host ? host->DocumentBackgroundKolor(document, pane) : kNoKolor;
        if (!KolorIsValid(paint->documentBackground) && !KolorIsValid(paint->tableBackground)) {
            paint->tableBackground = TextBackgroundKolor();
            paint->darkAdjusted = true;
        }
    }
    paint->backgroundDrawn = KolorIsValid(paint->tableBackground) && !paint->dragImage;
    paint->titleStyle = IsFirstRow(geometry.table, geometry.row) && properties.titleRow;
    if (!paint->titleStyle && properties.stripe) {
        const int32_t index = RowIndex(geometry);
        paint->striped = properties.titleRow ? index >= 2 && index % 2 == 0 : index % 2 == 1;
    }
    const bool coversRow = selection.frameIndex == kTextSelection && selection.firstCp <= geometry.row.firstCp + 2
                           && selection.limitCp >= geometry.row.limitCp - 2;
    paint->grid = properties.border.borderKind == 0 && !state.printing && !paint->dragImage
                  && (pane->displayOptions.tableBounds || coversRow);
    return true;
}

// Fills one cell as its row asks; answers the colour handed to the cell's
// lines and sets the backdrop behind its text.
Kolor FillCell(QPainter *painter, const FormatLineState &state, const RowPaint &paint, int32_t column,
               const QRectF &cell, Kolor *backdrop)
{
    LumaretDoc *document = state.doc;
    const SelectState &selection = state.pane->selectState;
    const TableProperties &properties = paint.geometry.properties;
    const bool darkFill = state.darkMode && paint.darkAdjusted;
    KinkEntry closing{};
    KinkEntryAtCp(document, paint.geometry.row.kinkCps[column + 1], &closing);
    const Kolor cellKolor{closing.value};

    if (paint.highlighted && InSelectedColumns(selection, column) && !document->draggingColumns) {
        if (!paint.dragImage)
            DrawLineHighlight(painter, document, state.pane, cell);
        return kNoKolor;
    }
    if (KolorIsValid(cellKolor)) {
        Kolor fill = cellKolor;
        if (state.darkMode) {
            *backdrop = paint.darkAdjusted ? cellKolor : kBlack;
            if (paint.darkAdjusted && cellKolor == kWhite)
                fill = TextBackgroundKolor();
        } else {
            *backdrop = cellKolor;
        }
        if (KolorIsValid(fill))
            painter->fillRect(cell, QColorFromKolor(fill));
        return fill;
    }
    if (paint.titleStyle) {
        const Kolor noFillBackdrop = KolorIsValid(paint.documentBackground) ? kLightGrey : kWhite;
        if (g_lumaretConfig.solidTitleRow) {
            Kolor title = g_lumaretConfig.titleRowKolor;
            if (!KolorIsValid(title)) {
                *backdrop = noFillBackdrop;
                return kNoKolor;
            }
            const bool replaced = darkFill && title == kDefaultTitleRow;
            if (replaced)
                title = kDarkTitleRow;
            painter->fillRect(cell, QColorFromKolor(title));
            *backdrop = replaced ? noFillBackdrop : kLightGrey;
            return kNoKolor;
        }
        painter->fillRect(cell, QBrush(TitleGradient(darkFill)));
        *backdrop = darkFill ? noFillBackdrop : kLightGrey;
        return kNoKolor;
    }
    if (paint.striped && KolorIsValid(properties.stripeKolor)) {
        Kolor stripe = properties.stripeKolor;
        *backdrop = kLightGrey;
        const bool keep = (!paint.darkAdjusted && KolorIsValid(paint.tableBackground))
                          || KolorIsValid(paint.documentBackground);
        if (state.darkMode && stripe == kDefaultStripe && !keep) {
            stripe = kDarkStripe;
            *backdrop = kWhite;
        }
        painter->fillRect(cell, QColorFromKolor(stripe));
        return stripe;
    }
    return kNoKolor;
}

// Draws the cell's lines, as the row keeps them, from its text origin; the
// caret met goes to caret.
void DrawCellText(QPainter *painter, FormatLineState &state, const RowPaint &paint, int32_t column,
                  uint32_t flags, Kolor fill, Kolor backdrop, const QRectF &clip, CaretRecord *caret)
{
    const RowGeometry &geometry = paint.geometry;
    const QRectF &cell = geometry.cells[static_cast<std::size_t>(column)];
    if (!state.printing && !cell.intersects(clip))
        return;
    const CellIndents indents = geometry.indents(column);
    const double x = cell.x() + indents.left / double(kEmuPerPoint);
    const double top = geometry.textTop(column);
    const int32_t width = geometry.textWidths[static_cast<std::size_t>(column)];
    for (const KeptCellLine &kept : KeptCellLines(&state, column, geometry.cellText(column), width, flags, backdrop)) {
        const QRectF line(x, top + kept.top, width / double(kEmuPerPoint), kept.state->height);
        if (state.printing && line.top() >= clip.bottom())
            break;
        CaretRecord found;
        found.width = 0;
        DrawFormattedLine(painter, *kept.state, fill, &found, 0, line, state.printing ? QRectF() : clip);
        if (found.width > 0)
            *caret = found;
    }
}

// The table-bounds grid: the row's top, its bottom when it ends the rows
// drawn or is the title row, the outer sides and a line between each two cells.
void DrawGrid(QPainter *painter, const FormatLineState &state, const RowPaint &paint,
              const std::vector<CellEdge> &edges, const QRectF &rowRect)
{
    if (edges.empty())
        return;
    const double zoom = PaneZoom(state);
    const Kolor kolor = paint.titleStyle ? kLightGrey : kGridGrey;
    const float hairline = static_cast<float>(1.0 / zoom);
    const auto snap = [zoom](double v) { return static_cast<float>(std::rint(v * zoom) / zoom); };
    LumaretHost *host = CurrentLumaretHost();
    QRectF view = host ? host->ViewRectForPane(state.doc, state.pane) : rowRect;
    const double widen = g_lumaretConfig.thickInsertionPoint ? 6.0 : 2.0;
    view.adjust(-widen, -widen, widen, widen);
    painter->save();
    painter->setClipRect(view, Qt::IntersectClip);
    const float left = snap(edges.front().left);
    const float right = snap(edges.back().right - 1.0);
    const float top = snap(rowRect.top());
    const float bottom = snap(rowRect.bottom() - 1.0 / zoom);
    _DrawLineCore(painter, kolor, nullptr, 0, left, top, right, top, hairline);
    if (paint.geometry.rowCount == paint.geometry.rowNumber + 1 || paint.titleStyle)
        _DrawLineCore(painter, kolor, nullptr, 0, left, bottom, right, bottom, hairline);
    _DrawLineCore(painter, kolor, nullptr, 0, left, top, left, bottom, hairline);
    _DrawLineCore(painter, kolor, nullptr, 0, right, top, right, bottom, hairline);
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const float x = snap((edges[i].right + edges[i + 1].left) / 2.0);
        _DrawLineCore(painter, kolor, nullptr, 0, x, top, x, bottom, hairline);
    }
    painter->restore();
}

} // namespace

void DrawTableRow(QPainter *painter, FormatLineState &lineState, const QRectF &rowRect)
{
    LumaretDoc *document = lineState.doc;
    Pane *pane = lineState.pane;
    LumaretHost *host = CurrentLumaretHost();
    if (!painter || !document || !pane)
        return;
    const double zoom = PaneZoom(lineState);
    QRectF clip = lineState.printing || !host ? rowRect : host->ViewRectForPane(document, pane);
    clip.setLeft(pane->lineLeftEdge / zoom);

    RowPaint paint;
    if (!DecideRow(lineState, rowRect, &paint))
        return;
    const RowGeometry &geometry = paint.geometry;
    const SelectState &selection = pane->selectState;
    const uint32_t cellFlags = lineState.flags | kFormatTableCell | (paint.highlighted ? kFormatNoSelection : 0);
    if (paint.backgroundDrawn)
        painter->fillRect(QRectF(geometry.rowRect.x(), rowRect.y(), geometry.rowRect.width(), rowRect.height()),
                          QColorFromKolor(paint.tableBackground));

    std::vector<QRectF> recorded;
    CaretRecord caret;
    caret.width = 0;
    const bool hasBorder = geometry.properties.border.borderKind != 0;
    for (int32_t column = 0; column < geometry.columns(); ++column) {
        const bool selectedColumn = InSelectedColumns(selection, column);
        if (paint.dragImage && paint.highlighted && !selectedColumn)
            continue;
        const QRectF &cell = geometry.cells[static_cast<std::size_t>(column)];
        Kolor backdrop = kNoKolor;
        if (hasBorder || paint.backgroundDrawn) {
            BorderDisplay display{};
            SetBorderDisplay(geometry.properties.border.borderKind, uint32_t(geometry.rowNumber),
                             uint32_t(geometry.rowCount), uint32_t(column), uint32_t(geometry.columns()), &display);
            ModifyBorderDisplayForKind(geometry.properties.border.borderKind, &display);
            if (!(paint.dragImage && paint.highlighted)) {
                BorderInfo border = geometry.properties.border;
                if (!paint.backgroundDrawn)
                    border.backgroundKolor = kNoKolor;
                DrawBorder(painter, border, false, display, cell);
            }
            if (paint.backgroundDrawn && !paint.darkAdjusted)
                backdrop = paint.tableBackground;
        }
        const Kolor fill = FillCell(painter, lineState, paint, column, cell, &backdrop);
        if (paint.grid || paint.titleStyle)
            recorded.push_back(cell);
        if (document->draggingColumns && selectedColumn)
            continue;
        DrawCellText(painter, lineState, paint, column, cellFlags, fill, backdrop, clip, &caret);
    }
    if (paint.grid || (paint.titleStyle && !hasBorder)) {
        std::vector<CellEdge> edges;
        GetCellEdges(geometry.properties, recorded, &edges);
        DrawGrid(painter, lineState, paint, edges, QRectF(geometry.rowRect.x(), rowRect.y(),
                                                           geometry.rowRect.width(), rowRect.height()));
    }
    if (caret.width > 0)
        DrawInsertionPoint(painter, caret.kolor, static_cast<float>(zoom),
                           QRectF(caret.x, caret.y, caret.width, caret.height));
}
