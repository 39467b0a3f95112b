#pragma once

#include "ExternalTool.h"
#include "ManagerFixture.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "TextEngine.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

// The program as a person runs it, on the X server that xvfb-run provides:
// started with an empty configuration (a home, XDG folders and a runtime
// folder of the test's own), driven by xdotool's clicks and keys, and seen
// through the titles and pictures of its windows. Without an X server the
// suites are skipped.
// Where a notebook window in its first layout shows its page's top left at
// 100 %: right of the navigator, below the menus and the toolbar.
inline constexpr QPoint kPageOrigin{175, 78};

class ProgramUnderXTest : public ManagerTest
{
protected:
    // The ctest entry that runs the suite under xvfb-run, named when skipped.
    explicit ProgramUnderXTest(const char *ctestName) : m_ctestName(ctestName) {}

    // These bound waits for a program that may start slowly; they time nothing.
    static constexpr int kWaitMilliseconds = 60'000;
    // Alerts carry the application's name as their title.
    static inline const QString kAlertTitle = QStringLiteral("^Quilo$");

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as " << m_ctestName;
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool comes with scripts/install-deps.sh";
        ManagerTest::SetUp();
        runtime = folders.home.filePath(QStringLiteral("runtime"));
        folders.environment.set("XDG_RUNTIME_DIR", runtime);
        QDir().mkpath(runtime);
        QFile(runtime).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The X and sound-server client libraries keep a little memory to the end; that is not ours.
        suppressions = folders.home.filePath(QStringLiteral("leaks.supp"));
        QFile file(suppressions);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libpulse.so\n");
        ASSERT_NO_FATAL_FAILURE(writePreferences());
    }
    // The preferences the program starts with: notebook windows open on their
    // own, not as tabs of the front window, so that each test meets the
    // windows and places it drives; then the entries given (plist XML).
    void writePreferences(const QByteArray &entries = QByteArray()) const
    {
        const QString config = folders.home.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        QFile preferences(config + QStringLiteral("/com.harrowfen.quilo.prefs.plist"));
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        preferences.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>hfquilo.tabOverride</key><integer>0</integer>" + entries + "</dict></plist>\n");
    }
    void TearDown() override
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(kWaitMilliseconds);
        }
        ManagerTest::TearDown();
    }

    void start(const QStringList &arguments = QStringList(), const QProcessEnvironment &added = QProcessEnvironment())
    {
        program = startAnother(arguments, added);
        ASSERT_TRUE(program->waitForStarted(kWaitMilliseconds));
    }
    // Another start of the program, with the variables given added to its
    // environment; the process, starting.
    std::unique_ptr<QProcess> startAnother(const QStringList &arguments,
                                           const QProcessEnvironment &added = QProcessEnvironment()) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
        environment.insert(added);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral(QUILO_PROGRAM), arguments);
        return process;
    }

    // xdotool's output, trimmed; none when it fails (a search that finds
    // nothing, a window gone meanwhile).
    std::optional<QString> xdoQuietly(const QStringList &arguments) const
    {
        const std::optional<QByteArray> output = RunTool(xdotool, arguments);
        if (!output)
            return std::nullopt;
        return QString::fromUtf8(*output).trimmed();
    }
    // The same, for commands that must succeed.
    QString xdo(const QStringList &arguments) const
    {
        const std::optional<QString> output = xdoQuietly(arguments);
        EXPECT_TRUE(output.has_value()) << arguments.join(u' ').toStdString();
        return output.value_or(QString());
    }

    // The program's visible windows whose title matches the pattern (xdotool's
    // own match also looks at other names of a window: the title decides).
    QStringList windows(const QString &title) const
    {
        QStringList matching;
        const QString found = xdoQuietly({QStringLiteral("search"), QStringLiteral("--pid"),
                                          QString::number(program->processId()), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), title})
                                  .value_or(QString());
        for (const QString &window : found.split(u'\n', Qt::SkipEmptyParts)) {
            const std::optional<QString> name = xdoQuietly({QStringLiteral("getwindowname"), window.trimmed()});
            if (name && QRegularExpression(title).match(*name).hasMatch())
                matching.append(window.trimmed());
        }
        return matching;
    }
    // The last window whose title matches, once one shows; empty when none came.
    QString waitForWindow(const QString &title) const
    {
        QString window;
        (void)QTest::qWaitFor(
            [&] {
                const QStringList found = windows(title);
                window = found.isEmpty() ? QString() : found.last();
                return !window.isEmpty();
            },
            kWaitMilliseconds);
        return window;
    }
    // Waits until that many show; false when another count stays.
    bool waitForWindows(const QString &title, int count) const
    {
        return QTest::qWaitFor([&] { return windows(title).size() == count; }, kWaitMilliseconds);
    }
    bool waitForAlerts(int count) const { return waitForWindows(kAlertTitle, count); }

    QString windowTitle(const QString &window) const { return xdo({QStringLiteral("getwindowname"), window}); }

    QRect windowGeometry(const QString &window) const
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
    void focus(const QString &window) const
    {
        xdo({QStringLiteral("windowraise"), window});
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QTest::qWait(300);
    }
    void click(const QString &window, QPoint point) const
    {
        const QPoint at = windowGeometry(window).topLeft() + point;
        xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
        QTest::qWait(300);
    }
    void type(const QString &text) const
    {
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    void key(const QString &keys) const
    {
        xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), keys});
        QTest::qWait(300);
    }

    // Answers the one alert with its default button; the alert's window.
    QString answerAlert() const
    {
        const QStringList alerts = windows(kAlertTitle);
        EXPECT_EQ(alerts.size(), 1);
        if (alerts.isEmpty())
            return QString();
        focus(alerts.front());
        xdo({QStringLiteral("key"), QStringLiteral("Return")});
        return alerts.front();
    }

    // Whether the program ended normally (it may have ended already while the
    // test's event loop ran).
    ::testing::AssertionResult ended() const
    {
        if (program->state() != QProcess::NotRunning && !program->waitForFinished(kWaitMilliseconds))
            return ::testing::AssertionFailure() << "the program still runs";
        if (program->exitStatus() != QProcess::NormalExit || program->exitCode() != 0)
            return ::testing::AssertionFailure() << "the program ended with " << program->exitCode()
                                                 << (program->exitStatus() == QProcess::CrashExit ? " (crash)" : "");
        return ::testing::AssertionSuccess();
    }
    // Quits the program from its File menu: whether it ended normally.
    ::testing::AssertionResult quitFromMenu() const
    {
        key(QStringLiteral("alt+f"));
        key(QStringLiteral("q"));
        return ended();
    }
    // Ends the program with the terminate signal: whether it ended normally.
    ::testing::AssertionResult terminate() const
    {
        ::kill(pid_t(program->processId()), SIGTERM);
        return ended();
    }

    // A picture of the window as the server shows it, once it stops changing.
    QImage screenshot(const QString &window) const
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

    // A settled picture of the window once it shows what is expected, or the
    // last one taken when it never does.
    template <typename Showing>
    QImage screenshotOnceShowing(const QString &window, Showing showing) const
    {
        QImage shot;
        (void)QTest::qWaitFor(
            [&] {
                shot = screenshot(window);
                return showing(shot);
            },
            kWaitMilliseconds);
        return shot;
    }

    // From a window of the running program, a new notebook at the path made
    // with the menu's key; its window.
    QString makeNotebook(const QString &path, const QString &name) const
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
    static bool waitForCommit(const QString &path, const QDateTime &after)
    {
        return QTest::qWaitFor([&] { return QFileInfo(path).lastModified() > after; }, kWaitMilliseconds);
    }

    QString xdotool;
    QString runtime;
    QString suppressions;
    std::unique_ptr<QProcess> program;

