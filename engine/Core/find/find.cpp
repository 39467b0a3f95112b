/*
 * Searches a document for text, for knots of one kind and for references whose bookmark is gone,
 * and selects what it finds. SetFindStrings translates the pattern and derives the find type from
 * it; FindNext and FindPrevious choose the search by that type, which is kept in the file's
 * statics between calls. Text searches walk the visible text and match each piece on its own,
 * while knot searches step through the document's knot entries. A search normally starts at the
 * pane's selection, so selecting one match sets up the search for the next.
 */
#include "find/find.h"

#include "BWArrayCP.h"
#include "bwCharacters.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/editChange.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "knots/variable.h"
#include "links/bookmark.h"
#include "lists/list.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "text/caretCodes.h"
#include "text/visibleText.h"
#include "text/words.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// The type is not always that of the string: FindBrokenLink sets the type alone and leaves the
// string as it was.
int32_t _findType = kFindNothing;
QString _findString;
QString _replaceString;
uint32_t _findOptions = 0;

constexpr int32_t kListMarkerCheckbox = 2;

bool Aborted(const FindAbortFlag *abortFlag)
{
    // A null flag means the search cannot be aborted. Relaxed order is enough because the flag
    // guards no other data.
    return abortFlag && abortFlag->load(std::memory_order_relaxed);
}

// ---- Text scanning ----

// 1 for the straight and curly single quotes, 2 for the double ones.
int QuoteKind(char16_t unit)
{
    switch (unit) {
    case 0x0027:
    case 0x2018:
    case 0x2019:
        return 1;
    case 0x0022:
    case 0x201C:
    case 0x201D:
        return 2;
    default:
        return 0;
    }
}

// One search: the pattern, the options and the stretch of contiguous text
// last read, so that the matcher reads the text in place.
struct TextScan
{
    LumaretDoc *document;
    Pane *pane;
    int32_t foundFirst = 0;
    int32_t foundLimit = 0;
    uint32_t options = 0;
    bool smartQuotes = false;
    std::u16string pattern;  // lower-cased when ignoring case
    std::array<bool, 128> firstMatches{};  // ASCII units that match the pattern's first unit
    const FindAbortFlag *abortFlag = nullptr;
    // Lets _FindInRange stop the walk and lets FindText tell an abort from a plain miss, so that
    // it does not start the wrapped second walk.
    bool aborted = false;
    const char16_t *text = nullptr;  // the units of [textFirst, textLimit)
    int32_t textFirst = 0;
    int32_t textLimit = 0;

    // Both cps start at 0 and a pattern has at least one unit, so an empty stretch means that no
    // match was accepted.
    bool found() const { return foundLimit > foundFirst; }
};

bool _AreCharactersEqual(const TextScan &scan, char16_t patternUnit, char16_t documentUnit)
{
    if (patternUnit == documentUnit)
        return true;
    // Only the document's unit is lowered here, since _SetupTextScan has lowered the pattern
    // already. A pattern unit passed in upper case would miss its lower-case form.
    if ((scan.options & kFindIgnoreCase) && LowerCaseChar(documentUnit) == patternUnit)
        return true;
    if (scan.smartQuotes) {
        // A straight single quote in the pattern thus finds a curly one of either direction, but
        // never a double quote. Kind 0 is excluded, or any two units that are not quotes would
        // count as equal.
        const int kind = QuoteKind(patternUnit);
        return kind != 0 && kind == QuoteKind(documentUnit);
    }
    return false;
}

// Prepares a scan for either matcher. The pattern must not be empty, because its first unit fills
// the lookup table; both callers turn an empty one away before they get here.
void _SetupTextScan(TextScan *scan, LumaretDoc *document, Pane *pane, const QString &pattern, uint32_t options,
                    const FindAbortFlag *abortFlag)
{
    scan->document = document;
    scan->pane = pane;
    scan->options = options;
    scan->smartQuotes = g_lumaretConfig.smartQuotes != 0;
    scan->abortFlag = abortFlag;
    scan->pattern.assign(reinterpret_cast<const char16_t *>(pattern.utf16()), size_t(pattern.size()));
    if (options & kFindIgnoreCase) {
        for (char16_t &unit : scan->pattern)
            unit = LowerCaseChar(unit);
    }
    // The table comes last: the comparison reads the options, the quote setting and the lowered
    // pattern set above.
    for (char16_t unit = 0; unit < 128; ++unit)
        scan->firstMatches[unit] = _AreCharactersEqual(*scan, scan->pattern[0], unit);
}

