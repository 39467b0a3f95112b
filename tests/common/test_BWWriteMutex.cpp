#include "BWWriteMutex.h"
#include "LogCapture.h"
#include "MachineIdentity.h"
#include "TestFiles.h"
#include "UserAccount.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <random>
#include <sched.h>
#include <sys/file.h>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The identity of another computer (Base64 of "Other").
const QString kOtherComputer = QStringLiteral("T3RoZXI=");

QString OurLockText(const QString &computer)
{
    return BWWriteMutex::userNameField(platform::FullUserName()) + QLatin1Char(',') + computer + QLatin1Char(',') +
           BWWriteMutex::hostNameField(QString::fromUtf8(platform::HostName().value_or(QByteArray())));
}

QString OurHolderText()
{
    return BWWriteMutex::holderText(OurLockText(kOtherComputer));
}

class WriteMutexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_file = m_folder.filePath(QStringLiteral("Work.HFquilo3"));
        m_lock = m_folder.filePath(QStringLiteral(".Work.HFquilo3.write_mutex"));
    }

    QString lockText() const { return QString::fromUtf8(ReadTestFile(m_lock).value_or("(none)")); }

    QTemporaryDir m_folder;
    QString m_file;
    QString m_lock;
};

} // namespace

TEST_F(WriteMutexTest, HoldsAHiddenLockFileNamingUserComputerAndHost)
{
    EXPECT_EQ(BWWriteMutex::mutexPathForFile(m_file), m_lock);
    EXPECT_EQ(BWWriteMutex::mutexPathForFile(m_folder.filePath(QStringLiteral("Old.HFquilo/"))),
              m_folder.filePath(QStringLiteral(".Old.HFquilo.write_mutex")));
    EXPECT_EQ(BWWriteMutex::computerGuid().size(), 8) << "six bytes in Base64";
    {
        QString owner = QStringLiteral("stale");
        FileErrorCode error = -1;
        const std::unique_ptr<BWWriteMutex> mutex = BWWriteMutex::create(m_file, false, &owner, &error);
        ASSERT_TRUE(mutex);
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(owner.isNull());
        EXPECT_EQ(mutex->mutexPath(), m_lock);
        EXPECT_EQ(lockText(), OurLockText(BWWriteMutex::computerGuid()));
        EXPECT_FALSE(QFileInfo::exists(m_file)) << "the guarded file is never touched";
    }
    EXPECT_FALSE(QFileInfo::exists(m_lock));
}

TEST_F(WriteMutexTest, AMutexFileMadeAloneIsHeldByNoOne)
{
    EXPECT_EQ(BWWriteMutex::createMutexFile(m_lock, kOtherComputer), 0);
    EXPECT_EQ(lockText(), OurLockText(kOtherComputer));
    EXPECT_EQ(BWWriteMutex::createMutexFile(m_lock, kOtherComputer), kFileErrorExistsOrMissing);
    ASSERT_TRUE(QFile::remove(m_lock));
    // Of this computer and held by no process: the next opener takes it over.
    EXPECT_EQ(BWWriteMutex::createMutexFile(m_lock, BWWriteMutex::computerGuid()), 0);
    FileErrorCode error = -1;
    EXPECT_TRUE(BWWriteMutex::create(m_file, false, nullptr, &error));
    EXPECT_EQ(error, 0);
}

TEST(WriteMutexText, FieldsAndHolder)
{
    const struct {
        const char *given;
        const char *field;
    } names[] = {{"Ann Lee, Jr.", "Ann Lee"}, {",Ann,Lee", "AnnLee"}, {"", "Unknown"}, {",", "Unknown"}},
      hosts[] = {{"studio-mac-2.example.net", "studio mac 2"}, {"a,b", "a b"}, {"", "Unknown"}, {".local", "Unknown"}},
      holders[] = {{"Ann,QUJD,studio", "Ann on \"studio\""}, {"Ann,QUJD,studio,more", "Ann on \"studio\""},
                   {"Ann,QUJD", "Ann"}, {"Ann", "Ann"}};
    for (const auto &name : names)
        EXPECT_EQ(BWWriteMutex::userNameField(QString::fromUtf8(name.given)), QString::fromUtf8(name.field));
    for (const auto &host : hosts)
        EXPECT_EQ(BWWriteMutex::hostNameField(QString::fromUtf8(host.given)), QString::fromUtf8(host.field));
    for (const auto &holder : holders)
        EXPECT_EQ(BWWriteMutex::holderText(QString::fromUtf8(holder.given)), QString::fromUtf8(holder.field));
}

