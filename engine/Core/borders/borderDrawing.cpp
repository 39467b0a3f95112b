#include "borders/borderDrawing.h"

#include "bwQtColor.h"
#include "draw/drawPrimitives.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The double-border forms 1 to 37: polylines joined by ">", separated by ";"
// ("rectangle" x0..x1 x y0..y1 for a closed one), then "|" and the background.
// An edge letter with a number is that edge plus the number of line widths.
const char *const kDoubleForms[] = {
    /* 1 */ "(L-0.5,T)>(L-0.5,B);(L-2.5,T)>(L-2.5,B)|L-3..RxT..B",
    /* 2 */ "(R+0.5,T)>(R+0.5,B);(R+2.5,T)>(R+2.5,B)|L..R+3xT..B",
    /* 3 */ "(L,T-0.5)>(R,T-0.5);(L,T-2.5)>(R,T-2.5)|L..RxT-3..B",
    /* 4 */ "(L,B+0.5)>(R,B+0.5);(L,B+2.5)>(R,B+2.5)|L..RxT..B+3",
    /* 5 */ "(L-0.5,B)>(L-0.5,T-0.5)>(R,T-0.5);(L-2.5,B)>(L-2.5,T-2.5)>(R,T-2.5)|L-3..RxT-3..B",
    /* 6 */ "(L,T-0.5)>(R+0.5,T-0.5)>(R+0.5,B);(L,T-2.5)>(R+2.5,T-2.5)>(R+2.5,B)|L..R+3xT-3..B",
    /* 7 */ "(L-0.5,T)>(L-0.5,B+0.5)>(R,B+0.5);(L-2.5,T)>(L-2.5,B+2.5)>(R,B+2.5)|L-3..RxT..B+3",
    /* 8 */ "(L,B+0.5)>(R+0.5,B+0.5)>(R+0.5,T);(L,B+2.5)>(R+2.5,B+2.5)>(R+2.5,T)|L..R+3xT..B+3",
    /* 9 */ "(L-0.5,B)>(L-0.5,T-0.5)>(R,T-0.5);(L-3,T-2.5)>(L-2,T-2.5);(L-1,T-2.5)>(R,T-2.5);(L-2.5,T-1)>(L-2.5,B)|L-3..RxT-3..B",
    /* 10 */ "(L-0.5,B)>(L-0.5,T-0.5)>(R,T-0.5);(L-3,T-2.5)>(R,T-2.5);(L-2.5,T-1)>(L-2.5,B)|L-3..RxT-3..B",
    /* 11 */ "(L-0.5,B)>(L-0.5,T-0.5)>(R+0.5,T-0.5)>(R+0.5,B);(L-3,T-2.5)>(R+2.5,T-2.5)>(R+2.5,B);(L-2.5,T-1)>(L-2.5,B)|L-3..R+3xT-3..B",
    /* 12 */ "(L-0.5,B)>(L-0.5,T-0.5)>(R,T-0.5);(L-1,T-2.5)>(R,T-2.5);(L-2.5,T-3)>(L-2.5,B)|L-3..RxT-3..B",
    /* 13 */ "(L-0.5,B)>(L-0.5,T-0.5)>(R+0.5,T-0.5)>(R+0.5,B);(L-3,T-2.5)>(L-2,T-2.5);(L-1,T-2.5)>(R+1,T-2.5);(L-2.5,T-1)>(L-2.5,B);(R+2.5,T-3)>(R+2.5,B)|L-3..R+3xT-3..B",
    /* 14 */ "(R,T-0.5)>(L-0.5,T-0.5)>(L-0.5,B+0.5)>(R,B+0.5);(L-1,T-2.5)>(R,T-2.5);(L-2.5,T-3)>(L-2.5,B+2.5)>(R,B+2.5)|L-3..RxT-3..B+3",
    /* 15 */ "(R,T-0.5)>(L-0.5,T-0.5)>(L-0.5,B+0.5)>(R,B+0.5);(L-3,T-2.5)>(L-2,T-2.5);(L-1,T-2.5)>(R,T-2.5);(L-3,B+2.5)>(R,B+2.5);(L-2.5,T-1)>(L-2.5,B+1)|L-3..RxT-3..B+3",
    /* 16 */ "(L-3,T-2.5)>(L-2,T-2.5);(L-1,T-2.5)>(R+1,T-2.5);(L-3,B+2.5)>(R+2.5,B+2.5)>(R+2.5,T-3);(L-2.5,T-1)>(L-2.5,B+1);rectangleL-0.5..R+0.5xT-0.5..B+0.5|L-3..R+3xT-3..B+3",
    /* 17 */ "(L,T-0.5)>(R+0.5,T-0.5)>(R+0.5,B);(L,T-2.5)>(R+1,T-2.5);(R+2.5,T-3)>(R+2.5,B)|L..R+3xT-3..B",
    /* 18 */ "(L-0.5,T)>(L-0.5,B+0.5)>(R,B+0.5);(L-2.5,T)>(L-2.5,B+1);(L-3,B+2.5)>(R,B+2.5)|L-3..RxT..B+3",
    /* 19 */ "(L-2.5,T-3)>(L-2.5,T-0.5)>(R,T-0.5);(L-1,T-2.5)>(R,T-2.5)|L-3..RxT-3..B",
    /* 20 */ "(L-0.5,B)>(L-0.5,T-0.5)>(R+2.5,T-0.5)>(R+2.5,T-3);(L-3,T-2.5)>(L-2,T-2.5);(L-1,T-2.5)>(R+1,T-2.5);(L-2.5,T-1)>(L-2.5,B)|L-3..R+3xT-3..B",
    /* 21 */ "rectangleL-0.5..R+0.5xT-0.5..B+0.5;rectangleL-2.5..R+2.5xT-2.5..B+2.5|L-3..R+3xT-3..B+3",
    /* 22 */ "(R,T-0.5)>(L-0.5,T-0.5)>(L-0.5,B+0.5)>(R,B+0.5);(R,T-2.5)>(L-2.5,T-2.5)>(L-2.5,B+2.5)>(R,B+2.5)|L-3..RxT-3..B+3",
    /* 23 */ "(L,T-0.5)>(R+0.5,T-0.5)>(R+0.5,B+0.5)>(L,B+0.5);(L,T-2.5)>(R+2.5,T-2.5)>(R+2.5,B+2.5)>(L,B+2.5)|L..R+3xT-3..B+3",
    /* 24 */ "(L-3,T-2.5)>(R+2.5,T-2.5)>(R+2.5,B+2.5)>(L-3,B+2.5);(L-2.5,T-1)>(L-2.5,B+1);rectangleL-0.5..R+0.5xT-0.5..B+0.5|L-3..R+3xT-3..B+3",
    /* 25 */ "(L,T-0.5)>(R,T-0.5);(L,B+0.5)>(R,B+0.5);(L,T-2.5)>(R,T-2.5);(L,B+2.5)>(R,B+2.5)|L..RxT-3..B+3",
    /* 26 */ "(R,T-0.5)>(L-0.5,T-0.5)>(L-0.5,B+0.5)>(R,B+0.5);(L-3,T-2.5)>(R,T-2.5);(L-3,B+2.5)>(R,B+2.5);(L-2.5,T-1)>(L-2.5,B+1)|L-3..RxT-3..B+3",
    /* 27 */ "(L-0.5,B)>(L-0.5,T-0.5)>(R+0.5,T-0.5)>(R+0.5,B);(L-2.5,B)>(L-2.5,T-2.5)>(R+2.5,T-2.5)>(R+2.5,B)|L-3..R+3xT-3..B",
    /* 28 */ "(L-0.5,T)>(L-0.5,B+0.5)>(R+0.5,B+0.5)>(R+0.5,T);(L-2.5,T)>(L-2.5,B+2.5)>(R+2.5,B+2.5)>(R+2.5,T)|L-3..R+3xT..B+3",
    /* 29 */ "(L-1,T-2.5)>(R+1,T-2.5);(L-2.5,T-3)>(L-2.5,B+2.5)>(R+2.5,B+2.5)>(R+2.5,T-3);rectangleL-0.5..R+0.5xT-0.5..B+0.5|L-3..R+3xT-3..B+3",
    /* 30 */ "(L-0.5,T)>(L-0.5,B);(R+0.5,T)>(R+0.5,B);(L-2.5,T)>(L-2.5,B);(R+2.5,T)>(R+2.5,B)|L-3..R+3xT..B",
    /* 31 */ "(L-0.5,B)>(L-0.5,T-0.5)>(R+0.5,T-0.5)>(R+0.5,B);(L-1,T-2.5)>(R+1,T-2.5);(L-2.5,T-3)>(L-2.5,B);(R+2.5,T-3)>(R+2.5,B)|L-3..R+3xT-3..B",
    /* 32 */ "(L-2.5,T-3)>(L-2.5,T-0.5)>(R+2.5,T-0.5)>(R+2.5,T-3);(L-1,T-2.5)>(R+1,T-2.5)|L-3..R+3xT-3..B",
    /* 33 */ "(L-0.5,T)>(L-0.5,B+0.5)>(R+0.5,B+0.5)>(R+0.5,T);(L-2.5,T)>(L-2.5,B+1);(L-3,B+2.5)>(R+2.5,B+2.5)>(R+2.5,T)|L-3..R+3xT..B+3",
    /* 34 */ "(L,T-0.5)>(R+0.5,T-0.5)>(R+0.5,B+0.5)>(L,B+0.5);(L,T-2.5)>(R+1,T-2.5);(L,B+2.5)>(R+2.5,B+2.5)>(R+2.5,T-3)|L..R+3xT-3..B+3",
    /* 35 */ "(L-3,T-2.5)>(L-2,T-2.5);(L-1,T-2.5)>(R+1,T-2.5);(L-3,B+2.5)>(R+3,B+2.5);(R+2.5,T-3)>(R+2.5,T-0.5)>(L-0.5,T-0.5)>(L-0.5,B+0.5)>(R+3,B+0.5);(L-2.5,T-1)>(L-2.5,B+1)|L-3..R+3xT-3..B+3",
    /* 36 */ "(L-2.5,T-3)>(L-2.5,T-0.5)>(R+2.5,T-0.5)>(R+2.5,T-3);(L-1,T-2.5)>(R+1,T-2.5);(L-3,B+0.5)>(R+3,B+0.5);(L-3,B+2.5)>(R+3,B+2.5)|L-3..R+3xT-3..B+3",
    /* 37 */ "(L-2.5,T-3)>(L-2.5,T-0.5)>(R,T-0.5);(L-1,T-2.5)>(R,T-2.5);(L-3,B+0.5)>(R,B+0.5);(L-3,B+2.5)>(R,B+2.5)|L-3..RxT-3..B+3",

};
static_assert(std::size(kDoubleForms) == kDoubleBorderFormCount - 1, "forms 1 to 37");

