#pragma once

#include "BWView.h"

#include <QRectF>
#include <QString>

#include <cstdint>

namespace platform {
struct Notification;
}

// The drawing-tool palette of a notebook window: twelve tool cells in four
// columns and three rows, 1 point apart and 6 points in from the top and
// left. A click on a cell chooses its tool for the window
// ("hfquilo.setDrawingTool" with the tool code); the cell of the tool the
// window's page view uses is highlighted. The palette's width is 15 points
// more than four cells.
class Q4DrawingToolView : public BWView
{
    Q_OBJECT

public:
    // What toolForPoint answers outside every cell.
    static constexpr int32_t kNoToolCell = 12;
    // The cell size the palette is made for.
    static constexpr double kDefaultCellSize = 32;

    explicit Q4DrawingToolView(QWidget *parent = nullptr);
    ~Q4DrawingToolView() override;

    // The cell size: the width less the margins and gaps, over four.
    double cellSize() const;
    // The cell of tool 0 to 11.
    QRectF rectForTool(int32_t tool) const;
    // The tool whose cell holds the point inside its edges; kNoToolCell in
    // the margins, in the gaps between cells and on their edges.
    int32_t toolForPoint(QPointF point) const;
    // The tooltip of a tool; empty for none.
    static QString toolTipForTool(int32_t tool);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The tool the window's page view uses; 0 without one.
    int32_t toolInUse() const;
    // The window controller's notice object; null outside a notebook window.
    void *windowObject() const;
    void toolChanged(const platform::Notification &notice);
};
