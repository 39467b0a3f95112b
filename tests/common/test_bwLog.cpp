#include "LogCapture.h"
#include "ThreadIdentity.h"
#include "bwLog.h"
#include "bwMemory.h"
#include "bwThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// Runs LogAssert on a thread of its own, named as given (null: left unnamed).
void AssertOnThread(const QString &name)
{
    std::thread worker([&] {
        SetThreadName(name);
        LogAssert("Worker check", "Worker::run", "src/Worker.cpp", 7);
    });
    worker.join();
}

void ExpectBacktraceRecord(const QString &record)
{
    ASSERT_TRUE(record.endsWith(QLatin1Char('\n')));
    const QStringList lines = record.chopped(1).split(QLatin1Char('\n'));
    EXPECT_GE(lines.size(), 1);
    EXPECT_LE(lines.size(), kMaxBacktraceFrames);
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith(QLatin1String("   ")) && line.size() > 3) << line.toStdString();
}

class CheckedClass
{
public:
    int fallbackFor(int index) const
    {
        BW_ASSERT(index < 3, "index >= usedCount", return -1);
        return index;
    }
};

} // namespace

TEST(LogAssert, WritesTheAssertionLineThenABacktrace)
{
    LogCapture capture;
    LogAssert("Bad length", "-[BWArray initWithEntrySize:]", "/home/dev/common/Classes/BWArray.mm", 42);
    const QStringList records = capture.records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], QStringLiteral("Assert: Bad length -- thread=main, -[BWArray initWithEntrySize:] "
                                         "line 42 in BWArray.mm"));
    ExpectBacktraceRecord(records[1]);
}

TEST(LogAssert, NamesTheThread)
{
    struct Case {
        QString threadName;
        QString shown;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("?")},
        {QStringLiteral("quilo.backup"), QStringLiteral("quilo.backup")},
        // Longer than the kernel keeps: the record still shows it whole.
        {QStringLiteral("lumaret.spelling"), QStringLiteral("lumaret.spelling")},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        AssertOnThread(c.threadName);
        const QStringList records = capture.records();
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[0], QStringLiteral("Assert: Worker check -- thread=%1, Worker::run line 7 in "
                                             "Worker.cpp").arg(c.shown));
    }
}

TEST(LogAssert, MessageWithPercentSignsIsWrittenAsIs)
{
    LogCapture capture;
    LogAssert("100% wrong %s %1", "f", "a.cpp", 1);
    EXPECT_EQ(capture.records().value(0), QStringLiteral("Assert: 100% wrong %s %1 -- thread=main, f line 1 in a.cpp"));
}

TEST(BWAssertMacro, LogsTheQualifiedFunctionAndRunsTheFallback)
{
    LogCapture capture;
    CheckedClass checked;
    EXPECT_EQ(checked.fallbackFor(1), 1);
    EXPECT_TRUE(capture.records().isEmpty());
    EXPECT_EQ(checked.fallbackFor(5), -1);
    const QString line = capture.records().value(0);
    EXPECT_TRUE(line.startsWith(
        QStringLiteral("Assert: index >= usedCount -- thread=main, {anonymous}::CheckedClass::fallbackFor line ")))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" in test_bwLog.cpp")));
}

TEST(LogString, FormatsLikePrintfWithUtf8Strings)
{
    LogCapture capture;
    LogString("%s has %d pages (%lu bytes)", "Notizbuch \xC3\xBC", 12, 4096UL);
    LogString(QStringLiteral("50% done"));
    EXPECT_EQ(capture.records(), QStringList({QStringLiteral("Notizbuch ü has 12 pages (4096 bytes)"),
                                              QStringLiteral("50% done")}));
}

TEST(LogString, GoesToTheSystemLogUntilAWriterIsInstalled)
{
    LogCapture capture;
    SetLogRecordWriter(nullptr);
    LogString("written before the log file exists");
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST(LogException, NamesContextAndObject)
{
    LogCapture capture;
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Save failed"));
    }
    LogException(QStringLiteral("<NBPage 42>"), QStringLiteral("Operation quilo.preview failed"));
    const QStringList records = capture.records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].startsWith(QStringLiteral("Save failed: disk full\n   "))) << records[0].toStdString();
    EXPECT_EQ(records[1], QStringLiteral("Operation quilo.preview failed: <NBPage 42>"));
}

TEST(AllocateMemory, RefusedSizeAnswersNullAndLogsTheSize)
{
    const uint64_t huge = uint64_t(1) << 62;
    for (auto allocate : {&AllocateMemory, &AllocateAndClearMemory}) {
        LogCapture capture;
        EXPECT_EQ(allocate(huge), nullptr);
        const QStringList records = capture.records();
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[0], QStringLiteral("Allocation failed for 4611686018427387904 bytes."));
        ExpectBacktraceRecord(records[1]);
    }
}

TEST(AllocateMemory, ClearedBlockIsZero)
{
    auto *block = static_cast<unsigned char *>(AllocateAndClearMemory(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(block[i], 0);
    free(block);
}
