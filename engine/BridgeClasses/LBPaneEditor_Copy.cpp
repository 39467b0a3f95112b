/*
 * Copies a pane's selection into a new global clip document, and cuts by copying first and
 * deleting after. copySelection takes one of three routes into the clip's body: a single picture,
 * a block of table columns, or text, where text may bring along pieces of tables or a list's
 * formatting. It then marks the clip with its kind and stores the flavours made from it.
 * copyToPasteboard runs the same copy for another pasteboard by setting the shared clipboard
 * globals aside for the length of the call.
 */
#include "LBPaneEditor.h"

#include "LBClipboard.h"
#include "LBDocument.h"

#include "BWArray.h"
#include "clip/clipDocument.h"
#include "clip/copyColumns.h"
#include "document/textFetch.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "formatting/brush.h"
#include "host/engineState.h"
#include "host/pasteboard.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "knots/knotEdit.h"
#include "lists/list.h"
#include "lists/listEdit.h"
#include "panes/select.h"
#include "tables/table.h"
#include "tables/tablePiece.h"

#include <algorithm>

namespace {

// Copies the source range to the clip's insertion point, which moves past the copy.
bool AppendText(DocRange *at, const DocRange &source)
{
    if (source.firstCp >= source.limitCp)
        return true;
    // The replace works on a copy of the range, so a refused one leaves *at as it was. After a
    // good one both ends of *at stand behind the new text, ready for the next append.
    DocRange destination = *at;
    if (!ReplaceRangeCore(&destination, ViewlessPane(destination.lumaretDoc), &source, nullptr, 0, false))
        return false;
    at->firstCp = at->limitCp = destination.limitCp;
    return true;
}

// A list range that starts at a paragraph start (or just after the list's
// start kink) and ends at a paragraph end (or at the list's end kink).
bool CoversWholeListParagraphs(LumaretDoc *document, const DocRange &range, const DocRange &list)
{
    // Kinks take one position each: in a list at 10 to 30 the text runs from 11 to 29, and a range
    // with exactly those ends passes without a look at the characters around it.
    const bool starts = range.firstCp == list.firstCp + 1 || EndsParagraph(CharacterAtCp(document, range.firstCp - 1));
    const bool ends = range.limitCp == list.limitCp - 1 || EndsParagraph(CharacterAtCp(document, range.limitCp - 1));
    return starts && ends;
}

// Tables: a piece of each table an end lies in, and the text between them.
bool CopyTablePieces(const DocRange &range, bool startInTable, const DocRange &startTable, bool endInTable,
                     const DocRange &endTable, DocRange *at)
{
    LumaretDoc *document = range.lumaretDoc;
    Pane *pane = ViewlessPane(at->lumaretDoc);
    // Both ends in one table: a single piece holds the whole range, and there is no text between.
    if (startInTable && endInTable && startTable.firstCp == endTable.firstCp)
        return _CopyTablePiece(at, pane, range);
    // The parts go in document order. For a range 5 to 50 with tables at 0 to 20 and 40 to 60,
    // they are 5 to 20, 20 to 40 and 40 to 50.
    int32_t middleFirst = range.firstCp;
    int32_t middleLimit = range.limitCp;
    if (startInTable) {
        if (!_CopyTablePiece(at, pane, {document, range.firstCp, startTable.limitCp}))
            return false;
        middleFirst = startTable.limitCp;
    }
    if (endInTable)
        middleLimit = endTable.firstCp;
    // When the two tables touch, the middle is empty, and AppendText accepts that as done.
    if (!AppendText(at, {document, middleFirst, std::max(middleFirst, middleLimit)}))
        return false;
    return !endInTable || _CopyTablePiece(at, pane, {document, endTable.firstCp, range.limitCp});
}

// Copies a text range into the clip document's body.
bool CopyTextIntoClip(const DocRange &range, LumaretDoc *clip)
{
    LumaretDoc *document = range.lumaretDoc;
    DocRange at = ClipBody(clip);
    DocRange startTable;
    DocRange endTable;
    const bool startInTable = CpInKnotOfType(document, range.firstCp, kKnotTable, &startTable);
    // The limit is exclusive, so the last position inside the range is the one looked up.
    bool endInTable = CpInKnotOfType(document, range.limitCp - 1, kKnotTable, &endTable);
    // A range that stays inside the start table counts as ending there too, whatever the lookup at
    // its end found; CopyTablePieces then takes its one-piece path.
    if (startInTable && range.limitCp <= startTable.limitCp) {
        endTable = startTable;
        endInTable = true;
    }
    if (startInTable || endInTable)
        return CopyTablePieces(range, startInTable, startTable, endInTable, endTable, &at);

    DocRange list;
    // Only a range inside the list's text comes here. One that starts on the list's start kink, or
    // runs past the list's end, goes to the plain append below.
    if (CpInKnotOfType(document, range.firstCp, kKnotList, &list) && range.firstCp != list.firstCp
        && range.limitCp <= list.limitCp) {
        if (!AppendText(&at, range))
            return false;
        if (CoversWholeListParagraphs(document, range, list)) {
            // The clip becomes a list of the same kind, so that a paste brings it along.
            KnotInfo knot;
            PropertyRecord properties;
            // Without list properties the text is still in the clip, and the copy counts as done,
            // only not as a list.
            if (FetchList(document, range.firstCp, &knot, &properties)) {
                // The body is asked for again because the append has moved the insertion point to
                // the end of the text; the list must go around all of it.
                const DocRange body = ClipBody(clip);
                SelectCpsCore(clip, ViewlessPane(clip), body.firstCp, body.limitCp, false, false);
                InsertList(clip, ViewlessPane(clip), &properties, false, false, false);
            }
        }
        return true;
    }
    return AppendText(&at, range);
}

bool CopyPictureIntoClip(const DocRange &range, LumaretDoc *clip)
{
    DocRange at = ClipBody(clip);
    // A replace that went through is not enough: the clip must also hold a picture record, or the
    // caller would mark it as a picture without having one.
    return ReplaceRangeCore(&at, ViewlessPane(at.lumaretDoc), &range, nullptr, 0, false) && clip->pictureInfos
           && clip->pictureInfos->count() > 0;
}

} // namespace

