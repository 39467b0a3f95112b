#include "FormatPanelControllers/NBPropertyContainerView.h"

#include "bwAppearance.h"
#include "bwKolor.h"
#include "bwQtColor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

NBPropertyContainerView::NBPropertyContainerView(QWidget *parent) : BWView(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The line lies half a point above the scroll view's top edge; without a
// scroll view, half a point above the bottom.
void NBPropertyContainerView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColorFromColor(ColorFromKolor(g_formatPanelBackground.load())));
    const QWidget *scrollView = m_propertyView ? m_propertyView->enclosingScrollView() : nullptr;
    QPointF origin = scrollView ? scrollView->mapTo(this, QPointF(0, 0)) : QPointF(0, height());
    const double y = origin.y() - 0.5;
    painter.setPen(QPen(Qt::lightGray, 1.0));
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}