TEST_F(WriteMutexTest, TakesOverOnlyLocksThatNameNoOtherComputer)
{
    const struct {
        QString existing;
        bool force;
        FileErrorCode code;
        QString owner;
    } cases[] = {
        {OurLockText(BWWriteMutex::computerGuid()), false, 0, QString()},
        {QStringLiteral("Bo,T3RoZXI=,attic"), false, kFileErrorInUse, QStringLiteral("Bo on \"attic\"")},
        {QStringLiteral("Bo,T3RoZXI=,attic"), true, 0, QString()},
        {QStringLiteral("Bo,T3RoZXI="), false, kFileErrorInUse, QStringLiteral("Bo")},
        {QString(), false, 0, QString()},
        {QStringLiteral("Bo,,attic"), false, 0, QString()},
        {QStringLiteral("Bo"), false, 0, QString()},
    };
    for (const auto &test : cases) {
        ASSERT_TRUE(WriteTestFile(m_lock, test.existing.toUtf8()));
        QString owner;
        FileErrorCode error = -1;
        std::unique_ptr<BWWriteMutex> mutex = BWWriteMutex::create(m_file, test.force, &owner, &error);
        EXPECT_EQ(error, test.code) << test.existing.toStdString();
        EXPECT_EQ(owner, test.owner) << test.existing.toStdString();
        EXPECT_EQ(bool(mutex), test.code == 0);
        EXPECT_EQ(lockText(), test.code == 0 ? OurLockText(BWWriteMutex::computerGuid()) : test.existing);
        mutex.reset();
        QFile::remove(m_lock);
    }
}

TEST_F(WriteMutexTest, AComputerWithoutIdentityTakesOverNoOtherComputersLock)
{
    ASSERT_TRUE(WriteTestFile(m_lock, "Bo,T3RoZXI=,attic"));
    FileErrorCode error = -1;
    EXPECT_FALSE(BWWriteMutex::createForComputer(QString(), m_file, false, nullptr, &error));
    EXPECT_EQ(error, kFileErrorInUse);
    EXPECT_EQ(lockText(), QStringLiteral("Bo,T3RoZXI=,attic"));
}

