#include "Views/NBWindow.h"

#include "BWWindowTabBar.h"
#include "Views/NBContainerViews.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBScrollView.h"
#include "Views/NBStatusBarController.h"
#include "Views/NBStatusBarView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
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

QToolButton *MakeStripButton(const QString &text, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

NBWindowSplitView::NBWindowSplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kDividerThickness);
    setOpaqueResize(true);
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, &NBWindowSplitView::subviewsResized);
}

void NBWindowSplitView::setNavigatorPosition(int width)
{
    moveSplitter(width, 1);
}

void NBWindowSplitView::addWorkbench(QWidget *workbench, int width)
{
    QList<int> sizes = this->sizes();
    workbench->setMaximumWidth(kWorkbenchMaxWidth);
    addWidget(workbench);
    setStretchFactor(2, 0);
    workbench->show();
    const int navigator = sizes.value(0);
    const int total = this->width() - 2 * handleWidth();
    setSizes({navigator, std::max(0, total - navigator - width), width});
}

void NBWindowSplitView::removeWorkbench(QWidget *workbench)
{
    if (indexOf(workbench) < 0)
        return;
    const int navigator = sizes().value(0);
    workbench->hide();
    workbench->setParent(nullptr);
    setSizes({navigator, std::max(0, width() - navigator - handleWidth())});
}

void NBWindowSplitView::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    Q_EMIT subviewsResized();
}

NBWindow::NBWindow(NBPageViewOwner *pageViewOwner, QWidget *parent)
    : QWidget(parent),
      m_pageView(new NBPageView(pageViewOwner)),
      m_scrollView(new NBScrollView),
      m_pageContainerView(new NBPageContainerView),
      m_splitView(new NBWindowSplitView(this)),
      m_navigatorScrollView(new NBLeftScrollView),
      m_navigatorView(new Q4NavigationView),
      m_toggleNavButton(MakeStripButton(QStringLiteral("\u2630"), QString(), this)),
      m_addSectionButton(MakeStripButton(QStringLiteral("+\u00a7"), tr("Add a section"), this)),
      m_addPageButton(MakeStripButton(QStringLiteral("+"), tr("Add a page"), this)),
      m_statusBar(new NBStatusBarView(pageViewOwner ? pageViewOwner->notebookWindow() : nullptr, this)),
      m_statusBarController(std::make_unique<NBStatusBarController>(m_statusBar))
{
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(4, 2, 4, 2);
    strip->setSpacing(2);
    for (QAbstractButton *button : {m_toggleNavButton, m_addSectionButton, m_addPageButton})
        strip->addWidget(button);
    strip->addStretch();
    auto *stripHolder = new QWidget(this);
    stripHolder->setLayout(strip);
    stripHolder->setGeometry(0, 0, width(), kButtonStripHeight);
    stripHolder->setObjectName(QStringLiteral("buttonStrip"));

    m_navigatorScrollView->setWidget(m_navigatorView);
    m_navigatorScrollView->retile();
    m_navigatorScrollView->setMinimumWidth(1);
    m_navigatorScrollView->setMaximumWidth(NBWindowSplitView::kNavigatorMaxWidth);

    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidget(m_pageView);
    m_pageContainerView->setScrollView(m_scrollView);
    m_pageContainerView->setMinimumWidth(1);

    m_splitView->addWidget(m_navigatorScrollView);
    m_splitView->addWidget(m_pageContainerView);
    m_splitView->setCollapsible(0, true);
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setGeometry(splitFrame());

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
    return wanted.boundedTo(room);
}

NBWindow::~NBWindow()
{
    qApp->removeEventFilter(this);
}

QRect NBWindow::splitFrame() const
{
    const int top = (m_menuBar ? m_menuBar->height() : 0) + (m_tabBar ? m_tabBar->height() : 0) + kButtonStripHeight;
    return QRect(0, top, width(), std::max(0, height() - top - NBStatusBarView::kBarHeight));
}

void NBWindow::setMenuBar(QMenuBar *menuBar)
{
    delete m_menuBar;
    m_menuBar = menuBar;
    m_menuBar->setParent(this);
    m_menuBar->show();
    QResizeEvent resize(size(), size());
    resizeEvent(&resize);
}

void NBWindow::setWindowTabBar(BWWindowTabBar *bar)
{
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
    if (auto *strip = findChild<QWidget *>(QStringLiteral("buttonStrip"), Qt::FindDirectChildrenOnly))
        strip->setGeometry(0, top, width(), kButtonStripHeight);
    m_splitView->setGeometry(splitFrame());
    m_statusBar->setGeometry(0, height() - NBStatusBarView::kBarHeight, width(), NBStatusBarView::kBarHeight);
}

QAbstractButton *NBWindow::pageOptionsButton() const
{
    return m_statusBar->pageOptionsButton();
}

void NBWindow::closeEvent(QCloseEvent *event)
{
    const bool approved = std::exchange(m_closeApproved, false);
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
        if ((change->oldState() ^ windowState()) & Qt::WindowMaximized)
            m_delegate->windowShouldZoom();
    }
}

bool NBWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) || m_forwarding ||
        watched == m_pageView || !m_pageView->mouseDownReceived())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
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
    QApplication::sendEvent(m_pageView, &forwarded);
    m_forwarding = false;
    return true;
}
