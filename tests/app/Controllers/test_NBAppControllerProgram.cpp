#include "BWPreferences.h"
#include "Controllers/NBAppController_Instance.h"
#include "ManagerFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The program as a person starts it: built as users build it, in a home of
// its own, one instance per user.

namespace {

// Sanitized builds start slowly: these bound waits, they don't time anything.
constexpr int kStartMilliseconds = 60'000;
constexpr int kEndMilliseconds = 60'000;

} // namespace

// Instances of the program in the fixture's home (notebooks made by the
// test's own manager there are the program's to open).
class ProgramTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        runtime = folders.home.filePath(QStringLiteral("runtime"));
        folders.environment.set("XDG_RUNTIME_DIR", runtime);
        QDir().mkpath(runtime);
    }
    void TearDown() override
    {
        for (const auto &process : processes)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kEndMilliseconds);
            }
        ManagerTest::TearDown();
    }

    QProcess &start(const QStringList &arguments = QStringList(), const QString &workingFolder = QString())
    {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(workingFolder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(QUILO_PROGRAM), arguments);
        process->waitForStarted(kStartMilliseconds);
        processes.push_back(std::move(process));
        return *processes.back();
    }

    // Waits until the program has made its scratchpad: launch is then far
    // enough to take the terminate signal as a quit.
    bool waitForLaunch(QProcess &process) const
    {
        const QString scratchpad = notebookPath(QStringLiteral("Scratchpad3"));
        const QDeadlineTimer deadline(kStartMilliseconds);
        while (!QFileInfo::exists(scratchpad) && !deadline.hasExpired())
            if (process.waitForFinished(20))
                return false;
        return QFileInfo::exists(scratchpad) && process.state() == QProcess::Running;
    }

    // Sends the terminate signal; true when the program then ended normally.
    static bool quit(QProcess &process)
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        return process.waitForFinished(kEndMilliseconds) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString runtime;
    std::vector<std::unique_ptr<QProcess>> processes;
};

// A second start hands its files and links to the first and ends; the first
// opens the file, and quitting on the terminate signal remembers it.
TEST_F(ProgramTest, ASecondStartHandsItsArgumentsToTheFirstAndEnds)
{
    const QString other = notebookPath(QStringLiteral("Other"));
    {
        std::shared_ptr<NBNotebook> made = makeNotebook(other);
        ASSERT_TRUE(made);
        manager.closeNotebook(made.get(), false);
    }
    QProcess &first = start();
    ASSERT_TRUE(waitForLaunch(first));

    QProcess &second = start({QStringLiteral("hfquilo:page?guid=none"), QFileInfo(other).fileName()}, notebookFolder);
    ASSERT_TRUE(second.waitForFinished(kEndMilliseconds));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    ASSERT_TRUE(quit(first));
    BWPreferences written;
    const QVariantList open = written.arrayForKey(QStringLiteral("hfquilo.openNotebookList4")).value_or(QVariantList());
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].toMap().value(QStringLiteral("path")).toString(), other);
    EXPECT_EQ(written.integerForKey(QStringLiteral("hfquilo.lastRunVersion")), 4);
    EXPECT_EQ(written.stringForKey(QStringLiteral("hfquilo.notebookFolder")), notebookFolder);
    EXPECT_FALSE(written.arrayForKey(QStringLiteral("hfquilo.windowOrder")).value_or(QVariantList()).isEmpty());
}

// Two starts at the same moment, twenty times: each time exactly one runs on.
TEST_F(ProgramTest, OfTwoSimultaneousStartsExactlyOneSurvives)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QProcess &one = start();
        QProcess &two = start();
        const QDeadlineTimer deadline(kStartMilliseconds);
        while (!one.waitForFinished(10) && !two.waitForFinished(10) && !deadline.hasExpired()) {
        }
        QProcess &ended = one.state() == QProcess::Running ? two : one;
        QProcess &survivor = one.state() == QProcess::Running ? one : two;
        ASSERT_EQ(ended.state(), QProcess::NotRunning);
        EXPECT_EQ(ended.exitCode(), 0);
        ASSERT_EQ(survivor.state(), QProcess::Running);
        EXPECT_TRUE(quit(survivor));
    }
}

// The files and links of a later process reach the holder as the holder can
// use them; a lock left by a process that died is taken over.
TEST_F(ProgramTest, TheInstanceGuardHandsArgumentsOverAndOutlivesACrash)
{
    const QStringList absolute = NBInstanceGuard::absoluteArguments(
        {QStringLiteral("Notes.HFquilo3"), QStringLiteral("HFquilo:page?guid=X"), QStringLiteral("/a/../b.HFquilo3"),
         QStringLiteral("file:///c/My%20Notes.HFquilo3")},
        QStringLiteral("/home/user"));
    EXPECT_EQ(absolute, (QStringList{QStringLiteral("/home/user/Notes.HFquilo3"), QStringLiteral("HFquilo:page?guid=X"),
                                     QStringLiteral("/b.HFquilo3"), QStringLiteral("/c/My Notes.HFquilo3")}));

    NBInstanceGuard holder(runtime);
    QStringList received;
    holder.setReceiver([&](const NBInstanceGuard::HandOver &handOver) { received = handOver.arguments; });
    ASSERT_TRUE(holder.claimOrHandOver({}, 1000));

    bool claimed = true;
    bool handedOver = false;
    std::unique_ptr<QThread> later(QThread::create([&] {
        NBInstanceGuard guard(runtime);
        claimed = guard.claimOrHandOver({{QStringLiteral("/x.HFquilo3")}, QString()}, 5000);
        handedOver = guard.handedOver();
    }));
    later->start();
    while (!later->wait(10))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();  // what the holder received waits in the event queue
    EXPECT_FALSE(claimed);
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(received, QStringList{QStringLiteral("/x.HFquilo3")});

    // A lock whose process is gone, and its socket.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    const qint64 deadProcess = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    NBInstanceGuard next(folders.home.filePath(QStringLiteral("crashed")));
    ASSERT_TRUE(QDir().mkpath(next.folder()));
    QFile lock(next.folder() + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadProcess) + "\nquilo\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    // A crash leaves the socket's file behind too.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(next.socketPath());
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(socket);
    EXPECT_TRUE(next.claimOrHandOver({}, 1000));
    EXPECT_TRUE(next.listening()) << qPrintable(next.listenProblem());
}

// The first start after a version before 3 removes the notebooks folder that
// version kept in the support folder.
TEST_F(ProgramTest, AnOldVersionsNotebooksFolderGoesAtTheFirstStart)
{
    const QString old = SupportFolderPath() + QStringLiteral("/Notebooks");
    ASSERT_TRUE(QDir().mkpath(old + QStringLiteral("/Inside")));
    preferences.setInteger(2, QStringLiteral("hfquilo.lastRunVersion"));
    preferences.finishWriting();

    QProcess &program = start();
    ASSERT_TRUE(waitForLaunch(program));
    ASSERT_TRUE(quit(program));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo(SupportFolderPath()).isDir());
}
