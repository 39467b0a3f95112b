/*
 * Replaces matches in the document and starts page-wide finds. A replace works on the pane's
 * selection, which must already hold the match; the text services supply the options, the
 * replacement and the next match. Replace all repeats this inside one deferred display pass and
 * one undo step, while m_replaceCount counts what was done.
 */
#include "LBDocument.h"

#include "LBFindOperation.h"
#include "LBTextServices.h"
#include "replaceCase.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/deferDisplay.h"
#include "edit/insertText.h"
#include "edit/registeredRange.h"
#include "edit/undoRecord.h"
#include "find/findResults.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "panes/display.h"
#include "panes/select.h"
#include "formatting/brush.h"
#include "properties/propertyFetch.h"

namespace {


void BeepIfConfigured(LBTextServices *services)
{
    if (g_lumaretConfig.beepOnFailedFind)
        services->beep();
}

} // namespace

// Puts the replacement over the current match, whole: replacing never cuts a
// long replacement short. Replace all records its one step around every
// match, so a match of it records nothing of its own.
void LBDocument::replaceMatch(Pane *pane, const QString &replacement, bool all)
{
    const SelectState &selection = pane->selectState;
    DocRange range{m_lumaretDoc, selection.firstCp, selection.limitCp};
    // Read before the insertion, while the old text is still selected, so the replacement takes
    // over its character format.
    CharProperties properties{};
    FetchCharPropsFromSelection(m_lumaretDoc, pane, &properties);
    const int32_t descriptor = all || m_suppressUndo ? 0 : kUndoNameReplace;
    InsertNewText(&range, pane, reinterpret_cast<const char16_t *>(replacement.utf16()),
                  int32_t(replacement.size()), properties, descriptor, true);
    ++m_replaceCount;
}

bool LBDocument::replace(Pane *pane, bool all, bool findAgain, bool forward, bool setUndo)
{
    LBTextServices *services = CurrentLBTextServices();
    BW_ASSERT(services, "No text services", return false);
    ClearBrush();
    documentWillChange();
    // When the last find was not for text, nothing is replaced, yet the answer is true. The change
    // notice is still closed, as documentWillChange has already run.
    if (services->lastFindKind() != LBFindKind::kText) {
        BeepIfConfigured(services);
        documentDidChange();
        return true;
    }
    services->setFindTextOnly(true);
    m_replaceCount = 0;
    const QString replacement = services->replacementString();
    const bool followCase = (services->findOptions() & kFindIgnoreCase) && ReplacementFollowsCase(replacement);
    const ReplacementForms forms = MakeReplacementForms(replacement);
    // Reads the selected text at each call, so it must run while the match is selected and before
    // replaceMatch overwrites it.
    const auto replacementHere = [&]() -> const QString & {
        if (!followCase)
            return forms.asTyped;
        const SelectState &selection = pane->selectState;
        return ReplacementForMatch(forms, RawTextString(m_lumaretDoc, selection.firstCp, selection.limitCp));
    };

    bool answer = true;
    if (!all) {
        replaceMatch(pane, replacementHere(), false);
        if (findAgain) {
            answer = forward ? services->findNext(this, pane, 0) : services->findPrevious(this, pane, 0);
            if (!answer && forward)
                BeepIfConfigured(services);
        }
        services->showSelection(this, pane);
    } else if (!services->findNext(this, pane, kFindFromSelectionStart)) {
        BeepIfConfigured(services);
    } else {
        DeferDisplay();
        DocRange whole{m_lumaretDoc, 0, m_lumaretDoc->documentLength - 1};
        // The range is a local registered by address, so it must be unregistered before this block
        // ends.
        RegisterRange(&whole, 0);
        const bool recording = setUndo && !m_suppressUndo;
        if (recording)
            SetUndoForRange(whole, pane, kUndoReplaceRange, kUndoNameReplaceAll);
        int32_t lastCp = 0;
        bool found = true;
        // A find that wraps around to text already replaced ends the walk.
        while (found) {
            replaceMatch(pane, replacementHere(), true);
            lastCp = pane->selectState.limitCp;
            // If the last replacement ended at 50 and the next match starts at 12, the search has
            // wrapped and the loop stops.
            found = services->findNext(this, pane, 0) && pane->selectState.firstCp >= lastCp;
        }
        // The final find may have moved the selection, so the caret is put back after the last
        // replacement.
        SelectCpsCore(m_lumaretDoc, pane, lastCp, lastCp, false, false);
        UndeferDisplay(0);
        UnregisterRange(&whole);
        if (recording)
            CommitUndoForRange(m_replaceCount > 0 ? &whole : nullptr);
    }
    services->setFindTextOnly(false);
    documentDidChange();
    return answer;
}

bool LBDocument::startPageFind()
{
    return startPageFind(std::make_unique<LBFindOperation>(m_lumaretDoc));
}

bool LBDocument::startPageFind(std::unique_ptr<LBFindOperation> operation)
{
    // Old results are dropped before the start, so they are gone even if the operation is refused.
    InvalidateFindResults(m_lumaretDoc);
    LBFindOperation *started = operation.get();
    if (!startOperation(std::move(operation)))
        return false;
    // The raw pointer was taken before the move emptied operation; a refused start keeps the
    // previous ID.
    m_findSequenceID = started->sequenceID();
    return true;
}

void LBDocument::recordFoundText(int32_t firstCp, int32_t limitCp)
{
    RecordFoundText(m_lumaretDoc, firstCp, limitCp);
}
