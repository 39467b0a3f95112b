#include "LBBackgroundOperation.h"

#include "document/document.h"
#include "host/engineState.h"
#include "layout/lineSegment.h"

LBBackgroundOperation::LBBackgroundOperation(LBOperationKind kind, const LumaretDoc *document, QString threadName)
    : m_kind(kind), m_copy(document ? CloneDocument(document) : nullptr), m_threadName(std::move(threadName))
{
    setAutoDelete(false);
}

LBBackgroundOperation::~LBBackgroundOperation() = default;

void LBBackgroundOperation::waitUntilDone()
{
    m_done.acquire();
    m_done.release();
}

bool LBBackgroundOperation::performOperation()
{
    if (!m_copy || isCancelled())
        return false;
    AllocateThreadStorage(m_threadName);
    const ThreadOwnedDocument owned(m_copy.get());
    return scan(m_copy.get());
}

void LBBackgroundOperation::operationFinished(bool succeeded)
{
    m_succeeded.store(succeeded);
    if (m_endHandler)
        m_endHandler(this);
    // Nothing of the operation is touched after this.
    m_done.release();
}
