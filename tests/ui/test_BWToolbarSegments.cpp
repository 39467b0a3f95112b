/*
 * Checks a segmented bar's widths, hit testing, clicks, drags, selection styles, refused requests
 * and painted look. The fixture puts a bar in a window of its own, and a recording delegate gives
 * it the titles and keeps the order of its callbacks. Mouse tests aim at points worked out from
 * the widths the bar reports, so the bar has to be laid out before the first click. They then
 * compare the recorded calls with the bar's own selection state. The appearance is global state,
 * which the fixture sets back to light after a test.
 */
#include "BWToolbarSegments.h"

#include "ImageCompare.h"
#include "LogCapture.h"
#include "bwAppearance.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace test_BWToolbarSegmentsTests {

// Hands the bar its titles and writes down what it hears.
class RecordingDelegate : public BWToolbarSegmentsDelegate
{
public:
    QList<BWSegmentContent> tabsForSegments(BWToolbarSegments &) override
    {
        // The list is built from titles at the time of the call, so titles must be filled in
        // before the bar asks; makeBar sets them before it attaches the delegate.
        QList<BWSegmentContent> tabs;
        for (const QString &title : titles)
            tabs.append(title);
        return tabs;
    }
    void tabWasSelected(uint64_t index, BWToolbarSegments &) override { heard.push_back({"selected", index}); }
    void sameTabWasSelected(uint64_t index, BWToolbarSegments &) override { heard.push_back({"same", index}); }

    QStringList titles;
    std::vector<std::pair<QString, uint64_t>> heard;
};

class SegmentsTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has left the test early, so a dark appearance cannot leak into the
    // next test.
    void TearDown() override { ApplyAppearance(false); }

    // Builds a laid-out bar that can be measured and clicked without showing its window. A second
    // call destroys the earlier bar, so references from the earlier call must no longer be used.
    // The delegate's heard list is not cleared and goes on growing across calls.
    BWToolbarSegments &makeBar(QSize size, const QStringList &titles, BWSegmentStyle style, bool round = false,
                               double extraCentre = 0)
    {
        // Replacing the window deletes the old one and, through Qt's parent ownership, its bar.
        // The bar pointer is stale from here until it is assigned again below.
        window = std::make_unique<QWidget>();
        // A 122 x 21 bar gets a 142 x 41 window, which leaves 10 points free on each side.
        window->resize(size + QSize(20, 20));
        delegate.titles = titles;
        bar = new BWToolbarSegments(window.get());
        bar->setGeometry(QRect(QPoint(10, 10), size));
        bar->setDelegate(&delegate);
        bar->setSelectStyle(style);
        bar->setRoundEndcaps(round);
        bar->setExtraCenterTabWidth(extraCentre);
        bar->awakeFromNib();
        // centreOf and the width checks read tabWidths(), so the layout is done here and not left
        // to a later paint.
        bar->layoutTabs();
        return *bar;
    }
    // The middle of a tab, from the bar's widths.
    QPoint centreOf(int64_t tab) const
    {
        // The widths before the tab add up to its left edge. With widths 30, 32, 32 and 28, tab 2
        // starts at 62 and its centre is 62 + 16 = 78. The tab must be a valid index, since the
        // widths are read without a range check.
        double start = 0;
        for (int64_t i = 0; i < tab; ++i)
            start += bar->tabWidths()[size_t(i)];
        return QPoint(int(start + bar->tabWidths()[size_t(tab)] / 2), bar->height() / 2);
    }
    void click(int64_t tab) { QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centreOf(tab)); }

    // Declared before the window so that it is destroyed after it: the bar holds a pointer to this
    // delegate and goes away with the window.
    RecordingDelegate delegate;
    std::unique_ptr<QWidget> window;
    BWToolbarSegments *bar = nullptr;
};

