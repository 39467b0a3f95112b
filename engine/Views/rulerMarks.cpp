/*
 * Draws the marks, numbers and background of the text ruler with a QPainter. The two mark
 * functions, one for each look, run alike: they empty the caller's path, reject kinds past the
 * last tab, save the painter, build the shape in the path, paint it and restore the painter. The
 * path is scratch space, emptied again between the parts of a mark, and holds whatever was built
 * last on return. Colours depend on the disabled flag and the global g_darkMode, which is read at
 * each call.
 */
#include "rulerMarks.h"

#include "BWAttributedString.h"
#include "bwAppearance.h"
#include "bwKolor.h"
#include "bwQtColor.h"
#include "bwStrings.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The blue look's colours, made on first use and kept.
struct BlueColours
{
    // The enabled fills are translucent, so the background shows through. The outline serves light
    // and dark mode alike.
    QColor fill;
    QColor darkFill;
    QColor outline;
    // The disabled pair is opaque and used in both modes.
    QColor disabledFill;
    QColor disabledOutline;
};

const BlueColours &Blue()
{
    // The values are matched to the fields by position, so reordering the struct means reordering
    // these too.
    static const BlueColours colours{
        QColor::fromRgbF(123 / 255.0f, 159 / 255.0f, 1.0f, 0.3f),
        QColor::fromRgbF(173 / 255.0f, 173 / 255.0f, 1.0f, 0.3f),
        QColor(97, 155, 235),
        QColor(170, 170, 170),  // the system's light grey
        QColor(128, 128, 128),  // the system's grey
    };
    return colours;
}

QColor ClassicMarkColour(bool disabled)
{
    // Disabled is tested first, so a disabled mark has the same grey in light and dark mode.
    return QColorFromColor(GrayColor(disabled ? 4 : g_darkMode ? 3 : 7));
}

