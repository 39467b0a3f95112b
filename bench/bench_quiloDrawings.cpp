// Painting drawing notes: a freehand scribble of 10,000 points, and a page of
// 500 filled and stroked shapes of every closed type. The peer is
// QPainter::drawPath of the same paths with the same pen and brush, built
// before it is timed, into the same antialiased image: the difference is
// what the drawing renderer adds, which rebuilds each path from the stored
// points on every paint.

#include "Core/drawingRenderer.h"
#include "Model/NBDrawingNote.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace QuiloDrawingsBench {

namespace {

// Each benchmark builds its notes afresh, then hands them to one of two timed loops that repaint
// an image of this size. RenderNotes passes the notes themselves to the renderer, while DrawPaths
// first turns them into paths, pens and brushes and times only the painting. The note builders are
// deterministic, so both sides of a pair paint the same geometry. Scribble clamps its points to
// this size, and the grid in Shapes is laid out to fit it, so a smaller canvas would cut shapes
// off.
constexpr QSize kCanvas(1000, 800);

std::shared_ptr<NBDrawingNote> NewDrawing(int32_t type, QSizeF nativeSize, QPointF origin)
{
    auto note = std::make_shared<NBDrawingNote>(QString());
    note->setDrawingType(type);
    note->setNativeSize(nativeSize);
    note->setRotatedRect(QRectF(QPointF(0, 0), nativeSize));
    note->setFrame(QRectF(origin, nativeSize));
    // DrawPaths repeats these three colour components in its pen, so change both together or the
    // two sides no longer paint the same line.
    note->setLineKolor(Kolor(30, 80, 160, 100));
    note->setLineWidth(2);
    return note;
}

// A random walk of steps of 3 to 6 points across the canvas.
std::vector<std::shared_ptr<NBDrawingNote>> Scribble()
{
    auto note = NewDrawing(kDrawingLine, QSizeF(kCanvas), QPointF(0, 0));
    // The fixed seed gives the same walk on each call, which keeps the renderer and its peer
    // comparable and repeated runs alike.
    QRandomGenerator random(7);
    QPointF point(500, 400);
    for (uint64_t index = 0; index < 10000; ++index) {
        note->setPoint(point, index);
        // bounded(3.0) excludes its upper end, so a step is at least 3 and below 6; the angle
        // below covers almost a full turn in radians.
        const double step = 3 + random.bounded(3.0);
        const double angle = random.bounded(6.283);
        point += QPointF(step * std::cos(angle), step * std::sin(angle));
        // Keeps the walk 2 points inside the edges, x within 2 to 998 and y within 2 to 798; a
        // step that would cross an edge is cut short there.
        point = QPointF(std::clamp(point.x(), 2.0, kCanvas.width() - 2.0),
                        std::clamp(point.y(), 2.0, kCanvas.height() - 2.0));
    }
    return {note};
}

// 25 columns by 20 rows of 36 x 28 shapes, each type in turn, filled.
std::vector<std::shared_ptr<NBDrawingNote>> Shapes()
{
    const int32_t types[] = {kDrawingRectangle, kDrawingOval, kDrawingRoundRect, kDrawingTriangle, kDrawingDiamond,
                             kDrawingRhomboid};
    const QSizeF size(36, 28);
    std::vector<std::shared_ptr<NBDrawingNote>> notes;
    for (int index = 0; index < 500; ++index) {
        const int32_t type = types[index % 6];
        // Cells are 40 points apart, so neighbours never touch: index 26 lands at (40, 40), and
        // the last, 499, at (960, 760), ending at (996, 788) inside the canvas.
        auto note = NewDrawing(type, size, QPointF(index % 25 * 40, index / 25 * 40));
        note->setFillKolor(Kolor(150, 190, 240, 100));
        const double w = size.width();
        const double h = size.height();
        // Points are relative to the note's own corner, not the canvas; the frame carries the
        // position.
        std::vector<QPointF> points;
        switch (type) {
        case kDrawingTriangle:
            points = {{w / 2, 0}, {w, h}, {0, h}};
            break;
        case kDrawingDiamond:
            points = {{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}};
            break;
        case kDrawingRhomboid:
            // With a width of 36 the top edge runs from 0 to 28.8 and the bottom edge from 7.2 to
            // 36.
            points = {{0, 0}, {w * 0.8, 0}, {w, h}, {w * 0.2, h}};
            break;
        default:
            // Rectangle, oval and round rectangle are given the four corners of their box.
            points = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            break;
        }
        for (size_t point = 0; point < points.size(); ++point)
            note->setPoint(points[point], point);
        notes.push_back(note);
    }
    return notes;
}

QImage Canvas()
{
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void RenderNotes(benchmark::State &state, const std::vector<std::shared_ptr<NBDrawingNote>> &notes)
{
    QImage image = Canvas();
    for (auto _ : state) {
        // The painter is made anew in each iteration, as in DrawPaths, so its setup and end count
        // equally on both sides. The image is not cleared between iterations.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const auto &note : notes)
            RenderDrawing(painter, *note, note->frame());
    }
    state.counters["notes"] = double(notes.size());
}

// The same paths, pens and brushes, made once.
void DrawPaths(benchmark::State &state, const std::vector<std::shared_ptr<NBDrawingNote>> &notes)
{
    struct Prepared
    {
        QPainterPath path;
        QPen pen;
        QBrush brush;
    };
    std::vector<Prepared> prepared;
    for (const auto &note : notes) {
        bool closed = false;
        const std::optional<QPainterPath> path = GetDrawingBezier(*note, false, &closed, nullptr, note->frame());
        // Returning before the timed loop keeps an empty optional from being dereferenced below.
        if (!path) {
            state.SkipWithError("a drawing has no path");
            return;
        }
        // Cap and join are spelled out because QPen defaults to a square cap and a bevel join.
        prepared.push_back({*path, QPen(QColor(30, 80, 160), note->lineWidth(), Qt::SolidLine, Qt::FlatCap,
                                        Qt::MiterJoin),
                            closed ? QBrush(QColor(150, 190, 240)) : QBrush(Qt::NoBrush)});
    }
    QImage image = Canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Prepared &each : prepared) {
            painter.setPen(each.pen);
            painter.setBrush(each.brush);
            painter.drawPath(each.path);
        }
    }
    state.counters["notes"] = double(notes.size());
}

} // namespace

void BM_RenderScribble(benchmark::State &state)
{
    RenderNotes(state, Scribble());
}
void BM_QPainterScribble(benchmark::State &state)
{
    DrawPaths(state, Scribble());
}
void BM_RenderShapes(benchmark::State &state)
{
    RenderNotes(state, Shapes());
}
void BM_QPainterShapes(benchmark::State &state)
{
    DrawPaths(state, Shapes());
}

BENCHMARK(BM_RenderScribble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterScribble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterShapes)->Unit(benchmark::kMillisecond);

} // namespace QuiloDrawingsBench

int main(int argc, char **argv)
{
    // Must be set before the application object is constructed, which is when Qt picks its
    // platform plugin; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