TEST_F(SegmentsTest, TabWidthsShareTheBarByTheLayoutRule)
{
    const QStringList four = {"A", "B", "C", "D"};
    struct Case
    {
        const char *name;
        QSize size;
        QStringList titles;
        bool round;
        double extraCentre;
        double endcap;
        // The expected numbers fit 9 points left of an inner border and 8 right of it. For 122
        // points that leaves 122 - 2 x 5 - 3 x 17 = 61 to share, so the first tab is 5 + 16 + 9 =
        // 30 and the last 8 + 15 + 5 = 28. For 127 points, 66 = 4 x 16 + 2, and the first two tabs
        // get one point more than the others. An empty list means the widths are not compared.
        std::vector<double> widths;
        QString assertion;
    } cases[] = {
        // e = 5, available 61 = 4 x 15 + 1: the first tab takes the point left.
        {"square ends", {122, 21}, four, false, 0, 5, {30, 32, 32, 28}, {}},
        // e = 21 / 2 - 0.5 = 10, available 51 = 4 x 12 + 3.
        {"round ends", {122, 21}, four, true, 0, 10, {32, 30, 30, 30}, {}},
        // 6 left over, more than 4 tabs: the first tabs take two points each.
        {"many points left", {127, 21}, four, false, 0, 5, {31, 34, 33, 29}, {}},
        // available 106 - 20 = 86 = 3 x 28 + 2.
        {"odd count with a wider centre", {150, 21}, {"A", "B", "C"}, false, 20, 5, {43, 66, 41}, {}},
        {"one tab fills the bar", {122, 21}, {"Only"}, false, 0, 5, {122}, {}},
        {"an even count with a centre width", {122, 21}, four, false, 6, 5, {},
         "Even number of tabs and center tab width specified"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case keeps one case's assertion from satisfying the next.
        LogCapture log;
        BWToolbarSegments &segments = makeBar(c.size, c.titles, BWSegmentStyle::One, c.round, c.extraCentre);
        EXPECT_DOUBLE_EQ(segments.endcapWidth(), c.endcap);
        if (c.assertion.isEmpty()) {
            EXPECT_EQ(segments.tabWidths(), c.widths);
            EXPECT_TRUE(log.assertions().isEmpty()) << log.assertions().join(", ").toStdString();
        } else {
            EXPECT_TRUE(log.hasAssertion(c.assertion));
        }
        // The sum is checked for the asserting case too: even with a refused centre width the tabs
        // must fill the bar exactly.
        double sum = 0;
        for (const double width : segments.tabWidths())
            sum += width;
        EXPECT_DOUBLE_EQ(sum, c.size.width());
    }
}

TEST_F(SegmentsTest, PointsFallIntoTheSlotThatHoldsThem)
{
    // The widths 30, 32, 32 and 28 put the borders at 30, 62 and 94. A point exactly on a border
    // belongs to the tab on its right.
    makeBar({122, 21}, {"A", "B", "C", "D"}, BWSegmentStyle::One);
    // Beside the bar on either side is the last tab; above or below it none.
    const std::pair<QPointF, int64_t> cases[] = {
        {{0, 10}, 0}, {{29.9, 10}, 0}, {{30, 10}, 1}, {{93.9, 10}, 2}, {{94, 10}, 3},
        {{500, 10}, 3}, {{-4, 10}, 3}, {{40, -1}, -1}, {{40, 22}, -1},
    };
    for (const auto &[point, tab] : cases)
        EXPECT_EQ(bar->tabFromPoint(point), tab) << point.x() << "," << point.y();
}

TEST_F(SegmentsTest, ClickingTheSelectedTabOfAOneSelectionBarCallsOnlySameTabWasSelected)
{
    makeBar({122, 21}, {"A", "B", "C", "D"}, BWSegmentStyle::One);
    click(2);
    // The second click finds tab 2 already selected, so it is reported as "same" and the selection
    // stays.
    click(2);
    const std::vector<std::pair<QString, uint64_t>> expected = {{"selected", 2}, {"same", 2}};
    EXPECT_EQ(delegate.heard, expected);
    EXPECT_EQ(bar->selectedTabIndex(), 2);
    EXPECT_TRUE(bar->isTabSelected(2));
}

TEST_F(SegmentsTest, ADragOffTheTabPressedSendsNothingAndADragBackPressesAgain)
{
    makeBar({122, 21}, {"A", "B", "C", "D"}, BWSegmentStyle::One);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, centreOf(1));
    // The press alone already shows the tab as selected; leaving it takes that back before the
    // button is released.
    EXPECT_EQ(bar->selectedTabIndex(), 1);
    QTest::mouseMove(bar, centreOf(3));
    EXPECT_EQ(bar->selectedTabIndex(), -1);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, centreOf(3));
    EXPECT_TRUE(delegate.heard.empty());
    EXPECT_EQ(bar->selectedTabIndex(), -1);

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, centreOf(1));
    QTest::mouseMove(bar, centreOf(3));
    QTest::mouseMove(bar, centreOf(1));
    EXPECT_EQ(bar->selectedTabIndex(), 1);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, centreOf(1));
    // The first gesture left heard empty, so this one entry comes from the second. It is
    // "selected" and not "same", although the tab already read as selected while pressed.
    const std::vector<std::pair<QString, uint64_t>> expected = {{"selected", 1}};
    EXPECT_EQ(delegate.heard, expected);
}

TEST_F(SegmentsTest, ATabWhoseBitIsClearCannotBePressedAndTab33SharesTab1sBit)
{
    makeBar({122, 21}, {"A", "B", "C", "D"}, BWSegmentStyle::Momentary);
    // The enabled flags repeat after 32 tabs: 33 - 32 = 1, so this switches off tab 1 and leaves
    // tab 0 alone.
    bar->setEnabledForTab(false, 33);
    EXPECT_FALSE(bar->isTabEnabled(1));
    EXPECT_TRUE(bar->isTabEnabled(0));
    click(1);
    EXPECT_TRUE(delegate.heard.empty());
    bar->setEnabledForTab(true, 1);
    click(1);
    const std::vector<std::pair<QString, uint64_t>> expected = {{"selected", 1}};
    EXPECT_EQ(delegate.heard, expected);
    // A momentary bar keeps nothing selected.
    EXPECT_EQ(bar->selectedTabIndex(), -1);
    EXPECT_FALSE(bar->isTabSelected(1));
}

