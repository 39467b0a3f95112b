/*
 * Decides which kinks and knot contents a pane displays and where a caret may stop, from the
 * pane's display options and the document's knots table. ShouldShowKnot answers for one cp of a
 * knot already looked up and hands back the stretch its answer covers; HiddenStretchAt looks up
 * the innermost knot first. The caret walk in _VisibleCpCore tests a cp, asks _IsKinkVisible about
 * the knots around it, jumps past one that hides it and tests again from there.
 * FirstVisibleCpInPara either hands over to that walk or passes the paragraph's opening kinks
 * itself.
 */
#include "knots/knotVisibility.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "knots/knot.h"
#include "document/textFetch.h"

#include <algorithm>

namespace {

bool BookmarksVisible(const LumaretDoc *document, const DisplayOptions &options)
{
    return options.paneContents >= 1 && options.paneContents <= 3 && document->docType != 1;
}

// The index of the last kink of a knot at or before the cp.
uint32_t SegmentOf(const KnotInfo &knot, int32_t cp)
{
    // With kinks at 10, 20 and 30, cp 25 gives 1 and cp 30 gives 2, the end kink, which has no
    // segment after it. Callers that read kinkCps[result + 1] must rule that case out first.
    uint32_t position = 0;
    for (uint32_t i = 1; i < knot.kinkCount; ++i) {
        if (knot.kinkCps[i] <= cp)
            position = i;
    }
    return position;
}

// A walk that did not move goes one step on, so that every walk ends.
int32_t Advanced(int32_t cp, int32_t moved, int32_t step)
{
    return moved != cp ? moved : cp + step;
}

// The cp after the first end kink of the type behind the kink at cp.
int32_t PastEndKink(const LumaretDoc *document, int32_t cp, uint32_t knotType)
{
    const BWArrayCP *knots = document->knots;
    for (uint64_t i = knots->indexOfCpSafe(cp) + 1; i < knots->count(); ++i) {
        KinkEntry kink;
        const int32_t kinkCp = knots->cpGetEntry(&kink, i);
        if (kink.kinkRole == kKinkEnd && kink.knotType == knotType)
            return kinkCp + 1;
    }
    // Without an end kink the answer still lies behind cp, so a caller that loops on it makes
    // progress.
    return cp + 1;
}

// Scanning panes show everything but the kinks that carry no character of their own.
bool ShowWhileScanning(const KnotInfo &knot, int32_t cp, const DisplayOptions &options,
                       DocRange *stretch)
{
    LumaretDoc *document = knot.document;
    if (knot.kink.kinkRole == kKinkSingle)
        return true;
    // The end kink is a hidden stretch of its own. Leaving here also keeps kinkCps[segment + 1]
    // below within the knot's kinks.
    const uint32_t last = knot.kinkCount - 1;
    if (cp == knot.kinkCps[last]) {
        *stretch = {document, cp, cp + 1};
        return false;
    }
    const uint32_t segment = SegmentOf(knot, cp);
    // The kink that opens the segment is left out of the stretch: with kinks at 10 and 20, cp 10
    // gives 11 to 20 and cp 15 gives 15 to 20.
    const int32_t first = std::max(cp, knot.kinkCps[segment] + 1);
    int32_t limit = knot.kinkCps[segment + 1];
    // A knot inside the segment ends the stretch, because it may be shown differently. If it
    // starts right at first, there is no text before it and the inner knot answers instead.
    const int32_t next = NextKnotCp(document, first);
    if (next != kNoCp && next < limit) {
        KnotInfo inner;
        if (next == first && FetchKnot(document, next, &inner, kKnotAny) && inner.firstCp == next)
            return ShouldShowKnot(inner, first, options, stretch);
        limit = next;
    }
    *stretch = {document, first, limit};
    return true;
}

} // namespace

