/*
 * Turns movement keys into changes of a pane's caret or range. SelectKeyDraft takes the key, notes
 * the current ends and passes the key to a mover for left, right, vertical, page or document
 * moves. A mover works out a target cp, lets SafeMoveCp adjust it, then either sets a caret or has
 * Extend move one end of the range. The movers share the pane's selection record: its units, goal
 * x, line-end flag and active end carry over from one key to the next. Once the mover is done,
 * SelectKeyDraft compares the new ends with the noted ones to settle which end is active, so the
 * old ends must be read first.
 */
#include "panes/selectKey.h"

#include "BWArrayCP.h"
#include "bwCharacters.h"
#include "document/textFetch.h"
#include "find/findResults.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "knots/knotVisibility.h"
#include "layout/draftLayout.h"
#include "layout/draftScroll.h"
#include "panes/display.h"
#include "panes/safeMove.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "panes/selectionTrack.h"
#include "formatting/brush.h"
#include "properties/propertyFetch.h"
#include "panes/tableMoves.h"
#include "text/clusters.h"
#include "text/typingHistory.h"
#include "text/words.h"

#include <algorithm>

namespace {

// Going up, a table row is entered at its bottom.
constexpr double kBelowEverything = 2147483648.0;

// The last position the caret may take in the pane.
int32_t PaneEnd(const LumaretDoc *document, const Pane *pane)
{
    // Contents 0, 1 and 4 hold back one cp at the end, other panes two: with a userLength of 10
    // the caret stops at 9 or at 8.
    const int32_t contents = pane->displayOptions.paneContents;
    return document->userLength - (contents == 0 || contents == 1 || contents == 4 ? 1 : 2);
}

int32_t FirstVisible(LumaretDoc *document, Pane *pane)
{
    return FirstVisibleCpInPara(document, pane, 0);
}

// These knots count as words of their own when moving by word, so _StartOfRealText and
// _EndOfRealText stop at them although no letter or digit stands there.
bool StartsWordKnot(LumaretDoc *document, int32_t cp)
{
    KinkEntry kink;
    if (!KinkEntryAtCp(document, cp, &kink))
        return false;
    switch (kink.knotType) {
    case kKnotLink:
    case kKnotPicture:
    case kKnotTag:
    case kKnotVariable:
        return true;
    default:
        return false;
    }
}

bool IsLetterOrDigit(LumaretDoc *document, int32_t cp)
{
    const CharType type = TypeOfChar(CharacterAtCp(document, cp));
    return type == kCharUpper || type == kCharLower || type == kCharDigit;
}

DocRange ParagraphAt(LumaretDoc *document, Pane *pane, int32_t cp)
{
    DocRange paragraph{document, cp, cp};
    // The clamp lets a caller pass a cp at or past the end of the text: with a userLength of 10,
    // cp 10 is looked up as 9. An empty document is looked up at 0.
    FetchParaProps(document, pane, std::clamp(cp, 0, std::max(document->userLength - 1, 0)),
                   &paragraph, nullptr);
    return paragraph;
}

void NoteSelectionChanged(LumaretDoc *document)
{
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(document);
}

// Moves one end of the range to target, the other end being the anchor;
// only the cps whose highlight changes are redrawn.
void Extend(LumaretDoc *document, Pane *pane, int32_t target, bool anchorAtFirst)
{
    SelectState &selection = pane->selectState;
    // The caret is turned off while the record still describes it; after the next call the ends
    // may be different ones.
    if (IsInsertionPoint(selection))
        TurnOffSel(document, pane);
    int32_t anchor = anchorAtFirst ? selection.firstCp : selection.limitCp;
    // The record's own ends are passed, so they change in place. The anchor is a copy, given also
    // as an empty anchor unit, so the range can shrink to nothing or turn over: 5..9 anchored at 5
    // becomes empty for target 5 and 3..5 for target 3.
    const bool any = ChangeTextSelection(document, pane, target, &anchor, &selection.firstCp,
                                         &selection.limitCp, anchor, anchor);
    selection.on = any ? 1 : 0;
    NoteSelectionChanged(document);
}

// The cp whose display line holds a selection end: a caret shown at the end
// of a line belongs to that line, not to the one its cp starts.
int32_t LineHoldingEnd(const SelectState &selection, int32_t cp)
{
    return IsInsertionPoint(selection) && selection.endOfLine && cp > 0 ? cp - 1 : cp;
}

void SelectCaret(LumaretDoc *document, Pane *pane, int32_t cp, bool endOfLine = false)
{
    SelectCpsCore(document, pane, cp, cp, true, endOfLine);
}

// Which end a shifted key moves: normally the first end for left and up, the
// limit end for right and down. With shrinkWithArrows a range keeps moving the
// end that moved last (for up and down only without command).
struct MovingEnd
{
    bool first;
    bool shrinking;
};

MovingEnd ChooseMovingEnd(const SelectState &selection, int32_t key, uint32_t modifiers)
{
    const bool backward = key == kMoveLeft || key == kMoveUp;
    const bool horizontal = key == kMoveLeft || key == kMoveRight;
    // Only a range can shrink, and the rule needs endIsActive to be 0 or 1. With any other value
    // the key falls through to the plain choice by direction.
    if (g_lumaretConfig.shrinkWithArrows && !IsInsertionPoint(selection)
        && (horizontal || !(modifiers & kModCommand))) {
        // For 5..9 whose first end moved last, right moves the 5 towards the 9 instead of pushing
        // the 9 further.
        if (!backward && selection.endIsActive == 0)
            return {true, true};
        if (backward && selection.endIsActive == 1)
            return {false, true};
    }
    return {backward, false};
}

bool LocateCpLine(LumaretDoc *document, Pane *pane, int32_t cp, PointLocator *locator)
{
    *locator = PointLocator{};
    locator->doc = document;
    locator->pane = pane;
    locator->cp = cp;
    const DisplayLines lines = pane->displayLines;
    const uint64_t count = lines->count();
    // The entry at index count is the limit of the last line, so a cp equal to it is on no line.
    // The locator already carries document, pane and cp when this fails, but its lineIndex means
    // nothing.
    if (cp < 0 || count == 0 || cp < lines->cpAtIndex(0) || cp >= lines->cpAtIndex(count))
        return false;
    locator->lineIndex = static_cast<int32_t>(_SafeIndexOfCp(lines, cp, false));
    return true;
}

// Plain and command keys go by cluster or word, control by sentence, and option to the start of
// the line; control wins when both are held. With shift, the units kept in the record also count:
// once a range was widened to words, a plain shifted arrow goes on by words.
void MoveLeft(LumaretDoc *document, Pane *pane, uint32_t modifiers)
{
    SelectState &selection = pane->selectState;
    const bool shift = modifiers & kModShift;
    const int32_t firstVisible = FirstVisible(document, pane);
    if (!(modifiers & (kModControl | kModOption))) {
        if (!shift) {
            if (IsColumnSelection(selection)) {
                CollapseColumnSelection(document, pane, true);
                return;
            }
            if (IsInsertionPoint(selection) && selection.firstCp <= firstVisible)
                return;
            // A range collapses to its first end without a further step: left on 5..9 gives a
            // caret at 5. A caret steps back one cluster first, which also takes a word move off
            // the start of the current word into the one before.
            int32_t target = IsInsertionPoint(selection) ? PreviousClusterBoundary(document, selection.firstCp)
                                                         : selection.firstCp;
            if (modifiers & kModCommand) {
                target = _StartOfRealText(document, pane, target, firstVisible);
                // SafeMoveCp may put the cp somewhere other than the word start just found, so the
                // word start is looked up again from where it landed.
                target = SafeMoveCp(document, pane, target, kNoCp, kMoveBackward);
                target = _StartOfRealText(document, pane, target, firstVisible);
            }
            SelectCaret(document, pane, SafeMoveCp(document, pane, target, kNoCp, kMoveBackward | kMoveCrossMarks));
            return;
        }
        if ((modifiers & kModCommand) && selection.units != kUnitWords) {
            // First widen a partial-word selection to whole words.
            const int32_t first = _StartOfRealText(document, pane, selection.firstCp, firstVisible);
            // The limit is exclusive, so the word is looked up from the last selected cp. If that
            // word ends short of the present limit, the lookup is repeated from the limit itself,
            // which keeps the widening from cutting the range.
            int32_t limit = WordLimit(document, pane, std::max(selection.limitCp - 1, firstVisible), true);
            if (limit < selection.limitCp)
                limit = WordLimit(document, pane, selection.limitCp, true);
            // When the range already covers whole words nothing is widened, and the same key press
            // goes on to move an end by a word.
            if (first != selection.firstCp || limit != selection.limitCp) {
                SelectCpsCore(document, pane, first, limit, false, false);
                selection.units = kUnitWords;
                return;
            }
        }
        const MovingEnd end = ChooseMovingEnd(selection, kMoveLeft, modifiers);
        int32_t step = PreviousClusterBoundary(document, end.first ? selection.firstCp : selection.limitCp);
        if (selection.units == kUnitWords)
            step = _StartOfRealText(document, pane, step, firstVisible);
        else if (selection.units == kUnitSentences)
            step = SentenceStart(document, pane, step);
        step = SafeMoveCp(document, pane, step, kNoCp, kMoveBackward | kMoveCrossMarks);
        // The limit end moves left here and must not pass the first end; at most the range becomes
        // empty, which Extend records as a selection that is not on.
        if (!end.first)
            step = std::max(step, selection.firstCp);
        Extend(document, pane, step, !end.first);
        selection.endOfLine = 0;
        return;
    }
    int32_t target = kNoCp;
    if (modifiers & kModControl) {
        if (selection.firstCp <= firstVisible)
            return;
        target = SentenceStart(document, pane, selection.firstCp);
        // A caret already at a sentence start would stay put, so the search is repeated from the
        // cp before it. That cp exists because firstCp lies beyond the first visible cp here.
        if (target == selection.firstCp)
            target = SentenceStart(document, pane, selection.firstCp - 1);
    } else {
        // The start of the line the caret shows on; a caret already there stays.
        const int32_t onLine = LineHoldingEnd(selection, selection.firstCp);
        DocRange table{document, onLine, onLine};
        // Inside a table the line edge has to come from the table's own lookup; DraftLineStart
        // serves text outside tables.
        if (CpIsWithinKnot(document, onLine, kKnotTable, &table, false))
            target = LineEdgeInTable(document, pane, onLine, nullptr, nullptr, 0);
        else
            target = DraftLineStart(document, pane, onLine, 0);
        if (target == kNoCp)
            return;
    }
    if (!shift) {
        const int32_t listLimit = selection.firstCp;
        SelectCaret(document, pane, SafeMoveCp(document, pane, target, listLimit, kMoveBackward | kMoveCrossMarks));
    } else {
        // The first end moves whatever end was active before: this path does not ask
        // ChooseMovingEnd.
        Extend(document, pane, SafeMoveCp(document, pane, target, kNoCp, kMoveBackward | kMoveCrossMarks), false);
    }
    if (modifiers & kModControl)
        selection.units = kUnitSentences;
}

void MoveRight(LumaretDoc *document, Pane *pane, uint32_t modifiers)
{
    SelectState &selection = pane->selectState;
    const bool shift = modifiers & kModShift;
    const int32_t paneEnd = PaneEnd(document, pane);
    if (!(modifiers & (kModControl | kModOption))) {
        if (!shift) {
            if (IsColumnSelection(selection)) {
                CollapseColumnSelection(document, pane, false);
                return;
            }
            if (IsInsertionPoint(selection) && selection.firstCp >= paneEnd)
                return;
            // A range may reach past the last place a caret may rest, so its limit is cut to the
            // pane end before the caret goes there.
            int32_t target = IsInsertionPoint(selection) ? NextClusterBoundary(document, selection.limitCp)
                                                         : std::min(selection.limitCp, paneEnd);
            // The search starts again from the limit instead of the next cluster, because
            // _EndOfRealText finds the rest of the current word or the word after it by itself.
            if (modifiers & kModCommand)
                target = _EndOfRealText(document, pane, selection.limitCp, paneEnd);
            SelectCaret(document, pane, SafeMoveCp(document, pane, target, kNoCp, kMoveCrossMarks));
            return;
        }
        if ((modifiers & kModCommand) && selection.units != kUnitWords) {
            const int32_t first = WordStart(document, pane, selection.firstCp);
            const int32_t limit = _EndOfRealText(document, pane, selection.limitCp, paneEnd);
            if (first != selection.firstCp || limit != selection.limitCp) {
                SelectCpsCore(document, pane, first, limit, false, false);
                selection.units = kUnitWords;
                selection.endIsActive = 1;
                return;
            }
        }
        // The moving end is the first one only while shrinking, and then the step is cut to the
        // limit so that the ends cannot cross.
        const MovingEnd end = ChooseMovingEnd(selection, kMoveRight, modifiers);
        const int32_t moving = end.first ? selection.firstCp : selection.limitCp;
        int32_t step = NextClusterBoundary(document, moving);
        if (selection.units == kUnitWords) {
            step = _EndOfRealText(document, pane, moving, paneEnd);
        } else if (selection.units == kUnitSentences) {
            step = SentenceLimit(document, pane, moving);
            // At the end of a sentence the lookup can answer the same cp; starting one cp later
            // reaches the end of the next sentence.
            if (step == moving && moving < paneEnd)
                step = SentenceLimit(document, pane, moving + 1);
        }
        step = SafeMoveCp(document, pane, step, kNoCp, kMoveIsLimit | kMoveCrossMarks);
        if (end.first)
            step = std::min(step, selection.limitCp);
        Extend(document, pane, step, !end.first);
        return;
    }
    int32_t target = kNoCp;
    const bool option = !(modifiers & kModControl);
    if (!option) {
        target = SentenceLimit(document, pane, selection.limitCp);
    } else {
        const int32_t mode = shift ? 1 : 2;
        // Gives the end of the line holding cp, or kNoCp when there is none. The mode follows
        // shift: 1 when a range is extended, 2 when a caret is to be placed.
        const auto edge = [&](int32_t cp) {
            DocRange table{document, cp, cp};
            if (CpIsWithinKnot(document, cp, kKnotTable, &table, false))
                return LineEdgeInTable(document, pane, cp, nullptr, nullptr, mode);
            // The end of the line that holds the cp, not of one laid out from it.
            const int32_t start = DraftLineStart(document, pane, cp, 0);
            return start == kNoCp ? kNoCp : DraftLineStart(document, pane, mode == 2 ? start : cp, mode);
        };
        // The end of the line the caret shows on; a caret already there stays.
        target = edge(LineHoldingEnd(selection, selection.limitCp));
        // A range already extended to a line's end keeps that end.
        const int32_t limit = selection.limitCp;
        if (shift && limit > selection.firstCp && edge(limit - 1) == limit)
            target = limit;
        if (target == kNoCp)
            return;
    }
    target = std::min(target, paneEnd);
    if (shift) {
        Extend(document, pane,
               SafeMoveCp(document, pane, target, kNoCp, kMoveIsLimit | (option ? kMoveCrossMarks : 0)), true);
    } else {
        target = SafeMoveCp(document, pane, target, kNoCp, option ? kMoveCrossMarks : 0);
        // A caret at a soft line end shows at the end of that line.
        SelectCaret(document, pane, target, target != ParagraphAt(document, pane, target).firstCp);
    }
    if (modifiers & kModControl)
        selection.units = kUnitSentences;
}

// The cp at the goal x on the display line below (or above) the located one;
// kNoCp when the key ends.
int32_t CpOnNextLine(LumaretDoc *document, Pane *pane, PointLocator *locator, double x, bool down,
                     int32_t movingCp)
{
    const int32_t cp = locator->cp;
    for (int attempt = 0;; ++attempt) {
        // The lines are read anew in each pass, because CalculateLines runs between passes. There
        // are at most two passes: attempt lets the pane scroll once.
        const DisplayLines lines = pane->displayLines;
        const uint64_t count = lines->count();
        if (count == 0 || cp < lines->cpAtIndex(0) || cp >= lines->cpAtIndex(count))
            return kNoCp;
        int64_t index = static_cast<int64_t>(_SafeIndexOfCp(lines, cp, false));
        LumaretHost *host = CurrentLumaretHost();
        if (down) {
            for (++index; index < static_cast<int64_t>(count); ++index) {
                const DisplayLine line = lines.valueAt(static_cast<uint64_t>(index));
                locator->lineIndex = static_cast<int32_t>(index);
                const int32_t found = CpFromLineX(x - line.frame[0], 0, locator, false);
                // Lines that give nothing beyond movingCp are skipped. With a range limit of 20
                // and a line starting at 20, a goal at the left edge finds 20 again, so the line
                // after it is tried.
                if (found > movingCp)
                    return found;
            }
            // With the text laid out to its end, a scroll already tried or no host to scroll, down
            // settles on the document's last cp.
            if (lines->cpAtIndex(count) >= document->userLength || attempt > 0 || !host)
                return document->userLength - 1;
            host->AutoScroll(pane, 1, 0);
        } else {
            if (index > 0) {
                const DisplayLine line = lines.valueAt(static_cast<uint64_t>(index - 1));
                locator->lineIndex = static_cast<int32_t>(index - 1);
                return CpFromLineX(x - line.frame[0], kBelowEverything, locator, false);
            }
            const int32_t firstLine = lines->cpAtIndex(0);
            // When no line above can be brought in, up goes to the start of the topmost line
            // shown.
            if (firstLine <= FirstVisible(document, pane) || attempt > 0 || !host)
                return firstLine;
            host->AutoScroll(pane, 1, 3);
        }
        CalculateLines(document, pane, nullptr);
    }
}

void MoveVertically(LumaretDoc *document, Pane *pane, int32_t key, uint32_t modifiers, bool inTable)
{
    SelectState &selection = pane->selectState;
    const bool down = key == kMoveDown;
    const bool shift = modifiers & kModShift;
    if (modifiers & kModOption) {
        if (down)
            _MoveEndDraft(document, pane, modifiers);
        else
            _MoveHomeDraft(document, pane, modifiers);
        return;
    }
    const MovingEnd end = shift ? ChooseMovingEnd(selection, key, modifiers) : MovingEnd{!down, false};
    PointLocator locator;
    // Down normally starts from the line of the limit and up from that of the first end. While
    // shrinking it is the other way round, since the end opposite to the key's direction moves.
    const bool locateLimit = end.shrinking ? down == false : down;
    const bool found = locateLimit ? _FindEndOfSelectionLine(document, pane, selection, &locator)
                                   : _FindStartOfSelectionLine(document, pane, selection, &locator);
    if (!found)
        return;
    if (IsInsertionPoint(selection))
        TurnOffSel(document, pane);
    const int32_t movingCp = locator.cp;
    // A range's limit is located by the cp before it, but extending must go
    // past the limit itself: a limit at a line start would otherwise be found
    // again on the next line, and the range would stop growing.
    const bool extendsLimit = shift && down && !end.shrinking && !IsInsertionPoint(selection);
    const int32_t passedCp = extendsLimit ? selection.limitCp : movingCp;
    int32_t target = kNoCp;
    double goal = selection.x;
    if (!(modifiers & kModCommand)) {
        // A negative x means no goal is kept yet, so it is taken from the moving cp. It is stored
        // again after the move, which lets repeated up and down keys return to the same column
        // after crossing a short line.
        if (goal < 0) {
            QRectF rect = QRectF(pane->displayLines.valueAt(
                                     static_cast<uint64_t>(locator.lineIndex)).frame[0],
                                 0, 0, 0);
            goal = XAndWidthForCp(&locator, movingCp, &rect);
        }
        DocRange table{document, movingCp, movingCp};
        // With inTable set the cell walk is left out and the move goes straight to the display
        // lines.
        if (!inTable && CpIsWithinKnot(document, movingCp, kKnotTable, &table, false)) {
            // The table walks its cells on a copy: leaving the table walks on from this line.
            PointLocator inCell = locator;
            target = MoveUpOrDownInTable(goal, &inCell, nullptr, down ? kTableMoveDown : kTableMoveUp, modifiers);
            if (target == kNoCp)
                return;
        }
        // The table either gave a cp of its own, which is used as it is, or kLeaveTable, which
        // continues with the display lines.
        if (target == kNoCp || target == kLeaveTable)
            target = CpOnNextLine(document, pane, &locator, goal, down, passedCp);
        if (target == kNoCp)
            return;
    } else if (down) {
        target = ParagraphAt(document, pane, movingCp).limitCp;
        while (target < selection.limitCp && target < document->userLength - 1)
            target = ParagraphAt(document, pane, target).limitCp;
        target = std::min(target, document->userLength - 1);
    } else {
        target = ParagraphAt(document, pane, movingCp).firstCp;
        // From inside a paragraph up goes to its start, from the start to the previous paragraph:
        // with paragraphs 0..10 and 10..25, cp 14 goes to 10 and cp 10 to 0.
        if (target == movingCp && movingCp > 0)
            target = ParagraphAt(document, pane, movingCp - 1).firstCp;
    }

    if (!shift) {
        const bool endOfLine = selection.endOfLine;
        target = SafeMoveCp(document, pane, target, kNoCp, down ? kMoveCrossMarks : kMoveBackward | kMoveCrossMarks);
        // Set without scroll, so the caret is not drawn yet: the goal x and line-end flag are put
        // back into the record first, and only then does TurnOnSel show it.
        SelectCpsCore(document, pane, target, target, false, endOfLine);
        selection.x = static_cast<float>(goal);
        selection.endOfLine = endOfLine;
        TurnOnSel(document, pane);
        return;
    }
    // A range held in whole words ends at a word edge on the new line too. Going down, the target
    // is a limit, so the word is looked up from the cp before it, except at 0.
    if (selection.units == kUnitWords)
        target = down ? WordLimit(document, pane, target > 0 ? target - 1 : target, true)
                      : WordStart(document, pane, target);
    target = SafeMoveCp(document, pane, target, kNoCp,
                        down ? kMoveIsLimit | kMoveCrossMarks : kMoveBackward | kMoveCrossMarks);
    const int32_t first = selection.firstCp;
    const int32_t limit = selection.limitCp;
    if (end.shrinking)
        target = end.first ? std::min(target, limit) : std::max(target, first);
    Extend(document, pane, target, !end.first);
    // A shrinking move that left both ends where they were collapses the range to a caret at its
    // limit.
    if (end.shrinking && selection.firstCp == first && selection.limitCp == limit)
        SelectCpsCore(document, pane, limit, limit, true, false);
    selection.x = static_cast<float>(goal);
}

void MoveByPage(LumaretDoc *document, Pane *pane, int32_t key, uint32_t modifiers)
{
    LumaretHost *host = CurrentLumaretHost();
    if (!host)
        return;
    const bool down = key == kMovePageDown;
    SelectState &selection = pane->selectState;
    // Without shift a page key only scrolls; the selection stays where it is, even if it leaves
    // the view.
    if (!(modifiers & kModShift)) {
        document->pageScroll = down ? 2 : 1;
        host->AutoScroll(pane, 1, down ? 4 : 5);
        return;
    }
    const DisplayLines lines = pane->displayLines;
    if (down) {
        int32_t target = SafeMoveCp(document, pane, lines->cpAtIndex(lines->count()), kNoCp,
                                    kMoveIsLimit | kMoveCrossMarks);
        int32_t before = kNoCp;
        // Each pass scrolls; a pass that reaches no further ends the search.
        while (target <= selection.limitCp && target < document->userLength && target != before) {
            before = target;
            // Lines ending right at the limit need a further page. Lines ending before it mean the
            // limit is out of view, so the pane goes to the limit first.
            if (target == selection.limitCp)
                host->AutoScroll(pane, 1, 4);
            else
                ScrollVertDraft(document, pane, selection.limitCp, kScrollToCp);
            CalculateLines(document, pane, nullptr);
            target = SafeMoveCp(document, pane, lines->cpAtIndex(lines->count()), kNoCp,
                                kMoveIsLimit | kMoveCrossMarks);
        }
        if (target != selection.limitCp)
            Extend(document, pane, target, true);
        return;
    }
    if (lines->count() == 0)
        return;
    // The target is read before the scroll, so the range grows to the line that was on top when
    // the key was pressed.
    const int32_t target = SafeMoveCp(document, pane, lines->cpAtIndex(0), kNoCp, kMoveBackward | kMoveCrossMarks);
    if (target != selection.firstCp) {
        host->AutoScroll(pane, 1, 5);
        Extend(document, pane, target, false);
    }
}

void ScrollMovingEndIntoView(LumaretDoc *document, Pane *pane, bool backward)
{
    const SelectState &selection = pane->selectState;
    PointLocator locator;
    locator.doc = document;
    locator.pane = pane;
    // Any value of endIsActive other than 1 picks the first end, which for a caret is the same cp
    // as the limit. Callers must therefore have settled endIsActive before coming here.
    locator.cp = selection.endIsActive == 1 ? selection.limitCp : selection.firstCp;
    // A caret shown at the end of a line is looked up by the cp before it, so the line it is seen
    // on counts and not the one below.
    if (backward && selection.endOfLine && locator.cp > 0)
        --locator.cp;
    IsLocationVisible(&locator, nullptr, true);
}

} // namespace

