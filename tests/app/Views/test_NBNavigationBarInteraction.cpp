/*
 * Drives the tab bar of a notebook window, and once its popup, with synthesized mouse, key and
 * drag-and-drop events and context menus, then checks the notebook's sections and pages, its undo
 * title and the bar's mode. A test that calls open() gets a laid out navigator, and the notebook
 * behind it is appended to a shared list through which section() reads the result. Element indices
 * and display rows count sections and pages together from the top: with pages {3}, the section is
 * 0 and its pages are 1 to 3. Layout has to be current before tab rectangles are read, so tests
 * that change the list update the navigator before aiming at a tab again.
 */
#include "../Controllers/WindowControllerFixture.h"

#include "ElementNames.h"

#include "Views/NBNavigationBar.h"
#include "Views/NBNavigationPopup.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

// QTest takes whole pixels, so the centre is rounded to the nearest point.
QPoint Centre(const QRectF &rect)
{
    return rect.center().toPoint();
}

// Compares the whole text, case included, and looks at the menu's own actions only, not at those
// of submenus. Gives null when nothing matches, which callers check before triggering.
QAction *ActionTitled(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

class NavigatorInteractionTest : public WindowControllerTest
{
protected:
    // A notebook of the page counts in a shown window; its navigator laid out.
    Q4NavigationView *open(const QString &name, const std::vector<int> &pageCounts,
                           int32_t type = kNotebookTypeUser)
    {
        // The page counts matter for user notebooks only; another type is made with whatever
        // content makeNotebook gives it.
        std::shared_ptr<NBNotebook> made = type == kNotebookTypeUser
            ? makeNotebookWithPages(name, pageCounts)
            : makeNotebook(notebookPath(name), type);
        if (!made)
            return nullptr;
        // Position in this list is the order of the open() calls, and it is the number that
        // section() takes as its second argument. A notebook that could not be made is not added.
        notebooks.push_back(made);
        NBWindowController *controller = show(*made);
        controller->window()->show();
        Q4NavigationView *navigator = controller->window()->navigatorView();
        navigator->updateNavigator(true, true);
        return navigator;
    }
    NBSection &section(size_t index, size_t notebook = 0)
    {
        // Looked up afresh on each call, so after a reorder an index means the section now in that
        // place. The notebook owns the section; the temporary pointer is gone when the reference
        // is returned.
        return *std::dynamic_pointer_cast<NBSection>(notebooks.at(notebook)->children().at(index));
    }
    // Presses the tab at the element index, drags it to the middle of the
    // row given, in steps, and releases it there unless told not to.
    static void dragTab(Q4NavigationView *navigator, int64_t from, int64_t toRow, bool release = true)
    {
        const QPoint start = Centre(navigator->tabRect(from));
        QTest::mousePress(navigator, Qt::LeftButton, {}, start);
        // Worked out from the bar's measures instead of from a tab's rectangle, so a row with no
        // tab of its own can be a target too. Row 1 gives the title height, the spacing and one
        // and a half tab heights.
        const int targetY = int(navigator->titleHeight() + navigator->tabSpacing() +
                                (double(toRow) + 0.5) * navigator->tabHeight());
        const int steps = 6;
        // Multiplying before the integer division keeps the steps even and puts the last one
        // exactly on the target: a distance of 100 is passed at 16, 33, 50, 66, 83 and 100.
        for (int step = 1; step <= steps; ++step)
            QTest::mouseMove(navigator, QPoint(start.x(), start.y() + (targetY - start.y()) * step / steps));
        // Without the release the button stays down and the drag is still running, so the caller
        // has to send the release itself.
        if (release)
            QTest::mouseRelease(navigator, Qt::LeftButton, {}, QPoint(start.x(), targetY));
    }
    // A double click on the tab at the element index as the window system
    // delivers it: a click, then a second press reported as a double click,
    // and its release.
    static void doubleClickTab(Q4NavigationView *navigator, int64_t index)
    {
        // Taken once before the first click, so that all events hit the same spot even if the
        // click changes the layout.
        const QPoint point = Centre(navigator->tabRect(index));
        QTest::mouseClick(navigator, Qt::LeftButton, {}, point);
        QTest::mouseDClick(navigator, Qt::LeftButton, {}, point);
        QTest::mouseRelease(navigator, Qt::LeftButton, {}, point);
    }
    static std::unique_ptr<QMimeData> dragData(const NBContainerElement &element)
    {
        // The caller owns the data and must keep it until the last drag call that is handed a
        // reference to it.
        return std::unique_ptr<QMimeData>(Q4NavigationView::navigationDragData(element));
    }
    // The point in the middle of a display row.
    static QPointF rowPoint(const Q4NavigationView *navigator, int64_t row)
    {
        // Pure geometry, with no check that a tab is there: in a bar of two tabs, row 2 is the
        // empty place below the last one.
        return QPointF(navigator->width() / 2.0,
                       navigator->titleHeight() + navigator->tabSpacing() + (double(row) + 0.5) * navigator->tabHeight());
    }

    // In the order opened; holding them here keeps the notebooks alive until the fixture goes.
    std::vector<std::shared_ptr<NBNotebook>> notebooks;
};

TEST_F(NavigatorInteractionTest, DraggingAPageAboveTheFirstReordersAsOneUndoStep)
{
    Q4NavigationView *navigator = open(QStringLiteral("Drag"), {3});
    ASSERT_TRUE(navigator);
    // The expected lists below call the first page by this name.
    section(0).pages().front()->setName(QStringLiteral("P0.0"));
    // Index 3 is P0.2, the last page; row 1 is the first place below the section's tab.
    dragTab(navigator, 3, 1);
    EXPECT_EQ(ChildNames(section(0)), (QStringList{"P0.2", "P0.0", "P0.1"}));
    EXPECT_EQ(navigator->mode(), NavModeIdle);
    EXPECT_EQ(UndoTitle(*notebooks[0]), QStringLiteral("Undo Rearrange Pages"));
    ASSERT_TRUE(UndoEdit(*notebooks[0]));
    EXPECT_EQ(ChildNames(section(0)), (QStringList{"P0.0", "P0.1", "P0.2"}));
    // One undo empties the history, so the drag was a single step, and the renaming above recorded
    // none.
    EXPECT_FALSE(notebooks[0]->undoManager()->isUndoAvailable());
}

TEST_F(NavigatorInteractionTest, DraggingASectionMovesItWithItsPages)
{
    Q4NavigationView *navigator = open(QStringLiteral("Sections"), {1, 2, 1});
    ASSERT_TRUE(navigator);
    section(0).setName(QStringLiteral("S0"));
    // S0, its page, S1, two pages, S2, its page: S1 below S2.
    dragTab(navigator, 2, 6);
    EXPECT_EQ(ChildNames(*notebooks[0]), (QStringList{"S0", "S2", "S1"}));
    // S1 is the only section with two pages, so the count shows that they came along.
    EXPECT_EQ(section(2).children().size(), 2u);
    EXPECT_EQ(UndoTitle(*notebooks[0]), QStringLiteral("Undo Rearrange Sections"));
}

TEST_F(NavigatorInteractionTest, EscapeDuringATabDragPutsTheTabBack)
{
    Q4NavigationView *navigator = open(QStringLiteral("Escape"), {3});
    ASSERT_TRUE(navigator);
    const QStringList before = ChildNames(section(0));
    // The button is left down, so the cancel below meets a drag in progress.
    dragTab(navigator, 3, 1, false);
    ASSERT_EQ(navigator->mode(), NavModeTabDrag);
    navigator->cancelOperation();
    EXPECT_EQ(navigator->mode(), NavModeIdle);
    // The release of the button still arrives after the cancel, and must not be taken as a drop.
    QTest::mouseRelease(navigator, Qt::LeftButton, {}, Centre(navigator->tabRect(1)));
    EXPECT_EQ(ChildNames(section(0)), before);
    EXPECT_FALSE(notebooks[0]->undoManager()->isUndoAvailable());
    // Every tab is back on its own row.
    for (int64_t row = 0; row < int64_t(navigator->elements().size()); ++row)
        EXPECT_EQ(navigator->tabIndexAdjustedForDrag(row), row);
}

TEST_F(NavigatorInteractionTest, TheOnlyPageOfASectionIsCopiedNotMoved)
{
    Q4NavigationView *navigator = open(QStringLiteral("Only"), {1, 2});
    ASSERT_TRUE(navigator);
    const std::shared_ptr<NBPage> only = section(0).pages().front();
    // Within the bar it does not move at all.
    dragTab(navigator, 1, 4);
    EXPECT_EQ(section(0).children().size(), 1u);
    EXPECT_EQ(section(1).children().size(), 2u);
    EXPECT_FALSE(notebooks[0]->undoManager()->isUndoAvailable());

    // Held, it leaves the bar and comes back to it between S1's pages.
    QTest::mousePress(navigator, Qt::LeftButton, {}, Centre(navigator->tabRect(1)));
    QTest::mouseRelease(navigator, Qt::LeftButton, {}, Centre(navigator->tabRect(1)));
    const std::unique_ptr<QMimeData> data = dragData(*only);
    // The elements are S0, its page, S1 and two pages at 3 and 4. Row 4 is therefore the place
    // before S1's second page, and the new page becomes child 1.
    navigator->draggingEntered(*data, rowPoint(navigator, 4));
    // The answer to the hovering drag is a move, although the drop then leaves the original where
    // it is.
    EXPECT_EQ(navigator->draggingUpdated(*data, rowPoint(navigator, 4)), Qt::MoveAction);
    ASSERT_TRUE(navigator->performDragOperation(*data, true, false));
    ASSERT_EQ(section(0).children().size(), 1u);
    EXPECT_EQ(section(0).children().front(), only);
    ASSERT_EQ(section(1).children().size(), 3u);
    // A new guid with the same name tells a copy from the moved page itself.
    EXPECT_NE(section(1).children().at(1)->guid(), only->guid());
    EXPECT_EQ(std::dynamic_pointer_cast<NBPage>(section(1).children().at(1))->name(), only->name());
}

TEST_F(NavigatorInteractionTest, RefusedDropsChangeNothing)
{
    Q4NavigationView *navigator = open(QStringLiteral("Refusing"), {2, 1});
    Q4NavigationView *scratchpad = open(QStringLiteral("Scratch"), {}, kNotebookTypeScratchpad);
    ASSERT_TRUE(navigator && scratchpad);
    struct Case {
        const char *name;
        Q4NavigationView *target;
        std::shared_ptr<NBContainerElement> element;
        // A negative row stands for the title strip, which lies above row 0.
        int64_t row;
    };
    // Row 0 belongs to the first section's own tab, so a page dropped there would have no section
    // above it.
    const Case cases[] = {
        {"a page on row 0", navigator, section(0).pages().back(), 0},
        {"a page in the title strip", navigator, section(0).pages().back(), -1},
        {"a section onto the scratchpad", scratchpad, std::static_pointer_cast<NBContainerElement>(section(1).shared_from_this()), 1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::unique_ptr<QMimeData> data = dragData(*test.element);
        const QPointF point = test.row < 0 ? QPointF(10, 2) : rowPoint(test.target, test.row);
        test.target->draggingEntered(*data, point);
        EXPECT_EQ(test.target->draggingUpdated(*data, point), Qt::IgnoreAction);
        // Dropped in spite of the refusal, since the drop has to turn the element down by itself
        // as well.
        EXPECT_FALSE(test.target->performDragOperation(*data, false, false));
    }
    EXPECT_EQ(section(0).children().size(), 2u);
    EXPECT_EQ(notebooks[0]->children().size(), 2u);
    // The scratchpad still has just the one section it was made with.
    EXPECT_EQ(notebooks[1]->children().size(), 1u);
}

TEST_F(NavigatorInteractionTest, ADragOutCarriesTheGuidAndADropOnAnotherWindowCopies)
{
    Q4NavigationView *from = open(QStringLiteral("From"), {2});
    Q4NavigationView *to = open(QStringLiteral("To"), {1});
    ASSERT_TRUE(from && to);
    const std::shared_ptr<NBPage> page = section(0, 0).pages().back();
    const std::unique_ptr<QMimeData> data = dragData(*page);
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("hfquilo.navigationDrag")});
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("hfquilo.navigationDrag"))), page->guid());
    // The length of a GUID written with hyphens and without braces: 32 digits and 4 hyphens.
    EXPECT_EQ(page->guid().size(), 36);

    // Dropped after the other notebook's only page, as a drag from another
    // window arrives.
    const QPointF point = rowPoint(to, 2);
    // Both actions are offered, so the copy reported after the move event is the navigator's own
    // choice. The events go in the order enter, move, drop, and sendEvent handles each before it
    // returns.
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(to, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(point.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(to, &move);
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(to, &drop);
    // The source page stays in its notebook.
    EXPECT_EQ(section(0, 0).children().size(), 2u);
    ASSERT_EQ(section(0, 1).children().size(), 2u);
    const auto copy = std::dynamic_pointer_cast<NBPage>(section(0, 1).children().back());
    EXPECT_EQ(copy->name(), page->name());
    EXPECT_NE(copy->guid(), page->guid());
    EXPECT_EQ(to->mode(), NavModeIdle);
}

TEST_F(NavigatorInteractionTest, RenamingInPlaceKeepsOneLineOf200CharactersAsOneStep)
{
    Q4NavigationView *navigator = open(QStringLiteral("Rename"), {2});
    ASSERT_TRUE(navigator);
    NBNotebook &notebook = *notebooks[0];
    const std::shared_ptr<NBPage> page = section(0).pages().back();
    // Waits up to a second for the field, as it need not be there when the double click returns.
    // Gives null if no visible field turns up, which is why each caller asserts the result.
    const auto rename = [&](int64_t index) -> QLineEdit * {
        doubleClickTab(navigator, index);
        QLineEdit *field = nullptr;
        if (!QTest::qWaitFor([&] { return (field = navigator->findChild<QLineEdit *>()) && field->isVisible(); }, 1000))
            return nullptr;
        return field;
    };
    struct Case {
        const char *name;
        QString typed;
        bool paste;
        QString stored;
    };
    // The two ways a name can break the rule: 250 characters are cut to 200, and of two pasted
    // lines the first is kept. The order counts, because the checks after the loop expect the name
    // left by the second case.
    const Case cases[] = {
        {"long", QString(250, u'n'), false, QString(200, u'n')},
        {"pasted lines", QStringLiteral("First line\nSecond line"), true, QStringLiteral("First line")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QLineEdit *field = rename(2);
        ASSERT_TRUE(field);
        EXPECT_EQ(navigator->mode(), NavModeRenaming);
        if (test.paste) {
            QGuiApplication::clipboard()->setText(test.typed);
            // With everything selected, the paste replaces the old name instead of adding to it.
            field->selectAll();
            field->paste();
        } else {
            field->setText(test.typed);
        }
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(page->name(), test.stored);
        EXPECT_EQ(UndoTitle(notebook), QStringLiteral("Undo Page Title"));
        EXPECT_EQ(navigator->mode(), NavModeIdle);
    }

    // Escape, and a name left as it was, record nothing.
    const uint32_t steps = notebook.undoManager()->inUseCount();
    QLineEdit *field = rename(2);
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("Dropped"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(page->name(), QStringLiteral("First line"));
    field = rename(2);
    ASSERT_TRUE(field);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(notebook.undoManager()->inUseCount(), steps);

    // Index 0 is the section's tab; the same field renames it, under an undo title of its own.
    field = rename(0);
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("Renamed section"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(section(0).name(), QStringLiteral("Renamed section"));
    EXPECT_EQ(UndoTitle(notebook), QStringLiteral("Undo Rename Section"));
}

TEST_F(NavigatorInteractionTest, APageOfALockedSectionNeitherRenamesNorDrags)
{
    Q4NavigationView *navigator = open(QStringLiteral("Locked"), {3});
    ASSERT_TRUE(navigator);
    section(0).setUserLocked(true);
    doubleClickTab(navigator, 2);
    // Gives a field that opens late the time to appear, so that its absence means something.
    QTest::qWait(30);
    EXPECT_FALSE(navigator->findChild<QLineEdit *>());
    const QStringList before = ChildNames(section(0));
    // The same drag that reorders the pages of an unlocked section in the first test.
    dragTab(navigator, 3, 1);
    EXPECT_EQ(ChildNames(section(0)), before);
}

TEST_F(NavigatorInteractionTest, ThePopupSelectsAPageAndClosesWithoutDragging)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Popup"), {3});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    // Cleared once the closed popover has taken its controller along.
    const QPointer<NBNavigationPopupVC> popup = NBNavigationPopupVC::openPopup(*controller, nullptr, 0);
    ASSERT_TRUE(popup && popup->popover());
    QCoreApplication::processEvents();
    Q4NavigationView *navigator = popup->navigationView();
    EXPECT_FALSE(navigator->inNotebookWindow());
    EXPECT_FALSE(navigator->acceptDrops());
    navigator->updateNavigator(true, true);
    const QString before = ChildNames(*notebook->children().front()).join(u',');
    // The press on index 3 selects the third page; the movement that follows must not reorder
    // anything.
    dragTab(navigator, 3, 1);
    EXPECT_EQ(ChildNames(*notebook->children().front()).join(u','), before);
    // The popup goes away by itself after the selection, possibly only once the event loop runs.
    // From here on only the window's controller and the notebook are used, not the popup's
    // navigator.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup; }, 1000));
    EXPECT_EQ(controller->shownPageGuid(), pageAt(*notebook, 0, 2)->guid());
}

// A tab's context menu selects the tab's page or section first; its items run
// the window's commands on what is now shown.
TEST_F(NavigatorInteractionTest, ContextMenusSelectTheTabAndRunTheWindowsCommands)
{
    Q4NavigationView *navigator = open(QStringLiteral("Menus"), {2, 2});
    ASSERT_TRUE(navigator);
    NBWindowController *controller = controllers.front();
    const std::shared_ptr<NBPage> second = section(0).pages().back();

    QMenu *pageMenu = navigator->contextMenuForPoint(Centre(navigator->tabRect(2)));
    ASSERT_TRUE(pageMenu);
    EXPECT_EQ(controller->shownPageGuid(), second->guid());
    QAction *duplicate = ActionTitled(pageMenu, QStringLiteral("Duplicate Page"));
    ASSERT_TRUE(duplicate);
    // The copy is placed right after its original, at child 2, and becomes the shown page.
    duplicate->trigger();
    ASSERT_EQ(section(0).children().size(), 3u);
    EXPECT_EQ(pageAt(*notebooks[0], 0, 2)->name(), second->name());
    EXPECT_EQ(controller->shownPageGuid(), pageAt(*notebooks[0], 0, 2)->guid());
    // The duplicate moved the second section's tab from index 3 to 4, so the tabs are laid out
    // again before its rectangle is read.
    navigator->updateNavigator(true, true);

    // The second section's tab, below the three pages of the first.
    QMenu *sectionMenu = navigator->contextMenuForPoint(Centre(navigator->tabRect(4)));
    ASSERT_TRUE(sectionMenu);
    EXPECT_NE(sectionMenu, pageMenu);
    EXPECT_EQ(controller->shownPageGuid(), section(1).pages().front()->guid());
    // Set before the command runs, because deleting a section asks first and the answer has to be
    // waiting.
    alerts.answers = {0};  // OK
    QAction *remove = ActionTitled(sectionMenu, QStringLiteral("Delete Section"));
    ASSERT_TRUE(remove);
    remove->trigger();
    EXPECT_EQ(notebooks[0]->children().size(), 1u);
    navigator->updateNavigator(true, true);

    // Half the title's height is inside the title strip, above all tabs, where the menu is the
    // notebook's.
    QMenu *notebookMenu = navigator->contextMenuForPoint(QPointF(10, navigator->titleHeight() / 2));
    ASSERT_TRUE(notebookMenu);
    EXPECT_NE(notebookMenu, sectionMenu);
    host.notebookMenus.clear();
    // Emitted by hand, so that the menu is filled through the host without being opened on screen.
    // The list was cleared just before, so the one entry comes from this signal.
    Q_EMIT notebookMenu->aboutToShow();
    ASSERT_EQ(host.notebookMenus.size(), 1);
    EXPECT_EQ(host.notebookMenus.front(), std::make_pair(notebookMenu, true));

    // A page of a locked section has no menu.
    section(0).setUserLocked(true);
    EXPECT_FALSE(navigator->contextMenuForPoint(Centre(navigator->tabRect(1))));
}

TEST_F(NavigatorInteractionTest, TheAddButtonsMakeAPageAndASection)
{
    Q4NavigationView *navigator = open(QStringLiteral("Buttons"), {1});
    ASSERT_TRUE(navigator);
    NBWindow *window = controllers.front()->window();
    window->addPageButton()->click();
    ASSERT_EQ(section(0).children().size(), 2u);
    // The new page follows the existing one and is shown at once.
    EXPECT_EQ(controllers.front()->shownPageGuid(), pageAt(*notebooks[0], 0, 1)->guid());
    window->addSectionButton()->click();
    ASSERT_EQ(notebooks[0]->children().size(), 2u);
    // A new section comes with a page of its own, and that page is the one shown.
    EXPECT_EQ(controllers.front()->shownPageGuid(), section(1).pages().front()->guid());
}
