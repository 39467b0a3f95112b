#pragma once

#include "BWView.h"
#include "Views/NBScrollViewClient.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class NBElement;
class NBNote;
class NBNotebook;
class NBNoteView;
class NBPage;
class NBPageOverlayView;
class NBPageViewOwner;
class QAbstractScrollArea;
struct NBPrintInfo;

namespace platform {
struct Notification;
}

// The canvas of a notebook window: one page at a time, each of its zidir shown
// by a note view, stacked as the page orders its children (the first at the
// back), with the overlay above them all. The view draws the page under the
// zidir (background, rule lines, printed page breaks) and the labels of a
// note being resized; it keeps its size in step with the page and the zoom,
// and every change of a note's frame on screen goes through setFrameForNote.
//
// Page coordinates are points from the page's top-left corner, y downwards;
// the widget is the page at the zoom, so a point of the page is zoom device
// pixels. The note views belong to the page view, which keeps the link from a
// note to its view. Main thread only.
//
// Selection, typing, the page timer, mouse tracking, drawing tools and
// inserting space join this class as their own files.
class NBPageView : public BWView, public NBScrollViewClient
{
    Q_OBJECT

public:
    // The page view's frame is this much taller than the zoomed page, so that
    // there is always room below the last note.
    static constexpr double kBottomRoom = 32;
    // Room a note keeps to the page's right and bottom edges, in points.
    static constexpr double kNoteRoom = 9;

    explicit NBPageView(NBPageViewOwner *owner, QWidget *parent = nullptr);
    ~NBPageView() override;

    // The page view of the window that shows the element's notebook; null when
    // the notebook has no window.
    static NBPageView *pageViewForElement(NBElement *element);
    // The page view of the widget's window; null when it has none.
    static NBPageView *pageViewForView(QWidget *view);
    // Takes the keyboard focus to the element's page view when it lies with a
    // widget outside the page view; focus inside it, or on no widget, stays.
    static void stealFirstResponder(NBElement *element);

    NBPageViewOwner *owner() const { return m_owner; }
    NBPageOverlayView *overlay() const { return m_overlay; }
    const std::shared_ptr<NBPage> &page() const { return m_page; }
    double zoomValue() const { return m_zoomValue; }
    // The notebook of the page shown; null without a page.
    NBNotebook *notebook() const;

    // Showing a page (NBPageView.cpp).
    // Shows the page, or none; see the definition for the steps.
    void setPage(const std::shared_ptr<NBPage> &page);
    // Adds the views of new zidir of the shown page, one below the other from
    // where a new note of the first one's kind goes, and selects them alone.
    void installZidir(const QStringList &guids);
    // Adds a new note view and selects its note alone.
    void installNote(NBNoteView *view);
    // Takes every note view off the canvas, when the window no longer shows
    // the protected content of a locked notebook.
    void obscureZidir();
    // Deletes the view's note as the Delete command does.
    void deleteNote(NBNoteView *view);
    // Forgets the note as tracked or hovered; its view goes away.
    void forgetNote(NBNote *note);
    // Whether zidir may be deleted now: not during a gesture on them, nor on
    // a locked page. Clears the hover state when they may.
    bool mayDeleteZidir();
    // The page's title note, searched from the front; null when it has none.
    std::shared_ptr<NBNote> titleNote() const;
    // The view of a note of the page shown; null when it has none.
    NBNoteView *noteView(const NBNote *note) const;
    // Zooming (0.25 to 4); 0 takes the page's own zoom. The same point of
    // the page stays at the top left of the visible area.
    void setZoomValue(double zoom);
    // Ends editing; the strong form also removes the page's insertion point.
    void normalize(bool strong);

    // Selection (NBPageView_Selection.cpp).
    void unselectAll();
    // Where a new note of the type goes; removes the insertion point.
    QPointF insertionPoint(int32_t noteType);
    // Announces a change of the selection.
    void postSelectionNotification();

    // Drawing and geometry (NBPageView_Drawing.cpp).
    // Resizes the view to the page at the zoom, never smaller than the area
    // the scroll view shows, and the overlay over the page up to the far
    // corner of the visible area.
    void setPageFrame();
    // Grows the page when the note, with its room, reaches past its edges.
    void updatePageSize(const NBNote *note);
    // Moves or resizes a note on screen: the single path for frame changes.
    void setFrameForNote(const QRectF &frame, NBNote *note);
    // Brings the rectangle into view, its origin to the centre, unless it is
    // in view already or zidir are being dragged.
    void scrollRectToCenter(const QRectF &rect);
    // The casing of the note view in page points; empty for none.
    QRectF getNoteCasing(const NBNoteView *view) const;
    // Redraws a note's casing; while something draws, the redraw waits for
    // the next idle moment, merged with others.
    void invalidateNoteCasing(const NBNote *note);
    // The part of the page the scroll view shows, in page points; empty when
    // the view lies in no scroll view.
    QRectF visibleArea() const;
    // Scrolls so that the page point comes to the top left of the visible area.
    void scrollToPoint(QPointF point);
    // The drop frame of a drag from outside, drawn by the overlay.
    void drawFocusRing(QPainter &painter) const;
    // Draws the printed page breaks for the paper within the clip rectangle.
    void drawPageBreaks(QPainter &painter, const NBPrintInfo &printInfo, const QRectF &clip);

