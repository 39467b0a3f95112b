#include "Controllers/Q3FileController.h"

#include "BWFileReaderWriter.h"
#include "Controllers/Q3FreeSpace.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Controllers/Q3WorkOrder.h"
#include "Controllers/Q3WorkQueue.h"
#include "Model/NBElement.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>

#include <algorithm>

// Placing, running and completing work orders, and the bookkeeping of free
// and freed blocks (see Q3FreeSpace.h for the two lists).

void Q3FileController::dispatchWorkOrder(const std::shared_ptr<Q3WorkOrder> &order)
{
    BW_ASSERT(!order->guid().isEmpty(), "No GUID for work order", return);
    // Without its file (one that could not be opened again after a full save)
    // the controller writes nothing.
    if (!m_workQueue || !writer())
        return;
    // The file being rewritten has no room for it yet: placed when the save ends.
    if (m_fullSaving) {
        m_heldOrders.push_back(order);
        return;
    }
    // A newer write of the element supersedes one that failed before.
    std::erase_if(m_failedOrders, [&](const auto &failed) { return failed->guid() == order->guid(); });
    const uint64_t n = order->elementLength();
    // Below the directory slots while a block there holds it: an element
    // above a slot moves the slot at its next commit.
    std::optional<Q3Placement> placement = TakeQ3Block(m_freeSpace, n, 0, directorySlotsStart());
    if (!placement) {
        uint64_t end = fileSize();
        placement = PlaceQ3Element(m_freeSpace, n, end);
        m_logicalFileSize = end;
    }
    order->locator().location = placement->location;
    order->locator().wastedBytes = placement->wastedBytes;
    runWorkOrder(order);
}

void Q3FileController::runWorkOrder(const std::shared_ptr<Q3WorkOrder> &order)
{
    BW_ASSERT(!m_listedOrders.contains(order.get()), "Work order in array twice", return);
    m_workOrders.push_back(order);
    m_listedOrders.insert(order.get());
    if (!order->moveSource())
        ++m_pendingWrites[{order->guid(), order->locator().location}];
    ++m_workOrderCount;
    if (order->elementLength() > kQ3LargeElement) {
        order->setLargeWorkOrder(true);
        ++m_largeWorkOrderCount;
    }
    BWFileReaderWriter *file = writer();
    QObject *context = m_context.get();
    const std::weak_ptr<Q3FileController> owner = weak_from_this();
    const auto job = [order, file, context, owner](bool awaited) {
        order->execute(*file);
        // An order that the main thread waits for is completed by the waiter
        // (every wait is followed by processFinishedWorkOrders). The context
        // lives as long as the controller, which ends this queue before it
        // goes: a completion never reaches a controller that is gone.
        if (!awaited && QCoreApplication::instance())
            QMetaObject::invokeMethod(
                context,
                [order, owner] {
                    if (const std::shared_ptr<Q3FileController> controller = owner.lock())
                        controller->workOrderFinished(order);
                },
                Qt::QueuedConnection);
    };
    // Without an event loop the queue's thread starts at once. With one, it
    // starts when the main thread returns to the loop: a commit that gives
    // orders and waits for them at once (the notebook's record, a save tick's
    // elements) writes them itself, and no other thread touches their data.
    if (!QCoreApplication::instance()) {
        m_workQueue->dispatch(job);
        return;
    }
    m_workQueue->dispatch(job, Q3QueueStart::OnWake);
    if (!m_queueWakePosted) {
        m_queueWakePosted = true;
        QMetaObject::invokeMethod(
            context,
            [this] {
                m_queueWakePosted = false;
                m_workQueue->wake();
            },
            Qt::QueuedConnection);
    }
}

