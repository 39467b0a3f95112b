#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>

class QTimer;

// The scroll bar of a PDF note's scroll area: always shown, a light slot with a
// border line on its inner edge and a capsule knob that darkens while the mouse
// rests over the scroll bar (polled, so that leaving is noticed even when no
// event says so).
class NBScroller : public QScrollBar
{
    Q_OBJECT

public:
    enum class ControlSize { regular, small };

    NBScroller(Qt::Orientation orientation, ControlSize size, QWidget *parent = nullptr);
    ~NBScroller() override;

    ControlSize controlSize() const { return m_controlSize; }
    // How thick a scroll bar of the small size is, in points.
    static constexpr int kSmallThickness = 11;
    // The small size is kSmallThickness thick; the regular one the style's.
    QSize sizeHint() const override;

    // The knob within the knob rectangle: a capsule whose round ends have the
    // radius (knob thickness − 1) / 2 less an inset of 2 (1 while the mouse is
    // over the scroll bar), one more in the regular size.
    struct Knob
    {
        double radius;
        QPointF firstCentre;
        QPointF lastCentre;
    };
    static Knob knobShape(const QRectF &knobRect, Qt::Orientation orientation, ControlSize size, bool mouseInside);
    static QPainterPath knobPath(const Knob &knob);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool mouseInside() const;
    void drawKnobSlot(QPainter &painter, QRectF slot) const;
    void drawKnob(QPainter &painter);
    void hoverTimerFired();
    void stopHoverTimer();

    ControlSize m_controlSize;
    QPointer<QTimer> m_hoverTimer;
};
