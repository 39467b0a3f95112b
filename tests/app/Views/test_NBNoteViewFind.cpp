#include "PageViewFixture.h"

#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"

#include "ControllerFixture.h"
#include "find/find.h"

#include <QFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>

// What the note view base does for every kind without text of its own:
// finding a string in the note as a whole, importing its outside file, and
// leaving out of the page a note whose data cannot be loaded.

namespace {

// Restores the search preferences a test changes.
class SearchPreferences
{
public:
    SearchPreferences() : m_wholeWords(TestPreferences().wholeWords()), m_ignoreCase(TestPreferences().ignoreCase()) {}
    ~SearchPreferences()
    {
        TestPreferences().setWholeWords(m_wholeWords);
        TestPreferences().setIgnoreCase(m_ignoreCase);
    }
    void set(bool wholeWords, bool ignoreCase)
    {
        TestPreferences().setWholeWords(wholeWords);
        TestPreferences().setIgnoreCase(ignoreCase);
    }

private:
    bool m_wholeWords;
    bool m_ignoreCase;
};

} // namespace

using NoteViewFindTest = PageViewTest;

// A link note is found by its title, or failing that by its address (never
// an internal one), with the search preferences' options; a string with
// straight quotes also finds typographic ones. A match selects the note
// alone and brings it into view, and leaves the engine's find set up.
TEST_F(NoteViewFindTest, TheBaseFindsTheNoteAsAWhole)
{
    SearchPreferences preferences;
    const struct {
        const char *name;
        QString title;
        QString address;
        QString find;
        bool wholeWords;
        bool ignoreCase;
        bool matches;
    } cases[] = {
        {"plain", QStringLiteral("Quarterly report"), QString(), QStringLiteral("report"), false, false, true},
        {"typographic quotes", QStringLiteral("the \u201Cdraft\u201D plan"), QString(), QStringLiteral("\"draft\""),
         false, false, true},
        {"whole words: not inside a word", QStringLiteral("concatenate"), QString(), QStringLiteral("cat"), true,
         false, false},
        {"whole words: between parentheses", QStringLiteral("(cat)"), QString(), QStringLiteral("cat"), true, false,
         true},
        {"whole words: an apostrophe joins", QStringLiteral("cat's toy"), QString(), QStringLiteral("cat"), true,
         false, false},
        {"whole words: at the end", QStringLiteral("black cat"), QString(), QStringLiteral("cat"), true, false, true},
        {"ignore case", QStringLiteral("Budget"), QString(), QStringLiteral("budget"), false, true, true},
        {"case kept", QStringLiteral("Budget"), QString(), QStringLiteral("budget"), false, false, false},
        {"no match", QStringLiteral("Budget"), QString(), QStringLiteral("salary"), false, true, false},
        {"the address unescaped", QStringLiteral("Site"), QStringLiteral("https://example.com/a%20b"),
         QStringLiteral("a b"), false, false, true},
        {"never an internal address", QStringLiteral("Minutes"), QStringLiteral("hfquilo://4D1B=Work"),
         QStringLiteral("Work"), false, false, false},
    };
    page->setSize(QSizeF(600, 2000));
    std::vector<std::shared_ptr<NBLinkNote>> notes;
    double y = 1500;
    for (const auto &c : cases) {
        auto note = std::dynamic_pointer_cast<NBLinkNote>(addNote(page, QRectF(40, y, 200, 24), kNoteTypeLink));
        ASSERT_TRUE(note);
        note->setDisplayText(c.title);
        note->setUrlOnly(c.address);
        notes.push_back(note);
        y = notes.size() * 40.0;
    }
    pageView->setPage(page);
    ASSERT_EQ(scrollView.verticalScrollBar()->value(), 0);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        preferences.set(c.wholeWords, c.ignoreCase);
        NBNoteView *view = pageView->noteView(notes[i].get());
        ASSERT_TRUE(view);
        // The arguments are the text kinds'; the preferences decide.
        EXPECT_EQ(view->find(c.find, true, !c.ignoreCase), c.matches);
        EXPECT_EQ(notes[i]->isSelected(), c.matches);
        EXPECT_EQ(CurrentFindString(), c.find);
        EXPECT_EQ(CurrentFindOptions(), (c.ignoreCase ? kFindIgnoreCase : 0u) | (c.wholeWords ? kFindWholeWords : 0u));
        if (i == 0) {
            EXPECT_GT(scrollView.verticalScrollBar()->value(), 0) << "the note far down is brought into view";
        }
    }
    // Each match left its note the only one selected.
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const auto &note) { return note->isSelected(); }), 1);
}

