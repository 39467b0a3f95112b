/*
 * Checks a toolbar's layout, mouse handling, stored configuration, hiding, menus and logged
 * errors. A test describes its tools in a source, and the fixture opens a window with a bar made
 * from it, either above a container with a focusable widget or alone at a fixed width. Stored
 * settings have to be written before a window is opened, because the bar reads them as it is made.
 * Layout checks call layoutIfNeeded() first and then read the slots. Bars whose sources have the
 * same GUID share their settings and follow each other's mode changes, which several tests use by
 * opening two windows.
 */
#include "BWToolbarView.h"

#include "LogCapture.h"
#include "NotificationCenter.h"
#include "ScopedEnvironment.h"
#include "ToolbarFixture.h"
#include "UserDefaults.h"
#include "bwAppearance.h"
#include "bwBundleIdentifier.h"

#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

#include <gtest/gtest.h>

namespace test_BWToolbarViewTests {

using namespace toolbar_fixture;
using Mode = BWToolbarMode;

// Stands both for "nothing is hidden" from overflowIndex() and for "no tool here" from
// toolIndexAtPoint().
constexpr size_t kNone = BWToolbarView::kNotFound;

// Records the actions that reach it as the focused widget.
class ActionTarget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    // Gets an entry from both slots, while senders gets one only from the slot that takes a
    // sender, so the two lists can differ in length.
    QStringList heard;

public Q_SLOTS:
    // Takes the sender, where plainA takes nothing, so that both slot signatures are covered when
    // an action is sent by name.
    void snapToGrid(QObject *sender)
    {
        heard.append(QStringLiteral("snapToGrid"));
        senders.append(sender);
    }
    void plainA() { heard.append(QStringLiteral("plainA")); }

public:
    QList<QObject *> senders;
};

// A window with a toolbar over a container and a focused widget, its user
// defaults in a folder of its own.
class ToolbarTest : public ::testing::Test
{
protected:
    // The folder has to be in place before the first bar is made, since making a bar can read and
    // write user defaults. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        env.set("XDG_CONFIG_HOME", home.path());
    }
    void TearDown() override
    {
        // The windows go first, so no bar is left to react when the appearance changes back, and
        // the settings folder still exists while they close.
        windows.clear();
        ApplyAppearance(false);
    }

    // Only top owns anything here; the other pointers are its descendants in Qt's object tree and
    // die with it. The container and the focus widget stay null when a window is opened without a
    // container.
    struct Window
    {
        std::unique_ptr<QWidget> top;
        BWToolbarView *bar = nullptr;
        QWidget *container = nullptr;
        ActionTarget *focus = nullptr;
    };

    // Opens a 300-point high window and keeps it until TearDown, so a loop that calls this gathers
    // windows. The window is not shown; tests that need focus or a real window state show it
    // themselves.
    Window &open(Source &source, int width = 1000, bool withContainer = true)
    {
        Window window;
        window.top = std::make_unique<QWidget>();
        window.top->resize(width, 300);
        window.bar = new BWToolbarView(source, window.top.get());
        // With a container the bar is tied to it through setContainerView. Without one nothing
        // sizes the bar, so it is given the width of the table row and its own preferred height.
        if (withContainer) {
            window.container = new QWidget(window.top.get());
            window.focus = new ActionTarget(window.container);
            window.bar->setContainerView(window.container);
        }
        else
            window.bar->resize(width, window.bar->sizeHint().height());
        // Moving the struct hands over the pointer to the window; the widgets themselves stay
        // where they are, so the raw pointers remain good.
        windows.push_back(std::move(window));
        return windows.back();
    }
    // Replaces the whole configuration for the GUID. It affects a bar only if it is called before
    // open().
    static void store(const QString &guid, const QVariant &config)
    {
        platform::SetUserDefaultsObject(BundleIdentifier(), BWToolbarView::prefKeyForGuid(guid), config);
    }
    // Gives an empty map when nothing is stored or the value is not a map.
    static QVariantMap stored(const QString &guid)
    {
        return platform::UserDefaultsObject(BundleIdentifier(), BWToolbarView::prefKeyForGuid(guid)).toMap();
    }
    // Keeps the order of the tools in the bar, so comparing the result checks order as well as
    // membership.
    static QStringList guidsOf(const BWToolbarView &bar)
    {
        QStringList guids;
        for (const BWToolbarView::Tool &tool : bar.tools())
            guids.append(tool.item->guid);
        return guids;
    }

    QTemporaryDir home;
    ScopedEnvironment env;
    std::deque<Window> windows;  // references to its windows stay good
};

