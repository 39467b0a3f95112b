/*
 * Runs a document's background operations on a thread pool, with one current operation per kind.
 * Starting another of the same kind cancels the one before, which stays owned in the retired list
 * until its work has ended, because a worker may still be using it. An operation's end is posted
 * through the context object and matched by kind and sequence number, so a late end from a
 * replaced operation only triggers a sweep of the retired list.
 */
#include "LBOperationQueue.h"

#include "LBDocument.h"

#include <QMetaObject>

#include <algorithm>

LBOperationQueue::LBOperationQueue(LBDocument *document)
    : m_document(document), m_ownPool(std::make_unique<QThreadPool>()), m_context(std::make_unique<QObject>())
{
}

LBOperationQueue::~LBOperationQueue()
{
    cancelAll();
}

void LBOperationQueue::start(std::unique_ptr<LBBackgroundOperation> operation)
{
    const int kind = int(operation->kind());
    dropEnded();
    if (m_current[kind])
        retire(std::move(m_current[kind]));
    // Numbers count per kind from 1. If find 2 replaces find 1, the end of find 1 no longer
    // matches the slot and is not reported to the document.
    operation->setSequenceID(++m_sequence[kind]);
    // The end names the operation by kind and number: a cancelled operation
    // may be gone by the time its end arrives.
    QObject *context = m_context.get();
    operation->setEndHandler([this, context](LBBackgroundOperation *finished) {
        const LBOperationKind endedKind = finished->kind();
        const uint32_t sequenceID = finished->sequenceID();
        QMetaObject::invokeMethod(context, [this, endedKind, sequenceID] { ended(endedKind, sequenceID); },
                                  Qt::QueuedConnection);
    });
    m_current[kind] = std::move(operation);
    // The pool works through a raw pointer; ownership stays in the slot, so the operation must not
    // be freed before its work is done.
    pool()->start(m_current[kind].get());
}

void LBOperationQueue::ended(LBOperationKind kind, uint32_t sequenceID)
{
    LBBackgroundOperation *operation = m_current[int(kind)].get();
    if (operation && operation->sequenceID() == sequenceID)
        m_document->operationFinished(operation);
    else
        dropEnded();
}

LBBackgroundOperation *LBOperationQueue::current(LBOperationKind kind) const
{
    return m_current[int(kind)].get();
}

bool LBOperationQueue::isWanted(const LBBackgroundOperation *operation) const
{
    const int kind = int(operation->kind());
    return m_current[kind].get() == operation && !operation->isCancelled()
           && operation->sequenceID() == m_sequence[kind];
}

void LBOperationQueue::release(LBBackgroundOperation *operation)
{
    std::unique_ptr<LBBackgroundOperation> &slot = m_current[int(operation->kind())];
    if (slot.get() == operation) {
        // Waits for the worker to be done with the object before freeing it.
        operation->waitUntilDone();
        slot.reset();
    }
    dropEnded();
}

void LBOperationQueue::retire(std::unique_ptr<LBBackgroundOperation> operation)
{
    operation->cancel();
    // One that has not started yet never will.
    if (pool()->tryTake(operation.get()))
        return;
    m_retired.push_back(std::move(operation));
}

// Frees the cancelled operations whose work has ended.
void LBOperationQueue::dropEnded()
{
    std::erase_if(m_retired, [](const std::unique_ptr<LBBackgroundOperation> &operation) {
        // The comma expression waits first, then yields true so that the entry is erased.
        return operation->isFinished() && (operation->waitUntilDone(), true);
    });
}

void LBOperationQueue::cancelAll()
{
    for (std::unique_ptr<LBBackgroundOperation> &operation : m_current) {
        if (operation)
            retire(std::move(operation));
    }
    // Every operation has been cancelled before the first wait, so they wind down together.
    for (const std::unique_ptr<LBBackgroundOperation> &operation : m_retired)
        operation->waitUntilDone();
    m_retired.clear();
    // Ends already on their way to the main thread go with the old context.
    m_context = std::make_unique<QObject>();
}
