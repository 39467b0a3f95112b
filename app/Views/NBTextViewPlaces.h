#pragma once

#include "Model/NBHostViews.h"

// Answers the engine host's questions about text views from the widgets: a
// view is an LBDraftView; a notebook window is one that holds a page view,
// whose page points the answers about the page use. Installed once at start.
class NBTextViewPlaces : public NBHostViews
{
public:
    WindowType windowTypeForView(void *view) override;
    LumaretDoc *documentOfView(void *view) override;
    QRectF bounds(void *view) override;
    QRectF visibleRect(void *view) override;
    bool isFocused(void *view) override;
    void setNeedsDisplay(void *view, const QRectF &rect) override;

    QRectF pageVisibleRect(void *view) override;
    QRectF boundsInPage(void *view) override;
    void invalidateNoteCasing(void *view, const NBNote &note) override;
    void scrollPageRectToVisible(void *view, const QRectF &rect) override;
    void scrollPageRectToCenter(void *view, const QRectF &rect) override;
    void scrollPageByPage(void *view, bool down) override;

    void setScrollLimits(void *view) override;
    void scrollToVertical(void *view, double position) override;
    void autoScrollVertically(void *view, int32_t direction) override;

    // A note's text view hands these to its note view.
    void textChanged(void *view) override;
    // The page view showing the view's note stops its background work (and
    // its find marks) before the change and starts it after.
    void textWillChange(void *view) override;
    void textDidChange(void *view) override;
    void foundTextShown(void *view) override;
    void documentHeightChanged(void *view) override;
};