// Returns false for an empty selection and for any step that is refused. Each of those exits comes
// before the flavours are stored, so the pasteboard side is reached only with a finished clip.
bool LBPaneEditor::copySelection()
{
    ClearBrush();
    DocRange body;
    if (!NewGlobalClipDocument(&body))
        return false;
    LumaretDoc *clip = g_clipboardDoc;
    const SelectState &selection = m_pane->selectState;
    ViewlessPane(clip)->selectState.units = selection.units;

    DocRange range{m_lumaretDoc, selection.firstCp, selection.limitCp};
    if (IsSinglePicture(m_lumaretDoc, range)) {
        if (!CopyPictureIntoClip(range, clip))
            return false;
        clip->clipContents = kClipPicture;
    } else {
        // The expanded range only tells whether the start cuts into a knot. The copy itself is not
        // widened; its start moves to a visible position instead, and if that reaches the limit
        // nothing is left to copy.
        DocRange expanded = range;
        if (expanded.firstCp < expanded.limitCp)
            ExpandRangeForKnots(&expanded);
        if (expanded.firstCp < range.firstCp)
            range.firstCp = _VisibleCpCore(m_lumaretDoc, m_pane, range.firstCp, true, false);
        if (range.firstCp >= range.limitCp)
            return false;
        if (IsColumnSelection(selection)) {
            KnotInfo table;
            FetchTable(m_lumaretDoc, range.firstCp, &table, nullptr, nullptr);
            DocRange at = ClipBody(clip);
            if (!CopyTableColumns(&at, ViewlessPane(clip), table, int32_t(selection.firstColumnIndex),
                                  int32_t(selection.limitColumnIndex)))
                return false;
        } else if (!CopyTextIntoClip(range, clip)) {
            return false;
        }
        clip->clipContents = kClipText;
    }
    StoreClipFlavours(clip);
    // The counter follows the general pasteboard only, and is read after the flavours are stored.
    // A copy made for another pasteboard leaves it alone.
    if (!g_copyPasteboard && g_generalPasteboard)
        g_clipboardCounter = g_generalPasteboard->changeCount();
    return true;
}

LumaretDocPtr LBPaneEditor::copyToPasteboard(LumaretPasteboard *pasteboard)
{
    // The current clip is put aside and the global cleared, so that copySelection builds a new
    // document and does not touch the kept one.
    LumaretDoc *kept = g_clipboardDoc;
    const int32_t keptCounter = g_clipboardCounter;
    g_clipboardDoc = nullptr;
    g_copyPasteboard = pasteboard;
    const bool copied = copySelection();
    g_copyPasteboard = nullptr;
    // The new clip gets its owner before the global goes back to the kept one. If the copy failed,
    // this owner also disposes of a half-made clip on return.
    LumaretDocPtr made(g_clipboardDoc);
    g_clipboardDoc = kept;
    g_clipboardCounter = keptCounter;
    if (!copied)
        return nullptr;
    return made;
}

void LBPaneEditor::cut()
{
    // The text is deleted only once it is in the clip, so a failed copy loses nothing.
    if (copySelection())
        deleteNamed(false, false, false, kUndoNameCut);
}
