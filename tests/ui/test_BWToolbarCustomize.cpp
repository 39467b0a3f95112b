#include "BWToolbarEditView.h"
#include "BWToolbarView.h"

#include "LogCapture.h"
#include "ScopedEnvironment.h"
#include "ToolbarFixture.h"
#include "UserDefaults.h"
#include "bwBundleIdentifier.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

#include <gtest/gtest.h>

namespace test_BWToolbarCustomizeTests {

using namespace toolbar_fixture;
using Mode = BWToolbarMode;
using Origin = BWToolbarView::DragOrigin;

// Windows whose toolbars are customised; their user defaults in a folder of
// their own. A drag is played through the bar's drag handlers as the events
// of a real drag call them.
class ToolbarCustomizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        env.set("XDG_CONFIG_HOME", home.path());
    }

    BWToolbarView &open(Source &source)
    {
        auto &top = windows.emplace_back(std::make_unique<QWidget>());
        top->resize(1400, 500);
        auto *bar = new BWToolbarView(source, top.get());
        bar->setContainerView(new QWidget(top.get()));
        bar->layoutIfNeeded();
        return *bar;
    }
    static QStringList guidsOf(const BWToolbarView &bar)
    {
        QStringList guids;
        for (const BWToolbarView::Tool &tool : bar.tools())
            guids.append(tool.item->guid);
        return guids;
    }
    static QVariantMap stored(const QString &guid = kNotebookGuid)
    {
        return platform::UserDefaultsObject(BundleIdentifier(), BWToolbarView::prefKeyForGuid(guid)).toMap();
    }
    // The middle of the tool's place in the bar.
    static QPointF centreOf(BWToolbarView &bar, const QString &guid)
    {
        bar.layoutIfNeeded();
        size_t index = BWToolbarView::kNotFound;
        bar.toolForGuid(guid, &index);
        return bar.hitRect(index).center();
    }
    // A drag from the panel over the bar at the point, dropped there.
    static void dropFromPanel(BWToolbarView &bar, const QString &payload, QPointF point)
    {
        if (bar.draggingUpdated(payload, Origin::Panel, point) == Qt::IgnoreAction) {
            bar.panelDragEnded(Qt::IgnoreAction);
            return;
        }
        ASSERT_TRUE(bar.prepareForDragOperation(Origin::Panel));
        bar.performDragOperation(payload);
        bar.concludeDragOperation();
        bar.panelDragEnded(Qt::CopyAction);
    }

    QTemporaryDir home;
    ScopedEnvironment env;
    std::deque<std::unique_ptr<QWidget>> windows;
};

TEST_F(ToolbarCustomizeTest, ThePanelOffersEveryToolAndEndsWithTheModeChosen)
{
    Source source;
    BWToolbarView &bar = open(source);
    bar.setDisplayMode(Mode::TextOnly);
    EXPECT_FALSE(BWToolbarEditView::isCustomizingOver(&bar));
    LogCapture log;
    bar.customizeToolbar();
    ASSERT_TRUE(bar.isCustomizing());
    // Shown with icons and labels while customising; the mode it had is offered.
    EXPECT_EQ(bar.displayMode(), Mode::IconAndText);
    BWToolbarEditView *panel = bar.customizingView();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(BWToolbarEditView::isCustomizingOver(&bar));
    EXPECT_EQ(panel->displayMode(), Mode::TextOnly);
    // Every tool whose image exists, and the default set in order.
    EXPECT_EQ(panel->tools().size(), Items().size() - 1);
    QStringList defaults;
    for (const BWToolbarView::Tool &tool : panel->defaultTools())
        defaults.append(tool.item->guid);
    EXPECT_EQ(defaults, NotebookDefaults());
    // Views are pictured while the bar customises.
    for (const BWToolbarView::Tool &tool : bar.tools())
        if (tool.toolType == BWToolbarView::ToolType::View) {
            EXPECT_TRUE(tool.customizingImage) << tool.item->guid.toStdString();
            EXPECT_FALSE(tool.view->isVisible());
        }
    // The panel's parts stay inside it; it is never narrower than 313 points.
    const QRectF whole = panel->panelRect(BWToolbarEditView::Panel);
    EXPECT_GE(whole.width(), 313);
    for (const auto part : {BWToolbarEditView::DefaultBox, BWToolbarEditView::DoneButton, BWToolbarEditView::Palette,
                            BWToolbarEditView::ModePopup, BWToolbarEditView::Separator})
        EXPECT_TRUE(whole.contains(panel->panelRect(part))) << int(part);
    EXPECT_EQ(panel->dragPayloadAt(panel->panelRect(BWToolbarEditView::DefaultBox).center()),
              QString::fromLatin1(kToolbarDefaultSetDrag));
    EXPECT_EQ(panel->dragPayloadAt(panel->paletteToolRect(2).center()), panel->tools()[2].item->guid);

    // Each key that ends it, then Done.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
        if (!bar.isCustomizing())
            bar.customizeToolbar();
        QTest::keyClick(bar.customizingView(), key);
        EXPECT_FALSE(bar.isCustomizing()) << key;
        EXPECT_FALSE(BWToolbarEditView::isCustomizingOver(&bar));
        EXPECT_EQ(bar.displayMode(), Mode::TextOnly);
    }
    bar.customizeToolbar();
    bar.customizingView()->doneButton()->click();
    EXPECT_FALSE(bar.isCustomizing());
    // Nothing changed: the tools are not written.
    EXPECT_FALSE(stored().contains(QStringLiteral("TB Item Identifiers")));
}