void Q3FileController::workOrderFinished(const std::shared_ptr<Q3WorkOrder> &order)
{
    const QString &guid = order->guid();
    BW_ASSERT(!guid.isEmpty(), "No guid for work order");
    if (!m_listedOrders.contains(order.get()))
        return;
    // Orders finish in the order they were listed: this one is near the front.
    unlistWorkOrder(std::find(m_workOrders.begin(), m_workOrders.end(), order));
    if (order->largeWorkOrder() && m_largeWorkOrderCount > 0)
        --m_largeWorkOrderCount;
    if (order->moveSource()) {
        moveFinished(*order);
        return;
    }

    Q3StoredNotebook *notebook = stored();
    const std::shared_ptr<NBElement> element = notebook ? notebook->registry().elementForGuid(guid, 0) : nullptr;
    if (element) {
        BW_ASSERT(element->notebook(), "Element lost its notebook");
    }
    // Whether the element is still there: the notebook's own record and the
    // preview are not elements of its repository.
    const bool present =
        element || guid == m_previewGuid || (notebook && guid == notebook->notebookElement().guid());

    if (order->status() != Q3WorkOrder::Status::Done) {
        // The block holds no good copy: it is freed (never reused before the
        // file is opened again), the directory keeps the element's last good
        // block, and the order is tried again at the next commit.
        const FileErrorCode code = order->error();
        m_orderError = code ? code : kFileErrorCantWrite;
        if (!m_suppressWarning)
            reportError(code);
        addLocatorToPending(order->locator());
        // The element stays changed, as saving it made it. A file reference
        // is written again from the failed order alone: it may not hold its
        // data (a text note's text is the note's), and saving never marks it.
        if (element && element->elementType() != kElementFileRef)
            element->setDirty(true);
        Q3ElementLocator *current = locatorForGuid(guid);
        // A new element's locator entered before the write names the failed block.
        if (current && current->location == order->locator().location) {
            if (current->cachedData)
                order->setData(*current->cachedData);
            removeLocator(guid);
        }
        m_failedOrders.erase(std::remove_if(m_failedOrders.begin(), m_failedOrders.end(),
                                            [&](const auto &failed) { return failed->guid() == guid; }),
                             m_failedOrders.end());
        if (present)
            m_failedOrders.push_back(order);
        return;
    }
    // A newer good write of the element replaces any failed one.
    m_failedOrders.erase(std::remove_if(m_failedOrders.begin(), m_failedOrders.end(),
                                        [&](const auto &failed) { return failed->guid() == guid; }),
                         m_failedOrders.end());

    Q3ElementLocator *current = locatorForGuid(guid);
    // A later write of the element still running may already have entered
    // its own block (to answer reads from memory): that block is not this
    // element's old copy, and this write is already superseded by it.
    const bool moved = current && current->location != order->locator().location;
    if (moved && namesPendingWrite(guid, current->location)) {
        addLocatorToPending(order->locator());
        if (!present)
            removeLocator(guid);
    } else if (present) {
        if (moved)
            addLocatorToPending(*current);
        Q3ElementLocator written = order->locator();
        written.cachedData.reset();
        if (current)
            written.embeddedInText = written.embeddedInText || current->embeddedInText;
        enterLocator(guid, written);
    } else {
        if (moved)
            addLocatorToPending(*current);
        removeLocator(guid);
        addLocatorToPending(order->locator());
    }
    m_needCommit = true;

    if (element && element->elementType() == kElementFileRef && !order->storeElement()) {
        auto *fileRef = dynamic_cast<Q3StoredFileRef *>(element.get());
        if (fileRef && !order->filePath().isEmpty())
            fileRef->fileWasCopiedIn(order->filePath());
        if (fileRef && !fileRef->pendingPath().isEmpty()) {
            fileRef->setPendingPath(QString());
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.selectedZidir"),
                                                                           m_notebook);
        }
    }
    if (order->deleteFile())
        m_pendingFileDeletes.append(order->filePath());
    if (!order->pageGuid().isEmpty() && !m_pageCacheFolder.isEmpty())
        QFile::remove(QDir(m_pageCacheFolder).filePath(order->pageGuid() + QStringLiteral(".jpg")));
    if (notebook && guid != notebook->notebookElement().guid())
        notebook->setLastElementSaveTime(CurrentElementTime());
}

void Q3FileController::unlistWorkOrder(std::deque<std::shared_ptr<Q3WorkOrder>>::iterator listed)
{
    const Q3WorkOrder &order = **listed;
    m_listedOrders.remove(&order);
    if (!order.moveSource()) {
        const auto pending = m_pendingWrites.find({order.guid(), order.locator().location});
        if (pending != m_pendingWrites.end() && --pending.value() == 0)
            m_pendingWrites.erase(pending);
    }
    m_workOrders.erase(listed);
}

bool Q3FileController::namesPendingWrite(const QString &guid, uint64_t location) const
{
    return m_pendingWrites.contains({guid, location});
}

void Q3FileController::waitForWorkOrders()
{
    if (m_workQueue)
        m_workQueue->waitForAll();
    m_largeWorkOrderCount = 0;
}

void Q3FileController::processFinishedWorkOrders()
{
    while (!m_workOrders.empty()) {
        const std::shared_ptr<Q3WorkOrder> order = m_workOrders.front();
        workOrderFinished(order);
        BW_ASSERT(!m_listedOrders.contains(order.get()), "Work order not removed by workOrderFinished:",
                  unlistWorkOrder(std::find(m_workOrders.begin(), m_workOrders.end(), order)));
    }
}

