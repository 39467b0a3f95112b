/*
 * Checks the workbench, which shows one pane at a time beside the page, and its drawing and
 * template panes. A test chooses a function, takes the current controller as the pane, works its
 * buttons or commands, and then looks at the preferences, the notices posted and the assertions
 * logged. Preferences outlive a test, so the fixtures keep the old values and put them back. The
 * template tests replace the library with a recording one, which has to be registered before the
 * pane is made and stay so until the pane is closed.
 */
#include "Model/NBDrawingNote.h"
#include "Model/NBUndo.h"
#include "Views/NBColorWell.h"
#include "Views/NBWorkbenchDrawingVC.h"
#include "Views/NBWorkbenchOwner.h"
#include "Views/NBWorkbenchTemplateVC.h"
#include "Views/NBWorkbenchView.h"
#include "Views/NBTemplateLibrary.h"
#include "Views/NBTemplateOutlineView.h"
#include "Views/NBTemplatePreview.h"

#include "BWUndoManager.h"
#include "LogCapture.h"
#include "PageViewFixture.h"
#include "WorkbenchOwnerFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace test_NBWorkbenchViewTests {

// The preferences kept here are those the workbench and the drawing pane write; without putting
// them back, the outcome of a test could depend on which ran before it.
class WorkbenchTest : public PageViewTest
{
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        NBPrefController &preferences = TestPreferences();
        keptFunction = preferences.workbenchFunction();
        keptLine = preferences.lineKolor();
        keptFill = preferences.fillKolor();
        keptWidth = preferences.lineWidth();
        keptArrow = preferences.arrowOnStart();
        keptReset = preferences.resetDrawing();
        workbench.resize(240, 500);
    }
    void TearDown() override
    {
        NBPrefController &preferences = TestPreferences();
        preferences.setWorkbenchFunction(keptFunction);
        preferences.setLineKolor(keptLine);
        preferences.setFillKolor(keptFill);
        preferences.setLineWidth(keptWidth);
        preferences.setArrowOnStart(keptArrow);
        preferences.setResetDrawing(keptReset);
        PageViewTest::TearDown();
    }
    // Null when no pane or one of another kind is shown, so tests also use it to ask whether the
    // drawing pane is up.
    NBWorkbenchDrawingVC *drawingPane() const
    {
        return qobject_cast<NBWorkbenchDrawingVC *>(workbench.currentController());
    }

    // Declared before the workbench, which holds on to its address: members are destroyed in
    // reverse order, so the workbench goes first.
    TestWorkbenchOwner window{owner};
    NBWorkbenchView workbench{&window};
    int32_t keptFunction = 0;
    Kolor keptLine;
    Kolor keptFill;
    double keptWidth = 1;
    bool keptArrow = false;
    bool keptReset = true;
};