// The unit at the cp, through the cached stretch of contiguous text.
char16_t _CharacterFromDoc(TextScan *scan, int32_t cp)
{
    if (cp < scan->textFirst || cp >= scan->textLimit) {
        // The limit goes in as the least that is needed and comes back as the end of the
        // contiguous units. With [100, 180) cached, asking for cp 180 reads a new stretch that
        // starts at 180.
        int32_t limit = cp + 1;
        scan->text = DocumentTextPtr(scan->document, cp, &limit);
        scan->textFirst = cp;
        // The stretch holds at least the unit asked for, so a matcher that continues at textLimit
        // always moves on.
        scan->textLimit = std::max(limit, cp + 1);
    }
    return scan->text[cp - scan->textFirst];
}

// Like _CharacterFromDoc, but a miss loads the stretch that ends with the cp, which suits a
// matcher that reads downwards.
char16_t _CharacterFromDocBackward(TextScan *scan, int32_t cp)
{
    if (cp < scan->textFirst || cp >= scan->textLimit) {
        int32_t start = cp;
        const char16_t *above = DocumentTextPtrBackward(scan->document, cp + 1, &start);
        scan->textFirst = std::min(start, cp);
        scan->textLimit = cp + 1;
        // The pointer returned is just past the unit at cp, so stepping back by the length gives
        // the first unit. For cp 200 and start 150 the stretch is [150, 201), text is above - 51,
        // and text[50] is the unit at 200.
        scan->text = above - (scan->textLimit - scan->textFirst);
    }
    return scan->text[cp - scan->textFirst];
}

bool FirstUnitMatches(const TextScan &scan, char16_t unit)
{
    // The table answers for ASCII units without a comparison; other units, such as curly quotes,
    // take the full test.
    return unit < 128 ? scan.firstMatches[unit] : _AreCharactersEqual(scan, scan.pattern[0], unit);
}

// Whether the match starts at a word start and ends at a word limit.
bool IsWholeWord(const TextScan &scan, int32_t first, int32_t limit)
{
    LumaretDoc *document = scan.document;
    if (WordStart(document, scan.pane, first) != first)
        return false;
    // The end is tested through the word that holds the last unit, so a phrase of several words
    // passes when its first word starts at first and its last word ends at limit. The words
    // between are not looked at.
    return WordLimit(document, scan.pane, WordStart(document, scan.pane, limit - 1), false) == limit;
}

bool Accept(TextScan *scan, int32_t first, int32_t limit)
{
    // A refused match leaves the found cps untouched, and the matcher goes on with the next
    // position.
    if ((scan->options & kFindWholeWords) && !IsWholeWord(*scan, first, limit))
        return false;
    scan->foundFirst = first;
    scan->foundLimit = limit;
    return true;
}

// The forward matcher over one piece of visible text: every start position
// in order, the first unit first; the whole pattern must match.
bool _FindInPiece(TextScan *scan, int32_t first, int32_t limit)
{
    const int32_t length = int32_t(scan->pattern.size());
    // The last position where the whole pattern still fits: for the piece [10, 20) and three units
    // it is 17. In a piece shorter than the pattern it lies below first and the loop does not run.
    const int32_t lastStart = limit - length;
    int32_t start = first;
    while (start <= lastStart) {
        if (Aborted(scan->abortFlag)) {
            scan->aborted = true;
            return false;
        }
        // Through the contiguous units in place for the first unit.
        _CharacterFromDoc(scan, start);
        // Called above only to load the stretch that holds start, so that the loop below can index
        // the units directly. This is repeated in each round because comparing the rest of a
        // pattern may have moved the cache to a later stretch.
        const int32_t runLimit = std::min(scan->textLimit, lastStart + 1);
        const char16_t *units = scan->text;
        const int32_t unitsFirst = scan->textFirst;
        while (start < runLimit && !FirstUnitMatches(*scan, units[start - unitsFirst]))
            ++start;
        // No first unit matched in this stretch. Either start is now past lastStart and the loop
        // ends, or the next round loads the following stretch.
        if (start >= runLimit)
            continue;
        int32_t matched = 1;
        while (matched < length
               && _AreCharactersEqual(*scan, scan->pattern[size_t(matched)], _CharacterFromDoc(scan, start + matched)))
            ++matched;
        if (matched == length && Accept(scan, start, start + length))
            return true;
        // Moves on by one unit, not by the units matched, so that overlapping candidates are
        // tried: "aab" is found in "aaab" at the second unit.
        ++start;
    }
    return false;
}

