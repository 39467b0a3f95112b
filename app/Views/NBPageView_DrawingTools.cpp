/*
 * Turns mouse gestures made with a drawing tool into drawing notes, and lets existing drawings be
 * turned, erased, restyled or continued. setDrawingTool picks the tool; then startDrawingDrag,
 * continueDrawingDrag and finishDrawingDrag carry one gesture, sharing m_drawingNote,
 * m_drawingTool and m_startDragPoint. While a drawing is under construction its points are in page
 * points, and finishDrawing makes them relative to its frame. The eraser borrows the page's
 * marquee drag and deletes what it selected. Undo is set up before a drawing is changed, and
 * saving waits until the gesture ends.
 */
#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "Core/drawingRenderer.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBDrawingGeometry.h"
#include "Views/NBDrawingNoteView.h"
#include "Views/NBPageOverlayView.h"
#include "Views/NBPageViewOwner.h"

#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "bwLog.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// A pencil step shorter than this adds no point; ending this near the first
// point offers to close the shape.
constexpr float kPencilStep = 2.0f;
constexpr float kPencilCloseDistance = 1.5f;
// A drawing keeps line or fill: these take over when both would be none.
constexpr Kolor kWhiteFill{0x64FFFFFFu};
constexpr Kolor kBlackLine{0x64000000u};

// Carries the tool's number under "tool": kNoTool when a gesture gives the tool back, kPencilTool
// when a drawing is to be continued.
const QString kSetDrawingToolNotice = QStringLiteral("hfquilo.setDrawingTool");

// The eraser's cursor: a white puff of smoke with a cross, as an item about
// to vanish; hot spot at the puff's centre.
const QCursor &EraserCursor()
{
    // Built on the first call and kept, since the pointer asks for it again and again while it
    // moves.
    static const QCursor cursor = [] {
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        QPainterPath puff;
        for (const QPointF &centre : {QPointF(8, 10), QPointF(15, 9), QPointF(12, 15), QPointF(7, 15), QPointF(17, 14)})
            puff.addEllipse(centre, 5, 5);
        // simplified() merges the five overlapping circles into one outline; otherwise their arcs
        // would show inside the puff.
        painter.drawPath(puff.simplified());
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(9, 9), QPointF(15, 15));
        painter.drawLine(QPointF(15, 9), QPointF(9, 15));
        // The painter has to let go of the pixmap before the cursor is made from it.
        painter.end();
        return QCursor(pixmap, 12, 12);
    }();
    return cursor;
}

// The pencil's cursor where a stroke would close its shape: a crosshair in a
// ring; hot spot at the centre.
const QCursor &ClosePencilCursor()
{
    static const QCursor cursor = [] {
        QPixmap pixmap(17, 17);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The wide white pass comes first and the thin black one on top, which leaves a white edge
        // that keeps the cross visible on dark ground.
        for (const auto &[colour, width] : {std::pair{Qt::white, 3.0}, std::pair{Qt::black, 1.0}}) {
            painter.setPen(QPen(colour, width));
            painter.drawEllipse(QPointF(8.5, 8.5), 5, 5);
            painter.drawLine(QPointF(8.5, 0), QPointF(8.5, 17));
            painter.drawLine(QPointF(0, 8.5), QPointF(17, 8.5));
        }
        painter.end();
        return QCursor(pixmap, 8, 8);
    }();
    return cursor;
}

float Distance(QPointF a, QPointF b)
{
    const auto dx = float(a.x() - b.x());
    const auto dy = float(a.y() - b.y());
    return std::sqrt(dx * dx + dy * dy);
}

// Moves every point of the drawing by the offset.
void OffsetPoints(NBDrawingNote &note, QPointF offset)
{
    for (uint64_t index = 0; index < note.pointCount(); ++index)
        note.setPoint(note.pointAtIndex(index) + offset, index);
}

// A drawing too small to see: no size, fewer than two points, or all of its
// points in one place (a click without a drag).
bool IsEmptyDrawing(const NBDrawingNote &note)
{
    // A click with the pencil leaves one point, and one with a shape that gets its points from the
    // drag leaves none.
    const QRectF frame = note.frame();
    if (frame.width() <= 0 || frame.height() <= 0 || note.pointCount() < 2)
        return true;
    // A click with a line tool leaves two or three equal points, which only this comparison finds.
    for (uint64_t index = 1; index < note.pointCount(); ++index) {
        if (note.pointAtIndex(index) != note.pointAtIndex(0))
            return false;
    }
    return true;
}

} // namespace

