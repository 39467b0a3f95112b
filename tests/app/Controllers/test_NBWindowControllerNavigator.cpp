#include "WindowControllerFixture.h"

#include "Views/NBNavigationBar.h"

#include <QScrollBar>

TEST_F(WindowControllerTest, TheWindowsNavigatorListsItsNotebookAndFollowsItsNotices)
{
    TestPreferences().setSeriousLook(false);
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Navigated"), {3, 40});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    controller->window()->show();
    Q4NavigationView *navigator = controller->window()->navigatorView();
    EXPECT_EQ(navigator->notebook(), notebook.get());
    EXPECT_TRUE(navigator->inNotebookWindow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->elements().size() == 45; }));

    // The list is rebuilt from the model when the window asks strongly.
    std::dynamic_pointer_cast<NBSection>(notebook->children().at(1))->setClosed(true);
    notebook->updateNavigator();
    EXPECT_EQ(navigator->elements().size(), 45u);
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("hfquilo.updateNavigator"), controller->notice(), {{QStringLiteral("strong"), true}});
    EXPECT_EQ(navigator->elements().size(), 5u);

    // The page shown at the end of a long section is scrolled into view, and
    // the scroll view takes in the navigator's whole height.
    std::dynamic_pointer_cast<NBSection>(notebook->children().at(1))->setClosed(false);
    controller->loadPage(pageAt(*notebook, 1, 39));
    navigator->updateNavigator(true, true);
    QApplication::processEvents();
    navigator->ensurePageIsVisible();
    const QScrollArea *scrollView = controller->window()->navigatorScrollView();
    EXPECT_GE(navigator->height(), navigator->minimumHeight());
    const int top = scrollView->verticalScrollBar()->value();
    const QRectF tab = navigator->tabRect(int64_t(navigator->currentPageIndex()));
    EXPECT_EQ(navigator->currentPageIndex(), 44u);
    EXPECT_GE(tab.top(), top);
    EXPECT_LE(tab.bottom(), top + scrollView->viewport()->height());

    // The coloured look keeps the scroller at the left, the plain look at the right.
    EXPECT_EQ(scrollView->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(navigator->layoutDirection(), Qt::LeftToRight);
    TestPreferences().setSeriousLook(true);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.appearance"));
    EXPECT_EQ(scrollView->layoutDirection(), Qt::LeftToRight);
    TestPreferences().setSeriousLook(false);
}