bool ShouldShowKnot(const KnotInfo &knot, int32_t cp, const DisplayOptions &options,
                    DocRange *stretch)
{
    LumaretDoc *document = knot.document;
    *stretch = {document, knot.firstCp, knot.limitCp};
    BW_ASSERT(cp >= knot.firstCp && cp < knot.limitCp && knot.kinkCount > 0, "cp not in knot",
              return false);
    // The order matters: showEverything overrules scanning, and both overrule the rules by type
    // below. The stretch is still the whole knot here.
    if (options.showEverything)
        return true;
    if (options.scanning)
        return ShowWhileScanning(knot, cp, options, stretch);
    const uint32_t last = knot.kinkCount - 1;
    switch (knot.kink.knotType) {
    case kKnotChapter:
    case kKnotShort:
        return false;
    case kKnotBookmark:
        if (!BookmarksVisible(document, options))
            return false;
        // A visible bookmark shares the rule of links and tags; a hidden one has already left with
        // the whole knot as its stretch.
        [[fallthrough]];
    case kKnotLink:
    case kKnotTag:
        // The start kink stands for the whole knot: for a link from 10 to 20, cp 10 shows 10 to
        // 11, while cp 14 hides 11 to 20 in one piece.
        if (cp == knot.firstCp) {
            *stretch = {document, cp, cp + 1};
            return true;
        }
        *stretch = {document, knot.firstCp + 1, knot.limitCp};
        return false;
    case kKnotList:
    case kKnotToc:
    case kKnotTocEntry:
        if (cp == knot.firstCp || cp == knot.kinkCps[last]) {
            *stretch = {document, cp, cp + 1};
            return false;
        }
        *stretch = {document, knot.firstCp, knot.kinkCps[last]};
        return true;
    // Hidden one cp at a time, so that a caller skipping the stretch does not jump over the rows
    // inside the table.
    case kKnotTable:
        *stretch = {document, cp, cp + 1};
        return false;
    default: {
        // Knots of one or two kinks are shown whole. Rows and longer knots answer by segment: for
        // a row with kinks at 10, 20 and 30, cp 15 gives 11 to 20, and cp 30 is pulled back to the
        // last segment, 21 to 30.
        if (knot.kinkCount < 3 && knot.kink.knotType != kKnotRow)
            return true;
        // A cp at the end kink belongs to the last segment.
        const uint32_t segment = std::min(SegmentOf(knot, cp), last - 1);
        *stretch = {document, knot.kinkCps[segment] + 1, knot.kinkCps[segment + 1]};
        return true;
    }
    }
}

bool HiddenStretchAt(LumaretDoc *document, int32_t cp, const DisplayOptions &options, DocRange *stretch)
{
    KnotInfo knot;
    // A false answer can still have written to stretch: for a shown knot it then holds the shown
    // stretch, so callers should read it only after true.
    return FetchKnot(document, cp, &knot, kKnotAny) && !ShouldShowKnot(knot, cp, options, stretch);
}

bool _IsKinkVisible(LumaretDoc *document, Pane *pane, int32_t *cp, const KnotInfo &knot,
                    bool forward)
{
    BW_ASSERT(pane, "Visibility without its pane", return true);
    const uint32_t knotType = knot.kink.knotType;
    bool visible = true;
    // Short knots are judged by type alone, wherever *cp stands; the position counts only for
    // bookmarks and links with more kinks.
    if (knot.kinkCount <= 2) {
        visible = knotType != kKnotTag && knotType != kKnotShort;
    } else {
        switch (knotType) {
        case kKnotRow:
            break;
        case kKnotBookmark:
            visible = *cp == knot.firstCp && BookmarksVisible(document, pane->displayOptions);
            break;
        case kKnotLink:
            visible = *cp == knot.firstCp;
            break;
        // Moves *cp itself, as going backward stops at 0 here, while the common exit below can
        // answer -1 for a knot that starts the document.
        case kKnotChapter:
            *cp = forward ? knot.limitCp : std::max(knot.firstCp - 1, 0);
            return false;
        default:
            BW_ASSERT_FAILED("Unknown knot");
            break;
        }
    }
    if (!visible)
        *cp = forward ? knot.limitCp : knot.firstCp - 1;
    return visible;
}