private:
    const char *m_ctestName;
};

// The suite of what a person makes in the program and finds again after a
// quit, a kill or a failure (ctest's QuiloWholeRoadUnderXvfb).
class WholeRoadUnderXTest : public ProgramUnderXTest
{
protected:
    WholeRoadUnderXTest() : ProgramUnderXTest("QuiloWholeRoadUnderXvfb") {}

    // Makes a notebook at the path whose first page holds one text note in
    // the frame, holding the text; after runs once the notebook is saved,
    // before it is closed.
    void makeNotebookWithTextNote(const QString &path, const QRectF &frame, const QString &text,
                                  const std::function<void(NBNotebook &, NBTextNote &)> &after = {})
    {
        TextEngine engine;
        ASSERT_TRUE(engine.started);
        const std::shared_ptr<NBNotebook> notebook = ManagerTest::makeNotebook(path);
        ASSERT_TRUE(notebook) << log.records().join(u'\n').toStdString();
        const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
        ASSERT_TRUE(section && !section->pages().empty());
        const std::shared_ptr<NBPage> page = section->pages().front();
        page->setReady(true);
        const auto note = std::dynamic_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
        ASSERT_TRUE(note);
        note->setFrame(frame);
        note->setLumx(NBTextNote::lumxFromString(text).value_or(QString()));
        note->setReady(true);
        notebook->storage()->saveElement(note);
        notebook->storage()->saveElement(page);
        runIdle();
        manager.saveNotebook(notebook.get());
        if (after)
            after(*notebook, *note);
        manager.closeNotebook(notebook.get(), false);
    }
};

// The texts of the page's text notes, each trimmed (read with a TextEngine).
inline QStringList TextsOn(const NBPage &page)
{
    QStringList texts;
    for (const std::shared_ptr<NBNote> &note : page.notes()) {
        auto *text = dynamic_cast<NBTextNote *>(note.get());
        if (text && note->noteType() == kNoteTypeText && text->instantiateDocument())
            texts.append(text->plainTextString().trimmed());
    }
    return texts;
}