// The backward matcher over one piece: every end position from the last,
// the pattern's last unit first.
bool _FindInPieceBackward(TextScan *scan, int32_t first, int32_t limit)
{
    const int32_t length = int32_t(scan->pattern.size());
    // The end runs down while the pattern still fits: for the piece [10, 20) and three units it
    // goes from 20 to 13.
    for (int32_t end = limit; end - length >= first; --end) {
        int32_t matched = 0;
        while (matched < length
               && _AreCharactersEqual(*scan, scan->pattern[size_t(length - 1 - matched)],
                                      _CharacterFromDocBackward(scan, end - 1 - matched)))
            ++matched;
        if (matched == length && Accept(scan, end - length, end))
            return true;
    }
    return false;
}

// The searchable part of a piece of the visible-text walk: plain text whole,
// of a knot only a link's displayed text; false for a knot to skip.
bool SearchablePiece(const DocRange &stretch, const KnotInfo *knot, int32_t *first, int32_t *limit)
{
    // A null knot marks plain text. False tells both callbacks to pass over the piece, and they
    // return true so that the walk continues.
    if (!knot) {
        *first = stretch.firstCp;
        *limit = stretch.limitCp;
        return true;
    }
    // The displayed text lies between the second and third kinks, so a link with fewer has none to
    // search. Kinks at 10, 40 and 52 give the stretch [41, 52).
    if (knot->kink.knotType != kKnotLink || knot->kinkCount < 3)
        return false;
    *first = knot->kinkCps[1] + 1;
    *limit = knot->kinkCps[2];
    return true;
}

bool _FindInRange(const DocRange &stretch, Pane *, const KnotInfo *knot, void *context)
{
    auto *scan = static_cast<TextScan *>(context);
    int32_t first = 0;
    int32_t limit = 0;
    if (!SearchablePiece(stretch, knot, &first, &limit))
        return true;
    // Returning false ends the walk, which happens on the first accepted match and on an abort.
    return !_FindInPiece(scan, first, limit) && !scan->aborted;
}

// The pieces of one paragraph in text order. The walk only runs forward, so FindTextBackward
// collects them first and then goes through them from the end.
struct PieceList
{
    std::vector<std::pair<int32_t, int32_t>> pieces;
};

bool _CollectPiece(const DocRange &stretch, Pane *, const KnotInfo *knot, void *context)
{
    int32_t first = 0;
    int32_t limit = 0;
    if (SearchablePiece(stretch, knot, &first, &limit) && limit > first)
        static_cast<PieceList *>(context)->pieces.emplace_back(first, limit);
    return true;
}

// ---- Showing a match ----

// A command's match is selected (a link's text selects the whole link) and,
// in a window, flashed in view; otherwise, and in the background, the pane's
// selection record takes it without drawing or notices.
void _SelectFoundText(LumaretDoc *document, Pane *pane, int32_t first, int32_t limit, bool select,
                      bool background)
{
    if (background || !select) {
        pane->selectState.frameIndex = kTextSelection;
        pane->selectState.firstCp = first;
        pane->selectState.limitCp = limit;
        return;
    }
    DocRange link{document, first, first};
    // A match inside a link grows to the whole link: for a link [10, 53), a match at [41, 45)
    // selects [10, 53). A match that already starts at the link's first cp, as a link found by
    // FindKnot does, keeps its own limit.
    if (CpIsWithinKnot(document, first, kKnotLink, &link, false) && link.firstCp < first) {
        first = link.firstCp;
        limit = std::max(limit, link.limitCp);
    }
    EditChange change = SelectChange(document, pane, first, limit, document->window != nullptr);
    change.showSelection = change.selectScroll;
    FollowEdit(change);
}

// ---- Knot finds ----