int32_t _VisibleCpCore(LumaretDoc *document, Pane *pane, int32_t cp, bool forward, bool wrap)
{
    BW_ASSERT(pane, "Visibility without its pane", return cp);
    const DisplayOptions &options = pane->displayOptions;
    if (options.showEverything)
        return cp;
    const int32_t step = forward ? 1 : -1;
    const int32_t last = document->userLength - 1;
    if (options.scanning) {
        for (; cp >= 0 && cp <= last; cp += step) {
            const char16_t unit = CharacterAtCp(document, cp);
            KinkEntry kink;
            // Plain text and single kinks are stops. The character is tested first, so the knots
            // table is read only for an in-line kink character.
            if (unit == kKinkParaEnd
                || (unit == kKinkInLine
                    && !(KinkEntryAtCp(document, cp, &kink) && kink.kinkRole == kKinkSingle)))
                continue;
            return cp;
        }
        return cp < 0 ? 0 : last;
    }

    // Every jump comes back to this test, so the cp it lands on is judged afresh, with its own
    // kink and its own surrounding knots.
    while (cp >= 0 && cp <= last) {
        if (CpLiesInNoKnot(document, cp))
            return cp;  // text in no knot
        KinkEntry kink;
        KnotInfo knot;
        if (!KinkEntryAtCp(document, cp, &kink)) {
            if (!FetchKnot(document, cp, &knot, kKnotAny))
                return cp;  // text in no knot
            // The move goes to a copy, so that Advanced can compare it with the old cp.
            int32_t moved = cp;
            if (!_IsKinkVisible(document, pane, &moved, knot, forward)) {
                cp = Advanced(cp, moved, step);
                continue;
            }
        } else {
            switch (kink.knotType) {
            case kKnotList:
            case kKnotTable:
            case kKnotRow:
            case kKnotToc:
            case kKnotTocEntry:
                // These kinks are no stops, but the contents behind them may be, so the walk takes
                // one step instead of jumping the knot.
                cp += step;
                continue;
            case kKnotBookmark:
            case kKnotChapter:
            case kKnotShort:
            case kKnotCheckbox:
            case kKnotDivider:
            case kKnotPicture:
            case kKnotVariable:
            case kKnotLink:
            case kKnotTag:
                break;
            default:
                BW_ASSERT_FAILED("Unknown knot");
                cp += step;
                continue;
            }
            // Looked up by the kink's own type, since the jumps below need the limits of that
            // knot.
            if (!FetchKnot(document, cp, &knot, kink.knotType)) {
                cp += step;
                continue;
            }
            const bool atStart = cp == knot.firstCp;
            const bool hiddenBookmark =
                kink.knotType == kKnotBookmark && !BookmarksVisible(document, options);
            if (kink.knotType == kKnotChapter || kink.knotType == kKnotShort || hiddenBookmark) {
                // Passes the whole knot: for one from 10 to 20, forward goes on at 20 and backward
                // at 9.
                cp = Advanced(cp, forward ? knot.limitCp : knot.firstCp - 1, step);
                continue;
            }
            if ((kink.knotType == kKnotBookmark || kink.knotType == kKnotLink
                 || kink.knotType == kKnotTag)
                && !atStart) {
                // Their start kink is the caret's only stop.
                if (forward) {
                    cp = Advanced(cp, knot.limitCp, step);
                    continue;
                }
                // Going backward from the end kink, the caret lands on the start kink. The knot
                // stays the same, so the check of the outer knots below holds for the new cp too.
                cp = knot.firstCp;
            }
        }
        // A stop, unless a knot around it hides it.
        bool hidden = false;
        KnotInfo outer;
        // Climbs from the innermost knot outward until one hides the cp. A link at 35 inside a
        // three-kink chapter from 30 to 50 is a stop by itself, but the chapter sends a forward
        // walk on to 50.
        for (KnotInfo inner = knot; !hidden && FindOuterKnot(inner, &outer); inner = outer) {
            int32_t moved = cp;
            if (!_IsKinkVisible(document, pane, &moved, outer, forward)) {
                cp = Advanced(cp, moved, step);
                hidden = true;
            }
        }
        if (!hidden)
            return cp;
    }
    // The second walk runs forward without wrap, so this recursion is at most one level deep.
    if (cp < 0)
        return wrap ? _VisibleCpCore(document, pane, 0, true, false) : 0;
    return last;
}

int32_t FirstVisibleCpInPara(LumaretDoc *document, Pane *pane, int32_t cp)
{
    BW_ASSERT(pane, "Visibility without its pane", return cp);
    const DisplayOptions &options = pane->displayOptions;
    if (options.showEverything)
        return cp;
    if (options.paneContents > 1)
        return _VisibleCpCore(document, pane, cp, true, true);
    KinkEntry kink;
    // Passes one opening kink per turn until text or a stop. With a list's start kink at 40 and a
    // chapter from 41 whose end kink is at 60, cp goes 40, 41, 61.
    while (cp < document->documentLength && KinkEntryAtCp(document, cp, &kink)) {
        switch (kink.knotType) {
        case kKnotList:
        case kKnotRow:
        case kKnotToc:
            cp += 1;
            break;
        case kKnotTable:
            cp += 2;  // the table's and its first row's start kinks
            break;
        case kKnotChapter:
            cp = PastEndKink(document, cp, kKnotChapter);
            break;
        case kKnotBookmark:
            // With paneContents 1 the bookmark's start kink is itself the answer; with 0 the whole
            // bookmark is passed.
            if (options.paneContents == 1)
                return cp;
            cp = PastEndKink(document, cp, kKnotBookmark);
            break;
        case kKnotNote:
            if (options.paneContents == 1)
                return cp + 1;
            cp = PastEndKink(document, cp, kKnotNote);
            break;
        case kKnotTocEntry:
            return cp + 1;
        default:
            return cp;
        }
    }
    return cp;
}
