#include "Views/NBPageView.h"

#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageOverlayView.h"

#include "bwLog.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

// The insert-space tool: while it is on, the zidir stand still under the
// pointer and one press-drag-release opens or closes space between the bands
// of zidir, or at the left or right margin, or adds a screenful below; the
// release ends the tool. A whole gesture is one undo step of the page.

namespace {

enum SpaceZone : int32_t {
    kSpaceNone = 0,
    kSpaceInstant = 1,     // the bottom strip of the visible area
    kSpaceLeftMargin = 2,
    kSpaceRightMargin = 3,
    kSpaceInBand = 4,      // in a band or below all of them
    kSpaceInGap = 5,       // in the gap above a band
};

// Screen points of the bottom strip and the right margin; page points of
// the left margin.
constexpr double kBottomStrip = 16;
constexpr double kMarginWidth = 24;
// A press this close below a band's top moves the band itself.
constexpr double kBandGrip = 12;
// Closing the gap above the first band stops here.
constexpr double kTopLimit = 18;
// The page never becomes shorter than this.
constexpr double kSmallestPageHeight = 216;
constexpr double kUnbounded = 1000000;

// The part of the page on screen; the whole view outside a scroll view.
QRectF ShownArea(const NBPageView &view)
{
    const QRectF visible = view.visibleArea();
    if (!visible.isEmpty())
        return visible;
    return QRectF(0, 0, view.width() / view.zoomValue(), view.height() / view.zoomValue());
}

} // namespace

void NBPageView::insertSpace()
{
    // The zidir of a locked page stay where they are.
    if (!m_page || AnyContainerLock(m_page.get()))
        return;
    normalize(true);
    m_noteBands.clear();
    m_leftEdge = kUnbounded;
    m_rightEdge = -kUnbounded;
    const std::vector<std::shared_ptr<NBNote>> notes = m_page->notes();
    for (auto note = notes.crbegin(); note != notes.crend(); ++note) {
        if (NBNoteView *view = noteView(note->get()))
            view->enable(false);
        if (!(*note)->isMoveable())
            continue;
        const QRectF frame = (*note)->frame();
        m_leftEdge = std::min(m_leftEdge, frame.x());
        if (frame.x() + frame.width() > m_rightEdge)
            m_rightEdge = std::floor(frame.x() + frame.width() + 0.5);
        addNoteBand(frame.y(), std::floor(frame.y() + frame.height() + 0.5));
    }
    trackInsertSpace(pagePoint(mapFromGlobal(QCursor::pos())));
    m_insertingSpace = true;
}

void NBPageView::addNoteBand(double top, double bottom)
{
    const float low = float(top);
    const float high = float(bottom);
    auto touches = [low, high](const QPointF &band) { return float(band.y()) >= low && float(band.x()) <= high; };
    const auto first = std::find_if(m_noteBands.begin(), m_noteBands.end(), touches);
    if (first == m_noteBands.end()) {
        const auto after = std::find_if(m_noteBands.begin(), m_noteBands.end(),
                                        [low](const QPointF &band) { return float(band.x()) > low; });
        m_noteBands.insert(after, QPointF(top, bottom));
        return;
    }
    // The bands are in order, so those the interval touches follow each other.
    const auto last = std::find_if_not(first, m_noteBands.end(), touches);
    const double mergedBottom = float((last - 1)->y()) >= high ? (last - 1)->y() : bottom;
    *first = QPointF(std::min(first->x(), top), mergedBottom);
    m_noteBands.erase(first + 1, last);
}

int32_t NBPageView::spaceZoneForPoint(QPointF point, int32_t *index) const
{
    const QRectF visible = ShownArea(*this);
    int32_t band = -1;
    int32_t zone = kSpaceInBand;
    if (point.y() >= visible.bottom() - kBottomStrip / m_zoomValue) {
        zone = kSpaceInstant;
    } else if (point.x() <= kMarginWidth) {
        zone = kSpaceLeftMargin;
    } else if (point.x() >= m_rightEdge - kMarginWidth && point.x() >= visible.right() - kMarginWidth / m_zoomValue) {
        zone = kSpaceRightMargin;
    } else {
        band = 0;
        while (band < int32_t(m_noteBands.size())) {
            const QPointF &interval = m_noteBands[size_t(band)];
            if (interval.x() > point.y()) {
                zone = kSpaceInGap;
                break;
            }
            if (interval.y() > point.y())
                break;
            ++band;
        }
    }
    if (index)
        *index = band;
    return zone;
}

