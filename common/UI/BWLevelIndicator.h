#pragma once

#include "BWView.h"

class QPainter;

// A meter of 14 segments (the input level of an audio recording): the level
// fills it from the left, green below 10, yellow below 13 and red from there;
// the empty part shows its segment boundaries. Takes no keyboard focus.
class BWLevelIndicator : public BWView
{
    Q_OBJECT

public:
    explicit BWLevelIndicator(QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Stores the level (0 to 14) and redraws only when it changed.
    void updateValue(double value);

    // Draws a meter at the level into the rectangle; a level outside 0 to 14
    // (or none at all, NaN) draws as the nearer end. The caller chooses the
    // painter's antialiasing.
    static void drawMeter(QPainter &painter, const QRectF &bounds, double level);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0.0;
};