// Drags over the bar: from the bar itself, from the palette, the default set.
TEST_F(ToolbarCustomizeTest, DragsMoveAddAndRemoveTools)
{
    Source source;
    BWToolbarView &bar = open(source);
    bar.customizeToolbar();
    QStringList expected = NotebookDefaults();

    // Off the bar: gone, its entry let go when the drag ends nowhere.
    size_t ruler = bar.indexOfToolForGuid(kRuler);
    bar.beginDragFromBar(ruler);
    EXPECT_EQ(bar.draggingUpdated(kRuler, Origin::Bar, centreOf(bar, kRuler)), Qt::MoveAction);
    bar.draggingExited(Origin::Bar);
    bar.barDragEnded(Qt::IgnoreAction);
    expected.removeAll(kRuler);
    EXPECT_EQ(guidsOf(bar), expected);
    EXPECT_TRUE(bar.toolsetChanged());

    // The search field from the palette onto the bar's first tool: moved, not doubled.
    dropFromPanel(bar, kSearch, centreOf(bar, kNavigate));
    expected.removeAll(kSearch);
    expected.prepend(kSearch);
    EXPECT_EQ(guidsOf(bar), expected);
    EXPECT_EQ(bar.dragToIndex(), BWToolbarView::kNotFound);

    // A space is added each time.
    for (int drop = 0; drop < 2; ++drop) {
        dropFromPanel(bar, kSpace, centreOf(bar, kTag));
        expected.insert(expected.indexOf(kTag), kSpace);
    }
    EXPECT_EQ(guidsOf(bar), expected);

    // One place right: pointing at the tool after the next, the place is
    // counted before the tool leaves its own and comes out one lower.
    const qsizetype fonts = expected.indexOf(kFonts);
    ASSERT_EQ(expected.at(fonts + 1), kColors);
    bar.beginDragFromBar(size_t(fonts));
    bar.draggingUpdated(kFonts, Origin::Bar, centreOf(bar, expected.at(fonts + 2)));
    ASSERT_TRUE(bar.prepareForDragOperation(Origin::Bar));
    bar.performDragOperation(kFonts);
    bar.concludeDragOperation();
    bar.barDragEnded(Qt::MoveAction);
    expected.swapItemsAt(fonts, fonts + 1);
    EXPECT_EQ(guidsOf(bar), expected);

    // Refused: a GUID the data source does not have, or a drag from elsewhere.
    LogCapture log;
    EXPECT_EQ(bar.draggingUpdated(QStringLiteral("0000-not-a-tool"), Origin::Panel, centreOf(bar, kTag)),
              Qt::IgnoreAction);
    bar.panelDragEnded(Qt::IgnoreAction);
    EXPECT_EQ(bar.draggingUpdated(kRuler, Origin::Other, centreOf(bar, kTag)), Qt::IgnoreAction);
    EXPECT_FALSE(bar.prepareForDragOperation(Origin::Other));
    EXPECT_EQ(guidsOf(bar), expected);

    // The default set replaces everything.
    dropFromPanel(bar, QString::fromLatin1(kToolbarDefaultSetDrag), QPointF(20, 20));
    EXPECT_EQ(guidsOf(bar), NotebookDefaults());
    bar.customizationComplete(Mode::IconAndText);
    EXPECT_EQ(stored().value(QStringLiteral("TB Item Identifiers")).toStringList(), NotebookDefaults());
}

