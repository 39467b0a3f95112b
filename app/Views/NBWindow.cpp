/*
 * Lays out a notebook window and passes its events to a delegate. Menu bar, tab bar, content view
 * and status bar are stacked by hand in the resize handler, while a splitter inside the content
 * view divides navigator, page and an optional workbench. An application-wide event filter hands
 * drags and releases to the page view once it has taken a press. Bars set on the window become its
 * own, and replacing one deletes the old one.
 */
#include "Views/NBWindow.h"

#include "BWToolbarView.h"
#include "BWWindowTabBar.h"
#include "Views/NBContainerViews.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBScrollView.h"
#include "Views/NBStatusBarController.h"
#include "Views/NBStatusBarView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// The divider between the split view's subviews.
constexpr int kDividerThickness = 1;

} // namespace

NBWindowSplitView::NBWindowSplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kDividerThickness);
    setOpaqueResize(true);
    // This is the default for the subviews; the window makes an exception for the navigator.
    setChildrenCollapsible(false);
    // Forwards a drag of the divider; the moved position and handle index are dropped, so
    // listeners read the sizes themselves.
    connect(this, &QSplitter::splitterMoved, this, &NBWindowSplitView::subviewsResized);
}

void NBWindowSplitView::setNavigatorPosition(int width)
{
    // Handle 1 is the one between the first two subviews; handle 0 lies before the first and is
    // not used.
    moveSplitter(width, 1);
}

void NBWindowSplitView::addWorkbench(QWidget *workbench, int width)
{
    // Read before the workbench is inserted, because adding a subview shares out the space again
    // and would lose the navigator's width.
    QList<int> sizes = this->sizes();
    workbench->setMaximumWidth(kWorkbenchMaxWidth);
    addWidget(workbench);
    // The workbench must become the third subview, so two have to be there already. With a factor
    // of 0 it keeps its width while the page area takes up a resize.
    setStretchFactor(2, 0);
    workbench->show();
    const int navigator = sizes.value(0);
    const int total = this->width() - 2 * handleWidth();
    // In a splitter 1001 wide with two handles of 1, a navigator of 200 and a workbench of 250
    // leave 549 for the page. The middle never goes below 0.
    setSizes({navigator, std::max(0, total - navigator - width), width});
}

void NBWindowSplitView::removeWorkbench(QWidget *workbench)
{
    // A workbench that isn't in the splitter is ignored, so removing it twice does no harm.
    if (indexOf(workbench) < 0)
        return;
    const int navigator = sizes().value(0);
    workbench->hide();
    // The workbench is not deleted; without a parent it is the caller's to keep or delete.
    workbench->setParent(nullptr);
    setSizes({navigator, std::max(0, width() - navigator - handleWidth())});
}

void NBWindowSplitView::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    // The splitter reports only moved dividers by itself, so a change of its own size is announced
    // here for the same listeners.
    Q_EMIT subviewsResized();
}

NBWindow::NBWindow(NBPageViewOwner *pageViewOwner, QWidget *parent)
    : QWidget(parent),
      m_contentView(new QWidget(this)),
      m_pageView(new NBPageView(pageViewOwner)),
      m_scrollView(new NBScrollView),
      m_pageContainerView(new NBPageContainerView),
      m_splitView(new NBWindowSplitView(m_contentView)),
      m_navigatorScrollView(new NBLeftScrollView),
      m_navigatorView(new Q4NavigationView),
      m_statusBar(new NBStatusBarView(pageViewOwner ? pageViewOwner->notebookWindow() : nullptr, this)),
      m_statusBarController(std::make_unique<NBStatusBarController>(m_statusBar))
{
    m_toggleNavButton = m_statusBar->toggleNavButton();
    m_addSectionButton = m_statusBar->addSectionButton();
    m_addPageButton = m_statusBar->addPageButton();

    m_navigatorScrollView->setWidget(m_navigatorView);
    m_navigatorScrollView->retile();
    // A minimum of 0 would make the splitter fall back on the widget's own size hint; 1 lets the
    // navigator become almost as narrow as wanted.
    m_navigatorScrollView->setMinimumWidth(1);
    m_navigatorScrollView->setMaximumWidth(NBWindowSplitView::kNavigatorMaxWidth);

    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidget(m_pageView);
    m_pageContainerView->setScrollView(m_scrollView);
    m_pageContainerView->setMinimumWidth(1);

    m_splitView->addWidget(m_navigatorScrollView);
    m_splitView->addWidget(m_pageContainerView);
    // Only the navigator may be dragged shut, against the splitter's general setting.
    m_splitView->setCollapsible(0, true);
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    // The window's size before it first shows, when it hears of no resize.
    m_contentView->setGeometry(0, 0, width(), std::max(0, height() - NBStatusBarView::kBarHeight));
    m_splitView->setGeometry(splitFrame());

    // Installed on the application because mouse events go to whichever widget is concerned, not
    // to the window.
    qApp->installEventFilter(this);
}

