/*
 * Tests moving between pages, from the bare history list up to windows with locked sections.
 * NBPageHistory is first tried alone, with a function passed to step() that says which entries can
 * still be reached. Then windows feed it through selectPage and walk it through navigate, where 0
 * goes back and 1 goes forward. The last group covers sections with a password, where the host
 * records the questions and the test gives the answers.
 */
#include "WindowControllerFixture.h"

#include <QFile>

namespace {

using Entry = NBPageHistory::Entry;

// Reduces the history to its page GUIDs, oldest first, so that a whole history can be compared at
// once.
QStringList Guids(const NBPageHistory &history)
{
    QStringList guids;
    for (const Entry &entry : history.entries())
        guids.append(entry.guid);
    return guids;
}

} // namespace

TEST(NBPageHistory, VisitsDropTheForwardEntriesAndRepeatsAreOne)
{
    NBPageHistory history;
    const auto live = [](const Entry &) { return true; };
    // The second B follows the first directly and adds nothing, so four visits leave three
    // entries.
    for (const char *page : {"A", "B", "B", "C"})
        history.recordVisit({QLatin1String(page), QStringLiteral("N")});
    EXPECT_EQ(Guids(history), (QStringList{"A", "B", "C"}));
    // From C the first step lands on B and the second on A. A third finds nothing, returns no
    // entry and leaves the position at 0.
    ASSERT_TRUE(history.step(true, live));
    ASSERT_EQ(history.step(true, live)->guid, QStringLiteral("A"));
    EXPECT_FALSE(history.canGoBack());
    EXPECT_FALSE(history.step(true, live));
    EXPECT_EQ(history.position(), 0);

    // The visit is made while standing on A, so B and C, which lay ahead, are replaced by D.
    history.recordVisit({QStringLiteral("D"), QStringLiteral("N")});
    EXPECT_EQ(Guids(history), (QStringList{"A", "D"}));
    EXPECT_EQ(history.position(), 1);
    EXPECT_FALSE(history.canGoForward());
}

TEST(NBPageHistory, StepsDropTheEntriesOfNotebooksThatAreGone)
{
    struct Case {
        const char *name;
        bool back;
        QStringList gone;       // notebooks that can't be found
        const char *landsOn;    // none: stays
        QStringList remaining;
    };
    // Each history is A in X, B in Y, C in Z. Going back from C with Y gone removes B and lands on
    // A. With X and Y gone both entries go, the step returns nothing and C stays current.
    const Case cases[] = {
        {"back over one", true, {"Y"}, "A", {"A", "C"}},
        {"back over all", true, {"X", "Y"}, nullptr, {"C"}},
        {"forward over one", false, {"Y"}, "C", {"A", "C"}},
        {"forward over all", false, {"Y", "Z"}, nullptr, {"A"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        NBPageHistory history;
        history.recordVisit({QStringLiteral("A"), QStringLiteral("X")});
        history.recordVisit({QStringLiteral("B"), QStringLiteral("Y")});
        history.recordVisit({QStringLiteral("C"), QStringLiteral("Z")});
        // The recording ends on C, so the forward cases first walk back to A.
        if (!test.back) {
            history.step(true, [](const Entry &) { return true; });
            history.step(true, [](const Entry &) { return true; });
        }
        const std::optional<Entry> landed =
            history.step(test.back, [&](const Entry &entry) { return !test.gone.contains(entry.notebook); });
        EXPECT_EQ(landed ? landed->guid : QString(), test.landsOn ? QLatin1String(test.landsOn) : QString());
        EXPECT_EQ(Guids(history), test.remaining);
        // The position has to move along when entries before it are dropped: in "back over all" it
        // starts at 2 and must be 0 once only C is left.
        const QString current = history.entries().at(size_t(history.position())).guid;
        EXPECT_EQ(current, test.landsOn ? QLatin1String(test.landsOn) : test.remaining.value(0));
    }
}

TEST_F(WindowControllerTest, BackTwiceThenAVisitDropsTheForwardPages)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("History"), {4});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    const auto page = [&](size_t index) { return pageAt(*notebook, 0, index); };
    ASSERT_EQ(controller->shownPageGuid(), page(0)->guid());
    manager.selectPage(page(1));
    manager.selectPage(page(2));
    // Pages 0, 1, 2 were visited. Two steps back show 0 and one forward shows 1, so the visit to 3
    // below drops page 2 and leaves 0, 1, 3.
    controller->navigate(0);
    controller->navigate(0);
    EXPECT_EQ(controller->shownPageGuid(), page(0)->guid());
    controller->navigate(1);
    EXPECT_EQ(controller->shownPageGuid(), page(1)->guid());

    manager.selectPage(page(3));
    EXPECT_EQ(Guids(controller->windowHistory()), (QStringList{page(0)->guid(), page(1)->guid(), page(3)->guid()}));
    EXPECT_FALSE(controller->windowHistory().canGoForward());
    // Steps of the history are not visits of their own.
    controller->navigate(0);
    EXPECT_EQ(controller->windowHistory().entries().size(), 3u);
}

