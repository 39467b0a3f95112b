#pragma once

#include "BWWindowTabGroup.h"
#include "Views/NBNavigationBar.h"

#include <QSplitter>
#include <QWidget>

#include <memory>

class BWToolbarView;
class NBPageContainerView;
class NBPageView;
class NBPageViewOwner;
class NBScrollView;
class NBStatusBarController;
class NBStatusBarView;
class NBWorkbenchView;
class QAbstractButton;
class QMenuBar;

// What the notebook window tells its controller of its life.
class NBWindowDelegate
{
public:
    virtual ~NBWindowDelegate() = default;
    // Whether the window may close; asked when the user closes it.
    virtual bool windowShouldClose() = 0;
    virtual void windowWillClose() = 0;
    // The window became, or stopped being, the active one.
    virtual void windowDidBecomeMain() = 0;
    virtual void windowDidResignMain() = 0;
    // The window is about to be maximised or restored.
    virtual void windowShouldZoom() = 0;
};

// The window's split view: the navigator's scroll view, the page container
// and, while it is open, the workbench. The navigator keeps its width when
// the window resizes, is at most 400 points wide and can close to nothing;
// the workbench is at most 294 points wide; the page container never
// collapses. Every change of the subviews' sizes is reported by
// subviewsResized.
class NBWindowSplitView : public QSplitter
{
    Q_OBJECT

public:
    static constexpr int kNavigatorMaxWidth = 400;
    static constexpr int kWorkbenchMaxWidth = 294;

    explicit NBWindowSplitView(QWidget *parent = nullptr);
    // Moves divider 0 so that the navigator is the width wide.
    void setNavigatorPosition(int width);
    // Takes the workbench in as its third subview, the width wide, the
    // navigator keeping its width; or out again, the page taking its room.
    void addWorkbench(QWidget *workbench, int width);
    void removeWorkbench(QWidget *workbench);

Q_SIGNALS:
    void subviewsResized();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The notebook window: its content view holds the toolbar (once its
// controller gives it one) over the split view, the page view inside its
// scroll view inside the page container; the status bar runs along the
// bottom. A drag or release of the left button while the page view holds a
// press goes to the page view, wherever the pointer is. Made by its
// controller, which it tells of closing and activation. In a tab group the
// group's bar shows between the menu bar and the content view.
class NBWindow : public QWidget, public BWTabbedWindowHost
{
    Q_OBJECT

public:
    explicit NBWindow(NBPageViewOwner *pageViewOwner, QWidget *parent = nullptr);
    ~NBWindow() override;

    void setDelegate(NBWindowDelegate *delegate) { m_delegate = delegate; }
    // The next close is allowed without asking the delegate again.
    void approveClose() { m_closeApproved = true; }
    // The split view's room in the content view: everything below the
    // toolbar while it shows.
    QRect splitFrame() const;
    // What lies between the menu and tab bars and the status bar.
    QWidget *contentView() const { return m_contentView; }
    // The toolbar, a child of the content view that keeps the split view
    // below itself; the window owns it.
    void setToolbar(BWToolbarView *toolbar);
    BWToolbarView *toolbar() const { return m_toolbar; }
    // A new notebook's window: room for the navigator and a page's width.
    QSize sizeHint() const override;
    // The menu bar above the button strip; the window owns it.
    void setMenuBar(QMenuBar *menuBar);
    QMenuBar *menuBar() const { return m_menuBar; }
    void setWindowTabBar(BWWindowTabBar *bar) override;
    BWWindowTabBar *windowTabBar() const override { return m_tabBar; }

    NBPageView *pageView() const { return m_pageView; }
    NBScrollView *scrollView() const { return m_scrollView; }
    NBPageContainerView *pageContainerView() const { return m_pageContainerView; }
    NBWindowSplitView *splitView() const { return m_splitView; }
    NBLeftScrollView *navigatorScrollView() const { return m_navigatorScrollView; }
    Q4NavigationView *navigatorView() const { return m_navigatorView; }
    QAbstractButton *toggleNavButton() const { return m_toggleNavButton; }
    QAbstractButton *addSectionButton() const { return m_addSectionButton; }
    QAbstractButton *addPageButton() const { return m_addPageButton; }
    QAbstractButton *pageOptionsButton() const;
    NBStatusBarView *statusBar() const { return m_statusBar; }
    NBStatusBarController *statusBarController() const { return m_statusBarController.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NBWindowDelegate *m_delegate = nullptr;
    QMenuBar *m_menuBar = nullptr;
    BWWindowTabBar *m_tabBar = nullptr;
    bool m_closeApproved = false;
    bool m_forwarding = false;
    QWidget *m_contentView;
    BWToolbarView *m_toolbar = nullptr;
    NBPageView *m_pageView;
    NBScrollView *m_scrollView;
    NBPageContainerView *m_pageContainerView;
    NBWindowSplitView *m_splitView;
    NBLeftScrollView *m_navigatorScrollView;
    Q4NavigationView *m_navigatorView;
    QAbstractButton *m_toggleNavButton;
    QAbstractButton *m_addSectionButton;
    QAbstractButton *m_addPageButton;
    NBStatusBarView *m_statusBar;
    std::unique_ptr<NBStatusBarController> m_statusBarController;
};