// Whether a match may lie at the cp: never inside a note.
bool _MaySearchAtCp(LumaretDoc *document, int32_t cp)
{
    DocRange note{document, cp, cp};
    return !CpIsWithinKnot(document, cp, kKnotNote, &note, false);
}

// A link knot (the whole link matches) or a link variable (its kink).
bool _IsLinkKnot(LumaretDoc *document, int32_t cp, const KinkEntry &kink, DocRange *match)
{
    if (kink.knotType == kKnotLink && kink.kinkRole == kKinkStart) {
        // Without a limit for the knot the match falls back to the single unit at its start.
        const int32_t limit = KnotLimitCp(document, cp);
        *match = {document, cp, limit == kNoCp ? cp + 1 : limit};
        return true;
    }
    // For a variable the match stays the one unit that KinkMatches has set.
    return kink.knotType == kKnotVariable && (kink.value == kVarLink || kink.value == kVarLinkPage);
}

uint32_t KnotTypeForFind(int32_t findType)
{
    // kFindLink is not listed because KinkMatches tests links with _IsLinkKnot instead.
    switch (findType) {
    case kFindCheckbox: return kKnotCheckbox;
    case kFindDivider: return kKnotDivider;
    case kFindPicture: return kKnotPicture;
    case kFindVariable: return kKnotVariable;
    default: return kKnotAny;
    }
}

// Whether the kink at the cp is a match of the find type; the match goes to match.
bool KinkMatches(LumaretDoc *document, int32_t findType, int32_t cp, const KinkEntry &kink, DocRange *match)
{
    *match = {document, cp, cp + 1};
    // Only a knot's start or its single kink counts, so a knot with several kinks is found once.
    // The match has been written by now even when the answer is false, so callers may use it only
    // after true.
    if (kink.kinkRole != kKinkStart && kink.kinkRole != kKinkSingle)
        return false;
    const bool wanted = findType == kFindLink ? _IsLinkKnot(document, cp, kink, match)
                                              : kink.knotType == KnotTypeForFind(findType);
    return wanted && _MaySearchAtCp(document, cp);
}

// The next (previous) kink of the find type between the start and the limit.
bool _FindKnotInText(LumaretDoc *document, Pane *pane, int32_t findType, int32_t start, int32_t limit,
                     bool forward, const FindAbortFlag *abortFlag, DocRange *match)
{
    const BWArrayCP *knots = document->knots;
    if (!knots || knots->count() == 0)
        return false;
    if (forward) {
        // Going forward, a link or check box before the first visible cp is passed over, even when
        // the search starts at 0.
        if (findType == kFindLink || findType == kFindCheckbox)
            start = std::max(start, FirstVisibleCp(document, pane));
        for (uint64_t i = knots->indexOfCpAfter(start); i < knots->count(); ++i) {
            const int32_t cp = knots->cpAtIndex(i);
            if (cp >= limit || Aborted(abortFlag))
                return false;
            if (KinkMatches(document, findType, cp, knots->valueAt<KinkEntry>(i), match))
                return true;
        }
        return false;
    }
    // The first entry is the text's own and never a match.
    uint64_t i = knots->indexOfCpAfter(start);
    // With nothing after the start, the backward search begins at the last entry.
    if (i == kBWNotFound)
        i = knots->count();
    // The test comes before the decrement: from i = 3 the loop visits entries 2 and 1 and stops
    // short of entry 0.
    while (i-- > 1) {
        if (Aborted(abortFlag))
            return false;
        const int32_t cp = knots->cpAtIndex(i);
        if (cp < limit)
            return false;
        if (KinkMatches(document, findType, cp, knots->valueAt<KinkEntry>(i), match))
            return true;
    }
    return false;
}

// Whether the paragraph shows a check box: a check box list marker, or the
// prefix that is a box alone.
bool _ParaHasCheckbox(LumaretDoc *document, int32_t paragraphCp, const ParaProperties &paragraph)
{
    if (paragraph.prefix[0] == 1 && paragraph.prefix[1] == 0x0001)
        return true;
    const StyleEntry style = StyleEntryAt(document, paragraph.styleIndex);
    if (style.styleId < kFirstListStyleId || style.styleId > kLastListStyleId)
        return false;
    KnotInfo list;
    PropertyRecord record;
    if (!FetchList(document, paragraphCp, &list, &record) || list.kinkCount == 0 || record.propType != kPropList)
        return false;
    // A level without its own marker takes the one above it.
    int32_t level = int32_t(style.styleId - kFirstListStyleId);
    // A paragraph at level 2 whose own marker type is 0 takes that of level 1, and if that is 0
    // too, that of level 0, which is used whatever it holds.
    while (level > 0 && record.props.listProps.markers[level].markerType == 0)
        --level;
    return record.props.listProps.markers[level].markerType == kListMarkerCheckbox;
}