void NBPageView::setDrawingTool(int32_t tool)
{
    // normalize() runs with no tool set, and an unknown number leaves it that way, because the
    // assertion returns before the new tool is stored.
    m_drawingTool = kNoTool;
    normalize(true);
    // A drawing waiting for the pencil waits no more once a tool is chosen.
    if (!m_mouseDownReceived) {
        m_resumePencil = false;
        m_drawingNote.reset();
    }
    BW_ASSERT(tool >= 0 && tool < kDrawingToolCount, "Unknown drawing tool", return);
    m_drawingTool = tool;
    // A new tool starts a new run of palette changes.
    if (tool != kNoTool && tool != m_drawingToolForUndo)
        m_drawingUndoID = kNoUndoID;
}

void NBPageView::trackDrawing(QPointF)
{
    // Nothing can be drawn under a lock, and startDrawingDrag refuses the press by the same test.
    if (AnyContainerLock(m_page.get())) {
        m_currentCursor = Qt::ArrowCursor;
        setCursor(Qt::ArrowCursor);
    } else if (m_drawingTool == kEraserTool) {
        // BitmapCursor stands for a cursor made from a pixmap; the pixmap itself goes to
        // setCursor.
        m_currentCursor = Qt::BitmapCursor;
        setCursor(EraserCursor());
    } else {
        const Qt::CursorShape shape = m_drawingTool == kRotateTool ? Qt::PointingHandCursor : Qt::CrossCursor;
        m_currentCursor = shape;
        setCursor(shape);
    }
}

void NBPageView::startDrawingDrag(QPointF point, Qt::KeyboardModifiers modifiers)
{
    NBNotebook *owning = notebook();
    if (!owning || AnyContainerLock(m_page.get()))
        return;
    // The eraser and the rotate tool work on what lies under the pointer, so their points must not
    // be moved to the grid.
    const bool snap = m_drawingTool != kEraserTool && m_drawingTool != kRotateTool &&
                      !NBPrefController::sharedInstance().drawingIgnoreSnap();
    if (snap)
        SnapPointToGrid(m_page->pageGrid(), point);
    m_startDragPoint = point;
    // For shapes, Shift counts as it was at the press and holds for the whole gesture; rotation
    // reads it anew at each step.
    m_constrainedDrawing = modifiers.testFlag(Qt::ShiftModifier);
    m_mouseDownReceived = true;

    if (m_resumePencil && m_drawingNote) {
        NBDrawingNote &note = *m_drawingNote;
        owning->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameResumePencil, {note.guid()});
        // The scribble goes on in page points, from its points as drawn.
        OffsetPoints(note, note.frame().topLeft());
        // The points are in page points again, as they are for a new drawing until finishDrawing
        // runs.
        note.setUnderConstruction(true);
        note.setSelected(false);
        invalidateNoteCasing(&note);
        // The press already adds its point, which joins the old end of the scribble to where the
        // pencil comes down.
        continueDrawingDrag(point, modifiers);
        return;
    }

    unselectAll();
    endHover();
    setFocus(Qt::MouseFocusReason);
    m_drawingNote.reset();

    // Tools that make a new note have a type of zero or more; the eraser and the rotate tool are
    // handled further down.
    const int32_t type = DrawingTypeForTool(m_drawingTool);
    if (type >= 0) {
        owning->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddNote, {m_page->guid()});
        auto note = std::dynamic_pointer_cast<NBDrawingNote>(_CreateAndRegisterNote(*m_page, kNoteTypeDrawing));
        if (!note)
            return;
        // The undo step was opened for the page before the note existed, so the new note's guid is
        // added to it now.
        owning->registerUndoGuid(note->guid());
        const NBPrefController &preferences = NBPrefController::sharedInstance();
        note->setDrawingType(type);
        // Under construction first: arrows then leave the unmade frame alone.
        note->setUnderConstruction(true);
        if (m_drawingTool == kStraightLineTool || m_drawingTool == kCornerLineTool) {
            note->setArrowOnEnd(preferences.arrowOnEnd());
            note->setArrowOnStart(preferences.arrowOnStart());
        }
        note->setLineWidth(preferences.lineWidth());
        note->setLineKolor(preferences.lineKolor());
        note->setFillKolor(preferences.fillKolor());
        note->setShadowKolor(kNoKolor);
        // Starts at least one point wide, so a thin line does not begin with an almost empty
        // frame: a width of 0.25 gives a side of 1, a width of 4 a side of 4.
        const double side = std::max(preferences.lineWidth(), 1.0);
        note->setFrame(QRectF(point, QSizeF(side, side)));
        // The line tools and the triangle's apex start at the press; the
        // other shapes have no point until the first drag step.
        const int firstPoints = m_drawingTool == kPencilTool         ? 1
                                : m_drawingTool == kStraightLineTool ? 2
                                : m_drawingTool == kCornerLineTool || m_drawingTool == kTriangleTool ? 3
                                                                                                     : 0;
        for (int index = 0; index < firstPoints; ++index)
            note->setPoint(point, uint64_t(index));
        NBNoteView *view = NBNoteView::viewForNote(note, QPointF());
        if (!view) {
            // A note that cannot be shown is taken off the page again rather than left there
            // unseen.
            m_page->deleteNote(note);
            return;
        }
        installNote(view);
        note->setSelected(false);
        invalidateNoteCasing(note.get());
        postSelectionNotification();
        // Set only once note and view both exist. After an earlier return it is empty, and the
        // later drag steps and the finish do nothing.
        m_drawingNote = note;
        return;
    }
    if (m_drawingTool == kEraserTool) {
        // Clears what an earlier drag may have left, because the eraser goes on as a marquee
        // through continueMouseDrag.
        m_draggingSelectedZidir = false;
        m_dragZone = kZoneNone;
        m_trackingNote = nullptr;
        m_draggedNoteGuids.clear();
        m_highlightRect = QRectF();
        m_dragged = false;
        m_extendSelection = modifiers.testFlag(Qt::ControlModifier);
        m_previouslySelected.clear();
        m_currentCursor = Qt::BitmapCursor;
        setCursor(EraserCursor());
    } else if (m_drawingTool == kRotateTool) {
        // Searched from the end of the page's list, so where drawings overlap, the later one is
        // turned.
        const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
        for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
            auto drawing = std::dynamic_pointer_cast<NBDrawingNote>(*it);
            auto *view = drawing ? qobject_cast<NBDrawingNoteView *>(noteView(drawing.get())) : nullptr;
            // The frame is tested first; the drawing itself must then contain the point, so a
            // press on the blank part of a frame does not count.
            if (!view || !drawing->frame().contains(point) || !view->drawingView()->isPointInDrawing(point))
                continue;
            owning->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameRotation, {drawing->guid()});
            m_rotating = true;
            // Kept in degrees during the gesture, while the note stores rotation units.
            m_effectiveRotation = drawing->rotation() / kRotationUnitsPerDegree;
            m_lastRotationPoint = point;
            m_drawingNote = drawing;
            SelectSingleNote(drawing.get(), kSelectFocusPage);
            continueDrawingDrag(point, modifiers);
            return;
        }
        // The press hit no drawing. m_drawingNote stays empty, so the drag that follows turns
        // nothing.
        platform::SystemBeep();
    } else {
        BW_ASSERT_FAILED("Unknown drawing tool");
    }
}

