#pragma once

#include "BWView.h"
#include "Views/NBNoteAnimation.h"
#include "Views/NBPageBackgroundImage.h"
#include "Views/NBScrollViewClient.h"

#include "BWColor.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct BorderSpec;
class LBDocument;
class NBDrawingNote;
class NBElement;
class NBLumaretDocument;
class NBNote;
class NBNotebook;
class NBNoteView;
class NBPage;
class NBPageOverlayView;
class NBNoteHolderView;
class NBPageViewOwner;
class NBTextNoteView;
class NBTag;
class NBTextNoteView;
class QAbstractScrollArea;
class QAction;
class QLocale;
class QMenu;
class QMimeData;
class QNativeGestureEvent;
class QResizeEvent;
class QTimer;
struct BorderSpec;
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
// note to its view; they sit in its note holder, below the overlay. Main
// thread only.
//
// Selection and the insertion point, the page timer and normalize, keys and
// mouse are files of their own (NBPageView_Selection, _Timers, _Keys, _Mouse,
// _MouseTrack); typing, drawing tools and inserting space join the same way.
class NBPageView : public BWView, public NBScrollViewClient
{
    Q_OBJECT

public:
    // The page view's frame is this much taller than the zoomed page, so that
    // there is always room below the last note.
    static constexpr double kBottomRoom = 32;
    // A moved note's casing (its move strip) stays on the page.
    static constexpr double kLowestNoteY = 11;
    // Room a note keeps to the page's right and bottom edges, in points.
    static constexpr double kNoteRoom = 9;
    // Styles of text typed at the insertion point.
    static constexpr uint64_t kStyleBold = 1;
    static constexpr uint64_t kStyleItalic = 2;
    static constexpr uint64_t kStyleUnderline = 4;
    static constexpr uint64_t kStyleStrike = 8;
    // The page insertion point: its height, and how far its top lies above
    // the baseline of the text typed there.
    static constexpr double kInsertionHeight = 16;
    static constexpr double kInsertionAscent = 13;
    // An undo ID that groups nothing: the next change opens a new step.
    static constexpr uint32_t kNoUndoID = 0xFFFFFFFF;
    // Trackpad gestures, by the system's event-type codes.
    static constexpr int32_t kGestureRotate = 18;
    static constexpr int32_t kGestureMagnify = 30;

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
    // The child holding the note views, below the overlay.
    NBNoteHolderView *noteHolder() const { return m_noteHolder; }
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
    // A file note's preview changed: its view looks its picture up again,
    // and a note selected alone announces the selection as changed.
    void previewWasUpdated(const NBNote &note);
    // Takes every note view off the canvas, when the window no longer shows
    // the protected content of a locked notebook.
    void obscureZidir();
    // Deletes the view's note as the Delete command does.
    void deleteNote(NBNoteView *view);
    // The view of a note being deleted leaves the canvas.
    void deleteNoteView(const NBNote *note);

public Q_SLOTS:
    // Cut, Copy and Paste of zidir: the keys, and the Edit menu's items
    // while the page has the focus; with them Paste as Plain Text, Select
    // All and Delete.
    void cut();
    void copy();
    void paste();
    void pasteAsPlainText();
    void selectAll();
    void deleteSelected();

public:
    // Deletes a new note left empty, without an undo step: the note leaves
    // the page at once, its view once the event that ended its editing is over.
    void removeEmptyNote(NBNoteView *view);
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

