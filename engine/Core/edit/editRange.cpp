#include "edit/editRange.h"

#include "edit/editChange.h"
#include "BWArrayCP.h"
#include "bwLog.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "properties/propertyFetch.h"
#include "edit/registeredRange.h"
#include "document/textFetch.h"
#include "text/words.h"

#include <algorithm>

namespace {

bool Found(const KnotInfo &knot)
{
    return knot.kinkCount > 0;
}

int32_t EndKinkCp(const KnotInfo &knot)
{
    return knot.kinkCps[knot.kinkCount - 1];
}

bool IsRealParagraphEnd(char16_t unit)
{
    return unit > 0x0001 && EndsParagraph(unit);
}

// The first cp of the body of the chapter that holds cp.
int32_t ChapterBodyStart(LumaretDoc *document, int32_t cp)
{
    const BWArrayCP *chapters = document->chapterKnots;
    if (chapters->count() == 0 || chapters->cpAtIndex(0) > cp)
        return KnotLimitCp(document, 0);
    return KnotLimitCp(document, chapters->cpAtIndex(chapters->indexOfCp(cp)));
}

// Keeps the source's last paragraph end when the source ends with a real one.
bool PasteKeeps(const DocRange *source)
{
    if (!source || !source->lumaretDoc || source->limitCp <= 0)
        return false;
    return IsRealParagraphEnd(CharacterAtCp(source->lumaretDoc, source->limitCp - 1));
}

// Knots that may stand in a line of text, so that text follows them in the paragraph.
bool IsInlineKnot(uint32_t knotType)
{
    switch (knotType) {
    case kKnotAny: case kKnotAutonum: case kKnotBookmark: case kKnotCheckbox: case kKnotLink:
    case kKnotNote: case kKnotPicture: case kKnotTag: case kKnotTocEntry: case kKnotVariable:
        return true;
    default:
        return false;
    }
}

// Whether the stretch must stop one unit short, so that a paragraph end
// survives: before a closing kink that ends a paragraph, before a knot that
// begins one, and at the end of the text.
bool ShouldShorten(LumaretDoc *document, const DocRange &stretch, const DocRange *range, const Pane *pane,
                   const KnotInfo &knot, uint32_t c, uint32_t mode, const DocRange *source)
{
    const int32_t paneContents = pane->displayOptions.paneContents;
    const int32_t bodyStart = KnotLimitCp(document, 0);
    const char16_t before = stretch.firstCp > 0 ? CharacterAtCp(document, stretch.firstCp - 1) : 0;
    if (!Found(knot)) {
        if (mode == kEditPaste)
            return !PasteKeeps(source);
        KnotInfo previous;
        return stretch.firstCp <= bodyStart || FetchKnot(document, stretch.firstCp - 1, &previous, 0)
               || !EndsParagraph(before);
    }
    const int32_t kinkCp = c == 0 ? knot.firstCp : knot.kinkCps[c];
    const KnotDescriptor &descriptor = KnotDescriptorFor(knot.kink.knotType);
    // A knot that begins a paragraph may still follow text inline (a short
    // hidden stretch): then the unit before it is text, not a mark to keep.
    const bool paragraphEndBefore =
        c == 0                      ? descriptor.paragraphKnot != 0 && EndsParagraph(CharacterAtCp(document, kinkCp - 1))
        : c == knot.kinkCount - 1 ? descriptor.endChar == 1
                                  : descriptor.midChar == 1;
    if (stretch.limitCp < kinkCp || !paragraphEndBefore || mode == kEditInsertPara)
        return false;
    if (mode == kEditPaste)
        return !PasteKeeps(source);
    if (mode != kEditClear && mode != kEditDelete)
        return true;
    if (c > 0) {
        if (stretch.firstCp <= knot.kinkCps[c - 1] + 1)
            return true;
        return !IsRealParagraphEnd(before);
    }
    const bool mainText = paneContents <= 1;
    const uint32_t type = knot.kink.knotType;
    if (mainText && stretch.firstCp == bodyStart && type != kKnotChapter)
        return false;
    if (IsRealParagraphEnd(before))
        return false;
    if (!source && mainText && stretch.firstCp == ChapterBodyStart(document, stretch.firstCp)
        && type != kKnotChapter && type != kKnotShort)
        return false;
    for (int32_t x = knot.limitCp; range && x <= range->limitCp;) {
        KnotInfo at;
        if (!FetchKnot(document, x, &at, 0) || IsInlineKnot(at.kink.knotType))
            return false;
        x = std::max(at.limitCp, x + 1);
    }
    return true;
}

void _ProtectParaMark(LumaretDoc *document, DocRange *stretch, const DocRange *range, const Pane *pane,
                      const KnotInfo &knot, uint32_t c, uint32_t mode, const DocRange *source)
{
    if (stretch->limitCp <= stretch->firstCp)
        return;
    if (!Found(knot)) {
        if (mode == kEditInsertPara || stretch->limitCp < document->userLength)
            return;
        stretch->limitCp = document->userLength;
    } else {
        const int32_t kinkCp = c == 0 ? knot.firstCp : knot.kinkCps[c];
        BW_ASSERT(stretch->limitCp <= kinkCp, "Range extends over knot", stretch->limitCp = kinkCp);
    }
    if (ShouldShorten(document, *stretch, range, pane, knot, c, mode, source))
        --stretch->limitCp;
}

struct EditWalk
{
    LumaretDoc *document;
    DocRange *range;
    DocRange *stretch;
    const Pane *pane;
    uint32_t mode;
    const DocRange *source;
};

void WholeKnot(const EditWalk &walk, const KnotInfo &knot)
{
    *walk.stretch = {walk.document, knot.firstCp, knot.limitCp};
    walk.range->firstCp = knot.limitCp;
}

void SegmentRule(const EditWalk &walk, const KnotInfo &knot, uint32_t position)
{
    const int32_t f = walk.range->firstCp;
    const int32_t L = walk.range->limitCp;
    const uint32_t c = std::min(position + 1, knot.kinkCount - 1);
    const int32_t closing = knot.kinkCps[c];
    const int32_t nested = NextKnotCp(walk.document, f + 1);
    int32_t limit = std::min(L, closing);
    const bool cutByNested = nested != kNoCp && nested < limit;
    if (cutByNested)
        limit = nested;
    int32_t first = f;
    if (f == knot.kinkCps[position] && f + 1 < limit)
        first = f + 1;
    *walk.stretch = {walk.document, std::min(first, limit), limit};
    if (walk.mode != kEditCopyOut)
        _ProtectParaMark(walk.document, walk.stretch, nullptr, walk.pane, knot, c, walk.mode, walk.source);
    walk.range->firstCp = cutByNested ? limit : (L > closing ? closing + 1 : L);
}

// Rules for a knot whose contents the range covers or cuts; answers whether the
// stretch is the whole knot.
bool InsideKnot(const EditWalk &walk, const KnotInfo &knot)
{
    const int32_t f = walk.range->firstCp;
    const int32_t L = walk.range->limitCp;
    const uint32_t mode = walk.mode;
    const uint32_t type = knot.kink.knotType;
    // Only deletions read the pane: copying out may come without one.
    auto noteRule = [&](const KnotInfo &note) {
        if (walk.pane->displayOptions.paneContents <= 1) {
            WholeKnot(walk, note);
            return true;
        }
        if (L <= note.kinkCps[1] + 1) {
            *walk.stretch = {walk.document, note.limitCp, note.limitCp};
            walk.range->firstCp = note.limitCp;
            return false;
        }
        SegmentRule(walk, note, 1);
        return false;
    };
    const bool deletes = mode == kEditClear || mode == kEditDelete || mode == kEditPaste;
    if (knot.extentClass == 0 || knot.kinkCount == 1) {
        KnotInfo outer;
        if (type == kKnotAutonum && FindOuterKnot(knot, &outer) && outer.kinkCount > 1
            && f <= outer.firstCp + 1 && L >= outer.kinkCps[1] && outer.kink.knotType == kKnotNote
            && deletes && !walk.pane->displayOptions.showEverything)
            return noteRule(outer);
        WholeKnot(walk, knot);
        return true;
    }
    if (f <= knot.firstCp + 1 && L >= EndKinkCp(knot)) {
        if (type == kKnotRow) {
            if (mode != kEditCopyOut && mode != kEditDelete) {
                SegmentRule(walk, knot, knot.kinkPosition);
                return false;
            }
            DocRange table{};
            if (CpIsWithinKnot(walk.document, knot.firstCp, kKnotTable, &table, false)
                && table.firstCp == knot.firstCp - 1 && table.limitCp == knot.limitCp + 1) {
                *walk.stretch = table;
                walk.range->firstCp = table.limitCp;
                return true;
            }
            if (mode == kEditDelete) {
                WholeKnot(walk, knot);
                return true;
            }
            *walk.stretch = {walk.document, f, L};
            walk.range->firstCp = L;
            return false;
        }
        if (deletes || knot.kinkCount != 2 || f != knot.firstCp + 1
            || (L != EndKinkCp(knot) && L != EndKinkCp(knot) + 1)) {
            WholeKnot(walk, knot);
            return true;
        }
        *walk.stretch = {walk.document, f, EndKinkCp(knot)};
        walk.range->firstCp = EndKinkCp(knot);
        return false;
    }
    if (type == kKnotNote && deletes && !walk.pane->displayOptions.showEverything && f <= knot.firstCp + 1
        && L >= knot.kinkCps[1])
        return noteRule(knot);
    if ((type == kKnotBookmark || type == kKnotLink || type == kKnotTag) && knot.firstCp == f) {
        *walk.stretch = {walk.document, knot.firstCp, knot.limitCp};
        walk.range->firstCp = std::min(knot.limitCp, L);
        return true;
    }
    SegmentRule(walk, knot, knot.kinkPosition);
    return false;
}

void ScanInsideKnot(const EditWalk &walk, const KnotInfo &knot)
{
    const int32_t f = walk.range->firstCp;
    const int32_t L = walk.range->limitCp;
    const uint32_t type = knot.kink.knotType;
    if (walk.pane->displayOptions.showEverything || type == kKnotBookmark || type == kKnotLink
        || type == kKnotTag) {
        *walk.stretch = {walk.document, f, L};
        walk.range->firstCp = std::min(knot.limitCp, L);
        return;
    }
    DocRange shown{};
    const bool visible = ShouldShowKnot(knot, f, walk.pane->displayOptions, &shown);
    if (!visible || shown.limitCp == f) {
        *walk.stretch = {walk.document, f, f};
        walk.range->firstCp = visible ? std::min(f + 1, L) : std::min(shown.limitCp, L);
        return;
    }
    int32_t limit = std::min({shown.limitCp, knot.limitCp, L});
    const int32_t next = NextKnotCp(walk.document, f + 1);
    if (next != kNoCp)
        limit = std::min(limit, next);
    *walk.stretch = {walk.document, std::max(shown.firstCp, f), limit};
    walk.range->firstCp = limit;
}

}  // namespace

