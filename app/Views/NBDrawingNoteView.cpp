/*
 * Shows a drawn shape inside its note view, tests clicks against its outline and changes its
 * rotation. The inner view paints and hit-tests in page points, taking origin, size and zoom from
 * the note view that holds it. The outer view supplies the sizes, checks menu items and carries
 * them out. Changes to a shape go through the page view, which receives the new frame, and an undo
 * step is set up before the shape is touched.
 */
#include "Views/NBDrawingNoteView.h"

#include "Controllers/NBAppController.h"
#include "Core/drawingRenderer.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPageView.h"

#include "BWPopoverBaseVC.h"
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

// The note is kept as a plain pointer and is not owned, so it has to outlive this view. Null is
// allowed.
NBDrawingView::NBDrawingView(NBDrawingNote *note, QWidget *parent) : QWidget(parent), m_note(note)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

const NBNoteView *NBDrawingView::owner() const
{
    return qobject_cast<const NBNoteView *>(parentWidget());
}

QRectF NBDrawingView::pageBounds() const
{
    const NBNoteView *holder = owner();
    // The widget's own size already includes the zoom, so inside a note view the unscaled subview
    // frame is used instead.
    return QRectF(QPointF(0, 0), holder ? holder->subviewFrame().size() : QSizeF(size()));
}

void NBDrawingView::paintEvent(QPaintEvent *)
{
    if (!m_note)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const NBNoteView *holder = owner();
    if (holder)
        painter.scale(holder->zoom(), holder->zoom());
    RenderDrawing(painter, *m_note, DrawingRect(*m_note, pageBounds()));
}

bool NBDrawingView::isPointInDrawing(QPointF point) const
{
    if (!m_note)
        return false;
    const NBDrawingNote &note = *m_note;
    const NBNoteView *holder = owner();
    // From page coordinates to the inner view's own: first the note's origin goes, then that of
    // the subview within the note.
    if (holder)
        point -= holder->frame().topLeft() + holder->subviewFrame().topLeft();
    const QRectF bounds = pageBounds();
    const double halfWidth = note.lineWidth() / 2;
    if (note.drawingType() == kDrawingLine && note.pointCount() == 2) {
        const QPointF a = AdjustedPoint(note, 0, halfWidth, bounds);
        const QPointF b = AdjustedPoint(note, 1, halfWidth, bounds);
        const float dx = float(b.x() - a.x());
        const float dy = float(b.y() - a.y());
        const float length = std::sqrt(dx * dx + dy * dy);
        const float px = float(point.x() - a.x());
        const float py = float(point.y() - a.y());
        // The cross product over the length is the distance to the endless line, so a point past
        // an end but in line with it counts too. For ends (0, 0) and (30, 40), the point (10, 10)
        // is 100 / 50 = 2 away and hits. When both ends coincide, the distance to that one point
        // is used.
        const float distance = length > 0 ? std::fabs(dx * py - dy * px) / length : std::sqrt(px * px + py * py);
        return distance <= kLineSlop;
    }
    const std::optional<QPainterPath> path = GetDrawingBezier(note, true, nullptr, nullptr, bounds);
    return path && path->contains(point);
}

NBDrawingNoteView::NBDrawingNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    // A note of another kind makes drawing() null, which the inner view accepts.
    setView(new NBDrawingView(drawing()));
}

NBDrawingNote *NBDrawingNoteView::drawing() const
{
    return dynamic_cast<NBDrawingNote *>(note());
}

NBDrawingView *NBDrawingNoteView::drawingView() const
{
    // The unchecked cast relies on the constructor having installed an NBDrawingView; setting
    // another kind of inner view would break it.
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
    // Taken side by side, so a drawing smaller than kBaseSize may keep its natural size and is not
    // forced to grow.
    return QSizeF(std::min(kBaseSize, natural.width()), std::min(kBaseSize, natural.height()));
}