    // Selection and the insertion point (NBPageView_Selection.cpp). The
    // selection lives in the zidir; a page of a locked section reports none.
    void unselectAll();
    // The selected zidir in page order.
    std::vector<std::shared_ptr<NBNote>> selectedZidir() const;
    // Their GUIDs, whatever the section's lock.
    QStringList selectedNoteGuids() const;
    std::shared_ptr<NBNote> firstSelectedNote() const;
    // The selected note when exactly one is.
    std::shared_ptr<NBNote> singleSelectedNote() const;
    // Announces a change of the selection; every change calls it once.
    void postSelectionNotification();
    // The focused text view, text field or text-note view inside the page
    // view; null otherwise.
    QWidget *typingView() const;
    // The view of the text note being typed in; null when none is.
    NBTextNoteView *typingTextNoteView() const;
    // The note whose view holds the typing view.
    std::shared_ptr<NBNote> typingNote() const;
    // Saves the text of the note being typed (a title also its page).
    void saveTypingNote(NBNote &note);
    // Places the blinking insertion point at a click on empty page.
    void startInsertionPoint(QPointF point);
    // Where a new note of the type goes; removes the insertion point.
    QPointF insertionPoint(int32_t noteType);
    void turnOffInsertionPoint();
    void invalidateInsertionPoint();
    // The caret the overlay draws: one screen pixel wide, only in its visible
    // blink phase while the window is active; empty otherwise.
    QRectF insertionPointDrawRect() const;
    // The character-format control shows the insertion point's styles: its
    // actions, indexed by segment, 1 to 4 checked by the style bits, 5 and 6
    // unchecked.
    void updateCharFormatTool(const QList<QAction *> &segments) const;
    // A segment of that control chosen: 1 to 4 flip a style bit; outline and
    // shadow (5, 6) are not for the insertion point and go off again; any
    // other segment makes the insertion point plain and goes off.
    void setCharFormat(const QList<QAction *> &segments, qsizetype segment);
    // The insertion point's formats apply: no note selected, an insertion
    // point, and neither the page nor its section nor its notebook locked.
    bool caretFormatsApply() const;
    // Whether the style bit (0 bold to 3 strike) shows as set: the formats
    // apply and the bit is set.
    bool caretStyleChecked(int64_t bit) const;
    // The insertion point's style: the preferences' font and colour, no styles.
    void plain();
    // Flip the style bits of text typed at the insertion point.
    void setBold() { m_insertionPointMask ^= kStyleBold; }
    void setItalic() { m_insertionPointMask ^= kStyleItalic; }
    void setUnderline() { m_insertionPointMask ^= kStyleUnderline; }
    void setStrike() { m_insertionPointMask ^= kStyleStrike; }
    uint64_t insertionPointMask() const { return m_insertionPointMask; }
    const std::optional<QFont> &insertionPointFont() const { return m_insertionPointFont; }
    const std::optional<BWColor> &insertionPointColor() const { return m_insertionPointColor; }
    bool insertionPointOn() const { return m_insertionPointOn; }
    // Typing on the page (NBPageView_Input.cpp). Composition of an input
    // method at the insertion point: shown while it lasts, each update
    // replacing the last at the same place, discarded by shutDownTextInput.
    void setMarkedText(const QString &text);
    bool hasMarkedText() const { return !m_markedText.isEmpty(); }
    const QString &markedText() const { return m_markedText; }
    const QRectF &markedTextRect() const { return m_markedTextRect; }
    void shutDownTextInput();
    // Commits typed text: at the insertion point, while the page view has the
    // focus, it becomes a new text note (a list marker alone, with automatic
    // lists on, a list note).
    void insertText(const QString &text);
    // Commits the marked text.
    void unmarkText();
    // The marked text in the insertion point's style, on a warm yellow.
    void drawMarkedText(QPainter &painter) const;
    // A text note holding the text at the point (the zero point: at the
    // insertion point), installed and taking the focus with the caret after
    // the text; null when none can be made.
    NBNoteView *createTextNoteWithString(const QString &text, bool fullWidth, bool allowDate, QPointF at);
    // The view of a new text note of the page holding the engine text, not
    // yet installed; null when none can be made.
    NBNoteView *createTextNoteWithLumx(const QString &lumx, QPointF at, double proposedWidth, bool undoChildren);
    // A new text note at the point holding a table of the size in the
    // preferences' table look, installed with the caret at its start.
    NBNoteView *createTableNote(int32_t rows, int32_t columns, QPointF at);
    // A new text note at the insertion point that starts with a list of the
    // marker's kind ('#', '*', '-', '1').
    NBNoteView *newAutoList(char16_t listType);
    // Find again over the zidir of the page, from the note being typed or
    // the selection on, in reading order; true when a note shows a match.
    bool findAgain(bool wrap, bool ignoreCase);
    // Gives the selected, unlocked zidir the tag (none: no tag); with
    // removeSame a note that has it already loses it.
    void applyTag(NBTag *tag, uint32_t undoID, bool removeSame);
    void removeHiddenFormats();
    // The preferences' global zoom, or else the page's own.
    void enforceGlobalZoom();

