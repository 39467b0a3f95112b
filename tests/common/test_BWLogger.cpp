/*
 * Exercises the log file from its writing through its cutting to its reading back, against a real
 * file at m_path. Messages() strips the stamps from the file's lines, so most tests compare plain
 * message lists, while the tests of cutting compare bytes and sizes made with Lines(). The logger
 * is one shared object that keeps its state between calls, so tests that swap the file under it
 * call shutDown() first, unless coping with the swap is what they check. Other writers are played
 * by a forked process, by threads and by a second descriptor holding the file's lock.
 */
#include "BWAlertService.h"
#include "BWKernel.h"
#include "LogFileFixture.h"
#include "bwLog.h"

#include <QDate>
#include <QStringDecoder>

#include <QDeadlineTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

// Lines of 100 bytes, each ending in a line feed, and a last one of what is left.
QByteArray Lines(qsizetype size)
{
    QByteArray bytes(size, 'x');
    // Line feeds sit at 99, 199 and so on, so a line starts at each multiple of 100. The tests of
    // cutting derive their offsets from this.
    for (qsizetype end = 99; end < size; end += 100)
        bytes[end] = '\n';
    // The size must be at least 1. For 8192 bytes the last regular line feed is at 8099, which
    // leaves a final line of 92 bytes.
    bytes.back() = '\n';
    return bytes;
}

bool IsValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence that breaks off at the end an error instead of a state kept for
    // the next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: the bytes are decoded when the result is converted to a QString,
    // so hasError() has something to report only after this line.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The records of a log file: stamp checked, message kept.
QStringList Messages(const QByteArray &content, const QRegularExpression &stamp)
{
    QStringList messages;
    for (const QString &line : QString::fromUtf8(content).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The message is taken from the captured length on, which relies on the stamp matching at
        // the start of the line. Lines without a stamp are marked, so a broken or continued record
        // shows up in a comparison.
        const QRegularExpressionMatch match = stamp.match(line);
        messages.append(match.hasMatch() ? line.mid(match.capturedLength()) : QStringLiteral("(unstamped) ") + line);
    }
    return messages;
}

class AlertRecorder : public BWAlertService
{
public:
    int32_t giveAlertMessage(const QString &message, const QString &moreInfo, const QStringList &,
                             bool *) override
    {
        // Joins both texts into one string, so a test can compare a whole alert at once.
        alerts.append(message + QLatin1Char('|') + moreInfo);
        return 0;
    }
    QStringList alerts;
};

} // namespace

using BWLoggerTest = LogFileTest;