bool GetNextEditRange(DocRange *range, DocRange *stretch, const Pane *pane, uint32_t knotEdit,
                      const DocRange *source)
{
    BW_ASSERT(IsRangeRegistered(range), "rangePtr must be registered");
    BW_ASSERT(range->limitCp >= range->firstCp, "Bad range", return false);
    BW_ASSERT(knotEdit <= kEditPaste, "Unknown knotEdit", return false);
    BW_ASSERT(pane || knotEdit == kEditCopyOut || knotEdit == kEditWholeKnots,
              "An edit range without its pane", return false);
    *stretch = *range;
    if (range->limitCp == range->firstCp)
        return false;
    LumaretDoc *document = range->lumaretDoc;
    const EditWalk walk{document, range, stretch, pane, knotEdit, source};
    const int32_t f = range->firstCp;
    const int32_t L = range->limitCp;
    // The final paragraph mark is the engine's: no edit or scan is handed it,
    // and a walk that reaches it is done.
    if (f >= document->userLength)
        return false;
    int32_t next = NextKnotCp(document, f);
    if (next == kNoCp)
        next = document->userLength;
    KnotInfo knot;
    const bool inKnot = FetchKnot(document, f, &knot, 0);
    if (knotEdit == kEditWholeKnots) {
        if (!inKnot && !(next < L && FetchKnot(document, next, &knot, 0)))
            return false;
        WholeKnot(walk, knot);
        return true;
    }
    if (!inKnot) {
        const int32_t limit = std::min(L, next);
        *stretch = {document, f, limit};
        range->firstCp = limit;
        if (knotEdit == kEditCopyOut || knotEdit == kEditScan)
            return true;
        KnotInfo following;
        if (next >= document->userLength || !FetchKnot(document, next, &following, 0))
            ClearKnotInfo(document, &following);
        _ProtectParaMark(document, stretch, range, pane, following, 0, knotEdit, source);
        return stretch->firstCp < document->documentLength - 1;
    }
    if (knotEdit == kEditScan) {
        ScanInsideKnot(walk, knot);
        return true;
    }
    for (;;) {
        const int32_t before = range->firstCp;
        const int32_t limitBefore = range->limitCp;
        if (!InsideKnot(walk, knot))
            break;
        // A whole knot whose enclosing knot the range now covers takes that knot.
        KnotInfo outer;
        if (stretch->firstCp != knot.firstCp || stretch->limitCp != knot.limitCp
            || !FindOuterKnot(knot, &outer) || outer.kink.knotType == kKnotChapter)
            break;
        const int32_t low = std::min(before, stretch->firstCp);
        const int32_t high = std::max(limitBefore, stretch->limitCp);
        if (low > outer.firstCp + 1 || high < EndKinkCp(outer))
            break;
        DocRange table{};
        if (outer.kink.knotType == kKnotRow
            && CpIsWithinKnot(document, outer.firstCp, kKnotTable, &table, false)
            && low <= table.firstCp + 2 && high >= table.limitCp - 2)
            FetchKnot(document, table.firstCp, &outer, kKnotTable);
        range->firstCp = low;
        range->limitCp = high;
        knot = outer;
    }
    range->limitCp = std::max(range->limitCp, range->firstCp);
    return true;
}

