/*
 * Carries a mouse selection from press through drag to release. startSelection locates the click,
 * stores a MouseTrackState in the document and picks the unit and anchor; continueSelection passes
 * later points to the tracker; endSelection adjusts the range, performs the action of a plain
 * click and frees the state. The calls must come in that order, and m_selectionBegun makes the
 * last two do nothing without a start. Some starts finish at once and leave no tracking state,
 * which endSelection accepts.
 */
#include "LBDocument.h"

#include "LBPaneEditor.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/checkbox.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "knots/knotVisibility.h"
#include "layout/locator.h"
#include "panes/columnResize.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectKey.h"
#include "panes/selectionShow.h"
#include "panes/selectionTrack.h"
#include "formatting/brush.h"
#include "properties/molecule.h"
#include "formatting/moleculeRange.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"
#include "text/typingHistory.h"
#include "text/words.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The paragraph's check box (a flag atom).
constexpr uint32_t kAtomCheckboxOn = 38;

// The rectangle of the character at cp, and whether the point lies in it.
bool PointInCharacter(LumaretDoc *document, Pane *pane, int32_t cp, const QPointF &point)
{
    PointLocator locator;
    locator.doc = document;
    locator.pane = pane;
    locator.cp = cp;
    QRectF rect;
    // The rectangle is consulted only when the lookup succeeds, so a character without one counts
    // as not hit.
    return GetRectContainingCp(&locator, false, &rect) && rect.contains(point);
}

// The unit a click selects, by how the selection started.
int32_t TrackingUnit(int32_t type, const PointLocator &locator)
{
    // Yields -1 for types without a unit of their own. Cell blocks, column resizing and extending
    // are dealt with by startSelection before it asks.
    const bool beside = locator.zone == kZoneLeft || locator.zone == kZoneRight;
    switch (type) {
    case kSelectBrush:
        // A molecule in the brush takes precedence over its stored properties; either way,
        // paragraph formatting is brushed on by paragraphs and anything else by words.
        return g_brush.molecule ? (MoleculePropType(g_brush.molecule) == kPropPara ? kUnitParagraphs : kUnitWords)
                                : (g_brush.properties.propType == kPropPara ? kUnitParagraphs : kUnitWords);
    case kSelectDoubleClick:
        return beside && !locator.onPrefix ? kUnitParagraphs : kUnitWords;
    case kSelectTripleLine:
        return kUnitLines;
    case kSelectCommandClick:
        return kUnitSentences;
    case kSelectClick:
    case kSelectActivating:
    case kSelectColumnDrag:
        // The prefix is tested before the zone, so a click on it takes the paragraph even when it
        // lies beside the text.
        if (locator.onPrefix)
            return kUnitParagraphs;
        return beside ? kUnitLines : kUnitCharacters;
    default:
        return -1;
    }
}

} // namespace

