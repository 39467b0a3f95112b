/*
 * Checks how the navigator turns sections and pages into one flat list of elements, and that list
 * into stacked tabs. With every section open, each takes 21 elements, its own tab and twenty
 * pages, so page p of section s is element s * 21 + 1 + p; most expected numbers follow from this.
 * Reloading rebuilds the list, while the layout places the elements already in it. To look at the
 * middle of an animation or a drag, tests write the navigator's mode and indices directly, then
 * put the mode back to idle.
 */
#include "NavigatorFixture.h"

#include "LogCapture.h"

#include "bwTextDrawing.h"

#include <QFontInfo>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Three sections of twenty pages each; the page shown is the eighth of the
// middle section.
class NavigatorLayoutTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        for (int index = 0; index < 3; ++index)
            addSection(QStringLiteral("S%1").arg(index), index * 2, 20);
        // Becomes element 21 + 1 + 7 = 29 in the open list.
        showPage(pageAt(1, 7));
        navigator.updateNavigator(true, true);
    }
    // The first element index of section s while all three are open.
    static int64_t sectionRow(int64_t s) { return s * 21; }
};

} // namespace

// Covers what a reload changes. Closing a section alters only the section itself until
// updateNavigator is called with its first argument true.
TEST_F(NavigatorLayoutTest, ListsEachSectionFollowedByThePagesOfOpenOnes)
{
    const auto &elements = navigator.elements();
    ASSERT_EQ(elements.size(), 63u);
    for (size_t s = 0; s < 3; ++s) {
        EXPECT_EQ(elements[sectionRow(s)], sectionAt(s));
        for (size_t p = 0; p < 20; ++p)
            EXPECT_EQ(elements[sectionRow(s) + 1 + p], pageAt(s, p));
    }
    EXPECT_EQ(navigator.currentPageIndex(), 29u);
    EXPECT_EQ(navigator.currentSectionIndex(), 21u);
    EXPECT_EQ(navigator.selectedIndex(), 29);

    // An update without reload keeps the list and the selection.
    navigator.setSelectedIndex(3);
    sectionAt(0)->setClosed(true);
    navigator.updateNavigator(false, true);
    EXPECT_EQ(navigator.elements().size(), 63u);
    EXPECT_EQ(navigator.selectedIndex(), 3);

    navigator.updateNavigator(true, true);
    // Twenty pages are gone: 63 - 20 = 43. The middle section moves up to element 1, and the
    // current page to 1 + 1 + 7 = 9. The reload also moves the selection from 3 back to that page.
    ASSERT_EQ(navigator.elements().size(), 43u);
    EXPECT_EQ(navigator.elements()[1], sectionAt(1));
    EXPECT_EQ(navigator.currentPageIndex(), 9u);
    EXPECT_EQ(navigator.selectedIndex(), 9);
}

// With no page in the list, the current page has no index and nothing is selected, yet its section
// is still found.
TEST_F(NavigatorLayoutTest, AllClosedListsSectionsOnlyUntilThePageIsRevealed)
{
    for (size_t s = 0; s < 3; ++s)
        sectionAt(s)->setClosed(true);
    navigator.updateNavigator(true, true);
    ASSERT_EQ(navigator.elements().size(), 3u);
    EXPECT_EQ(navigator.currentPageIndex(), Q4NavigationView::kNotFound);
    EXPECT_EQ(navigator.currentSectionIndex(), 1u);
    EXPECT_EQ(navigator.selectedIndex(), -1);
    for (int64_t index = 0; index < 3; ++index)
        EXPECT_EQ(navigator.tabRect(index).top(), navigator.titleHeight() + navigator.tabSpacing() +
                                                   double(index) * navigator.tabHeight());

    // Emptied so that the list below holds only what revealing the page saves.
    storage.saved.clear();
    navigator.ensurePageIsVisible();
    EXPECT_FALSE(sectionAt(1)->isClosed());
    EXPECT_TRUE(sectionAt(0)->isClosed());
    EXPECT_EQ(storage.saved, QStringList{sectionAt(1)->guid()});
    // Only the page's own section opens, giving 3 + 20 elements, with the page at 1 + 1 + 7 = 9.
    ASSERT_EQ(navigator.elements().size(), 23u);
    EXPECT_EQ(navigator.currentPageIndex(), 9u);
    EXPECT_EQ(navigator.selectedIndex(), 9);
}

