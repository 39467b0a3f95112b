#include "panes/safeMove.h"

#include "panes/display.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "document/textFetch.h"

#include <algorithm>

namespace {

// Passes paragraph marks; backward it stops at an empty paragraph's start.
int32_t OffParagraphMarks(LumaretDoc *document, int32_t cp, bool backward)
{
    const int32_t last = document->userLength - 1;
    while (cp >= 0 && cp <= last && EndsParagraph(CharacterAtCp(document, cp))) {
        if (backward) {
            if (cp == 0 || EndsParagraph(CharacterAtCp(document, cp - 1)))
                break;
            --cp;
        } else {
            if (cp >= last)
                break;
            ++cp;
        }
    }
    return cp;
}

// The knot of the type that holds cp; false when none does.
bool WithinKnot(LumaretDoc *document, int32_t cp, uint32_t knotType, DocRange *knot)
{
    return CpIsWithinKnot(document, cp, knotType, knot, false);
}

// One round of the rules; final is set when a bookmark or tag decided the cp.
int32_t MoveOnce(LumaretDoc *document, Pane *pane, int32_t cp, int32_t listLimit, uint32_t flags,
                 bool backward, bool *final)
{
    if (!(flags & kMoveCrossMarks))
        cp = OffParagraphMarks(document, cp, backward);
    DocRange knot{};
    if ((flags & kMoveIsLimit) && !backward && cp > 0
        && _VisibleCpCore(document, pane, cp - 1, true, false) == cp - 1) {
        if (document->lineEditor && cp == document->userLength)
            cp = document->userLength - 1;
        if ((WithinKnot(document, cp, kKnotBookmark, &knot) || WithinKnot(document, cp, kKnotTag, &knot))
            && cp != knot.firstCp)
            cp = knot.limitCp;
        return cp;
    }
    KinkEntry kink;
    if (backward && listLimit != kNoCp && KinkEntryAtCp(document, cp, &kink)
        && kink.knotType == kKnotList && kink.kinkRole == kKinkStart) {
        const int32_t inside = _VisibleCpCore(document, pane, cp, true, false);
        if (inside < listLimit)
            return inside;
    }
    cp = std::min(_VisibleCpCore(document, pane, cp, !backward, false), document->userLength - 1);
    for (uint32_t knotType : {kKnotBookmark, kKnotTag}) {
        if (WithinKnot(document, cp, knotType, &knot) && cp != knot.firstCp) {
            *final = true;
            return backward ? knot.firstCp : knot.limitCp;
        }
    }
    return cp;
}

} // namespace

int32_t SafeMoveCp(LumaretDoc *document, Pane *pane, int32_t cp, int32_t listLimit, uint32_t flags)
{
    bool backward = flags & kMoveBackward;
    // The rules repeat until the cp stands; a cp that swings back to where it
    // was two rounds ago stands as well.
    int32_t twoBack = kNoCp;
    for (;;) {
        bool final = false;
        const int32_t moved = MoveOnce(document, pane, cp, listLimit, flags, backward, &final);
        if (final || moved == cp || moved == twoBack) {
            cp = moved;
            break;
        }
        twoBack = cp;
        backward = moved < cp;
        cp = moved;
    }
    if (cp > 0 && cp < document->documentLength && IsLowSurrogate(CharacterAtCp(document, cp)))
        cp += backward ? -1 : 1;
    return cp;
}