int32_t _StartOfRealText(LumaretDoc *document, Pane *pane, int32_t cp, int32_t lowerBound)
{
    // Walks back word by word until one starts with a letter, a digit or a word knot. In "ab, cd"
    // from the space at 3, the space and comma are passed over and the answer is 0. Each round
    // begins below the last start, and lowerBound ends the search.
    for (;;) {
        const int32_t start = WordStart(document, pane, cp);
        if (start <= lowerBound || IsLetterOrDigit(document, start) || StartsWordKnot(document, start))
            return std::max(start, lowerBound);
        cp = start - 1;
    }
}

int32_t _EndOfRealText(LumaretDoc *document, Pane *pane, int32_t cp, int32_t upperBound)
{
    if (cp >= upperBound)
        return upperBound;
    int32_t at = cp;
    while (at < upperBound) {
        // From inside a word its rest counts; from spaces, the next word.
        const int32_t start = at;
        const int32_t limit = WordLimit(document, pane, start, false);
        // In "ab, cd" cp 1 gives 2, the rest of "ab", while cp 2 stands on the comma, so the
        // search goes on to "cd" and gives 6.
        if ((limit > cp && IsLetterOrDigit(document, start)) || StartsWordKnot(document, start))
            return std::min(limit, upperBound);
        const int32_t next = WordLimit(document, pane, start, true);
        // A word limit that does not advance would repeat this loop forever, so the search ends at
        // the bound.
        if (next <= at)
            return upperBound;
        at = next;
    }
    return upperBound;
}