TEST_F(NavigatorLayoutTest, TabMetricsComeFromTheFontAndTheLook)
{
    struct Case {
        bool serious;
        bool small;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "serious " << c.serious << " small " << c.small);
        TestPreferences().setSeriousLook(c.serious);
        TestPreferences().setSmallNavigator(c.small);
        // Recomputes the shared font and tab height from the preferences just set, so it comes
        // after them and before displaySetup and the measurements.
        Q4NavigationView::setNavigatorFont();
        navigator.displaySetup();
        // The height of a space plus 6, rounded up to an even number.
        const double space = SizeOfTextInFont(QStringLiteral(" "), g_navigatorFont).height();
        // Together these three checks pin down the rounding. A space 15 high gives 21, which
        // becomes 22: even, at least 21 and below 23.
        EXPECT_EQ(std::fmod(g_navigatorTabHeight, 2.0), 0.0);
        EXPECT_GE(g_navigatorTabHeight, space + 6);
        EXPECT_LT(g_navigatorTabHeight, space + 8);
        EXPECT_EQ(navigator.titleHeight(), g_navigatorTabHeight + 4);
        EXPECT_EQ(navigator.tabSpacing(), c.serious ? 0 : 2);
        EXPECT_EQ(navigator.tabHeight(), g_navigatorTabHeight + navigator.tabSpacing());
        EXPECT_EQ(navigator.sectionFont().bold(), c.serious);
        EXPECT_EQ(navigator.sectionFont().pointSizeF(), g_navigatorFont.pointSizeF());
    }
    TestPreferences().setSmallNavigator(false);
    Q4NavigationView::setNavigatorFont();
    // Height and font are copied because the next setNavigatorFont overwrites both globals.
    const double normalHeight = g_navigatorTabHeight;
    const QFont normalFont = g_navigatorFont;
    TestPreferences().setSmallNavigator(true);
    Q4NavigationView::setNavigatorFont();
    EXPECT_LT(QFontInfo(g_navigatorFont).pointSizeF(), QFontInfo(normalFont).pointSizeF());
    // Equal heights are allowed, since rounding to even can hide a small difference: spaces 15 and
    // 16 high both give 22.
    EXPECT_LE(g_navigatorTabHeight, normalHeight);
}

TEST_F(NavigatorLayoutTest, TabsStackAtTheirPitchAndPagesIndentByLevel)
{
    // This page is element 0 + 1 + 2 = 3. At level 2 it starts three steps of 22 in, at 6 + 66 =
    // 72.
    pageAt(0, 2)->setIndent(2);
    navigator.updateNavigator(true, true);
    const double pitch = navigator.tabHeight();
    const double first = navigator.titleHeight() + navigator.tabSpacing();
    for (int64_t index = 0; index < 63; ++index) {
        const QRectF tab = navigator.tabRect(index);
        ASSERT_EQ(tab.top(), first + double(index) * pitch) << index;
        EXPECT_EQ(tab.height(), g_navigatorTabHeight);
        // The right edge is the same for each tab, so indenting narrows a tab instead of shifting
        // it.
        EXPECT_EQ(tab.right(), 220);
    }
    // Sections start 6 points in, pages 22 more per level from level 0.
    EXPECT_EQ(navigator.tabRect(sectionRow(1)).left(), 6);
    EXPECT_EQ(navigator.tabRect(sectionRow(1) + 1).left(), 6 + 22);
    EXPECT_EQ(navigator.tabRect(3).left(), 6 + 66);
    // An index just outside the list, at either end, gives an empty rectangle.
    EXPECT_EQ(navigator.tabRect(-1), QRectF());
    EXPECT_EQ(navigator.tabRect(63), QRectF());
    // The view is as tall as its tabs and one pitch more.
    EXPECT_EQ(navigator.minimumHeight(), int(std::ceil(first + 64 * pitch)));
}