TEST_F(WindowControllerTest, BackOverAClosedNotebookThatCannotBeFoundDropsItsEntry)
{
    // With this preference on, the windows record into the host's one history, so going back in
    // one window can lead to another notebook.
    TestPreferences().setGlobalNav(true);
    std::shared_ptr<NBNotebook> first = makeNotebookWithPages(QStringLiteral("First"), {1});
    std::shared_ptr<NBNotebook> gone = makeNotebookWithPages(QStringLiteral("Gone"), {1});
    std::shared_ptr<NBNotebook> last = makeNotebookWithPages(QStringLiteral("Last"), {1});
    ASSERT_TRUE(first && gone && last);
    show(*first);
    NBWindowController *goneWindow = show(*gone);
    NBWindowController *lastWindow = show(*last);
    EXPECT_EQ(host.history.entries().size(), 3u);

    const QString gonePath = gone->notebookPath();
    goneWindow->close();
    // The test's own reference must go and the file with it; otherwise the notebook could still be
    // found or opened again.
    gone.reset();
    ASSERT_TRUE(QFile::remove(gonePath));

    lastWindow->navigate(0);
    // One step back from the last notebook passes over the removed entry and lands on the first,
    // whose own window shows the page.
    EXPECT_EQ(Guids(host.history), (QStringList{pageAt(*first, 0, 0)->guid(), pageAt(*last, 0, 0)->guid()}));
    EXPECT_EQ(host.history.position(), 0);
    EXPECT_EQ(controllers.first()->shownPageGuid(), pageAt(*first, 0, 0)->guid());
    TestPreferences().setGlobalNav(false);
}

TEST_F(WindowControllerTest, AdjacentPagesWrapRoundTheSectionOrTheNotebook)
{
    struct Case {
        const char *name;
        std::vector<int> sections;
        std::pair<size_t, size_t> from;
        bool next;
        std::pair<size_t, size_t> to;
    };
    // Positions are pairs of section and page, both from 0. A lone section wraps onto itself,
    // while with several the step crosses into the neighbour: back from (0, 0) in sections of 2
    // and 3 pages lands on (1, 2), the notebook's last page.
    const Case cases[] = {
        {"next in the section", {3}, {0, 0}, true, {0, 1}},
        {"one section, past the last", {3}, {0, 2}, true, {0, 0}},
        {"one section, before the first", {3}, {0, 0}, false, {0, 2}},
        {"on to the next section", {2, 2}, {0, 1}, true, {1, 0}},
        {"last section round to the first", {2, 2}, {1, 1}, true, {0, 0}},
        {"first section back to the last", {2, 3}, {0, 0}, false, {1, 2}},
    };
    int made = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The counter gives each notebook its own name, Wrap0, Wrap1 and so on, as all of them are
        // made within one test.
        std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Wrap%1").arg(made++), test.sections);
        ASSERT_TRUE(notebook);
        NBWindowController *controller = show(*notebook);
        manager.selectPage(pageAt(*notebook, test.from.first, test.from.second));
        controller->moveToAdjacentPage(test.next);
        EXPECT_EQ(controller->shownPageGuid(), pageAt(*notebook, test.to.first, test.to.second)->guid());
    }
}

