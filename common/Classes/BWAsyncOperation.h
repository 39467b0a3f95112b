#pragma once

#include <QRunnable>

#include <atomic>

// The base of work run by a thread pool. The frame is fixed: the work
// (performOperation) runs inside a guard that turns an exception into a log
// record, then operationFinished receives the outcome, on the same worker thread;
// a subclass that must touch the model or the interface hands its result to the
// main thread itself.
//
// The pool deletes the operation after it ran unless autoDelete was turned off;
// an owner that keeps it must wait for the pool before deleting it.
class BWAsyncOperation : public QRunnable
{
public:
    BWAsyncOperation() = default;
    ~BWAsyncOperation() override = default;

    // Runs the frame; called by the pool on its worker thread.
    void run() final { main(); }
    void main();

    // The work; answers true on success. The base asserts that it must be overridden.
    virtual bool performOperation();
    // Called after the work with its outcome; the base does nothing.
    virtual void operationFinished(bool succeeded);

    // The pool gives each operation a thread of its own.
    bool isConcurrent() const { return false; }
    // True exactly while performOperation runs.
    bool isExecuting() const { return m_state.load() == State::Running; }
    // True once performOperation has returned or thrown; false while still queued.
    bool isFinished() const { return m_state.load() == State::Finished; }

private:
    enum class State { Pending, Running, Finished };
    std::atomic<State> m_state{State::Pending};
};
