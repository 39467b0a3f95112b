#include "BWWriteMutex.h"
#include "MachineIdentity.h"
#include "TestFiles.h"
#include "UserAccount.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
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
    // A folder in the lock file's place is neither taken for a lock nor removed.
    ASSERT_TRUE(QDir().mkpath(m_lock + QStringLiteral("/inside")));
    EXPECT_FALSE(BWWriteMutex::create(m_file, true, nullptr, &error));
    EXPECT_EQ(error, kFileErrorInUse);
    EXPECT_TRUE(QFileInfo::exists(m_lock + QStringLiteral("/inside")));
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
