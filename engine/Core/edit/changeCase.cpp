#include "edit/changeCase.h"

#include "edit/editChange.h"
#include "host/engineState.h"
#include "host/LumaretHost.h"
#include "bwCharacters.h"
#include "bwTitleStrings.h"
#include "edit/editRange.h"
#include "properties/propertyFetch.h"
#include "edit/registeredRange.h"
#include "document/textFetch.h"
#include "edit/undoRecord.h"
#include "text/words.h"

#include <algorithm>

namespace {

bool SameRange(const DocRange &a, const DocRange &b)
{
    return a.lumaretDoc == b.lumaretDoc && a.firstCp == b.firstCp && a.limitCp == b.limitCp;
}

bool LeftAlone(char16_t unit)
{
    const CharType type = TypeOfChar(unit);
    return type == kCharSpace || type == kCharPunctuation || type == kCharControl;
}

// Rewrites the units of one word; firstUpper gives its first unit a capital,
// allUpper every unit.
void RecaseWord(LumaretDoc *document, int32_t first, int32_t limit, bool firstUpper, bool allUpper)
{
    for (int32_t cp = first; cp < limit; ++cp) {
        const char16_t unit = CharacterAtCp(document, cp);
        const bool upper = allUpper || (cp == first && firstUpper);
        const char16_t changed = upper ? UpperCaseChar(unit) : LowerCaseChar(unit);
        if (changed != unit)
            StoreCharacterAtCp(document, cp, changed);
    }
}

// The end of the sentence that starts at cp, its paragraph mark included when
// the sentence ends the paragraph, within the limit.
int32_t SentenceEnd(LumaretDoc *document, Pane *pane, int32_t cp, int32_t limit)
{
    int32_t end = SentenceLimit(document, pane, cp);
    DocRange paragraph;
    FetchParaProps(document, pane, std::min(cp, document->userLength - 1), &paragraph, nullptr);
    if (end == paragraph.limitCp - 1)
        end = paragraph.limitCp;
    return std::clamp(end, cp + 1, limit);
}

void ChangeSentence(LumaretDoc *document, const Pane *pane, int32_t first, int32_t limit, int32_t mode)
{
    DocRange sentence{document, first, limit};
    RegisteredRange keep(&sentence, 0);
    bool atSentenceStart = true;
    DocRange stretch;
    while (GetNextEditRange(&sentence, &stretch, pane, kEditScan, nullptr)) {
        for (int32_t word = stretch.firstCp; word < stretch.limitCp;) {
            const int32_t wordLimit =
                std::clamp(WordLimit(document, nullptr, word, true), word + 1, stretch.limitCp);
            if (!LeftAlone(CharacterAtCp(document, word))) {
                bool firstUpper = false;
                if (mode == kCaseSentence)
                    firstUpper = atSentenceStart;
                else if (mode == kCaseTitle)
                    firstUpper = atSentenceStart
                                 || !isOnStopList(RawTextString(document, word, wordLimit).trimmed());
                RecaseWord(document, word, wordLimit, firstUpper, mode == kCaseUpper);
                atSentenceStart = false;
            }
            word = wordLimit;
        }
    }
}

} // namespace

void _OpenCaseUndo(const DocRange &range, Pane *pane)
{
    LumaretHost *host = CurrentLumaretHost();
    if (!host)
        return;
    const uint64_t owner = range.lumaretDoc->bridgeContext;
    uint32_t undoID = host->CurrentUndoID(owner);
    if (!SameRange(range, g_caseGroupRange) || undoID != g_caseGroupUndoID) {
        ++undoID;
        host->SetCurrentUndoID(owner, undoID);
        g_caseGroupRange = range;
        g_caseGroupUndoID = undoID;
    }
    SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameCapitalization, undoID);
}

void _ChangeCase(const DocRange &range, Pane *pane, int32_t mode, bool undo)
{
    LumaretDoc *document = range.lumaretDoc;
    if (undo) {
        FollowEdit(HideSelectionChange(document, pane));
        _OpenCaseUndo(range, pane);
    }

    DocRange working = range;
    {
        RegisteredRange keep(&working, 0);
        for (int32_t sentence = working.firstCp; sentence < working.limitCp;) {
            const int32_t end = SentenceEnd(document, pane, sentence, working.limitCp);
            ChangeSentence(document, pane, sentence, end, mode);
            sentence = end;
        }
    }

    if (undo) {
        EditChange relay = RelayChange(range, false);
        relay.pane = pane;
        relay.noteScroll = true;
        FollowEdit(relay);
        if (mode == kCaseLowerNoUndo) {
            // The step is withdrawn, but the text did change: the owner is
            // still told, so that the change is kept.
            CommitUndoForRange(nullptr);
        }
        CommitUndoForRange(&range);
    }
}