namespace {

void ExpandToParagraphs(DocRange *range, const Pane *pane)
{
    LumaretDoc *document = range->lumaretDoc;
    const int32_t first = range->firstCp;
    // An insertion point takes the paragraph it lies in.
    int32_t last = std::max(first, range->limitCp - 1);
    const int32_t bodyStart = KnotLimitCp(document, 0);
    DocRange paragraph;
    _SetParaRange(document, pane, std::min(first, document->userLength - 1), &paragraph);
    range->firstCp = std::max(paragraph.firstCp, bodyStart);

    DocRange knot{document, last, last};
    if (document->docType != kDocMove && CpIsWithinKnot(document, last, kKnotTable, &knot, false)
        && range->limitCp >= knot.limitCp - 2) {
        range->limitCp = knot.limitCp;
        return;
    }
    for (uint32_t type : {kKnotList, kKnotToc}) {
        knot = {document, last, last};
        if (CpIsWithinKnot(document, last, type, &knot, false)) {
            range->limitCp = std::min(range->limitCp, knot.limitCp - 1);
            last = std::max(first, range->limitCp - 1);
        }
    }
    _SetParaRange(document, pane, std::min(last, document->userLength - 1), &paragraph);
    range->limitCp = paragraph.limitCp;
}

void ExpandToWords(DocRange *range, const Pane *pane)
{
    LumaretDoc *document = range->lumaretDoc;
    const int32_t last = std::min(std::max(range->firstCp, range->limitCp - 1), document->userLength - 1);
    DocRange paragraph;
    _SetParaRange(document, pane, last, &paragraph);
    range->firstCp = std::min(range->firstCp, WordStart(document, nullptr, range->firstCp));
    const int32_t wordLimit = std::min(WordLimit(document, nullptr, last, false), paragraph.limitCp - 1);
    range->limitCp = std::max(range->limitCp, wordLimit);
}

void ExpandToKnot(DocRange *range, uint32_t type)
{
    LumaretDoc *document = range->lumaretDoc;
    const int32_t last = std::max(range->firstCp, range->limitCp - 1);
    DocRange atLast{document, last, last};
    if (!CpIsWithinKnot(document, last, type, &atLast, false))
        return;
    DocRange atFirst{document, range->firstCp, range->firstCp};
    if (CpIsWithinKnot(document, range->firstCp, type, &atFirst, false))
        range->firstCp = atFirst.firstCp;
    range->limitCp = atLast.limitCp;
}

} // namespace