bool _FindStartOfSelectionLine(LumaretDoc *document, Pane *pane, const SelectState &selection,
                               PointLocator *locator)
{
    // For a caret with endOfLine at cp 0 this asks for cp -1, which LocateCpLine turns down.
    const bool atLineEnd = IsInsertionPoint(selection) && selection.endOfLine;
    return LocateCpLine(document, pane, selection.firstCp - (atLineEnd ? 1 : 0), locator);
}

bool _FindEndOfSelectionLine(LumaretDoc *document, Pane *pane, const SelectState &selection,
                             PointLocator *locator)
{
    // The limit is exclusive: a range 10..20 ends on the line of cp 19, not on the line that
    // starts at 20.
    int32_t cp = selection.limitCp - 1;
    if (IsInsertionPoint(selection))
        cp = selection.endOfLine ? selection.firstCp - 1 : selection.firstCp;
    return LocateCpLine(document, pane, cp, locator);
}

void _MoveEndDraft(LumaretDoc *document, Pane *pane, uint32_t modifiers)
{
    // The draft is thrown away along with the partial scroll, so no layout made with the old
    // offset is kept.
    if (pane->partialScroll != 0.0f) {
        pane->partialScroll = 0.0f;
        TrashDraft(document, pane);
    }
    const int32_t paneEnd = PaneEnd(document, pane);
    if (modifiers & kModShift) {
        Extend(document, pane, SafeMoveCp(document, pane, paneEnd, kNoCp, kMoveIsLimit | kMoveCrossMarks), true);
        // Must come before the scroll, which reads endIsActive to choose the end to show.
        pane->selectState.endIsActive = 1;
        ScrollMovingEndIntoView(document, pane, false);
        return;
    }
    SelectCaret(document, pane, paneEnd);
}