void NBPageView::continueDrawingDrag(QPointF point, Qt::KeyboardModifiers modifiers)
{
    if (m_drawingTool != kEraserTool && m_drawingTool != kRotateTool &&
        !NBPrefController::sharedInstance().drawingIgnoreSnap()) {
        // With snapping on, a point above kLowestNoteY is brought down to it before the grid is
        // applied.
        point.setY(std::max(float(point.y()), float(kLowestNoteY)));
        SnapPointToGrid(m_page->pageGrid(), point);
    }
    if (m_drawingTool == kEraserTool) {
        continueMouseDrag(point);
        return;
    }
    if (!m_drawingNote)
        return;
    NBDrawingNote &note = *m_drawingNote;
    if (m_drawingTool == kRotateTool) {
        rotateDrawing(point, modifiers.testFlag(Qt::ShiftModifier));
        return;
    }
    QRectF frame;
    if (m_drawingTool == kPencilTool) {
        const uint64_t count = note.pointCount();
        // Measured from the last point kept, not the last mouse position, so slow movement still
        // adds up: from (10, 10), a move to (11, 11) is 1.41 away and skipped, one to (12, 11) is
        // 2.24 away and added.
        if (count > 0 && Distance(point, note.pointAtIndex(count - 1)) <= kPencilStep)
            return;
        note.setPoint(point, count);
        // count is from before the new point, so at least four points exist here. Only the cursor
        // changes; the stroke itself goes on.
        if (count >= 3 && Distance(point, note.pointAtIndex(0)) <= kPencilCloseDistance) {
            m_currentCursor = Qt::BitmapCursor;
            setCursor(ClosePencilCursor());
        } else {
            m_currentCursor = Qt::CrossCursor;
            setCursor(Qt::CrossCursor);
        }
        // The scribble's frame only grows.
        const QRectF current = note.frame();
        frame.setCoords(std::min(current.left(), point.x()), std::min(current.top(), point.y()),
                        std::max(current.right(), point.x()), std::max(current.bottom(), point.y()));
    } else {
        // The shape is worked out from the press point each time, not from the previous step, so
        // errors do not build up over a long drag.
        const NBShapeStep step = ShapeForDrag(m_drawingTool, m_startDragPoint, point, m_constrainedDrawing,
                                              note.lineWidth());
        for (size_t index = 0; index < step.points.size(); ++index)
            note.setPoint(step.points[index], index);
        frame = step.frame;
    }
    // Arrowheads reach beyond the line's points. For the line tools the frame comes fresh from
    // ShapeForDrag at each step, so this room is not added twice.
    if (note.arrowOnStart() || note.arrowOnEnd())
        frame.adjust(-kArrowRoom, -kArrowRoom, kArrowRoom, kArrowRoom);
    if (frame != note.frame()) {
        // Set through the view directly and not through setFrameForNote: the page grows only in
        // finishDrawing, not with each step.
        if (NBNoteView *view = noteView(&note))
            view->setNoteFrame(frame);
    }
    invalidateNoteCasing(&note);
    if (NBNoteView *view = noteView(&note))
        view->update();
}