    // Timers, normalize and note services (NBPageView_Timers.cpp).
    // Starts the 0.1-second page timer when the view has a window.
    void becomeActive();
    void resignActive();
    void releaseTimers();
    bool pageTimerRunning() const { return m_pageTimer != nullptr; }
    // Whether a tick may work now: no menu open, blinking not blocked, the
    // application active and the view's window the active one.
    bool canServicePageTimer() const;
    void pageTimerFired();
    // Brings the page to a neutral state before a change: the note being
    // typed saved, hover and highlights cleared; the strong form also removes
    // the insertion point, ends composition, takes the focus to the page view
    // and switches the drawing tool off.
    void normalize(bool strong);
    // Selects a note, or a range of its text, for "hfquilo.selectText".
    void selectTextNote(const QVariantMap &userInfo);
    // Puts the focus into the page's title with its text selected.
    void selectTitle();
    // Moves the selected zidir by the step (the arrow keys); false when none
    // is selected. A run of moves is one undo step; a move that would take a
    // note left of 0 or above 11 moves nothing.
    bool nudgeXBy(double dx, double dy);
    bool blockBlink() const { return m_blockBlink; }
    void setBlockBlink(bool block) { m_blockBlink = block; }
    int32_t drawingTool() const { return m_drawingTool; }
    uint32_t undoID() const { return m_undoID; }
    void setUndoID(uint32_t undoID) { m_undoID = undoID; }
    // Undo IDs that group border and drawing-palette changes; a change of the
    // selection ends their runs.
    uint32_t borderUndoID() const { return m_borderUndoID; }
    void setBorderUndoID(uint32_t undoID) { m_borderUndoID = undoID; }
    uint32_t drawingUndoID() const { return m_drawingUndoID; }
    void setDrawingUndoID(uint32_t undoID) { m_drawingUndoID = undoID; }
    // The pencil resumes drawing into a drawing note.
    bool resumePencil() const { return m_resumePencil; }
    void setResumePencil(bool resume) { m_resumePencil = resume; }

    // Keys and commands (NBPageView_Keys.cpp), when the page view has the
    // focus and no note does.
    void cancelOperation();
    void deleteBackward();
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();
    void scrollLineUp();
    void scrollLineDown();
    // A page scroll the program asks for happens whatever has the focus.
    void scrollPageUp(bool requireFocus = true);
    void scrollPageDown(bool requireFocus = true);
    void scrollToBeginningOfDocument();
    void scrollToEndOfDocument();

    // Mouse (NBPageView_Mouse.cpp, NBPageView_MouseTrack.cpp).
    // A gesture that began on the page runs and is not a click into a text.
    bool isHandlingMouse() const;
    // The view that takes the page's drag and release events while it tracks.
    QWidget *mouseEventOwner() const { return m_mouseEventOwner; }
    // The widget of a note's content that takes a press itself (see
    // NBNoteView::clickTarget); none while inserting space or drawing.
    QWidget *contentClickTarget(const QMouseEvent &event) const;
    // Hands a press to that content, with the rest of its sequence: with
    // Alt only when the content takes Alt-clicks (NBNoteView::takesAltClicks);
    // false when the page handles it.
    bool takeContentClick(const QMouseEvent &event);
    void setMouseEventOwner(QWidget *owner) { m_mouseEventOwner = owner; }
    // The number of the last mouse-down the page handled; 0 after its release.
    static uint64_t lastMouseDownEvent();
    static void forgetMouseDownEvent();
    // The topmost subview but the overlay whose frame holds the point.
    QWidget *subviewAtPoint(QPointF point) const;
    // The view of the topmost note whose frame holds the point.
    NBNoteView *noteViewAtPoint(QPointF point) const;
    // The menu of a right click: none while the progress window of long file
    // work shows; else, the find marks cleared, the menu of the subview under
    // the point, else of the note view under it, else the page's own menu.
    QMenu *menuForEvent(QContextMenuEvent *event);
    // The gesture's note for a trackpad gesture of the type (kGestureRotate,
    // kGestureMagnify); null for the page itself.
    NBNote *gestureNote(int32_t type);
    void endGesture();
    // The hit zone of a point over a note view (0 none, 7 inside a note but a
    // text note, 9 a text note, 10 the move strip, 1-4, 6, 8 margins and
    // handles).
    int32_t noteZone(const NBNoteView *view, QPointF point) const;
    // A press that moves the note (Alt over its content) takes the note
    // inside as its move strip does.
    void startMouseDrag(QPointF point, Qt::KeyboardModifiers modifiers, bool movesNote);
    void continueMouseDrag(QPointF point);
    void finishMouseDrag(QPointF point);
    const QRectF &highlightRect() const { return m_highlightRect; }
    int32_t dragZone() const { return m_dragZone; }

