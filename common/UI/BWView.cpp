#include "BWView.h"

#include "bwAppearance.h"
#include "bwQtColor.h"

#include <QPainter>

BWView::BWView(QWidget *parent) : QWidget(parent) {}

BWContainerView::BWContainerView(QWidget *parent) : BWView(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BWContainerView::setBackgroundColor(const std::optional<BWColor> &color)
{
    m_backgroundColor = color;
    update();
}

void BWContainerView::paintEvent(QPaintEvent *)
{
    BWColor fill = m_backgroundColor.value_or(BWColor::clearColor());
    if (fill == BWColor::clearColor())
        fill = ColorFromKolor(g_formatPanelBackground.load());
    QPainter painter(this);
    painter.fillRect(rect(), QColorFromColor(fill));
}