// Needs m_drawingNote, which continueDrawingDrag checks before it calls this.
void NBPageView::rotateDrawing(QPointF point, bool constrained)
{
    NBDrawingNote &note = *m_drawingNote;
    const uint32_t increment = rotationForPoint(point);
    if (increment == 0)
        return;
    m_overlay->invalidateLabel();
    // The sum is brought back into the range from 0 to below 360: 350 degrees and a step of 20
    // give 1090, which leaves 10.
    m_effectiveRotation = std::fmod(float(increment) + float(m_effectiveRotation) + 720.0f, 360.0f);
    // Shift shows 45° steps; the free angle goes on underneath.
    const double angle = constrained ? RoundToEighthTurn(int32_t(m_effectiveRotation)) : m_effectiveRotation;
    note.setRotation(int32_t(angle * kRotationUnitsPerDegree));
    setFrameForNote(ApplyRotation(note, note.frame()), &note);
    // The label area is redrawn, where the page shows the angle while rotating.
    m_overlay->setLabel(QStringLiteral(" 00000 "), note.frame());
    m_overlay->setLabel(QString(), note.frame());
    NotifyNotebookChange(notebook(), m_page.get(), QStringLiteral("hfquilo.rotation"), false);
}

// Measures the turn since the previous call and then moves the reference point, so a second call
// for the same mouse step would return no further turn.
uint32_t NBPageView::rotationForPoint(QPointF point)
{
    if (!m_drawingNote)
        return 0;
    const uint32_t increment = RotationIncrement(m_lastRotationPoint, point, m_drawingNote->frame());
    m_lastRotationPoint = point;
    return increment;
}

void NBPageView::finishDrawingDrag()
{
    NBNotebook *owning = notebook();
    if (m_drawingTool == kRotateTool) {
        if (m_drawingNote || m_rotating) {
            m_overlay->invalidateLabel();
            m_overlay->setLabel(QString(), QRectF());
            m_rotating = false;
            if (m_drawingNote) {
                updatePageSize(m_drawingNote.get());
                // setFrameForNote does not save while the mouse is down, so the turned drawing is
                // stored here, once for the whole gesture.
                if (owning && owning->storage())
                    owning->storage()->saveElement(m_drawingNote);
            }
        }
    } else if (m_drawingTool == kEraserTool) {
        m_overlay->clearHighlight();
        m_dragged = false;
        endHover();
        // The marquee selected drawings only.
        if (m_owner)
            m_owner->deleteSelection();
    } else if (m_drawingNote) {
        finishDrawing();
    }
    m_drawingNote.reset();
    // A resumed pencil serves for one stroke and is then given back, whatever the preference says.
    // The members are reset before the notice, so observers find the view without a tool.
    if (m_resumePencil || NBPrefController::sharedInstance().resetDrawing()) {
        m_resumePencil = false;
        m_drawingTool = kNoTool;
        platform::Center().postNotification(kSetDrawingToolNotice, m_owner ? m_owner->notebookWindow() : nullptr,
                                            {{QStringLiteral("tool"), int32_t(kNoTool)}});
    }
}

