#pragma once

#include <QPointF>

class QWidget;

// A point in the view's coordinates converted to the screen's (through its
// window); (0, 0) when the view is not in a window on screen yet.
QPointF convertPointToScreen(const QWidget *view, QPointF point);