TEST_F(NavigatorLayoutTest, SectionsOpenAndCloseOverTheirPagesHeight)
{
    struct Case {
        double pagesHeight;
        double seconds;
    };
    // The expected times fit 800 units of height a second with a limit of half a second: 240 takes
    // 0.3, 400 takes 0.5, and 480 still takes 0.5.
    const Case cases[] = {{0, 0}, {240, 0.3}, {20 * 12.0, 0.3}, {400, 0.5}, {20 * 24.0, 0.5}};
    for (const Case &c : cases)
        EXPECT_NEAR(Q4NavigationView::toggleDuration(c.pagesHeight), c.seconds, 1e-6) << c.pagesHeight;

    // Halfway through closing the middle section, its pages have slid half
    // under its tab: those that would lie under it are parked out of sight.
    const double pitch = navigator.tabHeight();
    const double sectionBottom = navigator.tabRect(sectionRow(1)).top() + pitch;
    // Sets up by hand the state of a section being closed, so that one exact moment can be laid
    // out without running the animation.
    navigator.m_mode = NavModeSectionToggle;
    navigator.m_selectedIndex = sectionRow(1);
    navigator.m_openingSection = false;
    navigator.m_animatingPagesHeight = 20 * pitch;
    navigator.openAnimationProgress(0.5f);
    // Half of the twenty pitches is left, so the pages end ten pitches below the section's tab.
    const double pagesBottom = sectionBottom + std::rint(10 * pitch);
    int shown = 0;
    for (int64_t page = 1; page <= 20; ++page) {
        const double y = navigator.tabRect(sectionRow(1) + page).top();
        // A negative top marks a parked page, as tabs in view start below the title.
        if (y < 0) {
            EXPECT_EQ(y, -pitch);
            continue;
        }
        ++shown;
        EXPECT_GE(y, sectionBottom);
        // Counted up from the bottom: page 20 lies one pitch above it and page 11 ten pitches,
        // right under the section's tab. Page 10 would lie under that tab, so ten pages remain in
        // view.
        EXPECT_EQ(y, pagesBottom - double(21 - page) * pitch);
    }
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(navigator.tabRect(sectionRow(2)).top(), pagesBottom);
    EXPECT_EQ(navigator.tabRect(sectionRow(2) + 1).top(), pagesBottom + pitch);
    navigator.m_mode = NavModeIdle;
    // With the idle mode, -1 is the resting value. Both are restored so that toggleSection starts
    // from a navigator that is not animating.
    navigator.m_openProgress = -1;

    // The whole animation: the section closes, is saved, and the list loses
    // its pages; opening brings them back.
    storage.saved.clear();
    // The closed state, the save and the shorter list are all expected as soon as this returns, so
    // the animation has ended by then.
    navigator.toggleSection(*sectionAt(1));
    EXPECT_TRUE(sectionAt(1)->isClosed());
    EXPECT_EQ(storage.saved, QStringList{sectionAt(1)->guid()});
    EXPECT_EQ(navigator.elements().size(), 43u);
    EXPECT_EQ(navigator.mode(), NavModeIdle);
    EXPECT_EQ(navigator.openProgress(), -1);
    navigator.toggleSection(*sectionAt(1));
    EXPECT_FALSE(sectionAt(1)->isClosed());
    EXPECT_EQ(navigator.elements().size(), 63u);
    EXPECT_EQ(navigator.tabRect(62).top(), navigator.titleHeight() + navigator.tabSpacing() + 62 * pitch);
}

