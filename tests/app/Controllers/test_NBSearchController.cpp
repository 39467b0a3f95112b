/*
 * Runs searches over two small notebooks and checks what reaches the results panel. A search
 * counts the items in its scope, works through them in passes queued on the event loop, hands the
 * panel found pages and a percentage, and lets go of the panel when it ends. The tests attach a
 * recording panel, start the search and process events until its status is no longer running.
 * Whether events seem to be waiting is decided by a flag of the fixture, which lets a test cut a
 * pass short.
 */
#include "Controllers/NBSearchController.h"

#include "Core/searchWalk.h"
#include "NotificationCenter.h"
#include "SearchFixture.h"
#include "bwDayIndex.h"

#include <QSet>

namespace {

// A results panel that keeps what the search told it.
class RecordingPanel : public NBSearchPanel
{
public:
    QString shownPageGuid() const override { return shownPage; }
    void clearFindResults() override { ++clearedMarks; }
    void setSearchSort(int32_t value) override { sort = value; }
    void setTextSearch(bool value) override { textSearch = value; }
    // Only the results and the end mark are reset here. The percentage and the sort keep their
    // last values, so they can still stem from an earlier search.
    void searchWillStart() override
    {
        ++starts;
        results.clear();
        ended = false;
    }
    void setSearchScope(int32_t value) override { scope = value; }
    void newResultsAvailable(const QList<NBFoundPage> &found) override { results += found; }
    void updateStatus(float percent) override { lastPercent = percent; }
    void searchDidEnd() override { ended = true; }
    void setSearchController(NBSearchController *search) override { connected = search; }

    // Several records may name the same page; the set folds them into one, so tests that care
    // about the number of records look at the results themselves.
    QSet<QString> pagesFound() const
    {
        QSet<QString> pages;
        for (const NBFoundPage &record : results)
            pages.insert(record.value(QStringLiteral("guid")).toString());
        return pages;
    }

    QString shownPage;
    int clearedMarks = 0;
    int32_t sort = -1;
    bool textSearch = false;
    int starts = 0;
    int32_t scope = -1;
    QList<NBFoundPage> results;
    float lastPercent = -1;
    bool ended = false;
    NBSearchController *connected = nullptr;
};

} // namespace

// Two notebooks: "Home" with two sections ("Garden": pages Spring and
// Summer; "Kitchen": page Soup) and "Work" with one page, each page with
// text notes, some about beans.
class NBSearchControllerTest : public SearchTest
{
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        home = notebookNamed(QStringLiteral("Home"));
        work = notebookNamed(QStringLiteral("Work"));
        ASSERT_TRUE(home && work);
        garden = firstSection(*home);
        garden->setName(QStringLiteral("Garden"));
        spring = firstPage(*home);
        summer = garden->createPage(QString(), QStringLiteral("Summer"), true);
        kitchen = home->createSection(QString(), QStringLiteral("Kitchen"));
        soup = kitchen->createPage(QString(), QStringLiteral("Soup"), true);
        office = firstPage(*work);
        // Three pages hold the word "beans": Spring, Soup and Office. Summer has none, and the
        // expected sets below rest on that.
        addText(*spring, QStringLiteral("sow the beans"));
        addText(*spring, QStringLiteral("rake the soil"));
        addText(*summer, QStringLiteral("water daily"));
        addText(*soup, QStringLiteral("beans and onions"));
        addText(*office, QStringLiteral("order more beans"));
        // The narrower scopes are taken from the page shown: its notebook Home, its section
        // Garden, or Spring itself.
        panel.shownPage = spring->guid();
        // The hook is static and so shared by every search; it captures this fixture, which is why
        // TearDown clears it before the fixture goes.
        NBSearchController::setEventPeek([this] { return eventWaiting; });
    }
    void TearDown() override
    {
        NBSearchController::setEventPeek({});
        SearchTest::TearDown();
    }

    void attach(NBSearchController &search)
    {
        search.setSearchPaneController(&panel);
        // The panel's side of the link is set by hand, so finding it null after a search shows
        // that the search cleared it.
        panel.connected = &search;
    }

    // Runs the search's queued passes until it ends (or stops queueing).
    void runToEnd(NBSearchController &search)
    {
        // The turn limit keeps a search that makes no progress from hanging the tests; callers see
        // such a case from the status, which is then still running.
        for (int turn = 0; turn < 1000 && search.status() == NBSearchController::kRunning; ++turn)
            QCoreApplication::processEvents();
    }

    QSet<QString> found(int32_t scope, const QString &string)
    {
        NBSearchController search;
        search.setString(string);
        search.setWholeWords(true);
        search.setIgnoreCase(true);
        search.setSearchScope(scope);
        attach(search);
        search.start();
        runToEnd(search);
        // These checks run for each scope and string tried, so a search that finds nothing must
        // also stop, report 100 percent and release the panel.
        EXPECT_EQ(search.status(), NBSearchController::kStopped);
        EXPECT_TRUE(panel.ended);
        EXPECT_EQ(panel.lastPercent, 100.0f);
        EXPECT_EQ(panel.connected, nullptr);
        return panel.pagesFound();
    }

    RecordingPanel panel;
    bool eventWaiting = false;
    std::shared_ptr<NBNotebook> home, work;
    std::shared_ptr<NBSection> garden, kitchen;
    std::shared_ptr<NBPage> spring, summer, soup, office;
};

