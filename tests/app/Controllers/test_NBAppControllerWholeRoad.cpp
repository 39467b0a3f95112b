#include "Changelog.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "ProgramUnderXFixture.h"
#include "Screenshots.h"
#include "StatusBarPictures.h"
#include "TextLinks.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <memory>

// The whole road as a person takes it: the program, built as users build it,
// started with an empty configuration on an X server that xvfb-run provides,
// driven by xdotool's clicks and keys. A notebook is made, given a section and
// pages and typed into; the program quits through its menu and starts again
// onto the same page with the text intact; a kill while typing loses nothing
// committed before it. Without an X server the suite is skipped.

namespace NBAppControllerWholeRoadTests {

// Whether the picture shows text or lines: anything darker than the page.
bool HasInk(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qGray(line[x]) < 96)
                return true;
    }
    return false;
}

// The text typed into the note, and what the notebook keeps of it.
const QString kBoldWords = QStringLiteral("bold words");
const QString kFirstParagraph = QStringLiteral("The road begins here with bold words.");
const QStringList kListItems = {QStringLiteral("first item"), QStringLiteral("second item")};
const QString kCommitted = QStringLiteral("Written before the kill.");

TEST_F(WholeRoadUnderXTest, ANotebookMadeAndTypedIntoComesBackAfterAQuitAndAKill)
{
    const QString path = notebookPath(QStringLiteral("Road"));

    // A first run shows the scratchpad; a notebook is made from the menu.
    ASSERT_NO_FATAL_FAILURE(start());
    QString road = makeNotebook(path, QStringLiteral("Road"));
    ASSERT_FALSE(road.isEmpty()) << "no window of the new notebook";
    focus(road);

    // A section with two pages more, and a note typed on the last page.
    key(QStringLiteral("ctrl+shift+n"));
    key(QStringLiteral("ctrl+shift+p"));
    key(QStringLiteral("ctrl+shift+p"));
    const QRect frame = windowGeometry(road);
    const QPoint noteAt(frame.width() / 2 - 100, kPageOrigin.y() + 210);
    // The first paragraph with its bold words (the Format menu's key), then a
    // list of two items: a list character alone in its paragraph, then Tab,
    // starts a list.
    click(road, noteAt);
    type(QStringLiteral("The road begins here with "));
    key(QStringLiteral("ctrl+b"));
    type(kBoldWords);
    key(QStringLiteral("ctrl+b"));
    type(QStringLiteral("."));
    key(QStringLiteral("Return"));
    type(QStringLiteral("*"));
    key(QStringLiteral("Tab"));
    type(kListItems[0]);
    key(QStringLiteral("Return"));
    type(kListItems[1]);
    const QString typedTitle = windowTitle(road);
    ASSERT_TRUE(quitFromMenu());

    // Started again, the notebook shows the same page with the same text.
    ASSERT_NO_FATAL_FAILURE(start());
    road = waitForWindow(QStringLiteral("^Road"));
    ASSERT_FALSE(road.isEmpty()) << "the notebook was not reopened";
    EXPECT_EQ(windowTitle(road), typedTitle);
    focus(road);
    const QImage reopened = screenshot(road);
    const QRect noteArea(noteAt.x() - 40, noteAt.y() - 40, 420, 120);
    ExpectLikeReference(reopened.copy(noteArea),
                        QStringLiteral(QUILO_FIXTURES_DIR "/ui/whole_road_reopened_note.png"),
                        QStringLiteral(QUILO_TEST_OUTPUT_DIR "/whole_road_reopened_note.png"));

    // A note left and saved from the menu is committed to the file; the kill
    // comes while typing the next words.
    const QPoint laterAt(noteAt.x(), noteAt.y() + 200);
    click(road, laterAt);
    type(kCommitted);
    click(road, QPoint(laterAt.x(), laterAt.y() + 150));
    const QDateTime beforeSave = QFileInfo(path).lastModified();
    QTest::qWait(1100);
    key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(waitForCommit(path, beforeSave)) << "nothing was committed by Save";
    click(road, QPoint(laterAt.x(), laterAt.y() + 250));
    type(QStringLiteral("Words the kill may take"));
    ::kill(pid_t(program->processId()), SIGKILL);
    ASSERT_TRUE(program->state() == QProcess::NotRunning || program->waitForFinished(kWaitMilliseconds));

    ASSERT_NO_FATAL_FAILURE(start());
    road = waitForWindow(QStringLiteral("^Road"));
    ASSERT_FALSE(road.isEmpty()) << "the notebook was not reopened after the kill";
    ASSERT_TRUE(terminate());

    // The notebook as the model reads it: the new section's pages, the typed
    // note with its bold words and its list, and the note written before the
    // kill.
    TextEngine engine;
    ASSERT_TRUE(engine.started);
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, false);
    ASSERT_TRUE(notebook) << log.records().join(u'\n').toStdString();
    ASSERT_EQ(notebook->children().size(), 2u);
    const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().back());
    ASSERT_TRUE(section);
    ASSERT_EQ(section->pages().size(), 3u);
    QStringList texts;
    QString typedLumx;
    QStringList notesByPage;
    for (const std::shared_ptr<NBPage> &page : section->pages()) {
        notesByPage.append(page->name() + u':' + QString::number(page->notes().size()));
        for (const std::shared_ptr<NBNote> &note : page->notes()) {
            auto *text = dynamic_cast<NBTextNote *>(note.get());
            if (!text || note->noteType() != kNoteTypeText || !text->instantiateDocument())
                continue;
            texts.append(text->plainTextString());
            if (texts.last().startsWith(kFirstParagraph.left(10)))
                typedLumx = text->lumx();
        }
    }
    SCOPED_TRACE(notesByPage.join(u' ').toStdString());
    const QString typed = kFirstParagraph + u'\n' + kListItems.join(u'\n');
    EXPECT_TRUE(texts.contains(typed) || texts.contains(typed + u'\n')) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(kCommitted) || texts.contains(kCommitted + u'\n')) << texts.join(u'|').toStdString();
    EXPECT_TRUE(typedLumx.contains(QLatin1String("<bold>"))) << typedLumx.toStdString();
    EXPECT_TRUE(typedLumx.contains(QLatin1String("type=\"list\""))) << typedLumx.toStdString();
    manager.closeNotebook(notebook.get(), false);
}

