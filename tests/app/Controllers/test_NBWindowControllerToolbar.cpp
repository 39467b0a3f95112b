/*
 * Drives a real notebook window through its toolbar and checks what the bar, the status bar and
 * two option menus show afterwards. A test that needs particular tools writes a layout into the
 * user defaults before the window is shown; the others take the default layout. Expectations are
 * then read back from the bar's tool list, from the segment bar found by guid, or from the titles
 * of a menu. Changes made straight on the model, such as locking a page, need a reload and a
 * toolbar update before the bar is read, while undo changes get a short run of the event loop.
 */
#include "WindowControllerFixture.h"

#include "BWToolbarSegments.h"
#include "BWToolbarView.h"
#include "Controllers/NBWindowToolbarItems.h"
#include "Model/NBUndo.h"
#include "UserDefaults.h"
#include "Views/NBMenuBar.h"
#include "Views/NBStatusBarView.h"
#include "bwBundleIdentifier.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace test_NBWindowControllerToolbarTests {

// The toolbar of a notebook window: its tools, their states, its segment
// bars and the note-options pop-up.
class WindowToolbarTest : public WindowControllerTest
{
protected:
    // The window's bar shows these tools.
    static void arrange(const QStringList &guids)
    {
        // The layout is stored under the key of the notebook toolbar's guid, so it has to be
        // written before show() makes the window whose bar is meant to follow it.
        platform::SetUserDefaultsObject(BundleIdentifier(), BWToolbarView::prefKeyForGuid(kNotebookToolbarGuid),
                                        QVariantMap{{QStringLiteral("TB Item Identifiers"), guids}});
    }
    static QStringList guidsOf(const BWToolbarView &bar)
    {
        // Keeps the order of the bar, so comparing the result with an expected list checks the
        // positions as well as the membership.
        QStringList guids;
        for (const BWToolbarView::Tool &tool : bar.tools())
            guids.append(tool.item->guid);
        return guids;
    }
    static bool enabled(const BWToolbarView &bar, const QString &guid)
    {
        // A tool that is not on the bar counts as disabled, so a false result alone does not prove
        // the tool is there; the lock test checks the number of tools first. A tool with a view
        // needs both its own flag and the view enabled, one without a view only the flag.
        const BWToolbarView::Tool *tool = bar.toolForGuid(guid);
        return tool && tool->isEnabled && (!tool->view || tool->view->isEnabled());
    }
};

TEST_F(WindowToolbarTest, ANotebookShowsTheDefaultToolsAndTheHelpNotebookFiveWithoutCustomising)
{
    struct Case {
        int32_t type;
        int tools;
        bool customisable;
    };
    // The type goes into the notebook's name, so the two rounds work on two separate notebooks.
    for (const Case test : {Case{kNotebookTypeUser, 16, true}, Case{kNotebookTypeHelp, 5, false}}) {
        SCOPED_TRACE(test.type);
        std::shared_ptr<NBNotebook> notebook =
            makeNotebookWithPages(QStringLiteral("Kind%1").arg(test.type), {1});
        ASSERT_TRUE(notebook);
        // Set before show(), because the type decides which set of tools the window's bar gets.
        notebook->setNotebookType(test.type);
        NBWindowController *controller = show(*notebook);
        BWToolbarView *bar = controller->toolbarView();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->tools().size(), size_t(test.tools));
        // The argument is true for the help notebook, which is the one that can't be customised,
        // and selects the short list of five.
        EXPECT_EQ(guidsOf(*bar), WindowDefaultToolbarItems(!test.customisable));
        EXPECT_EQ(bar->canCustomize(), test.customisable);
        QAction item;
        EXPECT_EQ(bar->validateMenuItem(QStringLiteral("customizeToolbar"), item, 0), test.customisable);
        EXPECT_EQ(bool(bar->menuForEvent()), test.customisable);
        // The full catalogue of tools stays at 36 in both rounds; only the selection on the bar
        // depends on the notebook.
        EXPECT_EQ(WindowToolbarItems().size(), size_t(36));
    }
}

