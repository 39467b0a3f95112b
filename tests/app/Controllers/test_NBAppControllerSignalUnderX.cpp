#include "BWPreferences.h"
#include "Controllers/NBAppController_Instance.h"
#include "ProgramUnderXFixture.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QTest>

#include <sys/stat.h>

// The program on an X server, handed what a hostile process hands it: paths
// that are missing or are not files, in a flood, or its name taken before it
// starts; and ended by the terminate signal while an alert is up. Without an
// X server the suite is skipped.

namespace NBAppControllerSignalUnderXTests {

class SignalUnderXTest : public ProgramUnderXTest
{
protected:
    SignalUnderXTest() : ProgramUnderXTest("QuiloSignalUnderXvfb") {}

    // Hands the arguments over as a later process does; true when taken.
    bool handOver(const QStringList &arguments) const
    {
        NBInstanceGuard later(runtime);
        return !later.claimOrHandOver(arguments, kWaitMilliseconds) && later.handedOver();
    }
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