QMenu *NBDrawingNoteView::menuForEvent(QContextMenuEvent *)
{
    const NBAppController *application = NBAppController::current();
    return hookedUpMenu(application ? application->drawingNoteMenu() : nullptr);
}

bool NBDrawingNoteView::unlocked() const
{
    return !note()->locked() && !AnyContainerLock(note());
}

void NBDrawingNoteView::setRotation(int32_t rotation)
{
    NBPageView *holder = pageView();
    auto *notebook = dynamic_cast<NBNotebook *>(note()->notebook());
    if (!holder || !notebook)
        return;
    const std::vector<std::shared_ptr<NBNote>> selected = holder->selectedZidir();
    // The moves of a slider come as a run of calls: they join one step while
    // no other change came between them.
    if (m_rotateUndoID == kNoUndoID || m_rotateUndoID != notebook->currentUndoID()) {
        // If the notebook stands at 7, the first call moves it to 8 and remembers that. Later
        // calls find 8 and skip this block; once another change has moved the number on, the next
        // call opens a new step.
        notebook->setCurrentUndoID(notebook->currentUndoID() + 1);
        m_rotateUndoID = notebook->currentUndoID();
        QStringList guids;
        for (const std::shared_ptr<NBNote> &each : selected)
            guids.append(each->guid());
        SetUndoMultiple(m_rotateUndoID, kUndoWithParent, kUndoNameRotation, guids);
    }
    for (const std::shared_ptr<NBNote> &each : selected) {
        auto *shape = dynamic_cast<NBDrawingNote *>(each.get());
        // Drawings already at the angle are passed over, so their frames are not worked out again.
        if (!shape || shape->rotation() == rotation)
            continue;
        // The rotation is set first because ApplyRotation is given the shape and not the angle.
        shape->setRotation(rotation);
        holder->setFrameForNote(ApplyRotation(*shape, shape->frame()), shape);
    }
    NotifyNotebookChange(notebook, holder->page().get(), QStringLiteral("hfquilo.rotation"), false);
}

void NBDrawingNoteView::revert(bool recordUndo)
{
    NBDrawingNote *shape = drawing();
    NBPageView *holder = pageView();
    if (!shape || !holder)
        return;
    if (recordUndo)
        SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameRotation, shape->guid());
    shape->setRotation(0);
    // The offset counts on both sides: a native size of 100 by 60 with an offset of 4 gives 108 by
    // 68. DrawingRect takes the same room off again when there is a shadow colour.
    const double shadow = 2 * shape->shadowOffset();
    const QSizeF size = shape->nativeSize() + QSizeF(shadow, shadow);
    shape->setRotatedRect(QRectF(QPointF(0, 0), size));
    holder->setFrameForNote(QRectF(shape->frame().topLeft(), size), shape);
}

bool NBDrawingNoteView::validateMenuItem(const QString &action, QAction *item)
{
    if (action == QLatin1String("revert")) {
        BWPopoverBaseVC::closePopovers();
        return unlocked();
    }
    if (action == QLatin1String("resumePencil")) {
        BWPopoverBaseVC::closePopovers();
        const NBDrawingNote *shape = drawing();
        // The shapes ShapeForDrag builds have two to four points, so five or more point to a
        // pencil line.
        return unlocked() && shape && shape->pointCount() >= 5 && shape->rotation() == 0;
    }
    return NBNoteView::validateMenuItem(action, item);
}

void NBDrawingNoteView::performAction(const QString &action, QAction *item)
{
    if (action == QLatin1String("revert")) {
        revert(true);
    } else if (action == QLatin1String("resumePencil")) {
        // shared_from_this needs the note to be held by a shared pointer already.
        if (NBPageView *holder = pageView())
            holder->resumePencil(std::dynamic_pointer_cast<NBDrawingNote>(note()->shared_from_this()));
    } else {
        NBNoteView::performAction(action, item);
    }
}
