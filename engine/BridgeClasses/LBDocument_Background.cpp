#include "LBDocument.h"

#include "LBLinkDetectOperation.h"
#include "LBOperationQueue.h"
#include "document/textFetch.h"
#include "edit/deferDisplay.h"
#include "edit/replaceRange.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "links/proofState.h"
#include "panes/paneRecords.h"
#include "styles/style.h"

#include <algorithm>

namespace {

// Wraps the typed address in a link knot, [start] address [middle] display
// [end], in the link style, as one undo step: the display text goes into the
// display part, a leading "W" becomes "w" and a "www." address gets "http://".
// The link counts as scanned. False when the knot cannot be made.
bool InsertDetectedLink(LumaretDoc *document, Pane *pane, const LBLinkResult &result)
{
    DocRange range{document, result.firstCp, result.limitCp};
    SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameInsertLink);
    DeferDisplay();
    KnotInfo link;
    if (!InsertKnotCore(&range, pane, kKnotLink, 3, 0, nullptr, 0, nullptr, true)
        || !FetchKnot(document, range.firstCp, &link, kKnotLink) || link.kinkCount != 3) {
        CommitUndoForRange(nullptr);
        UndeferDisplay(0);
        return false;
    }
    const int32_t address = link.firstCp + 1;
    int32_t added = 0;
    if (ReplaceRangeSimpleWithString({document, link.kinkCps[2], link.kinkCps[2]}, nullptr, result.display))
        added += int32_t(result.display.size());
    if (CharacterAtCp(document, address) == u'W')
        ReplaceRangeSimpleWithString({document, address, address + 1}, nullptr, QStringLiteral("w"));
    const QString scheme = QStringLiteral("http://");
    if (result.addScheme && ReplaceRangeSimpleWithString({document, address, address}, nullptr, scheme))
        added += int32_t(scheme.size());
    range = {document, link.firstCp, link.limitCp + added};
    ForceRangeToStyleId(&range, pane, kLinkStyleId);
    UpdateProofRange(range, true, 1);
    CommitUndoForRange(&range);
    UndeferDisplay(2);
    return true;
}

} // namespace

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

void LBDocument::restartLinkScan()
{
    if (m_changeLockCount != 0 || runningOperation(LBOperationKind::Links))
        return;
    const SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    auto operation = std::make_unique<LBLinkDetectOperation>(
        m_lumaretDoc, std::pair{selection.firstCp, selection.limitCp}, ++m_linkSequenceID);
    if (!startOperation(std::move(operation)))
        return;
    m_linkCandidate = 0;
}

void LBDocument::convertLink(const LBLinkResult &result)
{
    if (result.sequence != m_linkSequenceID || m_closing || result.limitCp > m_lumaretDoc->userLength)
        return;
    for (const auto &[first, limit] : result.scanned)
        UpdateProofRange({m_lumaretDoc, first, limit}, true, 1);
    const DocRange address{m_lumaretDoc, result.firstCp, result.limitCp};
    if (result.hasAddress())
        UpdateProofRange(address, true, result.wait ? 0 : 1);
    ConsolidateProofState(m_lumaretDoc);
    if (!result.hasAddress())
        return;
    // A waiting address changes no text: the next scan after the selection
    // moved converts it.
    if (result.wait) {
        m_linkCandidate = result.firstCp;
        return;
    }
    DocRange inLink{m_lumaretDoc, result.firstCp, result.firstCp};
    if (CpIsWithinKnot(m_lumaretDoc, result.firstCp, kKnotLink, &inLink, false))
        return;
    BW_ASSERT(!result.display.isEmpty(), "No link display text", return);
    documentWillChange();
    m_linkInvalidation = std::min(m_linkInvalidation, result.firstCp);
    // Spelling results for the text before the link are dropped.
    ++m_spellSequenceID;
    clearSpellingErrorFrom(result.firstCp, result.limitCp);
    UpdateProofRange(address, false, 1);
    InsertDetectedLink(m_lumaretDoc, CurrentPane(m_lumaretDoc), result);
    documentDidChange();
    m_backgroundChanges = true;
}
