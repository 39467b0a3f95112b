#include "PageViewFixture.h"
#include "TextNoteViewFixture.h"

#include "LBEngineTextServices.h"
#include "Model/NBLumaretDocument.h"

#include <QLocale>

namespace NBPageViewBackgroundTests {

namespace {

// Records which background work starts, for which document; its word count
// reports the length of its range as both counts.
class RecordingServices : public LBEngineTextServices
{
public:
    RecordingServices() { SetLBTextServices(this); }
    ~RecordingServices() override { SetLBTextServices(nullptr); }

    void restartLinkScan(LBDocument *document) override { started.append({QStringLiteral("links"), document}); }
    void startBackgroundSpellCheck(LBDocument *document) override
    {
        started.append({QStringLiteral("spelling"), document});
    }
    void clearSpelling(LBDocument *document) override { cleared.append(document); }
    std::unique_ptr<LBBackgroundOperation> wordCountOperation(LBDocument *document, int32_t start, int32_t end,
                                                              QObject *, std::function<void(const QVariantMap &)> report) override
    {
        started.append({QStringLiteral("count"), document});
        return std::make_unique<Count>(document, end - start, std::move(report));
    }

    QStringList kinds() const
    {
        QStringList names;
        for (const auto &[kind, document] : started)
            names.append(kind);
        return names;
    }

    QList<std::pair<QString, LBDocument *>> started;
    QList<LBDocument *> cleared;

private:
    class Count : public LBBackgroundOperation
    {
    public:
        Count(LBDocument *document, int32_t length, std::function<void(const QVariantMap &)> report)
            : LBBackgroundOperation(LBOperationKind::WordCount, document->lumaretDoc(), QStringLiteral("count")),
              m_length(length),
              m_report(std::move(report))
        {
        }
        void deliver(LBDocument *) override
        {
            m_report({{QStringLiteral("character"), m_length}, {QStringLiteral("word"), m_length}});
        }

    protected:
        bool scan(const LumaretDoc *) override { return true; }

    private:
        int32_t m_length;
        std::function<void(const QVariantMap &)> m_report;
    };
};

class PageBackgroundTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<FocusedPageViewTest>::SetUp();
        NBPrefController &preferences = TestPreferences();
        preferences.setSmartLinks(true);
        preferences.setCheckSpelling(true);
        preferences.setShowWordCount(true);
    }
    void TearDown() override
    {
        pageView->stopBackgroundTasks();
        WithTextNoteViews<FocusedPageViewTest>::TearDown();
    }

    RecordingServices services;
};

} // namespace

// Typing in a note starts its link scan, spell check and word count; a
// title, a locked note, a note on a locked page and a blocked page view
// start nothing.
TEST_F(PageBackgroundTest, WorkStartsOnlyForAnUnlockedTextNote)
{
    enum class Kind { Text, Title, LockedNote, LockedPage, Blocked };
    struct Case {
        Kind kind;
        QStringList started;
    };
    const QStringList all{QStringLiteral("links"), QStringLiteral("spelling"), QStringLiteral("count")};
    const Case cases[] = {
        {Kind::Text, all}, {Kind::Title, {}}, {Kind::LockedNote, {}}, {Kind::LockedPage, {}}, {Kind::Blocked, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        const std::shared_ptr<NBNote> note = c.kind == Kind::Title ? page->createNote(QString(), kNoteTypeTitle)
                                                                    : addTextNote({50, 60, 200, 16}, QStringLiteral("a b"));
        reloadPage();
        pageView->setFocus(Qt::OtherFocusReason);
        pageView->setBlockBackground(c.kind == Kind::Blocked);
        ASSERT_TRUE(viewOf(note));
        viewOf(note)->becomeFirstResponder(0);
        ASSERT_EQ(pageView->typingNote(), note);
        note->setLocked(c.kind == Kind::LockedNote);
        page->setLocked(c.kind == Kind::LockedPage);
        services.started.clear();
        pageView->startBackgroundTasks();
        EXPECT_EQ(services.kinds(), c.started);
        if (!c.started.isEmpty())
            EXPECT_EQ(services.started.front().second, static_cast<NBTextNote *>(note.get())->document());
        pageView->stopBackgroundTasks();
        pageView->setBlockBackground(false);
        page->setLocked(false);
        note->setLocked(false);
        pageView->setFocus(Qt::OtherFocusReason);
        page->deleteNote(note);
    }
}

// An edit stops the work before the text changes and starts it once typing
// pauses, however many edits came first; the count comes back to the status
// bar as its text.
TEST_F(PageBackgroundTest, AnEditRestartsTheWorkAfterAPauseAndTheCountReachesTheStatusBar)
{
    const auto note = addTextNote({50, 60, 200, 16}, QStringLiteral("abc"));
    showFocused(page);
    viewOf(note)->becomeFirstResponder(0);
    ASSERT_EQ(pageView->typingNote(), note);
    NoticeRecorder counts(QStringLiteral("hfquilo.wordCount"));
    services.started.clear();
    NBLumaretDocument &document = documentOf(note);
    for (int edit = 0; edit < 3; ++edit) {
        document.documentWillChange();
        EXPECT_TRUE(services.started.isEmpty());
        document.documentDidChange();
        EXPECT_TRUE(services.started.isEmpty()) << "started before the pause, edit " << edit;
        EXPECT_TRUE(pageView->backgroundTasksScheduled());
        QApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services.started.isEmpty(); }, 2000));
    EXPECT_EQ(services.kinds(), (QStringList{QStringLiteral("links"), QStringLiteral("spelling"), QStringLiteral("count")}));
    EXPECT_FALSE(pageView->backgroundTasksScheduled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counts.notices.isEmpty(); }, 2000));
    EXPECT_EQ(counts.notices.last().object, static_cast<void *>(owner.notebookWindow()));
    EXPECT_TRUE(counts.notices.last().userInfo.value(QStringLiteral("count")).toString().endsWith(QStringLiteral(" words")));

    // Without a note typed the report is dropped.
    pageView->setFocus(Qt::OtherFocusReason);
    counts.notices.clear();
    pageView->updateWordCount({{QStringLiteral("character"), 3}, {QStringLiteral("word"), 1}});
    EXPECT_TRUE(counts.notices.isEmpty());
}

