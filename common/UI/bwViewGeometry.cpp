#include "bwViewGeometry.h"

#include <QWidget>

QPointF convertPointToScreen(const QWidget *view, QPointF point)
{
    if (!view || !view->window()->windowHandle())
        return QPointF(0, 0);
    return view->mapToGlobal(point);
}
