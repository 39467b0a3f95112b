/*
 * Checks how an operation run on a thread pool reports its outcome and state. Small subclasses
 * succeed, fail, throw or leave the work unwritten, and a recording base notes what
 * operationFinished receives and which state flags it sees. Exceptions from the work or from
 * operationFinished must end up as log records rather than escape the pool thread. A gated
 * operation, held inside its work by promises, lets the last test examine running and queued
 * states without depending on timing.
 */
#include "BWAsyncOperation.h"
#include "LogCapture.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>

// Test operations live outside any namespace so that their class names read plainly.
class RecordingOperation : public BWAsyncOperation
{
public:
    // Stays empty if operationFinished is not called, which differs from a reported false.
    std::optional<bool> finishedWith;
    // Both flags start opposite to what the tests expect, so they pass only if the callback ran
    // and saw the operation already finished and no longer executing.
    bool executingWhenFinished = true;
    bool finishedWhenFinished = false;

    void operationFinished(bool succeeded) override
    {
        finishedWith = succeeded;
        executingWhenFinished = isExecuting();
        finishedWhenFinished = isFinished();
    }
};

class SucceedingOperation : public RecordingOperation
{
    bool performOperation() override { return true; }
};

class FailingOperation : public RecordingOperation
{
    bool performOperation() override { return false; }
};

class ThrowingOperation : public RecordingOperation
{
    bool performOperation() override { throw std::runtime_error("disk vanished"); }
};

class ThrowingAnythingOperation : public RecordingOperation
{
    // An int has no message to report, so this reaches the handling for exceptions not derived
    // from std::exception.
    bool performOperation() override { throw 42; }
};

// Leaves performOperation to the base class, which logs an assertion and counts as a failure.
class UnwrittenOperation : public RecordingOperation
{
};

class ThrowingFinishOperation : public BWAsyncOperation
{
    bool performOperation() override { return true; }
    void operationFinished(bool) override { throw std::logic_error("late"); }
};

// Blocks in its work until released, reporting what it sees of itself meanwhile.
class GatedOperation : public BWAsyncOperation
{
public:
    // A promise can be fulfilled once and its future taken once, so a gated operation can be run a
    // single time.
    std::promise<std::pair<bool, bool>> started; // isExecuting, isFinished inside the work
    std::promise<void> release;

    bool performOperation() override
    {
        started.set_value({isExecuting(), isFinished()});
        // Blocks the pool thread until release is set. A value set before this line is kept by the
        // promise, so the wait then returns at once.
        release.get_future().wait();
        return true;
    }
};

namespace {

// Runs one operation on a pool of its own and waits for the pool.
void RunOnPool(BWAsyncOperation &operation)
{
    // Must come before start: the pool would otherwise delete an operation that the caller owns,
    // and the tests read its state afterwards.
    operation.setAutoDelete(false);
    QThreadPool pool;
    pool.start(&operation);
    pool.waitForDone();
}

} // namespace

TEST(BWAsyncOperation, OutcomeReachesOperationFinished)
{
    struct Case {
        std::unique_ptr<RecordingOperation> operation;
        bool outcome;
        QString logged; // the start of the one record expected, if any
    };
    Case cases[5];
    cases[0] = {std::make_unique<SucceedingOperation>(), true, QString()};
    cases[1] = {std::make_unique<FailingOperation>(), false, QString()};
    cases[2] = {std::make_unique<ThrowingOperation>(), false,
                QStringLiteral("Operation ThrowingOperation failed: disk vanished\n")};
    cases[3] = {std::make_unique<ThrowingAnythingOperation>(), false,
                QStringLiteral("Operation ThrowingAnythingOperation failed: unknown exception\n")};
    cases[4] = {std::make_unique<UnwrittenOperation>(), false,
                QStringLiteral("Assert: You must override this method -- ")};
    for (Case &c : cases) {
        // Opened afresh for each case, so the records checked below come from this operation
        // alone.
        LogCapture capture;
        auto &operation = *c.operation;
        RunOnPool(operation);
        const QString name = QString::fromLatin1(typeid(operation).name());
        EXPECT_EQ(c.operation->finishedWith, c.outcome) << name.toStdString();
        EXPECT_FALSE(c.operation->executingWhenFinished) << name.toStdString();
        EXPECT_TRUE(c.operation->finishedWhenFinished) << name.toStdString();
        EXPECT_TRUE(c.operation->isFinished());
        const QStringList records = capture.records();
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(records.isEmpty()) << name.toStdString();
            continue;
        }
        // Stops the test here if nothing was logged, since first() needs a non-empty list.
        ASSERT_FALSE(records.isEmpty()) << name.toStdString();
        EXPECT_TRUE(records.first().startsWith(c.logged)) << records.first().toStdString();
    }
}

TEST(BWAsyncOperation, ThrownExceptionRecordCarriesTheCallStack)
{
    LogCapture capture;
    ThrowingOperation operation;
    RunOnPool(operation);
    ASSERT_EQ(capture.records().size(), 1);
    const QStringList lines = capture.records().first().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 1);
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("   ")));
}

TEST(BWAsyncOperation, ExceptionFromOperationFinishedIsLoggedToo)
{
    LogCapture capture;
    ThrowingFinishOperation operation;
    RunOnPool(operation);
    ASSERT_EQ(capture.records().size(), 1);
    EXPECT_TRUE(capture.records().first().startsWith(
        QLatin1String("Operation ThrowingFinishOperation failed: late\n")));
}

TEST(BWAsyncOperation, FinishedOnlyOnceTheWorkIsDone)
{
    QThreadPool pool;
    // A single thread forces the second operation to wait for the first.
    pool.setMaxThreadCount(1);
    GatedOperation first;
    GatedOperation second;
    first.setAutoDelete(false);
    second.setAutoDelete(false);
    EXPECT_FALSE(first.isConcurrent());

    pool.start(&first);
    pool.start(&second); // queued behind the first on the pool's only thread
    // Returns once the first operation is inside its work, where it stays until released, so the
    // state checks below can't race with its completion.
    const std::pair<bool, bool> seenInside = first.started.get_future().get();
    EXPECT_EQ(seenInside, std::make_pair(true, false));
    EXPECT_TRUE(first.isExecuting());
    EXPECT_FALSE(first.isFinished());
    EXPECT_FALSE(second.isExecuting());
    EXPECT_FALSE(second.isFinished()) << "a queued operation has not finished";

    first.release.set_value();
    std::future<std::pair<bool, bool>> secondStarted = second.started.get_future();
    // The only thread can start the second operation only after leaving the first, so this wait
    // guarantees that the first has finished.
    secondStarted.wait();
    EXPECT_FALSE(first.isExecuting());
    EXPECT_TRUE(first.isFinished());
    // Has to precede waitForDone, which would otherwise wait forever on the blocked operation.
    second.release.set_value();
    pool.waitForDone();
    EXPECT_FALSE(second.isExecuting());
    EXPECT_TRUE(second.isFinished());
}