void _MoveHomeDraft(LumaretDoc *document, Pane *pane, uint32_t modifiers)
{
    if (pane->partialScroll != 0.0f) {
        pane->partialScroll = 0.0f;
        TrashDraft(document, pane);
    }
    if (modifiers & kModShift) {
        // The limit is the anchor, so everything from the document's start up to it is selected;
        // without shift the caret goes to the first visible cp instead.
        Extend(document, pane, SafeMoveCp(document, pane, 0, kNoCp, kMoveBackward | kMoveCrossMarks), false);
        pane->selectState.endIsActive = 0;
        ScrollMovingEndIntoView(document, pane, true);
        return;
    }
    SelectCaret(document, pane, FirstVisible(document, pane));
}

void SelectKeyDraft(LumaretDoc *document, Pane *pane, int32_t key, uint32_t modifiers, bool inTable)
{
    // The check relies on the key values running without a gap from kMoveDown to
    // kMoveDocumentStart; a key added outside that span would be ignored.
    if (key < kMoveDown || key > kMoveDocumentStart)
        return;
    const bool shift = modifiers & kModShift;
    const bool pageKey = key == kMovePageDown || key == kMovePageUp;
    // An unshifted page key only scrolls, so it leaves the brush alone. Find results outlast page
    // keys with or without shift.
    if (shift || !pageKey)
        ClearBrush();
    if (!pageKey)
        InvalidateFindResults(document);
    SelectState &selection = pane->selectState;
    // Copied before the mover runs, since it changes the record through the same reference.
    const uint8_t wasActive = selection.endIsActive;
    const int32_t oldFirst = selection.firstCp;
    const int32_t oldLimit = selection.limitCp;

    switch (key) {
    case kMoveLeft:
        MoveLeft(document, pane, modifiers);
        break;
    case kMoveRight:
        MoveRight(document, pane, modifiers);
        break;
    case kMoveDown:
    case kMoveUp:
        MoveVertically(document, pane, key, modifiers, inTable);
        break;
    case kMovePageDown:
    case kMovePageUp:
        MoveByPage(document, pane, key, modifiers);
        break;
    case kMoveDocumentEnd:
        _MoveEndDraft(document, pane, modifiers);
        break;
    default:
        _MoveHomeDraft(document, pane, modifiers);
        break;
    }

    if (shift) {
        if (IsInsertionPoint(selection)) {
            // Neither 0 nor 1, so a caret has no active end, and the next shifted key chooses its
            // end by direction.
            selection.endIsActive = 23;
        } else if (wasActive == 0) {
            // The active end changes only when the other one has moved: with the first end active,
            // 5..9 becoming 5..10 makes the limit active.
            if (selection.limitCp != oldLimit)
                selection.endIsActive = 1;
        } else if (wasActive == 1) {
            if (selection.firstCp != oldFirst)
                selection.endIsActive = 0;
        } else if (!pageKey) {
            // No end was active before, so the direction of the key decides. Page keys are left
            // out and keep the value there is.
            const bool forward = key == kMoveDown || key == kMoveRight || key == kMoveDocumentEnd;
            selection.endIsActive = forward ? 1 : 0;
        }
    }
    RestartTypingHistory();
    // Page keys have scrolled the pane themselves; bringing the selection back into view would
    // undo a plain page scroll.
    if (!pageKey)
        ScrollMovingEndIntoView(document, pane, key == kMoveLeft || key == kMoveUp || key == kMoveDocumentStart);
}