TEST_F(BWLoggerTest, WritesStampedRecordsInTheHarrowfenFolder)
{
    BWLogger &logger = BWLogger::sharedInstance();
    logger.logString(QStringLiteral("first"));
    logger.logString(QStringLiteral("second"));
    const QByteArray bytes = content();
    const QRegularExpressionMatch match = stamp().match(QString::fromUtf8(bytes));
    ASSERT_TRUE(match.hasMatch()) << bytes.toStdString();
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A difference of one day is accepted because midnight may pass between the write and this
    // check.
    EXPECT_LE(day.daysTo(QDate::currentDate()), 1);
    EXPECT_LT(match.captured(4).toInt(), 24);
    const QByteArray firstStamp = bytes.left(kStampLength);
    EXPECT_EQ(bytes.left(kStampLength + 6), firstStamp + "first\n");
    // The second message starts after two stamps and the 6 bytes of "first\n".
    EXPECT_EQ(bytes.mid(kStampLength * 2 + 6), QByteArray("second\n"));
    EXPECT_EQ(Messages(bytes, stamp()), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(FilePermissions(m_path), 0600u);
}

TEST_F(LogFileTest, WritesEachRecordOnOneLineAndReadsItBackWhole)
{
    BWLogger &logger = BWLogger::sharedInstance();
    // A line feed followed by what looks like an old record of its own.
    const QString forged = QStringLiteral("2001-02-03 10:00:00 com.harrowfen.quilo forged");
    // Every character that a reader might take for a line break is written as an escape.
    // Backslashes are doubled, so that a typed backslash followed by n stays distinct from an
    // escaped line feed.
    const struct {
        QString message;
        QString written;
    } cases[] = {
        {QStringLiteral("one\n") + forged, QStringLiteral("one\\n") + forged},
        {QStringLiteral("cr\rvt\vff\f"), QStringLiteral("cr\\rvt\\vff\\f")},
        {QStringLiteral("nel\u0085ls\u2028ps\u2029"), QStringLiteral("nel\\u0085ls\\u2028ps\\u2029")},
        {QStringLiteral("C:\\notes\\new.txt \\\n"), QStringLiteral("C:\\\\notes\\\\new.txt \\\\\\n")},
    };
    for (const auto &test : cases) {
        logger.shutDown();
        // In the first round there may be no file yet, so a failed removal is accepted if nothing
        // is there.
        ASSERT_TRUE(QFile::remove(m_path) || !QFileInfo::exists(m_path));
        logger.logString(test.message);
        const QByteArray bytes = content();
        EXPECT_EQ(bytes.count('\n'), 1) << bytes.toStdString();
        EXPECT_EQ(QString::fromUtf8(bytes.mid(kStampLength)), test.written + QLatin1Char('\n'));
    }
    // Read back for the user with the last day's records only: the forged old
    // record is not told apart from the one it is part of, and a backslash
    // before an "n" stays one.
    for (const auto &test : {cases[0], cases[3]}) {
        logger.shutDown();
        ASSERT_TRUE(QFile::remove(m_path));
        logger.logString(test.message);
        // The cutoff is one day back. If the escapes were undone before the text is split into
        // records, the part stamped 2001 would look like an old record and be dropped.
        const QString messages = logger.messagesForApp(QStringLiteral("com.harrowfen.quilo"), 1);
        EXPECT_EQ(messages.mid(kStampLength), test.message + QLatin1Char('\n'));
    }
}

TEST_F(BWLoggerTest, KeepsEveryRecordOfTwoProcessesWritingOneLog)
{
    const int recordsPerProcess = 400;
    auto writeRecords = [&](const char *writer) {
        // Both sides begin with a shut down logger. A descriptor inherited through fork() shares
        // its flock() lock with the parent's, so it could not keep the two processes apart.
        BWLogger::sharedInstance().shutDown();
        // The length runs from 1 to 300 and then starts again (record 299 has 300 letters, record
        // 300 has one), so a torn or mixed record does not fit its number.
        for (int record = 0; record < recordsPerProcess; ++record)
            BWLogger::sharedInstance().logString(QStringLiteral("%1 %2 ").arg(QLatin1String(writer)).arg(record) +
                                                 QString(1 + record % 300, QLatin1Char('x')));
    };
    BWLogger::sharedInstance().logString(QStringLiteral("the file exists"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeRecords("child");
        // _exit() skips the exit handlers and the rest of the test program, which belong to the
        // parent.
        _exit(0);
    }
    writeRecords("parent");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    QSet<QString> seen;
    // The first message, "the file exists", was written before the fork and is left out.
    for (const QString &message : Messages(content(), stamp()).mid(1)) {
        const QStringList parts = message.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 3) << message.toStdString();
        EXPECT_EQ(parts[2], QString(1 + parts[1].toInt() % 300, QLatin1Char('x'))) << message.toStdString();
        // The key joins writer and number, as in "child12", so 800 distinct keys mean that neither
        // process lost a record.
        seen.insert(parts[0] + parts[1]);
    }
    EXPECT_EQ(seen.size(), 2 * recordsPerProcess);
}

TEST_F(BWLoggerTest, WritesToTheNewFileWhenAnotherWriterReplacedTheLog)
{
    BWLogger &logger = BWLogger::sharedInstance();
    logger.logString(QStringLiteral("before"));
    // The logger is deliberately not shut down here: it still has the earlier file in use and must
    // notice by itself that the path now leads to another file or to none.
    for (const bool removed : {false, true}) {
        // Another process cut the log (a new file in its place) or it was removed.
        const QString replacement = m_path + QStringLiteral(".new");
        ASSERT_TRUE(WriteTestFile(replacement, "2024-01-01 00:00:00 com.harrowfen.quilo kept\n"));
        // The C function replaces an existing file in one step, whereas QFile::rename() refuses
        // when the target exists.
        ASSERT_EQ(rename(QFile::encodeName(replacement).constData(), QFile::encodeName(m_path).constData()), 0);
        if (removed) {
            ASSERT_TRUE(QFile::remove(m_path));
        }
        logger.logString(QStringLiteral("after"));
        const QStringList expected = removed ? QStringList{QStringLiteral("after")}
                                             : QStringList{QStringLiteral("kept"), QStringLiteral("after")};
        EXPECT_EQ(Messages(content(), stamp()), expected) << removed;
    }
}

TEST_F(LogFileTest, NeverWritesThroughASymbolicLink)
{
    BWLogger &logger = BWLogger::sharedInstance();
    const QString elsewhere = m_folder.filePath(QStringLiteral("elsewhere.txt"));
    // The logger has not written yet, so the folder that is to hold the link may be missing.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_path).path()));
    // With a dangling link the danger is creating the target rather than appending to it, so the
    // file elsewhere must still be missing afterwards.
    for (const bool dangling : {false, true}) {
        logger.shutDown();
        QFile::remove(elsewhere);
        QFile::remove(m_path);
        if (!dangling) {
            ASSERT_TRUE(WriteTestFile(elsewhere, "keep"));
        }
        ASSERT_TRUE(QFile::link(elsewhere, m_path));
        logger.logString(QStringLiteral("where to?"));
        EXPECT_EQ(ReadTestFile(elsewhere), dangling ? std::nullopt : std::optional<QByteArray>("keep")) << dangling;
        // The link itself must stay too: replacing it with a regular log file is not accepted
        // either.
        EXPECT_TRUE(QFileInfo(m_path).isSymLink());
    }
}

TEST_F(LogFileTest, ACutKeepsTheFilesPermissions)
{
    BWLogger &logger = BWLogger::sharedInstance();
    ASSERT_TRUE(WriteTestFile(m_path, Lines(8192)));
    // This mode differs from the 0600 of a new log, so a cut that left the file with a new log's
    // mode would show.
    ASSERT_EQ(chmod(QFile::encodeName(m_path).constData(), 0640), 0);
    EXPECT_TRUE(logger.shortenFile(8192));
    // The middle is 4096 and the next line feed is at 4099, so the kept part starts at 4100.
    EXPECT_EQ(content(), Lines(8192).mid(4100));
    EXPECT_EQ(FilePermissions(m_path), 0640u);
    EXPECT_EQ(FolderNames(QFileInfo(m_path).path()), QStringList{QStringLiteral("com.harrowfen.quilo.log")});
}

TEST(BWLoggerFiles, NoBundleIdentifierNamesALogOutsideItsFolder)
{
    // Drops the last path section, the file name, and leaves the log folder.
    const QString folder = BWLogger::logFilePath(QStringLiteral("x")).section(QLatin1Char('/'), 0, -2);
    const struct {
        const char *identifier;
        const char *name;
    } cases[] = {{"com.harrowfen.quilo", "com.harrowfen.quilo.log"},
                 {"../../evil", ".._.._evil.log"},
                 {"a/b", "a_b.log"},
                 {"..", "...log"}};
    for (const auto &test : cases)
        EXPECT_EQ(BWLogger::logFilePath(QString::fromUtf8(test.identifier)),
                  folder + QLatin1Char('/') + QString::fromUtf8(test.name));
}

TEST_F(BWLoggerTest, EndsARecordThatWasCutShortBeforeTheNextOne)
{
    // The file ends without a line feed, as after an interrupted write. The logger has to add one
    // first, or its own stamp would end up in the middle of the old line.
    ASSERT_TRUE(WriteTestFile(m_path, "2024-01-01 00:00:00 com.harrowfen.quilo half a rec"));
    BWLogger::sharedInstance().logString(QStringLiteral("whole"));
    EXPECT_EQ(Messages(content(), stamp()), (QStringList{QStringLiteral("half a rec"), QStringLiteral("whole")}));
}

TEST_F(BWLoggerTest, CutsTheOlderHalfOnceTheFileReachesFourMebibytes)
{
    BWLogger &logger = BWLogger::sharedInstance();
    const struct {
        qsizetype size;
        qsizetype keptFrom;  // -1: not cut
    } cases[] = {
        {4194303, -1},
        {4194304, 2097200},  // after the first line feed past the middle, 2097199
        {4194400, 2097300},  // the middle is 2097200, itself just after a line feed
    };
    for (const auto &test : cases) {
        logger.shutDown();
        const QByteArray before = Lines(test.size);
        ASSERT_TRUE(WriteTestFile(m_path, before));
        logger.logString(QStringLiteral("next"));
        const QByteArray after = content();
        const QByteArray kept = test.keptFrom < 0 ? before : before.mid(test.keptFrom);
        // The 5 bytes are "next" and its line feed.
        EXPECT_EQ(after.size(), kept.size() + kStampLength + 5) << test.size;
        EXPECT_TRUE(after.startsWith(kept)) << test.size;
        EXPECT_TRUE(after.endsWith(" next\n")) << test.size;
    }
    EXPECT_EQ(FolderNames(QFileInfo(m_path).path()), QStringList{QStringLiteral("com.harrowfen.quilo.log")})
        << "nothing is left beside the log";
}

// Another writer that holds the log's lock (appending, or cutting it) is
// waited for: a record it appends then is in the file that the cut keeps.
TEST_F(BWLoggerTest, ACutWaitsForAnotherWriterHoldingTheLog)
{
    BWLogger &logger = BWLogger::sharedInstance();
    ASSERT_TRUE(WriteTestFile(m_path, Lines(4194304)));
    // A flock() lock belongs to the open file description, so this separate open() conflicts with
    // the logger's lock even within one process.
    const int other = open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    // Atomic because the writer thread sets it while this thread polls it.
    std::atomic<bool> written{false};
    std::thread writer([&] {
        logger.logString(QStringLiteral("next"));
        written = true;
    });
    // The logger may not write while the other writer holds the file; a logger
    // that does not wait is done long before this.
    const QDeadlineTimer patience(std::chrono::milliseconds(500));
    while (!written && !patience.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const QByteArray late("2024-01-01 00:00:00 com.harrowfen.quilo late\n");
    // Written while the lock is still held and the logger is waiting. A logger that had already
    // put a cut file in place would lose this record, because the descriptor would lead to the old
    // file.
    ASSERT_EQ(write(other, late.constData(), size_t(late.size())), late.size());
    flock(other, LOCK_UN);
    close(other);
    writer.join();
    const QStringList messages = Messages(content(), stamp());
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages.mid(messages.size() - 2), (QStringList{QStringLiteral("late"), QStringLiteral("next")}));
    // Shows that the cut did take place: about half of the 4 MiB is left, with room for a partial
    // line and the two new records.
    EXPECT_LT(content().size(), 4194304 / 2 + 4096);
}

TEST_F(BWLoggerTest, CutsAtTheMiddleWithoutALineFeedNearIt)
{
    BWLogger &logger = BWLogger::sharedInstance();
    const qsizetype size = 4194304;
    const qsizetype middle = size / 2;
    const struct {
        qsizetype lineFeed;  // from the middle
        qsizetype keptFrom;
    } cases[] = {
        {16383, middle + 16384},  // the last byte the search reads
        {16384, middle},          // just beyond it
    };
    for (const auto &test : cases) {
        logger.shutDown();
        QByteArray before = Lines(middle);
        // The second half has no line feeds except the two set below, so nothing else can end the
        // search early.
        before.append(size - middle, 'y');
        before[middle + test.lineFeed] = '\n';
        // Ends the last record; otherwise the logger would add a line feed of its own and the
        // expected size would be off by one.
        before.back() = '\n';
        ASSERT_TRUE(WriteTestFile(m_path, before));
        logger.logString(QStringLiteral("next"));
        const QByteArray after = content();
        EXPECT_EQ(after.size(), size - test.keptFrom + kStampLength + 5) << test.lineFeed;
        EXPECT_TRUE(after.startsWith(before.mid(test.keptFrom))) << test.lineFeed;
    }
}

TEST_F(BWLoggerTest, NeverCutsASmallFile)
{
    BWLogger &logger = BWLogger::sharedInstance();
    // One byte below 8192 the cut is refused and the file stays as it is, while at 8192 it goes
    // ahead.
    ASSERT_TRUE(WriteTestFile(m_path, Lines(8191)));
    EXPECT_FALSE(logger.shortenFile(8191));
    EXPECT_EQ(content(), Lines(8191));
    logger.shutDown();
    ASSERT_TRUE(WriteTestFile(m_path, Lines(8192)));
    EXPECT_TRUE(logger.shortenFile(8192));
    EXPECT_EQ(content(), Lines(8192).mid(4100));
}

TEST_F(BWLoggerTest, WritesLongNonAsciiRecordsAsWholeCharacters)
{
    QString message;
    // The three characters take 2, 3 and 4 bytes in UTF-8, and the number adds one to three more,
    // so character boundaries keep shifting. Output split at a fixed byte count would therefore be
    // likely to cut through a character.
    for (int i = 0; i < 300; ++i)
        message += QStringLiteral("é€") + QString::fromUcs4(U"\U0001D11E") + QString::number(i);
    BWLogger::sharedInstance().logString(message + QChar(0xD800) + QStringLiteral("end"));
    const QByteArray bytes = content();
    EXPECT_GT(bytes.size(), 2000);
    EXPECT_TRUE(IsValidUtf8(bytes));
    // A lone surrogate has no UTF-8 form and is replaced.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(kStampLength)), message + QStringLiteral("?end\n"));
}

TEST_F(BWLoggerTest, DropsARecordRaisedWhileOneIsWritten)
{
    const LogRecordWriter previous = CurrentLogRecordWriter();
    // Routes LogString() to the logger for this test, so the record and the one raised by the
    // assertion take the same way.
    SetLogRecordWriter(&BWLogger::writeLogRecord);
    // Without a calendar the writer asserts while it writes the record.
    const QCalendar *calendar = g_calendar.exchange(nullptr);
    LogString("only %s", "this");
    // The calendar and the earlier writer are shared by the whole process and must be back before
    // other code logs. The expected list holds the outer record alone: the assertion's record is
    // dropped rather than written into the middle of it.
    g_calendar.store(calendar);
    SetLogRecordWriter(previous);
    EXPECT_EQ(Messages(content(), stamp()), QStringList{QStringLiteral("only this")});
}

TEST_F(BWLoggerTest, KeepsEveryRecordOfConcurrentThreadsWhole)
{
    const int threadCount = 8;
    const int recordsPerThread = 60;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        // The thread number is captured by value because the loop variable changes before the
        // thread may have read it.
        threads.emplace_back([thread] {
            for (int record = 0; record < recordsPerThread; ++record) {
                // The length follows from both numbers and can be recomputed when reading: thread
                // 2, record 10 gives 1 + 1032 % 900 = 133 letters, all of them "c".
                const int length = 1 + (record * 97 + thread * 31) % 900;
                BWLogger::sharedInstance().logString(QStringLiteral("%1/%2 ").arg(thread).arg(record) +
                                                     QString(length, QChar(u'a' + thread)));
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const QStringList messages = Messages(content(), stamp());
    ASSERT_EQ(messages.size(), threadCount * recordsPerThread);
    QSet<QString> seen;
    for (const QString &message : messages) {
        // The part before the space is the name, such as "2/10", from which the expected length
        // and letter are worked out again.
        const QString name = message.section(QLatin1Char(' '), 0, 0);
        const int thread = name.section(QLatin1Char('/'), 0, 0).toInt();
        const int record = name.section(QLatin1Char('/'), 1).toInt();
        const int length = 1 + (record * 97 + thread * 31) % 900;
        EXPECT_EQ(message.section(QLatin1Char(' '), 1), QString(length, QChar(u'a' + thread))) << name.toStdString();
        seen.insert(name);
    }
    // The count of messages alone would miss one record written twice in place of a lost one;
    // distinct names rule that out.
    EXPECT_EQ(seen.size(), threadCount * recordsPerThread);
}

TEST_F(BWLoggerTest, CollectsTheApplicationsOwnLog)
{
    BWLogger &logger = BWLogger::sharedInstance();
    AlertRecorder recorder;
    BWAlertService::setSharedService(&recorder);
    // Without any record the result is nullopt and the user gets one alert.
    EXPECT_EQ(logger.allLogsForApp(QStringLiteral("Quilo")), std::nullopt);
    EXPECT_EQ(recorder.alerts, QStringList{QStringLiteral(
                                   "No log information.|I could not find any crash reports or log entries for Quilo.")});

    logger.logString(QStringLiteral("a record"));
    // Written as one line with escaped line feeds; reading back restores them, so the frames
    // appear below as lines without a stamp.
    logger.logString(QStringLiteral("Assert: x\n   frame 1\n   frame 2"));
    const std::optional<QString> logs = logger.allLogsForApp();
    // The recorder is a local object, so it is taken out before the ASSERT below, which may leave
    // the test early.
    BWAlertService::setSharedService(nullptr);
    ASSERT_TRUE(logs);
    EXPECT_EQ(recorder.alerts.size(), 1);
    EXPECT_EQ(Messages(logs->toUtf8(), stamp()),
              (QStringList{QStringLiteral("a record"), QStringLiteral("Assert: x"), QStringLiteral("(unstamped)    frame 1"),
                           QStringLiteral("(unstamped)    frame 2")}));
}

TEST(BWLoggerLines, KeepRecordsAfterTheCutoffWithTheirContinuations)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QStringList lines = {
        QStringLiteral("   continues a record before the file began"),
        QStringLiteral("2001-02-03 10:00:00 com.harrowfen.quilo old"),
        QStringLiteral("   old frame"),
        QString(),
        today + QStringLiteral(" 10:00:00 com.harrowfen.quilo new\\none"),
        QStringLiteral("\tnew frame"),
        QStringLiteral("no date, so still today's"),
    };
    QString messages;
    // The cutoff is a day written as yyyymmdd, and a record of that very day is already too old.
    // Lines without a date share the fate of the record above them, so "old frame" goes and "new
    // frame" stays. The escaped line feed in "new\none" is turned back into a real one.
    BWLogger::extractLogLines(lines, 20010203, messages);
    EXPECT_EQ(messages, today +
                            QStringLiteral(" 10:00:00 com.harrowfen.quilo new\none\n\tnew frame\nno date, so still "
                                           "today's\n"));
    messages.clear();
    BWLogger::extractLogLines(lines, 0, messages);
    // The six line feeds are one each for the old record and its frame, two for the record with
    // the restored line break, and one each for the last two lines. The leading line belongs to no
    // record and adds none, nor does the empty one.
    EXPECT_EQ(messages.count(QLatin1Char('\n')), 6) << "without a cutoff every record with its continuations";

    const struct {
        const char *line;
        DayIndex day;
    } dates[] = {
        {"2024-12-31 23:59:59 x", 20241231},
        {"2024-12-31\tx", 20241231},
        {"2024-12-31T23:59:59", 7},
        {"2024-12-31", 7},
        {"Dec 31 23:59:59 host", 7},
        {"x024-12-31 y", 7},
    };
    for (const auto &test : dates)
        EXPECT_EQ(BWLogger::dateFromLogLine(QString::fromUtf8(test.line), 7), test.day) << test.line;
}

TEST_F(BWLoggerTest, KernelSendsRecordsHereOnceItHasStarted)
{
    // The child runs the binary anew, so the kernel is not yet started there even if another test
    // has started it in this process. "before start" must be missing from the file, which leaves
    // the later record as its whole content.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LogString("before start");
            BWKernel::sharedInstance();
            LogString("after start %d", 2);
            const QStringList messages = Messages(content(), stamp());
            std::exit(messages == QStringList{QStringLiteral("after start 2")} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
