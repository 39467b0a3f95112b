#include "draw/displayLine.h"

#include "bwAppearance.h"
#include "borders/borderDrawing.h"
#include "bwQtColor.h"
#include "draw/divider.h"
#include "draw/drawPrimitives.h"
#include "draw/lineRuns.h"
#include "draw/selectionColours.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"
#include "draw/tableRowDraw.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

Kolor TextBackgroundKolor()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return kNoKolor;
    const Kolor kolor = KolorFromColorCore(ColorFromQColor(QGuiApplication::palette().color(QPalette::Base)));
    return kolor.value() < 0x01000000u ? kNoKolor : kolor;
}

namespace {

constexpr Kolor kDefaultGutterKolor{0x0A000000u};
constexpr Kolor kDarkGutterKolor{0x0AFFFFFFu};

// The line's rectangle with its top and height on device pixels.
QRectF SnappedLine(const QRectF &line, double zoom)
{
    return QRectF(line.x(), SnapOrigin(line.y(), zoom), line.width(), SnapExtent(line.height(), zoom));
}

void DrawMarginBands(QPainter *painter, const FormatLineState &state, const QRectF &line)
{
    LumaretDoc *document = state.doc;
    if (!g_lumaretConfig.textMargins || state.printing || document->docType == kDocBare
        || (state.flags & (kFormatPlain | kFormatTableCell)) || !document->active || document->locked)
        return;
    Kolor kolor = g_lumaretConfig.gutterKolor;
    if (kolor == kDefaultGutterKolor && g_lumaretConfig.allowDarkMode && g_darkMode)
        kolor = kDarkGutterKolor;
    LumaretHost *host = CurrentLumaretHost();
    if (!KolorIsValid(kolor) || !host)
        return;
    const double zoom = PaneZoom(state);
    const QColor colour = QColorFromKolor(kolor);
    painter->fillRect(QRectF(0, line.y(), (state.pane->lineLeftEdge - 3.0) / zoom, line.height()), colour);
    const double right = line.x() + state.width / 12700.0 + 2.0 / zoom;
    const QRectF view = host->ViewRectForPane(document, state.pane);
    painter->fillRect(QRectF(right, line.y(), view.right() - right, line.height()), colour);
}

// Fills the paragraph's background; answers the rectangle inside its border.
QRectF DrawParagraphBackground(QPainter *painter, const FormatLineState &state, const BorderInfo &border,
                               const QRectF &line, const QRectF &snapped)
{
    if (state.breakKind != kBreakOrdinary || !state.hasBorder || IsPlain(state))
        return line;
    const QRectF inside(line.x() + state.hangingX, snapped.y(), state.rightBound - state.hangingX,
                        snapped.height());
    if (border.borderKind == kBorderNone) {
        Kolor fill = border.backgroundKolor;
        if (state.exchangeColours && fill == kOpaqueWhite)
            fill = TextBackgroundKolor();
        if (KolorIsValid(fill))
            painter->fillRect(inside, QColorFromKolor(fill));
        return inside;
    }
    const QMarginsF thickness = BorderThickness(border, state.borderEdges);
    const QRectF content(inside.x(), line.y() + thickness.top(), inside.width(),
                         line.height() - thickness.top() - thickness.bottom());
    DrawBorder(painter, border, true, state.borderEdges, content);
    return content;
}

bool CaretShown(const FormatLineState &state, int32_t cp)
{
    LumaretDoc *document = state.doc;
    Pane *pane = state.pane;
    LumaretHost *host = CurrentLumaretHost();
    const SelectState &selection = pane->selectState;
    if (state.breakKind == kBreakTableRow || state.printing || (state.flags & kFormatNoSelection)
        || document->docType == kDocBare || !document->active || !(ApplicationIsActive() || pane->floater)
        || !IsCurrentPane(document, pane) || !host || host->IsDocumentLocked(document) || !selection.on
        || selection.caretPosition < 0 || selection.firstCp != selection.limitCp)
        return false;
    const int32_t last = state.atListEnd ? state.limitCp - 1 : state.limitCp;
    if (cp < state.firstCp || cp > last)
        return false;
    // A caret between two lines belongs to the first with endOfLine, else to the second.
    if (cp == last && !selection.endOfLine)
        return false;
    if (cp == state.firstCp && selection.endOfLine)
        return false;
    return pane->hostView && host->ViewIsFocused(pane->hostView);
}

void DrawCaret(QPainter *painter, const FormatLineState &state, Kolor paragraphBackground, Kolor lineBackground,
               CaretRecord *caret, const QRectF &line)
{
    const double zoom = PaneZoom(state);
    const SelectState &selection = state.pane->selectState;
    const double top = line.y() + state.spaceAbove;
    const double height = line.height() - (state.spaceAbove + state.spaceBelow);
    const int32_t destination = state.pane->dragDestination;
    if (state.breakKind == kBreakOrdinary && destination != 0 && destination >= state.firstCp
        && destination < state.limitCp) {
        const double x = std::rint(zoom * (line.x() + state.leftEdge + LineXFromCpCore(state, destination, nullptr)))
                         / zoom;
        const Kolor kolor = _InsertionPointKolor(state, selection.firstCp, paragraphBackground, lineBackground);
        _DrawLineCore(painter, kolor, nullptr, 0, static_cast<float>(x), static_cast<float>(top),
                      static_cast<float>(x), static_cast<float>(top + height), static_cast<float>(1.0 / zoom));
        return;
    }
    const int32_t cp = selection.firstCp;
    if (!CaretShown(state, cp))
        return;
    const Kolor kolor = _InsertionPointKolor(state, cp, paragraphBackground, lineBackground);
    const double width = (g_lumaretConfig.thickInsertionPoint ? 3.0 : 1.0) / zoom;
    const QRectF view = CurrentLumaretHost()->ViewRectForPane(state.doc, state.pane);
    double x = std::clamp<double>(selection.caretPosition, view.left() + 1.0, std::max(view.left() + 1.0, view.right() - 1.0));
    x = std::rint(x * zoom) / zoom;
    if (caret) {
        *caret = CaretRecord{x, top, width, height, kolor};
        return;
    }
    DrawInsertionPoint(painter, kolor, static_cast<float>(zoom), QRectF(x, top, width, height));
}

}  // namespace