Qt::CursorShape NBPageView::trackInsertSpace(QPointF point)
{
    const int32_t zone = spaceZoneForPoint(point, nullptr);
    Qt::CursorShape cursor = Qt::ArrowCursor;
    switch (zone) {
    case kSpaceInstant:
        cursor = Qt::PointingHandCursor;
        break;
    case kSpaceLeftMargin:
    case kSpaceRightMargin:
        cursor = Qt::SizeHorCursor;
        break;
    case kSpaceInBand:
        cursor = Qt::SizeVerCursor;
        break;
    case kSpaceInGap:
        cursor = Qt::SplitVCursor;
        break;
    default:
        BW_ASSERT_FAILED("Unknown insert zone");
        break;
    }
    m_currentCursor = cursor;
    setCursor(cursor);
    const QRectF visible = ShownArea(*this);
    const bool vertical = zone == kSpaceLeftMargin || zone == kSpaceRightMargin;
    m_overlay->setOverlayType(kOverlayGuideLine);
    m_overlay->setHighlight(vertical ? QRectF(point.x(), visible.y(), 0, visible.height())
                                     : QRectF(visible.x(), point.y(), visible.width(), 0));
    return cursor;
}

void NBPageView::startInsertingSpace(QPointF point)
{
    trackInsertSpace(point);
    m_highlightRect = QRectF();
    if (NBNotebook *owning = notebook()) {
        owning->setCurrentUndoID(owning->currentUndoID() + 1);
        m_undoID = owning->currentUndoID();
    }
    m_startDragPoint = point;
    m_spaceZoneClicked = spaceZoneForPoint(point, &m_bandIndexClicked);
    const int32_t bands = int32_t(m_noteBands.size());
    const bool inBand = m_bandIndexClicked >= 0 && m_bandIndexClicked < bands;
    // Without a gesture the overlay draws no arrow.
    int32_t overlayType = kOverlayMarquee;
    m_insertUpperLimit = kUnbounded;
    switch (m_spaceZoneClicked) {
    case kSpaceInstant:
        addInstantSpace(true);
        normalize(true);
        m_spaceZoneClicked = kSpaceNone;
        return;
    case kSpaceLeftMargin:
        m_insertLowerLimit = m_insertAnchor = point.x();
        overlayType = kOverlayLeftMargin;
        break;
    case kSpaceRightMargin:
        // At most until the leftmost movable note reaches the page's edge.
        m_insertLowerLimit = point.x() - m_leftEdge;
        m_insertUpperLimit = m_insertAnchor = point.x();
        overlayType = kOverlayRightMargin;
        break;
    case kSpaceInBand:
        m_insertLowerLimit = m_insertAnchor = point.y();
        m_shiftTriggerCoord = 0;
        if (inBand) {
            const QPointF &band = m_noteBands[size_t(m_bandIndexClicked)];
            m_shiftTriggerCoord = point.y() < band.x() + kBandGrip ? band.x() : band.y();
        }
        overlayType = kOverlaySpaceBelow;
        break;
    case kSpaceInGap:
        m_shiftTriggerCoord = m_insertAnchor = point.y();
        // Closing the gap brings the band below up to the band above, not over it.
        m_insertLowerLimit = m_bandIndexClicked > 0 ? m_noteBands[size_t(m_bandIndexClicked - 1)].y() : kTopLimit;
        if (inBand)
            m_insertLowerLimit -= m_noteBands[size_t(m_bandIndexClicked)].x() - point.y();
        overlayType = kOverlaySpaceInGap;
        break;
    default:
        BW_ASSERT_FAILED("Unknown zone clicked");
        m_spaceZoneClicked = kSpaceNone;
        break;
    }
    m_overlay->setOverlayType(overlayType);
    // Only a gap both opens and closes: its arrow points both ways.
    m_overlay->setTwoHeadedArrow(m_spaceZoneClicked == kSpaceInGap);
    m_overlay->setHighlight(m_highlightRect);
    m_lastInsertCoord = m_insertAnchor;
    m_mouseDownReceived = m_spaceZoneClicked != kSpaceNone;
}

