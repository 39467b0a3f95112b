/*
 * Groups scroll-bar actions into runs with one start and one end. The first action makes scroll()
 * tell the client and queue a notification to the view itself, and its delivery lets
 * idleAfterScroll() close the run. Wheel and key events go to the base class with m_forwarding
 * raised, so scroll() ignores the actions they cause on the bars.
 */
#include "Views/NBScrollView.h"

#include "Views/NBScrollViewClient.h"

#include "BWNotifyingScrollView.h"
#include "NotificationCenter.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QString kScrollingNotification = QStringLiteral("hfquilo.scrolling");
const QString kScrollerKey = QStringLiteral("scroller");

} // namespace

NBScrollView::NBScrollView(QWidget *parent) : QScrollArea(parent)
{
    for (QScrollBar *scroller : {verticalScrollBar(), horizontalScrollBar()}) {
        connect(scroller, &QAbstractSlider::actionTriggered, this,
                [this, scroller](int action) { scroll(scroller, action); });
    }
    platform::Center().addObserver(this, kScrollingNotification, this,
                                   [this](const platform::Notification &notice) { idleAfterScroll(notice); });
}

NBScrollView::~NBScrollView()
{
    // The observer's lambda holds this, so it must be gone before the view is.
    platform::Center().removeObserver(this);
}

void NBScrollView::scroll(QScrollBar *scroller, int action)
{
    if (action == QAbstractSlider::SliderNoAction || m_forwarding)
        return;
    if (!m_scrolling) {
        m_scrolling = true;
        if (auto *client = dynamic_cast<NBScrollViewClient *>(widget()))
            client->scrollWillBegin(scroller);
        platform::Center().enqueueNotification(kScrollingNotification, this,
                                               {{kScrollerKey, QVariant::fromValue(static_cast<void *>(scroller))}});
    }
    if (m_notifyOnScroll) {
        // The scroll bar applies its new position only after this signal:
        // apply it first, so that followers see the content where it is.
        scroller->setValue(scroller->sliderPosition());
        postScrollNotice(scroller == verticalScrollBar());
    }
}

void NBScrollView::idleAfterScroll(const platform::Notification &notification)
{
    // Keeps scrollDidEnd() paired with an earlier start.
    if (!m_scrolling)
        return;
    m_scrolling = false;
    // The pointer went into the notification as a void* made from a QScrollBar*, so it has to be
    // cast back to exactly that type.
    if (auto *client = dynamic_cast<NBScrollViewClient *>(widget()))
        client->scrollDidEnd(static_cast<QScrollBar *>(notification.userInfo.value(kScrollerKey).value<void *>()));
}

void NBScrollView::wheelEvent(QWheelEvent *event)
{
    m_forwarding = true;
    QScrollArea::wheelEvent(event);
    m_forwarding = false;
    // scroll() kept quiet during the forwarding, so the notices go out here, after the base class
    // has handled the event. They follow the wheel's delta, not the movement: (0, 120) posts the
    // vertical one even if the content is already at its end.
    if (!m_notifyOnScroll)
        return;
    const QPoint delta = event->angleDelta();
    if (delta.x() != 0)
        postScrollNotice(false);
    if (delta.y() != 0)
        postScrollNotice(true);
}

void NBScrollView::keyPressEvent(QKeyEvent *event)
{
    m_forwarding = true;
    QScrollArea::keyPressEvent(event);
    m_forwarding = false;
}

void NBScrollView::postScrollNotice(bool vertical)
{
    platform::Center().postNotification(QLatin1String(vertical ? kVerticalScrollNotification : kHorizontalScrollNotification),
                                        widget());
}
