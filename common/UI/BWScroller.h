#pragma once

#include "BWColor.h"

#include <QScrollBar>

// The groove colours of the dark appearance, opaque greys; the text scroll view
// paints its corner square with them too.
inline constexpr BWColor g_grooveEdgeColor{56 / 255.0, 56 / 255.0, 56 / 255.0, 1.0};
inline constexpr BWColor g_grooveFillColor{31 / 255.0, 31 / 255.0, 31 / 255.0, 1.0};
inline constexpr BWColor g_noKnobFillColor{47 / 255.0, 47 / 255.0, 47 / 255.0, 1.0};

// The scroll bar of the text scroll view. In the light appearance the style
// draws it; in the dark one (g_darkMode) it draws a dark groove and a capsule
// knob that lightens while the mouse is over the scroll bar. It is always
// shown: the owner positions it with fractions, as the engine reports them.
class BWScroller : public QScrollBar
{
    Q_OBJECT

public:
    explicit BWScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

    bool horizontal() const { return orientation() == Qt::Horizontal; }
    void setHorizontal(bool horizontal);
    bool highlighted() const { return m_highlighted; }

    // The position as a fraction of the travel (0 to 1) and the knob's share
    // of the groove (0 no knob, 1 the whole groove).
    double doubleValue() const;
    void setDoubleValue(double value);
    double knobProportion() const;
    void setKnobProportion(double proportion);

    // The knob of the dark appearance inside the knob rectangle: a capsule
    // inset 3 points from the groove's sides, 2 in a scroll bar thinner than
    // the style's regular one.
    QPainterPath darkKnobPath(const QRectF &knob) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Left to the owner, which scrolls through the engine.
    void wheelEvent(QWheelEvent *event) override;

private:
    void drawDarkGroove(QPainter &painter, const QRectF &slot) const;
    void drawDarkKnob(QPainter &painter) const;

    bool m_highlighted = false;
};