TEST_F(WriteMutexTest, ALockWhoseTextCannotBeWrittenIsNotLeftEmpty)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // No file may grow: creating the lock works, writing its text does not.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &limit);
            FileErrorCode error = -1;
            const bool taken = bool(BWWriteMutex::create(m_file, false, nullptr, &error));
            std::exit(!taken && error == kFileErrorTooBig && !QFileInfo::exists(m_lock) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(WriteMutexTest, ReportsALockFileThatCannotBeCreated)
{
    FileErrorCode error = -1;
    EXPECT_FALSE(BWWriteMutex::create(m_folder.filePath(QStringLiteral("missing/Work.HFquilo3")), false, nullptr, &error));
    EXPECT_EQ(error, kFileErrorNotFound);
    // A folder in the lock file's place is neither taken for a lock nor
    // removed, and not taken for another app's lock either.
    ASSERT_TRUE(QDir().mkpath(m_lock + QStringLiteral("/inside")));
    for (const bool force : {false, true}) {
        LogCapture capture;
        QString owner = QStringLiteral("stale");
        EXPECT_FALSE(BWWriteMutex::create(m_file, force, &owner, &error));
        EXPECT_EQ(error, kFileErrorExistsOrMissing);
        EXPECT_TRUE(owner.isNull());
        EXPECT_EQ(capture.records(), QStringList{QStringLiteral("Can't lock %1 for writing: a folder stands where its "
                                                                "lock file %2 should be")
                                                     .arg(m_file, m_lock)});
        EXPECT_TRUE(QFileInfo::exists(m_lock + QStringLiteral("/inside")));
    }
}

TEST_F(WriteMutexTest, EverySpellingOfAPathSharesOneLock)
{
    const QString folder = m_folder.filePath(QStringLiteral("Notebooks"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(folder, m_folder.filePath(QStringLiteral("link"))));
    const QString lock = m_folder.filePath(QStringLiteral(".Notebooks.write_mutex"));
    const std::unique_ptr<BWWriteMutex> held = BWWriteMutex::create(folder, false);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->mutexPath(), lock);
    const QString spellings[] = {folder + QStringLiteral("/"), folder + QStringLiteral("/."),
                                 folder + QStringLiteral("/sub/.."), m_folder.filePath(QStringLiteral("link")),
                                 m_folder.filePath(QStringLiteral("./Notebooks/sub/../"))};
    for (const QString &spelling : spellings) {
        EXPECT_EQ(BWWriteMutex::mutexPathForFile(spelling), lock) << spelling.toStdString();
        // Held by this very process through another opening: refused all the same.
        QString owner;
        FileErrorCode error = -1;
        EXPECT_FALSE(BWWriteMutex::create(spelling, false, &owner, &error)) << spelling.toStdString();
        EXPECT_EQ(error, kFileErrorInUse);
        EXPECT_EQ(owner, BWWriteMutex::holderText(OurLockText(BWWriteMutex::computerGuid())));
    }
    // A missing item: its folder resolved, its name kept.
    EXPECT_EQ(BWWriteMutex::mutexPathForFile(m_folder.filePath(QStringLiteral("link/sub/../New.HFquilo3"))),
              folder + QStringLiteral("/.New.HFquilo3.write_mutex"));
}

TEST_F(WriteMutexTest, ReleasesOnlyTheLockItMadeWithItsText)
{
    // Another computer's lock took its place: a new file, or new text in the same file.
    const QString meanwhile = QStringLiteral("Bo,T3RoZXI=,attic");
    for (const bool newFile : {true, false}) {
        std::unique_ptr<BWWriteMutex> mutex = BWWriteMutex::create(m_file, false);
        ASSERT_TRUE(mutex);
        if (newFile) {
            ASSERT_TRUE(QFile::remove(m_lock));
        }
        ASSERT_TRUE(WriteTestFile(m_lock, meanwhile.toUtf8()));
        mutex.reset();
        EXPECT_EQ(lockText(), meanwhile) << newFile;
        ASSERT_TRUE(QFile::remove(m_lock));
    }
}

TEST_F(WriteMutexTest, TwoProcessesContendForOneLock)
{
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another computer takes the lock, says so, waits, then lets go.
        int status = 1;
        {
            const std::unique_ptr<BWWriteMutex> mutex =
                BWWriteMutex::createForComputer(kOtherComputer, m_file, false);
            char byte = mutex ? 'y' : 'n';
            if (write(toParent[1], &byte, 1) == 1 && read(toChild[0], &byte, 1) == 1)
                status = 0;
        }
        _exit(status);
    }
    char byte = 0;
    ASSERT_EQ(read(toParent[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_EQ(lockText(), OurLockText(kOtherComputer));

    QString owner;
    FileErrorCode error = -1;
    EXPECT_FALSE(BWWriteMutex::create(m_file, false, &owner, &error));
    EXPECT_EQ(error, kFileErrorInUse);
    EXPECT_EQ(owner, OurHolderText());
    EXPECT_EQ(lockText(), OurLockText(kOtherComputer)) << "the holder's lock stands";

    std::unique_ptr<BWWriteMutex> forced = BWWriteMutex::create(m_file, true, &owner, &error);
    EXPECT_TRUE(forced);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(lockText(), OurLockText(BWWriteMutex::computerGuid()));

    // The forced-out holder lets go without removing the lock that replaced its own.
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(lockText(), OurLockText(BWWriteMutex::computerGuid()));
    forced.reset();
    EXPECT_FALSE(QFileInfo::exists(m_lock));
    for (int descriptor : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(descriptor);
}

namespace {

constexpr int kRaceRounds = 1000;
// How often a waiting process tries before it gives up on the mutex.
constexpr int kTakeTries = 1000000;

// A process that plays a computer and takes or releases the write mutex of a
// file on command: 't' tries to take it once, 'w' tries until it holds it,
// 'r' releases it, 'q' ends. It answers each command with 'y' when it holds
// the mutex, else 'n'.
class MutexProcess
{
public:
    MutexProcess(const QString &computer, const QString &file)
    {
        int commands[2], answers[2];
        if (pipe(commands) != 0 || pipe(answers) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            close(commands[1]);
            close(answers[0]);
            serve(computer, file, commands[0], answers[1]);
        }
        close(commands[0]);
        close(answers[1]);
        m_commands = commands[1];
        m_answers = answers[0];
    }
    ~MutexProcess()
    {
        if (m_child > 0) {
            send('q');
            waitpid(m_child, nullptr, 0);
        }
        close(m_commands);
        close(m_answers);
    }
    MutexProcess(const MutexProcess &) = delete;
    MutexProcess &operator=(const MutexProcess &) = delete;

    bool started() const { return m_child > 0; }
    // Kills the process as a crash would, in the middle of whatever it does.
    void kill()
    {
        ASSERT_EQ(::kill(m_child, SIGKILL), 0);
        ASSERT_EQ(waitpid(m_child, nullptr, 0), m_child);
        m_child = -1;
    }
    void send(char command) const { EXPECT_EQ(write(m_commands, &command, 1), 1); }
    // Whether the process holds the mutex after its last command.
    bool holds() const
    {
        char answer = 0;
        EXPECT_EQ(read(m_answers, &answer, 1), 1);
        return answer == 'y';
    }

private:
    [[noreturn]] static void serve(const QString &computer, const QString &file, int commands, int answers)
    {
        std::unique_ptr<BWWriteMutex> mutex;
        char command = 0;
        while (read(commands, &command, 1) == 1 && command != 'q') {
            if (command == 't' && !mutex)
                mutex = BWWriteMutex::createForComputer(computer, file, false);
            for (int attempt = 0; command == 'w' && !mutex && attempt < kTakeTries; ++attempt) {
                mutex = BWWriteMutex::createForComputer(computer, file, false);
                sched_yield();  // let the holder run
            }
            if (command == 'r')
                mutex.reset();
            const char answer = mutex ? 'y' : 'n';
            if (write(answers, &answer, 1) != 1)
                break;
        }
        _exit(0);
    }

    pid_t m_child = -1;
    int m_commands = -1;
    int m_answers = -1;
};

// Whether a process holds the OS lock of the lock file.
bool LockFileIsHeld(const QString &lock)
{
    const int descriptor = open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(descriptor);
    return held;
}

} // namespace

struct Racers {
    const char *name;
    bool twoComputers;  // else both play this computer
};

void PrintTo(const Racers &racers, std::ostream *stream)
{
    *stream << racers.name;
}

class WriteMutexRaceTest : public WriteMutexTest, public ::testing::WithParamInterface<Racers>
{
};

TEST_P(WriteMutexRaceTest, OfTwoProcessesRacingForTheMutexExactlyOneHoldsIt)
{
    const QString computers[2] = {BWWriteMutex::computerGuid(),
                                  GetParam().twoComputers ? kOtherComputer : BWWriteMutex::computerGuid()};
    const std::array<std::unique_ptr<MutexProcess>, 2> processes = {
        std::make_unique<MutexProcess>(computers[0], m_file), std::make_unique<MutexProcess>(computers[1], m_file)};
    ASSERT_TRUE(processes[0]->started() && processes[1]->started());
    std::mt19937 random(20240917);
    for (int round = 0; round < kRaceRounds; ++round) {
        // Both try at once, in either order.
        const int first = int(random() % 2);
        processes[first]->send('t');
        processes[1 - first]->send('t');
        const bool holds[2] = {processes[0]->holds(), processes[1]->holds()};
        ASSERT_NE(holds[0], holds[1]) << "round " << round << ": " << holds[0] << holds[1];
        const int holder = holds[0] ? 0 : 1;
        ASSERT_EQ(lockText(), OurLockText(computers[holder])) << "round " << round;

        // The holder lets go while the other waits for the mutex: the release
        // never removes the lock that the other takes meanwhile.
        processes[1 - holder]->send('w');
        processes[holder]->send('r');
        EXPECT_FALSE(processes[holder]->holds());
        ASSERT_TRUE(processes[1 - holder]->holds()) << "round " << round;
        ASSERT_EQ(lockText(), OurLockText(computers[1 - holder])) << "round " << round;
        ASSERT_TRUE(LockFileIsHeld(m_lock)) << "round " << round;

        processes[1 - holder]->send('r');
        EXPECT_FALSE(processes[1 - holder]->holds());
        ASSERT_EQ(FolderNames(m_folder.path()), QStringList()) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Computers, WriteMutexRaceTest,
    ::testing::Values(Racers{"OneComputer", false}, Racers{"TwoComputers", true}),
    [](const ::testing::TestParamInfo<Racers> &info) { return std::string(info.param.name); });

TEST_F(WriteMutexTest, AKilledHoldersLockIsTakenOverOnlyOnItsComputer)
{
    const struct {
        QString computer;  // of the holder that is killed
        FileErrorCode codeAfterKill;
    } cases[] = {{BWWriteMutex::computerGuid(), 0}, {kOtherComputer, kFileErrorInUse}};
    for (const auto &test : cases) {
        MutexProcess holder(test.computer, m_file);
        ASSERT_TRUE(holder.started());
        holder.send('t');
        ASSERT_TRUE(holder.holds());
        // While it lives, no opener of this computer takes its lock.
        QString owner;
        FileErrorCode error = -1;
        EXPECT_FALSE(BWWriteMutex::create(m_file, false, &owner, &error));
        EXPECT_EQ(error, kFileErrorInUse);
        EXPECT_EQ(owner, OurHolderText());

        ASSERT_NO_FATAL_FAILURE(holder.kill());
        EXPECT_EQ(lockText(), OurLockText(test.computer)) << "a killed holder leaves its lock";
        const std::unique_ptr<BWWriteMutex> next = BWWriteMutex::create(m_file, false, &owner, &error);
        EXPECT_EQ(error, test.codeAfterKill) << test.computer.toStdString();
        EXPECT_EQ(bool(next), test.codeAfterKill == 0);
        EXPECT_EQ(lockText(), OurLockText(next ? BWWriteMutex::computerGuid() : test.computer));
        if (!next) {
            ASSERT_TRUE(QFile::remove(m_lock));
        }
    }
}