// Tool sets × widths × modes: the slot of every tool shown (x), the
// first tool hidden, and the width of any flexible space.
TEST_F(ToolbarTest, LayoutTable)
{
    const double snapLabel = BWToolbarView::labelWidth(QStringLiteral("Snap to Grid"));
    ASSERT_GT(snapLabel, 32);
    struct Case
    {
        const char *name;
        QStringList tools;
        int width;
        Mode mode;
        bool zoomable;
        // In icon-only mode a slot is 32 points and the gap 8, hence 8, 48, 88. With labels there
        // are 16 points on both sides, so the second tool stands at 16 + 32 + 16 = 64. A flexible
        // space runs right up to the next slot: from 48 to 360 it is 312 wide.
        std::vector<double> x;  // slots of the tools shown
        size_t overflow;
        // Pairs of tool index and expected width. A flexible space that is not listed goes
        // unchecked, such as the second one in the centring case.
        std::vector<std::pair<size_t, double>> flexWidths;
    };
    const QString a = kPlainA, b = kPlainB, c = kPlainC, space = kSpace, flex = kFlex;
    // Whether the marker is drawn changes how many tools fit. At 150 points three tools end at 88
    // + 32 = 120 and stay when there is no marker. With the marker at 110, the third would need 88
    // + 32 + 8 = 128, so only two stay. In the retry case four slots end at 160 within 170 points,
    // and the fifth at 168 does not fit.
    const Case cases[] = {
        // Icons without labels are 32-point slots; in "Icon and Text" they
        // count as wide (16 points each side).
        {"icon only: gap 8", {a, b, c}, 400, Mode::IconOnly, true, {8, 48, 88}, kNone, {}},
        {"icon and text: 16 each side", {a, b, c}, 400, Mode::IconAndText, true, {16, 64, 112}, kNone, {}},
        // Too narrow, not zoomable: the first tool that does not fit and
        // everything after it are hidden.
        {"no marker when not zoomable", {a, b, c, a, b}, 150, Mode::IconOnly, false, {8, 48, 88}, 3, {}},
        // Zoomable: the marker stands at 150 - 8 - 32 = 110; the tool at 88
        // would end at 128 (+ gap), so it goes too.
        {"marker backs off", {a, b, c, a, b}, 150, Mode::IconOnly, true, {8, 48}, 2, {}},
        // Trailing spaces never overflow.
        {"trailing spaces stay", {a, b, space, space}, 100, Mode::IconOnly, true, {8, 48, 88, 128}, kNone, {}},
        // One flexible space before the last group pushes it to the right
        // edge: 400 - (32 + 8) - 48 = 312.
        {"flex pushes right", {a, flex, b}, 400, Mode::IconOnly, true, {8, 48, 360}, kNone, {{1, 312}}},
        // Two flexible spaces centre the group between them:
        // floor((400 - 40) / 2) - 48 = 132 wide, the group at 180.
        {"two flex centre", {a, flex, b, flex, c}, 400, Mode::IconOnly, true, {8, 48, 180, 220, 360}, kNone,
         {{1, 132}}},
        // A flexible space at the very end is 0 wide.
        {"flex at end", {a, b, flex}, 400, Mode::IconOnly, true, {8, 48, 88}, kNone, {{2, 0}}},
        // Too narrow with a flexible space: laid out again with it as a
        // plain 32-point slot before anything overflows.
        {"flex retried at 32", {a, flex, b, c, a}, 170, Mode::IconOnly, false, {8, 48, 88, 128}, 4, {{1, 32}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Source source(kNotebookGuid, test.tools);
        Window &window = open(source, test.width, false);
        // A fixed size makes the window one that cannot be zoomed. It must be set before the
        // layout, which decides on the marker from it.
        if (!test.zoomable)
            window.top->setFixedSize(test.width, 300);
        window.bar->setDisplayMode(test.mode);
        window.bar->layoutIfNeeded();
        const BWToolbarView &bar = *window.bar;
        EXPECT_EQ(bar.overflowIndex(), test.overflow);
        // kNone is larger than a real tool count, so the minimum is the number of all tools when
        // nothing is hidden.
        const size_t shown = std::min(bar.overflowIndex(), bar.tools().size());
        std::vector<double> xs;
        for (size_t i = 0; i < shown; ++i)
            xs.push_back(bar.tools()[i].x);
        EXPECT_EQ(xs, test.x);
        EXPECT_EQ(bar.visibleItems().size(), shown);
        for (const auto &[index, width] : test.flexWidths)
            EXPECT_EQ(bar.tools()[index].rect.width(), width) << "flexible space " << index;
        // A bar that cannot zoom still hides tools but gets no marker, and a missing marker shows
        // as a rectangle whose x is 0.
        const bool marker = test.overflow != kNone && test.zoomable;
        EXPECT_EQ(bar.overflowRect().x() != 0, marker);
        if (marker) {
            EXPECT_EQ(bar.overflowRect(), QRectF(test.width - 8 - 32, 4, 32, 32));
            const BWToolbarView::Tool &last = bar.tools()[shown - 1];
            // The last tool shown must leave its gap before the marker: in the 150-point case 48 +
            // 32 + 8 = 88, which is left of 110.
            EXPECT_LE(last.x + 32 + 8, bar.overflowRect().left());
        }
    }
}

// One source is laid out in three modes. A label of 80 points, for example, puts the middle icon
// (80 - 32) / 2 = 24 points into its slot at 64, so at 88, and the third tool at 64 + 80 + 16 =
// 160. With icons only the label has no effect and the slots are 40 points apart.
TEST_F(ToolbarTest, AWideLabelGetsSixteenPointsEachSideAndTheIconCentredUnderIt)
{
    Source source(kNotebookGuid, {kPlainA, kSnap, kPlainB});
    const double label = BWToolbarView::labelWidth(QStringLiteral("Snap to Grid"));
    for (const Mode mode : {Mode::IconAndText, Mode::IconOnly, Mode::TextOnly}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Window &window = open(source, 600, false);
        window.bar->setDisplayMode(mode);
        window.bar->layoutIfNeeded();
        const auto &tools = window.bar->tools();
        if (mode == Mode::IconAndText) {
            // Every tool is wide here: the label-less icons count 32.
            EXPECT_EQ(tools[1].x, 8 + 16 + 32 + 8);
            EXPECT_EQ(tools[1].rect.x(), tools[1].x + std::floor((label - 32) / 2));
            EXPECT_EQ(tools[2].x, 8 + 48 + label + 16 + 8);
        } else if (mode == Mode::IconOnly) {
            EXPECT_EQ(tools[1].x, 48);
            EXPECT_EQ(tools[2].x, 88);
        } else {
            // Text only: label widths and 16-point gaps; label-less tools
            // show their palette labels.
            const double paletteA = BWToolbarView::labelWidth(QStringLiteral("Plain A"));
            EXPECT_EQ(tools[1].x, 16 + paletteA + 16);
            EXPECT_EQ(tools[2].x, 16 + paletteA + 16 + label + 16);
            // In text mode the clickable area is the label itself, 3 points from the top and as
            // high as the font.
            EXPECT_EQ(window.bar->hitRect(1), QRectF(tools[1].x, 3, label, QFontMetricsF(BWToolbarView::labelFont()).height()));
        }
    }
}

TEST_F(ToolbarTest, AMaximisedWindowShowsNoMarker)
{
    Source source(kNotebookGuid, {kPlainA, kPlainB, kPlainC, kPlainA, kPlainB});
    Window &window = open(source, 150, false);
    // A maximised window cannot grow further, so no room is set aside for the marker. The third
    // tool then stays, as it ends at 120 of 150 points, and the first one hidden is 3 and not 2.
    window.top->setWindowState(Qt::WindowMaximized);
    window.bar->setDisplayMode(Mode::IconOnly);
    window.bar->layoutIfNeeded();
    EXPECT_EQ(window.bar->overflowIndex(), 3u);
    EXPECT_EQ(window.bar->overflowRect(), QRectF());
}

TEST_F(ToolbarTest, ClicksSendActionsToTheFocusedWidgetOnlyOnReleaseOverTheTool)
{
    Source source(kNotebookGuid, {kSnap, kPlainA, kPlainB});
    Window &window = open(source);
    window.top->show();
    // Actions go to the focused widget, so without this the target would hear nothing.
    window.focus->setFocus();
    BWToolbarView &bar = *window.bar;
    bar.layoutIfNeeded();
    const QPoint icon = bar.hitRect(0).center().toPoint();
    // 4 + 34 + 3 = 41 lies below the icon, which is 32 points high, and so falls in the label
    // area.
    const QPoint label(icon.x(), 4 + 34 + 3);

    QTest::mouseClick(&bar, Qt::LeftButton, {}, icon);
    EXPECT_EQ(window.focus->heard, QStringList{"snapToGrid"});
    ASSERT_EQ(window.focus->senders.size(), 1);
    // The sender handed to the slot is the bar, not an object for the single tool.
    EXPECT_EQ(window.focus->senders[0], &bar);

    // A label is not the tool in the modes with icons.
    for (const Mode mode : {Mode::IconAndText, Mode::IconOnly}) {
        bar.setDisplayMode(mode);
        bar.layoutIfNeeded();
        EXPECT_EQ(bar.toolIndexAtPoint(label), kNone);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, label);
    }
    // The count is still the 1 from the first click, so neither click on the label sent an action.
    EXPECT_EQ(window.focus->heard.size(), 1);

    // Out and back in: pressed, not pressed, pressed again; release outside
    // sends nothing.
    bar.setDisplayMode(Mode::IconAndText);
    bar.layoutIfNeeded();
    const QPoint icon1 = bar.hitRect(0).center().toPoint();
    const QPoint outside1(icon1.x() + 200, icon1.y());
    // The pressed state is read from the picture: the bar is painted anew and the pixel at the
    // icon's centre is compared between steps.
    auto pressedPixel = [&] { return bar.grab().toImage().pixel(icon1); };
    QTest::mousePress(&bar, Qt::LeftButton, {}, icon1);
    const QRgb pressed = pressedPixel();
    // A move during a drag has no button of its own but does report the left one as held, which is
    // how the bar can tell a drag from plain hovering.
    QMouseEvent dragOut(QEvent::MouseMove, outside1, bar.mapToGlobal(outside1), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &dragOut);
    const QRgb released = pressedPixel();
    QMouseEvent dragIn(QEvent::MouseMove, icon1, bar.mapToGlobal(icon1), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &dragIn);
    EXPECT_EQ(pressedPixel(), pressed);
    // Without this difference the equality before it would prove nothing, since a pixel that never
    // changes would pass as well.
    EXPECT_NE(pressed, released);
    // The drag in has just pressed the tool again, so the pointer has to leave once more for the
    // release to count as outside.
    QApplication::sendEvent(&bar, &dragOut);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, outside1);
    EXPECT_EQ(window.focus->heard.size(), 1);
}

