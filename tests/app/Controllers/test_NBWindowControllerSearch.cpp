/*
 * Drives a notebook window's search pane from the outside: build notebooks, start a search or list
 * through the window controller, run the event loop until the search stops, then read the pane's
 * rows, labels and records. The fixture brings up the text engine around the window fixture and
 * pins the search preferences, since the expected counts rest on them. Small static helpers add
 * text notes, fetch the pane and flatten its two-level result tree. Searches need turns of the
 * event loop to finish, so each is waited for before its results are read.
 */
#include "Controllers/NBSearchController.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"
#include "Views/NBSearchResultDelegate.h"
#include "Views/NBWorkbenchSearchVC.h"

#include "Model/NBEngineHost.h"
#include "Model/NBHostViews.h"
#include "Views/NBTextViewPlaces.h"
#include "WindowControllerFixture.h"

#include "BWArrayCP.h"
#include "LBPaneEditor.h"
#include "knots/knot.h"
#include "lumx/lumxWriter.h"
#include "document/textFetch.h"
#include "find/find.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

// The expected marks count on this word having six letters: each one ends at its start plus 6.
const QString kWord = QStringLiteral("walrus");

// The found-text marks of a document as (first cp, limit cp).
std::vector<std::pair<int32_t, int32_t>> Marks(const NBTextNote &note)
{
    // A note without a document, or a document without finds, gives an empty list. A caller can
    // therefore poll this while the marks are still to come.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    const LumaretDoc *engine = note.document() ? note.document()->lumaretDoc() : nullptr;
    const BWArrayCP *finds = engine ? engine->findLocations : nullptr;
    for (uint64_t i = 0; finds && i < finds->count(); ++i) {
        // The array keeps a start position and, as its value, a length. A word at cp 2 with the
        // value 6 becomes the pair (2, 8), the limit being one past the last letter.
        const int32_t first = finds->cpAtIndex(i);
        ranges.emplace_back(first, first + int32_t(finds->valueAt<uint32_t>(i)));
    }
    return ranges;
}