    // Note tracking (NBPageView_MouseTrack.cpp): hover and cursor for a
    // mouse move, and what a press does to the gesture for its zone.
    void trackZidir(QPointF point);
    // The cursor the page set last; none when it set none.
    std::optional<Qt::CursorShape> currentCursor() const { return m_currentCursor; }
    // Prepares the gesture for the zone hit in the view's note; may change
    // the zone, and asks to keep the focus where it is through the flag.
    NBNoteView *identifyHitInNote(NBNoteView *view, int32_t &zone, bool &maintainFocus);
    // Prepares a move of the whole selection from the clicked note.
    void startSelectedNoteDrag(NBNote *note);
    // Moves or resizes the tracking note (or the selection) for a drag step.
    void trackNoteFrame(QPointF point);
    // A corner resize that keeps the note's aspect ratio: the rectangle for
    // the pointer, never below the minimum; a note without a proper size
    // keeps its rectangle.
    QRectF resizeProportionally(const QRectF &rect, QPointF point, bool fromLeft, QSizeF minimum) const;
    QPointF dragOffset() const { return m_dragOffset; }
    const QStringList &draggedNoteGuids() const { return m_draggedNoteGuids; }
    bool dragStartPending() const;

    // Dragging zidir out of the page (NBPageView_Drag.cpp): the held move
    // strip hands the tracked zidir to a system drag.
    void startExternalDrag();
    // Puts the zidir on the drag's data; false when they could not be.
    using ZidirCopier = std::function<bool(const QStringList &guids, QMimeData &data)>;
    // Replaces how zidir are put on a drag's data; none restores the archive.
    static void setZidirCopier(ZidirCopier copier);
    // The zidir drawn alone at the zoom, transparent between them and without
    // the page under them; their area in page points to area. Null for none.
    QImage imageOfZidir(const QStringList &guids, QRectF *area = nullptr) const;

    // Inserting and removing space (NBPageView_Space.cpp).
    void insertSpace();
    // The space zone of a point (1 bottom strip, 2 left margin, 3 right
    // margin, 4 in or below a band, 5 in the gap above a band) and the band
    // index through the pointer when given.
    int32_t spaceZoneForPoint(QPointF point, int32_t *index) const;
    Qt::CursorShape trackInsertSpace(QPointF point);
    void startInsertingSpace(QPointF point);
    void continueInsertingSpace(QPointF point);
    void finishInsertingSpace();
    // Grows the page by the visible height (downward), else by the visible
    // width, as one undo step, and scrolls to the new space.
    void addInstantSpace(bool downward);
    // The (top, bottom) intervals the movable zidir cover, disjoint, in order.
    const std::vector<QPointF> &noteBands() const { return m_noteBands; }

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

