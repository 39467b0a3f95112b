#include "Views/NBPageOverlayView.h"

#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include "bwKernelGraphics.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Redraws of the label reach this far beyond it, for its frame's antialiasing.
constexpr double kInvalidationMargin = 8;
constexpr double kLabelExtraHeight = 6;
const QColor kLabelFill = QColor(255, 255, 198);
const QColor kMarqueeColor = QColor(90, 90, 90);
const QColor kMarqueeFill = QColor(0, 0, 0, 20);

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

} // namespace

NBPageOverlayView::NBPageOverlayView(NBPageView &pageView) : QWidget(&pageView), m_pageView(pageView)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The overlay grows with every scroll down: only what it newly covers
    // is drawn again, not the whole screen.
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::NoFocus);
}

void NBPageOverlayView::setLabel(const QString &label, const QRectF &rect)
{
    invalidateLabel();
    m_label = label;
    m_labelAnchor = rect;
    invalidateLabel();
}

QRectF NBPageOverlayView::labelRect() const
{
    if (m_label.isEmpty())
        return QRectF();
    const QSizeF text = SizeOfLines(QStringLiteral("  %1  ").arg(m_label), LabelFont(), *this);
    const double height = text.height() + kLabelExtraHeight;
    const double width = std::ceil(text.width());
    const double y = std::max(m_labelAnchor.y() - height, 0.0);
    const double x = m_labelAnchor.x() + std::floor((m_labelAnchor.width() - width) / 2);
    return QRectF(x, y, width, height);
}

void NBPageOverlayView::invalidateLabel()
{
    const QRectF rect = labelRect();
    if (!rect.isEmpty()) {
        const QRectF grown = rect.adjusted(-kInvalidationMargin, -kInvalidationMargin, kInvalidationMargin,
                                           kInvalidationMargin);
        update(DeviceRectForPageRect(grown, m_pageView.zoomValue()));
    }
}

void NBPageOverlayView::setHighlight(const QRectF &rect)
{
    const double zoom = m_pageView.zoomValue();
    const double margin = kInvalidationMargin / zoom;
    for (const QRectF &area : {m_highlight, rect}) {
        if (!area.isNull())
            update(DeviceRectForPageRect(area.adjusted(-margin, -margin, margin, margin), zoom));
    }
    m_highlight = rect;
}

void NBPageOverlayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double zoom = m_pageView.zoomValue();
    painter.scale(zoom, zoom);
    if (!m_highlight.isNull()) {
        painter.setPen(QPen(kMarqueeColor, 1 / zoom));
        painter.setBrush(kMarqueeFill);
        painter.drawRect(m_highlight);
    }
    if (const QRectF caret = m_pageView.insertionPointDrawRect(); !caret.isEmpty())
        painter.fillRect(caret, Qt::black);
    m_pageView.drawFocusRing(painter);
    const QRectF rect = labelRect();
    if (rect.isEmpty())
        return;
    painter.fillRect(rect, kLabelFill);
    painter.setPen(QPen(Qt::gray, 1 / zoom));
    painter.drawRect(rect.adjusted(0.5 / zoom, 0.5 / zoom, -0.5 / zoom, -0.5 / zoom));
    painter.setPen(Qt::black);
    painter.setFont(LabelFont());
    painter.drawText(rect, Qt::AlignCenter, m_label);
}
