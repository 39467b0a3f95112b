/*
 * Draws the passing marks above a page and keeps their redraws small. Each setter marks the old
 * area for redrawing, stores the new value, lets showWhileDrawing show or hide the widget, then
 * marks the new area; that order matters, because both the areas and the visibility are worked out
 * from the stored fields. paintEvent scales the painter to the zoom and hands over to
 * drawHighlight, which picks one mark by the highlight's shape and type and adds the label.
 * Setting the type or the two-headed flag redraws nothing by itself, so set them before the
 * highlight.
 */
#include "Views/NBPageOverlayView.h"

#include "Controllers/NBPrefController.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include "NotificationCenter.h"
#include "bwKernelGraphics.h"
#include "bwLog.h"
#include "draw/drawPrimitives.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Redraws of the highlight and the label reach this far beyond them.
constexpr double kInvalidationMargin = 8;
constexpr double kLabelExtraHeight = 6;
// The guide line is redrawn as a strip this wide around it.
constexpr double kGuideStrip = 4;
// Half the shaft of an arrow at actual size.
constexpr double kArrowHalfShaft = 36;
const QColor kLabelFill(255, 255, 198);
// Alpha 77 of 255 covers about 30 percent, so the page shows through the highlight; the dimming's
// 64 covers about 25 percent.
const QColor kHighlightColor(123, 159, 255, 77);
const QColor kOutlineColor(38, 38, 255, 77);
const QColor kDimColor(0, 0, 0, 64);

// Measuring and drawing the label both take the font from here; with different fonts the text
// would no longer fit the rectangle labelRect works out.
QFont LabelFont()
{
    return g_smallSystemFont ? *g_smallSystemFont : QApplication::font();
}

// The size of a text of one or more lines as the widget draws it (in page
// points: the drawing is scaled to the zoom, the text with it).
QSizeF SizeOfLines(const QString &text, const QFont &font, const QWidget &widget)
{
    const QFontMetricsF metrics(font, &widget);
    QSizeF size(0, 0);
    for (const QString &line : text.split(QLatin1Char('\n')))
        size = QSizeF(std::max(size.width(), metrics.horizontalAdvance(line)), size.height() + metrics.height());
    return size;
}

// Narrowing to float first absorbs tiny errors of earlier arithmetic: 11.9999999999 becomes 12 as
// a float and stays 12, where flooring the double would give 11.
double FloorF(double value)
{
    return std::floor(float(value));
}

// True for the types whose arrow runs sideways; it is the two edges the arrow runs between that
// are vertical.
bool IsVertical(int32_t type)
{
    return type == kOverlayRightMargin || type == kOverlayLeftMargin;
}

} // namespace

NBPageOverlayView::NBPageOverlayView(NBPageView &pageView) : QWidget(&pageView), m_pageView(pageView)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The overlay grows with every scroll down: only what it newly covers
    // is drawn again, not the whole screen.
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps the overlay hidden when its parent is shown, and gives
    // showWhileDrawing the isHidden() state it compares with.
    hide();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("hfquilo.dimPage"), nullptr, [this](const platform::Notification &notice) {
            setDimPage(notice.userInfo.value(QStringLiteral("dim")).toBool());
        });
}