// Adds the text engine to the window fixture. The engine gets plain pointers to the two members
// below, so TearDown must clear those pointers before the members are destroyed.
class WindowSearchTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        // The host and its views are in place before the engine starts, and the engine is up
        // before the base fixture sets up its part.
        SetLumaretHost(&host);
        SetHostViews(&places);
        if (!g_documentKeyDecoder)
            CreateLumaretXmlDecoder();
        // A failure here ends SetUp, and the test framework then skips the test body.
        ASSERT_TRUE(FinitLumaret());
        WindowControllerTest::SetUp();
        // Whole words and ignored case decide what counts as a hit, and scope 0 takes in all
        // notebooks. Tests that need another scope, sort or tag set it themselves after this.
        NBPrefController &preferences = TestPreferences();
        preferences.setSearchScope(0);
        preferences.setSearchSort(3);
        preferences.setWholeWords(true);
        preferences.setIgnoreCase(true);
        preferences.setSearchTagGuid(QString());
    }
    void TearDown() override
    {
        // The find string is state outside the fixture, so it is cleared here to keep one test's
        // word out of the next.
        ForgetFindString();
        // Takes things down in the reverse of SetUp: the base fixture's part goes while the engine
        // still runs, then the engine quits, and only then are the host pointers withdrawn.
        WindowControllerTest::TearDown();
        QuitLumaret();
        ResetEngineStateForTests();
        SetHostViews(nullptr);
        SetLumaretHost(nullptr);
    }

    // Makes a text note on the page and gives it the text in its stored form, without opening a
    // document. The checks are EXPECTs because the fatal ASSERT macros can't be used in a function
    // that returns a value; if no note was made, the result is null.
    static std::shared_ptr<NBTextNote> addText(NBPage &page, const QString &text)
    {
        auto note = std::dynamic_pointer_cast<NBTextNote>(page.createNote(QString(), kNoteTypeText));
        EXPECT_TRUE(note);
        const std::optional<QString> lumx = NBTextNote::lumxFromString(text);
        EXPECT_TRUE(lumx);
        if (note && lumx)
            note->setLumx(*lumx);
        return note;
    }
    // Null when the workbench shows another kind of controller or none, so callers assert the
    // result before using it.
    static NBWorkbenchSearchVC *searchPane(NBWindowController &controller)
    {
        return qobject_cast<NBWorkbenchSearchVC *>(controller.workbench()->currentController());
    }
    // Answers true as soon as no search is running, which includes there being no search at all; a
    // test that needs one must assert currentSearch() first. False means the search was still
    // running after 200 turns. The limit counts turns, not time, because processEvents returns at
    // once when nothing is pending.
    static bool runSearch(NBWindowController &controller)
    {
        for (int turn = 0; turn < 200; ++turn) {
            // Fetched again each turn, because the events handled in between may change the
            // window's current search.
            const std::shared_ptr<NBSearchController> &search = controller.currentSearch();
            if (!search || search->status() != NBSearchController::kRunning)
                return true;
            QApplication::processEvents();
        }
        return false;
    }
    // Every result row of the pane, in display order.
    static QList<QTreeWidgetItem *> resultRows(const NBWorkbenchSearchVC &pane)
    {
        QList<QTreeWidgetItem *> rows;
        QTreeWidget *outline = pane.resultsOutline();
        // The top level holds the group headings and the results are their children, so headings
        // are left out of the list. The items still belong to the tree.
        for (int top = 0; top < outline->topLevelItemCount(); ++top)
            for (int child = 0; child < outline->topLevelItem(top)->childCount(); ++child)
                rows.append(outline->topLevelItem(top)->child(child));
        return rows;
    }
    // The record sits on the row's first column as a map. A row that carries none gives an empty
    // string.
    static QString pageOf(const QTreeWidgetItem *row)
    {
        return row->data(0, kSearchRecordRole).toMap().value(QStringLiteral("guid")).toString();
    }

    // Hides the base fixture's member of the same name. A test that wants that one, as for the
    // edit history, has to write WindowControllerTest::host.
    NBEngineHost host;
    NBTextViewPlaces places;
};

} // namespace