TEST_F(NBSearchControllerTest, ScopesLimitThePagesFound)
{
    struct Case {
        int32_t scope;
        QSet<QString> pages;
    };
    // Scope 0 covers both notebooks, 1 the notebook shown, 2 its section and 3 the page alone.
    // Scopes 2 and 3 give the same set here because Summer has no beans.
    const Case cases[] = {
        {0, {spring->guid(), soup->guid(), office->guid()}},
        {1, {spring->guid(), soup->guid()}},
        {2, {spring->guid()}},
        {3, {spring->guid()}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.scope);
        EXPECT_EQ(found(test.scope, QStringLiteral("beans")), test.pages);
        EXPECT_EQ(panel.scope, test.scope);
        EXPECT_TRUE(panel.textSearch);
    }
    // Moving to Summer tells the two apart: Spring still lies in the same section, yet a search of
    // the page finds nothing.
    panel.shownPage = summer->guid();
    EXPECT_TRUE(found(3, QStringLiteral("beans")).isEmpty()) << "the page shown holds none";
    EXPECT_EQ(found(0, QStringLiteral("nothing")), QSet<QString>{}) << "a fruitless search ends all the same";
}

// A notebook opened from its file is searched whole: pages not used since
// it opened are read for the search and found.
TEST_F(NBSearchControllerTest, PagesNotUsedSinceOpeningAreSearched)
{
    // The elements are stored and the idle work done before saving, so the file is complete when
    // the notebook is closed and read again.
    StoreEveryElement(*home);
    runIdle();
    manager.saveNotebook(home.get());
    const QString path = home->notebookPath();
    manager.closeNotebook(home.get(), false);
    home = manager.openNotebook(path, kNotebookTypeUser, true);
    ASSERT_TRUE(home);
    int unread = 0;
    for (const std::shared_ptr<NBElement> &section : home->children())
        for (const std::shared_ptr<NBElement> &page : section->children())
            unread += page->childrenPending() ? 1 : 0;
    // Spring, Summer and Soup all still have their contents unread, which makes sure the search
    // has to read them itself.
    EXPECT_EQ(unread, 3);
    // The old page objects serve only for their guids, which are the same after reopening.
    EXPECT_EQ(found(0, QStringLiteral("beans")), (QSet<QString>{spring->guid(), soup->guid(), office->guid()}));
}