// The arrangement is kept, and every bar of the kind takes it over once the
// application is idle; a mode chosen alone spreads the same way.
TEST_F(ToolbarCustomizeTest, EveryBarOfTheKindFollowsAndTheToolsAreSavedOnlyWhenChanged)
{
    Source first;
    Source second;
    BWToolbarView &bar = open(first);
    BWToolbarView &other = open(second);

    bar.customizeToolbar();
    bar.customizingView()->setMode(Mode::TextOnly);
    bar.customizingView()->done();
    EXPECT_EQ(bar.displayMode(), Mode::TextOnly);
    EXPECT_EQ(stored().value(QStringLiteral("TB Display Mode")).toInt(), 3);
    EXPECT_FALSE(stored().contains(QStringLiteral("TB Item Identifiers")));
    QTest::qWait(50);
    EXPECT_EQ(other.displayMode(), Mode::TextOnly);

    bar.customizeToolbar();
    bar.beginDragFromBar(bar.indexOfToolForGuid(kTag));
    bar.draggingExited(Origin::Bar);
    bar.barDragEnded(Qt::IgnoreAction);
    bar.customizationComplete(Mode::IconOnly);
    QTest::qWait(50);
    QStringList expected = NotebookDefaults();
    expected.removeAll(kTag);
    EXPECT_EQ(stored().value(QStringLiteral("TB Item Identifiers")).toStringList(), expected);
    for (BWToolbarView *shown : {&bar, &other}) {
        EXPECT_EQ(guidsOf(*shown), expected);
        EXPECT_EQ(shown->displayMode(), Mode::IconOnly);
    }
    // A bar made later reads the same.
    Source third;
    EXPECT_EQ(guidsOf(open(third)), expected);
}

TEST_F(ToolbarCustomizeTest, ClosingTheWindowEndsCustomisingWithThePanelsMode)
{
    Source source;
    BWToolbarView &bar = open(source);
    bar.customizeToolbar();
    bar.customizingView()->setMode(Mode::IconOnly);
    QCloseEvent close;
    QApplication::sendEvent(bar.window(), &close);
    EXPECT_FALSE(bar.isCustomizing());
    EXPECT_EQ(bar.displayMode(), Mode::IconOnly);
}

// A damaged arrangement: unknown GUIDs are left out, a GUID given twice
// makes no trouble while customising either.
TEST_F(ToolbarCustomizeTest, AStoredArrangementWithUnknownAndRepeatedToolsLoadsAndCustomises)
{
    platform::SetUserDefaultsObject(
        BundleIdentifier(), BWToolbarView::prefKeyForGuid(kNotebookGuid),
        QVariantMap{{QStringLiteral("TB Item Identifiers"),
                     QStringList{kSearch, QStringLiteral("unknown-tool"), kSearch, kRuler, kZoom, kZoom}}});
    LogCapture log;
    Source source;
    BWToolbarView &bar = open(source);
    EXPECT_EQ(guidsOf(bar), (QStringList{kSearch, kSearch, kRuler, kZoom, kZoom}));
    bar.customizeToolbar();
    bar.beginDragFromBar(1);
    bar.draggingExited(Origin::Bar);
    bar.barDragEnded(Qt::IgnoreAction);
    dropFromPanel(bar, kZoom, centreOf(bar, kRuler));
    dropFromPanel(bar, QString::fromLatin1(kToolbarDefaultSetDrag), QPointF(20, 20));
    bar.customizationComplete(Mode::IconAndText);
    EXPECT_EQ(guidsOf(bar), NotebookDefaults());
    bar.layoutIfNeeded();
    for (const BWToolbarView::Tool &tool : bar.tools())
        if (tool.toolType == BWToolbarView::ToolType::View)
            EXPECT_TRUE(tool.view) << tool.item->guid.toStdString();
}

} // namespace test_BWToolbarCustomizeTests