// A pen of the path's line width, one point.
QPen MarkPen(const QColor &colour)
{
    // Flat caps end a line exactly at its end points; the shapes' coordinates count on that.
    return QPen(colour, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void Triangle(QPainterPath *path, QPointF a, QPointF b, QPointF c)
{
    // Adds to the path without clearing it. Closing the subpath makes a later stroke draw all
    // three sides.
    path->moveTo(a);
    path->lineTo(b);
    path->lineTo(c);
    path->closeSubpath();
}

void Line(QPainterPath *path, QPointF from, QPointF to)
{
    // Each line is an open subpath of its own, so several can be gathered and stroked in one go.
    path->moveTo(from);
    path->lineTo(to);
}

void Fill(QPainter *painter, const QPainterPath &path, const QColor &colour)
{
    painter->fillPath(path, colour);
}

void Stroke(QPainter *painter, const QPainterPath &path, const QColor &colour)
{
    painter->strokePath(path, MarkPen(colour));
}

// The T of a default tab stop, in both looks.
void DefaultTabShape(QPainterPath *path, const QRectF &r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // A one-point pen centred on y + 0.5 covers exactly the row from y to y + 1. The stem sits
    // under the middle of the bar: with x 0 and w 6 the bar runs from 1 to 6 and the stem is at
    // 3.5.
    Line(path, {x + 1, y + 0.5}, {x + w, y + 0.5});
    Line(path, {x + w / 2 + 0.5, y + 0.5}, {x + w / 2 + 0.5, y + h});
}

// The flag of a left, centre, decimal or right tab stop, then its stem.
void ClassicTab(QPainter *painter, int32_t kind, QPainterPath *path, const QRectF &r, const QColor &colour)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const double hw = w / 2, hh = h / 2;
    double stem = 0;
    switch (kind) {
    case kMarkLeftTab: {
        // Rounding to a whole coordinate and then moving half a point inward gives a crisp stem
        // one point wide. With x 10.3 and w 6, a left tab's stem is centred on 10.5 and covers 10
        // to 11; a right tab's is centred on 15.5 and covers 15 to 16.
        const double xl = std::rint(x);
        Triangle(path, {xl, y}, {xl, y + hh}, {x + w, y + hh});
        stem = xl + 0.5;
        break;
    }
    case kMarkCentreTab:
    case kMarkDecimalTab: {
        const double xc = std::rint(x + hw);
        Triangle(path, {xc, y}, {xc + hw + 0.5, y + hh}, {xc - hw, y + hh});
        stem = xc + 0.5;
        break;
    }
    default: {  // right
        const double xr = std::rint(x + w);
        Triangle(path, {xr, y}, {xr, y + hh}, {x, y + hh});
        stem = xr - 0.5;
        break;
    }
    }
    Fill(painter, *path, colour);
    // The flag is only filled. Left in the path, it would be outlined along with the stem.
    path->clear();
    Line(path, {stem, y + 2}, {stem, y + h});
    if (kind == kMarkDecimalTab) {
        // Two strokes, one above the other, make a dot two points square in the bottom right
        // corner. With y 0 and h 8 they lie at 7.5 and 6.5 and fill the rows from 6 to 8.
        const double xd = std::rint(x + w) - 2;
        const double yd = y + h - 0.5;
        Line(path, {xd, yd}, {xd + 2, yd});
        Line(path, {xd, yd - 1}, {xd + 2, yd - 1});
    }
    Stroke(painter, *path, colour);
}

// The sign above a blue tab stop's triangle: a circle (a solid dot for a
// decimal tab) or, for a bar tab, a bar.
void BlueTabSign(QPainter *painter, int32_t kind, QPainterPath *path, const QRectF &r, const QColor &fill,
                 const QColor &outline)
{
    const double x = r.x(), y = r.y(), w = r.width();
    const double hw = w / 2;
    // The triangle has been painted by now; keeping it would lay a second translucent fill over
    // the first.
    path->clear();
    if (kind == kMarkBarTab) {
        const double xb = x + hw - 0.5;
        // The signs lie above r, so the ruler needs about eight points of room over the mark's
        // rectangle, counting the outline.
        path->addRect(QRectF(QPointF(xb, y - 7.5), QPointF(xb + 2, y - 1.5)));
        Fill(painter, *path, fill);
        Stroke(painter, *path, outline);
        return;
    }
    // Centres the circle, five points wide, over the triangle's tip at x + hw + 0.5: with x 0 and
    // w 9 it runs from 2.5 to 7.5 around 5. Left tabs shift it towards the left edge, and right
    // tabs end it flush with the right edge.
    double left = x + hw - 2;
    if (kind == kMarkLeftTab)
        left = x + 1;
    else if (kind == kMarkRightTab)
        left = x + w - 5;
    path->addEllipse(QRectF(left, y - 7, 5, 5));
    Fill(painter, *path, kind == kMarkDecimalTab ? outline : fill);
    Stroke(painter, *path, outline);
}

} // namespace

void DrawRulerMark(QPainter *painter, int32_t kind, QPainterPath *path, bool disabled, const QRectF &r)
{
    path->clear();
    // Returns before the painter is saved, so there is nothing to restore. The unused values below
    // kMarkBarTab reach the default case and draw nothing either.
    if (kind > kMarkBarTab)
        return;
    const QColor colour = ClassicMarkColour(disabled);
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const double hw = w / 2, hh = h / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case kMarkLeftIndent:
        // The upright side of an indent's triangle stands at the edge it marks: x for the left and
        // first-line indents, x + w for the right one.
        Triangle(path, {x, y}, {x + w, y}, {x, y + h});
        Fill(painter, *path, colour);
        break;
    case kMarkFirstIndent:
        Triangle(path, {x, y}, {x + w, y + h}, {x, y + h});
        Fill(painter, *path, colour);
        break;
    case kMarkRightIndent:
        Triangle(path, {x, y + hh}, {x + w, y}, {x + w, y + h});
        Fill(painter, *path, colour);
        break;
    case kMarkTableLeft:
        Triangle(path, {x + w, y + hh}, {x, y}, {x, y + h});
        Fill(painter, *path, colour);
        break;
    case kMarkDefaultTab:
        DefaultTabShape(path, r);
        Stroke(painter, *path, colour);
        break;
    case kMarkColumn: {
        const double xc = std::rint(x + hw);
        // Two adjoining one-point lines form a bar two points thick.
        Line(path, {x, y + 0.5}, {x + w, y + 0.5});
        Line(path, {x, y + 1.5}, {x + w, y + 1.5});
        Line(path, {xc, y + 1.5}, {xc, y + h});
        Stroke(painter, *path, colour);
        break;
    }
    case kMarkLeftTab:
    case kMarkCentreTab:
    case kMarkRightTab:
    case kMarkDecimalTab:
        ClassicTab(painter, kind, path, r, colour);
        break;
    case kMarkBarTab: {
        const double xb = std::rint(x) + 0.5;
        Line(path, {xb, y}, {xb, y + h});
        Stroke(painter, *path, colour);
        break;
    }
    default:
        break;
    }
    painter->restore();
}