void NBPageView::continueInsertingSpace(QPointF point)
{
    if (!m_page)
        return;
    const QRectF visible = ShownArea(*this);
    m_highlightRect = visible;
    // Every step joins the gesture's one undo step.
    SetUndoSingle(m_undoID, kUndoWithChildren, kUndoNameMoreWritingSpace, m_page->guid());
    const bool horizontal = m_spaceZoneClicked == kSpaceLeftMargin || m_spaceZoneClicked == kSpaceRightMargin;
    if (!horizontal && m_spaceZoneClicked != kSpaceInBand && m_spaceZoneClicked != kSpaceInGap)
        return;
    // Held into the range; an upper limit below the lower one wins.
    const float wanted = float(horizontal ? point.x() : point.y());
    const double coord = std::min(std::max(wanted, float(m_insertLowerLimit)), float(m_insertUpperLimit));
    const double delta = coord - m_lastInsertCoord;
    if (delta == 0)
        return;
    m_lastInsertCoord = coord;
    const double low = std::min(m_insertAnchor, coord);
    const double span = std::abs(coord - m_insertAnchor);
    if (horizontal)
        m_highlightRect.setRect(low, visible.y(), span, visible.height());
    else
        m_highlightRect.setRect(visible.x(), low, visible.width(), span);
    shiftZidir(delta, horizontal);
    m_overlay->setHighlight(m_highlightRect);
}

void NBPageView::shiftZidir(double delta, bool horizontal)
{
    NBNotebook *owning = notebook();
    NBNotebookStorage *storage = owning ? owning->storage() : nullptr;
    const bool bandClicked = m_bandIndexClicked >= 0 && m_bandIndexClicked < int32_t(m_noteBands.size());
    bool moved = false;
    if (horizontal || bandClicked) {
        for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
            const QRectF frame = note->frame();
            if (!note->isMoveable() || (!horizontal && frame.y() < m_shiftTriggerCoord))
                continue;
            setFrameForNote(frame.translated(horizontal ? delta : 0, horizontal ? 0 : delta), note.get());
            if (storage)
                storage->saveElement(note);
            moved = true;
        }
    }
    if (horizontal)
        return;
    if (!moved) {
        // Below every band the page itself grows or shrinks, never below its
        // smallest height.
        const double shown = std::max(m_page->size().height(), height() / m_zoomValue);
        m_page->setSize(QSizeF(m_page->size().width(), std::max(shown + delta, kSmallestPageHeight)));
        setPageFrame();
        if (storage)
            storage->saveElement(m_page);
    }
    // The same zidir keep moving at the next step.
    m_shiftTriggerCoord += delta;
}

void NBPageView::finishInsertingSpace()
{
    normalize(true);
    m_undoID = kNoUndoID;
    m_spaceZoneClicked = kSpaceNone;
    NBNotebook *owning = notebook();
    if (m_page && owning && owning->storage())
        owning->storage()->saveElement(m_page);
}

void NBPageView::addInstantSpace(bool downward)
{
    if (!m_page || AnyContainerLock(m_page.get()))
        return;
    const QRectF visible = ShownArea(*this);
    SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameMoreWritingSpace, m_page->guid());
    QSizeF size = m_page->size();
    if (downward)
        size.rheight() += visible.height();
    else
        size.rwidth() += visible.width();
    m_page->setSize(size);
    setPageFrame();
    NBNotebook *owning = notebook();
    if (owning && owning->storage())
        owning->storage()->saveElement(m_page);
    // The new space fills the view but for a strip of what was there.
    if (downward)
        scrollToPoint(QPointF(visible.x(), std::max(size.height() - visible.height() - kBottomStrip, 0.0)));
    else
        scrollToPoint(QPointF(std::max(size.width() - visible.width() - kBottomStrip, 0.0), visible.y()));
}