// Compares the order from displayOrder with a hand-made one, then the tab positions with that same
// order. Dragging element 3 to row 5 moves 4 and 5 up a row and leaves 3 in row 5.
TEST_F(NavigatorLayoutTest, ADraggedBlockIsShownAtTheDropPlace)
{
    struct Case {
        const char *what;
        int64_t dragged;
        int64_t dropAt;
        uint64_t count;
        // The rows that change: row -> element.
        std::vector<std::pair<int64_t, int64_t>> moved;
    };
    const Case cases[] = {
        {"page down", 3, 5, 1, {{3, 4}, {4, 5}, {5, 3}}},
        {"page up", 5, 2, 1, {{2, 5}, {3, 2}, {4, 3}, {5, 4}}},
        {"page into the next section", 20, 22, 1, {{20, 21}, {21, 22}, {22, 20}}},
        {"section down past the next", 0, 21, 21, {}},
        {"last section to the top", 42, 0, 21, {}},
    };
    navigator.m_mode = NavModeTabDrag;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        navigator.m_selectedIndex = c.dragged;
        navigator.m_dragToIndex = c.dropAt;
        navigator.m_draggingCount = c.count;
        std::vector<int64_t> expected(63);
        std::iota(expected.begin(), expected.end(), 0);
        for (const auto &[row, element] : c.moved)
            expected[size_t(row)] = element;
        // For 0 dropped at 21, elements 21 to 41 come first and 0 to 20 follow. For 42 dropped at
        // 0, elements 42 to 62 take the top rows and 0 to 41 follow.
        if (c.count == 21) {
            // A section moves with its pages; the sections it passes move
            // the other way by the same block.
            std::rotate(c.dragged < c.dropAt ? expected.begin() + c.dragged : expected.begin() + c.dropAt,
                        c.dragged < c.dropAt ? expected.begin() + c.dragged + 21 : expected.begin() + c.dragged,
                        c.dragged < c.dropAt ? expected.begin() + c.dropAt + 21 : expected.begin() + c.dragged + 21);
        }
        EXPECT_EQ(displayOrder(), expected);
        // The layout places every element once, in that order.
        navigator.layoutTabs();
        // The rectangles are looked up by element, not by row, so the expected order translates
        // each row before its top is compared.
        for (int64_t row = 0; row < 63; ++row)
            EXPECT_EQ(navigator.tabRect(expected[size_t(row)]).top(),
                      navigator.titleHeight() + navigator.tabSpacing() + double(row) * navigator.tabHeight());
    }
    // Not dragging, or dropping where it was, changes nothing.
    navigator.m_dragToIndex = navigator.m_selectedIndex;
    std::vector<int64_t> identity(63);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(displayOrder(), identity);
    // The drop index now differs from the selected one, so it is the idle mode alone that keeps
    // the order unchanged.
    navigator.m_mode = NavModeIdle;
    navigator.m_dragToIndex = 5;
    EXPECT_EQ(displayOrder(), identity);
}

TEST_F(NavigatorLayoutTest, ADragBlockPastTheEndNeverReadsPastTheList)
{
    // A section block dropped at the last row would reach 20 rows past the
    // end: each such row is reported and held to the list.
    navigator.m_mode = NavModeTabDrag;
    navigator.m_selectedIndex = 21;
    navigator.m_dragToIndex = 62;
    navigator.m_draggingCount = 21;
    // Has to exist before the order is asked for, as it must catch the report made during that
    // call.
    LogCapture log;
    const std::vector<int64_t> order = displayOrder();
    EXPECT_TRUE(std::all_of(order.begin(), order.end(), [](int64_t index) { return index >= 0 && index < 63; }));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Adjust out of range")));
    // Row 62 is where the block was dropped, so it shows the block's first element, 21. Rows
    // outside the list are held to its nearest end.
    EXPECT_EQ(navigator.tabIndexAdjustedForDrag(62), 21);
    EXPECT_EQ(navigator.tabIndexAdjustedForDrag(200), 62);
    EXPECT_EQ(navigator.tabIndexAdjustedForDrag(-3), 0);
    // Layout and painting also have to get through this state, so both run before the mode is
    // reset.
    navigator.layoutTabs();
    const QImage picture = navigator.picture();
    EXPECT_FALSE(picture.isNull());
    navigator.m_mode = NavModeIdle;
}

// The notification carries the notebook's address as its object. Afterwards the navigator has let
// go of the notebook, its elements and its tool tips, and a later reload must cope with having no
// notebook and leave the list empty.
TEST_F(NavigatorLayoutTest, FollowsTheNotebookUntilItCloses)
{
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.willClose"),
                                                                   static_cast<void *>(notebook.get()));
    EXPECT_EQ(navigator.notebook(), nullptr);
    EXPECT_TRUE(navigator.elements().empty());
    EXPECT_EQ(navigator.toolTipCount(), 0);
    navigator.updateNavigator(true, true);
    EXPECT_TRUE(navigator.elements().empty());
}
