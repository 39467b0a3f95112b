/*
 * Starts the kernel in child processes and checks the global state it fills, the advanced user
 * marker and where log records go. A child sets its environment, delegate or log writer before the
 * first call of sharedInstance(), because that call does the start. ChildChecks gathers the
 * failures there and turns them into an exit code, which EXPECT_EXIT compares with 0 in the
 * parent.
 */
#include "BWKernel.h"
#include "ScopedEnvironment.h"
#include "SystemVersion.h"
#include "Volumes.h"
#include "bwCalendar.h"
#include "bwVersion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

// The kernel starts once per process, so each test runs its checks in a new
// process of its own and reports there by its exit code and error output.

namespace {

// The slash makes this a file inside a folder, so CreateFile has to make that folder first. The
// file stays empty: its presence is what counts.
constexpr char kMarker[] = "Harrowfen/Mossgrange Trusting Pale";

// Guards both record lists, which are globals because the writers are free functions with no
// object to keep records in.
std::mutex g_mutex;
QStringList g_logFile;
QStringList g_secondLogFile;

void WriteToLogFile(const QString &record)
{
    std::lock_guard lock(g_mutex);
    g_logFile.append(record);
}

void WriteToSecondLogFile(const QString &record)
{
    std::lock_guard lock(g_mutex);
    g_secondLogFile.append(record);
}

// The list is taken by reference and searched under the lock; copying it for the call would read
// it before the lock is held.
bool Contains(const QStringList &records, const QString &record)
{
    std::lock_guard lock(g_mutex);
    return records.contains(record);
}

// Serves as an object whose address can be compared after the start.
class HelpDelegate : public BWAppDelegate
{
public:
    std::optional<int32_t> currentDistanceUnit() const override { return std::nullopt; }
};

// Collects failed checks in the child process and ends it with their messages.
class ChildChecks
{
public:
    // Goes on after a failure, so one run of the child reports every check that failed.
    void check(bool condition, const char *what)
    {
        if (!condition)
            m_failures.append(QString::fromUtf8(what));
    }

    // Must be the last call in a child: a child that returned from the statement instead of
    // exiting would fail the EXPECT_EXIT. The messages go to stderr, which the parent shows when
    // the exit code is not 0.
    [[noreturn]] void finish() const
    {
        for (const QString &failure : m_failures)
            std::fprintf(stderr, "failed: %s\n", failure.toUtf8().constData());
        std::exit(m_failures.isEmpty() ? 0 : 1);
    }

private:
    QStringList m_failures;
};

bool CreateFile(const QString &path)
{
    // QFile does not create missing folders. If mkpath fails, open fails as well and the caller
    // gets false.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

class BWKernelStart : public ::testing::Test
{
protected:
    // The threadsafe style runs the test binary again for the child instead of only forking, so a
    // kernel already started in the parent is not inherited. The child also builds its own
    // fixture, with an m_folder of its own.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(BWKernelStart, FillsTheProcessStateOnceForAllThreads)
{
    // Eight threads race for the first sharedInstance() call, and each stores the address it got
    // in its own element of a vector that is sized beforehand, so the references stay valid. The
    // elements are read after the joins, which makes the writes visible without a lock.
    EXPECT_EXIT(
        {
            ChildChecks checks;
            ScopedEnvironment environment;
            environment.set("HOME", m_folder.filePath(QStringLiteral("home")));
            environment.set("XDG_DATA_HOME", m_folder.filePath(QStringLiteral("data")));
            checks.check(CreateFile(m_folder.filePath(QStringLiteral("data/")) + kMarker), "marker made");
            HelpDelegate delegate;
            BWKernel::setAppDelegate(&delegate);

            std::vector<BWKernel *> kernels(8, nullptr);
            std::vector<std::thread> threads;
            for (BWKernel *&kernel : kernels)
                threads.emplace_back([&kernel] { kernel = &BWKernel::sharedInstance(); });
            for (std::thread &thread : threads)
                thread.join();
            for (BWKernel *kernel : kernels)
                checks.check(kernel == &BWKernel::sharedInstance(), "one kernel for every thread");

            const QString version = platform::SystemVersionString();
            checks.check(g_systemVersion != 0, "system version set");
            checks.check(g_systemVersion == EncodeDottedVersionNumber(version), "system version encoded");
            checks.check(g_systemVersionString == version, "system version text");
            checks.check(g_bootVolumeName == platform::BootVolumeName(), "boot volume name");
            checks.check(g_calendar.load() != nullptr, "calendar");
            checks.check(g_advancedUser, "advanced user from the marker in the data folder");
            checks.check(BWKernel::appDelegate() == &delegate, "delegate kept");
            checks.finish();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BWKernelStart, AdvancedUserModeIsReadOnceFromTheApplicationSupportFolder)
{
    // The first marker lies where XDG_DATA_HOME would default to under HOME; since the variable is
    // set, it must not count. The second lies in the right folder but comes after the start, so
    // the flag must stay false when sharedInstance() is called again.
    EXPECT_EXIT(
        {
            ChildChecks checks;
            ScopedEnvironment environment;
            environment.set("HOME", m_folder.filePath(QStringLiteral("home")));
            const QString data = m_folder.filePath(QStringLiteral("data/"));
            environment.set("XDG_DATA_HOME", data);
            // The marker where the data folder would be without the variable.
            checks.check(CreateFile(m_folder.filePath(QStringLiteral("home/.local/share/")) + kMarker),
                         "marker made");
            BWKernel::sharedInstance();
            checks.check(!g_advancedUser, "no marker in the data folder");
            checks.check(CreateFile(data + kMarker), "marker made");
            BWKernel::sharedInstance();
            checks.check(!g_advancedUser, "a marker made later waits for the next start");
            checks.finish();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BWKernelStart, RecordsGoToTheLogFileOnceTheKernelHasStarted)
{
    // Handing over a writer is not enough: "before start" must not reach it although it is already
    // set. After the start a new writer replaces the earlier one, so "later" must be in the second
    // list and missing from the first.
    EXPECT_EXIT(
        {
            ChildChecks checks;
            BWKernel::setLogFileWriter(&WriteToLogFile);
            LogString("before start");
            checks.check(!Contains(g_logFile, QStringLiteral("before start")), "system log before start");
            BWKernel::sharedInstance();
            LogString("after start");
            checks.check(Contains(g_logFile, QStringLiteral("after start")), "log file after start");
            // A writer handed over later takes the records from then on.
            BWKernel::setLogFileWriter(&WriteToSecondLogFile);
            LogString("later");
            checks.check(Contains(g_secondLogFile, QStringLiteral("later")), "the later writer");
            checks.check(!Contains(g_logFile, QStringLiteral("later")), "not the earlier writer");
            checks.finish();
        },
        ::testing::ExitedWithCode(0), "");
}