struct Edges
{
    double left;
    double top;
    double right;
    double bottom;
    double w;

    double value(QStringView token) const
    {
        const QChar edge = token.front();
        const double base = edge == u'L' ? left : edge == u'T' ? top : edge == u'R' ? right : bottom;
        return token.size() > 1 ? base + token.mid(1).toDouble() * w : base;
    }
    // "A..B" as a start and an end.
    std::pair<double, double> range(QStringView text) const
    {
        const qsizetype dots = text.indexOf(u"..");
        return {value(text.left(dots)), value(text.mid(dots + 2))};
    }
    QRectF rect(QStringView text) const
    {
        const qsizetype cross = text.indexOf(u'x');
        const auto [x0, x1] = range(text.left(cross));
        const auto [y0, y1] = range(text.mid(cross + 1));
        return QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
};

void _DrawSimpleLine(QPainter *painter, const BorderSpec &stroke, const QPainterPath *path, const QRectF &background)
{
    if (KolorIsValid(stroke.backKolor))
        painter->fillRect(IntegralRect(background), QColorFromKolor(stroke.backKolor));
    if (!path || !KolorIsValid(stroke.lineKolor))
        return;
    QPen pen(QColorFromKolor(stroke.lineKolor), stroke.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in line widths.
    if (stroke.borderType == kBorderSpecDots)
        pen.setDashPattern({1.0, 2.0});
    else if (stroke.borderType == kBorderSpecDashes)
        pen.setDashPattern({4.0, 2.0});
    painter->strokePath(*path, pen);
}

void DrawSimpleLines(QPainter *painter, const BorderSpec &stroke, uint32_t sides, const Edges &e)
{
    const double w = e.w;
    const double h = w / 2;
    QPainterPath path;
    const bool left = sides & kBorderSideLeft;
    const bool right = sides & kBorderSideRight;
    const bool top = sides & kBorderSideTop;
    const bool bottom = sides & kBorderSideBottom;
    QRectF background(QPointF(e.left, e.top), QPointF(e.right, e.bottom));
    if (sides == kBorderSidesAll) {
        path.addRect(QRectF(QPointF(e.left - h, e.top - h), QPointF(e.right + h, e.bottom + h)));
    } else {
        const bool special = stroke.specialLeftRight;
        const double x0 = !left ? e.left : (stroke.invisibleLeft && special ? e.left - w : e.left - h);
        const double shortEnd = sides & kBorderShortRight ? e.right : e.right + h;
        const double topEnd = right ? (stroke.invisibleRight && special ? e.right + w : e.right + h) : shortEnd;
        const double bottomEnd = right ? (stroke.invisibleRight && special ? e.right + w : e.right) : shortEnd;
        const double y0 = top ? e.top - w : e.top;
        const double y1 = (sides & kBorderShortBottom) && !bottom ? e.bottom : e.bottom + w;
        const auto segment = [&path](double xa, double ya, double xb, double yb) {
            path.moveTo(xa, ya);
            path.lineTo(xb, yb);
        };
        if (top)
            segment(x0, e.top - h, topEnd, e.top - h);
        if (right && !stroke.invisibleRight)
            segment(e.right + h, y0, e.right + h, y1);
        if (bottom)
            segment(x0, e.bottom + h, bottomEnd, e.bottom + h);
        if (left && !stroke.invisibleLeft)
            segment(e.left - h, y0, e.left - h, y1);
        if (left && stroke.invisibleLeft)
            background.setLeft(e.left - w);
        if (right && stroke.invisibleRight)
            background.setRight(e.right + w);
    }
    _DrawSimpleLine(painter, stroke, path.isEmpty() ? nullptr : &path, background);
}

// Walks the drawn sides clockwise; each side adds its teeth or arcs, an undrawn
// side a straight edge (closedFill) or a jump.
void TeethOutline(QPainter *painter, const BorderSpec &stroke, uint32_t sides, bool closedFill, const Edges &e,
                  bool scallops)
{
    const double t = stroke.thickness;
    const QPointF corners[] = {{e.left, e.top}, {e.right, e.top}, {e.right, e.bottom}, {e.left, e.bottom}};
    const uint32_t bits[] = {kBorderSideTop, kBorderSideRight, kBorderSideBottom, kBorderSideLeft};
    // Outward normals on screen (y down) and the start angle of each side's arcs.
    const QPointF outward[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const double arcStart[] = {180, 270, 0, 90};
    QPainterPath path;
    path.moveTo(corners[0]);
    for (int side = 0; side < 4; ++side) {
        const QPointF from = corners[side];
        const QPointF to = corners[(side + 1) % 4];
        if (!(sides & bits[side])) {
            if (closedFill)
                path.lineTo(to);
            else
                path.moveTo(to);
            continue;
        }
        const QPointF along = to - from;
        const double length = std::hypot(along.x(), along.y());
        int n = static_cast<int>(length / t);
        if (n < 2)
            n = 1;
        if (scallops) {
            const double d = length / n;
            for (int i = 0; i < n; ++i) {
                const QPointF centre = from + along * ((i + 0.5) / n);
                // Arcs sweep counter-clockwise in y-up terms; Qt's angles run the other way on screen.
                path.arcTo(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d), -arcStart[side], -180);
            }
        } else {
            for (int step = 1; step <= 2 * n; ++step) {
                const QPointF onEdge = from + along * (double(step) / (2 * n));
                path.lineTo(step % 2 ? onEdge + outward[side] * t : onEdge);
            }
        }
    }
    if (closedFill || (sides & kBorderSidesAll) == kBorderSidesAll) {
        path.closeSubpath();
        if (KolorIsValid(stroke.backKolor))
            painter->fillPath(path, QColorFromKolor(stroke.backKolor));
    }
    if (KolorIsValid(stroke.lineKolor))
        painter->strokePath(path, QPen(QColorFromKolor(stroke.lineKolor), stroke.lineWidth));
}

void DrawTeeth(QPainter *painter, const BorderSpec &stroke, uint32_t sides, const Edges &e, bool scallops)
{
    if (sides == kBorderSidesAll) {
        TeethOutline(painter, stroke, sides, false, e, scallops);
        return;
    }
    BorderSpec fill = stroke;
    fill.lineKolor = kNoKolor;
    TeethOutline(painter, fill, sides, true, e, scallops);
    if (KolorIsValid(stroke.lineKolor)) {
        BorderSpec line = stroke;
        line.backKolor = kNoKolor;
        TeethOutline(painter, line, sides, false, e, scallops);
    }
}

void DrawGradientBands(QPainter *painter, const BorderSpec &stroke, uint32_t sides, const Edges &e)
{
    const double t = stroke.thickness;
    const double L = e.left, T = e.top, R = e.right, B = e.bottom;
    if (KolorIsValid(stroke.backKolor))
        painter->fillRect(QRectF(QPointF(L, T), QPointF(R, B)), QColorFromKolor(stroke.backKolor));
    const auto bit = [sides](uint32_t b) { return (sides & b) ? 1.0 : 0.0; };
    const double l = bit(kBorderSideLeft), r = bit(kBorderSideRight), tp = bit(kBorderSideTop), b = bit(kBorderSideBottom);
    const auto band = [&](std::initializer_list<QPointF> points, QPointF outer, QPointF inner) {
        QLinearGradient gradient(outer, inner);
        gradient.setColorAt(0.0, QColorFromKolor(stroke.lineKolor));
        gradient.setColorAt(1.0, QColorFromKolor(stroke.innerKolor));
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points)));
        path.closeSubpath();
        painter->fillPath(path, gradient);
    };
    if (tp)
        band({{L - t * l, T - t}, {R + t * r, T - t}, {R, T}, {L, T}}, {L, T - t}, {L, T});
    if (r && !stroke.invisibleRight)
        band({{R + t, T - t * tp}, {R + t, B + t * b}, {R, B}, {R, T}}, {R + t, T}, {R, T});
    if (b)
        band({{R + t * r, B + t}, {L - t * l, B + t}, {L, B}, {R, B}}, {L, B + t}, {L, B});
    if (l && !stroke.invisibleLeft)
        band({{L - t, B + t * b}, {L - t, T - t * tp}, {L, T}, {L, B}}, {L - t, T}, {L, T});
}

}  // namespace

