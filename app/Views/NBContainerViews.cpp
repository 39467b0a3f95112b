/*
 * Places an optional ruler above a scroll view and lays them out again when the container is
 * resized or the ruler comes or goes. The base class holds both views, while its subclasses supply
 * the scroll view's frame, the way it moves there and how a new ruler learns its text. The page
 * container animates the move and announces the focused text view by notification; the floater
 * moves at once and hands the ruler its content view directly. The ruler exists only while shown,
 * so a null pointer also means a height of zero.
 */
#include "Views/NBContainerViews.h"

#include "Controllers/NBPrefController.h"

#include "LBDraftScrollView.h"
#include "LBDraftView.h"
#include "LBRulerView.h"
#include "NotificationCenter.h"
#include "bwQtColor.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>

namespace {

// The floater's scroll view keeps this margin to the container's left and top.
constexpr int kFloaterMargin = 2;

// The view a scroll view shows.
QWidget *DocumentViewOf(QWidget *scrollView)
{
    if (auto *draft = qobject_cast<LBDraftScrollView *>(scrollView))
        return draft->documentView();
    if (auto *area = qobject_cast<QScrollArea *>(scrollView))
        return area->widget();
    // Also the result for a null scroll view, since qobject_cast passes null through; the ruler
    // then gets a null content view.
    return nullptr;
}

} // namespace

NBRulerContainerView::NBRulerContainerView(QWidget *parent) : BWView(parent) {}

void NBRulerContainerView::setScrollView(QWidget *scrollView)
{
    m_scrollView = scrollView;
    if (scrollView) {
        scrollView->setParent(this);
        scrollView->setGeometry(scrollViewFrame(size(), rulerHeight()));
        // Qt hides a widget when its parent changes, so it has to be shown again.
        scrollView->show();
    }
}

int NBRulerContainerView::rulerHeight() const
{
    return m_rulerView ? int(LBRulerView::rulerHeight()) : 0;
}

void NBRulerContainerView::setShowRuler(bool show)
{
    if (show == isRulerShowing())
        return;
    if (show) {
        m_rulerView = new LBRulerView(this);
        m_rulerView->setGeometry(0, 0, width(), int(LBRulerView::rulerHeight()));
        m_rulerView->show();
        m_rulerView->setDelegate(m_rulerDelegate);
        rulerShown(*m_rulerView);
    } else {
        // Gone at once, without a redraw of its place: the scroll view
        // moves over it.
        m_rulerView->hide();
        m_rulerView->deleteLater();
        // Cleared before the frame is computed below, so that rulerHeight() already gives 0 and
        // the scroll view takes the whole height.
        m_rulerView = nullptr;
    }
    if (m_scrollView)
        moveScrollView(scrollViewFrame(size(), rulerHeight()), show);
}

void NBRulerContainerView::resizeEvent(QResizeEvent *event)
{
    BWView::resizeEvent(event);
    if (m_rulerView)
        m_rulerView->resize(width(), m_rulerView->height());
    if (m_scrollView)
        m_scrollView->setGeometry(scrollViewFrame(size(), rulerHeight()));
}

NBPageContainerView::NBPageContainerView(QWidget *parent) : NBRulerContainerView(parent) {}

QRect NBPageContainerView::scrollViewFrame(const QSize &size, int rulerHeight) const
{
    return QRect(0, rulerHeight, size.width(), size.height() - rulerHeight);
}

void NBPageContainerView::rulerShown(LBRulerView &)
{
    // The ruler shows the paragraph of the focused text view, when there is one.
    QWidget *focus = window()->focusWidget();
    auto *textView = qobject_cast<LBDraftView *>(focus);
    platform::NotificationCenter::defaultCenter().enqueueNotification(
        QStringLiteral("lmb.rulerOwner"), textView ? static_cast<QObject *>(textView) : nullptr);
}

void NBPageContainerView::moveScrollView(const QRect &frame, bool showing)
{
    // An animation still running would keep setting the geometry against the new move.
    if (m_animation)
        m_animation->stop();
    // Showing the ruler in a hidden window moves the scroll view at once;
    // hiding it is always animated.
    if (showing && !window()->isVisible()) {
        scrollView()->setGeometry(frame);
        return;
    }
    // No start value is set, so the move begins from wherever the scroll view is now, even halfway
    // through a stopped one.
    m_animation = new QPropertyAnimation(scrollView(), "geometry", this);
    m_animation->setEndValue(frame);
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Only the present ruler lets go of its delegate; the container keeps its own pointer and gives it
// to the next ruler shown.
void NBPageContainerView::detachRuler()
{
    if (rulerView())
        rulerView()->setDelegate(nullptr);
}

NBFloaterContainerView::NBFloaterContainerView(QWidget *parent) : NBRulerContainerView(parent)
{
    // Tells Qt not to erase the background first, so paintEvent must fill the whole exposed
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect NBFloaterContainerView::scrollViewFrame(const QSize &size, int rulerHeight) const
{
    // The margin is taken once from each dimension: 300 by 200 with a ruler of 20 gives a frame at
    // 2, 22 of 298 by 178, flush with the right and bottom edges.
    return QRect(kFloaterMargin, rulerHeight + kFloaterMargin, size.width() - kFloaterMargin,
                 size.height() - rulerHeight - kFloaterMargin);
}

void NBFloaterContainerView::rulerShown(LBRulerView &ruler)
{
    ruler.setContentView(qobject_cast<LBDraftView *>(DocumentViewOf(scrollView())));
}

void NBFloaterContainerView::moveScrollView(const QRect &frame, bool)
{
    scrollView()->setGeometry(frame);
}

// Showing the ruler sets its content view just once, so a document view exchanged later reaches it
// through this call.
void NBFloaterContainerView::refreshRuler()
{
    if (rulerView())
        rulerView()->setContentView(qobject_cast<LBDraftView *>(DocumentViewOf(scrollView())));
}

void NBFloaterContainerView::closingWindow()
{
    if (rulerView())
        rulerView()->setDelegate(nullptr);
}

void NBFloaterContainerView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColorFromColor(NBPrefController::sharedInstance().floaterBackgroundColor()));
}