TEST_F(WindowSearchTest, AQuickSearchShowsItsPagesAndAChosenPageMarksTheWord)
{
    // Each number in the braces is the page count of one section, so Alpha has one section of
    // three pages. Of the four pages in both notebooks three hold the word, which keeps the
    // expected count apart from the number of pages.
    std::shared_ptr<NBNotebook> alpha = makeNotebookWithPages(QStringLiteral("Alpha"), {3});
    std::shared_ptr<NBNotebook> beta = makeNotebookWithPages(QStringLiteral("Beta"), {1});
    ASSERT_TRUE(alpha && beta);
    const std::shared_ptr<NBPage> second = pageAt(*alpha, 0, 1);
    // Holds the word twice, so that the page is one result but must get two marks.
    const std::shared_ptr<NBTextNote> found = addText(*second, QStringLiteral("A walrus, then another walrus."));
    addText(*pageAt(*alpha, 0, 2), QStringLiteral("Walruses are not walrus-free."));
    addText(*pageAt(*alpha, 0, 0), QStringLiteral("No such animal."));
    addText(*pageAt(*beta, 0, 0), QStringLiteral("the walrus"));
    NBWindowController *window = show(*alpha);
    // Beta needs a window of its own, for the last part of the test expects the results to move
    // there.
    NBWindowController *other = show(*beta);
    window->window()->show();
    other->window()->show();

    window->showFindPanel(NBWindowController::FindSender::SearchField, kWord);
    EXPECT_EQ(TestPreferences().searchString(), kWord);
    ASSERT_TRUE(runSearch(*window));
    ASSERT_TRUE(window->workbenchIsOpen());
    EXPECT_EQ(window->workbenchFunction(), kWorkbenchSearch);
    NBWorkbenchSearchVC *pane = searchPane(*window);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("Pages found:"));
    // "walrus-free" holds the word whole; "Walruses" does not.
    EXPECT_EQ(pane->countField()->text(), QStringLiteral("3"));
    const QList<QTreeWidgetItem *> rows = resultRows(*pane);
    ASSERT_EQ(rows.size(), 3);

    // Choosing the page shows it with the word selected, then marks both.
    QTreeWidgetItem *chosen = nullptr;
    for (QTreeWidgetItem *row : rows)
        if (pageOf(row) == second->guid())
            chosen = row;
    ASSERT_TRUE(chosen);
    // The page find takes the search's string, not the find commands' state.
    ForgetFindString();
    // Setting the current item stands for the user's choice. The page changes within this call, as
    // the next check runs without any turn of the event loop.
    pane->resultsOutline()->setCurrentItem(chosen);
    EXPECT_EQ(window->pageView()->page(), second);
    ASSERT_TRUE(found->document());
    LumaretDoc *text = found->document()->lumaretDoc();
    // Marks are positions in the engine's raw text, which need not start where the note's own
    // string does. The expected places are therefore looked up in the raw text instead of being
    // written as constants.
    const QString raw = RawTextString(text, 0, text->userLength);
    // The offsets skip the words in front: 2 for "A " and 8 for "another ". If the sentence starts
    // at cp r, the marks are (r + 2, r + 8) and (r + 23, r + 29).
    const int32_t first = int32_t(raw.indexOf(QStringLiteral("A walrus"))) + 2;
    const int32_t last = int32_t(raw.indexOf(QStringLiteral("another walrus"))) + 8;
    const std::vector<std::pair<int32_t, int32_t>> expected = {{first, first + 6}, {last, last + 6}};
    // The marks may come after the choice has returned, so this runs events for up to three
    // seconds. It compares the whole list, so a single mark isn't enough.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Marks(*found) == expected; }, 3000));
    EXPECT_TRUE(window->pageView()->findResultsShowing());

    // The result in the other notebook moves the whole list to its window.
    for (QTreeWidgetItem *row : rows)
        if (pageOf(row) == pageAt(*beta, 0, 0)->guid())
            pane->resultsOutline()->setCurrentItem(row);
    ASSERT_TRUE(other->workbenchIsOpen());
    NBWorkbenchSearchVC *moved = searchPane(*other);
    ASSERT_TRUE(moved);
    // All three results move, not just the one in Beta, and the other window's pane refers to the
    // same search object that the first window still holds.
    EXPECT_EQ(moved->searchResults().size(), 3);
    EXPECT_EQ(moved->search(), window->currentSearch());
    ASSERT_TRUE(moved->resultsOutline()->currentItem());
    EXPECT_EQ(pageOf(moved->resultsOutline()->currentItem()), pageAt(*beta, 0, 0)->guid());
}