void ExpandDocRange(DocRange *range, const Pane *pane, uint32_t unit)
{
    LumaretDoc *document = range->lumaretDoc;
    if (document->importing)
        return;
    switch (unit) {
    case kExpandWords:
        ExpandToWords(range, pane);
        break;
    case kExpandParagraphs:
        ExpandToParagraphs(range, pane);
        break;
    case kExpandChapters: {
        DocRange chapter;
        FetchChapterProps(document, range->firstCp, &chapter, nullptr);
        range->firstCp = chapter.firstCp;
        FetchChapterProps(document, std::max(range->firstCp, range->limitCp - 1), &chapter, nullptr);
        range->limitCp = chapter.limitCp;
        break;
    }
    case kExpandTables:
        ExpandToKnot(range, kKnotTable);
        break;
    case kExpandLists:
        ExpandToKnot(range, kKnotList);
        break;
    case kExpandSurrogates: {
        const auto lowSurrogateAt = [document](int32_t cp) {
            return cp >= 0 && cp < document->documentLength && IsLowSurrogate(CharacterAtCp(document, cp));
        };
        // An insertion point reads its one unit once.
        const bool atFirst = lowSurrogateAt(range->firstCp);
        const bool atLimit = range->limitCp == range->firstCp ? atFirst : lowSurrogateAt(range->limitCp);
        if (range->firstCp > 0 && atFirst)
            --range->firstCp;
        if (atLimit)
            ++range->limitCp;
        break;
    }
    default:
        break;
    }
}