// The first session of a new notebook: its first page, titled and typed on,
// comes back as typed after the window is closed and the notebook opened
// again, after a quit and a start, and after a kill that comes a few seconds
// after the typing stopped.
TEST_F(WholeRoadUnderXTest, TheFirstPageOfANewNotebookStaysAsTyped)
{
    const QString path = notebookPath(QStringLiteral("First"));
    const QString title = QStringLiteral("Road Trip");
    const QStringList notes = {QStringLiteral("First note on the first page"), QStringLiteral("Second note")};
    const QString afterPause = QStringLiteral(" and more");

    ASSERT_NO_FATAL_FAILURE(start());
    QString first = makeNotebook(path, QStringLiteral("First"));
    ASSERT_FALSE(first.isEmpty()) << "no window of the new notebook";
    focus(first);
    // The title field sits at the page's top left, the notes below it.
    click(first, kPageOrigin + QPoint(125, 32));
    key(QStringLiteral("ctrl+a"));
    type(title);
    const QList<QPoint> noteAt = {kPageOrigin + QPoint(125, 200), kPageOrigin + QPoint(125, 400)};
    for (qsizetype index = 0; index < notes.size(); ++index) {
        click(first, noteAt[index]);
        type(notes[index]);
    }
    // The page as typed: its title, its date and both notes.
    const QRect pageArea(kPageOrigin, QSize(400, 450));
    const QImage typed = screenshot(first).copy(pageArea);
    const QString typedTitle = windowTitle(first);
    ASSERT_EQ(typedTitle, QStringLiteral("First — ") + title);

    const auto expectAsTyped = [&](const QString &window, const QImage &expected, const char *after) {
        SCOPED_TRACE(after);
        ASSERT_FALSE(window.isEmpty()) << "the notebook did not come back";
        EXPECT_EQ(windowTitle(window), typedTitle);
        focus(window);
        const QImage shot = screenshot(window).copy(pageArea);
        const QString actual = QStringLiteral(QUILO_TEST_OUTPUT_DIR "/first_page_after_%1.png")
                                   .arg(QString::fromLatin1(after).replace(u' ', u'_'));
        QDir().mkpath(QFileInfo(actual).absolutePath());
        shot.save(actual);
        // A caret may blink in one picture and not the other; one missing
        // word is already many more pixels.
        const double differing = DifferingShare(shot, expected) * pageArea.width() * pageArea.height();
        EXPECT_LE(differing, 40.0) << "see " << actual.toStdString();
    };

    // The window closed, the notebook opened again from the scratchpad.
    key(QStringLiteral("ctrl+w"));
    const QString scratchpad = waitForWindow(QStringLiteral("^Scratchpad"));
    ASSERT_FALSE(scratchpad.isEmpty());
    focus(scratchpad);
    key(QStringLiteral("ctrl+o"));
    QTest::qWait(1000);
    type(path);
    key(QStringLiteral("Return"));
    first = waitForWindow(QStringLiteral("^First"));
    expectAsTyped(first, typed, "closing the window");

    // A quit from the keyboard and a start.
    key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(ended()) << "quitting with the key";
    ASSERT_NO_FATAL_FAILURE(start());
    first = waitForWindow(QStringLiteral("^First"));
    expectAsTyped(first, typed, "a quit");

    // More words on the second note, a pause, and a kill: what was typed
    // before the pause is kept.
    click(first, noteAt[1] + QPoint(20, 0));
    key(QStringLiteral("End"));
    type(afterPause);
    click(first, kPageOrigin + QPoint(125, 600));
    const QImage beforeKill = screenshot(first).copy(pageArea);
    QTest::qWait(5000);
    ::kill(pid_t(program->processId()), SIGKILL);
    ASSERT_TRUE(program->state() == QProcess::NotRunning || program->waitForFinished(kWaitMilliseconds));
    ASSERT_EQ(program->exitStatus(), QProcess::CrashExit) << "the kill did not end the program";
    ASSERT_NO_FATAL_FAILURE(start());
    first = waitForWindow(QStringLiteral("^First"));
    expectAsTyped(first, beforeKill, "a kill");
    ASSERT_TRUE(terminate());

    // The model reads the same: one section, its one page titled as typed,
    // with both notes.
    TextEngine engine;
    ASSERT_TRUE(engine.started);
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, false);
    ASSERT_TRUE(notebook) << log.records().join(u'\n').toStdString();
    ASSERT_EQ(notebook->children().size(), 1u);
    const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
    ASSERT_TRUE(section);
    ASSERT_EQ(section->pages().size(), 1u);
    const std::shared_ptr<NBPage> page = section->pages().front();
    EXPECT_EQ(page->name(), title);
    QStringList texts;
    for (const std::shared_ptr<NBNote> &note : page->notes()) {
        auto *text = dynamic_cast<NBTextNote *>(note.get());
        if (text && note->noteType() == kNoteTypeText && text->instantiateDocument())
            texts.append(text->plainTextString().trimmed());
    }
    texts.sort();
    EXPECT_EQ(texts, QStringList({notes[0], notes[1] + afterPause})) << texts.join(u'|').toStdString();
    manager.closeNotebook(notebook.get(), false);
}