TEST_F(SegmentsTest, AMultiSelectionBarReportsEveryClickAndTogglesTheTab)
{
    makeBar({122, 21}, {"A", "B", "C", "D"}, BWSegmentStyle::Any);
    click(0);
    click(2);
    click(0);
    // The third click turns tab 0 off and is still reported as "selected", so a delegate has to
    // ask isTabSelected for the new state.
    const std::vector<std::pair<QString, uint64_t>> expected = {{"selected", 0}, {"selected", 2}, {"selected", 0}};
    EXPECT_EQ(delegate.heard, expected);
    EXPECT_FALSE(bar->isTabSelected(0));
    EXPECT_TRUE(bar->isTabSelected(2));
    // The index stays -1 although tab 2 is selected; with this style isTabSelected is the call
    // that tells.
    EXPECT_EQ(bar->selectedTabIndex(), -1);
    // The bar as a whole disabled shows nothing selected.
    bar->setEnabled(false);
    EXPECT_FALSE(bar->isTabSelected(2));
}

TEST_F(SegmentsTest, RefusedRequestsAreLoggedAndChangeNothing)
{
    makeBar({122, 21}, {"A", "B", "C", "D"}, BWSegmentStyle::One);
    bar->selectTab(1);
    struct Case
    {
        const char *name;
        std::function<void()> request;
        QString assertion;
    } cases[] = {
        {"a tab past the count", [this] { bar->selectTab(4); }, "Bad tab index"},
        {"content past the count", [this] { bar->updateContent(QStringLiteral("E"), 7); }, "Bad index"},
        {"empty content", [this] { bar->updateContent(std::monostate(), 0); bar->grab(); },
         "Unknown tab content type"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.request();
        EXPECT_TRUE(log.hasAssertion(c.assertion)) << log.assertions().join(", ").toStdString();
    }
    EXPECT_EQ(bar->tabCount(), 4);
    // Tab 1 was selected before the loop, yet the index reads -1 after it; the tab count is what
    // stays as it was.
    EXPECT_EQ(bar->selectedTabIndex(), -1);

    LogCapture log;
    makeBar({122, 21}, {"A", "B"}, BWSegmentStyle::Any);
    bar->setSelected(true, 1);
    bar->setSelectedTab(1);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Selecting tab in multi-selection control")));
    // The single-selection call on a multi-selection bar logs and also leaves tab 1 unselected,
    // although setSelected had just turned it on.
    EXPECT_FALSE(bar->isTabSelected(1));
}

TEST_F(SegmentsTest, BarsLookAsTheyShouldInBothAppearances)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ApplyAppearance(dark);
        // The sheet comes first and each delegate before its bar. Locals are destroyed in reverse,
        // so a bar goes before its delegate and before its parent, which therefore never deletes a
        // bar on the stack.
        QWidget sheet;
        sheet.resize(300, 70);
        sheet.setAutoFillBackground(true);
        RecordingDelegate squareTabs;
        squareTabs.titles = {QStringLiteral("Text"), QStringLiteral("\u00B6"), QStringLiteral("Note"),
                             QStringLiteral("Page")};
        BWToolbarSegments square(&sheet);
        square.setGeometry(10, 8, 200, 21);
        square.setDelegate(&squareTabs);
        square.setSelectStyle(BWSegmentStyle::One);
        square.awakeFromNib();
        square.selectTab(1);
        square.setEnabledForTab(false, 3);
        RecordingDelegate roundTabs;
        roundTabs.titles = {QStringLiteral("\u273D"), QStringLiteral("\u00A7"), QStringLiteral("Pic")};
        BWToolbarSegments round(&sheet);
        round.setGeometry(10, 40, 150, 21);
        round.setDelegate(&roundTabs);
        round.setSelectStyle(BWSegmentStyle::Any);
        round.setRoundEndcaps(true);
        round.awakeFromNib();
        round.layoutTabs();
        round.setSelected(true, 0);
        round.setSelected(true, 2);
        // The selection shows in the accent colour in the active window.
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        const QString name = dark ? QStringLiteral("segments-dark.png") : QStringLiteral("segments-light.png");
        // The two directory macros must be string literals, because they are joined to the text
        // next to them at compile time.
        ExpectLikeReference(sheet.grab().toImage(), QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name,
                            QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
    }
}

} // namespace test_BWToolbarSegmentsTests
