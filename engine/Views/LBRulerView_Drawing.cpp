/*
 * Paints the ruler from back to front: background, unused sides, frame lines, scale, marks, scale
 * type button, scale line and drag readout. paintEvent stores the delegate's zoom and unit in
 * members and takes the layout from getRectangles, and the helpers work from both. An empty
 * rectangle stands for a mark that is absent. The mouse code tests hits against the same
 * rectangles and blueTabBand, so drawing and hitting have to change together.
 */
#include "LBRulerView.h"

#include "BWImage.h"
#include "LBDocument.h"
#include "LBDraftView.h"
#include "LBRulerViewDelegate.h"
#include "bwAppearance.h"
#include "bwKernelGraphics.h"
#include "bwKolor.h"
#include "bwMeasureFormat.h"
#include "bwQtColor.h"
#include "bwTextDrawing.h"
#include "draw/drawPrimitives.h"
#include "rulerMarks.h"
#include "rulerScale.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace {

QColor Grey(uint32_t index)
{
    return QColorFromColor(GrayColor(index));
}

QFont SmallFont()
{
    return g_smallSystemFont ? *g_smallSystemFont : QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
}

// The scale's numbers: the small system font at nine points, which fits the
// classic scale row.
QFont ScaleFont()
{
    QFont font = SmallFont();
    font.setPointSizeF(9.0);
    return font;
}

// A horizontal or vertical hairline through pixel centres.
void Hairline(QPainter &painter, QPointF from, QPointF to)
{
    painter.drawLine(from, to);
}

} // namespace

void LBRulerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds(0, 0, width(), height());
    if (!m_delegate || !m_delegate->mayDrawRuler(this)) {
        DrawBaseRulerBackground(&painter, m_blueRuler, bounds);
        return;
    }
    // Both must be stored before the scale and the tabs are drawn: drawScale and drawTabs read the
    // members and don't ask the delegate again.
    m_zoomValue = m_delegate->zoomForRuler(this);
    m_rulerUnits = m_delegate->unitsForRuler(this);
    Rectangles rects;
    int32_t fullWidth = 0;
    int32_t paragraphWidth = 0;
    getRectangles(&rects, &fullWidth, &paragraphWidth);
    DrawBaseRulerBackground(&painter, m_blueRuler, rects[kBounds]);
    const QRectF area = rects[kParagraphArea];
    // The parts beside the paragraph area.
    QColor unused = m_blueRuler ? (g_darkMode ? QColor(32, 32, 55) : QColor(237, 242, 255))
                                : Grey(g_darkMode ? 5 : 3);
    const QRectF leftPart(bounds.x(), area.y(), std::rint(area.x() - bounds.x()), area.height() + 1);
    // The extra 1 leaves the pixel column of the right frame line free. With the area ending at
    // 210.4, the line is drawn at 210.5 and the unused part starts at 211.
    const double x2 = std::rint(area.x() + area.width()) + 1;
    const QRectF rightPart(x2, area.y(), std::ceil(bounds.right() - x2), area.height() + 1);
    // A part gets a negative width when the paragraph area reaches past that side of the view, and
    // is skipped.
    for (const QRectF &part : {leftPart, rightPart}) {
        if (part.width() > 0 && part.height() > 0)
            painter.fillRect(part, unused);
    }
    // Frame lines.
    painter.setPen(QPen(Grey(4), 1.0, Qt::SolidLine, Qt::FlatCap));
    // The half puts the one-unit pen on the centre of a pixel column, so the line doesn't smear
    // over two.
    for (double x : {std::rint(area.x()) + 0.5, std::rint(area.right()) + 0.5})
        Hairline(painter, {x, area.y()}, {x, area.bottom()});
    if (!m_blueRuler) {
        for (double y : {rects[kTabBand].bottom() + 0.5, rects[kMarginBand].bottom() + 0.5})
            Hairline(painter, {bounds.x(), y}, {bounds.right(), y});
    }
    Hairline(painter, {bounds.x(), area.bottom() + 0.5}, {bounds.right(), area.bottom() + 0.5});
    // The limits bound the stretch the scale is built for: from no further left than -10000 to a
    // right end of at most 10000.
    if (bounds.right() > 0 && bounds.right() <= 10000 && area.width() > 0 && area.height() > 0 && area.x() >= -10000)
        drawScale(painter, area);
    QPainterPath path;
    drawMarks(painter, &path, rects, paragraphWidth);
    if (!rects[kScaleTypeButton].isEmpty()) {
        // The button shows the type a click would switch to, not the current one. Without an image
        // for it nothing is drawn.
        if (const BWImage *image = scaleTypeImage(nextScaleType()))
            image->drawInRect(painter, rects[kScaleTypeButton]);
    }
    // mouseUp sets the position to -1, which hides the line.
    if (m_scaleRulePosition > 0)
        DrawRulerScaleLine(&painter, bounds.y(), bounds.height(), float(m_scaleRulePosition), 1.0f);
    if (m_currentPosition != kNoReadout)
        drawReadout(painter);
}