// Work put off until a pause never starts once it was stopped meanwhile, as
// when the note loses the focus or is saved right after a key.
TEST_F(PageBackgroundTest, StoppingDropsTheWorkWaitingForAPause)
{
    const auto note = addTextNote({50, 60, 200, 16}, QStringLiteral("abc"));
    showFocused(page);
    viewOf(note)->becomeFirstResponder(0);
    NBLumaretDocument &document = documentOf(note);
    document.documentWillChange();
    document.documentDidChange();
    ASSERT_TRUE(pageView->backgroundTasksScheduled());
    services.started.clear();
    pageView->stopBackgroundTasks();
    EXPECT_FALSE(pageView->backgroundTasksScheduled());
    QTest::qWait(1000);
    EXPECT_TRUE(services.started.isEmpty()) << services.kinds().join(u' ').toStdString();
}

// The spelling marks of every other text note go when a note is typed in;
// all of them when the page view takes the focus.
TEST_F(PageBackgroundTest, SpellingMarksStayOnlyWithTheNoteTyped)
{
    const auto first = addTextNote({50, 60, 200, 16}, QStringLiteral("one"));
    const auto second = addTextNote({50, 160, 200, 16}, QStringLiteral("two"));
    showFocused(page);
    services.cleared.clear();
    viewOf(first)->becomeFirstResponder(0);
    EXPECT_EQ(services.cleared, QList<LBDocument *>{static_cast<LBDocument *>(&documentOf(second))});
    services.cleared.clear();
    pageView->clearSpellingExcept(nullptr);
    EXPECT_EQ(services.cleared.size(), 2);
}

// A note's text on the page does its background work on the page view's
// queue; found text shows as find marks until they are cleared.
TEST_F(PageBackgroundTest, TheNotesWorkRunsOnThePageViewsQueueAndItsFindsShow)
{
    const auto note = addTextNote({50, 60, 200, 16}, QStringLiteral("abc abc"));
    showFocused(page);
    NBLumaretDocument &document = documentOf(note);
    EXPECT_EQ(document.operationQueue(), pageView->operationQueue());

    EXPECT_FALSE(pageView->findResultsShowing());
    document.recordFoundText(0, 3);
    EXPECT_TRUE(pageView->findResultsShowing());
    pageView->clearFindResults();
    EXPECT_FALSE(pageView->findResultsShowing());
}

// Installing the table sheet's note: nothing starts meanwhile, the work
// starts again afterwards.
TEST_F(PageBackgroundTest, TheTableNoteIsInstalledWithTheWorkBlocked)
{
    const auto note = addTextNote({50, 60, 200, 16}, QStringLiteral("abc"));
    showFocused(page);
    viewOf(note)->becomeFirstResponder(0);
    services.started.clear();
    bool blockedMeanwhile = false;
    pageView->installTableNote([&] {
        blockedMeanwhile = pageView->blockBackground();
        pageView->startBackgroundTasks();
        EXPECT_TRUE(services.started.isEmpty());
    });
    EXPECT_TRUE(blockedMeanwhile);
    EXPECT_FALSE(pageView->blockBackground());
    EXPECT_EQ(services.kinds(), (QStringList{QStringLiteral("links"), QStringLiteral("spelling"), QStringLiteral("count")}));
}

TEST(WordCountText, SingularsPluralsAndGroupedDigits)
{
    struct Case {
        int64_t characters;
        int64_t words;
        const char *locale;
        QString text;
    };
    const Case cases[] = {
        {0, 0, "en_US", QStringLiteral("0 chars \u2014 0 words")},
        {1, 1, "en_US", QStringLiteral("1 char \u2014 1 word")},
        {1234, 1234, "en_US", QStringLiteral("1,234 chars \u2014 1,234 words")},
        {1, 2, "de_DE", QStringLiteral("1 char \u2014 2 words")},
        {1234, 1, "de_DE", QStringLiteral("1.234 chars \u2014 1 word")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordCountText(c.characters, c.words, QLocale(QString::fromLatin1(c.locale))), c.text) << c.locale;
}

} // namespace NBPageViewBackgroundTests