// The pane narrows by filtering what it has; widening searches again. The
// navigator walks the results across categories and round the ends.
TEST_F(WindowSearchTest, ScopeAndNavigationWorkOnTheResultsShown)
{
    // Apples and Bears share the first section and Cats is alone in the second, so that section
    // scope and page scope give different counts.
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Scopes"), {2, 1});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> apples = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> bears = pageAt(*notebook, 0, 1);
    const std::shared_ptr<NBPage> cats = pageAt(*notebook, 1, 0);
    apples->setName(QStringLiteral("Apples"));
    bears->setName(QStringLiteral("Bears"));
    cats->setName(QStringLiteral("Cats"));
    for (const auto &page : {apples, bears, cats})
        addText(*page, QStringLiteral("a walrus"));
    NBWindowController *window = show(*notebook);
    window->window()->show();
    window->loadPage(apples);
    window->showFindPanel(NBWindowController::FindSender::SearchField, kWord);
    ASSERT_TRUE(runSearch(*window));
    NBWorkbenchSearchVC *pane = searchPane(*window);
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->resultCount(), 3);
    // Three headings for three results: every row is in a group of its own, so each step of the
    // navigator below has to cross from one group to another.
    EXPECT_EQ(pane->resultsOutline()->topLevelItemCount(), 3);

    // Next from nothing is the first result, and goes round past the last.
    QStringList walked;
    // One step more than there are results, so the fourth must come round to Apples.
    for (int step = 0; step < 4; ++step) {
        pane->navigateResults(true);
        walked.append(pageOf(pane->resultsOutline()->currentItem()));
    }
    EXPECT_EQ(walked, (QStringList{apples->guid(), bears->guid(), cats->guid(), apples->guid()}));
    window->loadPage(apples);
    // The walk ended on the first result, so one step back has to go round the other way, to Cats.
    pane->navigateResults(false);
    EXPECT_EQ(pageOf(pane->resultsOutline()->currentItem()), cats->guid());
    EXPECT_EQ(window->pageView()->page(), cats);

    // This section only: filtered at once, the search is not run again.
    const std::shared_ptr<NBSearchController> search = window->currentSearch();
    // The narrow scopes are measured from the page shown. Cats was showing, and its section would
    // leave one result; from Apples the section leaves two.
    window->loadPage(apples);
    pane->changeScope(2);
    // Still stopped right after the change, which shows that the two results came from filtering
    // the three already there.
    EXPECT_EQ(search->status(), NBSearchController::kStopped);
    EXPECT_EQ(pane->resultCount(), 2);
    EXPECT_EQ(TestPreferences().searchScope(), 2);
    pane->changeScope(3);
    EXPECT_EQ(pane->resultCount(), 1);
    EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("Zidir found:"));
    // All notebooks again: the search runs anew.
    pane->changeScope(0);
    // The same object is running again, and this is read before any events are handled. The count
    // is only good once runSearch has seen it stop.
    EXPECT_EQ(search->status(), NBSearchController::kRunning);
    ASSERT_TRUE(runSearch(*window));
    EXPECT_EQ(pane->resultCount(), 3);
}

// A page deleted since the search: the alert names it. With one result the
// row is let go, so that choosing it again shows it again.
TEST_F(WindowSearchTest, AGonePageIsToldAndASingleResultCanBeChosenAgain)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Gone"), {2});
    ASSERT_TRUE(notebook);
    // Only the second page gets the word, so there is exactly one result and the first page is a
    // neutral place to return to.
    const std::shared_ptr<NBPage> first = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> second = pageAt(*notebook, 0, 1);
    second->setName(QStringLiteral("Second"));
    addText(*second, QStringLiteral("one walrus"));
    NBWindowController *window = show(*notebook);
    window->window()->show();
    window->loadPage(first);
    window->showFindPanel(NBWindowController::FindSender::SearchField, kWord);
    ASSERT_TRUE(runSearch(*window));
    NBWorkbenchSearchVC *pane = searchPane(*window);
    ASSERT_TRUE(pane);
    QList<QTreeWidgetItem *> rows = resultRows(*pane);
    ASSERT_EQ(rows.size(), 1);
    pane->resultsOutline()->setCurrentItem(rows[0]);
    EXPECT_EQ(window->pageView()->page(), second);
    // A tree widget reports a change of current item only when the item differs. Were the row left
    // current, choosing it a second time would do nothing.
    EXPECT_EQ(pane->resultsOutline()->currentItem(), nullptr);
    window->loadPage(first);
    pane->resultsOutline()->setCurrentItem(rows[0]);
    EXPECT_EQ(window->pageView()->page(), second);

    AlertRecorder alerts;
    // The recorder is a local, so the shared service is reset right after the choice, ahead of the
    // assertion that could leave the test early.
    BWAlertService::setSharedService(&alerts);
    window->loadPage(first);
    const auto section = std::dynamic_pointer_cast<NBSection>(second->parent());
    // Read before the deletion, because the expected alert names the place as notebook/section.
    // The test's own pointer keeps the page object alive after it has left the section.
    const QString sectionName = section->name();
    section->deletePage(second);
    // The row outlives its page: deleting the page doesn't update the list, and the loss is
    // noticed when the row is chosen.
    pane->resultsOutline()->setCurrentItem(rows[0]);
    BWAlertService::setSharedService(nullptr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("I can't find that page."));
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("The page Second \u2014 Gone/%1 can't be found. Perhaps the notebook has been moved; or "
                             "the page, section, or notebook may have been deleted.")
                  .arg(sectionName));
    // A failed choice leaves the window on the page it was showing.
    EXPECT_EQ(window->pageView()->page(), first);
}