QSize NBWindow::sizeHint() const
{
    const QSize wanted(1000, 760);
    const QScreen *shown = screen();
    if (!shown)
        return wanted;
    // Never more than nine tenths of the screen's free area.
    const QSize room = shown->availableSize() * 9 / 10;
    // Each side is limited by itself: a free area of 1280 by 760 allows 1152 by 684, so the hint
    // becomes 1000 by 684.
    return wanted.boundedTo(room);
}

NBWindow::~NBWindow()
{
    // Events can still be delivered while the window is taken apart, and the filter reads the page
    // view, so it is removed first.
    qApp->removeEventFilter(this);
}

QRect NBWindow::splitFrame() const
{
    // A toolbar that is absent or not shown takes no room, and the split view then starts at the
    // top of the content view.
    const int top = m_toolbar && m_toolbar->isShown() ? m_toolbar->height() : 0;
    return QRect(0, top, m_contentView->width(), std::max(0, m_contentView->height() - top));
}

void NBWindow::setToolbar(BWToolbarView *toolbar)
{
    delete m_toolbar;
    m_toolbar = toolbar;
    if (!m_toolbar)
        return;
    m_toolbar->setParent(m_contentView);
    m_toolbar->show();
    // From here on the toolbar places the split view, which is why resizeEvent() does so only when
    // there is none.
    m_toolbar->setContainerView(m_splitView);
}

void NBWindow::setMenuBar(QMenuBar *menuBar)
{
    delete m_menuBar;
    m_menuBar = menuBar;
    m_menuBar->setParent(this);
    m_menuBar->show();
    // A new child causes no resize of the window, so the layout is run by hand with the unchanged
    // size.
    QResizeEvent resize(size(), size());
    resizeEvent(&resize);
}

void NBWindow::setWindowTabBar(BWWindowTabBar *bar)
{
    // Setting the same bar again must stop here, since the next step deletes the current one. Null
    // is accepted and gives the bar's room back to the content.
    if (bar == m_tabBar)
        return;
    delete m_tabBar;
    m_tabBar = bar;
    if (m_tabBar) {
        m_tabBar->setParent(this);
        m_tabBar->show();
    }
    QResizeEvent resize(size(), size());
    resizeEvent(&resize);
}

// The running top adds up the bars present: a menu bar of 22 and a tab bar of 28 put the content
// view at 50. The status bar's height is kept free at the bottom.
void NBWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    int top = 0;
    if (m_menuBar) {
        top = m_menuBar->sizeHint().height();
        m_menuBar->setGeometry(0, 0, width(), top);
    }
    if (m_tabBar) {
        m_tabBar->setGeometry(0, top, width(), m_tabBar->height());
        top += m_tabBar->height();
    }
    m_contentView->setGeometry(0, top, width(), std::max(0, height() - top - NBStatusBarView::kBarHeight));
    // The toolbar places the split view below itself as the content view resizes.
    if (!m_toolbar)
        m_splitView->setGeometry(splitFrame());
    m_statusBar->setGeometry(0, height() - NBStatusBarView::kBarHeight, width(), NBStatusBarView::kBarHeight);
}

QAbstractButton *NBWindow::pageOptionsButton() const
{
    return m_statusBar->pageOptionsButton();
}

void NBWindow::closeEvent(QCloseEvent *event)
{
    // Reading the approval also clears it, so it covers one close only and the next one asks the
    // delegate again.
    const bool approved = std::exchange(m_closeApproved, false);
    // A refusal ends here, before windowWillClose(). Without a delegate the window simply closes.
    if (m_delegate && !approved && !m_delegate->windowShouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_delegate)
        m_delegate->windowWillClose();
}

void NBWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!m_delegate)
        return;
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            m_delegate->windowDidBecomeMain();
        else
            m_delegate->windowDidResignMain();
    } else if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // The exclusive or leaves just the bits that changed, so the delegate hears of maximizing
        // and of restoring from it, but not of a plain minimizing.
        if ((change->oldState() ^ windowState()) & Qt::WindowMaximized)
            m_delegate->windowShouldZoom();
    }
}

bool NBWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Events sent to the page view itself need no help, and without a press it has taken there is
    // no gesture to continue.
    if ((type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) || m_forwarding ||
        watched == m_pageView || !m_pageView->mouseDownReceived())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees the widgets of other windows too, and objects that are no widgets; those are
    // let through.
    if (!widget || widget->window() != this)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // A move carries no button of its own, so the held ones are tested. A release names its
    // button, which is no longer among the held ones.
    const bool leftDrag = type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton);
    const bool leftUp = type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton;
    if (!leftDrag && !leftUp)
        return false;
    // The page view took the press: the rest of the gesture is its own.
    QMouseEvent forwarded(type, m_pageView->mapFromGlobal(mouse->globalPosition()), mouse->scenePosition(),
                          mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
    // An event the page view leaves unaccepted travels up its parents, past
    // this filter again.
    m_forwarding = true;
    // Sent at once rather than posted, as the event lives on the stack and the flag must cover the
    // whole delivery.
    QApplication::sendEvent(m_pageView, &forwarded);
    m_forwarding = false;
    // The widget under the mouse doesn't get the event as well, so it cannot react to a drag that
    // began in the page.
    return true;
}