void AdjustRangeForPaste(DocRange *range, Pane *pane)
{
    LumaretDoc *document = range->lumaretDoc;
    KnotInfo knot;
    bool found = FetchKnot(document, range->firstCp, &knot, kKnotAny);
    // Set once the walk has gone out of the innermost knot: a table reached
    // from one of its rows holds the range in a cell, where text may go.
    bool outer = false;
    bool collapsed = false;
    while (found) {
        const uint32_t type = knot.kink.knotType;
        if (type == kKnotLink && range->limitCp > range->firstCp) {
            *range = {document, knot.firstCp, knot.limitCp};
        } else if (type == kKnotLink || type == kKnotBookmark || type == kKnotTag) {
            const int32_t middle = knot.kinkCount > 2 ? knot.kinkCps[1] : knot.limitCp;
            const int32_t cp = range->firstCp < middle ? knot.firstCp : knot.limitCp;
            *range = {document, cp, cp};
            collapsed = true;
        } else if (type == kKnotTable && !outer) {
            *range = {document, knot.limitCp, knot.limitCp};
            collapsed = true;
        } else if (type == kKnotRow) {
            range->firstCp = std::max(range->firstCp, knot.firstCp + 1);
            range->limitCp = std::max(range->limitCp, range->firstCp);
        }
        found = FindOuterKnot(knot, &knot);
        outer = true;
    }
    if (collapsed)
        FollowEdit(SelectChange(document, pane, range->firstCp, range->limitCp, false));
}