// Results from a section under a password leave the list when any notebook
// closes, and a later rebuild (another sort) does not bring them back.
TEST_F(WindowSearchTest, ProtectedResultsAreDroppedWhenANotebookCloses)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Secrets"), {1, 1});
    std::shared_ptr<NBNotebook> other = makeNotebookWithPages(QStringLiteral("Other"), {1});
    ASSERT_TRUE(notebook && other);
    const std::shared_ptr<NBPage> open = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> secret = pageAt(*notebook, 1, 0);
    addText(*open, QStringLiteral("an open walrus"));
    addText(*secret, QStringLiteral("a secret walrus"));
    auto section = std::dynamic_pointer_cast<NBSection>(secret->parent());
    section->setPassword(HashPassword(QStringLiteral("tusk")).value_or(QString()));
    // The section has a password but is unlocked for now, so the search can read it and both pages
    // are found.
    section->setPasswordUnlocked(true);
    NBWindowController *window = show(*notebook);
    window->window()->show();
    window->showFindPanel(NBWindowController::FindSender::SearchField, kWord);
    ASSERT_TRUE(runSearch(*window));
    NBWorkbenchSearchVC *pane = searchPane(*window);
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->resultCount(), 2);

    // The notebook closed here has no results of its own; closing it is enough to affect those of
    // the protected section.
    NBNotebookManager::sharedInstance().closeNotebook(other.get(), true);
    // The list is empty at this point, the open page's result included. The change of sort below
    // rebuilds it, and only the open page comes back.
    EXPECT_EQ(pane->resultCount(), 0);
    EXPECT_EQ(pane->resultsOutline()->topLevelItemCount(), 0);
    pane->changeSort(kSortBySection);
    ASSERT_EQ(pane->resultCount(), 1);
    EXPECT_EQ(pageOf(resultRows(*pane).at(0)), open->guid());
}

// The tag summary lists every tagged note of the open notebooks, grouped by
// tag name, and choosing one shows its page.
TEST_F(WindowSearchTest, TheTagSummaryListsTaggedZidir)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Tags"), {2});
    ASSERT_TRUE(notebook);
    const QString important = NBTagManager::defaultTagForIndex(kImportantTagIndex).value_or(QString());
    // An empty guid would leave the note below without a tag, and the test would then check
    // nothing useful.
    ASSERT_FALSE(important.isEmpty());
    const std::shared_ptr<NBPage> second = pageAt(*notebook, 0, 1);
    const std::shared_ptr<NBTextNote> tagged = addText(*second, QStringLiteral("tagged text"));
    tagged->setTagGuid(important);
    addText(*pageAt(*notebook, 0, 0), QStringLiteral("untagged text"));
    NBWindowController *window = show(*notebook);
    window->window()->show();
    window->loadPage(pageAt(*notebook, 0, 0));
    // Chosen before the tags are shown, so that the summary is built with this sort.
    TestPreferences().setSearchSort(0);
    // No find string is given here: switching the workbench to the tags is enough to fill the
    // list.
    window->setWorkbenchFunction(kWorkbenchTags, false);
    ASSERT_TRUE(runSearch(*window));
    EXPECT_EQ(window->workbenchFunction(), kWorkbenchTags);
    NBWorkbenchSearchVC *pane = searchPane(*window);
    ASSERT_TRUE(pane);
    const QList<QTreeWidgetItem *> rows = resultRows(*pane);
    ASSERT_EQ(rows.size(), 1);
    // The record names the note and its tag as well as the page, so a row can be traced to the
    // very note that was tagged.
    const NBFoundPage record = rows[0]->data(0, kSearchRecordRole).toMap();
    EXPECT_EQ(record.value(QStringLiteral("text_note")).toString(), tagged->guid());
    EXPECT_EQ(record.value(QStringLiteral("tag")).toString(), important);
    // The heading shows the tag's name in its second column, while the record holds the guid, so
    // the name is looked up for the comparison.
    EXPECT_EQ(pane->resultsOutline()->topLevelItem(0)->text(1),
              NBTagManager::sharedInstance().tagForGuid(important)->name());
    pane->resultsOutline()->setCurrentItem(rows[0]);
    EXPECT_EQ(window->pageView()->page(), second);
}

