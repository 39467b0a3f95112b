#pragma once

#include <QScrollArea>

class QScrollBar;

namespace platform {
struct Notification;
}

// The scroll view around the page view of a notebook window. It tells its
// document view (when that is an NBScrollViewClient) when the user starts
// scrolling with a scroll bar and, once the event loop is next idle, that the
// run has ended: a drag of a scroll bar gives one start and one end. With
// notifyOnScroll it also announces every scroll for views that follow the
// scroll position ("harrowfen.hscroll", "harrowfen.vscroll"). Scrolling by the
// wheel, the keys or the program is the toolkit's own and starts no run.
class NBScrollView : public QScrollArea
{
    Q_OBJECT

public:
    explicit NBScrollView(QWidget *parent = nullptr);
    ~NBScrollView() override;

    bool notifyOnScroll() const { return m_notifyOnScroll; }
    void setNotifyOnScroll(bool notify) { m_notifyOnScroll = notify; }
    // A run of scroll-bar actions is under way.
    bool scrolling() const { return m_scrolling; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void scroll(QScrollBar *scroller, int action);
    void idleAfterScroll(const platform::Notification &notification);
    void postScrollNotice(bool vertical);

    bool m_scrolling = false;
    bool m_notifyOnScroll = false;
    // Set while the toolkit scrolls for a wheel or key event, whose actions
    // on the scroll bars are not the user's own.
    bool m_forwarding = false;
};