    // Drawing tools (NBPageView_DrawingTools.cpp; codes in NBDrawingGeometry.h).
    // With a tool chosen the page takes every click: a shape tool's drag makes
    // a drawing note, the pencil a scribble, the eraser's marquee deletes the
    // drawings it covers, the rotate tool turns the drawing under the pointer.
    // Nothing happens on a locked page.
    // The window's tool ("hfquilo.setDrawingTool"): the page is normalised,
    // then the tool taken; a code out of range asserts and acts as none.
    void setDrawingTool(int32_t tool);
    // The drawing being made, continued or turned; null between gestures.
    NBDrawingNote *drawingNote() const { return m_drawingNote.get(); }
    bool rotating() const { return m_rotating; }
    // The angle of a rotate drag before Shift rounds it to 45°.
    double effectiveRotation() const { return m_effectiveRotation; }
    // The cursor of a pointer move with a tool.
    void trackDrawing(QPointF point);
    void startDrawingDrag(QPointF point, Qt::KeyboardModifiers modifiers);
    // Shift turns a rotation in 45° steps while it is held; the shapes keep
    // the Shift of the press.
    void continueDrawingDrag(QPointF point, Qt::KeyboardModifiers modifiers);
    void finishDrawingDrag();
    // Keeps the drawing just made, or deletes it when it has no size or
    // fewer than 2 points.
    void finishDrawing();
    // The whole degrees one rotate step to the point turns the drawing.
    uint32_t rotationForPoint(QPointF point);
    // The palette's value for the selected drawings: line width, line colour
    // or fill colour. A run of changes of one kind is one undo step, and no
    // drawing is left with neither line nor fill.
    enum DrawingValue : int32_t {
        kDrawingValueLineWidth = 17,
        kDrawingValueLineColor = 18,
        kDrawingValueFillColor = 19,
    };
    void setDrawingValue(const std::variant<BWColor, double> &value, int32_t code);
    // The page's Resume Pencil: the pencil's next stroke goes on in the
    // drawing; a rotated drawing only beeps.
    void resumePencil(const std::shared_ptr<NBDrawingNote> &note);

    // Note order (NBPageView_Order.cpp): the zidir move together, in the
    // order given, to the back (above the locked zidir at the bottom), one
    // step back, one step forward or to the front (below the overlay); the
    // page's children and the note views follow, and the page is saved.
    void orderBack(const std::vector<std::shared_ptr<NBNote>> &zidir, bool setUndo);
    void orderBackward(const std::vector<std::shared_ptr<NBNote>> &zidir);
    void orderForward(const std::vector<std::shared_ptr<NBNote>> &zidir);
    void orderFront(const std::vector<std::shared_ptr<NBNote>> &zidir, bool setUndo);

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
    const QRectF &insertionRect() const { return m_insertionRect; }
    void setInsertionRect(const QRectF &rect) { m_insertionRect = rect; }

    // The font panel, when shown, shows the font of the selected text zidir.
    void showSelectionFont() const;

    // Commands on the page (NBPageView_Actions.cpp).
    // The font panel's choice goes to the selected text zidir, and becomes
    // the insertion point's font.
    void changeFont(const QFont &font);
    // The colour panel's choice goes to the selected text zidir; with none
    // selected, to what will be typed at the insertion point.
    void changeTextColor(const BWColor &color);
    // The preferences' font and colour for the selected text zidir (the
    // insertion point's without a selection).
    void applyDefaultFont();
    bool canApplyDefaultFont() const;
    // Every locked note of the page is unlocked and selected, as one step.
    void unlockLockedZidir();
    bool canUnlockZidir() const;
    // Adds the title note when the page has none, else removes it; with
    // recordUndo as the step "Page Title".
    void toggleTitle(bool recordUndo);
    // The page shrinks to its zidir (see NBPage::shrinkToFit).
    void shrinkPage(bool recordUndo, bool checkTallZidir);
    // Moves the unlocked zidir that lie out of reach (left of or above the
    // page, or beyond the visible area) into the visible area, as one undo
    // step, showing their way there (slowly: for 5 seconds), then shrinks
    // the page.
    void bringZidirHome(bool slowly);
    // The border for every selected note, as one undo step for a run of
    // changes; each note's casing and size follow it.
    void changeBorders(const BorderSpec &border);
    // A link to the position (whole seconds) of the audio or video note:
    // into the text being typed, else as a new link note on the page,
    // labelled "Audio" or "Video" and the time. Nothing for a note not found.
    void newPlaybackLink(const QString &noteGuid, int64_t seconds);
    // An open-panel sheet on the window asks for one file of the types
    // (file name suffixes; none: any file), folders too when allowed, and
    // the chosen one becomes a note of the type on the page.
    void openFileOfType(const QStringList &types, bool folderAllowed, const QString &message, int32_t noteType);
    // The animation of the last bringZidirHome while it runs.
    NBNoteAnimation *homeAnimation() const { return m_homeAnimation; }

