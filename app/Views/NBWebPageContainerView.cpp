/*
 * Paints the surroundings of one content widget: a gradient strip above it, a thin frame around it
 * and, while it is hidden, a failure message in its place. It learns of showing and hiding through
 * an event filter on that widget, so whoever hides the page needs no call here. The strip's height
 * follows from the content's geometry, which the owner sets.
 */
#include "Views/NBWebPageContainerView.h"

#include "bwKernelGraphics.h"
#include "bwKolor.h"
#include "bwQtColor.h"
#include "bwSpecialtyDrawing.h"
#include "bwTextDrawing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {

constexpr double kFailureFontSize = 24;

} // namespace

NBWebPageContainerView::NBWebPageContainerView(QWidget *parent) : QWidget(parent)
{
    // Qt doesn't clear the background first, so paintEvent() and the content widget must cover the
    // whole area between them.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

// The former content is only released, neither deleted nor taken from its parent; that is left to
// the caller. The new one becomes a child.
void NBWebPageContainerView::setContentView(QWidget *view)
{
    if (m_contentView)
        m_contentView->removeEventFilter(this);
    m_contentView = view;
    if (view) {
        view->setParent(this);
        // Shown or hidden, the page's place is drawn anew.
        view->installEventFilter(this);
    }
    update();
}

bool NBWebPageContainerView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_contentView && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        update();
    // The event is only observed; it still reaches the content widget unless the base class stops
    // it.
    return QWidget::eventFilter(watched, event);
}

void NBWebPageContainerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor frameColor = QColorFromColor(GrayColor(3));
    const QRectF content = m_contentView ? QRectF(m_contentView->geometry()) : QRectF();
    const QRectF bounds = rect();
    // With bounds 300 high and content 276 high the strip gets the remaining 24. Without content
    // its height is 0, so the strip fills everything.
    DrawGradientBottomBar(painter, QRectF(0, 0, bounds.width(), bounds.height() - content.height()));
    // This asks about the page's own state: a page whose window or parent is hidden doesn't count
    // as failed.
    if (m_contentView && m_contentView->isHidden()) {
        painter.fillRect(content, Qt::white);
        QFont font = g_systemFont ? *g_systemFont : QApplication::font();
        font.setPointSizeF(kFailureFontSize);
        DrawCenteredString(painter, tr("Web page failed to load"), content, font, frameColor, true);
    }
    painter.setPen(QPen(frameColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(content.adjusted(0.5, 0.5, -0.5, -0.5));
}