// A long text pasted into the scratchpad's note with the keys, from the
// clipboard of another program (this test), and a word typed after it: both
// are in the file after a quit, though the text is taller than a note may be.
TEST_F(WholeRoadUnderXTest, ALongPastedTextAndTheWordTypedAfterItAreKept)
{
    const QString path = notebookPath(QStringLiteral("Scratchpad3"));
    const QString pasted = Changelog(1'200'000, u'\n');
    const QString word = QStringLiteral("afterwards");

    ASSERT_NO_FATAL_FAILURE(start());
    const QString scratchpad = waitForWindow(QStringLiteral("^Scratchpad"));
    ASSERT_FALSE(scratchpad.isEmpty());
    // A first run also shows the help notebook, over the scratchpad.
    ASSERT_FALSE(waitForWindow(QStringLiteral("^Help")).isEmpty()) << "the help notebook was not shown";
    focus(scratchpad);
    // The scratchpad's first page holds a note of welcome below its title. A
    // person clicks into it once it shows: a click that comes while the first
    // page is still being set up (its cover picture drawn for the file) lands
    // on no note.
    const QPoint welcomeAt = kPageOrigin + QPoint(125, 175);
    const QRect welcomeArea(welcomeAt - QPoint(150, 20), QSize(300, 40));
    const auto welcomeShows = [&](const QImage &shot) { return HasInk(shot.copy(welcomeArea)); };
    ASSERT_TRUE(welcomeShows(screenshotOnceShowing(scratchpad, welcomeShows))) << "the note of welcome was not drawn";
    click(scratchpad, welcomeAt);
    key(QStringLiteral("ctrl+End"));
    QGuiApplication::clipboard()->setText(pasted);
    const QDateTime beforePaste = QFileInfo(path).lastModified();
    key(QStringLiteral("ctrl+v"));
    // The clipboard is handed over while this test's events run.
    ASSERT_TRUE(waitForCommit(path, beforePaste)) << "the paste was not saved";
    const QDateTime pasteSaved = QFileInfo(path).lastModified();
    type(word);
    ASSERT_TRUE(waitForCommit(path, pasteSaved)) << "the typing was not saved";
    key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(ended()) << "quitting with the key";

    TextEngine engine;
    ASSERT_TRUE(engine.started);
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeScratchpad, false);
    ASSERT_TRUE(notebook) << log.records().join(u'\n').toStdString();
    QStringList ends;
    bool kept = false;
    for (const std::shared_ptr<NBElement> &section : notebook->children())
        for (const std::shared_ptr<NBPage> &page : std::dynamic_pointer_cast<NBSection>(section)->pages())
            for (const std::shared_ptr<NBNote> &note : page->notes()) {
                auto *text = dynamic_cast<NBTextNote *>(note.get());
                if (!text || note->noteType() != kNoteTypeText || !text->instantiateDocument())
                    continue;
                const QString plain = text->plainTextString();
                kept = kept || plain.endsWith(pasted + word);
                ends.append(plain.right(80));
            }
    EXPECT_TRUE(kept) << "the notes end with: " << ends.join(u'|').toStdString();
    manager.closeNotebook(notebook.get(), false);
}