NBPageOverlayView::~NBPageOverlayView()
{
    // The observer's callback captures this, so it must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void NBPageOverlayView::invalidate(const QRectF &rect)
{
    // update() only schedules a paint, so the old and new areas of one change are drawn together.
    // It has no effect on a hidden widget, so setters show the overlay before they mark the new
    // area.
    update(DeviceRectForPageRect(rect, m_pageView.zoomValue()));
}

void NBPageOverlayView::setLabel(const QString &label, const QRectF &rect)
{
    // labelRect reads the stored text and anchor, so the old label's area must be marked before
    // either is overwritten.
    invalidateLabel();
    m_label = label;
    m_labelAnchor = rect;
    showWhileDrawing();
    invalidateLabel();
}

QRectF NBPageOverlayView::labelRect() const
{
    if (m_label.isEmpty())
        return QRectF();
    // In a label of several lines the leading spaces widen the first line and the trailing ones
    // the last.
    const QSizeF text = SizeOfLines(QStringLiteral("  %1  ").arg(m_label), LabelFont(), *this);
    const double height = text.height() + kLabelExtraHeight;
    const double width = std::ceil(text.width());
    const double y = std::max(m_labelAnchor.y() - height, 0.0);
    // An anchor at x 100, 200 wide, with a label 60 wide gives 100 + floor(140 / 2) = 170. A label
    // wider than its anchor makes the difference negative and sticks out on both sides.
    const double x = m_labelAnchor.x() + std::floor((m_labelAnchor.width() - width) / 2);
    return QRectF(x, y, width, height);
}

void NBPageOverlayView::invalidateLabel()
{
    const QRectF rect = labelRect();
    if (!rect.isEmpty())
        invalidate(rect.adjusted(-kInvalidationMargin, -kInvalidationMargin, kInvalidationMargin, kInvalidationMargin));
}

void NBPageOverlayView::setHighlight(const QRectF &rect)
{
    const auto grown = [](const QRectF &area) {
        return area.adjusted(-kInvalidationMargin, -kInvalidationMargin, kInvalidationMargin, kInvalidationMargin);
    };
    // isNull rather than isEmpty: a tracking line has one length of 0 and so counts as empty, but
    // it still has to be redrawn.
    if (!m_highlight.isNull())
        invalidate(grown(m_highlight));
    // Lengths round to the nearest whole point, so that a line (one length
    // 0) stays a line.
    m_highlight = QRectF(FloorF(rect.x()), FloorF(rect.y()), FloorF(rect.width() + 0.5), FloorF(rect.height() + 0.5));
    // A null rectangle can still carry an origin; storing a default one leaves the same state as
    // clearHighlight.
    if (rect.isNull())
        m_highlight = QRectF();
    showWhileDrawing();
    if (!m_highlight.isNull())
        invalidate(grown(m_highlight));
}

void NBPageOverlayView::clearHighlight()
{
    // Only a highlight without width and height returns here; a line still goes through. The
    // overlay type and the arrow flag stay as they were.
    if (m_highlight.width() == 0 && m_highlight.height() == 0)
        return;
    invalidate(m_highlight.adjusted(-kInvalidationMargin, -kInvalidationMargin, kInvalidationMargin,
                                    kInvalidationMargin));
    m_highlight = QRectF();
    showWhileDrawing();
}

void NBPageOverlayView::setRulePosition(double x)
{
    const double zoom = m_pageView.zoomValue();
    const double height = this->height() / zoom;
    invalidate(QRectF(m_rulePosition - kGuideStrip / 2, 0, kGuideStrip, height));
    // At zoom 2, with the visible area starting at 30, an x of 100 is stored as 100 / 2 + 30 = 80.
    // Zero and negative values are stored unscaled, since the sign alone says that there is no
    // line.
    m_rulePosition = x > 0 ? x / zoom + m_pageView.visibleArea().x() : x;
    showWhileDrawing();
    invalidate(QRectF(m_rulePosition - kGuideStrip / 2, 0, kGuideStrip, height));
}

void NBPageOverlayView::setDimPage(bool dim)
{
    if (dim == m_dimPage)
        return;
    m_dimPage = dim;
    showWhileDrawing();
    // Drawn at once, the page lit again as well as dimmed.
    if (isHidden()) {
        // If the dimming was all the overlay showed, it is hidden by now and cannot repaint its
        // own area. The page view does it instead; geometry() is already in the coordinates of
        // that parent.
        m_pageView.repaint(geometry());
        return;
    }
    // A newly shown overlay's own redraw, posted for later, is drawn now
    // with this one, not a second time.
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateLater);
    repaint();
}

void NBPageOverlayView::showWhileDrawing()
{
    // Fields must be up to date before this runs. A highlight with one length of 0 is not null and
    // so keeps the overlay shown.
    const bool drawing = !m_highlight.isNull() || m_rulePosition > 0 || !m_label.isEmpty() || m_dimPage ||
                         !m_pageView.insertionRect().isEmpty() || m_pageView.externalDragging();
    // Hidden, not invisible: the page view itself may not show yet.
    if (drawing == isHidden())
        setVisible(drawing);
}

