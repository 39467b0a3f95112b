#include "clip/smartPaste.h"

#include "bwCharacters.h"
#include "bwLog.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "host/lumaretConfig.h"
#include "edit/replaceRangeCore.h"
#include "document/textFetch.h"
#include "panes/paneRecords.h"
#include "text/words.h"

#include <algorithm>
#include <iterator>

namespace {

// Sorted; ranges are written out.
constexpr char16_t kOpeningUnits[] = {
    0x0000, 0x0001, 0x000B, 0x000C, 0x0022, 0x0027, 0x0028, 0x002D, 0x002F, 0x003C, 0x003D,
    0x005B, 0x005C, 0x005F, 0x007B, 0x007E, 0x00AB, 0x00AD, 0x2010, 0x2011, 0x2012, 0x2013,
    0x2014, 0x2015, 0x2018, 0x201C, 0x2028, 0x2039, 0x207D, 0x208D, 0x2329, 0x275B, 0x275D,
    0x2768, 0x276A, 0x276C, 0x276E, 0x2770, 0x2772, 0x2774, 0x27E6, 0x27E8, 0x27EA, 0x27EC,
    0x27EE, 0xFE58, 0xFE63, 0xFF0D,
};

bool IsPunctuation(char16_t unit)
{
    return TypeOfChar(unit) == kCharPunctuation;
}

// Whether only white space and punctuation stand between the destination and
// the end of its sentence.
bool AtSentenceEnd(LumaretDoc *document, Pane *pane, const DocRange &destination)
{
    const int32_t limit = destination.limitCp;
    int32_t end = SentenceLimit(document, pane, std::max(limit - 1, 0));
    while (end > limit) {
        const char16_t unit = CharacterAtCp(document, end - 1);
        if (!CharIsSpace(unit) && !IsPunctuation(unit))
            break;
        --end;
    }
    if (end > limit && IsPunctuation(CharacterAtCp(document, limit)))
        end = limit;
    return end == limit;
}

bool StartsWord(LumaretDoc *document, int32_t cp)
{
    if (cp == 0)
        return true;
    const char16_t before = CharacterAtCp(document, cp - 1);
    if (EndsParagraph(before) || IsOpeningCharacter(before))
        return true;
    KinkEntry kink;
    return KinkEntryAtCp(document, cp - 1, &kink) && kink.kinkRole == kKinkStart
           && (kink.knotType == kKnotList || kink.knotType == kKnotRow);
}

// Replaces the destination's text by one space; the destination becomes the
// insertion point before or after it.
void ReplaceWithSpace(DocRange *destination, Pane *pane, bool after)
{
    const char16_t space = u' ';
    if (!ReplaceRangeCore(destination, pane, nullptr, &space, 1, false))
        return;
    const int32_t cp = after ? destination->limitCp : destination->limitCp - 1;
    destination->firstCp = destination->limitCp = cp;
}

} // namespace

bool IsOpeningCharacter(char16_t unit)
{
    return TypeOfChar(unit) == kCharSpace
           || std::binary_search(std::begin(kOpeningUnits), std::end(kOpeningUnits), unit);
}

void _AdjustRangeForSmartPaste(DocRange *destination, Pane *pane, DocRange *source)
{
    const LumaretDoc *origin = source->lumaretDoc;
    if (!g_lumaretConfig.smartCopyPaste || origin->paneCount == 0
        || origin->panes[0].selectState.units != kWordUnits || source->limitCp <= source->firstCp)
        return;
    LumaretDoc *document = destination->lumaretDoc;
    auto sourceUnit = [origin](int32_t cp) { return CharacterAtCp(origin, cp); };

    const bool sentenceEnd = AtSentenceEnd(document, pane, *destination);
    const bool wordStart = StartsWord(document, destination->firstCp);
    const int32_t length = destination->limitCp - destination->firstCp;
    // The unit after an insertion point, else the destination's last unit.
    const char16_t next = CharacterAtCp(document, destination->limitCp - (length == 0 ? 0 : 1));
    const bool spaceAfter = !(length == 1 && CharIsSpace(next));
    const bool startsWithSpace =
        source->limitCp - source->firstCp > 1 && sourceUnit(source->firstCp) == u' ';
    const bool endsWithSpace = sourceUnit(source->limitCp - 1) == u' ';

    if (!endsWithSpace && !sentenceEnd) {
        if (!CharIsSpace(next))
            ReplaceWithSpace(destination, pane, false);
        else if (destination->limitCp > destination->firstCp)
            --destination->limitCp;
    } else if (endsWithSpace && (CharIsSpace(next) || sentenceEnd)) {
        while (source->limitCp - source->firstCp > 1 && sourceUnit(source->limitCp - 1) == u' ')
            --source->limitCp;
        if (!sentenceEnd && destination->limitCp > destination->firstCp)
            --destination->limitCp;
    }

    if (wordStart && startsWithSpace) {
        while (source->limitCp - source->firstCp > 1 && sourceUnit(source->firstCp) == u' ')
            ++source->firstCp;
    } else if (!wordStart && !startsWithSpace) {
        if (spaceAfter)
            ReplaceWithSpace(destination, pane, true);
        else if (destination->limitCp > destination->firstCp)
            ++destination->firstCp;
    }

    BW_ASSERT(destination->limitCp >= destination->firstCp, "Malformed smart paste",
              destination->limitCp = destination->firstCp);
    g_smartPasteCount = source->limitCp - source->firstCp;
}