// Whether the picture shows text in the link style: blue.
bool ShowsLinkStyle(const QImage &picture)
{
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qBlue(pixel) > 150 && qRed(pixel) < 100 && qGreen(pixel) < 100)
                ++blue;
        }
    // More than a caret or a stray pixel of a selection's edge would make.
    return blue > 20;
}

// An address typed as text stays text while the caret touches it and becomes
// a link, in the link style, once the typing has gone on past it; the link is
// in the notebook after a quit and shows so when the notebook opens again.
TEST_F(WholeRoadUnderXTest, AnAddressTypedAsTextBecomesALinkOnceTheCaretLeavesIt)
{
    const QString path = notebookPath(QStringLiteral("Links"));
    // The word count tells when the work that follows a pause in typing,
    // the search for links among it, has been done.
    ASSERT_NO_FATAL_FAILURE(writePreferences("<key>hfquilo.wordCount</key><true/>"));
    ASSERT_NO_FATAL_FAILURE(start());
    QString links = makeNotebook(path, QStringLiteral("Links"));
    ASSERT_FALSE(links.isEmpty()) << "no window of the new notebook";
    focus(links);
    const QPoint noteAt = kPageOrigin + QPoint(125, 200);
    const QRect noteArea(kPageOrigin.x(), noteAt.y() - 25, 500, 50);
    const auto linkShows = [&](const QImage &shot) { return ShowsLinkStyle(shot.copy(noteArea)); };
    const auto keep = [&](const QImage &shot, const char *name) {
        const QString picture = QStringLiteral(QUILO_TEST_OUTPUT_DIR "/typed_link_%1.png").arg(QLatin1String(name));
        QDir().mkpath(QFileInfo(picture).absolutePath());
        EXPECT_TRUE(shot.copy(noteArea).save(picture));
    };

    click(links, noteAt);
    type(QStringLiteral("see www.example.org"));
    const QImage counted = screenshotOnceShowing(links, [](const QImage &shot) {
        return DrawnOverBar(shot, WordCountArea(shot));
    });
    ASSERT_TRUE(DrawnOverBar(counted, WordCountArea(counted))) << "the typing was never counted";
    QTest::qWait(1000);
    const QImage touching = screenshot(links);
    keep(touching, "touching");
    EXPECT_FALSE(linkShows(touching)) << "the address became a link while the caret stood at its end";

    type(QStringLiteral(" now"));
    const QImage left = screenshotOnceShowing(links, linkShows);
    keep(left, "left");
    EXPECT_TRUE(linkShows(left)) << "the address did not become a link after the caret left it";
    key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(ended()) << "quitting with the key";

    ASSERT_NO_FATAL_FAILURE(start());
    links = waitForWindow(QStringLiteral("^Links"));
    ASSERT_FALSE(links.isEmpty()) << "the notebook was not reopened";
    focus(links);
    const QImage reopened = screenshotOnceShowing(links, linkShows);
    keep(reopened, "reopened");
    EXPECT_TRUE(linkShows(reopened)) << "the reopened note shows no link";
    ASSERT_TRUE(terminate());

    TextEngine engine;
    ASSERT_TRUE(engine.started);
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, false);
    ASSERT_TRUE(notebook) << log.records().join(u'\n').toStdString();
    QList<TextLink> found;
    for (const std::shared_ptr<NBElement> &section : notebook->children())
        for (const std::shared_ptr<NBPage> &page : std::dynamic_pointer_cast<NBSection>(section)->pages())
            for (const std::shared_ptr<NBNote> &note : page->notes())
                if (auto *text = dynamic_cast<NBTextNote *>(note.get());
                    text && note->noteType() == kNoteTypeText && text->instantiateDocument())
                    found += LinksIn(text->document()->lumaretDoc());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].address, QStringLiteral("http://www.example.org"));
    EXPECT_EQ(found[0].display, QStringLiteral("www.example.org"));
    manager.closeNotebook(notebook.get(), false);
}

} // namespace NBAppControllerWholeRoadTests