TEST_F(WindowToolbarTest, OnALockedPageTheInsertToolsAreDisabledWhileNavigateAndZoomStayUsable)
{
    // Twelve tools, seven by literal guid and five by constant; with navigate and zoom in front
    // the bar must hold 14.
    const QStringList inserts = {"740AF30D-A9B2-47FB-B025-74517AA54725", "7FDB6221-33D1-4D20-A817-CD7900FE6DA6",
                                 "035963C9-A2B2-4AC9-9673-00073484F55E", "DC77AE04-74C1-4FFF-8076-71430E6DF0BE",
                                 "B60E881E-034C-4241-A04B-6E23A8F3DB1A", "55C29154-576C-4E85-900F-838CF8487BE8",
                                 "03150CB4-65CC-4A08-9E2F-6D2B902460DB", kMoreSpaceRightGuid,
                                 kMoreSpaceDownGuid, kRecordAudioGuid, kRecordVideoGuid, kListToolGuid};
    arrange(QStringList{kNavigateToolGuid, kZoomToolGuid} + inserts);
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Locks"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    BWToolbarView *bar = controller->toolbarView();
    ASSERT_EQ(bar->tools().size(), size_t(14));
    controller->updateToolbar();
    // Checked before locking as well, so that the disabled state found later can only come from
    // the lock.
    for (const QString &guid : inserts)
        EXPECT_TRUE(enabled(*bar, guid)) << guid.toStdString();

    // The lock is set on the page itself, behind the window's back, so the page is reloaded first
    // and the tools are brought up to date after that.
    pageAt(*notebook, 0, 0)->setLocked(true);
    controller->reloadPage(QString(), true);
    controller->updateToolbar();
    for (const QString &guid : inserts)
        EXPECT_FALSE(enabled(*bar, guid)) << guid.toStdString();
    EXPECT_TRUE(enabled(*bar, kNavigateToolGuid));
    EXPECT_TRUE(enabled(*bar, kZoomToolGuid));
}

TEST_F(WindowToolbarTest, TheUndoBarFollowsAChangeAndItsUndo)
{
    arrange({kUndoToolGuid});
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Undo"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    BWToolbarSegments *undo = controller->segmentsForGuid(kUndoToolGuid);
    ASSERT_TRUE(undo);
    // Segment 0 is undo and segment 1 is redo; with no change made yet, both are off.
    controller->updateUndoTool();
    EXPECT_FALSE(undo->isTabEnabled(0));
    EXPECT_FALSE(undo->isTabEnabled(1));

    controller->snapToGrid();
    // The test does not call updateUndoTool() again: the bar has to follow the change by itself
    // once the event loop runs.
    QTest::qWait(20);
    EXPECT_TRUE(undo->isTabEnabled(0));
    EXPECT_FALSE(undo->isTabEnabled(1));
    // Calls the handler for a selected segment directly, with the bar as the sender, instead of
    // simulating a click. The page's setting must be back to false and the two segments must have
    // swapped states.
    controller->tabWasSelected(0, *undo);
    QTest::qWait(20);
    EXPECT_FALSE(pageAt(*notebook, 0, 0)->snapToGrid());
    EXPECT_FALSE(undo->isTabEnabled(0));
    EXPECT_TRUE(undo->isTabEnabled(1));
}

TEST_F(WindowToolbarTest, AClickOnADrawingToolMovesEveryDrawingBarOfTheWindow)
{
    arrange({kDrawingToolGuid});
    TestPreferences().setShowDrawingTools(true);
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Draw"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    controller->window()->resize(1400, 600);
    controller->window()->show();
    // The click below is a real mouse event at a position in the widget, so the window has to be
    // on screen and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    BWToolbarSegments *drawing = controller->segmentsForGuid(kDrawingToolGuid);
    ASSERT_TRUE(drawing);
    drawing->layoutTabs();
    // With tabs of equal width this is the middle of the fifth one: at a width of 20, x is 90,
    // inside the tab from 80 to 100, which has index 4.
    const double x = drawing->tabWidths()[0] * 4.5;
    QTest::mouseClick(drawing, Qt::LeftButton, {}, QPoint(int(x), drawing->height() / 2));
    // The expected index is asked of the bar for the same x, so the test does not depend on the
    // widths being equal. It must be above 0, which rules out both the first tab and a negative
    // result.
    const int64_t tool = drawing->tabFromPoint(QPointF(x, 5));
    ASSERT_GT(tool, 0);
    EXPECT_EQ(drawing->selectedTabIndex(), tool);
    // One click has to reach three places: the toolbar's own bar, the one in the status bar and
    // the page view that draws with the tool.
    EXPECT_EQ(controller->window()->statusBar()->drawingTools()->selectedTabIndex(), tool);
    EXPECT_EQ(controller->pageView()->drawingTool(), tool);
}

