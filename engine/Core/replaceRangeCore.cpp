/*
 * Replaces a range of a document with text, or deletes it when there is no text.
 * ReplaceRangeWithString and DeleteTextInRange adjust their input and pass it to ReplaceRangeCore,
 * which checks the length limit and then makes either one forced edit (raw) or a walk over the
 * editable stretches. Both ways end in ReplaceRangeSimple. Globals carry the redraw reason and the
 * position after the new text, g_postReplaceCp, which only the walk sets here.
 */
#include "replaceRangeCore.h"

#include "bwLog.h"
#include "deferDisplay.h"
#include "document.h"
#include "editRange.h"
#include "editState.h"
#include "list.h"
#include "registeredRange.h"
#include "replaceRange.h"
#include "textFetch.h"

#include <algorithm>
#include <string>

namespace {

uint32_t EditMode(const char16_t *text, int32_t length)
{
    if (length > 0)
        return EndsParagraph(text[0]) ? kEditInsertPara : kEditInsert;
    return g_ephemeralClearFlag ? kEditClear : kEditDelete;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The replacement of the standard mode: the first editable stretch takes the
// text, the later ones are deleted.
bool ReplaceStretches(DocRange *destination, DocRange *working, const char16_t *text, int32_t length)
{
    uint32_t mode = EditMode(text, length);
    // A range that held just the last paragraph mark also arrives here empty, because
    // ReplaceRangeCore has trimmed the mark off.
    if (working->firstCp == working->limitCp) {
        // An insertion point takes the text where it stands.
        const int32_t at = working->firstCp;
        if (!ReplaceRangeSimple(*working, destination, text, length))
            return false;
        g_postReplaceCp = at + length;
        return true;
    }
    DocRange stretch{};
    while (GetNextEditRange(working, &stretch, nullptr, mode, nullptr)) {
        if (stretch.limitCp == stretch.firstCp && length == 0) {
            if (mode == kEditInsertPara)
                mode = kEditInsert;
            continue;
        }
        if (stretch.firstCp < destination->firstCp)
            destination->firstCp = stretch.firstCp;
        if (!ReplaceRangeSimple(stretch, destination, text, length))
            return false;
        if (g_postReplaceCp == -1)
            g_postReplaceCp = stretch.firstCp + length;
        // The text is used up, so later stretches get length 0. The mode is stepped down rather
        // than worked out again, so it does not turn into kEditDelete.
        text = nullptr;
        length = 0;
        if (mode == kEditInsertPara)
            mode = kEditInsert;
    }
    return true;
}

}  // namespace

bool ReplaceRangeCore(DocRange *destination, const DocRange *source, const char16_t *text,
                      int32_t length, bool raw)
{
    LumaretDoc *document = destination->lumaretDoc;
    BW_ASSERT(!source, "Unimplemented code", return false);
    if (!text)
        length = 0;
    // The sum is 64-bit so that it cannot overflow. With 100 units in the document, 5 new ones
    // replacing 10 to 30 give 100 + 5 - 20 = 85.
    if (int64_t{document->userLength} + length - (destination->limitCp - destination->firstCp)
        > kMaxDocumentLength) {
        document->maxCpExceeded = 1;
        return false;
    }
    g_deleteMask = 0;
    // The walk uses a copy, so trimming its limit below leaves the caller's limit alone.
    DocRange working = *destination;
    RegisteredRange keep(&working, kRegisterPush);
    g_redrawReason = 2;
    // An insertion point at 10 still invalidates 10 to 11, never an empty range.
    InvalListCache({document, destination->firstCp, std::max(destination->firstCp + 1, destination->limitCp)});
    bool done;
    if (raw) {
        g_forceEdit = true;
        done = ReplaceRangeSimple(working, destination, text, length);
        g_forceEdit = false;
    } else {
        // -1 means not yet set: the first stretch replaced sets it, and an edit that replaces none
        // falls back to the start of destination.
        g_postReplaceCp = -1;
        const bool deferred = document->window != nullptr;
        if (deferred)
            DeferDisplay();
        // Replacing all visible text keeps the last paragraph mark.
        if (working.limitCp == document->userLength && working.limitCp > working.firstCp
            && working.firstCp == FirstVisibleCp(document))
            --working.limitCp;
        done = false;
        if (working.firstCp >= document->documentLength)
            BW_ASSERT_FAILED("Attempt to edit past EOD");
        else
            done = ReplaceStretches(destination, &working, text, length);
        if (g_postReplaceCp == -1)
            g_postReplaceCp = destination->firstCp;
        if (deferred)
            UndeferDisplay(g_redrawReason);
    }
    g_ephemeralClearFlag = false;
    return done;
}

bool ReplaceRangeWithString(DocRange *range, const QString &string)
{
    std::u16string units = string.toStdU16String();
    // Units 0 and 1 become spaces one for one, so the length stays the same.
    for (char16_t &unit : units) {
        if (unit < 0x0002)
            unit = u' ';
    }
    return ReplaceRangeCore(range, nullptr, units.data(), int32_t(units.size()), false);
}

bool DeleteTextInRange(DocRange *range)
{
    if (range->limitCp <= range->firstCp)
        return true;
    LumaretDoc *document = range->lumaretDoc;
    // Half a surrogate pair must not stay behind. With a pair at 4 and 5, the range 5 to 6 grows
    // to 4 to 6, and 3 to 5 grows to 3 to 6. The caller's range is changed too.
    if (range->firstCp > 0 && IsLowSurrogate(CharacterAtCp(document, range->firstCp)))
        --range->firstCp;
    if (range->limitCp < document->documentLength && IsLowSurrogate(CharacterAtCp(document, range->limitCp)))
        ++range->limitCp;
    return ReplaceRangeCore(range, nullptr, nullptr, 0, false);
}
