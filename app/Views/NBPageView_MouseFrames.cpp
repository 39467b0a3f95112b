#include "Views/NBPageView.h"

#include "Model/NBDrawingNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "Model/NBUndo.h"
#include "Views/NBNoteView.h"

#include <algorithm>
#include <cmath>

// What one drag step does to the tracked note: moving it, or the whole
// selection, and resizing it from an edge or proportionally from a corner.
// Every step of one gesture joins the gesture's undo step; the zidir are
// saved at the release.

namespace {

// A moved note's casing stays on the page.
constexpr double kLowestNoteX = 9;

bool IsFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

// The larger of the two as the single-precision values they were compared as.
double MaxFloat(double a, double b)
{
    return std::max(float(a), float(b));
}

QSizeF MinimumSize(const NBNoteView *view)
{
    return view ? view->minimumSize() : QSizeF(0, 0);
}

} // namespace

void NBPageView::trackNoteFrame(QPointF point)
{
    NBNote *note = m_trackingNote;
    const NBNoteView *view = noteView(note);
    if (!note || !view)
        return;
    const QRectF frame = note->frame();
    const QSizeF minimum = MinimumSize(view);
    QRectF changed = frame;
    m_dragged = true;
    m_showDragSize = true;
    switch (m_dragZone) {
    case kZoneBottomLeft:
        changed = resizeProportionally(frame, point, true, minimum);
        storeTrackedFrame(changed, false, true, frame.right());
        return;
    case kZoneBottom:
        changed.setHeight(MaxFloat(point.y() - m_dragOffset.y() - frame.y(), minimum.height()));
        break;
    case kZoneBottomRight:
        changed = resizeProportionally(frame, point, false, minimum);
        break;
    case kZoneLeft: {
        const double right = frame.right();
        const double width = std::floor(MaxFloat(right - point.x() - m_dragOffset.x(), minimum.width()));
        changed.setRect(right - width, frame.y(), width, frame.height());
        break;
    }
    case kZoneInside:
        m_showDragSize = false;
        NotifyNotebookChange(notebook(), nullptr, QStringLiteral("hfquilo.noteSize"), false);
        return;
    case kZoneRight:
        changed.setWidth(MaxFloat(point.x() - m_dragOffset.x() - frame.x(), minimum.width()));
        break;
    case kZoneMoveStrip:
        m_showDragSize = false;
        if (m_draggingSelectedZidir) {
            moveSelectedZidir(point);
            return;
        }
        changed.moveTopLeft(QPointF(std::max(std::floor(point.x() - m_dragOffset.x()), kLowestNoteX),
                                    std::max(std::floor(point.y() - m_dragOffset.y()), kLowestNoteY)));
        storeTrackedFrame(changed, true, false, 0);
        return;
    default:
        // Zidir handed to a drag out of the page, or a click into a text,
        // change no frame and record no step.
        m_showDragSize = false;
        return;
    }
    storeTrackedFrame(changed, false, false, 0);
}

void NBPageView::storeTrackedFrame(QRectF frame, bool move, bool fromLeft, double rightEdge)
{
    NBNote *note = m_trackingNote;
    // A step that cannot give a proper frame leaves the note as it is.
    if (!IsFinite(frame))
        return;
    SetUndoMultiple(m_undoID, kUndoElement, move ? kUndoNameMoveZidir : kUndoNameResizeNote, m_draggedNoteGuids);
    const double width = std::floor(frame.width());
    const double height = std::floor(frame.height());
    const double x = fromLeft ? rightEdge - width : std::round(frame.x());
    frame.setRect(x, std::round(frame.y()), width, height);
    SnapRectangleToGrid(m_page->pageGrid(), !move, !move, note->noteType() == kNoteTypeText, frame);
    setFrameForNote(frame, note);
    if (m_showDragSize)
        update();
    NotifyNotebookChange(notebook(), nullptr, QStringLiteral("hfquilo.noteSize"), false);
}

void NBPageView::moveSelectedZidir(QPointF point)
{
    SetUndoMultiple(m_undoID, kUndoElement, kUndoNameMoveZidir, m_draggedNoteGuids);
    // The group's top-left note stays on the page.
    point.setX(std::max(point.x(), m_dragOffset.x() + kLowestNoteX));
    point.setY(std::max(point.y(), m_dragOffset.y() + kLowestNoteY));
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
        NBNote *note = it->get();
        const auto offset = m_groupDragOffsets.constFind(note);
        if (offset == m_groupDragOffsets.cend() || !note->isSelected())
            continue;
        const QPointF origin = point - *offset;
        QRectF frame(std::floor(origin.x()), std::floor(origin.y()), note->frame().width(), note->frame().height());
        SnapRectangleToGrid(m_page->pageGrid(), false, false, note->noteType() == kNoteTypeText, frame);
        setFrameForNote(frame, note);
    }
    NotifyNotebookChange(notebook(), nullptr, QStringLiteral("hfquilo.noteSize"), false);
}

QRectF NBPageView::resizeProportionally(const QRectF &rect, QPointF point, bool fromLeft, QSizeF minimum) const
{
    QRectF resized = rect;
    // The natural aspect of drawings and pictures, the current one of the rest.
    QSizeF base(0, 0);
    const NBNote *note = m_trackingNote;
    const auto *drawing = dynamic_cast<const NBDrawingNote *>(note);
    if (drawing && drawing->rotation() == 0) {
        base = drawing->nativeSize();
    } else if (note && note->noteType() == kNoteTypeImage) {
        if (const NBNoteView *tracked = noteView(note))
            base = tracked->bestSize();
    }
    if (base.width() != 0) {
        if (fromLeft)
            resized.setX(resized.x() + resized.width() - base.width());
        resized.setSize(base);
    } else {
        base = resized.size();
    }
    // A note without a proper size has no aspect to keep: it keeps its size.
    const double diagonal = base.width() * base.width() + base.height() * base.height();
    if (!(base.width() > 0 && base.height() > 0 && std::isfinite(diagonal)))
        return rect;
    const double anchor = fromLeft ? resized.right() : resized.x();
    const double signedWidth = fromLeft ? -base.width() : base.width();
    const double t = ((point.x() - m_dragOffset.x() - anchor) * signedWidth +
                      (point.y() - m_dragOffset.y() - resized.y()) * base.height()) /
                     diagonal;
    double width = t * base.width();
    double height = t * base.height();
    // Raised to the minimum, each side brings the other along in the aspect
    // (which also serves a pointer right on the anchor, where t is 0).
    if (minimum.width() > width) {
        width = minimum.width();
        height = width * base.height() / base.width();
    }
    if (minimum.height() > height) {
        height = minimum.height();
        width = height * base.width() / base.height();
    }
    if (fromLeft)
        resized.setX(anchor - width);
    resized.setSize(QSizeF(width, height));
    return resized;
}