void DoubleBorderFormPath(uint32_t form, const QRectF &edges, double w, QPainterPath *path, QRectF *background)
{
    const Edges e{edges.left(), edges.top(), edges.right(), edges.bottom(), w};
    *background = edges;
    if (form == 0 || form >= kDoubleBorderFormCount)
        return;
    const QString text = QString::fromLatin1(kDoubleForms[form - 1]);
    const qsizetype bar = text.indexOf(u'|');
    *background = e.rect(QStringView(text).mid(bar + 1));
    for (const QStringView line : QStringView(text).left(bar).split(u';')) {
        if (line.startsWith(u"rectangle")) {
            path->addRect(e.rect(line.mid(9)));
            continue;
        }
        bool first = true;
        for (const QStringView point : line.split(u'>')) {
            const QStringView inner = point.mid(1, point.size() - 2);
            const qsizetype comma = inner.indexOf(u',');
            const QPointF at(e.value(inner.left(comma)), e.value(inner.mid(comma + 1)));
            if (first)
                path->moveTo(at);
            else
                path->lineTo(at);
            first = false;
        }
    }
}

void DrawBorderCore(QPainter *painter, const BorderSpec &stroke, uint32_t sides, uint32_t offsetSides, const QRectF &rect)
{
    if (!painter || stroke.borderType == kBorderSpecNoneGiven)
        return;
    QRectF box = IntegralRect(rect);
    if (offsetSides & kBorderSideLeft)
        box.setLeft(box.left() - stroke.offset);
    if (offsetSides & kBorderSideRight)
        box.setRight(box.right() + stroke.offset);
    if (offsetSides & kBorderSideTop)
        box.setTop(box.top() - stroke.offset);
    if (offsetSides & kBorderSideBottom)
        box.setBottom(box.bottom() + stroke.offset);
    BorderSpec copy = stroke;
    copy.lineWidth = std::max(copy.lineWidth, 0.5f);
    if (copy.thickness == 0)
        copy.thickness = 1.0f;
    const Edges e{box.left(), box.top(), box.right(), box.bottom(), copy.lineWidth};
    painter->save();
    switch (copy.borderType) {
    case kBorderSpecNone:
        if (KolorIsValid(copy.backKolor))
            painter->fillRect(box, QColorFromKolor(copy.backKolor));
        break;
    case kBorderSpecDouble: {
        QPainterPath path;
        QRectF background;
        DoubleBorderFormPath(copy.doubleBorderForm, box, copy.lineWidth, &path, &background);
        const uint32_t form = copy.doubleBorderForm;
        if (copy.specialLeftRight) {
            const double w3 = 3.0 * copy.lineWidth;
            const bool movesLeft = (form == 3 || form == 25) && copy.invisibleLeft;
            const bool movesRight = (form == 3 || form == 25 || form == 9 || form == 15) && copy.invisibleRight;
            // Only these forms run their lines on across an invisible side.
            if (movesLeft || movesRight) {
                for (int i = 0; i < path.elementCount(); ++i) {
                    QPainterPath::Element element = path.elementAt(i);
                    if (movesLeft && element.x == box.left())
                        path.setElementPositionAt(i, box.left() - w3, element.y);
                    if (movesRight && element.x == box.right())
                        path.setElementPositionAt(i, box.right() + w3, element.y);
                }
                if (movesLeft)
                    background.setLeft(box.left() - w3);
                if (movesRight)
                    background.setRight(box.right() + w3);
            }
        }
        copy.borderType = kBorderSpecSingle;
        _DrawSimpleLine(painter, copy, path.isEmpty() ? nullptr : &path, background);
        break;
    }
    case kBorderSpecSerrated:
    case kBorderSpecScalloped:
        DrawTeeth(painter, copy, sides, e, copy.borderType == kBorderSpecScalloped);
        break;
    case kBorderSpecGradient:
        DrawGradientBands(painter, copy, sides, e);
        break;
    default:
        DrawSimpleLines(painter, copy, sides, e);
        break;
    }
    painter->restore();
}

void DrawBorder(QPainter *painter, const BorderInfo &border, bool sameSides, const BorderDisplay &display,
                const QRectF &rect)
{
    const BorderDrawing drawing = PlanBorderDrawing(border, sameSides, display);
    DrawBorderCore(painter, drawing.stroke, drawing.firstSides, drawing.secondSides, rect);
}
