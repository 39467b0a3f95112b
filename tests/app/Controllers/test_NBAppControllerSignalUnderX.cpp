#include "BWPreferences.h"
#include "Controllers/NBAppController_Instance.h"
#include "ExternalTool.h"
#include "ManagerFixture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

// The program on an X server, handed what a hostile process hands it: paths
// that are missing or are not files, in a flood, or its name taken before it
// starts; and ended by the terminate signal while an alert is up. Without an
// X server the suite is skipped.

namespace NBAppControllerSignalUnderXTests {

// These bound waits for a program that may start slowly; they time nothing.
constexpr int kWaitMilliseconds = 60'000;

// The X client libraries keep a little memory to the end; that is not ours.
const QString kLeakSuppressions = QStringLiteral("leak:libdbus-1.so\nleak:libfontconfig.so\n");

class SignalUnderXTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as QuiloSignalUnderXvfb";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool comes with scripts/install-deps.sh";
        ManagerTest::SetUp();
        runtime = folders.home.filePath(QStringLiteral("runtime"));
        folders.environment.set("XDG_RUNTIME_DIR", runtime);
        QDir().mkpath(runtime);
        QFile(runtime).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        suppressions = folders.home.filePath(QStringLiteral("leaks.supp"));
        QFile file(suppressions);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kLeakSuppressions.toUtf8());
    }
    void TearDown() override
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(kWaitMilliseconds);
        }
        ManagerTest::TearDown();
    }

    void start(const QStringList &arguments = QStringList())
    {
        program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
        program->setProcessEnvironment(environment);
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        program->start(QStringLiteral(QUILO_PROGRAM), arguments);
        ASSERT_TRUE(program->waitForStarted(kWaitMilliseconds));
    }

    QString xdo(const QStringList &arguments) const
    {
        const std::optional<QByteArray> output = RunTool(xdotool, arguments);
        return output ? QString::fromUtf8(*output).trimmed() : QString();
    }

    // The program's visible windows whose title matches the pattern (xdotool's
    // own match also looks at other names of a window: the title decides).
    QStringList windows(const QString &title) const
    {
        QStringList matching;
        const QString found = xdo({QStringLiteral("search"), QStringLiteral("--pid"),
                                   QString::number(program->processId()), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), title});
        for (const QString &window : found.split(u'\n', Qt::SkipEmptyParts))
            if (QRegularExpression(title).match(xdo({QStringLiteral("getwindowname"), window.trimmed()})).hasMatch())
                matching.append(window.trimmed());
        return matching;
    }
    // Waits until that many show; false when another count stays.
    bool waitForWindows(const QString &title, int count) const
    {
        return QTest::qWaitFor([&] { return windows(title).size() == count; }, kWaitMilliseconds);
    }
    // Alerts carry the application's name as their title.
    bool waitForAlerts(int count) const { return waitForWindows(kAlertTitle, count); }
    // Answers the one alert with its default button; the alert's window.
    QString answerAlert() const
    {
        const QStringList alerts = windows(kAlertTitle);
        EXPECT_EQ(alerts.size(), 1);
        if (alerts.isEmpty())
            return QString();
        xdo({QStringLiteral("windowraise"), alerts.front()});
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), alerts.front()});
        QTest::qWait(300);
        xdo({QStringLiteral("key"), QStringLiteral("Return")});
        return alerts.front();
    }

    // Ends the program with the terminate signal: true when it ended normally.
    ::testing::AssertionResult terminate() const
    {
        ::kill(pid_t(program->processId()), SIGTERM);
        if (!program->waitForFinished(kWaitMilliseconds))
            return ::testing::AssertionFailure() << "the program still runs after the terminate signal";
        if (program->exitStatus() != QProcess::NormalExit || program->exitCode() != 0)
            return ::testing::AssertionFailure() << "the program ended with " << program->exitCode()
                                                 << (program->exitStatus() == QProcess::CrashExit ? " (crash)" : "");
        return ::testing::AssertionSuccess();
    }

    // Hands the arguments over as a later process does; true when taken.
    bool handOver(const QStringList &arguments) const
    {
        NBInstanceGuard later(runtime);
        return !later.claimOrHandOver(arguments, kWaitMilliseconds) && later.handedOver();
    }

    static inline const QString kAlertTitle = QStringLiteral("^Quilo$");
    QString xdotool;
    QString runtime;
    QString suppressions;
    std::unique_ptr<QProcess> program;
};

// The terminate signal while "Can't open file." is up for a path given on the
// command line: the program saves and ends.
TEST_F(SignalUnderXTest, TheTerminateSignalQuitsPastAnOpenAlert)
{
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("/no/such/file")}));
    ASSERT_TRUE(waitForAlerts(1)) << "no alert for the missing file";
    ASSERT_TRUE(terminate());

    BWPreferences written;
    EXPECT_EQ(written.integerForKey(QStringLiteral("hfquilo.lastRunVersion")), 4) << "the quit wrote nothing";
    EXPECT_FALSE(QFileInfo::exists(runtime + QStringLiteral("/quilo.lock")));
}

// A flood of hand-overs of missing paths and of a pipe named like a text file:
// one alert at a time, never nested; the pipe is not read; and the program
// still ends on the terminate signal.
TEST_F(SignalUnderXTest, AFloodOfPathsThatCantBeOpenedShowsOneAlertAtATime)
{
    const QString pipe = folders.home.filePath(QStringLiteral("x.txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitForWindows(QStringLiteral("^Scratchpad"), 1));

    int taken = 0;
    for (int index = 0; index < 60; ++index)
        taken += handOver({QStringLiteral("/no/such/file%1").arg(index), pipe}) ? 1 : 0;
    ASSERT_GT(taken, 1);
    ASSERT_TRUE(waitForAlerts(1));
    QTest::qWait(1000);
    EXPECT_EQ(windows(kAlertTitle).size(), 1) << "alerts nested";

    // Answered, the alert gives way to one that tells of all that came while
    // it was up, and that to none.
    const QString first = answerAlert();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList alerts = windows(kAlertTitle);
            return alerts.size() == 1 && alerts.front() != first;
        },
        kWaitMilliseconds));
    answerAlert();
    EXPECT_TRUE(waitForAlerts(0));
    QTest::qWait(1000);
    EXPECT_TRUE(windows(kAlertTitle).isEmpty());
    ASSERT_TRUE(terminate());
}

// A name taken before the program starts: it says so, and starts.
TEST_F(SignalUnderXTest, ANameTakenFirstIsToldAndTheProgramStarts)
{
    QLocalServer squatter;
    squatter.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    ASSERT_TRUE(squatter.listen(NBInstanceGuard(runtime).serverName()));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(waitForAlerts(1)) << "nothing told of the name taken";
    EXPECT_TRUE(waitForWindows(QStringLiteral("^Scratchpad"), 1));
    answerAlert();
    ASSERT_TRUE(terminate());
}

} // namespace NBAppControllerSignalUnderXTests