// Each row brings the workbench into one state, makes one choice and compares everything that
// choice may touch: the search, the search field, the code, the header, the log and the pane.
TEST_F(WorkbenchTest, ChoosingAFunctionMakesItsPaneOnlyWhenItChanges)
{
    struct Case
    {
        const char *name;
        // The function in place before the choice under test.
        int32_t shown;
        int32_t chosen;
        // Whether the choice posts the notice that ends a running search. Choosing the function
        // already shown does not, and neither does showing the search results.
        bool stopsSearch;
        bool newPane;
        int32_t code;  // afterwards
        QString header;
        // Empty when nothing may be logged.
        QString assertion;
    } cases[] = {
        {"the function shown", kWorkbenchDrawing, kWorkbenchDrawing, false, false, kWorkbenchDrawing,
         "Drawing Tools", {}},
        {"closing keeps the header", kWorkbenchDrawing, kWorkbenchClosed, true, false, kWorkbenchClosed,
         "Drawing Tools", {}},
        {"opening", kWorkbenchClosed, kWorkbenchDrawing, true, true, kWorkbenchDrawing, "Drawing Tools", {}},
        {"search results stop no search", kWorkbenchDrawing, kWorkbenchSearch, false, true, kWorkbenchSearch,
         "Search Results", {}},
        {"another function", kWorkbenchDrawing, kWorkbenchFavorites, true, true, kWorkbenchFavorites, "Favorites",
         {}},
        {"an unknown code", kWorkbenchDrawing, 9, true, false, kWorkbenchDrawing, "Drawing Tools",
         "Unknown workbench"},
        {"closed again", kWorkbenchClosed, kWorkbenchClosed, false, false, kWorkbenchClosed, "Drawing Tools", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Going through the drawing pane first gives all rows the same header. That is why the
        // rows that start closed and stay closed still expect "Drawing Tools".
        workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
        workbench.setWorkbenchFunction(c.shown, false);
        // A guarded pointer, since the old pane may be deleted by the choice. On closing it turns
        // null and so equals the null controller, which is why that row expects no new pane. A
        // plain pointer would dangle, and a new pane could even get the same address.
        const QPointer<QWidget> before = workbench.currentController();
        // The counter runs on through all rows, so the difference is what counts.
        const int searchFieldUpdates = window.searchFieldUpdates;
        // The recorder and the log capture start after the preparation, whose own notices must not
        // be counted.
        NoticeRecorder stops(QStringLiteral("hfquilo.stopSearch"));
        LogCapture log;

        workbench.setWorkbenchFunction(c.chosen, false);

        EXPECT_EQ(stops.notices.size(), c.stopsSearch ? 1 : 0);
        EXPECT_EQ(window.searchFieldUpdates - searchFieldUpdates, c.chosen == kWorkbenchSearch ? 1 : 0);
        // For the unknown code 9 the drawing function stays in force, yet the search has been
        // stopped: that notice does not depend on the code being known.
        EXPECT_EQ(workbench.workbenchFunction(), c.code);
        EXPECT_EQ(workbench.headerText(), c.header);
        EXPECT_EQ(log.assertions(), c.assertion.isEmpty() ? QStringList() : QStringList{c.assertion});
        if (c.newPane) {
            EXPECT_NE(workbench.currentController(), before.data());
        } else {
            // The old pane, or none, stays.
            EXPECT_EQ(workbench.currentController(), before.data());
        }
        EXPECT_EQ(drawingPane() != nullptr, c.code == kWorkbenchDrawing);
    }
}

TEST_F(WorkbenchTest, ThePaneFillsTheWorkbenchBelowItsHeader)
{
    workbench.show();
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    ASSERT_NE(workbench.currentController(), nullptr);
    // The pane leaves 1 pixel at the left and 20 at the top for the header: 240 - 1 = 239 wide and
    // 500 - 20 = 480 high. After the resize the same margins give 299 and 580.
    EXPECT_EQ(workbench.currentController()->geometry(), QRect(1, 20, 239, 480));
    workbench.resize(300, 600);
    EXPECT_EQ(workbench.currentController()->geometry(), QRect(1, 20, 299, 580));
}

TEST_F(WorkbenchTest, OnlyARecordedChoiceBecomesThePreference)
{
    NBPrefController &preferences = TestPreferences();
    preferences.setWorkbenchFunction(kWorkbenchFormat);
    // The second argument says whether the choice is to be recorded; here it is not, so the
    // preference keeps the format pane.
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    EXPECT_EQ(preferences.workbenchFunction(), kWorkbenchFormat);
    // A password given rebuilds the pane and records nothing.
    const QPointer<QWidget> before = workbench.currentController();
    platform::Center().postNotification(QStringLiteral("hfquilo.notebookPassword"));
    // Null directly after the post, with no events processed in between, so the old pane is
    // deleted within the notice itself. Code that handles this notice can't rely on a pane pointer
    // taken earlier.
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(drawingPane(), nullptr);
    EXPECT_EQ(preferences.workbenchFunction(), kWorkbenchFormat);

    // Asking to record is not enough for closing: the preference keeps the last function that
    // showed a pane.
    workbench.setWorkbenchFunction(kWorkbenchClosed, true);
    EXPECT_EQ(preferences.workbenchFunction(), kWorkbenchFormat);
    // A closed workbench stays closed when a password is given.
    platform::Center().postNotification(QStringLiteral("hfquilo.notebookPassword"));
    EXPECT_EQ(workbench.workbenchFunction(), kWorkbenchClosed);
    EXPECT_EQ(workbench.currentController(), nullptr);

    workbench.setWorkbenchFunction(kWorkbenchDrawing, true);
    EXPECT_EQ(preferences.workbenchFunction(), kWorkbenchDrawing);
}

TEST_F(WorkbenchTest, TheInitialFunctionComesFromThePreferencesWhileNoneIsShown)
{
    TestPreferences().setWorkbenchFunction(kWorkbenchDrawing);
    // The constructor leaves the function undecided and takes it from the preference once events
    // are processed, which gives the window time to choose one itself.
    NBWorkbenchView fresh(&window);
    EXPECT_EQ(fresh.workbenchFunction(), kWorkbenchNoneYet);
    QApplication::processEvents();
    EXPECT_EQ(fresh.workbenchFunction(), kWorkbenchDrawing);

    // A window that gave a function first keeps it.
    NBWorkbenchView given(&window);
    given.setWorkbenchFunction(kWorkbenchClosed, false);
    // The postponed step finds a function already set and leaves it alone, although the preference
    // names the drawing pane.
    QApplication::processEvents();
    EXPECT_EQ(given.workbenchFunction(), kWorkbenchClosed);
}

// The drawing pane: what it sets is what new drawings get, in every window.
TEST_F(WorkbenchTest, TheDrawingPaneKeepsTheColoursOfNewDrawings)
{
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    NBWorkbenchDrawingVC *pane = drawingPane();
    ASSERT_NE(pane, nullptr);
    // Stands for the drawing pane of another window. It is not the workbench's pane, so it can
    // change only by following the notices or preferences.
    NBWorkbenchDrawingVC other(&window);
    NoticeRecorder draws(QStringLiteral("hfquilo.globalDraw"));

    pane->outlineColorSwatch()->chooseKolor(Kolor(200, 10, 10, 100));
    EXPECT_EQ(TestPreferences().lineKolor(), Kolor(200, 10, 10, 100));
    EXPECT_EQ(other.outlineColorSwatch()->kolor(), Kolor(200, 10, 10, 100));
    // A transparent colour is no colour, and the well shows none.
    pane->fillColorSwatch()->chooseKolor(Kolor(10, 200, 10, 0));
    EXPECT_EQ(TestPreferences().fillKolor(), kNoKolor);
    EXPECT_EQ(pane->fillColorSwatch()->kolor(), kNoKolor);
    // One notice for each of the two colours chosen, with the pane that was used as its sender.
    ASSERT_EQ(draws.notices.size(), 2);
    EXPECT_EQ(draws.notices.front().object, pane);

    pane->arrowStartButton()->click();
    EXPECT_TRUE(TestPreferences().arrowOnStart());
    EXPECT_TRUE(other.arrowStartButton()->isChecked());
    // The option may start either way, as it comes from the preferences, so the test compares with
    // its opposite.
    const bool reset = TestPreferences().resetDrawing();
    pane->resetButton()->click();
    EXPECT_EQ(TestPreferences().resetDrawing(), !reset);
    EXPECT_EQ(other.resetButton()->isChecked(), !reset);
}

TEST_F(WorkbenchTest, AWidthTypedInTheFieldIsStoredOnceWhenTheEditEnds)
{
    // Set before the pane is made, so the field starts from a known width that differs from the
    // one typed.
    TestPreferences().setLineWidth(1);
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    workbench.show();
    NBWorkbenchDrawingVC *pane = drawingPane();
    ASSERT_NE(pane, nullptr);
    QLineEdit *field = pane->thicknessField();
    NoticeRecorder draws(QStringLiteral("hfquilo.globalDraw"));

    // Left without an edit, the field stores nothing.
    Q_EMIT field->editingFinished();
    EXPECT_TRUE(draws.notices.isEmpty());

    field->setFocus();
    // Selected so that the typed digits replace the old width instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2.6"));
    // Sent twice because Qt may report the end of one edit more than once, for example on Return
    // and again when the focus leaves. The second time there is no new edit, so nothing more is
    // stored.
    Q_EMIT field->editingFinished();
    Q_EMIT field->editingFinished();
    ASSERT_EQ(draws.notices.size(), 1);
    // Widths go in half points.
    EXPECT_EQ(TestPreferences().lineWidth(), 2.5);
    // The slider moves in whole points, so 2.5 puts it at 3 while the preference keeps the exact
    // half. Moving it must not write the rounded value back.
    EXPECT_EQ(pane->thicknessSlider()->value(), 3);

    // A slider move is stored at once, without waiting for an edit to end.
    pane->thicknessSlider()->setValue(7);
    EXPECT_EQ(TestPreferences().lineWidth(), 7);
    EXPECT_EQ(draws.notices.size(), 2);
}

TEST_F(WorkbenchTest, TheDrawingPaneFollowsTheWindowsSelection)
{
    const auto drawing = addNote(page, QRectF(100, 100, 50, 50), kNoteTypeDrawing);
    const auto text = addNote(page, QRectF(300, 100, 50, 50));
    pageView->setPage(page);
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    NBWorkbenchDrawingVC *pane = drawingPane();
    ASSERT_NE(pane, nullptr);
    // Lets any postponed update of the new pane run, so the first check sees its settled state.
    QApplication::processEvents();
    EXPECT_FALSE(pane->drawingSelected());

    // The drawing comes last on purpose: the click after the loop needs the format button enabled.
    for (const auto &[selected, expected] : {std::pair{text, false}, std::pair{drawing, true}}) {
        pageView->unselectAll();
        selected->setSelected(true);
        // The notes are selected directly, so the notice that the pane listens for is posted by
        // hand and then delivered by the idle run.
        pageView->postSelectionNotification();
        RunIdleNotices();
        EXPECT_EQ(pane->drawingSelected(), expected);
        EXPECT_EQ(pane->formatButton()->isEnabled(), expected);
    }
    pane->formatButton()->click();
    // The click opens nothing by itself here; it reaches the window as a single request, which the
    // test owner records.
    EXPECT_EQ(window.formatDomains, (QList<QPair<int32_t, int32_t>>{{3, 4}}));
}

// Templates as the template lists give them: the user's group with the blank
// template first, then the application's.
class TestTemplateLibrary : public NBTemplateLibrary
{
public:
    TestTemplateLibrary()
    {
        // The four templates cover the ways a deletion can end: the blank one, one with a page,
        // one whose page is gone and one from the application. The flag after each list tells the
        // user's group from the application's.
        groups = {{QStringLiteral("My Templates"), {user(QStringLiteral("Blank"), QStringLiteral("B1ANC000-0000-4000-8000-000000000001")),
                                                    user(QStringLiteral("Minutes"), QStringLiteral("0A1E0000-0000-4000-8000-000000000001")),
                                                    user(QStringLiteral("Lost"), QStringLiteral("0A1E0000-0000-4000-8000-000000000002"))},
                   true},
                  {QStringLiteral("Lined"), {application(QStringLiteral("Ruled"), QStringLiteral("A4400000-0000-4000-8000-000000000001"))}, false}};
        // "Minutes" alone has a page; "Lost" is left out so that deleting it fails.
        userPages = {QStringLiteral("0A1E0000-0000-4000-8000-000000000001")};
    }
    // The domain separates the two kinds: 2 for the user's templates, 0 for those of the
    // application.
    static NBTemplate user(const QString &name, const QString &guid)
    {
        NBTemplate made(name);
        made.setGuid(guid);
        made.setDomain(2);
        return made;
    }
    static NBTemplate application(const QString &name, const QString &guid)
    {
        NBTemplate made = user(name, guid);
        made.setDomain(0);
        return made;
    }
    // Gives out the list itself, not a copy, so a template the pane removes is gone from this
    // library too and the test can count what is left.
    std::vector<NBTemplateGroup> &pageTemplateGroups() override { return groups; }
    void noteRecentTemplate(const NBTemplate &used) override { recent.append(used.name()); }
    void forgetRecentTemplate(const QString &guid) override { forgotten.append(guid); }
    // A null template means the blank page and is recorded as "-", which keeps it apart from a
    // template that has a name.
    bool applyTemplate(NBPage &, const NBTemplate *used) override
    {
        applied.append(used ? used->name() : QStringLiteral("-"));
        return true;
    }
    bool makeNewPageFromTemplate(NBSection &, const NBTemplate &used) override
    {
        newPages.append(used.name());
        return true;
    }
    void createNewTemplate(NBPage &) override { ++dialogs; }
    // The image is never null, so a null image in the preview means that the pane did not use one
    // for that template.
    QImage previewImage(NBTemplate &) override
    {
        QImage image(40, 50, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image;
    }
    bool hasUserTemplatePage(const QString &guid) override { return userPages.contains(guid); }
    void deleteUserTemplatePage(const QString &guid) override { userPages.removeAll(guid); }

    std::vector<NBTemplateGroup> groups;
    QStringList userPages;
    QStringList recent;
    QStringList forgotten;
    QStringList applied;
    QStringList newPages;
    int dialogs = 0;
};

class TemplatePaneTest : public WorkbenchTest
{
protected:
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        // Must come before the function is chosen, because the pane takes its groups from the
        // library when it is made.
        SetTemplateLibrary(&library);
        keptFlags = TestPreferences().templateOpenFlags();
        pageView->setPage(page);
        workbench.setWorkbenchFunction(kWorkbenchTemplates, false);
        pane = qobject_cast<NBWorkbenchTemplateVC *>(workbench.currentController());
        // A fatal failure in SetUp keeps the test body from running, so tests may use the pane
        // without checking it.
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override
    {
        // The pane is closed while its library is still registered, and the open flags are put
        // back after that, so the closing pane can't overwrite them.
        workbench.setWorkbenchFunction(kWorkbenchClosed, false);
        SetTemplateLibrary(nullptr);
        TestPreferences().templateOpenFlags() = keptFlags;
        WorkbenchTest::TearDown();
    }
    // Selects the template by its name.
    void select(const QString &name)
    {
        // Templates lie one level below their groups, so the search has to be recursive.
        const QList<QTreeWidgetItem *> found = pane->outline()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // As a person does, the group is opened first.
        found.front()->parent()->setExpanded(true);
        // The old selection is dropped first, so that just the one template is selected
        // afterwards.
        pane->outline()->clearSelection();
        found.front()->setSelected(true);
    }
    QString selectedName() const
    {
        const QList<QTreeWidgetItem *> selected = pane->outline()->selectedItems();
        return selected.isEmpty() ? QString() : selected.front()->text(0);
    }

    // Destroyed before the workbench, which belongs to the base class; TearDown therefore has to
    // close the pane and take the library away first.
    TestTemplateLibrary library;
    NBWorkbenchTemplateVC *pane = nullptr;
    QVariantMap keptFlags;
};

// The first three rows must fail and leave the list as it is. "Minutes" comes last, so the one
// real deletion can't disturb the others.
TEST_F(TemplatePaneTest, OnlyAUserTemplateWithItsPageIsDeleted)
{
    struct Case
    {
        const char *name;
        QString assertion;
        // True for "Lost" as well: the menu goes by the kind of template, and the missing page is
        // noticed when the deletion is tried.
        bool menuEnabled;
    } cases[] = {
        {"Blank", QStringLiteral("Trying to delete blank template"), false},
        {"Ruled", QStringLiteral("Trying to delete template from app"), false},
        {"Lost", QStringLiteral("Cen't delete template -- page not found"), true},
        {"Minutes", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(QString::fromLatin1(c.name));
        EXPECT_EQ(pane->validateCommand(NBWorkbenchTemplateVC::kDelete), c.menuEnabled);
        LogCapture log;
        pane->deleteTemplate();
        EXPECT_EQ(log.assertions(), c.assertion.isEmpty() ? QStringList() : QStringList{c.assertion});
        const bool deleted = c.assertion.isEmpty();
        // The template must be gone exactly when no assertion was logged.
        EXPECT_EQ(pane->outline()->findItems(QString::fromLatin1(c.name), Qt::MatchExactly | Qt::MatchRecursive).isEmpty(),
                  deleted);
        // The list is shown anew with the blank template selected.
        EXPECT_EQ(selectedName(), QStringLiteral("Blank"));
    }
    // Three user templates less "Minutes" leave two. The deletion also takes it from the recent
    // ones and removes its page, while the failed attempts touch neither.
    EXPECT_EQ(library.groups.front().templates.size(), 2u);
    EXPECT_EQ(library.forgotten, QStringList{QStringLiteral("0A1E0000-0000-4000-8000-000000000001")});
    EXPECT_TRUE(library.userPages.isEmpty());
}

TEST_F(TemplatePaneTest, ALockedNotebookTakesNoTemplate)
{
    select(QStringLiteral("Minutes"));
    // Unlocked comes first, so its trigger makes the one page. In the locked round the action is
    // disabled and Qt ignores the trigger, so the list must still hold that single entry.
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        notebook->setLocked(locked);
        // The actions keep their enabled state, so after the lock changes they have to be brought
        // up to date.
        pane->updateEnableState(nullptr);
        EXPECT_EQ(pane->validateCommand(NBWorkbenchTemplateVC::kApply), !locked);
        EXPECT_EQ(pane->validateCommand(NBWorkbenchTemplateVC::kCreatePage), !locked);
        EXPECT_EQ(pane->validateCommand(NBWorkbenchTemplateVC::kSetDefault), !locked);
        EXPECT_EQ(pane->commandAction(NBWorkbenchTemplateVC::kApply)->isEnabled(), !locked);
        EXPECT_EQ(pane->commandAction(NBWorkbenchTemplateVC::kCreatePage)->isEnabled(), !locked);
        pane->commandAction(NBWorkbenchTemplateVC::kCreatePage)->trigger();
        EXPECT_EQ(library.newPages, QStringList{QStringLiteral("Minutes")});
    }
    notebook->setLocked(false);
}

TEST_F(TemplatePaneTest, ApplyingTheFirstRowsGivesTheBlankPage)
{
    select(QStringLiteral("Blank"));
    EXPECT_TRUE(pane->preview()->image().isNull());
    pane->apply();
    select(QStringLiteral("Ruled"));
    EXPECT_FALSE(pane->preview()->image().isNull());
    pane->apply();
    // The blank template reaches the library as null and is not counted among the recent ones,
    // whereas "Ruled" is passed on and remembered.
    EXPECT_EQ(library.applied, (QStringList{QStringLiteral("-"), QStringLiteral("Ruled")}));
    EXPECT_EQ(library.recent, QStringList{QStringLiteral("Ruled")});
}

TEST_F(TemplatePaneTest, SettingTheDefaultIsOneUndoStepOfTheSection)
{
    // Made before the count is taken, so the step added by setDefault() can be told from earlier
    // ones.
    notebook->makeUndoManager();
    const uint32_t steps = notebook->undoManager()->inUseCount();
    select(QStringLiteral("Ruled"));
    pane->setDefault();
    EXPECT_EQ(section->defaultTemplateGuid(), QStringLiteral("A4400000-0000-4000-8000-000000000001"));
    EXPECT_EQ(notebook->undoManager()->inUseCount(), steps + 1);
    int32_t descriptor = 0;
    // Reads the name code of the newest undo step, the one that the menu would offer.
    notebook->undoManager()->dataForCurrentUndoAction(nullptr, &descriptor);
    EXPECT_EQ(descriptor, kUndoNameDefaultTemplate);
    // The change must also have reached the storage, not just the section in memory.
    EXPECT_TRUE(storage.saved.contains(section->guid()));
}

TEST_F(TemplatePaneTest, EachGroupRemembersWhetherItIsOpen)
{
    // Rows follow the order of the library's groups: 0 is "My Templates" and 1 is "Lined".
    QTreeWidgetItem *lined = pane->outline()->topLevelItem(1);
    lined->setExpanded(true);
    EXPECT_TRUE(TestPreferences().templateOpenFlags().value(QStringLiteral("Lined")).toBool());
    QTreeWidgetItem *mine = pane->outline()->topLevelItem(0);
    mine->setExpanded(true);
    // Opened and then closed, because setting a row to the state it already has sends no signal
    // and would store nothing.
    mine->setExpanded(false);
    // The fallback is true, so a flag that was not stored fails the check instead of passing as
    // closed.
    EXPECT_FALSE(TestPreferences().templateOpenFlags().value(QStringLiteral("My Templates"), true).toBool());

    // A second pane starts from the stored flags, which shows that they are read again and not
    // just written.
    NBWorkbenchTemplateVC again(&window);
    EXPECT_TRUE(again.outline()->topLevelItem(1)->isExpanded());
    EXPECT_FALSE(again.outline()->topLevelItem(0)->isExpanded());
}

TEST_F(TemplatePaneTest, ShowingThePaneTellsItThePageShown)
{
    // The fixture already shows the templates, and choosing them again would make no new pane; so
    // another function is shown first.
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    NoticeRecorder changes(QStringLiteral("hfquilo.pageChange"));
    workbench.setWorkbenchFunction(kWorkbenchTemplates, false);
    ASSERT_EQ(changes.notices.size(), 1);
    EXPECT_EQ(changes.notices.front().object, &workbench);
    // The notice names the page by its guid, not by a pointer.
    EXPECT_EQ(changes.notices.front().userInfo.value(QStringLiteral("page")).toString(), page->guid());

    // Without a page nothing is posted.
    pageView->setPage(nullptr);
    // The same change of panes as before, so the count staying at 1 is due to the absent page
    // alone.
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    workbench.setWorkbenchFunction(kWorkbenchTemplates, false);
    EXPECT_EQ(changes.notices.size(), 1);
}

} // namespace test_NBWorkbenchViewTests
