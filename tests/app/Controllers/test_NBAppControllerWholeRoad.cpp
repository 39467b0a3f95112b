#include "ExternalTool.h"
#include "ManagerFixture.h"
#include "Model/NBEngineHost.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Screenshots.h"

#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>

// The whole road as a person takes it: the program, built as users build it,
// started with an empty configuration on an X server that xvfb-run provides,
// driven by xdotool's clicks and keys. A notebook is made, given a section and
// pages and typed into; the program quits through its menu and starts again
// onto the same page with the text intact; a kill while typing loses nothing
// committed before it. Without an X server the suite is skipped.

namespace {

// These bound waits for a program that may start slowly; they time nothing.
constexpr int kWaitMilliseconds = 60'000;

// The text typed into the note, and what the notebook keeps of it.
const QString kBoldWords = QStringLiteral("bold words");
const QString kFirstParagraph = QStringLiteral("The road begins here with bold words.");
const QStringList kListItems = {QStringLiteral("first item"), QStringLiteral("second item")};
const QString kCommitted = QStringLiteral("Written before the kill.");

} // namespace

class WholeRoadUnderXTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as QuiloWholeRoadUnderXvfb";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool comes with scripts/install-deps.sh";
        ManagerTest::SetUp();
        const QString runtime = folders.home.filePath(QStringLiteral("runtime"));
        folders.environment.set("XDG_RUNTIME_DIR", runtime);
        QDir().mkpath(runtime);
        QFile(runtime).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(kWaitMilliseconds);
        }
        ManagerTest::TearDown();
    }

    void start()
    {
        program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program->setProcessEnvironment(environment);
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        program->start(QStringLiteral(QUILO_PROGRAM), QStringList());
        ASSERT_TRUE(program->waitForStarted(kWaitMilliseconds));
    }

    // Runs xdotool; its output, trimmed.
    QString xdo(const QStringList &arguments)
    {
        const std::optional<QByteArray> output = RunTool(xdotool, arguments);
        EXPECT_TRUE(output.has_value()) << arguments.join(u' ').toStdString();
        return output ? QString::fromUtf8(*output).trimmed() : QString();
    }

    // The program's visible window whose title matches, once it shows.
    QString waitForWindow(const QString &title)
    {
        const QString pid = QString::number(program->processId());
        QString window;
        // An empty answer tells the caller the window never came.
        (void)QTest::qWaitFor(
            [&] {
                const std::optional<QByteArray> found =
                    RunTool(xdotool, {QStringLiteral("search"), QStringLiteral("--pid"), pid,
                                      QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
                // xdotool's own match also looks at other names of a window:
                // the title decides.
                window.clear();
                const QStringList candidates =
                    found ? QString::fromUtf8(*found).split(u'\n', Qt::SkipEmptyParts) : QStringList();
                for (const QString &candidate : candidates)
                    if (QRegularExpression(title).match(windowTitle(candidate.trimmed())).hasMatch())
                        window = candidate.trimmed();
                return !window.isEmpty();
            },
            kWaitMilliseconds);
        return window;
    }

    QString windowTitle(const QString &window) { return xdo({QStringLiteral("getwindowname"), window}); }

    QRect windowGeometry(const QString &window)
    {
        QRect geometry;
        const QString shell = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        for (const QString &line : shell.split(u'\n')) {
            const QString value = line.section(u'=', 1);
            if (line.startsWith(QLatin1String("X=")))
                geometry.moveLeft(value.toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                geometry.moveTop(value.toInt());
            else if (line.startsWith(QLatin1String("WIDTH=")))
                geometry.setWidth(value.toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                geometry.setHeight(value.toInt());
        }
        return geometry;
    }

    // Brings the window to the front with the keyboard's focus (there is no
    // window manager to do it).
    void focus(const QString &window)
    {
        xdo({QStringLiteral("windowraise"), window});
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QTest::qWait(300);
    }
    void click(const QString &window, QPoint point)
    {
        const QPoint at = windowGeometry(window).topLeft() + point;
        xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
        QTest::qWait(300);
    }
    void type(const QString &text)
    {
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    void key(const QString &keys)
    {
        xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), keys});
        QTest::qWait(300);
    }

    ::testing::AssertionResult ended()
    {
        // It may have ended already while the test's event loop ran.
        if (program->state() != QProcess::NotRunning && !program->waitForFinished(kWaitMilliseconds))
            return ::testing::AssertionFailure() << "the program still runs";
        if (program->exitStatus() != QProcess::NormalExit || program->exitCode() != 0)
            return ::testing::AssertionFailure() << "the program ended with " << program->exitCode()
                                                 << (program->exitStatus() == QProcess::CrashExit ? " (crash)" : "");
        return ::testing::AssertionSuccess();
    }

    // A picture of the window as the server shows it, once it stops changing.
    QImage screenshot(const QString &window)
    {
        const QRect frame = windowGeometry(window);
        QImage previous;
        QImage shot;
        const bool settled = QTest::qWaitFor([&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                       .toImage();
            const bool same = !previous.isNull() && shot == previous;
            previous = shot;
            return same;
        });
        EXPECT_TRUE(settled);
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    // Types into a new text note at the point: the first paragraph with its
    // bold words (the Format menu's key), then a list of two items.
    void typeTheNote(const QString &window, QPoint at)
    {
        click(window, at);
        type(QStringLiteral("The road begins here with "));
        key(QStringLiteral("ctrl+b"));
        type(kBoldWords);
        key(QStringLiteral("ctrl+b"));
        type(QStringLiteral("."));
        key(QStringLiteral("Return"));
        // A list character alone in its paragraph, then Tab, starts a list.
        type(QStringLiteral("*"));
        key(QStringLiteral("Tab"));
        type(kListItems[0]);
        key(QStringLiteral("Return"));
        type(kListItems[1]);
    }

    // From the scratchpad of a first start, a new notebook at the path made
    // from the menu's key; its window.
    QString makeNotebook(const QString &path, const QString &name)
    {
        const QString scratchpad = waitForWindow(QStringLiteral("^Scratchpad"));
        EXPECT_FALSE(scratchpad.isEmpty());
        focus(scratchpad);
        key(QStringLiteral("ctrl+n"));
        QTest::qWait(1000);
        type(path);
        key(QStringLiteral("Return"));
        const QString window = waitForWindow(u'^' + name);
        EXPECT_TRUE(QFileInfo::exists(path));
        return window;
    }

    // Waits until the notebook file changes after the given time: the
    // program's commit of what was saved.
    bool waitForCommit(const QString &path, const QDateTime &after)
    {
        return QTest::qWaitFor([&] { return QFileInfo(path).lastModified() > after; }, kWaitMilliseconds);
    }

    QString xdotool;
    std::unique_ptr<QProcess> program;
};

// The text engine, with the model as its host, to read what the program wrote.
struct ReadingEngine {
    ReadingEngine()
    {
        SetLumaretHost(&host);
        if (!g_documentKeyDecoder)
            CreateLumaretXmlDecoder();
        started = FinitLumaret();
    }
    ~ReadingEngine()
    {
        QuitLumaret();
        ResetEngineStateForTests();
        SetLumaretHost(nullptr);
    }
    NBEngineHost host;
    bool started = false;
};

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
    const QPoint noteAt(frame.width() / 2 - 100, 260);
    typeTheNote(road, noteAt);
    const QString typedTitle = windowTitle(road);
    key(QStringLiteral("alt+f"));
    key(QStringLiteral("q"));
    ASSERT_TRUE(ended()) << "quitting from the menu";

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
    ::kill(pid_t(program->processId()), SIGTERM);
    ASSERT_TRUE(ended());

    // The notebook as the model reads it: the new section's pages, the typed
    // note with its bold words and its list, and the note written before the
    // kill.
    ReadingEngine engine;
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
    click(first, QPoint(300, 82));
    key(QStringLiteral("ctrl+a"));
    type(title);
    const QList<QPoint> noteAt = {QPoint(300, 250), QPoint(300, 450)};
    for (qsizetype index = 0; index < notes.size(); ++index) {
        click(first, noteAt[index]);
        type(notes[index]);
    }
    // The page as typed: its title, its date and both notes.
    const QRect pageArea(175, 50, 400, 450);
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
    click(first, QPoint(300, 650));
    const QImage beforeKill = screenshot(first).copy(pageArea);
    QTest::qWait(5000);
    ::kill(pid_t(program->processId()), SIGKILL);
    ASSERT_TRUE(program->state() == QProcess::NotRunning || program->waitForFinished(kWaitMilliseconds));
    ASSERT_EQ(program->exitStatus(), QProcess::CrashExit) << "the kill did not end the program";
    ASSERT_NO_FATAL_FAILURE(start());
    first = waitForWindow(QStringLiteral("^First"));
    expectAsTyped(first, beforeKill, "a kill");
    ::kill(pid_t(program->processId()), SIGTERM);
    ASSERT_TRUE(ended());

    // The model reads the same: one section, its one page titled as typed,
    // with both notes.
    ReadingEngine engine;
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