void LBRulerView::drawScale(QPainter &painter, const QRectF &area)
{
    const RulerScale scale = MakeRulerScale(m_rulerUnits, m_zoomValue, area.x(), width());
    // Tick lengths are meant for a height of 16 and are stretched to the blue ruler's area. A
    // height of 31 gives q = 2, so a tick of length 4 is drawn 8 high. The other ruler uses the
    // lengths as they are.
    const double q = m_blueRuler ? (std::floor(float(area.height())) + 1) / 16.0 : 1.0;
    painter.save();
    painter.setPen(QPen(Grey(g_darkMode ? 3 : m_blueRuler ? 4 : 5), 1.0, Qt::SolidLine, Qt::FlatCap));
    for (const RulerTick &tick : scale.ticks)
        painter.drawLine(QPointF(tick.x + 0.5, area.bottom()), QPointF(tick.x + 0.5, area.bottom() - tick.length * q));
    const QFont font = ScaleFont();
    const double y = m_blueRuler ? area.bottom() - 2 - 8 * q : area.bottom() - 13;
    for (const RulerNumber &number : scale.numbers)
        _DrawScaleNumber(&painter, number.value, scale.interval, font, number.x, y);
    painter.restore();
}

void LBRulerView::drawMark(QPainter &painter, int32_t kind, QPainterPath *path, bool disabled, const QRectF &r) const
{
    if (m_blueRuler)
        DrawBlueRulerMark(&painter, kind, path, disabled, r);
    else
        DrawRulerMark(&painter, kind, path, disabled, r);
}

void LBRulerView::drawMarks(QPainter &painter, QPainterPath *path, const Rectangles &rects, int32_t paragraphWidth)
{
    // While text is being selected no marks are drawn, unless the selection in progress is really
    // a column resize, which needs the column marks.
    if (m_contentView && m_contentView->selectionInProgress() && !m_contentView->columnResizeInProgress())
        return;
    if (!rects[kTableLeft].isEmpty()) {
        drawMark(painter, kMarkTableLeft, path, !m_delegate->canMoveTableLeftIndent(this, m_tableAlignment),
                 rects[kTableLeft]);
        if (!rects[kTableRight].isEmpty())
            drawMark(painter, kMarkColumn, path, false, rects[kTableRight]);
        // Column slots are filled without gaps, so the first empty one ends the list.
        for (int slot = kFirstColumn; slot < kRectCount && !rects[size_t(slot)].isEmpty(); ++slot)
            drawMark(painter, kMarkColumn, path, false, rects[size_t(slot)]);
    }
    // The indents and tabs also stay away while a table is dragged, and on the blue ruler whenever
    // its scale isn't the paragraph one.
    if (!m_document || m_draggingTable || rects[kRightIndent].isEmpty() || !m_delegate->rulerShouldDrawIndentsAndTabs(this)
        || (m_blueRuler && m_blueScaleType != kParagraphScale))
        return;
    drawMark(painter, kMarkRightIndent, path, false, rects[kRightIndent]);
    // Inside a forced list these two marks look disabled, and mouseDown refuses to drag them. The
    // right indent stays movable.
    drawMark(painter, kMarkLeftIndent, path, m_inForcedList, rects[kLeftIndent]);
    drawMark(painter, kMarkFirstIndent, path, m_inForcedList, rects[kFirstIndent]);
    drawTabs(painter, rects, paragraphWidth, path);
}

QRectF LBRulerView::blueTabBand(const QRectF &band) const
{
    // Takes the lower 45 percent of the band, reaching one unit below it. A band 30 high gives f =
    // 13, so the strip starts 18 below the band's top.
    const double f = std::floor(0.45f * float(band.height()));
    return {band.x(), band.bottom() + 1 - f, band.width(), f};
}