// The pane must be an element of the document's pane array, since its index is computed by pointer
// subtraction. m_selectionBegun is set before the point is located, so endSelection still runs its
// cleanup after an early return here, whereas the document's own selectionBegun stays 0 until
// tracking is ready.
void LBDocument::startSelection(const QPointF &point, Pane *pane, int32_t selectionType,
                                Qt::KeyboardModifiers modifiers)
{
    LumaretDoc *document = m_lumaretDoc;
    document->selectionBegun = 0;
    m_loading = false;
    m_selectionBegun = true;
    // The pane clicked in holds the active selection from now on.
    document->currentPaneIndex = uint32_t(pane - document->panes);
    SelectState &selection = pane->selectState;

    PointLocator locator;
    LocateMousePoint(document, pane, point.x(), point.y(), &locator);
    // A point that maps to no cp leaves the selection as it is.
    if (locator.cp == kNoCp)
        return;
    // Any earlier tracking state is released before a new one takes its place. calloc zeroes the
    // fields that are not set below.
    FreeTrackState(document);
    auto *state = static_cast<MouseTrackState *>(calloc(1, sizeof(MouseTrackState)));
    if (!state)
        return;
    document->mouseTrackState = state;
    RestartTypingHistory();
    state->current = state->origin = locator;
    state->selectionType = selectionType;
    state->lastCp = kNoCp;
    // The old selection has to be recorded before any branch below changes it; endSelection
    // restores savedSelectState after a click that activated the window.
    state->priorFirstCp = selection.firstCp;
    state->priorLimitCp = selection.limitCp;
    state->clickPoint[0] = point.x();
    state->clickPoint[1] = point.y();
    state->savedPaneContents = pane->displayOptions.paneContents;
    state->modifiers = LBPaneEditor::convertModifiers(modifiers);
    state->savedSelectState = selection;
    int32_t cp = locator.cp;
    state->startCp = cp;

    if (selectionType == kSelectColumnResize) {
        const bool draggable = StartColumnResize(document, state);
        const DocRange &table = state->tableRange;
        // A selection not wholly inside the table is collapsed to the click, even when the column
        // turns out not to be draggable.
        if (selection.firstCp < table.firstCp || selection.limitCp > table.limitCp)
            SelectCpsCore(document, pane, cp, cp, false, false);
        if (!draggable) {
            FreeTrackState(document);
            return;
        }
        document->selectionBegun = 1;
        return;
    }
    // Without a column under the point a cell block becomes an ordinary click. Both copies of the
    // type change because endSelection reads the one in the state.
    if (selectionType == kSelectCellBlock && locator.headerColumn < 0)
        state->selectionType = selectionType = kSelectClick;
    if (selectionType == kSelectCellBlock) {
        DocRange table{document, cp, cp};
        if (CpIsWithinKnot(document, cp, kKnotTable, &table, false)) {
            // The whole table is selected first and then narrowed to one column. The column limit
            // is exclusive: column 2 gives first 2 and limit 3.
            SelectCpsCore(document, pane, table.firstCp, table.limitCp, true, false);
            selection.firstColumnIndex = static_cast<uint32_t>(locator.headerColumn);
            selection.limitColumnIndex = static_cast<uint32_t>(locator.headerColumn + 1);
            selection.units = kUnitCells;
            _MarkCps(document, pane, selection.firstCp, selection.limitCp);
        }
        state->unit = kUnitCells;
        document->selectionBegun = 1;
        return;
    }
    if (selectionType == kSelectExtend) {
        if (IsColumnSelection(selection)) {
            // The origin becomes the column at the far side from the click. With columns 2 to 4
            // selected (limit 5), a click on column 1 sets it to 4, and a click on column 6 sets
            // it to 2. The test for a negative column comes first because the cast to unsigned
            // would turn -1 into a huge index.
            state->origin.headerColumn = locator.headerColumn >= 0
                                                 && static_cast<uint32_t>(locator.headerColumn) <= selection.firstColumnIndex
                                             ? static_cast<int32_t>(selection.limitColumnIndex) - 1
                                             : static_cast<int32_t>(selection.firstColumnIndex);
            state->selectionType = kSelectCellBlock;
            state->unit = kUnitCells;
            document->selectionBegun = 1;
            return;
        }
        if (IsInsertionPoint(selection))
            TurnOffSel(document, pane);
        // A click at or before the start anchors at the limit, any other click at the start. For a
        // selection from 10 to 20, clicking at 5 anchors at 20, while 15 and 25 both anchor at 10.
        state->anchorCp = cp <= selection.firstCp ? selection.limitCp : selection.firstCp;
        // For units larger than characters the anchor covers the whole old selection rather than a
        // single cp.
        if (selection.units != kUnitCharacters) {
            state->anchorFirst = selection.firstCp;
            state->anchorLimit = selection.limitCp;
        } else {
            state->anchorFirst = state->anchorLimit = state->anchorCp;
        }
        state->unit = selection.units;
        state->located = 1;
        ContinueTextSelectionTracking(document, pane, point.x(), point.y());
        document->selectionBegun = 1;
        return;
    }

    const int32_t unit = TrackingUnit(selectionType, locator);
    if (unit == kUnitLines && selectionType == kSelectTripleLine && locator.lineIndex >= 0) {
        // A click right of the line's middle takes the next line.
        const DisplayLines lines = pane->displayLines;
        const DisplayLine line = lines.valueAt(static_cast<uint64_t>(locator.lineIndex));
        const bool rightHalf = point.x() > line.frame[0] + line.frame[2] / 2.0;
        cp = lines->cpAtIndex(static_cast<uint64_t>(locator.lineIndex) + (rightHalf ? 1 : 0));
    }
    _StartSelection(document, pane, cp, cp);
    // Only a character click keeps the end-of-line flag, which tells the end of one line from the
    // start of the next at the same cp.
    if (unit == kUnitCharacters)
        selection.endOfLine = locator.endOfLine;
    // A unit of -1 is stored as 0, while the local value stays -1 and reaches the assert in the
    // switch below.
    selection.units = std::max(unit, 0);
    state->unit = std::max(unit, 0);

    // The unit the click selects; a click at a line's end counts as the cp before it.
    int32_t unitCp = cp;
    if (locator.endOfLine && unit != kUnitCharacters && unit != kUnitParagraphs) {
        unitCp = cp - 1;
        // At the pane's first visible cp there is no character before the click to step back to,
        // so each check names the original cp as its fallback.
        const int32_t paneStart = FirstVisibleCpInPara(document, pane, 0);
        BW_ASSERT(unit != kUnitLines || unitCp >= paneStart, "endOfLine at paneStart (1)", unitCp = cp);
        BW_ASSERT(unit != kUnitSentences || unitCp >= paneStart, "endOfLine at paneStart (2)", unitCp = cp);
        BW_ASSERT(unit != kUnitWords || unitCp >= paneStart, "endOfLine at paneStart (3)", unitCp = cp);
    }
    int32_t first = cp;
    int32_t limit = cp;
    switch (unit) {
    case kUnitCharacters:
        state->lastCp = cp;
        break;
    case kUnitLines: {
        const DisplayLines lines = pane->displayLines;
        const uint64_t line = _SafeIndexOfCp(lines, unitCp, true);
        first = lines->cpAtIndex(line);
        limit = lines->cpAtIndex(std::min(line + 1, lines->count()));
        break;
    }
    case kUnitParagraphs: {
        DocRange paragraph{document, cp, cp};
        // A click at the very end of the document has no character of its own, so the last one is
        // looked up: with a length of 100, cp 100 reads the paragraph at 99.
        FetchParaProps(document, pane, std::min(cp, document->userLength - 1), &paragraph, nullptr);
        first = paragraph.firstCp;
        limit = paragraph.limitCp;
        break;
    }
    case kUnitSentences:
        first = SentenceStart(document, pane, unitCp);
        limit = SentenceLimit(document, pane, unitCp);
        break;
    case kUnitWords:
        first = WordStart(document, pane, unitCp);
        limit = WordLimit(document, pane, unitCp, !(state->modifiers & kModOption));
        break;
    default:
        BW_ASSERT(false, "Unknown selection type");
        break;
    }
    state->anchorFirst = first;
    state->anchorLimit = limit;

    // A double click beside a table selects the whole table. Freeing the state here ends the
    // gesture, so endSelection finds nothing to adjust.
    if (selectionType == kSelectDoubleClick && unit == kUnitParagraphs) {
        DocRange table{document, first, first};
        const int32_t visible = _VisibleCpCore(document, pane, first, true, false);
        if (CpIsWithinKnot(document, visible, kKnotTable, &table, false)) {
            SelectCpsCore(document, pane, table.firstCp, table.limitCp, true, false);
            FreeTrackState(document);
            return;
        }
    }
    if (unit != kUnitCharacters) {
        // The anchor is the end of the unit farther from the click.
        const bool firstNearer = cp - first <= limit - cp;
        state->anchorCp = firstNearer ? limit : first;
        state->startCp = firstNearer ? first : limit;
        // The selection is collapsed onto the anchor before tracking is run from there.
        selection.firstCp = selection.limitCp = state->anchorCp;
    } else {
        state->anchorCp = cp;
    }
    // Tracking runs once at the click point itself, without waiting for the mouse to move.
    ContinueTextSelectionTracking(document, pane, point.x(), point.y());
    document->selectionBegun = 1;
}

