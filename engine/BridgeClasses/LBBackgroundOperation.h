#pragma once

#include "BWAsyncOperation.h"
#include "document/LumaretDoc.h"

#include <QString>

#include <atomic>
#include <functional>
#include <cstdint>
#include <semaphore>

class LBDocument;

// The kinds of background work on a document; a document runs at most one of each.
enum class LBOperationKind { Repagination, Links, Spelling, Find, WordCount };
inline constexpr int kOperationKindCount = 5;

// Background work on a document's text. The operation takes its own copy of
// the document when it is made, on the main thread, and scans that copy on a
// worker thread, where the copy is the thread's own; so the live document is
// never read while the main thread edits it. What the scan found is handed to
// the document on the main thread, unless the operation was cancelled or a
// later one of its kind superseded it.
class LBBackgroundOperation : public BWAsyncOperation
{
public:
    // The copy covers the whole document and shares its text (which makes it
    // cheap for a long note typed at every key); a document that cannot be copied
    // leaves the operation without one, and its scan fails.
    LBBackgroundOperation(LBOperationKind kind, const LumaretDoc *document, QString threadName);
    ~LBBackgroundOperation() override;

    LBOperationKind kind() const { return m_kind; }
    uint32_t sequenceID() const { return m_sequenceID; }
    void setSequenceID(uint32_t id) { m_sequenceID = id; }
    // The scan stops at its next check; nothing is delivered.
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }
    bool succeeded() const { return m_succeeded.load(); }
    // Main thread: waits until the worker has let go of the operation.
    void waitUntilDone();
    // Set by the queue before the operation runs: called on the worker thread
    // when the operation ended, to bring the end to the main thread.
    void setEndHandler(std::function<void(LBBackgroundOperation *)> handler) { m_endHandler = std::move(handler); }

    // Main thread: hands the result to the document.
    virtual void deliver(LBDocument *document) = 0;

protected:
    // The work on the copy, on the worker thread; asks isCancelled() often.
    virtual bool scan(const LumaretDoc *copy) = 0;
    // The flag that cancel() sets, for scans that test it themselves.
    const std::atomic<bool> *cancelFlag() const { return &m_cancelled; }

private:
    bool performOperation() final;
    void operationFinished(bool succeeded) final;

    LBOperationKind m_kind;
    LumaretDocPtr m_copy;
    QString m_threadName;
    uint32_t m_sequenceID = 0;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_succeeded{false};
    std::function<void(LBBackgroundOperation *)> m_endHandler;
    std::binary_semaphore m_done{0};
};