void LBRulerView::drawTabs(QPainter &painter, const Rectangles &rects, int32_t right, QPainterPath *path)
{
    if (!m_document || !m_document->lumaretDoc())
        return;
    const QRectF band = m_blueRuler ? blueTabBand(rects[kTabBand]) : rects[kTabBand];
    const QVariantMap paragraph = paragraphProperties();
    const QVariantList tabs = paragraph.value(QStringLiteral("tabs")).toList();
    // The first "realtab" entries are the paragraph's own tabs. The rest are drawn disabled, and
    // identifyMouse doesn't hit them.
    const int32_t ownTabs = valueOf(paragraph, "realtab");
    std::vector<int32_t> positions;
    for (int i = 0; i < tabs.size(); ++i) {
        const QVariantMap tab = tabs[i].toMap();
        positions.push_back(valueOf(tab, "pos"));
        // The mark kinds must follow kMarkLeftTab in the order of the alignment codes.
        drawMark(painter, kMarkLeftTab + valueOf(tab, "t_align"), path, i >= ownTabs, tabRect(tab, band));
    }
    const int32_t tabWidth = m_document->lumaretDoc()->docProps.defaultTabWidth;
    const QRectF &area = rects[kParagraphArea];
    // Default stops end at the right indent's mark or the area's edge, whichever comes first.
    const double limit = std::min(area.right(), rects[kRightIndent].x());
    const int32_t rightIndentAt = right - valueOf(paragraph, "indent_r");
    const QRectF defaults = rects[kTabBand];
    // EMU to view x, at 12700 EMU a point: 914400 is 72 points, which at zoom 1.5 lies 108 right
    // of the area's start.
    const auto x = [&](int32_t p) { return double(float(p) / 12700.0f) * m_zoomValue + area.x(); };
    // The explicit positions are passed along with the indents, so this has to follow the loop
    // that collects them. The test also rejects a stop that falls exactly on the right indent.
    const std::vector<int32_t> stops =
        DefaultTabStops(tabWidth, valueOf(paragraph, "indent_l"), valueOf(paragraph, "indent1"), positions,
                        [&](int32_t p) { return x(p) < limit && p != rightIndentAt; });
    for (int32_t p : stops)
        drawMark(painter, kMarkDefaultTab, path, false, QRectF(x(p) - 3, defaults.y() + 1, 6, 4));
}

QString LBRulerView::readoutText() const
{
    if (m_currentPosition == kNoReadout)
        return {};
    return reportPercentage() ? FormatMeasureCore(m_currentPosition, 0, true, true, kUnitPercent)
                              : FormatMeasureCore(m_currentPosition, 0, false, true, kUnitCurrent);
}

void LBRulerView::drawReadout(QPainter &painter)
{
    const QString text = readoutText();
    const QFont font = SmallFont();
    const QSizeF size = SizeOfTextInFont(text, font);
    const QRectF bounds(0, 0, width(), height());
    const double h = std::ceil(float(size.height()) + 6);
    const double w = std::max<double>(std::ceil(float(size.width()) + 16), 60);
    const double dragX = m_lastDragPoint.x();
    double x = dragX + 16;
    // The box stands right of the pointer and flips to the left only if it would overrun the view
    // and fits there. In a view 500 wide, a box of 60 at pointer 450 would need 542, so it moves
    // to x = 374.
    if (x + w + 16 > bounds.right() && w + 32 < dragX)
        x = dragX - w - 16;
    const QRectF box = QRectF(x, bounds.y() + std::rint((bounds.height() - h) / 2), w, h).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow four points below.
    QColor shadow = g_darkMode ? QColor(Qt::black) : Grey(3);
    // Four translucent boxes, each smaller than the last, overlap, so the shadow is densest in the
    // middle and fades outwards.
    for (int spread = 4; spread >= 1; --spread) {
        shadow.setAlphaF(0.18f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(box.translated(0, 4).adjusted(-spread / 2.0, -spread / 2.0, spread / 2.0, spread / 2.0),
                                spread, spread);
    }
    // The box keeps its pale fill in dark mode too, which is why the text below is always black.
    painter.setBrush(QColor(255, 255, 184));
    painter.setPen(QPen(Grey(g_darkMode ? 5 : 3), 1.0));
    painter.drawRect(box);
    painter.restore();
    DrawCenteredString(painter, text, box, font, QColor(Qt::black), false);
}