// The window's own lists show in the search pane without a search, with
// their scope and sort, and the pane's refresh button makes each again from
// what holds now. Conflicts are listed from every open notebook, sections
// and pages from the last.
TEST_F(WindowSearchTest, TheWindowsListsShowWithoutASearchAndAreMadeAgainOnRefresh)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Lists"), {2, 1});
    std::shared_ptr<NBNotebook> other = makeNotebookWithPages(QStringLiteral("Other"), {1});
    ASSERT_TRUE(notebook && other);
    const QString p00 = pageAt(*notebook, 0, 0)->guid();
    const QString p01 = pageAt(*notebook, 0, 1)->guid();
    const QString p10 = pageAt(*notebook, 1, 0)->guid();
    const QString q = pageAt(*other, 0, 0)->guid();
    // The first page is left without a conflict on purpose; the conflicts case marks it later and
    // expects it to turn up on refresh.
    for (const auto &[section, page] : {std::pair{0, 1}, std::pair{1, 0}})
        pageAt(*notebook, size_t(section), size_t(page))->setConflict(true);
    pageAt(*other, 0, 0)->setConflict(true);
    // The recent edits are read from the base fixture's host, and the list is expected in the
    // order given here.
    WindowControllerTest::host.editHistory = {NewFoundPageDict(q), NewFoundPageDict(p00)};
    NBWindowController *window = show(*notebook);
    window->window()->show();
    window->loadPage(pageAt(*notebook, 0, 0));

    struct ListCase {
        const char *name;
        // A pointer to the window's command, so that one loop body can run all three lists.
        void (NBWindowController::*command)();
        int32_t scope;
        int32_t sort;
        QStringList listed;
        // Changes what the list is made from; answers the list made again.
        std::function<QStringList()> change;
    };
    // The cases run in this order on the same notebooks, so a change made by one is still there
    // for the next. The page added in the first has no conflict and isn't in the edit history, so
    // the later lists stay as written.
    const ListCase cases[] = {
        {"pages by date", &NBWindowController::showPagesByDate, 1, 0, {p00, p01, p10},
         [&] {
             const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().at(1));
             const QString added = section->createPage(QString(), QStringLiteral("Added"), true)->guid();
             return QStringList{p00, p01, p10, added};
         }},
        {"conflicts", &NBWindowController::showConflicts, 0, 3, {p10, p01, q},
         [&] {
             // Walking sections and pages from the last gives p10 and then p01; the page marked
             // now comes after them but still before q, which is in the other notebook.
             pageAt(*notebook, 0, 0)->setConflict(true);
             return QStringList{p10, p01, p00, q};
         }},
        {"recent edits", &NBWindowController::showRecentEdits, 0, 1, {q, p00},
         [&] {
             WindowControllerTest::host.editHistory.append(NewFoundPageDict(p10));
             return QStringList{q, p00, p10};
         }},
    };
    // Reads the pane's records instead of its rows, so the comparison covers the order of the
    // results without their grouping.
    const auto listed = [](const NBWorkbenchSearchVC &pane) {
        QStringList guids;
        for (const NBFoundPage &record : pane.searchResults())
            guids.append(record.value(QStringLiteral("guid")).toString());
        return guids;
    };
    for (const ListCase &test : cases) {
        SCOPED_TRACE(test.name);
        // A search running before is stopped by the list.
        window->showFindPanel(NBWindowController::FindSender::SearchField, kWord);
        // Held here because the window lets go of the search when the list is shown, and its
        // status has to be read after that.
        const std::shared_ptr<NBSearchController> before = window->currentSearch();
        ASSERT_TRUE(before);
        (window->*test.command)();
        EXPECT_NE(before->status(), NBSearchController::kRunning);
        EXPECT_FALSE(window->currentSearch());
        EXPECT_EQ(window->workbenchFunction(), kWorkbenchSearch);
        NBWorkbenchSearchVC *pane = searchPane(*window);
        ASSERT_TRUE(pane);
        EXPECT_FALSE(pane->search());
        EXPECT_FALSE(pane->searchInProgress());
        EXPECT_EQ(pane->searchScope(), test.scope);
        EXPECT_EQ(pane->searchSort(), test.sort);
        EXPECT_EQ(listed(*pane), test.listed);
        // Made only after the first list has been checked. The pane must show it through the
        // refresh alone, with no new command to the window.
        const QStringList again = test.change();
        pane->restartSearch();
        // The pane is fetched from the window again after the refresh, not taken from the earlier
        // pointer.
        EXPECT_EQ(listed(*searchPane(*window)), again);
        EXPECT_EQ(searchPane(*window)->searchScope(), test.scope);
    }
}