    // NBScrollViewClient: which scroll bar the user drags.
    void scrollWillBegin(QScrollBar *scroller) override;
    void scrollDidEnd(QScrollBar *scroller) override;

    // State that gestures on the page set (mouse tracking, drawing, inserting
    // space, drags from outside), read when drawing and scrolling.
    NBNote *trackingNote() const { return m_trackingNote; }
    void setTrackingNote(NBNote *note) { m_trackingNote = note; }
    NBNote *hoverNote() const { return m_hoverNote; }
    void setShowDragSize(bool show) { m_showDragSize = show; }
    bool showDragSize() const { return m_showDragSize; }
    bool mouseDownReceived() const { return m_mouseDownReceived; }
    void setMouseDownReceived(bool received) { m_mouseDownReceived = received; }
    bool dragged() const { return m_dragged; }
    void setDragged(bool dragged) { m_dragged = dragged; }
    bool insertingSpace() const { return m_insertingSpace; }
    void setDraggingSelectedZidir(bool dragging) { m_draggingSelectedZidir = dragging; }
    bool externalDragging() const { return m_externalDragging; }
    void setExternalDragging(bool dragging);
    int64_t scrollingAxis() const { return m_scrollingAxis; }
    bool redrawNeeded() const { return m_redrawNeeded; }
    const QRectF &delayedInvalRect() const { return m_delayedInvalRect; }
    const QString &backgroundGuid() const { return m_backgroundGuid; }
    const QRectF &insertionRect() const { return m_insertionRect; }
    void setInsertionRect(const QRectF &rect) { m_insertionRect = rect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Follows the scroll view it is put in: its size and scrolling.
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void observeNotifications();
    // The page's canvas in line with its children: views made where missing,
    // views of zidir that left the page taken off.
    void installPageViews();
    // Makes the views of the page's zidir once per showing and grows the page
    // to enclose them; with forceReload every view is made anew.
    void prepareForViewing();
    // Takes every note view off the canvas and deletes it.
    void releaseNoteViews();
    void detachNoteView(NBNoteView *view);
    // The page keeps where its view was scrolled to, for its next showing.
    void savePosition();
    // Places every note view and the overlay for the zoom.
    void layoutSubviews();
    QAbstractScrollArea *scrollArea() const;
    void notebookClosing(const platform::Notification &notification);
    void delayedInvalidate();
    void redraw(const platform::Notification &notification);
    // Drawing steps.
    void drawBackground(QPainter &painter, const QRectF &rect);
    void showTrackingLabels();
    void followScrollArea();

    NBPageViewOwner *m_owner = nullptr;
    NBPageOverlayView *m_overlay = nullptr;
    std::shared_ptr<NBPage> m_page;
    QHash<const NBNote *, NBNoteView *> m_noteViews;
    // The page's zidir have their views; a page shows zidir added later only
    // when it asks for a reload.
    bool m_zidirHaveViews = false;
    double m_zoomValue = 1.0;
    bool m_redrawNeeded = false;
    int64_t m_scrollingAxis = 0;
    QRectF m_delayedInvalRect;
    QString m_backgroundGuid;
    QImage m_backgroundImage;
    NBNote *m_trackingNote = nullptr;
    NBNote *m_hoverNote = nullptr;
    bool m_mouseDownReceived = false;
    bool m_dragged = false;
    bool m_draggingSelectedZidir = false;
    bool m_externalDragging = false;
    bool m_showDragSize = false;
    bool m_insertingSpace = false;
    QRectF m_insertionRect;
};

// Marks a view of the canvas as drawing while it lives: casing redraws asked
// for meanwhile wait for the next idle moment.
class NBCanvasDrawing
{
public:
    NBCanvasDrawing();
    ~NBCanvasDrawing();
    NBCanvasDrawing(const NBCanvasDrawing &) = delete;
    NBCanvasDrawing &operator=(const NBCanvasDrawing &) = delete;
    static bool active();
};