void DrawBlueRulerMark(QPainter *painter, int32_t kind, QPainterPath *path, bool disabled, const QRectF &r)
{
    path->clear();
    if (kind > kMarkBarTab)
        return;
    const BlueColours &blue = Blue();
    // Disabled wins over dark mode here as well, and dark mode changes only the fill.
    const QColor fill = disabled ? blue.disabledFill : g_darkMode ? blue.darkFill : blue.fill;
    const QColor outline = disabled ? blue.disabledOutline : blue.outline;
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const double hw = w / 2, hh = h / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case kMarkLeftIndent:
    case kMarkFirstIndent:
    case kMarkTableLeft:
        Triangle(path, {x + 0.5, y}, {x + w, y + hh}, {x + 0.5, y + h});
        break;
    case kMarkRightIndent:
        Triangle(path, {x, y + hh}, {x + w - 0.5, y}, {x + w - 0.5, y + h});
        break;
    case kMarkDefaultTab:
        DefaultTabShape(path, r);
        // The T consists of open lines with nothing to fill, so this case strokes and leaves
        // early. Any exit after save() has to restore the painter itself.
        Stroke(painter, *path, outline);
        painter->restore();
        return;
    case kMarkColumn:
    case kMarkLeftTab:
    case kMarkCentreTab:
    case kMarkRightTab:
    case kMarkDecimalTab:
    case kMarkBarTab:
        Triangle(path, {x, y + 0.5}, {x + w, y + 0.5}, {x + hw + 0.5, y + h + 0.5});
        break;
    default:
        painter->restore();
        return;
    }
    // The outline is stroked after the fill so that it lies on top of it.
    Fill(painter, *path, fill);
    Stroke(painter, *path, outline);
    // The column mark shares the tabs' triangle but has a lower kind, so it gets no sign.
    if (kind >= kMarkLeftTab)
        BlueTabSign(painter, kind, path, r, fill, outline);
    painter->restore();
}

bool ScaleNumberShown(int32_t number, int32_t interval)
{
    if (number == 0)
        return false;
    // The zero test comes before the remainder and prevents a division by zero; an interval of 0
    // shows no numbers. With interval 3, 6 is shown and 7 is not.
    return interval == 1 || (interval != 0 && number % interval == 0);
}

void _DrawScaleNumber(QPainter *painter, int32_t number, int32_t interval, const QFont &font, double x, double y)
{
    if (!ScaleNumberShown(number, interval))
        return;
    const std::optional<BWAttributedString> text =
        BWAttributedString::attributedStringFromString(numberString(number), font, 100, std::nullopt);
    if (!text)
        return;
    const QSizeF size = text->size();
    // Rounding up gives the text at least its measured size: 11.2 by 13.5 gets a rectangle of 13
    // by 14.
    text->draw(*painter, QRectF(QPointF(x, y), QSizeF(std::ceil(size.width()) + 1, std::ceil(size.height()))));
}

void DrawBaseRulerBackground(QPainter *painter, bool blue, const QRectF &rect)
{
    // In light mode both looks share the white background; blue matters only in dark mode.
    if (!g_darkMode) {
        painter->fillRect(rect, Qt::white);
        return;
    }
    const Kolor dark = blue ? Kolor(41, 41, 71, 100) : Kolor(48, 48, 48, 100);
    painter->fillRect(rect, QColorFromColor(ColorFromKolor(dark)));
}
