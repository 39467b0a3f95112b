#pragma once

#include "LBBackgroundOperation.h"

#include <QObject>
#include <QThreadPool>

#include <memory>
#include <vector>

// The background operations of one document: the running one of each kind,
// those cancelled but still running, and the queue they run on. Main thread
// only; each operation's end comes back to the main thread through the
// queue's context object, so that ends still under way when the document goes
// are dropped with it.
class LBOperationQueue
{
public:
    explicit LBOperationQueue(LBDocument *document);
    ~LBOperationQueue();

    QThreadPool *pool() const { return m_pool ? m_pool : m_ownPool.get(); }
    void setPool(QThreadPool *pool) { m_pool = pool; }

    // Runs the operation as the current one of its kind with the next
    // sequence number of that kind, cancelling the operation before it.
    void start(std::unique_ptr<LBBackgroundOperation> operation);
    LBBackgroundOperation *current(LBOperationKind kind) const;
    // Whether the operation is the current one of its kind and its results are wanted.
    bool isWanted(const LBBackgroundOperation *operation) const;
    // Lets go of an operation that ended: the current one of its kind is cleared.
    void release(LBBackgroundOperation *operation);
    // Cancels every operation and waits until none runs.
    void cancelAll();

private:
    void ended(LBOperationKind kind, uint32_t sequenceID);
    void retire(std::unique_ptr<LBBackgroundOperation> operation);
    void dropEnded();

    LBDocument *m_document;
    std::unique_ptr<QThreadPool> m_ownPool;
    QThreadPool *m_pool = nullptr;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<LBBackgroundOperation> m_current[kOperationKindCount];
    uint32_t m_sequence[kOperationKindCount] = {};
    std::vector<std::unique_ptr<LBBackgroundOperation>> m_retired;
};