// Failed orders are placed anew; the element's last good block stays named
// until one of them succeeds.
void Q3FileController::retryFailedOrders()
{
    std::vector<std::shared_ptr<Q3WorkOrder>> failed;
    failed.swap(m_failedOrders);
    for (const std::shared_ptr<Q3WorkOrder> &old : failed) {
        Q3ElementLocator locator = old->locator();
        locator.wastedBytes = 0;
        auto order = std::make_shared<Q3WorkOrder>(old->guid(), locator, old->modificationTime());
        if (!old->filePath().isEmpty())
            order->setFilePath(old->filePath());
        else
            order->setData(old->data());
        if (!old->extension().isEmpty())
            order->setExtension(QString::fromUtf8(old->extension()));
        order->setPageGuid(old->pageGuid());
        order->setDeleteFile(old->deleteFile());
        order->setStoreElement(old->storeElement());
        dispatchWorkOrder(order);
        // A new element is readable again from memory while its write runs.
        if (old->filePath().isEmpty() && !locatorForGuid(order->guid())) {
            Q3ElementLocator entered = order->locator();
            entered.cachedData = order->data();
            enterLocator(order->guid(), entered);
        }
    }
}

void Q3FileController::addLocatorToPending(const Q3ElementLocator &locator)
{
    m_pendingSpace.push_back(locator.freed());
}

// Only references whose answer may have changed are checked: those the
// notebook reports, and those whose block changed since the last commit (a
// reference written after it was reported, or rewritten while unused). Every
// other reference keeps the answer of its last check, which a walk of the
// whole notebook would give again.
void Q3FileController::catalogUnusedFileRefs(std::vector<Q3ElementLocator> &blocks)
{
    Q3StoredNotebook *notebook = stored();
    if (notebook) {
        std::vector<std::shared_ptr<NBElement>> changed = notebook->takeChangedFileRefs();
        QSet<QString> checked;
        checked.reserve(qsizetype(changed.size()));
        for (const std::shared_ptr<NBElement> &fileRef : changed)
            checked.insert(fileRef->guid());
        for (const QString &guid : std::as_const(m_changedGuids))
            if (!checked.contains(guid))
                // Any element may have changed; only file references are checked.
                if (std::shared_ptr<NBElement> fileRef = notebook->registry().elementForGuid(guid, 0);
                    fileRef && fileRef->elementType() == kElementFileRef)
                    changed.push_back(std::move(fileRef));
        for (const std::shared_ptr<NBElement> &fileRef : changed)
            checkFileRefUse(*notebook, *fileRef);
    }
    for (auto guid = m_pendingFreeGuids.begin(); guid != m_pendingFreeGuids.end();) {
        const Q3ElementLocator *locator = locatorForGuid(*guid);
        if (!locator || !locator->pendingFree) {
            guid = m_pendingFreeGuids.erase(guid);
            continue;
        }
        blocks.push_back(locator->freed());
        ++guid;
    }
}

// A reference's block is pending-free while the reference is possibly
// deleted, unused and not embedded in a text; a reference embedded in a text
// sets its entry's flag, which stays set.
void Q3FileController::checkFileRefUse(Q3StoredNotebook &notebook, NBElement &element)
{
    const QString &guid = element.guid();
    Q3ElementLocator *locator = locatorForGuid(guid);
    if (!locator)
        return;
    auto *fileRef = dynamic_cast<Q3StoredFileRef *>(&element);
    const bool embedded = fileRef && fileRef->embeddedInText();
    const bool unused = fileRef && fileRef->possiblyDeleted() && !embedded && !notebook.isFileRefUsed(element);
    if (locator->pendingFree != unused) {
        locator->pendingFree = unused;
        m_changedGuids.insert(guid);
    }
    if (unused)
        m_pendingFreeGuids.insert(guid);
    else
        m_pendingFreeGuids.remove(guid);
    if (embedded && !locator->embeddedInText) {
        locator->embeddedInText = true;
        m_changedGuids.insert(guid);
    }
}

Q3ElementLocator &Q3FileController::enterLocator(const QString &guid, const Q3ElementLocator &locator)
{
    m_changedGuids.insert(guid);
    if (m_elementsEnd)
        m_elementsEnd = std::max(*m_elementsEnd, locator.location + locator.extent());
    return m_directory.insert(guid, locator).value();
}

void Q3FileController::removeLocator(const QString &guid)
{
    if (m_directory.remove(guid))
        m_changedGuids.insert(guid);
}

uint64_t Q3FileController::freeSpaceSize() const
{
    uint64_t total = 0;
    for (const Q3ElementLocator &block : m_freeSpace)
        total += block.length;
    for (const Q3ElementLocator &block : m_pendingSpace)
        total += block.length;
    return total;
}

uint64_t Q3FileController::fileSize()
{
    if (m_accessor)
        m_logicalFileSize = std::max(m_logicalFileSize, m_accessor->actualFileSize());
    return m_logicalFileSize;
}

// A run of failures is logged once and its reason kept for the alert that
// the notebook's failed save brings, on the notebook's own window. The store
// shows none itself: an alert run from inside a commit would hold every
// window and turn the event loop inside the save.
void Q3FileController::reportError(FileErrorCode code)
{
    if (m_failure != 0)
        return;
    m_failure = code ? code : kFileErrorCantWrite;
    LogString(QStringLiteral("Incremental save failed: %1 -- %2").arg(FileErrorDescription(code), m_notebookPath));
}