// Pages in range are found by their date alone, one record a page, their
// zidir not visited.
TEST_F(NBSearchControllerTest, DateRangeAloneFindsPagesByTheirDate)
{
    const QDateTime inRange(QDate(2024, 5, 10), QTime(12, 0));
    const QDateTime outside(QDate(2023, 1, 1), QTime(12, 0));
    for (const auto &page : {spring, soup})
        page->setPageTime(uint64_t(inRange.toSecsSinceEpoch()));
    for (const auto &page : {summer, office})
        page->setPageTime(uint64_t(outside.toSecsSinceEpoch()));
    NBSearchController search;
    // No string or tag is set, so the dates are the sole condition.
    search.setUseDates(true);
    search.setStartDate(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    search.setEndDate(QDateTime(QDate(2024, 5, 31), QTime(0, 0)));
    attach(search);
    search.start();
    runToEnd(search);
    EXPECT_EQ(panel.sort, 0) << "sorted by page date";
    // Spring has two notes and Soup one, but each page gives a single record, so the count is 2
    // and not 3.
    ASSERT_EQ(panel.results.size(), 2);
    EXPECT_EQ(panel.pagesFound(), (QSet<QString>{spring->guid(), soup->guid()}));
    for (const NBFoundPage &record : panel.results)
        EXPECT_FALSE(record.contains(QStringLiteral("text_note"))) << "found by date, not by a note";
    EXPECT_EQ(panel.lastPercent, 100.0f);
}

TEST_F(NBSearchControllerTest, LockedSectionsAreNeitherCountedNorVisited)
{
    kitchen->setUserLocked(true);
    // The state is filled in by hand so that the count can be checked without running a search.
    NBSearchState state;
    state.currentNotebook = home->guid();
    state.searchScope = 1;
    CountSearchItems(state);
    // With just the notes added in SetUp this is 2 pages plus 2 notes of Spring and 1 of Summer,
    // so 5. Soup and its note are left out.
    EXPECT_EQ(state.itemsToSearch, 2u + spring->notes().size() + summer->notes().size())
        << "the two pages of Garden and their zidir";
    EXPECT_EQ(_CountOneSection(*kitchen), 0u);
    EXPECT_EQ(found(1, QStringLiteral("beans")), QSet<QString>{spring->guid()});
}

// The help notebook answers text searches, never tag or bookmark lists.
TEST_F(NBSearchControllerTest, HelpNotebookIsSearchedForTextOnly)
{
    work->setNotebookType(kNotebookTypeHelp);
    const QString tag = QStringLiteral("11111111-2222-4333-8444-555555555509");
    // Tagging the notes of Office makes them a match for a search for any tag, so their absence
    // below is due to the notebook's type.
    for (const auto &note : office->notes())
        note->setTagGuid(tag);
    EXPECT_TRUE(found(0, QStringLiteral("beans")).contains(office->guid()));

    NBSearchController tags;
    tags.setSearchTags(true);
    attach(tags);
    tags.start();
    runToEnd(tags);
    EXPECT_FALSE(panel.pagesFound().contains(office->guid()));
    NBSearchState state;
    state.searchTags = true;
    // The count leaves the notebook out as well; items counted but not visited would keep the
    // percentage from adding up.
    EXPECT_EQ(_CountSingleNotebook(state, *work), 0u);
}

TEST_F(NBSearchControllerTest, OneTagTurnsAnyTagOff)
{
    const QString wanted = QStringLiteral("11111111-2222-4333-8444-555555555511");
    const QString other = QStringLiteral("11111111-2222-4333-8444-555555555512");
    soup->notes().front()->setTagGuid(wanted);
    office->notes().front()->setTagGuid(other);
    NBSearchController search;
    search.setSearchTags(true);
    search.setTagGuid(wanted);
    attach(search);
    search.start();
    // Both flags are set when the search is configured, yet once it has started the single tag has
    // replaced the wider condition.
    EXPECT_FALSE(search.searchTags());
    EXPECT_FALSE(search.state().searchTags);
    runToEnd(search);
    // With any tag still in force the note in Office would have made a second record.
    ASSERT_EQ(panel.results.size(), 1);
    EXPECT_EQ(panel.results.front().value(QStringLiteral("guid")).toString(), soup->guid());
    EXPECT_EQ(panel.results.front().value(QStringLiteral("tag")).toString(), wanted);
}

TEST_F(NBSearchControllerTest, VanishedPageEndsAPageSearchAtOnce)
{
    // No page has this guid, so a search of the page shown has nothing to visit; found() still
    // checks that it ends in the usual way.
    panel.shownPage = QStringLiteral("00000000-0000-4000-8000-0000000000ff");
    EXPECT_TRUE(found(3, QStringLiteral("beans")).isEmpty());
}

TEST_F(NBSearchControllerTest, WideningTheScopeRestartsNarrowingDoesNot)
{
    NBSearchController search;
    search.setString(QStringLiteral("beans"));
    search.setSearchScope(2);
    attach(search);
    search.start();
    runToEnd(search);
    ASSERT_EQ(panel.starts, 1);

    // The first search let go of the panel at its end, so it is attached again before the scope
    // changes.
    attach(search);
    search.setSearchScope(3);
    EXPECT_EQ(panel.starts, 1) << "a narrower scope is the panel's to filter";
    search.setSearchScope(0);
    // Going from 2 to 3 stays within what the panel already holds, so starts remains 1. Going from
    // 3 to 0 needs pages not yet searched and makes it 2.
    EXPECT_EQ(panel.starts, 2);
    runToEnd(search);
    EXPECT_EQ(panel.pagesFound(), (QSet<QString>{spring->guid(), soup->guid(), office->guid()}));
}

TEST_F(NBSearchControllerTest, StartingTwiceOrWithoutPanelIsRefused)
{
    NBSearchController orphan;
    orphan.start();
    // Without a panel start() only logs the reason; the search does not enter the running state.
    EXPECT_EQ(orphan.status(), NBSearchController::kStopped);
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("No search controller set")));

    NBSearchController search;
    attach(search);
    search.setString(QStringLiteral("beans"));
    search.start();
    // No events are processed between the two calls, so the first search is still running when the
    // second start is refused.
    search.start();
    EXPECT_EQ(panel.starts, 1);
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Search has already been started")));
    platform::Center().postNotification(QStringLiteral("hfquilo.stopSearch"));
    // The stop takes effect while the notice is being posted, again without a turn of the event
    // loop, and the panel is told of the end.
    EXPECT_EQ(search.status(), NBSearchController::kStopped);
    EXPECT_TRUE(panel.ended);
}