// Gives an empty string when no selection was started, otherwise whatever the tracker returns for
// the point.
QString LBDocument::continueSelection(Pane *pane, const QPointF &point)
{
    if (!m_selectionBegun)
        return {};
    return ContinueTextSelectionTracking(m_lumaretDoc, pane, point.x(), point.y());
}

// The order matters: the range is adjusted first, then a plain click acts, then the selection may
// grow to a table or list, and only then is the brush applied and the host told.
void LBDocument::endSelection(Pane *pane)
{
    if (!m_selectionBegun)
        return;
    // Cleared before anything else, so a second call for the same gesture returns at once.
    m_selectionBegun = false;
    LumaretDoc *document = m_lumaretDoc;
    document->selectionBegun = 0;
    MouseTrackState *state = TrackState(document);
    if (!state)
        return;
    SelectState &selection = pane->selectState;
    OverridePaneContents(pane, state->savedPaneContents);
    // The type comes from the state, as startSelection may have replaced the one it was given. It
    // is copied because it is still needed after the click handling.
    const int32_t type = state->selectionType;

    if (type != kSelectCellBlock && type != kSelectColumnResize) {
        if (!IsInsertionPoint(selection)) {
            // The adjustments are made on a copy, so the pane is reselected at most once, and not
            // at all if nothing moved.
            SelectState fixed = selection;
            _FixBookmarkSelection(document, &fixed, kKnotBookmark);
            _FixBookmarkSelection(document, &fixed, kKnotTag);
            fixed.firstCp = _VisibleCpCore(document, pane, fixed.firstCp, true, false);
            // A limit after hidden text comes back to just after the last visible cp.
            fixed.limitCp = std::max(_VisibleCpCore(document, pane, fixed.limitCp - 1, false, false) + 1,
                                     fixed.firstCp);
            // Outside a single chapter's pane a range does not take in the
            // end kink of a chapter knot: it stops at the knot's edge.
            DocRange chapter{document, fixed.limitCp - 1, fixed.limitCp - 1};
            if (pane->displayOptions.paneContents != 3
                && CpIsWithinKnot(document, fixed.limitCp - 1, kKnotChapter, &chapter, false)
                && chapter.limitCp == fixed.limitCp)
                fixed.limitCp = std::max(chapter.limitCp - 1, fixed.firstCp);
            // In a line editor the last cp of the document is left out of a range: with a length
            // of 20, a limit of 20 becomes 19.
            if (document->lineEditor && fixed.limitCp == document->userLength)
                --fixed.limitCp;
            if (fixed.firstCp != selection.firstCp || fixed.limitCp != selection.limitCp) {
                // The on flag is carried across the reselection so that adjusting the range does
                // not change it.
                const uint8_t on = selection.on;
                SelectCpsCore(document, pane, fixed.firstCp, fixed.limitCp, false, false);
                selection.on = on;
            }
        } else {
            // An insertion point takes its line-end side from the last tracked point, not from
            // where the button went down.
            selection.endOfLine = state->current.endOfLine;
        }
    }

    const int32_t clicked = state->origin.cp;
    // Only a plain click gets past this test: the selection is still an insertion point at the cp
    // first hit, and the press was in the text zone. A drag that selected something does not
    // trigger a link or checkbox.
    if (type != kSelectColumnResize && IsInsertionPoint(selection) && selection.firstCp == clicked
        && state->origin.zone == kZoneText) {
        const QPointF point(state->clickPoint[0], state->clickPoint[1]);
        if (type == kSelectActivating) {
            // The click that activated the window leaves the selection as it was.
            TurnOffSel(document, pane);
            selection = state->savedSelectState;
            TurnOnSel(document, pane);
        } else {
            PointLocator again;
            LocateMousePoint(document, pane, point.x(), point.y(), &again);
            LumaretHost *host = CurrentLumaretHost();
            const uint32_t knotType = KnotTypeAtCp(document, clicked);
            KnotInfo knot;
            DocRange linkRange{document, clicked, clicked};
            // Neither the document nor any element that holds it may be locked.
            const bool locked = isLocked() || (host && host->IsDocumentLocked(document));
            // The first match wins, so the order of these cases sets their priority. A picture
            // inside a link, for instance, is handled as a link.
            if (again.onPrefixCheckbox) {
                // In a locked document the click is still consumed here but changes nothing.
                if (!locked) {
                    PropertyRecord record;
                    DocRange paragraph{document, clicked, clicked};
                    FetchParaProps(document, pane, clicked, &paragraph, &record);
                    // The value is the opposite of the present state. It is applied to the full
                    // paragraph range filled in by the fetch, not to the selection, which is a
                    // mere insertion point.
                    const uint8_t checked = record.props.paraProps.checkboxOn ? 0 : 1;
                    MoleculePtr molecule(NewMolecule(kPropPara, kAtomCheckboxOn, &checked));
                    if (molecule)
                        ApplyMoleculeToRange(paragraph, pane, molecule.get(), kUndoNameParaFormat, false);
                }
            } else if (knotType == kKnotCheckbox && FetchKnot(document, clicked, &knot, kKnotCheckbox)) {
                // A click that resolves to the checkbox's cp but misses its rectangle puts the
                // insertion point after the box instead of toggling it.
                if (PointInCharacter(document, pane, clicked, point)) {
                    if (!locked)
                        ToggleCheckbox(knot, pane);
                } else {
                    SelectCpsCore(document, pane, knot.limitCp, knot.limitCp, false, true);
                }
            } else if (knotType == kKnotDivider && FetchKnot(document, clicked, &knot, kKnotDivider)) {
                SelectCpsCore(document, pane, knot.firstCp, knot.limitCp, false, false);
            } else if (CpIsWithinKnot(document, clicked, kKnotLink, &linkRange, false)
                       && FetchKnot(document, clicked, &knot, kKnotLink)) {
                // Option selects the link for editing instead of following it.
                if (state->modifiers & kModOption) {
                    // A click just before the link, outside its first character, only places the
                    // insertion point.
                    SelectCpsCore(document, pane, knot.firstCp, knot.limitCp, false, false);
                } else if (clicked <= knot.firstCp && !PointInCharacter(document, pane, clicked, point)) {
                    SelectCpsCore(document, pane, clicked, clicked, false, false);
                } else if (host && knot.kinkCount >= 2) {
                    ClearBrush();
                    host->FollowLink(RawTextString(document, knot.kinkCps[0] + 1, knot.kinkCps[1]),
                                     g_lumaretConfig.openFileLinks);
                }
            } else if ((knotType == kKnotPicture || knotType == kKnotTag)
                       && FetchKnot(document, clicked, &knot, knotType)) {
                // A hit on the character selects the picture or tag whole; a near miss places the
                // insertion point in front of it.
                if (PointInCharacter(document, pane, clicked, point))
                    SelectCpsCore(document, pane, knot.firstCp, knot.limitCp, false, false);
                else
                    SelectCpsCore(document, pane, knot.firstCp, knot.firstCp, false, false);
            }
        }
    }

    if (type == kSelectCommandClick
        && (state->origin.zone == kZoneLeft || state->origin.zone == kZoneRight)) {
        DocRange whole{document, clicked, clicked};
        // The table is tried first, so inside both a table and a list the table is taken.
        if (CpIsWithinKnot(document, clicked, kKnotTable, &whole, false)
            || CpIsWithinKnot(document, clicked, kKnotList, &whole, false))
            SelectCpsCore(document, pane, whole.firstCp, whole.limitCp, false, false);
    }
    KnotInfo list;
    // The range grows to cover both itself and the list found: a selection from 12 to 30 and a
    // list from 5 to 25 give 5 to 30.
    if (!IsInsertionPoint(selection) && _SelectStreamEdge(document, selection, &list))
        SelectCpsCore(document, pane, std::min(selection.firstCp, list.firstCp),
                      std::max(selection.limitCp, list.limitCp), false, false);
    // The brush comes after every adjustment, so it formats the final range.
    if (type == kSelectBrush)
        ApplyBrush(document, pane);
    // The state must not be used after this point. The host is notified even if the selection
    // ended up where it was.
    FreeTrackState(document);
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(document);
}
