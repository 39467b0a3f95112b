#pragma once

class QScrollBar;

// What the document view of an NBScrollView may hear of the user's scrolling
// with a scroll bar: the start of a run of scroll-bar actions and, once the
// event loop is idle again, its end, both with the scroll bar that scrolled.
class NBScrollViewClient
{
public:
    virtual ~NBScrollViewClient() = default;
    virtual void scrollWillBegin(QScrollBar *scroller) = 0;
    virtual void scrollDidEnd(QScrollBar *scroller) = 0;
};
