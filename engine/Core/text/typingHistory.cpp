#include "text/typingHistory.h"

#include "edit/editChange.h"
#include "host/engineState.h"
#include "host/LumaretHost.h"
#include "bwCharacters.h"
#include "edit/insertText.h"
#include "host/lumaretConfig.h"
#include "edit/replaceRangeCore.h"
#include "clip/smartPaste.h"
#include "document/textFetch.h"
#include "text/textReplacements.h"
#include "edit/undoRecord.h"

#include <vector>

namespace {

uint32_t Next(uint32_t index)
{
    return (index + 1) % kTypingRingUnits;
}

uint32_t Previous(uint32_t index)
{
    return (index + kTypingRingUnits - 1) % kTypingRingUnits;
}

// The history starts with the unit before the typing: a space at a paragraph
// start or for white space and control characters.
void StartHistory(const LumaretDoc *document, int32_t first)
{
    char16_t unit = first > 0 ? CharacterAtCp(document, first - 1) : u' ';
    if (EndsParagraph(unit) || CharIsSpace(unit) || TypeOfChar(unit) == kCharControl)
        unit = u' ';
    g_typingHistory.ring[0] = unit;
    g_typingHistory.start = 0;
    g_typingHistory.limit = 1;
    g_typingHistory.document = document;
    g_typingHistory.precedingSpace = false;
    g_typingHistory.startCanExpand = false;
}

void Append(char16_t unit)
{
    g_typingHistory.ring[g_typingHistory.limit] = unit;
    g_typingHistory.limit = Next(g_typingHistory.limit);
    if (g_typingHistory.limit == g_typingHistory.start) {
        g_typingHistory.precedingSpace = IsOpeningCharacter(g_typingHistory.ring[g_typingHistory.start]);
        g_typingHistory.startCanExpand = true;
        g_typingHistory.start = Next(g_typingHistory.start);
    }
}

// Replaces the word [wordFirst, spaceCp) and the space after it, typing in the pane.
void ReplaceWord(LumaretDoc *document, Pane *pane, int32_t wordFirst, int32_t spaceCp,
                 const QString &replacement)
{
    FollowEdit(SelectChange(document, pane, wordFirst, spaceCp + 1, false));
    if (replacement.isEmpty()) {
        DocRange word{document, wordFirst, spaceCp + 1};
        DeleteTextInRange(&word, pane);
        if (LumaretHost *host = CurrentLumaretHost())
            host->SetUndoDescription(document->bridgeContext, kUndoNameInsert);
        return;
    }
    // In pieces that each end a paragraph, so that each new paragraph is formed
    // as if typed; one undo step.
    const std::u16string text = replacement.toStdU16String() + u' ';
    size_t pieceStart = 0;
    int32_t descriptor = kUndoNameInsert;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!EndsParagraph(text[i]) && i + 1 < text.size())
            continue;
        InsertTextOverSel(document, pane, text.data() + pieceStart, int32_t(i + 1 - pieceStart),
                          descriptor, false);
        descriptor = 0;
        pieceStart = i + 1;
    }
}

} // namespace

void RestartTypingHistory()
{
    g_typingHistory.start = g_typingHistory.limit = 0;
    g_typingHistory.document = nullptr;
}

void ExpandTypedText(LumaretDoc *document, Pane *pane, int32_t first, const char16_t *text, int32_t length)
{
    if (document != g_typingHistory.document || g_typingHistory.start == g_typingHistory.limit)
        StartHistory(document, first);
    for (int32_t i = 0; i < length; ++i)
        Append(text[i]);

    // The latest typed space, and how many units were typed after it; the
    // first kept unit was not typed.
    int32_t after = 0;
    uint32_t space = Previous(g_typingHistory.limit);
    for (;; space = Previous(space), ++after) {
        if (space == g_typingHistory.start)
            return;
        if (g_typingHistory.ring[space] == u' ')
            break;
    }
    if (!g_lumaretConfig.textSubstitution) {
        RestartTypingHistory();
        return;
    }

    // The word before the space, back to the white space before it; a word
    // that reaches the first kept unit is whole only when a unit that opens a
    // word was dropped just before it.
    std::vector<char16_t> word;
    uint32_t index = space;
    bool whole = false;
    while (index != g_typingHistory.start) {
        index = Previous(index);
        if (CharIsSpace(g_typingHistory.ring[index])) {
            whole = true;
            break;
        }
        word.insert(word.begin(), g_typingHistory.ring[index]);
    }
    if (!whole)
        whole = g_typingHistory.startCanExpand && g_typingHistory.precedingSpace;
    const int32_t insertionPoint = pane->selectState.firstCp;
    if (whole && !word.empty()) {
        const std::optional<QString> replacement = ExpandSystemShorthand(word.data(), int32_t(word.size()));
        if (replacement) {
            const int32_t spaceCp = insertionPoint - after - 1;
            const int32_t wordFirst = spaceCp - int32_t(word.size());
            ReplaceWord(document, pane, wordFirst, spaceCp, *replacement);
            const int32_t caret = wordFirst + int32_t(replacement->size()) + (replacement->isEmpty() ? 0 : 1) + after;
            FollowEdit(SelectChange(document, pane, caret, caret, true));
        }
    }
    RestartTypingHistory();
}
