#include "text/typingHistory.h"

#include "host/LumaretHost.h"
#include "bwCharacters.h"
#include "panes/display.h"
#include "edit/insertText.h"
#include "host/lumaretConfig.h"
#include "edit/replaceRangeCore.h"
#include "panes/select.h"
#include "clip/smartPaste.h"
#include "document/textFetch.h"
#include "text/textReplacements.h"
#include "edit/undoRecord.h"

#include <vector>

namespace {

constexpr uint32_t kRingUnits = 32;

struct TypingHistory
{
    char16_t ring[kRingUnits];
    uint32_t start;
    uint32_t limit;
    const LumaretDoc *document;
    bool precedingSpace;  // the last unit dropped from the ring opens a word
    bool startCanExpand;  // units were dropped from the ring
};

TypingHistory s_history{};

uint32_t Next(uint32_t index)
{
    return (index + 1) % kRingUnits;
}

uint32_t Previous(uint32_t index)
{
    return (index + kRingUnits - 1) % kRingUnits;
}

bool IsWhiteSpace(char16_t unit)
{
    return TypeOfChar(unit) == kCharSpace;
}

// The history starts with the unit before the typing: a space at a paragraph
// start or for white space and control characters.
void StartHistory(const LumaretDoc *document, int32_t first)
{
    char16_t unit = first > 0 ? CharacterAtCp(document, first - 1) : u' ';
    if (EndsParagraph(unit) || IsWhiteSpace(unit) || TypeOfChar(unit) == kCharControl)
        unit = u' ';
    s_history.ring[0] = unit;
    s_history.start = 0;
    s_history.limit = 1;
    s_history.document = document;
    s_history.precedingSpace = false;
    s_history.startCanExpand = false;
}

void Append(char16_t unit)
{
    s_history.ring[s_history.limit] = unit;
    s_history.limit = Next(s_history.limit);
    if (s_history.limit == s_history.start) {
        s_history.precedingSpace = IsOpeningCharacter(s_history.ring[s_history.start]);
        s_history.startCanExpand = true;
        s_history.start = Next(s_history.start);
    }
}

// Replaces the word [wordFirst, spaceCp) and the space after it.
void ReplaceWord(LumaretDoc *document, int32_t wordFirst, int32_t spaceCp, const QString &replacement)
{
    SelectCpsCore(document, wordFirst, spaceCp + 1, false, false);
    if (replacement.isEmpty()) {
        DocRange word{document, wordFirst, spaceCp + 1};
        DeleteTextInRange(&word);
        if (LumaretHost *host = CurrentLumaretHost())
            host->SetUndoDescription(document->bridgeContext);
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
        InsertTextOverSel(document, text.data() + pieceStart, int32_t(i + 1 - pieceStart), descriptor, false);
        descriptor = 0;
        pieceStart = i + 1;
    }
}

} // namespace

void RestartTypingHistory()
{
    s_history.start = s_history.limit = 0;
    s_history.document = nullptr;
}

void ExpandTypedText(LumaretDoc *document, int32_t first, const char16_t *text, int32_t length)
{
    if (document != s_history.document || s_history.start == s_history.limit)
        StartHistory(document, first);
    for (int32_t i = 0; i < length; ++i)
        Append(text[i]);

    // The latest typed space, and how many units were typed after it; the
    // first kept unit was not typed.
    int32_t after = 0;
    uint32_t space = Previous(s_history.limit);
    for (;; space = Previous(space), ++after) {
        if (space == s_history.start)
            return;
        if (s_history.ring[space] == u' ')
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
    while (index != s_history.start) {
        index = Previous(index);
        if (IsWhiteSpace(s_history.ring[index])) {
            whole = true;
            break;
        }
        word.insert(word.begin(), s_history.ring[index]);
    }
    if (!whole)
        whole = s_history.startCanExpand && s_history.precedingSpace;
    const int32_t insertionPoint = CurrentPane(document)->selectState.firstCp;
    if (whole && !word.empty()) {
        const std::optional<QString> replacement = ExpandSystemShorthand(word.data(), int32_t(word.size()));
        if (replacement) {
            const int32_t spaceCp = insertionPoint - after - 1;
            const int32_t wordFirst = spaceCp - int32_t(word.size());
            ReplaceWord(document, wordFirst, spaceCp, *replacement);
            const int32_t caret = wordFirst + int32_t(replacement->size()) + (replacement->isEmpty() ? 0 : 1) + after;
            SelectCpsCore(document, caret, caret, true, false);
        }
    }
    RestartTypingHistory();
}