// The import action is there while the note can import its file, and runs
// the note's import, which tells when the file has gone meanwhile.
TEST_F(NoteViewFindTest, ImportFollowsTheNote)
{
    QTemporaryDir outside;
    const QString path = outside.filePath(QStringLiteral("agenda.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("agenda");
    file.close();
    const auto linked = addNote(page, QRectF(40, 40, 64, 64), kNoteTypeFile);
    linked->setFileRef(NBFileRef::fileRefWithPath(path, *notebook, QString(), QString()));
    const auto stored = addNote(page, QRectF(140, 40, 64, 64), kNoteTypeFile);
    stored->setFileRef(NBFileRef::fileRefWithNotebook(*notebook, QString()));
    pageView->setPage(page);
    NBNoteView *linkedView = pageView->noteView(linked.get());
    NBNoteView *storedView = pageView->noteView(stored.get());
    ASSERT_TRUE(linkedView && storedView);

    EXPECT_TRUE(linkedView->validateMenuItem(QStringLiteral("import"), nullptr));
    EXPECT_FALSE(storedView->validateMenuItem(QStringLiteral("import"), nullptr));
    page->setLocked(true);
    EXPECT_FALSE(linkedView->validateMenuItem(QStringLiteral("import"), nullptr));
    page->setLocked(false);

    AlertRecorder alerts;
    BWAlertService::setSharedService(&alerts);
    const auto noAlerts = qScopeGuard([] { BWAlertService::setSharedService(nullptr); });
    ASSERT_TRUE(QFile::remove(path));
    linkedView->performAction(QStringLiteral("import"), nullptr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't import file."));
}

// A note whose data cannot be loaded, of a kind that says so, gets no view:
// the page draws the others and keeps the note, marked to be purged.
TEST_F(NoteViewFindTest, ANoteThatCannotLoadIsLeftOutOfThePage)
{
    SetNoteViewMaker(nullptr);
    const auto first = std::dynamic_pointer_cast<NBLinkNote>(addNote(page, QRectF(40, 40, 160, 40), kNoteTypeLink));
    first->setUrlOnly(QStringLiteral("https://example.com"));
    // An image note without its picture's file.
    const auto broken = addNote(page, QRectF(240, 40, 160, 120), kNoteTypeImage);
    const auto last = std::dynamic_pointer_cast<NBLinkNote>(addNote(page, QRectF(40, 200, 160, 40), kNoteTypeLink));
    last->setUrlOnly(QStringLiteral("https://example.org"));
    // A video whose file is missing: its kind shows it all the same.
    const auto video = addNote(page, QRectF(240, 200, 160, 40), kNoteTypeVideo);
    video->setFileRef(NBFileRef::fileRefWithPath(QStringLiteral("/nonexistent/clip.mov"), *notebook, QString(),
                                                 QString()));
    ASSERT_TRUE(broken->purgeIfLoadFails());
    ASSERT_FALSE(video->purgeIfLoadFails());
    ASSERT_FALSE(video->ensureDataLoaded());

    pageView->setPage(page);
    EXPECT_TRUE(pageView->noteView(first.get()));
    EXPECT_TRUE(pageView->noteView(last.get()));
    EXPECT_TRUE(pageView->noteView(video.get()));
    EXPECT_FALSE(pageView->noteView(broken.get()));
    EXPECT_EQ(canvasViews().size(), 3);
    EXPECT_EQ(page->notes().size(), 4u);
    EXPECT_TRUE(broken->purge());

    const QImage shown = picture();
    shown.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/note-view-purge.png"));
    const QRgb blank = shown.pixel(500, 400);
    // A link shows its text from the top left of its frame.
    const auto drawnIn = [&shown, blank](const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shown.pixel(x, y) != blank)
                    return true;
        return false;
    };
    EXPECT_TRUE(drawnIn(QRect(40, 40, 160, 40))) << "the first link note is drawn";
    EXPECT_TRUE(drawnIn(QRect(40, 200, 160, 40))) << "the last link note is drawn";
    EXPECT_EQ(shown.pixel(320, 100), blank) << "nothing stands for the note left out";
}
