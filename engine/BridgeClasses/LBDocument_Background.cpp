#include "LBDocument.h"

#include "LBOperationQueue.h"

LBOperationQueue &LBDocument::operations()
{
    if (!m_operations)
        m_operations = std::make_unique<LBOperationQueue>(this);
    return *m_operations;
}

QThreadPool *LBDocument::operationQueue()
{
    return operations().pool();
}

void LBDocument::setOperationQueue(QThreadPool *queue)
{
    operations().setPool(queue);
}

bool LBDocument::startOperation(std::unique_ptr<LBBackgroundOperation> operation)
{
    if (!m_backgroundEnabled || m_closing || !operation)
        return false;
    operations().start(std::move(operation));
    return true;
}

LBBackgroundOperation *LBDocument::runningOperation(LBOperationKind kind) const
{
    return m_operations ? m_operations->current(kind) : nullptr;
}

void LBDocument::cancelOperations()
{
    if (m_operations)
        m_operations->cancelAll();
}

// The word count stays until the next one replaces it, so that its numbers
// can still be read; the other kinds are released when they end.
void LBDocument::operationFinished(LBBackgroundOperation *operation)
{
    if (m_operations->isWanted(operation) && operation->succeeded() && !m_closing)
        operation->deliver(this);
    if (operation->kind() != LBOperationKind::WordCount)
        m_operations->release(operation);
}
