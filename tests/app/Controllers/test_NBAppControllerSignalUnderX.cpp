#include "BWPreferences.h"
#include "Controllers/NBAppController_Instance.h"
#include "ProgramUnderXFixture.h"

#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

// The program on an X server, handed what a hostile process hands it: paths
// that are missing or are not files, in a flood, or the place of its socket
// taken before it starts; and ended by the terminate signal while an alert is
// up.

namespace NBAppControllerSignalUnderXTests {

class SignalUnderXTest : public ProgramUnderXTest
{
protected:
    SignalUnderXTest() : ProgramUnderXTest("QuiloSignalUnderXvfb") {}

    // Hands the arguments over as a later process does; true when taken.
    bool handOver(const QStringList &arguments) const
    {
        NBInstanceGuard later(runtime);
        return !later.claimOrHandOver({arguments, QString()}, kWaitMilliseconds) && later.handedOver();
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
    EXPECT_FALSE(QFileInfo::exists(NBInstanceGuard(runtime).folder() + QStringLiteral("/instance.lock")));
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

// The socket's place taken by something that can't be removed: the program
// says it can't receive files, and starts.
TEST_F(SignalUnderXTest, ASocketPlaceTakenIsToldAndTheProgramStarts)
{
    ASSERT_TRUE(QDir().mkpath(NBInstanceGuard(runtime).socketPath() + QStringLiteral("/inside")));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(waitForAlerts(1)) << "nothing told of the socket's place taken";
    EXPECT_TRUE(waitForWindows(QStringLiteral("^Scratchpad"), 1));
    answerAlert();
    ASSERT_TRUE(terminate());
}

} // namespace NBAppControllerSignalUnderXTests
