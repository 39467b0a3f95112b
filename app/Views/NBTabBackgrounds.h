#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>

#include <functional>
#include <vector>

class QPainter;

// The backgrounds of the coloured look's tabs (a rounded outline filled with a
// gradient and stroked), drawn once for each look and kept as images: a frame
// shows the same few over and over, and filling and stroking an antialiased
// path is most of what such a tab costs. An image holds the background at its
// place within a device pixel, so that it lands on the pixels the painter
// would have drawn. A painter that scales or turns, or draws at more than one
// device pixel a point, draws directly.
class NBTabBackgrounds
{
public:
    // Everything a background's pixels depend on besides its place.
    struct Look {
        QSizeF size;
        QRgb from = 0;  // a plain fill has both colours the same
        QRgb to = 0;
        QRgb outline = 0;
        double outlineWidth = 0;
        bool openRightEnd = false;
        bool operator==(const Look &other) const = default;
    };
    // Draws the background of the look into the rectangle (of the look's size).
    using Painting = std::function<void(QPainter &painter, const QRectF &rect)>;

    void draw(QPainter &painter, const QRectF &rect, const Look &look, const Painting &paint);
    // Forgets every image.
    void clear() { m_kept.clear(); }

private:
    struct Kept {
        Look look;
        QPointF offset;  // of the rectangle's corner within its device pixel
        QImage image;
    };

    std::vector<Kept> m_kept;
};