// The check box paragraph nearest the start, up to the bound (forward: the
// first that starts at or after the start and before the bound; backward:
// the last that starts before the start and at or after the bound).
bool FindCheckboxParagraph(LumaretDoc *document, Pane *pane, int32_t start, int32_t bound, bool forward,
                           const FindAbortFlag *abortFlag, DocRange *match)
{
    const int32_t end = std::max(document->userLength, 0);
    // Going backward, start - 1 lies in the paragraph before when start is a paragraph's first cp,
    // and otherwise in the paragraph that holds the start.
    int32_t cp = forward ? start : start - 1;
    while (forward ? cp < std::min(bound, end) : cp >= std::max(bound, 0)) {
        if (Aborted(abortFlag))
            return false;
        DocRange paragraph{};
        PropertyRecord record;
        FetchParaProps(document, pane, std::min(cp, end - 1), &paragraph, &record);
        // The paragraph's first cp decides, not the cp used to fetch it. Going forward from the
        // middle of a paragraph, that paragraph is skipped because it starts before the start.
        const bool inBounds = forward ? paragraph.firstCp >= start && paragraph.firstCp < bound
                                      : paragraph.firstCp < start && paragraph.firstCp >= bound;
        if (inBounds && _ParaHasCheckbox(document, paragraph.firstCp, record.props.paraProps)) {
            *match = {document, paragraph.firstCp, std::min(paragraph.limitCp, end)};
            return true;
        }
        // An empty paragraph range gives no way onward, so the search ends here.
        if (paragraph.limitCp <= paragraph.firstCp)
            return false;
        cp = forward ? std::max(paragraph.limitCp, cp + 1) : std::min(paragraph.firstCp, cp) - 1;
    }
    return false;
}

// A check box can be a knot or belong to a paragraph's marker or prefix, so both are searched and
// the one nearer to the start wins. The knot comes first because its cp then bounds the paragraph
// search: forward from 10 with a knot at 50, a check box paragraph at 30 is the match, while one
// at 70 is never reached.
bool _FindCheckboxInText(LumaretDoc *document, Pane *pane, int32_t start, int32_t limit, bool forward,
                         const FindAbortFlag *abortFlag, DocRange *match)
{
    DocRange kink{};
    const bool kinkFound = _FindKnotInText(document, pane, kFindCheckbox, start, limit, forward, abortFlag, &kink);
    const int32_t bound = kinkFound ? kink.firstCp : limit;
    DocRange paragraph{};
    if (FindCheckboxParagraph(document, pane, start, bound, forward, abortFlag, &paragraph)) {
        *match = paragraph;
        return true;
    }
    *match = kink;
    return kinkFound;
}

bool FindTextBackward(LumaretDoc *document, Pane *pane, const QString &pattern, uint32_t options)
{
    if (pattern.isEmpty() || FindTypeOfPattern(pattern) != kFindText)
        return false;
    TextScan scan;
    _SetupTextScan(&scan, document, pane, pattern, options, nullptr);
    const SelectState &selection = scan.pane->selectState;
    // Without a text selection the search begins at the end of the text.
    int32_t cp = selection.frameIndex == kTextSelection ? selection.firstCp : document->userLength;
    cp = std::clamp(cp, 0, document->userLength);
    while (cp > 0) {
        DocRange paragraph{};
        FetchParaProps(document, scan.pane, cp - 1, &paragraph, nullptr);
        // At least one unit lies in each round's stretch, so cp falls every time and the loop ends
        // at 0.
        const int32_t first = std::min(paragraph.firstCp, cp - 1);
        PieceList list;
        // Each round covers one paragraph up to cp, so a match never reaches across a paragraph's
        // start. The search stops at the top of the text: kFindWrap is not consulted in this
        // direction.
        FetchVisibleText({document, first, cp}, scan.pane, _CollectPiece, &list);
        for (auto piece = list.pieces.rbegin(); piece != list.pieces.rend(); ++piece) {
            if (_FindInPieceBackward(&scan, piece->first, std::min(piece->second, cp))) {
                _SelectFoundText(document, pane, scan.foundFirst, scan.foundLimit, true, false);
                return true;
            }
        }
        cp = first;
    }
    return false;
}

