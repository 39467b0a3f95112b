/*
 * Turns the engine host's opaque view pointers into widgets and answers or forwards its calls.
 * Questions about the page go to the page view found from the text view, scrolling of the text
 * goes to the scroll view that is its parent, and text changes go to the note view. Where the
 * widget needed is missing, queries give an empty value and commands do nothing. The calls before
 * and after a text change work as a pair on the page's background tasks.
 */
#include "Views/NBTextViewPlaces.h"

#include "LBDraftScrollView.h"
#include "LBDraftView.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"

#include <QApplication>

namespace {

// A cast from void * neither checks nor adjusts the address, so callers must pass a pointer that
// was an LBDraftView * when it became void *. Null stays null.
LBDraftView *ViewOf(void *view)
{
    return static_cast<LBDraftView *>(view);
}

NBPageView *PageViewOf(void *view)
{
    return view ? NBPageView::pageViewForView(ViewOf(view)) : nullptr;
}

// Looks at the direct parent only; a text view placed in any other widget has no scroll view here.
LBDraftScrollView *ScrollViewOf(void *view)
{
    return view ? qobject_cast<LBDraftScrollView *>(ViewOf(view)->parentWidget()) : nullptr;
}

// The note view of a note's text view; null for any other view.
NBTextNoteView *NoteViewOf(void *view)
{
    auto *text = qobject_cast<NBLumaretView *>(ViewOf(view));
    return text ? text->noteView() : nullptr;
}

} // namespace

// The parent is tested first, so a view without one is kNone before any page view is looked for.
NBHostViews::WindowType NBTextViewPlaces::windowTypeForView(void *view)
{
    // A text view is always placed inside a window: alone it is in none.
    if (!view || !ViewOf(view)->parentWidget())
        return WindowType::kNone;
    return PageViewOf(view) ? WindowType::kNotebook : WindowType::kOther;
}

LumaretDoc *NBTextViewPlaces::documentOfView(void *view)
{
    return view ? ViewOf(view)->lumaretDoc() : nullptr;
}

QRectF NBTextViewPlaces::bounds(void *view)
{
    return view ? ViewOf(view)->pointRect() : QRectF();
}

QRectF NBTextViewPlaces::visibleRect(void *view)
{
    LBDraftView *shown = ViewOf(view);
    if (!shown)
        return QRectF();
    // Adding the width and height below gives the true far edge: for x 0 and width 100,
    // QRect::right() is 99, and the last pixel would be lost.
    const QRect visible = shown->visibleRegion().boundingRect();
    return QRectF(shown->toPoints(QPointF(visible.topLeft())),
                  shown->toPoints(QPointF(visible.x() + visible.width(), visible.y() + visible.height())));
}

bool NBTextViewPlaces::isFocused(void *view)
{
    LBDraftView *shown = ViewOf(view);
    // Focus alone isn't enough: the view's window must also be the application's active one.
    return shown && shown->hasFocus() && QApplication::activeWindow() == shown->window();
}

void NBTextViewPlaces::setNeedsDisplay(void *view, const QRectF &rect)
{
    // Rounds outward and adds a pixel on each side, so that antialiased edges are redrawn: 10.2 to
    // 20.6 becomes 10 to 21, then 9 to 22.
    if (LBDraftView *shown = ViewOf(view))
        shown->update(shown->toPixels(rect).toAlignedRect().adjusted(-1, -1, 1, 1));
}

QRectF NBTextViewPlaces::pageVisibleRect(void *view)
{
    NBPageView *pageView = PageViewOf(view);
    return pageView ? pageView->visibleArea() : QRectF();
}

QRectF NBTextViewPlaces::boundsInPage(void *view)
{
    NBPageView *pageView = PageViewOf(view);
    if (!pageView)
        return QRectF();
    LBDraftView *shown = ViewOf(view);
    // mapTo needs the page view to be an ancestor of the text view. The result is in pixels and is
    // divided by the zoom: at zoom 2, an offset of 100 and a width of 300 become 50 and 150.
    const QRectF pixels(shown->mapTo(pageView, QPoint(0, 0)), QSizeF(shown->size()));
    const double zoom = pageView->zoomValue();
    return QRectF(pixels.topLeft() / zoom, pixels.size() / zoom);
}

void NBTextViewPlaces::invalidateNoteCasing(void *view, const NBNote &note)
{
    if (NBPageView *pageView = PageViewOf(view))
        pageView->invalidateNoteCasing(&note);
}

void NBTextViewPlaces::scrollPageRectToCenter(void *view, const QRectF &rect)
{
    if (NBPageView *pageView = PageViewOf(view))
        pageView->scrollRectToCenter(rect);
}

// Moves the page no further than needed. With 0 to 100 visible, a rectangle from 80 to 130 gives
// an origin of 130 - 100 = 30. One from 80 to 250 first gives 150, then its left edge pulls the
// origin back to 80, so left and top win when it doesn't fit.
void NBTextViewPlaces::scrollPageRectToVisible(void *view, const QRectF &rect)
{
    NBPageView *pageView = PageViewOf(view);
    const QRectF shown = pageView ? pageView->visibleArea() : QRectF();
    // Also covers a missing page view, so pageView isn't null below.
    if (shown.isEmpty())
        return;
    QPointF origin = shown.topLeft();
    if (rect.right() > shown.right())
        origin.setX(rect.right() - shown.width());
    if (rect.left() < origin.x())
        origin.setX(rect.left());
    if (rect.bottom() > shown.bottom())
        origin.setY(rect.bottom() - shown.height());
    if (rect.top() < origin.y())
        origin.setY(rect.top());
    pageView->scrollToPoint(origin);
}

// Steps by the full visible height, with no overlap; the page's limits aren't checked here.
void NBTextViewPlaces::scrollPageByPage(void *view, bool down)
{
    NBPageView *pageView = PageViewOf(view);
    const QRectF shown = pageView ? pageView->visibleArea() : QRectF();
    if (!shown.isEmpty())
        pageView->scrollToPoint(shown.topLeft() + QPointF(0, down ? shown.height() : -shown.height()));
}

void NBTextViewPlaces::setScrollLimits(void *view)
{
    if (view)
        ViewOf(view)->setScrollLimits();
}

void NBTextViewPlaces::scrollToVertical(void *view, double position)
{
    if (LBDraftScrollView *scrollView = ScrollViewOf(view))
        scrollView->scrollToVertical(position, false, false);
}

void NBTextViewPlaces::autoScrollVertically(void *view, int32_t direction)
{
    if (LBDraftScrollView *scrollView = ScrollViewOf(view))
        scrollView->autoScroll(direction, true);
}

void NBTextViewPlaces::textChanged(void *view)
{
    if (NBTextNoteView *noteView = NoteViewOf(view))
        noteView->textChanged(false);
}

// Must be followed by textDidChange, which schedules the background tasks again. Find results are
// cleared for good, as their places refer to the old text.
void NBTextViewPlaces::textWillChange(void *view)
{
    if (NBPageView *page = PageViewOf(view)) {
        page->stopBackgroundTasks();
        page->clearFindResults();
    }
}

void NBTextViewPlaces::textDidChange(void *view)
{
    if (NBPageView *page = PageViewOf(view))
        page->scheduleBackgroundTasks();
}

void NBTextViewPlaces::foundTextShown(void *view)
{
    if (NBPageView *page = PageViewOf(view))
        page->setFindResultsShowing(true);
}

void NBTextViewPlaces::documentHeightChanged(void *view)
{
    if (NBTextNoteView *noteView = NoteViewOf(view))
        noteView->documentHeightChanged();
}
