/*
 * Paints a tag picture by name from vector shapes, at whatever size the caller's rect gives.
 * DrawTagPicture has the name parsed into an index, a style and a size, takes the drawing for that
 * index from a cache that builds it on first use, and then fills and strokes its parts in colours
 * picked from the style and the picture's background. The drawings come from a table of small
 * functions, which combine a few path helpers in grid units. The position in that table is the
 * picture index, so its order must match the one TagPicture uses.
 */
#include "Model/NBTagPictures.h"

#include "Model/NBTagManager.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTransform>

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <optional>

// Every picture is drawn on a 24 by 24 grid. It has up to three parts:
// - shape: the silhouette, filled in the "F" style and outlined in both;
// - lines: details stroked over it (in white over a dark fill, and in a
//   knockout such as the circled signs);
// - marks: small solid details (in white only in a knockout).

namespace {

using Path = QPainterPath;

struct Drawing {
    Path shape{};
    Path lines{};
    Path marks{};
    bool knockout = false;
};

// Only scales the finished drawing. The centre 12 is written out in Turned, QuestionHook, Circled
// and many drawings, so another grid size would mean redrawing them, not just changing this value.
constexpr double kGrid = 24;

Path Circle(double x, double y, double r)
{
    Path path;
    path.addEllipse(QPointF(x, y), r, r);
    return path;
}

Path Oval(double x, double y, double rx, double ry)
{
    Path path;
    path.addEllipse(QPointF(x, y), rx, ry);
    return path;
}

Path Box(double x, double y, double w, double h)
{
    Path path;
    path.addRect(x, y, w, h);
    return path;
}

Path Round(double x, double y, double w, double h, double r)
{
    Path path;
    path.addRoundedRect(x, y, w, h, r, r);
    return path;
}

// addPolygon leaves the path open, so closeSubpath adds the last edge. A fill would close the area
// by itself, but the outline stroke would lack that edge.
Path Poly(std::initializer_list<QPointF> points)
{
    Path path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

Path Polyline(std::initializer_list<QPointF> points)
{
    Path path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    return path;
}

Path Line(double x1, double y1, double x2, double y2)
{
    Path path;
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
    return path;
}

// Several open lines as one path.
Path Lines(std::initializer_list<std::array<double, 4>> lines)
{
    Path path;
    for (const auto &[x1, y1, x2, y2] : lines) {
        path.moveTo(x1, y1);
        path.lineTo(x2, y2);
    }
    return path;
}

// The area a pen of the width covers along the path: a line becomes a shape.
Path Stroke(const Path &centre, double width)
{
    // The raw stroke can overlap itself where a line bends or crosses. The result often becomes a
    // shape that is outlined again, and simplified removes the inner edges that would then show.
    // Round caps add half the width at each end: Line(12, 6.5, 12, 13) at width 2.6 covers y from
    // 5.2 to 14.3.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(centre).simplified();
}

// Parts drawn together (not merged: lines stay open).
template <typename... Paths>
Path Both(const Path &first, const Paths &...rest)
{
    // addPath copies the subpaths as they are. united would treat them as filled areas and lose
    // open lines, so this is the helper for parts that are stroked.
    Path all = first;
    (all.addPath(rest), ...);
    return all;
}

Path Union(std::initializer_list<Path> parts)
{
    // Merges areas, so the later outline runs round the whole and not round each part: the speech
    // bubble and its tail get no line where they overlap. The first part is taken as it is, and an
    // empty list gives an empty path.
    Path whole;
    for (const Path &part : parts)
        whole = whole.isEmpty() ? part : whole.united(part);
    return whole.simplified();
}

// Spokes from the centre: count lines from radius r1 to r2, the first at the angle (degrees, 0 up).
Path Spokes(double cx, double cy, int count, double r1, double r2, double firstAngle)
{
    Path path;
    for (int index = 0; index < count; ++index) {
        // Sine for x and minus cosine for y put angle 0 at the top and, as y grows downwards, run
        // clockwise. Spokes(12, 12, 4, 7.8, 9, 0) makes the clock marks: the first from (12, 4.2)
        // to (12, 3), the second, at 90 degrees, from (19.8, 12) to (21, 12).
        const double angle = (firstAngle + 360.0 * index / count) * std::numbers::pi / 180;
        path.moveTo(cx + r1 * std::sin(angle), cy - r1 * std::cos(angle));
        path.lineTo(cx + r2 * std::sin(angle), cy - r2 * std::cos(angle));
    }
    return path;
}

// A regular or star polygon: points alternate between the two radii.
Path Star(double cx, double cy, int points, double outer, double inner, double firstAngle)
{
    QPolygonF polygon;
    // An inner radius of 0 gives a regular polygon with one corner per point: the octagon has
    // eight, 45 degrees apart, and its start at 22.5 makes the top edge level. Otherwise inner
    // corners come between the tips: five points make ten corners, 36 degrees apart.
    const int corners = inner > 0 ? 2 * points : points;
    for (int index = 0; index < corners; ++index) {
        const double radius = inner > 0 && index % 2 ? inner : outer;
        const double angle = (firstAngle + 360.0 * index / corners) * std::numbers::pi / 180;
        polygon << QPointF(cx + radius * std::sin(angle), cy - radius * std::cos(angle));
    }
    Path path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

Drawing Turned(Drawing drawing, double degrees)
{
    // QTransform applies the last call first: the grid centre moves to the origin, the drawing
    // turns there, then it moves back. Without the two moves it would turn about the corner (0,
    // 0). Positive degrees turn clockwise on screen, so at -45 the pencil tip at (22, 12) lands
    // near (19.1, 4.9), up and to the right.
    QTransform turn;
    turn.translate(12, 12);
    turn.rotate(degrees);
    turn.translate(-12, -12);
    drawing.shape = turn.map(drawing.shape);
    drawing.lines = turn.map(drawing.lines);
    drawing.marks = turn.map(drawing.marks);
    return drawing;
}

// A circle with a sign in it, knocked out of the fill.
Drawing Circled(const Path &sign)
{
    // The sign goes into marks, which are filled and not stroked, so it has to be an area already:
    // open lines must pass through Stroke first.
    return {Circle(12, 12, 10), {}, sign, true};
}

Path QuestionHook(double scale)
{
    // The offsets are from (12, 12) and grow with scale. At 1 the line starts at (7.5, 8), arches
    // over to (16.5, 8) and ends at (12, 15). It is only a centre line: the caller gives it a
    // width and adds the dot.
    Path hook;
    hook.moveTo(12 - 4.5 * scale, 12 - 4 * scale);
    hook.cubicTo(12 - 4.5 * scale, 12 - 9.5 * scale, 12 + 4.5 * scale, 12 - 9.5 * scale, 12 + 4.5 * scale,
                 12 - 4 * scale);
    hook.cubicTo(12 + 4.5 * scale, 12 - 0.5 * scale, 12, 12 - 0.5 * scale, 12, 12 + 3 * scale);
    return hook;
}

Path Spiral(double cx, double cy, double turns, double growth)
{
    Path path;
    path.moveTo(cx, cy);
    for (double t = 0; t <= turns * 2 * std::numbers::pi; t += 0.2)
        path.lineTo(cx + growth * t * std::cos(t), cy + growth * t * std::sin(t));
    return path;
}

Path QuoteMark(double dx)
{
    return Union({Circle(7 + dx, 10, 3.2),
                  Poly({{10.1 + dx, 10.5}, {10.2 + dx, 12}, {8.5 + dx, 16.5}, {4.5 + dx, 19}, {7.2 + dx, 15},
                        {7.5 + dx, 12.5}})});
}

Path ChainLink(double cx, double cy)
{
    // The link is laid out round the origin, so it is turned first and moved to (cx, cy) last,
    // against the order of the calls. Its corner radius 3.2 is half the height 6.4, which makes
    // the ends fully round. Stroking this closed path yields a ring with a hole, not a solid bar.
    QTransform place;
    place.translate(cx, cy);
    place.rotate(-45);
    Path link;
    link.addRoundedRect(-6.5, -3.2, 13, 6.4, 3.2, 3.2);
    return Stroke(place.map(link), 2.2);
}

// The drawings in picture order (the table of pictures in NBTagManager.cpp).
const std::array<std::function<Drawing()>, kTagImageCount> kDrawings = {{
    // 0 Address: a house.
    [] {
        return Drawing{Poly({{12, 2.5}, {22, 11}, {19.5, 11}, {19.5, 21}, {4.5, 21}, {4.5, 11}, {2, 11}}),
                       Polyline({{10, 21}, {10, 15}, {14, 15}, {14, 21}})};
    },
    // 1 Contact: a person.
    [] {
        Path body;
        body.moveTo(3.5, 21.5);
        body.cubicTo(3.5, 15, 8, 13.5, 12, 13.5);
        body.cubicTo(16, 13.5, 20.5, 15, 20.5, 21.5);
        body.closeSubpath();
        return Drawing{Union({Circle(12, 7.5, 4.5), body})};
    },
    // 2 Critical: an octagon with an exclamation mark.
    [] {
        return Drawing{Star(12, 12, 8, 10.5, 0, 22.5), {},
                       Union({Stroke(Line(12, 6.5, 12, 13), 2.6), Circle(12, 17, 1.5)}), true};
    },
    // 3 Idea: a light bulb.
    [] {
        return Drawing{Union({Circle(12, 9.5, 7), Poly({{7.5, 12}, {16.5, 12}, {15, 18.5}, {9, 18.5}}),
                              Round(9, 18.5, 6, 3.5, 1.2)}),
                       Both(Polyline({{10, 14}, {11, 10.5}, {12, 12.5}, {13, 10.5}, {14, 14}}),
                            Lines({{9, 18.5, 15, 18.5}, {9.5, 20.2, 14.5, 20.2}}))};
    },
    // 4 Important: an exclamation mark.
    [] { return Drawing{Union({Poly({{9.5, 2.5}, {14.5, 2.5}, {13.5, 15}, {10.5, 15}}), Circle(12, 19, 2.5)})}; },
    // 5 Password: a padlock.
    [] {
        Path shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        // Qt counts arc angles anticlockwise from the right, so 180 with a sweep of -180 goes from
        // the left over the top to the right. The arc starts at (8, 7.5), where the line ended;
        // arcTo would bridge a gap with a straight line.
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        return Drawing{Union({Round(4.5, 10.5, 15, 11, 2), Stroke(shackle, 2.4)}),
                       Both(Circle(12, 15, 1.4), Line(12, 16.4, 12, 18.5))};
    },
    // 6 Phone: a desk telephone.
    [] {
        Path handset;
        handset.moveTo(4, 8);
        handset.cubicTo(7, 3.5, 17, 3.5, 20, 8);
        return Drawing{Union({Poly({{4, 21}, {6.5, 12}, {17.5, 12}, {20, 21}}), Stroke(handset, 3),
                              Round(1.5, 7, 5.5, 3.2, 1.5), Round(17, 7, 5.5, 3.2, 1.5)}),
                       Circle(12, 16.5, 2.6)};
    },
    // 7 Question: a question mark.
    [] { return Drawing{Union({Stroke(QuestionHook(1), 3.2), Circle(12, 19.8, 2)})}; },
    // 8 ToDo: a ticked box.
    [] {
        // The tick reaches past the box, whose right edge is at x = 17, up to (20.5, 3.5). As a
        // mark it stays in ink in both styles; a line could turn white over a dark fill and fade
        // on a light background outside the box.
        return Drawing{Round(3, 6, 14, 14, 2), {}, Stroke(Polyline({{6.5, 12.5}, {10, 16.5}, {20.5, 3.5}}), 2.6)};
    },
    // 9 Bullseye: rings round a centre.
    [] { return Drawing{Circle(12, 12, 10), Circle(12, 12, 6.5), Circle(12, 12, 3)}; },
    // 10 Clock: a dial with hands.
    [] {
        return Drawing{Circle(12, 12, 10), Both(Polyline({{12, 5.5}, {12, 12}, {16.5, 14.5}}), Spokes(12, 12, 4, 7.8, 9, 0)),
                       Circle(12, 12, 1.2)};
    },
    // 11 Dialogue: a speech bubble.
    [] {
        return Drawing{Union({Round(2.5, 3.5, 19, 13, 4), Poly({{6, 15}, {5.5, 21}, {12, 15.5}})}),
                       Lines({{7, 8, 17, 8}, {7, 11.5, 14, 11.5}})};
    },
    // 12 Envelope.
    [] {
        return Drawing{Box(2.5, 5.5, 19, 13),
                       Both(Polyline({{2.5, 5.5}, {12, 13}, {21.5, 5.5}}), Lines({{2.5, 18.5, 9.5, 11.5}, {21.5, 18.5, 14.5, 11.5}}))};
    },
    // 13 Flag on a pole.
    [] {
        Path cloth;
        cloth.moveTo(6, 3.5);
        cloth.cubicTo(10, 1.5, 14, 6.5, 20.5, 3.5);
        cloth.lineTo(20.5, 13);
        cloth.cubicTo(14, 16, 10, 11, 6, 13);
        cloth.closeSubpath();
        return Drawing{Union({cloth, Round(3.8, 2, 2.2, 20, 1)})};
    },
    // 14 Heart.
    [] {
        Path heart;
        // The right half mirrors the left, x against 24 - x: the control point (4, 15) answers to
        // (20, 15), and (1.5, 11) to (22.5, 11). Change them in pairs to keep the heart even.
        heart.moveTo(12, 21);
        heart.cubicTo(4, 15, 1.5, 11, 2.5, 7);
        heart.cubicTo(3.5, 3, 9.5, 2, 12, 6.5);
        heart.cubicTo(14.5, 2, 20.5, 3, 21.5, 7);
        heart.cubicTo(22.5, 11, 20, 15, 12, 21);
        heart.closeSubpath();
        return Drawing{heart};
    },
    // 15 Lightning: a bolt.
    [] { return Drawing{Poly({{14.5, 1.5}, {5, 13.5}, {11, 13.5}, {9, 22.5}, {19, 9.5}, {13, 9.5}})}; },
    // 16 Link: two chain links.
    [] { return Drawing{Union({ChainLink(9, 15), ChainLink(15, 9)})}; },
    // 17 Money: a banknote.
    [] { return Drawing{Box(2, 6, 20, 12), Both(Circle(12, 12, 3.2), Box(4.2, 8.2, 15.6, 7.6))}; },
    // 18 Music: two beamed notes.
    [] {
        return Drawing{Union({Oval(7.5, 18, 3, 2.2), Oval(17.5, 16, 3, 2.2), Box(9.2, 5.5, 1.6, 12.5),
                              Box(19.2, 3.5, 1.6, 12.5), Poly({{9.2, 5.5}, {20.8, 3}, {20.8, 6}, {9.2, 8.5}})})};
    },
    // 19 PaperClip.
    [] {
        Path clip;
        // One centre line bent by three half circles, each starting where the line before it ends.
        // Start angle 0 with sweep -180 runs from the right under the bottom to the left, 180 with
        // -180 from the left over the top to the right.
        clip.moveTo(15, 9);
        clip.lineTo(15, 17.5);
        clip.arcTo(QRectF(9, 14.5, 6, 6), 0, -180);
        clip.lineTo(9, 5.5);
        clip.arcTo(QRectF(9, 1.5, 9, 8), 180, -180);
        clip.lineTo(18, 18.5);
        clip.arcTo(QRectF(6, 12.5, 12, 12), 0, -180);
        clip.lineTo(6, 8);
        return Drawing{Stroke(clip, 1.9)};
    },
    // 20 PushPin.
    [] {
        return Drawing{Union({Circle(12, 7, 5), Poly({{9, 11}, {15, 11}, {16.5, 15}, {7.5, 15}})}), {},
                       Stroke(Line(12, 15, 12, 22.5), 1.4)};
    },
    // 21 Quote: two quotation marks.
    [] { return Drawing{Union({QuoteMark(0), QuoteMark(9.5)})}; },
    // 22 Star.
    [] { return Drawing{Star(12, 13, 5, 10.5, 4.4, 0)}; },
    // 23 Sun with rays.
    [] { return Drawing{Union({Circle(12, 12, 5), Stroke(Spokes(12, 12, 8, 7.5, 10.5, 0), 2)})}; },
    // 24 X: a cross.
    [] { return Drawing{Stroke(Lines({{5, 5, 19, 19}, {19, 5, 5, 19}}), 4.2)}; },
    // 25 Paw: a pad and four toes.
    [] {
        return Drawing{Union({Oval(12, 16.5, 5.5, 4.5), Oval(5, 10.5, 2.1, 2.7), Oval(9.3, 5.8, 2.1, 2.8),
                              Oval(14.7, 5.8, 2.1, 2.8), Oval(19, 10.5, 2.1, 2.7)})};
    },
    // 26 Gecko: a lizard seen from above.
    [] {
        Path spine;
        spine.moveTo(12, 6);
        spine.cubicTo(9.5, 10, 14.5, 13, 12, 17.5);
        spine.cubicTo(10.5, 21, 7, 22, 5, 20);
        // The outer end of each leg is also the centre of a foot circle in the Union below, for
        // example (6.5, 7), so a leg and its foot have to move together.
        const Path legs = Lines({{11.5, 9, 6.5, 7}, {12.5, 9, 17.5, 7}, {12.5, 15, 17.5, 18}, {11.5, 15, 6.5, 13}});
        return Drawing{Union({Oval(12, 4.5, 2.6, 3), Stroke(spine, 3.6), Stroke(legs, 1.6), Circle(6.5, 7, 1.2),
                              Circle(17.5, 7, 1.2), Circle(17.5, 18, 1.2), Circle(6.5, 13, 1.2)})};
    },
    // 27 PiggyBank.
    [] {
        return Drawing{Union({Oval(11.5, 13, 8.5, 6), Round(18.5, 10.5, 3.5, 4.5, 1.2),
                              Poly({{7, 8.5}, {8.5, 3.5}, {11.5, 7.5}}), Box(6.5, 17, 2.8, 4.5), Box(13.5, 17, 2.8, 4.5)}),
                       Line(9.5, 9, 13.5, 9), Circle(16, 11, 0.9)};
    },
    // 28 CandyCane.
    [] {
        Path hook;
        hook.moveTo(9, 22);
        hook.lineTo(9, 8);
        hook.arcTo(QRectF(9, 3, 8, 8), 180, -180);
        hook.lineTo(17, 10);
        return Drawing{Stroke(hook, 4),
                       Lines({{7, 20, 11, 18}, {7, 16, 11, 14}, {7, 12, 11, 10}, {9.5, 5, 12.5, 2.5}, {15, 3.5, 18.5, 5.5}})};
    },
    // 29 Lollipop.
    [] { return Drawing{Circle(12, 9, 7), Spiral(12, 9, 2, 0.9), Round(11.2, 16, 1.6, 6.5, 0.8)}; },
    // 30 Compass: a dial with a needle.
    [] {
        return Drawing{Circle(12, 12, 10), Both(Polyline({{9.5, 12}, {12, 20}, {14.5, 12}}), Spokes(12, 12, 4, 8, 9, 0)),
                       Poly({{12, 4}, {14.5, 12}, {9.5, 12}})};
    },
    // 31 Hourglass.
    [] {
        return Drawing{Poly({{6, 4}, {18, 4}, {12.8, 12}, {18, 20}, {6, 20}, {11.2, 12}}),
                       Poly({{9, 18.5}, {15, 18.5}, {12, 15}}),
                       Union({Round(4.5, 2, 15, 2.2, 1), Round(4.5, 19.8, 15, 2.2, 1)})};
    },
    // 32 Shield.
    [] {
        Path shield;
        shield.moveTo(12, 2.5);
        shield.cubicTo(15, 4.5, 18, 5, 20.5, 5);
        shield.cubicTo(20.5, 14, 17, 19, 12, 21.5);
        shield.cubicTo(7, 19, 3.5, 14, 3.5, 5);
        shield.cubicTo(6, 5, 9, 4.5, 12, 2.5);
        shield.closeSubpath();
        return Drawing{shield, Lines({{12, 5, 12, 19}, {5.5, 10, 18.5, 10}})};
    },
    // 33 Signpost: two pointing boards on a post.
    [] {
        return Drawing{Union({Box(11, 2.5, 2, 19.5), Poly({{4, 5}, {17, 5}, {20, 7.5}, {17, 10}, {4, 10}}),
                              Poly({{20, 12}, {7, 12}, {4, 14.5}, {7, 17}, {20, 17}})})};
    },
    // 34 Key.
    [] {
        const Path key = Union({Circle(7, 12, 4.8), Box(10.5, 10.8, 11, 2.4), Box(17, 13, 1.8, 3.5), Box(19.7, 13, 1.8, 2.5)});
        // Subtracting cuts a real hole: the fill leaves it open, the background shows through and
        // the outline follows its rim. It comes after the Union, since a part merged later could
        // cover it again.
        return Drawing{key.subtracted(Circle(6.2, 12, 1.7))};
    },
    // 35 Orange with a leaf.
    [] {
        Path leaf;
        leaf.moveTo(12, 4.5);
        leaf.cubicTo(13, 1.5, 17, 1, 19.5, 2.5);
        leaf.cubicTo(17, 5, 14, 5.5, 12, 4.5);
        leaf.closeSubpath();
        return Drawing{Circle(12, 13, 8.5), Spokes(12, 13, 6, 1.2, 5.5, 30), leaf};
    },
    // 36 WineGlass.
    [] {
        Path bowl;
        bowl.moveTo(6, 3);
        bowl.lineTo(18, 3);
        bowl.cubicTo(18.5, 9, 16, 12.5, 12, 12.5);
        bowl.cubicTo(8, 12.5, 5.5, 9, 6, 3);
        bowl.closeSubpath();
        return Drawing{Union({bowl, Box(11.2, 12, 1.6, 7.5), Oval(12, 20, 5, 1.6)}), Line(6.4, 7, 17.6, 7)};
    },
    // 37 Jewel: a cut gem.
    [] {
        return Drawing{Poly({{7, 4}, {17, 4}, {21.5, 9}, {12, 21}, {2.5, 9}}),
                       Both(Line(2.5, 9, 21.5, 9), Polyline({{7, 4}, {9.5, 9}, {12, 21}, {14.5, 9}, {17, 4}}),
                            Polyline({{9.5, 9}, {12, 4}, {14.5, 9}}))};
    },
    // 38 Snow: a snowflake.
    [] {
        Path flake = Spokes(12, 12, 6, 0, 10, 0);
        for (int arm = 0; arm < 6; ++arm) {
            // Each V is drawn round the origin with its tip 6 units up, so one translate is enough
            // and, unlike in Turned, nothing has to be moved to the origin first. Turns of 60
            // degrees match the six spokes. Arm 0 gives (9.5, 3.5), (12, 6) and (14.5, 3.5).
            QTransform turn;
            turn.translate(12, 12);
            turn.rotate(60.0 * arm);
            flake.addPath(turn.map(Polyline({{-2.5, -8.5}, {0, -6}, {2.5, -8.5}})));
        }
        return Drawing{Stroke(flake, 1.8)};
    },
    // 39 Umbrella.
    [] {
        Path canopy;
        canopy.moveTo(2, 12);
        canopy.cubicTo(2, 5.5, 7, 2.5, 12, 2.5);
        canopy.cubicTo(17, 2.5, 22, 5.5, 22, 12);
        canopy.quadTo(19.5, 10, 17, 12);
        canopy.quadTo(14.5, 10, 12, 12);
        canopy.quadTo(9.5, 10, 7, 12);
        canopy.quadTo(4.5, 10, 2, 12);
        canopy.closeSubpath();
        Path handle;
        handle.moveTo(12, 11.5);
        handle.lineTo(12, 19.5);
        handle.arcTo(QRectF(8, 17.5, 4, 4), 0, -180);
        return Drawing{canopy, {}, Stroke(handle, 1.7)};
    },
    // 40 Bank: a building with columns.
    [] {
        return Drawing{Union({Poly({{12, 2.5}, {21.5, 8}, {2.5, 8}}), Box(3.5, 18.5, 17, 2.5), Box(5, 9.5, 2.2, 8),
                              Box(9.1, 9.5, 2.2, 8), Box(12.7, 9.5, 2.2, 8), Box(16.8, 9.5, 2.2, 8)})};
    },
    // 41 Camera.
    [] {
        return Drawing{Union({Round(2.5, 7, 19, 13, 2), Poly({{8, 7.5}, {9.5, 4.5}, {14.5, 4.5}, {16, 7.5}})}),
                       Both(Circle(12, 13.5, 4.3), Circle(12, 13.5, 2.2)), Box(17, 9, 2.5, 1.5)};
    },
    // 42 Cog: a gear wheel.
    [] {
        Path teeth;
        for (int tooth = 0; tooth < 8; ++tooth) {
            QTransform turn;
            turn.translate(12, 12);
            turn.rotate(45.0 * tooth);
            // A tooth reaches from 10.5 to 6 units from the centre, so its foot lies inside the
            // wheel's radius of 7.2 and Union leaves no gap. Neighbours are 45 degrees apart and
            // do not touch, so plain addPath is enough to collect them.
            teeth.addPath(turn.map(Box(-1.9, -10.5, 3.8, 4.5)));
        }
        return Drawing{Union({Circle(12, 12, 7.2), teeth}).subtracted(Circle(12, 12, 3))};
    },
    // 43 Reading: an open book.
    [] {
        Path book;
        book.moveTo(12, 6);
        book.cubicTo(9, 4, 5, 4, 2, 5);
        book.lineTo(2, 19);
        book.cubicTo(5, 18, 9, 18, 12, 20);
        book.cubicTo(15, 18, 19, 18, 22, 19);
        book.lineTo(22, 5);
        book.cubicTo(19, 4, 15, 4, 12, 6);
        book.closeSubpath();
        return Drawing{book, Lines({{12, 6, 12, 20}, {4.5, 8.5, 9.5, 9}, {4.5, 11.5, 9.5, 12}, {4.5, 14.5, 9.5, 15},
                                    {14.5, 9, 19.5, 8.5}, {14.5, 12, 19.5, 11.5}, {14.5, 15, 19.5, 14.5}})};
    },
    // 44 Trash: a bin with its lid.
    [] {
        return Drawing{Union({Poly({{5.5, 7}, {18.5, 7}, {17, 21.5}, {7, 21.5}}), Round(3.5, 4.5, 17, 2.5, 1),
                              Round(9.5, 2.5, 5, 2.5, 1)}),
                       Lines({{9.3, 10, 9.8, 19}, {12, 10, 12, 19}, {14.7, 10, 14.2, 19}})};
    },
    // 45 Plane seen from above.
    [] {
        return Drawing{Poly({{12, 1.5}, {13.3, 3}, {13.3, 9}, {21.5, 14}, {21.5, 15.5}, {13.3, 13}, {13.3, 18.5},
                             {16, 20.5}, {16, 21.8}, {12, 21}, {8, 21.8}, {8, 20.5}, {10.7, 18.5}, {10.7, 13},
                             {2.5, 15.5}, {2.5, 14}, {10.7, 9}, {10.7, 3}})};
    },
    // 46 World: a globe.
    [] {
        return Drawing{Circle(12, 12, 10),
                       Both(Oval(12, 12, 4.5, 10), Lines({{2, 12, 22, 12}, {3.4, 7, 20.6, 7}, {3.4, 17, 20.6, 17}}))};
    },
    // 47 Moon: a crescent.
    [] { return Drawing{Circle(11, 12, 9.5).subtracted(Circle(16.5, 8.5, 8))}; },
    // 48 Rocket.
    [] {
        Path body;
        body.moveTo(12, 1.5);
        body.cubicTo(16.5, 5, 16.5, 12, 15, 17);
        body.lineTo(9, 17);
        body.cubicTo(7.5, 12, 7.5, 5, 12, 1.5);
        body.closeSubpath();
        return Drawing{Union({body, Poly({{9, 11.5}, {5, 16.5}, {5, 20}, {9.4, 17}}),
                              Poly({{15, 11.5}, {19, 16.5}, {19, 20}, {14.6, 17}})}),
                       Circle(12, 8.5, 2), Poly({{10, 18}, {14, 18}, {12, 22.5}})};
    },
    // 49 Warning: a triangle with an exclamation mark.
    [] {
        // The stroke alone is only a ring along the edges. United with the same triangle it
        // becomes a solid area, 0.75 larger on each side and with round corners.
        return Drawing{Stroke(Poly({{12, 3}, {21.5, 20}, {2.5, 20}}), 1.5).united(Poly({{12, 3}, {21.5, 20}, {2.5, 20}})),
                       {}, Union({Stroke(Line(12, 8.5, 12, 13.8), 2.3), Circle(12, 17, 1.3)}), true};
    },
    // 50 CircleArrow.
    [] { return Circled(Union({Stroke(Line(6.5, 12, 15, 12), 2.4), Poly({{12.5, 7}, {18, 12}, {12.5, 17}})})); },
    // 51 CircleAsterisk.
    [] { return Circled(Stroke(Spokes(12, 12, 6, 0, 5.8, 0), 2.3)); },
    // 52 CircleExclamation.
    [] { return Circled(Union({Stroke(Line(12, 6, 12, 13.2), 2.6), Circle(12, 17.2, 1.5)})); },
    // 53 CircleInformation.
    [] {
        return Circled(Union({Circle(12, 6.8, 1.5), Stroke(Polyline({{10, 10.5}, {12, 10.5}, {12, 17.2}}), 2.4),
                              Stroke(Line(9.5, 17.2, 14.5, 17.2), 2)}));
    },
    // 54 CircleMultiply.
    [] { return Circled(Stroke(Lines({{8, 8, 16, 16}, {16, 8, 8, 16}}), 2.6)); },
    // 55 CirclePlus.
    [] { return Circled(Stroke(Lines({{12, 6.5, 12, 17.5}, {6.5, 12, 17.5, 12}}), 2.6)); },
    // 56 CircleQuestion.
    [] { return Circled(Union({Stroke(QuestionHook(0.65), 2.3), Circle(12, 17.6, 1.4)})); },
    // 57 Box: a parcel.
    [] {
        return Drawing{Poly({{12, 2.5}, {21, 7}, {21, 17}, {12, 21.5}, {3, 17}, {3, 7}}),
                       Both(Polyline({{3, 7}, {12, 11.5}, {21, 7}}), Lines({{12, 11.5, 12, 21.5}, {7.5, 4.8, 16.5, 9.2}}))};
    },
    // 58 Scroll.
    [] {
        return Drawing{Union({Box(5, 4, 14, 16), Round(3, 2.5, 18, 3.5, 1.75), Round(3, 18.5, 18, 3.5, 1.75)}),
                       Lines({{7.5, 9, 16.5, 9}, {7.5, 12, 16.5, 12}, {7.5, 15, 13.5, 15}})};
    },
    // 59 Postcard.
    [] {
        return Drawing{Box(2, 5, 20, 14),
                       Both(Lines({{12, 7.5, 12, 16.5}, {13.5, 13.5, 20, 13.5}, {13.5, 16, 20, 16}, {4, 9, 10, 9},
                                   {4, 11.5, 10, 11.5}, {4, 14, 8.5, 14}}),
                            Box(16, 7, 4, 4.3))};
    },
    // 60 Clipboard.
    [] {
        return Drawing{Round(4, 4, 16, 18.5, 1.5), Lines({{7, 10, 17, 10}, {7, 13, 17, 13}, {7, 16, 14, 16}}),
                       Round(8.5, 2, 7, 4, 1.2)};
    },
    // 61 Document: a page with a folded corner.
    [] {
        return Drawing{Poly({{5, 2.5}, {14.5, 2.5}, {19.5, 7.5}, {19.5, 21.5}, {5, 21.5}}),
                       Both(Polyline({{14.5, 2.5}, {14.5, 7.5}, {19.5, 7.5}}),
                            Lines({{7.5, 11, 17, 11}, {7.5, 14, 17, 14}, {7.5, 17, 14, 17}}))};
    },
    // 62 Folder.
    [] { return Drawing{Poly({{2, 4.5}, {9, 4.5}, {11, 7}, {22, 7}, {22, 20}, {2, 20}}), Line(2, 10, 22, 10)}; },
    // 63 Notebook with spiral rings.
    [] {
        // The rings run from x = 3 to 7.5, across the cover's left edge at 5.5. As marks they are
        // painted last, over the outline, and stay in ink outside the cover.
        return Drawing{Round(5.5, 2.5, 15, 19, 1.5), Both(Line(9, 2.5, 9, 21.5), Box(11.5, 6, 6.5, 3)),
                       Stroke(Lines({{3, 6, 7.5, 6}, {3, 10, 7.5, 10}, {3, 14, 7.5, 14}, {3, 18, 7.5, 18}}), 1.6)};
    },
    // 64 Notepad: ruled sheets with a binding.
    [] {
        return Drawing{Box(4.5, 3, 15, 18.5), Lines({{7, 10, 17, 10}, {7, 13, 17, 13}, {7, 16, 17, 16}, {7, 19, 13, 19}}),
                       Box(4.5, 3, 15, 3.5)};
    },
    // 65 Pencil.
    [] {
        return Turned({Poly({{1.5, 9.5}, {17, 9.5}, {22, 12}, {17, 14.5}, {1.5, 14.5}}), Lines({{4.5, 9.5, 4.5, 14.5},
                                                                                                {17, 9.5, 17, 14.5}}),
                       Poly({{20, 11}, {22, 12}, {20, 13}})},
                      -45);
    },
    // 66 Paintbrush.
    [] {
        Path bristles;
        bristles.moveTo(15, 9.5);
        bristles.cubicTo(18, 9, 21, 11, 22.5, 12);
        bristles.cubicTo(21, 13, 18, 15, 15, 14.5);
        bristles.closeSubpath();
        return Turned({Union({Round(1.5, 10.5, 10.5, 3, 1.5), Box(11, 9.5, 4, 5), bristles}), Line(13, 9.5, 13, 14.5)},
                      -45);
    },
    // 67 Roller: a paint roller.
    [] {
        Path handle;
        handle.moveTo(18, 6);
        handle.lineTo(20.5, 6);
        handle.lineTo(20.5, 11);
        handle.lineTo(12, 11);
        handle.lineTo(12, 14);
        return Drawing{Round(3, 3, 15, 6, 1.5), Line(6, 4.5, 6, 7.5),
                       Union({Stroke(handle, 1.6), Round(10.7, 14, 2.6, 8, 1.2)})};
    },
    // 68 Ruler.
    [] {
        Path ticks;
        // Seven ticks from x = 4.5 to 19.5 leave 3 units free at both ends of the ruler. Even ones
        // are 3.5 long and odd ones 2, so the first and the last are long.
        for (int tick = 0; tick < 7; ++tick) {
            const double x = 4.5 + 2.5 * tick;
            ticks.moveTo(x, 8.5);
            ticks.lineTo(x, tick % 2 ? 10.5 : 12);
        }
        return Turned({Box(1.5, 8.5, 21, 7), ticks}, -45);
    },
    // 69 Hammer.
    [] {
        return Drawing{Union({Poly({{3, 4}, {15, 3}, {21, 5.5}, {21, 7.5}, {15, 8.5}, {3, 8.5}}),
                              Round(10.7, 8, 2.6, 14, 1.2)})};
    },
    // 70 MoneyBag.
    [] {
        Path bag;
        bag.moveTo(9, 7);
        bag.cubicTo(3, 11, 2.5, 21.5, 12, 21.5);
        bag.cubicTo(21.5, 21.5, 21, 11, 15, 7);
        bag.closeSubpath();
        Path dollar;
        dollar.moveTo(14.2, 12);
        dollar.cubicTo(13.5, 10.5, 9.5, 10.5, 9.8, 12.8);
        dollar.cubicTo(10.2, 15, 14.5, 14, 14.5, 16.5);
        dollar.cubicTo(14.5, 18.8, 10, 18.8, 9.5, 17.2);
        return Drawing{Union({bag, Poly({{8, 2.5}, {16, 2.5}, {14.5, 6.5}, {9.5, 6.5}})}),
                       Both(dollar, Line(12, 9.5, 12, 20)), Round(8.5, 6, 7, 1.8, 0.9)};
    },
    // 71 Pyramid.
    [] { return Drawing{Poly({{12, 3}, {22, 20}, {2, 20}}), Line(12, 3, 14.5, 20)}; },
    // 72 Reply: an arrow turning back.
    [] {
        Path curve;
        curve.moveTo(9, 10);
        curve.cubicTo(16, 10, 21, 12, 21, 20);
        return Drawing{Union({Poly({{2.5, 10}, {10, 3.5}, {10, 16.5}}), Stroke(curve, 4.5)})};
    },
    // 73 Search: a magnifying glass.
    [] {
        // The handle starts at (15, 15), about 7.07 from the lens centre and so just at the rim of
        // radius 7; its round cap reaches inwards and closes the join. The inner circle is only a
        // line, so the F style fills the glass too.
        return Drawing{Union({Circle(10, 10, 7), Stroke(Line(15, 15, 21, 21), 3.6)}), Circle(10, 10, 4.6)};
    },
    // 74 Laptop.
    [] {
        return Drawing{Union({Round(4.5, 4.5, 15, 11, 1.2), Poly({{2, 16.5}, {22, 16.5}, {20.5, 19.5}, {3.5, 19.5}})}),
                       Box(6.5, 6.5, 11, 7)};
    },
}};

// The deep tone of each background colour, the fill of the "F" style.
constexpr std::array<QRgb, 9> kFillTones = {{0xff2d7dc8, 0xffeb781e, 0xffe8bd10, 0xff8cb428, 0xff6e46a0, 0xff46a03c,
                                              0xffd73c82, 0xff50545a, 0xff96969b}};
constexpr QRgb kInk = 0xff2d2d32;
// Compared with qGray, which weighs red 11, green 16 and blue 5 out of 32. For 0xff2d7dc8 that is
// (45 * 11 + 125 * 16 + 200 * 5) / 32 = 109, so lines turn white; 0xffeb781e gives 145 and keeps
// ink. 0xffd73c82 gives 124, so a slightly lighter tone there would switch its lines.
constexpr int kDarkFill = 128;

// The reference stays valid for the whole run, since the array never grows and an entry is not
// replaced once made. Nothing locks the cache, so drawing has to stay on one thread at a time.
const Drawing &DrawingAt(uint64_t index)
{
    // Made once each: the unions are the costly part.
    static std::array<std::optional<Drawing>, kTagImageCount> made;
    // index must be below kTagImageCount, as neither array checks it; ParseName sees to that. A
    // table with too few drawings would still compile, and calling one of its empty entries would
    // throw std::bad_function_call.
    if (!made[index])
        made[index] = kDrawings[index]();
    return *made[index];
}

struct PictureName {
    uint64_t index = 0;
    bool fStyle = false;
    bool small = false;
};

std::optional<PictureName> ParseName(const QString &name)
{
    // The match must reach the end, so the style letter is the one at the end or just before
    // Small, not an F or H earlier in the name: Tag1FlagH gives 1, Flag and H, and
    // Tag2CameraFSmall gives 2, Camera, F and Small. Being static, the pattern is built once.
    static const QRegularExpression form(QStringLiteral("^Tag([1-3])([A-Za-z]+?)([FH])(Small)?$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // The digit selects a group of 25 pictures: 2 becomes group 1 and searches indices 25 to 49. A
    // name under the wrong digit is therefore not found. The pattern admits only 1 to 3, so the
    // conversion cannot fail and index stays below 75.
    const uint64_t group = match.captured(1).toULongLong() - 1;
    const QString picture = match.captured(2);
    for (uint64_t index = group * 25; index < (group + 1) * 25; ++index) {
        if (picture != QLatin1String(TagPicture(index).name))
            continue;
        const bool fStyle = match.captured(3) == QLatin1String("F");
        // A picture without an F style is refused, not drawn in the H style instead, and
        // DrawTagPicture then returns false.
        if (fStyle && !TagPicture(index).hasFStyle)
            return std::nullopt;
        return PictureName{index, fStyle, !match.captured(4).isEmpty()};
    }
    return std::nullopt;
}

} // namespace

// A name that does not parse returns false with the painter untouched, and the caller decides what
// to log or show. After a successful drawing, restore puts the painter's own transform and hints
// back.
bool DrawTagPicture(QPainter &painter, const QString &name, const QRectF &rect)
{
    const std::optional<PictureName> picture = ParseName(name);
    if (!picture)
        return false;
    const Drawing &drawing = DrawingAt(picture->index);
    // The shorter side sets the scale and the drawing is centred along the longer one: a rect 48
    // wide and 24 high gives scale 1 and 12 units free on either side.
    const double side = std::min(rect.width(), rect.height());
    // Lines keep about one point at either size.
    const double width = picture->small ? 1.5 : 1.1;
    const QColor ink = QColor::fromRgba(kInk);
    // backgroundIndex is used with no range check, so it has to be 0 to 8; a new background colour
    // needs an entry in kFillTones as well.
    const QColor fill = QColor::fromRgba(kFillTones[size_t(TagPicture(picture->index).backgroundIndex)]);
    // Lines over a dark fill are drawn in white, so that they show; marks
    // (which may lie outside the shape) only in a knockout.
    const bool knockout = picture->fStyle && drawing.knockout;
    const QColor lines = knockout || (picture->fStyle && qGray(fill.rgb()) < kDarkFill) ? QColor(Qt::white) : ink;
    const QColor marks = knockout ? QColor(Qt::white) : ink;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // These too apply last to first: the grid centre goes to the origin, is scaled there, then
    // moves to the middle of the rect. Pen widths scale along: at side 16 the small width 1.5
    // becomes 1.5 * 16 / 24 = 1, and at side 24 the large one stays 1.1.
    painter.translate(rect.center());
    painter.scale(side / kGrid, side / kGrid);
    painter.translate(-kGrid / 2, -kGrid / 2);
    if (picture->fStyle)
        painter.fillPath(drawing.shape, fill);
    // Later parts cover earlier ones, so marks come last: the clock's hub lies over its hands. The
    // H style has no fill, the background shows through, and the outline is wider, 1.32 instead of
    // 1.1 for a large picture.
    painter.strokePath(drawing.shape, QPen(ink, picture->fStyle ? width : width * 1.2, Qt::SolidLine, Qt::RoundCap,
                                           Qt::RoundJoin));
    painter.strokePath(drawing.lines, QPen(lines, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(drawing.marks, marks);
    painter.restore();
    return true;
}
