#pragma once

#include <QWidget>

class NBPageView;

// The page view's child that holds its note views, below the overlay. It
// covers the page view at (0, 0), so the note views' coordinates are the page
// view's. Scrolling moves the page view, never the holder, so the holder's
// region of opaque children stays valid and Qt does not walk every note view
// on each frame. It draws nothing (the page view's drawing shows through)
// and takes no mouse events (the page view tracks the zidir).
class NBNoteHolderView : public QWidget
{
    Q_OBJECT

public:
    explicit NBNoteHolderView(NBPageView &pageView);

    NBPageView &pageView() const { return m_pageView; }
    // The page view holding the note view; null when it is on no page view.
    static NBPageView *pageViewOfNoteView(const QWidget &noteView);

private:
    NBPageView &m_pageView;
};