void DrawFormattedLine(QPainter *painter, FormatLineState &state, Kolor lineBackground, CaretRecord *caret,
                       float rightEdge, const QRectF &lineRect, const QRectF &clip)
{
    if (!painter || !state.doc || !state.pane)
        return;
    const double zoom = PaneZoom(state);
    const QRectF snapped = SnappedLine(lineRect, zoom);
    DrawMarginBands(painter, state, lineRect);
    if (KolorIsValid(lineBackground) && !IsPlain(state))
        painter->fillRect(snapped, QColorFromKolor(lineBackground));

    PropertyRecord paragraph;
    FetchParaProps(state.doc, state.pane, state.firstCp, nullptr, &paragraph);
    const BorderInfo &border = paragraph.props.paraProps.borderInfo;
    const QRectF content = DrawParagraphBackground(painter, state, border, lineRect, snapped);

    if (state.breakKind == kBreakTableRow) {
        DrawTableRow(painter, state, lineRect);
        return;
    }
    bool clipped = false;
    if (!state.printing) {
        QRectF lineClip = snapped;
        if (rightEdge > 0 && state.breakKind != kBreakOrdinary)
            lineClip.setRight(rightEdge);
        if (clip.width() > 0 && clip.height() > 0) {
            lineClip = lineClip.intersected(clip);
            if (lineClip.isEmpty())
                return;
        }
        painter->save();
        painter->setClipRect(lineClip, Qt::IntersectClip);
        clipped = true;
    }
    if (state.breakKind == kBreakOrdinary)
        DrawLineRuns(painter, state, lineRect, content);
    else if (state.breakKind == kBreakDivider)
        _DrawDividerLine(painter, state, lineRect);
    if (clipped)
        painter->restore();
    DrawCaret(painter, state, border.backgroundKolor, lineBackground, caret, lineRect);
}