void NBPageOverlayView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!PaintingToScreen(painter))
        return;
    const double zoom = m_pageView.zoomValue();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are page points, and 1 / zoom is one screen pixel: 0.5 points at
    // zoom 2.
    painter.scale(zoom, zoom);
    // The highlight, guide line, insertion point and label show only in the active window of the
    // active application; the dimming and the focus ring do not depend on this.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && window() == QApplication::activeWindow())
        drawHighlight(painter, zoom);
    if (m_dimPage) {
        // The event's rectangle is in widget pixels and has to be divided by the zoom to match the
        // scaled painter: at zoom 2, (100, 40, 60, 20) becomes (50, 20, 30, 10).
        const QRectF device(event->rect());
        painter.fillRect(QRectF(device.topLeft() / zoom, device.size() / zoom), kDimColor);
    }
    m_pageView.drawFocusRing(painter);
}

// The branches exclude each other: a highlight with an area comes first, then a tracking line,
// then the ruler's line, and the insertion point only when none of these applies. The label is
// drawn in every case.
void NBPageOverlayView::drawHighlight(QPainter &painter, double zoom)
{
    const QRectF &area = m_highlight;
    if (area.width() != 0 && area.height() != 0) {
        if (m_overlayType == kOverlayMarquee) {
            painter.fillRect(area, kHighlightColor);
            painter.setPen(QPen(kOutlineColor, 1));
            painter.setBrush(Qt::NoBrush);
            // The 1 point pen is centred on its path, so the inset of 0.5 keeps the outline inside
            // the highlight.
            painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
        } else if (const std::optional<QPainterPath> path = arrowPath(zoom)) {
            drawArrow(painter, *path, zoom);
        }
    } else if (m_overlayType == kOverlayGuideLine && (area.width() != 0 || area.height() != 0)) {
        drawTrackingLine(painter, zoom);
    } else if (m_rulePosition > 0) {
        const QRectF bounds(0, 0, width() / zoom, height() / zoom);
        DrawRulerScaleLine(&painter, bounds.y(), bounds.height(), float(m_rulePosition), float(1 / zoom));
    } else {
        drawInsertionPoint(painter);
    }
    drawLabel(painter, zoom);
}

std::optional<QPainterPath> NBPageOverlayView::arrowPath(double zoom) const
{
    const int32_t type = m_overlayType;
    if (type == kOverlayGuideLine || type == kOverlayMarquee)
        return std::nullopt;
    BW_ASSERT(type >= kOverlaySpaceBelow && type <= kOverlaySpaceInGap, "Unknown arrow direction",
              return std::nullopt);
    const QRectF &area = m_highlight;
    const bool alongY = type == kOverlaySpaceBelow || type == kOverlaySpaceInGap;
    const double length = alongY ? area.height() : area.width();
    // Dividing by the zoom keeps the shaft about as wide on screen at every zoom: 36 points at
    // zoom 1, 18 at zoom 2.
    const double a = FloorF(kArrowHalfShaft / zoom);
    const double head = FloorF(length * (m_twoHeadedArrow ? 0.4 : 0.5));
    QPainterPath path;
    // The arrow is built with its tip at the origin, pointing up, its body running towards
    // positive y. At zoom 1 and length 100, a single head widens to 72 either side at y 50 and the
    // shaft goes on to 100; with two heads they take 0 to 40 and 60 to 100.
    path.moveTo(0, 0);
    path.lineTo(2 * a, head);
    path.lineTo(a, head);
    if (m_twoHeadedArrow) {
        path.lineTo(a, length - head);
        path.lineTo(2 * a, length - head);
        path.lineTo(0, length);
        path.lineTo(-2 * a, length - head);
        path.lineTo(-a, length - head);
    } else {
        path.lineTo(a, length);
        path.lineTo(-a, length);
    }
    path.lineTo(-a, head);
    path.lineTo(-2 * a, head);
    path.closeSubpath();
    // The rotation applies to the path first, then the translation puts the tip on the middle of
    // one edge. 180 degrees turns the tip down, 270 left and 90 right; the default case needs no
    // turn.
    QTransform place;
    switch (type) {
    case kOverlaySpaceBelow:
        place.translate(area.x() + std::floor(area.width() / 2), area.y() + area.height());
        place.rotate(180);
        break;
    case kOverlayRightMargin:
        place.translate(area.x(), area.y() + std::floor(area.height() / 2));
        place.rotate(270);
        break;
    case kOverlayLeftMargin:
        place.translate(area.x() + area.width(), area.y() + std::floor(area.height() / 2));
        place.rotate(90);
        break;
    default:
        place.translate(area.x() + std::floor(area.width() / 2), area.y());
        break;
    }
    return place.map(path);
}