void NBPageView::finishDrawing()
{
    // This own reference keeps the note alive while its view and the page let go of it below.
    const std::shared_ptr<NBDrawingNote> note = m_drawingNote;
    if (!note)
        return;
    if (IsEmptyDrawing(*note)) {
        // The view goes first, while the note it shows still exists.
        deleteNoteView(note.get());
        m_page->deleteNote(note);
        return;
    }
    const QRectF frame = note->frame();
    if (NBPrefController::sharedInstance().resetDrawing())
        SelectSingleNote(note.get(), kSelectFocusPage);
    note->setNativeSize(frame.size());
    note->setRotatedRect(QRectF(QPointF(0, 0), frame.size()));
    // From page points to points relative to the frame: with the frame at (100, 50), a point at
    // (120, 80) becomes (20, 30). This has to use the frame read above, the same one the native
    // size was taken from.
    OffsetPoints(*note, -frame.topLeft());
    note->setUnderConstruction(false);
    updatePageSize(note.get());
    invalidateNoteCasing(note.get());
    if (NBNoteView *view = noteView(note.get()))
        view->update();
    NBNotebook *owning = notebook();
    if (owning && owning->storage()) {
        // The page is stored along with the note, as it has gained a note and may have grown in
        // updatePageSize.
        owning->storage()->saveElement(note);
        owning->storage()->saveElement(m_page);
    }
}

// The variant must hold a colour for the two colour codes and a number for the line width;
// std::get throws on the wrong kind.
void NBPageView::setDrawingValue(const std::variant<BWColor, double> &value, int32_t code)
{
    int32_t descriptor = kUndoNameDrawingColor;
    Kolor kolor = kNoKolor;
    if (code == kDrawingValueLineColor || code == kDrawingValueFillColor) {
        kolor = KolorFromColorCore(std::get<BWColor>(value));
        // A fully transparent colour counts as none, so that the checks for a drawing without line
        // and fill below also catch it.
        if (kolor.alphaPercent == 0)
            kolor = kNoKolor;
    } else if (code == kDrawingValueLineWidth) {
        descriptor = kUndoNameDrawingLine;
    } else {
        BW_ASSERT_FAILED("Unknown drawing modification");
        return;
    }
    NBNotebook *owning = notebook();
    if (!owning)
        return;
    std::vector<NBDrawingNote *> drawings;
    QStringList guids;
    for (const std::shared_ptr<NBNote> &note : selectedZidir()) {
        if (auto *drawing = dynamic_cast<NBDrawingNote *>(note.get())) {
            drawings.push_back(drawing);
            guids.append(drawing->guid());
        }
    }
    if (drawings.empty())
        return;
    // Successive changes of one kind make one undo step.
    if (m_drawingUndoID == kNoUndoID || m_drawingUndoID != owning->currentUndoID() || m_drawingToolForUndo != code) {
        owning->setCurrentUndoID(owning->currentUndoID() + 1);
        m_drawingUndoID = owning->currentUndoID();
        m_drawingToolForUndo = code;
    }
    owning->setUndo(m_drawingUndoID, kUndoElement, descriptor, guids);
    for (NBDrawingNote *drawing : drawings) {
        if (code == kDrawingValueLineWidth) {
            drawing->setLineWidth(std::get<double>(value));
        } else if (code == kDrawingValueLineColor) {
            drawing->setLineKolor(kolor);
            // Taking away the line of an unfilled drawing would make it invisible, so it gets a
            // white fill; the fill's branch below does the reverse with a black line.
            if (!KolorIsValid(kolor) && !KolorIsValid(drawing->fillKolor()))
                drawing->setFillKolor(kWhiteFill);
        } else {
            drawing->setFillKolor(kolor);
            if (!KolorIsValid(kolor) && !KolorIsValid(drawing->lineKolor()))
                drawing->setLineKolor(kBlackLine);
        }
        if (owning->storage())
            owning->storage()->saveElement(drawing->shared_from_this());
        invalidateNoteCasing(drawing);
        if (NBNoteView *view = noteView(drawing))
            view->update();
    }
}

void NBPageView::resumePencil(const std::shared_ptr<NBDrawingNote> &note)
{
    // A turned drawing cannot be continued and is refused with a beep, as is a missing one.
    if (!note || note->rotation() != 0) {
        platform::SystemBeep();
        return;
    }
    platform::Center().postNotification(kSetDrawingToolNotice, m_owner ? m_owner->notebookWindow() : nullptr,
                                        {{QStringLiteral("tool"), int32_t(kPencilTool)}});
    // Set after the notice on purpose: setDrawingTool clears both members when no press is under
    // way, so a call in answer to the notice would wipe them. The next press in startDrawingDrag
    // picks them up.
    m_drawingNote = note;
    m_resumePencil = true;
}