    // Background work on the text note being typed (NBPageView_Background.cpp):
    // link detection, spelling and the word count, as the preferences ask.
    // Nothing starts while blocked, for a title, or for a locked note or page.
    void startBackgroundTasks();
    // After an edit: the work starts once typing pauses, so that a key typed
    // into a long note costs what the edit costs, not a scan of the whole
    // text that the next key would cancel. Each edit puts the start off anew.
    void scheduleBackgroundTasks();
    bool backgroundTasksScheduled() const;
    // Stops the work, and a start put off, and waits until none of the page
    // view's queue runs.
    void stopBackgroundTasks();
    bool blockBackground() const { return m_blockBackground; }
    void setBlockBackground(bool block) { m_blockBackground = block; }
    // The word count's report ("character", "word") goes to the status bar
    // as "hfquilo.wordCount" while a note is typed.
    void updateWordCount(const QVariantMap &report);
    // The spelling marks leave every text note of the page but the one kept.
    void clearSpellingExcept(const NBNote *keep);
    // The queue of the page's background work, made on first use.
    QThreadPool *operationQueue();
    // The document's background work runs on this page view's queue from
    // now on, until the page view goes.
    void lendOperationQueue(NBLumaretDocument &document);
    // The table sheet's ending: the background work stops, stays blocked
    // while the table note is installed, then starts again.
    void installTableNote(const std::function<void()> &install);
    // A document of the page found text: its marks show until cleared.
    bool findResultsShowing() const { return m_findResultsShowing; }
    void setFindResultsShowing(bool showing) { m_findResultsShowing = showing; }

