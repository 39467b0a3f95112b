#include "BWNotifyingScrollView.h"

#include "NotificationCenter.h"

#include <QScrollBar>

BWNotifyingScrollView::BWNotifyingScrollView(QWidget *parent) : QScrollArea(parent)
{
    for (QScrollBar *scroller : {verticalScrollBar(), horizontalScrollBar()}) {
        connect(scroller, &QAbstractSlider::actionTriggered, this,
                [this, scroller](int action) { scroll(scroller, action); });
    }
}

void BWNotifyingScrollView::scroll(QScrollBar *scroller, int action)
{
    if (action == QAbstractSlider::SliderNoAction)
        return;
    // The scroll bar has its new position but applies it only after this
    // signal: apply it first (the later step then changes nothing), so that
    // observers see the content where it now is.
    scroller->setValue(scroller->sliderPosition());
    const bool vertical = scroller == verticalScrollBar();
    platform::NotificationCenter::defaultCenter().postNotification(
        QLatin1String(vertical ? kVerticalScrollNotification : kHorizontalScrollNotification), widget());
}