TEST_F(ToolbarTest, AnActionGoesToTheFocusOrTheFirstParentThatTakesIt)
{
    // The line edit sits in the target and the target in the window, so an action can climb from
    // the inner focus through two parents.
    QWidget window;
    auto *target = new ActionTarget(&window);
    auto *inner = new QLineEdit(target);
    window.show();
    QObject sender;
    struct Case
    {
        const char *name;
        QWidget *focus;
        const char *action;
        bool taken;
        QStringList heard;
    };
    const Case cases[] = {
        {"the focus with the sender", target, "snapToGrid", true, {"snapToGrid"}},
        {"the focus without it", target, "plainA", true, {"plainA"}},
        {"a parent of the focus", inner, "snapToGrid", true, {"snapToGrid"}},
        {"nobody", inner, "printNotebook", false, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The same target serves all cases, so what an earlier one heard has to go first.
        target->heard.clear();
        test.focus->setFocus();
        QApplication::processEvents();
        // Stops the test if the focus did not arrive, because the search for a receiver would then
        // start from the wrong widget.
        ASSERT_EQ(window.focusWidget(), test.focus);
        EXPECT_EQ(SendActionToFocus(window, QString::fromLatin1(test.action), &sender), test.taken);
        EXPECT_EQ(target->heard, test.heard);
    }
}

TEST_F(ToolbarTest, DisabledToolsAndSpacesTakeNoClicks)
{
    Source source(kNotebookGuid, {kSnap, kSpace, kPlainA});
    Window &window = open(source);
    BWToolbarView &bar = *window.bar;
    bar.setDisplayMode(Mode::IconOnly);
    bar.setEnabledForToolWithAction(false, QStringLiteral("snapToGrid"));
    bar.layoutIfNeeded();
    EXPECT_EQ(bar.toolIndexAtPoint(bar.hitRect(0).center()), kNone);
    // The space has a slot and a hit rectangle like other tools, yet a point in its middle finds
    // no tool.
    EXPECT_EQ(bar.toolIndexAtPoint(bar.hitRect(1).center()), kNone);
    EXPECT_EQ(bar.toolIndexAtPoint(bar.hitRect(2).center()), 2u);
    bar.setEnabledForToolWithAction(true, QStringLiteral("snapToGrid"));
    // No new layout is asked for here: enabling a tool takes effect on hit testing right away.
    EXPECT_EQ(bar.toolIndexAtPoint(bar.hitRect(0).center()), 0u);
}

TEST_F(ToolbarTest, TheMarkerMaximisesTheWindow)
{
    Source source(kNotebookGuid, {kPlainA, kPlainB, kPlainC, kPlainA, kPlainB});
    Window &window = open(source, 150, false);
    window.top->show();
    window.bar->setDisplayMode(Mode::IconOnly);
    window.bar->layoutIfNeeded();
    // Needed before the click, because without a marker the rectangle is empty and its centre
    // would be a point in the corner.
    ASSERT_NE(window.bar->overflowRect().x(), 0);
    QTest::mouseClick(window.bar, Qt::LeftButton, {}, window.bar->overflowRect().center().toPoint());
    EXPECT_TRUE(window.top->isMaximized());
    window.bar->layoutIfNeeded();
    EXPECT_EQ(window.bar->overflowRect(), QRectF());
    // With the marker gone its room is free again, so the first tool hidden moves from 2 to 3. The
    // bar has no container and keeps the 150 points it was given.
    EXPECT_EQ(window.bar->overflowIndex(), 3u);
}

TEST_F(ToolbarTest, AViewToolClickedInTextOnlySwitchesEveryBarOfTheKindToIconAndText)
{
    Source source(kNotebookGuid, {kPlainA, kZoom, kSearch});
    Window &first = open(source);
    Window &second = open(source);
    first.bar->changeDisplayMode(Mode::TextOnly);
    EXPECT_EQ(second.bar->displayMode(), Mode::TextOnly);
    first.bar->layoutIfNeeded();
    // isVisibleTo asks whether the view would show if the bar did, so it works although this
    // window is never shown.
    EXPECT_FALSE(first.bar->viewForGuid(kSearch)->isVisibleTo(first.bar));
    QTest::mouseClick(first.bar, Qt::LeftButton, {}, first.bar->hitRect(1).center().toPoint());
    EXPECT_EQ(first.bar->displayMode(), Mode::IconAndText);
    // The click went to the first bar only; the second follows because both have the same GUID.
    EXPECT_EQ(second.bar->displayMode(), Mode::IconAndText);
    first.bar->layoutIfNeeded();
    EXPECT_TRUE(first.bar->viewForGuid(kSearch)->isVisibleTo(first.bar));
}

TEST_F(ToolbarTest, StoredConfigurationsAreReadAsTheyMayBe)
{
    struct Case
    {
        const char *name;
        QVariant stored;
        Mode mode;
        bool shown;
        QStringList tools;
        // How often "Item not found" is logged: once for each unknown GUID in the stored list.
        int notFound;
    };
    // A list of nothing but unknown GUIDs leaves the bar empty, while an empty list brings the
    // defaults back. The two cases must stay apart.
    const QVariantList unknown = {QStringLiteral("gone-1"), QStringLiteral("gone-2")};
    const QVariantList mixed = {QString(kRuler), QStringLiteral("gone-1"), QString(kTag)};
    const Case cases[] = {
        {"none: defaults", {}, Mode::IconAndText, true, {kRuler, kTag}, 0},
        {"mode 0", QVariantMap{{"TB Display Mode", 0}}, Mode::IconAndText, true, {kRuler, kTag}, 0},
        {"mode 7", QVariantMap{{"TB Display Mode", 7}, {"TB Is Shown", false}}, Mode::IconAndText, false,
         {kRuler, kTag}, 0},
        {"mode 2, shown", QVariantMap{{"TB Display Mode", 2}, {"TB Is Shown", true}}, Mode::IconOnly, true,
         {kRuler, kTag}, 0},
        {"unknown GUIDs skipped", QVariantMap{{"TB Item Identifiers", mixed}}, Mode::IconAndText, true,
         {kRuler, kTag}, 1},
        {"all unknown: empty", QVariantMap{{"TB Item Identifiers", unknown}}, Mode::IconAndText, true, {}, 2},
        {"empty list: defaults", QVariantMap{{"TB Item Identifiers", QVariantList()}}, Mode::IconAndText, true,
         {kRuler, kTag}, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        store(kNotebookGuid, test.stored);
        // Starts before the bar is made, since unknown items are logged while the stored list is
        // read.
        LogCapture log;
        Source source(kNotebookGuid, {kRuler, kTag});
        Window &window = open(source);
        EXPECT_EQ(window.bar->displayMode(), test.mode);
        EXPECT_EQ(window.bar->isShown(), test.shown);
        EXPECT_EQ(guidsOf(*window.bar), test.tools);
        EXPECT_EQ(log.assertions().count("Item not found"), test.notFound);
        // A missing configuration is written at once; a stored one is kept.
        const QVariantMap after = stored(kNotebookGuid);
        if (!test.stored.isValid())
            EXPECT_EQ(after, (QVariantMap{{"TB Display Mode", 1}, {"TB Is Shown", true}}));
        else
            EXPECT_EQ(after, test.stored.toMap());
    }
}

TEST_F(ToolbarTest, HidingGivesTheBarsHeightToTheContainer)
{
    Source source(kNotebookGuid, {kRuler, kTag});
    Window &window = open(source, 600);
    BWToolbarView &bar = *window.bar;
    // Bar and container share the window's 300 points, 56 + 244, and can be checked at once
    // without waiting for an animation.
    bar.enforceHeight(false);
    EXPECT_EQ(bar.geometry(), QRect(0, 0, 600, 56));
    EXPECT_EQ(window.container->geometry(), QRect(0, 56, 600, 244));

    std::unique_ptr<QMenu> menu = bar.menuForEvent();
    ASSERT_TRUE(menu);
    QAction *toggle = menu->findChild<QAction *>(QStringLiteral("toggleToolbar"));
    QStringList titles;
    for (const QAction *item : menu->actions())
        titles.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(titles, (QStringList{"Icon and Text", "Icon Only", "Text Only", "-", "Hide Toolbar",
                                   "Customize Toolbar…"}));
    EXPECT_TRUE(menu->actions()[0]->isChecked());

    toggle->trigger();
    // Hiding moves the bar above the window's top edge, so its y tells whether it is off.
    EXPECT_LT(bar.y(), 0);
    EXPECT_FALSE(stored(kNotebookGuid).value("TB Is Shown").toBool());
    QTest::qWait(300);  // the container grows animated
    EXPECT_EQ(window.container->geometry(), QRect(0, 0, 600, 300));
    // Validating the item is also what renames it: the call changes the action's text to fit the
    // bar's present state.
    EXPECT_TRUE(bar.validateMenuItem(QStringLiteral("toggleToolbar"), *toggle, 0));
    EXPECT_EQ(toggle->text(), QStringLiteral("Show Toolbar"));

    // A hidden bar changing mode stays off and leaves the container.
    bar.changeDisplayMode(Mode::IconOnly);
    EXPECT_LT(bar.y(), 0);
    EXPECT_EQ(window.container->geometry(), QRect(0, 0, 600, 300));

    bar.setShown(true);
    // One notice for the one showing; changing the mode while hidden did not add to it.
    EXPECT_EQ(source.becameVisible, 1);
    // The mode chosen while hidden counts now: without labels the bar is 41 high and not 56. The
    // bar stands in place at once, while the container reaches 300 - 41 = 259 only after its
    // animation.
    EXPECT_EQ(bar.geometry(), QRect(0, 0, 600, 41));
    QTest::qWait(300);
    EXPECT_EQ(window.container->geometry(), QRect(0, 41, 600, 259));
}

TEST_F(ToolbarTest, TheModeChangedInOneWindowIsTakenByTheOtherOfTheKindOnly)
{
    Source notebook(kNotebookGuid, {kRuler});
    // The same tools under a different GUID, so it is the GUID and not the content that decides
    // which bars follow.
    Source other(QStringLiteral("61ED378C-9CC1-45F8-AE8B-23E9E222092F"), {kRuler});
    Window &first = open(notebook);
    Window &second = open(notebook);
    Window &floating = open(other);
    first.bar->changeDisplayMode(Mode::TextOnly);
    EXPECT_EQ(second.bar->displayMode(), Mode::TextOnly);
    EXPECT_EQ(floating.bar->displayMode(), Mode::IconAndText);
    EXPECT_EQ(stored(kNotebookGuid).value("TB Display Mode").toInt(), 3);
    // The second bar has not only taken the mode but also shrunk to the 21 points of a text-only
    // bar, with no event loop run in between.
    EXPECT_EQ(second.bar->height(), 21);
}

TEST_F(ToolbarTest, TheHelpWindowsBarAndAWindowShowingASheetHaveNoMenu)
{
    Source help(kHelpGuid, {kPagePicker, kFlex, kSearch});
    Window &helpWindow = open(help);
    EXPECT_FALSE(helpWindow.bar->menuForEvent());
    EXPECT_FALSE(helpWindow.bar->canCustomize());

    Source notebook(kNotebookGuid, {kRuler});
    Window &window = open(notebook);
    window.top->show();
    // Shows that this window does offer a menu, so its absence below is due to the sheet. The
    // window-modal dialog is a child of the window and is deleted with it.
    EXPECT_TRUE(window.bar->menuForEvent());
    auto *sheet = new QDialog(window.top.get());
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    EXPECT_FALSE(window.bar->menuForEvent());
}

TEST_F(ToolbarTest, MissingImagesAndUnknownItemsAreLoggedAndLeftOut)
{
    LogCapture log;
    Source source(kNotebookGuid, {kRuler, kNoImage, QStringLiteral("no-such-guid"), kTag});
    Window &window = open(source);
    // Both faulty entries drop out and their neighbours close up in order, so the ruler is index 0
    // and the tag 1.
    EXPECT_EQ(guidsOf(*window.bar), (QStringList{kRuler, kTag}));
    EXPECT_TRUE(log.hasAssertion("Can't load image"));
    EXPECT_TRUE(log.hasAssertion("Item not found"));

    // Clears what making the bar logged, so the checks below see only what the calls after this
    // point add.
    log.clear();
    EXPECT_EQ(window.bar->viewForGuid(kRuler), nullptr);
    EXPECT_TRUE(log.hasAssertion("Tool is not a view"));
    window.bar->selectTag(1);
    EXPECT_TRUE(log.hasAssertion("Illegal call"));
    window.bar->setAlternateForToolWithAction(true, QStringLiteral("toggleRuler"));
    EXPECT_TRUE(log.hasAssertion("Can't load alternate tool image"));
    // When the alternate image cannot be loaded the flag stays off, so the tool keeps its normal
    // image.
    EXPECT_FALSE(window.bar->tools()[0].useAlternate);
}

TEST_F(ToolbarTest, TheNotebooksDefaultToolsAreAllMadeAndTheSearchFieldSends)
{
    LogCapture log;
    Source source;
    // At 1400 points the default tools all fit, which the overflow check below relies on.
    Window &window = open(source, 1400);
    EXPECT_EQ(window.bar->tools().size(), 16u);
    EXPECT_TRUE(log.assertions().isEmpty()) << log.assertions().join(", ").toStdString();
    window.bar->layoutIfNeeded();
    EXPECT_EQ(source.setupCompletions, 1);
    EXPECT_EQ(window.bar->overflowIndex(), kNone);
    // The search field is pushed against the right edge.
    auto *search = qobject_cast<QLineEdit *>(window.bar->viewForGuid(kSearch));
    ASSERT_TRUE(search);
    // QRect::right() is one less than x plus width, so the 1 is added back to get the true edge,
    // 1400 - 8 = 1392.
    EXPECT_EQ(search->geometry().right() + 1, 1400 - 8);
    search->setText(QStringLiteral("apple"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(source.controlActions, QStringList{"showFindPanel"});
    // The list holds just this word because the fixture's settings folder starts out empty.
    EXPECT_EQ(platform::UserDefaultsObject(BundleIdentifier(), "hfquilo.recentSearches").toStringList(),
              QStringList{"apple"});
}

} // namespace test_BWToolbarViewTests

#include "test_BWToolbarView.moc"
