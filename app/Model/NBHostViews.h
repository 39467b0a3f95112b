#pragma once

#include <QRectF>

#include <cstdint>

class NBNote;
struct LumaretDoc;

// Where a text view sits, as the engine host asks it: the windows of the
// interface answer for the views they hold (the model sees no widget). A
// view is the opaque hostView of an engine pane; rectangles are in points,
// those of a page view in page points. The interface installs one object
// at start; without it no view is known (empty rectangles, nothing done).
// Main thread only.
class NBHostViews
{
public:
    // The kind of window a text view is in.
    enum class WindowType : int32_t {
        kNone = 0,      // in no window
        kNotebook = 1,  // a notebook window: its page view scrolls
        kOther = 2,     // a floating note's window, a dialog: the engine's scroll view scrolls
    };

    virtual ~NBHostViews() = default;

    virtual WindowType windowTypeForView(void *view) = 0;
    // The engine document the view shows; null for none.
    virtual LumaretDoc *documentOfView(void *view) = 0;
    virtual QRectF bounds(void *view) = 0;
    // The part of the view that its window shows, in the view's coordinates.
    virtual QRectF visibleRect(void *view) = 0;
    // The view is its window's focus and that window is the active one.
    virtual bool isFocused(void *view) = 0;
    virtual void setNeedsDisplay(void *view, const QRectF &rect) = 0;

    // The page view that holds the view: the part of the page it shows and
    // the view's bounds in page points (empty without a page view); its
    // redraw of a note's casing and its scrolling.
    virtual QRectF pageVisibleRect(void *view) = 0;
    virtual QRectF boundsInPage(void *view) = 0;
    virtual void invalidateNoteCasing(void *view, const NBNote &note) = 0;
    virtual void scrollPageRectToVisible(void *view, const QRectF &rect) = 0;
    virtual void scrollPageRectToCenter(void *view, const QRectF &rect) = 0;
    virtual void scrollPageByPage(void *view, bool down) = 0;

    // The engine's scroll view around the view (windows of the other kind):
    // the view sets its scroll limits, and the scroll view goes to a
    // vertical position or scrolls a step towards the end (0) or the start (3).
    virtual void setScrollLimits(void *view) = 0;
    virtual void scrollToVertical(void *view, double position) = 0;
    virtual void autoScrollVertically(void *view, int32_t direction) = 0;

    // The view's text was edited, and the view's full-height pane was laid
    // out again: a note's view follows its text.
    virtual void textChanged(void * /*view*/) {}
    // The view's text is about to change, and has changed: background work
    // on it stops before and starts again after.
    virtual void textWillChange(void * /*view*/) {}
    virtual void textDidChange(void * /*view*/) {}
    virtual void documentHeightChanged(void * /*view*/) {}
    // Found text of the view's document is marked: the page shows find marks.
    virtual void foundTextShown(void * /*view*/) {}
};

// The installed object, not owned (null removes it).
void SetHostViews(NBHostViews *views);
NBHostViews *HostViews();
// Tells every view of the document that its text was edited.
void NotifyViewsOfTextChange(LumaretDoc *document);
// Tells every view of the document that its text will change, or did.
void NotifyViewsOfChangeState(LumaretDoc *document, bool willChange);
// Tells every view of the document that found text of it is marked.
void NotifyViewsOfFoundText(LumaretDoc *document);