void NBPageOverlayView::drawArrow(QPainter &painter, const QPainterPath &path, double zoom)
{
    const double width = 1 / zoom;
    const QPen outline(kOutlineColor, width, Qt::SolidLine, Qt::FlatCap);
    painter.fillPath(path, kHighlightColor);
    painter.strokePath(path, outline);
    // The two edges of the highlight the arrow runs between.
    const QRectF &area = m_highlight;
    // Each line lies half its width before the edge, so it fills one whole pixel: at zoom 2, an
    // edge at 10 gets a line covering 9.5 to 10.
    const double half = width / 2;
    painter.setPen(outline);
    if (IsVertical(m_overlayType)) {
        painter.drawLine(QPointF(area.x() - half, area.y()), QPointF(area.x() - half, area.bottom()));
        painter.drawLine(QPointF(area.right() - half, area.y()), QPointF(area.right() - half, area.bottom()));
    } else {
        painter.drawLine(QPointF(area.x(), area.y() - half), QPointF(area.right(), area.y() - half));
        painter.drawLine(QPointF(area.x(), area.bottom() - half), QPointF(area.right(), area.bottom() - half));
    }
}

void NBPageOverlayView::drawTrackingLine(QPainter &painter, double zoom)
{
    const double d = 1 / zoom;
    const QRectF &area = m_highlight;
    // drawHighlight calls this only when exactly one of the two lengths is 0, so a height of 0
    // settles the direction.
    const bool horizontal = area.height() == 0;
    // Two highlight-coloured lines with the outline-coloured one between them.
    const auto line = [&](double offset, const QColor &color) {
        painter.setPen(QPen(color, d, Qt::SolidLine, Qt::FlatCap));
        if (horizontal)
            painter.drawLine(QPointF(area.x(), area.y() + offset), QPointF(area.right(), area.y() + offset));
        else
            painter.drawLine(QPointF(area.x() + offset, area.y()), QPointF(area.x() + offset, area.bottom()));
    };
    // The offsets are line centres, one pixel apart, so the three lines touch without overlapping:
    // at zoom 1 and y 20 they cover 18 to 19, 20 to 21 and, in the outline colour, 19 to 20.
    line(-1.5 * d, kHighlightColor);
    line(0.5 * d, kHighlightColor);
    line(-0.5 * d, kOutlineColor);
}

void NBPageOverlayView::drawInsertionPoint(QPainter &painter)
{
    QRectF caret = m_pageView.insertionPointDrawRect();
    if (caret.isEmpty())
        return;
    // Taken before the caret is widened, so the white sides keep the normal width. A caret at 100
    // with width 1 is black from 100 to 101; the thick one runs from 99 to 102, with white at 98
    // to 99 and 102 to 103.
    const double w = caret.width();
    if (NBPrefController::sharedInstance().thickInsertionPoint())
        caret.adjust(-w, 0, w, 0);
    painter.fillRect(caret, Qt::black);
    painter.fillRect(QRectF(caret.x() - w, caret.y(), w, caret.height()), Qt::white);
    painter.fillRect(QRectF(caret.right(), caret.y(), w, caret.height()), Qt::white);
}

void NBPageOverlayView::drawLabel(QPainter &painter, double zoom)
{
    const QRectF rect = labelRect();
    if (rect.isEmpty())
        return;
    const double pixel = 1 / zoom;
    painter.fillRect(rect, kLabelFill);
    painter.setPen(QPen(Qt::gray, pixel));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2));
    painter.setPen(Qt::black);
    painter.setFont(LabelFont());
    // The text is drawn without the padding spaces; centring it in the padded rectangle leaves the
    // room at both sides.
    painter.drawText(rect, Qt::AlignCenter, m_label);
}

QMenu *NBPageOverlayView::menuForEvent(QContextMenuEvent *event)
{
    // The page view expects positions in its own coordinates, so the event is rebuilt with a
    // mapped one. The new event lives only for the length of this call.
    QContextMenuEvent onPage(event->reason(), mapTo(&m_pageView, event->pos()), event->globalPos(),
                             event->modifiers());
    return m_pageView.menuForEvent(&onPage);
}

void NBPageOverlayView::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, so the menu has to outlive this call; the overlay does not delete
    // it.
    if (QMenu *menu = menuForEvent(event))
        menu->popup(event->globalPos());
}
