#include "Views/NBDrawingNoteView.h"

#include "Controllers/NBAppController.h"
#include "Core/drawingRenderer.h"
#include "Model/NBDrawingNote.h"

#include "bwKolor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// How far from a straight line a click still takes it.
constexpr float kLineSlop = 3.0f;

// The rectangle the drawing is painted in: while it is being drawn its points
// are page points, so the note's frame; else the bounds, less the room its
// shadow needs on every side.
QRectF DrawingRect(const NBDrawingNote &note, const QRectF &bounds)
{
    QRectF rect = note.underConstruction() ? note.frame() : bounds;
    if (KolorIsValid(note.shadowKolor())) {
        const double offset = note.shadowOffset();
        rect.adjust(offset, offset, -offset, -offset);
    }
    return rect;
}

} // namespace

NBDrawingView::NBDrawingView(NBDrawingNote *note, QWidget *parent) : QWidget(parent), m_note(note)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NBDrawingView::paintEvent(QPaintEvent *)
{
    if (!m_note)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    RenderDrawing(painter, *m_note, DrawingRect(*m_note, rect()));
}

bool NBDrawingView::isPointInDrawing(QPointF point) const
{
    if (!m_note)
        return false;
    const NBDrawingNote &note = *m_note;
    const QRectF bounds(QPointF(0, 0), size());
    const double halfWidth = note.lineWidth() / 2;
    if (note.drawingType() == kDrawingLine && note.pointCount() == 2) {
        const QPointF a = AdjustedPoint(note, 0, halfWidth, bounds);
        const QPointF b = AdjustedPoint(note, 1, halfWidth, bounds);
        const float dx = float(b.x() - a.x());
        const float dy = float(b.y() - a.y());
        const float length = std::sqrt(dx * dx + dy * dy);
        const float px = float(point.x() - a.x());
        const float py = float(point.y() - a.y());
        const float distance = length > 0 ? std::fabs(dx * py - dy * px) / length : std::sqrt(px * px + py * py);
        return distance <= kLineSlop;
    }
    const std::optional<QPainterPath> path = GetDrawingBezier(note, true, nullptr, nullptr, bounds);
    return path && path->contains(point);
}

NBDrawingNoteView::NBDrawingNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    setView(new NBDrawingView(drawing()));
}

NBDrawingNote *NBDrawingNoteView::drawing() const
{
    return dynamic_cast<NBDrawingNote *>(note());
}

NBDrawingView *NBDrawingNoteView::drawingView() const
{
    return static_cast<NBDrawingView *>(innerView());
}

QSizeF NBDrawingNoteView::bestSize() const
{
    const NBDrawingNote *shape = drawing();
    return shape ? shape->nativeSize() : NBNoteView::bestSize();
}

QSizeF NBDrawingNoteView::minimumSize() const
{
    const QSizeF natural = bestSize();
    return QSizeF(std::min(kBaseSize, natural.width()), std::min(kBaseSize, natural.height()));
}

QMenu *NBDrawingNoteView::menuForEvent(QContextMenuEvent *)
{
    const NBAppController *application = NBAppController::current();
    return hookedUpMenu(application ? application->drawingNoteMenu() : nullptr);
}