TEST_F(WindowControllerTest, AdjacentSectionsGoRoundToTheirFirstPages)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Sections"), {2, 2, 2});
    ASSERT_TRUE(notebook);
    NBWindowController *controller = show(*notebook);
    // Starts on the second page of the last section, so both steps must wrap, and both must land
    // on a first page and not on the page last shown there.
    manager.selectPage(pageAt(*notebook, 2, 1));
    controller->moveToAdjacentSection(true);
    EXPECT_EQ(controller->shownPageGuid(), pageAt(*notebook, 0, 0)->guid());
    controller->moveToAdjacentSection(false);
    EXPECT_EQ(controller->shownPageGuid(), pageAt(*notebook, 2, 0)->guid());
}

// Sets up a notebook whose second section has a password and two pages. Each of these pages has
// one note, so the number of note views tells whether the content is shown: 1 when unlocked, 0
// when locked.
class WindowPasswordTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        WindowControllerTest::SetUp();
        SetNoteViewMaker(&maker);
        notebook = makeNotebookWithPages(QStringLiteral("Secret"), {1, 2});
        ASSERT_TRUE(notebook);
        secret = std::dynamic_pointer_cast<NBSection>(notebook->children().at(1));
        // The section is given the hash of the password, not its text, and before the window is
        // made.
        secret->setPassword(*HashPassword(QStringLiteral("open sesame")));
        for (size_t index = 0; index < 2; ++index)
            pageAt(*notebook, 1, index)->createNote(QString(), kNoteTypeText)->setFrame(QRectF(20, 20, 200, 80));
        controller = show(*notebook);
    }
    void TearDown() override
    {
        // The maker is a member of this object, so it is unregistered before the object goes.
        SetNoteViewMaker(nullptr);
        WindowControllerTest::TearDown();
    }
    // Shows the page and lets the page view's question come.
    void visit(size_t page)
    {
        manager.selectPage(pageAt(*notebook, 1, page));
        runIdle();
    }
    int noteViews() const { return int(controller->pageView()->findChildren<NBNoteView *>().size()); }

    BoxNoteViewMaker maker;
    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBSection> secret;
    NBWindowController *controller = nullptr;
};

TEST_F(WindowPasswordTest, ASectionAsksForItsPasswordOnce)
{
    visit(0);
    EXPECT_EQ(noteViews(), 0);
    // The question names the section and not the page, so one answer serves both pages.
    ASSERT_EQ(host.questions, QStringList{secret->guid()});
    // Showing the page again while the question is open asks nothing more.
    controller->reloadPage(QString(), true);
    runIdle();
    EXPECT_EQ(host.questions.size(), 1);

    host.answer(QStringLiteral("open sesame"));
    EXPECT_TRUE(secret->passwordUnlocked());
    EXPECT_EQ(noteViews(), 1);
    // The unlocking holds for the whole section: neither its other page nor a return to the first
    // asks again.
    visit(1);
    visit(0);
    EXPECT_EQ(host.questions.size(), 1);
    EXPECT_EQ(noteViews(), 1);
}

TEST_F(WindowPasswordTest, AWrongPasswordShowsNothingOfTheSection)
{
    visit(0);
    ASSERT_EQ(host.questions.size(), 1);
    host.answer(QStringLiteral("open says me"));
    runIdle();
    EXPECT_FALSE(secret->passwordUnlocked());
    EXPECT_EQ(noteViews(), 0);
    // The page stays selected after a wrong answer; only its notes are withheld.
    EXPECT_EQ(controller->shownPageGuid(), pageAt(*notebook, 1, 0)->guid());
}

TEST_F(WindowPasswordTest, LeavingTheWindowLocksTheSectionAgainWhenThePreferenceAsks)
{
    TestPreferences().setLockOnDeparture(true);
    visit(0);
    host.answer(QStringLiteral("open sesame"));
    ASSERT_EQ(noteViews(), 1);

    // The window stops being the active one.
    QEvent deactivated(QEvent::ActivationChange);
    QApplication::sendEvent(controller->window(), &deactivated);
    // Views passed to deleteLater remain children of the page view until the deletion runs, and
    // noteViews() would still count them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(secret->passwordUnlocked());
    EXPECT_EQ(noteViews(), 0);

    // Back in the window, the password is asked for again.
    QApplication::setActiveWindow(controller->window());
    runIdle();
    // One question from the first visit and one from the return; until the second is answered, the
    // notes stay away.
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_EQ(noteViews(), 0);
    // The preferences are shared, so the setting is put back for the tests that follow.
    TestPreferences().setLockOnDeparture(false);
}