// Show Bookmarks searches every open notebook for bookmarks, whatever scope
// and tag the user chose last, and lists each with the text after it.
TEST_F(WindowSearchTest, ShowBookmarksListsEveryBookmark)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Marks"), {2});
    std::shared_ptr<NBNotebook> other = makeNotebookWithPages(QStringLiteral("Other"), {1});
    ASSERT_TRUE(notebook && other);
    // The bookmark goes into the notebook that isn't shown, so only a search across all open
    // notebooks can find it.
    const std::shared_ptr<NBTextNote> marked = addText(*pageAt(*other, 0, 0), QStringLiteral("Chapter one"));
    NBLumaretDocument *document = marked->instantiateDocument();
    ASSERT_TRUE(document);
    {
        LBPaneEditor editor = document->activeEditor();
        // A selection of length 0 at the limit of knot 0 is an insertion point, so the bookmark is
        // set at a place and covers no text.
        editor.setSelection(KnotLimitCp(document->lumaretDoc(), 0), 0);
        editor.createBookmark(QStringLiteral("start"));
    }
    // The bookmark exists only in the live document so far. It is written back to the note's
    // stored form, and then the document is dropped, so the search has to find the bookmark in
    // what was stored. The editor's block has ended by then, so no editor is left on the document.
    const std::optional<QString> lumx = LumxFromDoc(document->lumaretDoc(), nullptr);
    ASSERT_TRUE(lumx);
    marked->setLumx(*lumx);
    marked->setDocument(nullptr);
    // Contains the word "bookmark" but has none, so a search by text would give a second result.
    addText(*pageAt(*notebook, 0, 1), QStringLiteral("no bookmark here"));
    NBPrefController &preferences = TestPreferences();
    // Scope 3 and a tag that the marked note doesn't carry would each keep the bookmark out of the
    // results if they were obeyed.
    preferences.setSearchScope(3);
    preferences.setSearchTagGuid(QStringLiteral("8C7B4C94-0000-0000-0000-000000000000"));
    NBWindowController *window = show(*notebook);
    window->window()->show();
    window->loadPage(pageAt(*notebook, 0, 0));

    window->showBookmarks();
    // Asserted before the wait, because runSearch also answers true when there is no search.
    ASSERT_TRUE(window->currentSearch());
    EXPECT_TRUE(window->currentSearch()->searchBookmarks());
    ASSERT_TRUE(runSearch(*window));
    // The tag is cleared in the preferences themselves, not just passed over for this search.
    EXPECT_TRUE(preferences.searchTagGuid().isEmpty());
    EXPECT_EQ(window->workbenchFunction(), kWorkbenchSearch);
    NBWorkbenchSearchVC *pane = searchPane(*window);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->searchScope(), 0);
    ASSERT_EQ(pane->searchResults().size(), 1);
    const NBFoundPage record = pane->searchResults().at(0);
    EXPECT_EQ(record.value(QStringLiteral("text_note")).toString(), marked->guid());
    EXPECT_FALSE(record.value(QStringLiteral("bookmark")).toString().isEmpty());
    EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("Found:"));
}