// With events waiting a pass stops once its work is spent and queues the
// next; without, the passes go on until the search ends.
TEST_F(NBSearchControllerTest, PassStopsAtItsWorkLimitWhileEventsWait)
{
    // The extra notes give the search more items than one pass may handle, so that the limit is
    // reached before the end.
    for (int index = 0; index < 60; ++index)
        addText(*summer, QStringLiteral("filler note %1").arg(index));
    eventWaiting = true;
    NBSearchController search;
    search.setString(QStringLiteral("beans"));
    attach(search);
    search.start();
    // The pass is called directly and not through the event loop, so exactly one has run when the
    // state is examined.
    search.continueSearch();
    ASSERT_EQ(search.status(), NBSearchController::kRunning);
    const NBSearchState &state = search.state();
    // The pass ends after its work has gone past the limit, so the counter stands above it and not
    // at it.
    EXPECT_GT(state.throttle, kSearchPassWork);
    EXPECT_LT(state.itemsSearched, state.itemsToSearch);
    // The notebook reached is kept in the state, so the next pass can go on from there.
    EXPECT_FALSE(state.currentNotebook.isEmpty());
    EXPECT_GT(panel.lastPercent, 0.0f);
    EXPECT_LT(panel.lastPercent, 100.0f);

    eventWaiting = false;
    // With the flag down a single call goes past the limit and finishes the search, still finding
    // the pages from both passes.
    search.continueSearch();
    EXPECT_EQ(search.status(), NBSearchController::kStopped);
    EXPECT_EQ(panel.pagesFound(), (QSet<QString>{spring->guid(), soup->guid(), office->guid()}));
}