// The pop-up's note items, then the type's own: a text note's only while its
// text is typed in.
TEST_F(WindowToolbarTest, TheNoteOptionsFollowTheSelectedNotesType)
{
    // The titles that follow the common items and their separator; an empty string stands for a
    // separator within the type's own items.
    struct Case {
        int32_t type;
        QStringList own;
    };
    const Case cases[] = {
        {kNoteTypeDrawing, {"Reset Size and Rotation", "Resume Pencil Drawing"}},
        {kNoteTypeFile, {"Use Preview for Icon"}},
        {kNoteTypeImage, {"Reset Size and Rotation", "Convert to PDF Note"}},
        {kNoteTypeLink, {"Convert to Text Note", "Convert to Web Page"}},
        {kNoteTypePDF, {"Size Note to Fit", "Convert to Picture Note", "Convert to Text Note"}},
        {kNoteTypeWeb, {"Open in Browser", "", "Go Back", "Go Forward", "Go Home"}},
        {kNoteTypeTitle, {}},
        {kNoteTypeText, {}},
    };
    BoxNoteViewMaker maker;
    // The maker is a local object registered by pointer, so it is unregistered at the end of the
    // test, before it goes out of scope.
    SetNoteViewMaker(&maker);
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Options"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, 0);
    const QStringList common = {"Copy Note Link", "Lock Note"};
    // One menu serves every round, so each update has to replace the former items; left-over ones
    // would show up in the comparison.
    QMenu menu;
    controller->updateNoteOptionMenu(menu);
    const auto titles = [&menu] {
        QStringList shown;
        for (const QAction *item : menu.actions())
            shown.append(item->isSeparator() ? QString() : item->text());
        return shown;
    };
    // With no note selected, the common items stand alone, without a trailing separator.
    EXPECT_EQ(titles(), common);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.type);
        const std::shared_ptr<NBNote> note = page->createNote(QString(), test.type);
        note->setFrame(QRectF(40, 40, 120, 80));
        // The new note is added to the model only, so the page is reloaded before the note is
        // selected. Notes of earlier rounds stay on the page.
        controller->reloadPage(page->guid(), false);
        controller->pageView()->unselectAll();
        note->setSelected(true);
        controller->updateNoteOptionMenu(menu);
        // A file note gives four entries, the two common ones, a separator and its single own
        // item; a web note gives eight, because its own list includes a separator.
        EXPECT_EQ(titles(), test.own.isEmpty() ? common : common + QStringList{QString()} + test.own);
        // Leaves nothing selected, so that the next round's note is the only selection.
        note->setSelected(false);
    }
    SetNoteViewMaker(nullptr);
}

// The page-options button's menu keeps a place for the recent templates
// after its item tagged 2001 (none recorded here).
TEST_F(WindowToolbarTest, ThePageOptionsMenuKeepsThePlaceOfTheRecentTemplates)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("PageOptions"), {1});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    auto *button = qobject_cast<QToolButton *>(controller->window()->pageOptionsButton());
    ASSERT_TRUE(button && button->menu());
    QMenu *menu = button->menu();
    // Emitted by hand, so whatever the menu does just before opening is done without a pop-up on
    // screen.
    Q_EMIT menu->aboutToShow();
    const QList<QAction *> items = menu->actions();
    const auto marker = std::find_if(items.begin(), items.end(),
                                     [](const QAction *item) { return NBMenuBar::tag(*item) == 2001; });
    ASSERT_NE(marker, items.end());
    // Both the marker and the item after it must exist before the latter is dereferenced.
    ASSERT_NE(marker + 1, items.end());
    EXPECT_TRUE((*(marker + 1))->isSeparator());
}

} // namespace test_NBWindowControllerToolbarTests