    // Find marks leave the text of every note of the page.
    void clearFindResults();
    // Marks the search string's occurrences on the page in the background:
    // the PDF notes find theirs, the text and title notes theirs
    // (NBFindOperation).
    void startBackgroundSearch();
    // Return at the insertion point: a text note holding an empty line.
    void insertNewline();
    // Zidir of the type made from the file (the file commands) go on the
    // page shown, selected, and the page is saved; a locked page takes none.
    void createNote(int32_t noteType, const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Ctrl+wheel zooms the page as a pinch does, a step a notch.
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Text input and drops (NBPageView_Input.cpp, NBPageView_Drops.cpp).
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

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
    void takeFocusFrom(const NBNoteView *view);
    // The page keeps where its view was scrolled to, for its next showing.
    void savePosition();
    // Places every note view and the overlay for the zoom.
    void layoutSubviews();
    QAbstractScrollArea *scrollArea() const;
    void notebookClosing(const platform::Notification &notification);
    void delayedInvalidate();
    void redraw(const platform::Notification &notification);
    // Drawing steps.
    // The colour the page is filled with under a missing picture; none for
    // the plain white of a page without a colour.
    std::optional<QColor> backgroundColor() const;
    void showTrackingLabels();
    void followScrollArea();
    void blinkInsertionPoint();
    // The note under the pointer stops hovering.
    void endHover();
    void autoscrollTick();
    // Scrolls to the page point unless the view is there already.
    void scrollIfMoved(QPointF point);
    // Hands a drag or release to the view that owns the gesture.
    void forwardMouseEvent(QMouseEvent *event);
    void nativeGesture(QNativeGestureEvent *event);
    // F1 to F12 at the insertion point type the preferences' text for the key.
    void typeShortcut(int functionKey);
    void beginGesture();
    QPointF pagePoint(QPointF widgetPoint) const;
    // The note of the view holding the widget, or null.
    std::shared_ptr<NBNote> noteHolding(const QWidget *widget) const;
    // The hit note and zone at the mouse-down, from the top of the z-order;
    // inside a note that moves, its move strip's zone.
    void hitTestAtMouseDown(bool &maintainFocus, bool movesNote);
    void updateMarquee(QPointF point);
    // A rotate step: the drawing turned by the pointer's move about its centre.
    void rotateDrawing(QPointF point, bool constrained);
    // Note order: the page's children and the note views in their holder,
    // without the zidir and their views.
    using OrderChildren = std::vector<std::shared_ptr<NBElement>>;
    void setupForOrder(const std::vector<std::shared_ptr<NBNote>> &zidir, OrderChildren &children,
                       QList<QWidget *> &views) const;
    // The zidir and their views inserted at the indexes, the page and the
    // canvas set to the new order, the page saved, the casings redrawn.
    void finishOrder(const std::vector<std::shared_ptr<NBNote>> &zidir, OrderChildren &children,
                     qsizetype childIndex, QList<QWidget *> &views, qsizetype viewIndex);
    // Hands a pointer move (with the buttons held) or the release of a click
    // into a text note to its text view.
    void forwardToTextView(NBNote *note, QEvent::Type type, QPointF point, Qt::MouseButtons held);
    // The text view under the pointer whose cursor the page shows (none when
    // the pointer is not over a note's text); the page hears of its changes.
    void followTextViewCursor(QWidget *textView);
    // Shows the followed text view's cursor; false when it sets none.
    bool showTextViewCursor();
    // The release over a tracked note by its zone; false when the click goes
    // on to the page.
    bool finishTrackedNote(NBNote *note);
    // Every note view draws its casing again after a move of the selection.
    void showCasingsAgain();
    // Saves the tracked note's new frame for a drag step; false when the
    // frame is not finite.
    void storeTrackedFrame(QRectF frame, bool move, bool fromLeft, double rightEdge);
    void moveSelectedZidir(QPointF point);
    // Inserting space: adds the movable note's interval to the bands.
    void addNoteBand(double top, double bottom);
    // Moves the zidir the gesture moves by the change, or, when none moves
    // down or up, grows or shrinks the page.
    void shiftZidir(double delta, bool horizontal);
    // The documents that borrowed the queue go back to their own.
    void returnOperationQueue();
    // Applies a change to every selected text or title note as one undo
    // step of the run; false when none is selected.
    bool changeSelectedTexts(uint32_t &runID, const std::function<void(NBTextNoteView &)> &change);
    void addTitleNote();
    // Where the zidir out of reach of the visible area's size go, the last first.
    std::vector<NBNoteAnimation::NoteMove> homeMoves(QSizeF visible) const;
    // The font of marked text: the insertion point's with its style bits.
    QFont markedTextFont() const;
    // Whether a drag may drop here: no sheet on the window, nothing locked.
    bool acceptsExternalDrop() const;
    // The text view of the text note whose text lies under the point (view
    // pixels), which takes drags there; null where the page takes them.
    QWidget *textViewForDrop(QPointF widgetPoint) const;
    // Hands a drag step to the text view under it or to the page, telling
    // the one it leaves; entering, the one under it is told first.
    void routeDrag(QDropEvent &event, bool entering);
    // The page takes a drag that it can make zidir of.
    void enterPageDrag(QDropEvent &event);
    void sendToTextView(QWidget *target, QEvent &event);
    // Makes zidir of a drop's data at the page point.
    void performDrop(const QMimeData &data, QPointF point);

    NBPageViewOwner *m_owner = nullptr;
    NBNoteHolderView *m_noteHolder = nullptr;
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
    NBPageBackgroundImage m_backgroundImage;
    NBNote *m_trackingNote = nullptr;
    NBNote *m_hoverNote = nullptr;
    bool m_mouseDownReceived = false;
    bool m_dragged = false;
    bool m_draggingSelectedZidir = false;
    bool m_externalDragging = false;
    bool m_showDragSize = false;
    bool m_insertingSpace = false;
    QRectF m_insertionRect;
    bool m_insertionPointOn = false;
    double m_lastIPBlink = 0;
    uint64_t m_insertionPointMask = 0;
    std::optional<QFont> m_insertionPointFont;
    std::optional<BWColor> m_insertionPointColor;
    QString m_markedText;
    QRectF m_markedTextRect;
    std::unique_ptr<QTimer> m_pageTimer;
    bool m_ignoreNormalize = false;
    // The focus is leaving the page view: normalize leaves it to go.
    bool m_resigningFocus = false;
    bool m_blockBlink = false;
    int32_t m_drawingTool = 0;
    bool m_resumePencil = false;
    uint32_t m_undoID = 0;
    uint32_t m_borderUndoID = kNoUndoID;
    uint32_t m_drawingUndoID = kNoUndoID;
    uint32_t m_fontUndoID = kNoUndoID;
    uint32_t m_colorUndoID = kNoUndoID;
    QPointer<NBNoteAnimation> m_homeAnimation;
    std::unique_ptr<QThreadPool> m_operationQueue;
    // Starts the background work when typing pauses; made on first use.
    std::unique_ptr<QTimer> m_backgroundPause;
    // The documents running their work on m_operationQueue; some may be gone.
    std::vector<LBDocument *> m_queueBorrowers;
    bool m_blockBackground = false;
    bool m_findResultsShowing = false;
    // The gesture on the page.
    QPointer<QWidget> m_mouseEventOwner;
    // The movie picture that takes the release of a double click.
    QPointer<QWidget> m_doubleClickedMovie;
    // A note's content took the press (clickTarget): the rest of the
    // sequence goes to it.
    bool m_contentOwnsMouse = false;
    // The text view a drag over the page is over; null while over the page.
    QPointer<QWidget> m_dropTarget;
    bool m_mouseUpReceived = false;
    bool m_extendSelection = false;
    int32_t m_dragZone = 0;
    QPointF m_startDragPoint;
    QRectF m_highlightRect;
    QStringList m_draggedNoteGuids;
    // What a Ctrl-marquee toggles from: the selection at the mouse-down.
    QSet<const NBNote *> m_previouslySelected;
    // The trackpad gesture.
    QPointF m_gesturePoint;
    NBNote *m_gestureNote = nullptr;
    int32_t m_gestureEventType = 0;
    // Ctrl+wheel: whether its notches are the gesture in progress, and the
    // part of a notch turned so far (high-resolution wheels send fractions).
    bool m_wheelZooming = false;
    int m_wheelZoomDelta = 0;
    // Note tracking: where the pointer holds the tracked note (or the group's
    // top-left corner), each grouped note's own offset, and the held press
    // that becomes a drag out of the page.
    QPointF m_dragOffset;
    QHash<const NBNote *, QPointF> m_groupDragOffsets;
    std::optional<Qt::CursorShape> m_currentCursor;
    // The page view takes the mouse for its note views, so the window shows
    // the page's cursor: over a note's text it is the text view's.
    QPointer<QWidget> m_cursorTextView;
    std::unique_ptr<QTimer> m_dragStartTimer;
    bool m_hasDragEvent = false;
    // Drawing tools.
    std::shared_ptr<NBDrawingNote> m_drawingNote;
    int32_t m_drawingToolForUndo = 0;
    bool m_constrainedDrawing = false;
    bool m_rotating = false;
    double m_effectiveRotation = 0;
    QPointF m_lastRotationPoint;
    // Inserting space.
    std::vector<QPointF> m_noteBands;
    double m_leftEdge = 0;
    double m_rightEdge = 0;
    int32_t m_spaceZoneClicked = 0;
    int32_t m_bandIndexClicked = 0;
    double m_insertAnchor = 0;
    double m_insertLowerLimit = 0;
    double m_insertUpperLimit = 0;
    double m_lastInsertCoord = 0;
    double m_shiftTriggerCoord = 0;
};

// What a point over a note hits (the casing is the note's frame grown by its
// view's margins).
enum NBNoteZone : int32_t {
    kZoneNone = 0,          // not over the note, or the note cannot be edited
    kZoneMargin = 1,        // the casing of a note but a text note, outside the rest
    kZoneBottomLeft = 2,    // 9 × 9 corners and 9-point strips of the casing
    kZoneBottom = 3,
    kZoneBottomRight = 4,
    kZoneDraggedOut = 5,    // never hit: zidir being dragged out of the page
    kZoneLeft = 6,
    kZoneInside = 7,        // inside the frame of a note but a text note
    kZoneRight = 8,
    kZoneTextClick = 9,     // a text note, inside or in its remaining margin
    kZoneMoveStrip = 10,    // the top 11 points of the casing
};

// How SelectSingleNote leaves the keyboard focus: where it is, on the page
// view, or in the note's inner view (the page view without one).
enum NBSelectFocus : int32_t {
    kSelectFocusKeep = 0,
    kSelectFocusPage = 1,
    kSelectFocusNote = 2,
};
// Makes the note the only selected note of its page view, the focus moved as
// asked (a text taking it starts with its caret at the start). Selecting the
// note that already is the only one posts no notice.
void SelectSingleNote(NBNote *note, int32_t focusMode);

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

// The status bar's word count: "1 char — " or "n chars — ", then "1 word" or
// "n words", the numbers grouped as the locale writes them.
QString WordCountText(int64_t characters, int64_t words, const QLocale &locale);
