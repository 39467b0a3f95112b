#include "draw/drawPrimitives.h"

#include "bwQtColor.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

bool IsWhole(double zoom)
{
    return zoom == std::floor(zoom);
}

}  // namespace

QColor QColorFromKolor(Kolor kolor)
{
    return QColorFromColor(ColorFromKolor(kolor));
}

double SnapOrigin(double v, double zoom)
{
    if (zoom <= 0 || IsWhole(zoom))
        return v;
    double snapped = std::rint(v * zoom) / zoom;
    if (snapped > v)
        snapped -= 1.0 / zoom;
    return snapped;
}

double SnapExtent(double e, double zoom)
{
    if (zoom <= 0 || IsWhole(zoom))
        return e;
    double snapped = std::rint(e * zoom) / zoom;
    if (snapped < e)
        snapped += 1.0 / zoom;
    return snapped;
}

QRectF IntegralRect(const QRectF &r)
{
    if (!(r.width() > 0) || !(r.height() > 0))
        return QRectF();
    const double left = std::floor(r.left());
    const double top = std::floor(r.top());
    return QRectF(left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top);
}

void _DrawLineCore(QPainter *painter, Kolor kolor, const double *dashes, int count, float x0, float y0,
                   float x1, float y1, float lineWidth)
{
    if (!painter)
        return;
    QPointF from(x0, y0);
    QPointF to(x1, y1);
    if (x0 == x1) {
        from.rx() += lineWidth / 2.0;
        to.rx() += lineWidth / 2.0;
    } else if (y0 == y1) {
        from.ry() += lineWidth / 2.0;
        to.ry() += lineWidth / 2.0;
    }
    QPen pen(QColorFromKolor(kolor), lineWidth, Qt::SolidLine, Qt::FlatCap);
    if (dashes && count > 0 && lineWidth > 0) {
        // Qt counts dashes in pen widths; an odd pattern repeats once more so
        // that on and off keep alternating.
        QList<qreal> pattern;
        const int total = count % 2 ? count * 2 : count;
        for (int i = 0; i < total; ++i)
            pattern.append(dashes[i % count] / lineWidth);
        pen.setDashPattern(pattern);
        pen.setDashOffset(0);
    }
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(from, to);
    painter->restore();
}

void DrawSpecialUnderline(QPainter *painter, Kolor kolor, float x0, float x1, float y, float zoom)
{
    const double width = 2.0 / zoom;
    const double dashes[2] = {1.5 * width, width};
    _DrawLineCore(painter, kolor, dashes, 2, x0, y, x1, y, static_cast<float>(width));
}

void DrawInsertionPoint(QPainter *painter, Kolor kolor, float zoom, const QRectF &rect)
{
    if (!painter)
        return;
    const double pixel = 1.0 / zoom;
    const Kolor inverted(kolor.value() ^ 0xFFFFFFu);
    painter->fillRect(rect, QColorFromKolor(kolor));
    const QColor edge = QColorFromKolor(inverted);
    painter->fillRect(QRectF(rect.x() - pixel, rect.y(), pixel, rect.height()), edge);
    painter->fillRect(QRectF(rect.right(), rect.y(), pixel, rect.height()), edge);
}

void DrawRulerScaleLine(QPainter *painter, double top, double height, float x, float width)
{
    if (!painter)
        return;
    const double cx = x + width / 2.0;
    painter->save();
    painter->setPen(QPen(QColor(0, 122, 255), width, Qt::SolidLine, Qt::FlatCap));
    painter->drawLine(QPointF(cx, top), QPointF(cx, top + height));
    painter->restore();
}

void DrawRectangleCore(QPainter *painter, Kolor frame, Kolor fill, bool integral, float zoom,
                       const QRectF &rect)
{
    if (!painter)
        return;
    const QRectF box = integral ? IntegralRect(rect) : rect;
    if (KolorIsValid(fill))
        painter->fillRect(box, QColorFromKolor(fill));
    if (KolorIsValid(frame)) {
        const double pixel = 1.0 / zoom;
        painter->save();
        painter->setPen(QPen(QColorFromKolor(frame), pixel, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box.adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2));
        painter->restore();
    }
}

void _AddDiamondToPath(QPainterPath *path, QRectF *bounds, double cx, double top, double height)
{
    const double s = std::floor(static_cast<float>(height / 5.0)) + 1.0;
    const double cy = top + height / 2.0;
    if (path) {
        path->moveTo(cx, cy - s);
        path->lineTo(cx + s, cy);
        path->lineTo(cx, cy + s);
        path->lineTo(cx - s, cy);
        path->closeSubpath();
    }
    if (bounds)
        *bounds = QRectF(cx - s, cy - s, 2 * s, 2 * s);
}

void _AddSideLines(QPainterPath *path, bool gap, const QRectF &rect, double columnWidth)
{
    if (!path)
        return;
    float length = std::min(static_cast<float>(columnWidth / 3.0), 144.0f);
    if (gap)
        length -= static_cast<float>(rect.width() / 2.0 + 8.0);
    const float y = std::floor(static_cast<float>(rect.y() + rect.height() / 2.0)) + 0.25f;
    path->moveTo(rect.x() - 8.0, y);
    path->lineTo(rect.x() - 8.0 - length, y);
    path->moveTo(rect.right() + 8.0, y);
    path->lineTo(rect.right() + 8.0 + length, y);
}