bool IsBrokenReference(const LumaretDoc *document, const KinkEntry &kink)
{
    if (kink.knotType != kKnotVariable)
        return false;
    switch (kink.value) {
    case kVarBookRef:
    case kVarLink:
    case kVarBookPage:
    case kVarBookRefPage:
    case kVarLinkPage:
        break;
    default:
        return false;
    }
    // The kink's extra field leads to the bookmark by its GUID index. The reference is broken when
    // that gives no index, when the document has no bookmark array, or when the index lies past
    // its end.
    const uint32_t bookmark = BookmarkIndexForGuidIndex(document, kink.extra);
    return bookmark == kNoIndex || !document->bookmarkKnots || bookmark >= document->bookmarkKnots->count();
}

} // namespace

int32_t FindTypeOfPattern(const QString &pattern)
{
    // Only a pattern of exactly one unit can stand for a knot type. Unit 2 alone means a check
    // box, but the same unit within a longer pattern is searched for as text.
    if (pattern.size() != 1)
        return kFindText;
    switch (pattern.at(0).unicode()) {
    case 1: return kFindPicture;
    case 2: return kFindCheckbox;
    case 3: return kFindDivider;
    case 4: return kFindLink;
    case 5: return kFindVariable;
    default: return kFindText;
    }
}

void SetFindStrings(const QString &findString, const QString &replaceString)
{
    if (findString.isEmpty()) {
        _findString.clear();
        _findType = kFindNothing;
    } else {
        // The pattern is kept whole: a match needs every unit of it.
        _findString = findString;
        TranslateCodes(&_findString, true);
        // The type is taken after the translation, which can turn a typed code into one of the
        // single units that stand for a knot type, or leave nothing to search for.
        _findType = _findString.isEmpty() ? kFindNothing : FindTypeOfPattern(_findString);
    }
    _replaceString = replaceString;
    TranslateCodes(&_replaceString, false);
    // An empty result becomes a null QString, so isNull() and isEmpty() agree for whoever reads
    // the replacement.
    if (_replaceString.isEmpty())
        _replaceString = QString();
}

void ForgetFindString()
{
    _findString.clear();
    _findType = kFindNothing;
}

int32_t CurrentFindType()
{
    return _findType;
}

QString CurrentFindString()
{
    return _findString;
}

QString CurrentReplaceString()
{
    return _replaceString;
}

uint32_t CurrentFindOptions()
{
    return _findOptions;
}

void SetFindOptions(uint32_t options)
{
    _findOptions = options;
}

// Finds the next or previous knot of a type from the selection, or from the end of the text where
// that direction begins. It returns false both when nothing matches and when the search was
// aborted, and leaves the selection alone in either case.
bool FindKnot(LumaretDoc *document, Pane *pane, int32_t findType, bool forward, bool fromStart,
              const FindAbortFlag *abortFlag, bool background)
{
    const SelectState &selection = pane->selectState;
    int32_t start = 0;
    int32_t limit = document->userLength;
    if (!fromStart) {
        start = forward ? selection.limitCp : selection.firstCp;
        limit = forward ? document->userLength : 0;
    }
    // Backward from the start means from the end of the text down to 0, so the two bounds change
    // places.
    if (!forward && fromStart)
        std::swap(start, limit);
    DocRange match{};
    const bool found = findType == kFindCheckbox
                           ? _FindCheckboxInText(document, pane, start, limit, forward, abortFlag, &match)
                           : _FindKnotInText(document, pane, findType, start, limit, forward, abortFlag, &match);
    if (!found || Aborted(abortFlag))
        return false;
    _SelectFoundText(document, pane, match.firstCp, match.limitCp, true, background);
    return true;
}

bool FindText(LumaretDoc *document, Pane *pane, const QString &pattern, uint32_t options, bool select,
              const FindAbortFlag *abortFlag, bool background)
{
    // A single unit that stands for a knot type is refused here, as FindKnot handles those.
    if (pattern.isEmpty() || FindTypeOfPattern(pattern) != kFindText || Aborted(abortFlag))
        return false;
    TextScan scan;
    _SetupTextScan(&scan, document, pane, pattern, options, abortFlag);
    const SelectState &selection = scan.pane->selectState;
    const bool fromTop = (options & kFindFromStart) || selection.frameIndex != kTextSelection;
    const int32_t start = fromTop ? 0 : std::clamp(selection.limitCp, 0, document->userLength);
    FetchVisibleText({document, start, document->userLength}, scan.pane, _FindInRange, &scan);
    // With 500 units and a selection that ends at 120, the first walk covers [120, 500) and the
    // wrapped one [0, 120). A search that began at 0 has covered everything and does not wrap.
    if (!scan.found() && !scan.aborted && (options & kFindWrap) && start > 0)
        FetchVisibleText({document, 0, start}, scan.pane, _FindInRange, &scan);
    if (!scan.found() || scan.aborted)
        return false;
    _SelectFoundText(document, pane, scan.foundFirst, scan.foundLimit, select, background);
    return true;
}

bool FindNext(LumaretDoc *document, Pane *pane, bool fromStart, const FindAbortFlag *abortFlag)
{
    if (Aborted(abortFlag))
        return false;
    // The presence of the flag, not its value, marks a background search, which only writes the
    // pane's selection record.
    const bool background = abortFlag != nullptr;
    switch (_findType) {
    case kFindText:
        return FindText(document, pane, _findString,
                        (_findOptions & ~kFindFromStart) | (fromStart ? kFindFromStart : 0), true, abortFlag,
                        background);
    case kFindCheckbox:
    case kFindLink:
    case kFindDivider:
    case kFindPicture:
    case kFindVariable:
        return FindKnot(document, pane, _findType, true, fromStart, abortFlag, background);
    case kFindBrokenLink:
        // FindBrokenLink takes no abort flag and selects its match in the foreground, so it does
        // not run in the background.
        return !background && FindBrokenLink(document, pane, true, fromStart);
    default:
        return false;
    }
}

bool FindPrevious(LumaretDoc *document, Pane *pane)
{
    switch (_findType) {
    case kFindText:
        return FindTextBackward(document, pane, _findString, _findOptions);
    case kFindCheckbox:
    case kFindLink:
    case kFindDivider:
    case kFindPicture:
    case kFindVariable:
        return FindKnot(document, pane, _findType, false, false, nullptr, false);
    case kFindBrokenLink:
        return FindBrokenLink(document, pane, false, false);
    default:
        return false;
    }
}

bool FindBrokenLink(LumaretDoc *document, Pane *pane, bool forward, bool fromStart)
{
    // Set before any early return, so that FindNext and FindPrevious repeat this search from now
    // on, even when it finds nothing.
    _findType = kFindBrokenLink;
    const BWArrayCP *knots = document->knots;
    if (!knots || knots->count() == 0)
        return false;
    const SelectState &selection = pane->selectState;
    // Entries past the user's text are left out in both directions, and the minimum keeps the
    // bound within the array.
    const uint64_t mainEnd = std::min(knots->count(), knots->indexOfCpAfter(document->userLength));
    if (forward) {
        const int32_t start = fromStart ? 0 : selection.limitCp;
        for (uint64_t i = knots->indexOfCpAfter(std::max(start, 0)); i < mainEnd; ++i) {
            if (IsBrokenReference(document, knots->valueAt<KinkEntry>(i))) {
                const int32_t cp = knots->cpAtIndex(i);
                _SelectFoundText(document, pane, cp, cp + 1, true, false);
                return true;
            }
        }
        return false;
    }
    const int32_t start = fromStart ? document->userLength : selection.firstCp;
    uint64_t i = std::min(knots->indexOfCpAfter(std::max(start, 0)), mainEnd);
    while (i-- > 0) {
        if (IsBrokenReference(document, knots->valueAt<KinkEntry>(i))) {
            const int32_t cp = knots->cpAtIndex(i);
            _SelectFoundText(document, pane, cp, cp + 1, true, false);
            return true;
        }
    }
    return false;
}
