/*
 * Puts a clip document into the selection of an editor's pane. The pasteboard is imported into
 * g_clipboardDoc, pasteInternal opens the change notices and hides the selection, and a Paste
 * object does the work. Its run() trims the source, asks whether the destination may take it, then
 * chooses between table cells, a block, matched style and plain replacement. The steps share
 * m_source and m_destination and rewrite both as they go, so their order matters. The document's
 * alreadySelected flag tells later steps that an earlier one has placed the selection.
 */
#include "LBPaneEditor.h"

#include "LBClipboard.h"
#include "LBDocument.h"

#include "BWAlertService.h"
#include "BWArray.h"
#include "BWArrayCP.h"
#include "bwLog.h"
#include "clip/smartPaste.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/deleteText.h"
#include "edit/editChange.h"
#include "edit/editRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "links/link.h"
#include "tables/table.h"
#include "tables/tablePaste.h"

#include <QMimeData>

#include <optional>

namespace {

constexpr uint32_t kLinkStyleId = 6;

// The first table knot that starts in [first, limit) of the document.
std::optional<DocRange> FirstTableIn(LumaretDoc *document, int32_t first, int32_t limit)
{
    // Moves on by one cp, not past the knot just seen, so a table nested in another knot such as a
    // list is found too.
    for (int32_t cp = NextKnotCp(document, first); cp != kNoCp && cp < limit; cp = NextKnotCp(document, cp + 1)) {
        KinkEntry kink;
        if (KinkEntryAtCp(document, cp, &kink) && kink.knotType == kKnotTable)
            return DocRange{document, cp, KnotLimitCp(document, cp)};
    }
    return std::nullopt;
}

// The column count of the table's row at the cp (its first row at its start kink).
int32_t ColumnCount(LumaretDoc *document, int32_t cp)
{
    KnotInfo row;
    FetchTable(document, cp, nullptr, &row, nullptr);
    return RowColumnCount(row);
}

// Why the clip may not go to the destination; none when it may.
std::optional<QString> RefusalReason(const DocRange &destination, const DocRange &source)
{
    // Runs against the untouched selection and clip. Both tests can apply to one destination, a
    // list inside a table for instance; the list's objection is then the one reported.
    LumaretDoc *document = destination.lumaretDoc;
    DocRange knot;
    if (CpInKnotOfType(document, destination.firstCp, kKnotList, &knot)) {
        QString reason;
        if (!IsLegalPasteForList(source, false, &reason))
            return reason;
    }
    if (CpInKnotOfType(document, destination.firstCp, kKnotTable, &knot)) {
        const std::optional<DocRange> table = FirstTableIn(source.lumaretDoc, source.firstCp, source.limitCp);
        if (table) {
            // Inside a table, a clip that holds a table must be exactly that table, with no text
            // before or after it.
            if (table->firstCp != source.firstCp || table->limitCp != source.limitCp)
                return QStringLiteral("a table plus other text");
            KnotInfo tableInfo;
            KnotInfo row;
            FetchTable(document, destination.firstCp, &tableInfo, &row, nullptr);
            // A negative index counts as column 0. Example: at column 2 of a 4-column row, a
            // 3-column clip needs 3 + 2 = 5 columns and is refused, while a 2-column clip needs 4
            // and passes.
            const int32_t column = std::max(0, IndexAndRangeForCell(&tableInfo, &row, destination.firstCp, -1, nullptr));
            if (ColumnCount(source.lumaretDoc, table->firstCp) + column > ColumnCount(document, destination.firstCp))
                return QStringLiteral("a table with more columns than will fit starting at this column");
        }
    }
    return std::nullopt;
}

// The reason is set into the middle of a sentence, so each one must be a noun phrase that can
// follow "contains". Without an alert service the refusal is silent.
void Refuse(const QString &reason)
{
    if (BWAlertService *alerts = BWAlertService::sharedService())
        alerts->giveAlertMessage(QStringLiteral("I can't paste there."),
                                 QStringLiteral("The source contains %1. You can't paste that there.").arg(reason));
}

bool AtParagraphStart(LumaretDoc *document, Pane *pane, int32_t cp)
{
    DocRange paragraph;
    FetchParaProps(document, pane, cp, &paragraph, nullptr);
    return paragraph.firstCp == cp;
}

// The clip's first paragraph ends inside the range.
bool BringsParagraphBreak(const DocRange &source)
{
    for (int32_t cp = source.firstCp; cp < source.limitCp; ++cp) {
        // U+2028 separates lines within a paragraph, so it doesn't count as a break here.
        if (EndsParagraph(CharacterAtCp(source.lumaretDoc, cp)) && CharacterAtCp(source.lumaretDoc, cp) != 0x2028)
            return true;
    }
    return false;
}

// The pasted picture at the cp takes the alignment and scale of the picture it replaced.
void KeepPictureSize(LumaretDoc *document, int32_t cp, const KinkEntry &replaced)
{
    // Changes a copy of the pasted entry and writes it back by index, so that everything but the
    // two copied fields stays as pasted.
    const uint32_t index = KinkIndexAtCp(document, cp);
    KinkEntry pasted;
    if (index == kNoIndex || !KinkEntryAtCp(document, cp, &pasted) || pasted.knotType != kKnotPicture) {
        BW_ASSERT_FAILED("Pasted picture not found");
        return;
    }
    pasted.extra = replaced.extra;
    pasted.half1 = replaced.half1;
    document->knots->replaceEntryAtIndex(index, &pasted);
}

// One paste into the selection of the editor's pane, between the document's
// change notices.
class Paste
{
public:
    // The selection is copied here, so moving the pane's selection during the paste doesn't shift
    // the destination. Members initialize in declaration order: m_document has to stay declared
    // ahead of m_lineEditor, which reads it.
    Paste(const LBPaneEditor &target, LumaretDoc *clip, bool matchStyle)
        : m_document(target.lumaretDoc()), m_pane(target.pane()), m_matchStyle(matchStyle),
          m_undo(!target.document().suppressUndo()), m_lineEditor(m_document->lineEditor != 0)
    {
        const SelectState &selection = m_pane->selectState;
        m_destination = {m_document, selection.firstCp, selection.limitCp};
        m_source = ClipBody(clip);
    }

    // Answers whether the paste was carried out; an empty source, a refusal or a failed edit gives
    // false.
    bool run();

private:
    // None is running text. Whole sets down a clip's table or list as a block of its own. IntoList
    // drops the clip list's outer kinks and adds its paragraphs to a list already in the document.
    enum class Block { None, Whole, IntoList };

    bool pasteTables(bool *done);
    Block listBlock();
    bool replace();
    bool pasteBlock(Block block);
    bool pasteMatchingStyle();
    bool pastePlain();
    void dropKnots();
    bool finish(bool replaced, Block block);

    LumaretDoc *m_document;
    Pane *m_pane;
    bool m_matchStyle;
    bool m_undo;
    bool m_lineEditor;
    DocRange m_destination{};
    DocRange m_source{};
    // Where the caret goes after the paste; kNoCp until replace() succeeds.
    int32_t m_postReplaceCp = kNoCp;
};

bool Paste::run()
{
    // Every paste answers for itself, also one that ends early.
    g_smartPasteCount = 0;
    // A line editor takes the clip up to its first paragraph end. A clip that begins with one is
    // left empty and ends the paste at the test below.
    LumaretDoc *clip = m_source.lumaretDoc;
    if (m_lineEditor) {
        for (int32_t cp = m_source.firstCp; cp < m_source.limitCp; ++cp) {
            if (EndsParagraph(CharacterAtCp(clip, cp))) {
                m_source.limitCp = cp;
                break;
            }
        }
    }
    if (m_source.limitCp <= m_source.firstCp)
        return false;
    // Asked before the first edit, so a refusal leaves the text as it was.
    if (const std::optional<QString> reason = RefusalReason(m_destination, m_source)) {
        Refuse(*reason);
        return false;
    }
    AdjustRangeForPaste(&m_destination, m_pane);
    // Needed when the paste will split a paragraph: it starts in the middle of one and the clip
    // brings a break.
    if (!AtParagraphStart(m_document, m_pane, m_destination.firstCp) && BringsParagraphBreak(m_source))
        FollowEdit(RelayChange(m_destination, true));

    // Two answers come back: done says whether to stop here, the return value whether the tables
    // went in. False without done means the paste goes on by another route.
    bool done = false;
    const bool tablesPasted = pasteTables(&done);
    if (done)
        return tablesPasted;
    // Tested again because pasteTables moves the source's start forward in a line editor.
    if (m_source.limitCp <= m_source.firstCp)
        return false;
    DocRange clipTable;
    const bool tableBlock = !m_lineEditor && CpInKnotOfType(clip, m_source.firstCp, kKnotTable, &clipTable);
    const Block block = tableBlock ? Block::Whole : listBlock();
    // listBlock can use up the source as well: a clip list at 10 to 12 without its outer kinks is
    // 11 to 11, which is empty.
    if (m_source.limitCp <= m_source.firstCp)
        return false;

    // Opens the undo record that finish() commits, so every path from here has to reach finish().
    // Table pastes have returned by now; they hand m_undo to _PasteTable instead.
    if (m_undo)
        SetUndoForRange(m_destination, m_pane, kUndoReplaceRange, kUndoNamePaste);
    const bool noPictures = !m_document->pictureInfos || m_document->pictureInfos->count() == 0;
    // Holds for the replacement alone and is cleared again before returning.
    m_document->noTargetPics = noPictures;
    bool replaced;
    // Blocks come first, so matchStyle has no effect on a table or list pasted as one.
    if (block != Block::None)
        replaced = pasteBlock(block);
    else if (m_matchStyle)
        replaced = pasteMatchingStyle();
    else
        replaced = pastePlain();
    const bool answer = finish(replaced, block);
    m_document->noTargetPics = 0;
    return answer;
}

// Tables of the clip into tables of the document; done when the paste ends here.
bool Paste::pasteTables(bool *done)
{
    LumaretDoc *clip = m_source.lumaretDoc;
    DocRange clipTable;
    if (!CpInKnotOfType(clip, m_source.firstCp, kKnotTable, &clipTable))
        return false;
    if (m_lineEditor) {
        // Skips the table's start and that of its first row, so a table at 10 is read from 12. The
        // kinks further on go in with the text and are removed by dropKnots.
        m_source.firstCp = clipTable.firstCp + 2;
        return false;
    }
    DocRange table;
    // A selection that starts in the table but runs past its end doesn't count as being in it.
    const bool intoTable = CpInKnotOfType(m_document, m_destination.firstCp, kKnotTable, &table)
                           && m_destination.limitCp <= table.limitCp;
    DocRange before;
    // A caret right behind a table adds the clip's rows to that table, provided the clip ends with
    // its own table and the column counts agree.
    const bool appendRows = !intoTable && m_destination.firstCp == m_destination.limitCp
                            && CpInKnotOfType(m_document, m_destination.firstCp - 1, kKnotTable, &before)
                            && m_source.limitCp == clipTable.limitCp
                            && ColumnCount(clip, clipTable.firstCp) == ColumnCount(m_document, before.firstCp);
    if (!intoTable && !appendRows)
        return false;
    // Aims just inside the table's closing kink: for a table at 20 to 50 with the caret at 50, the
    // rows go in at 49.
    if (appendRows)
        m_destination = {m_document, before.limitCp - 1, before.limitCp - 1};
    *done = true;
    // With done already set, a failure here ends the paste and doesn't fall through to the text
    // routes.
    EditChange report;
    if (!_PasteTable(&m_destination, m_pane, m_source, m_undo, &report))
        return false;
    if (!m_document->alreadySelected) {
        const int32_t at = report.postReplaceCp != kNoCp ? report.postReplaceCp : m_destination.limitCp;
        SelectCpsCore(m_document, m_pane, at, at, true, false);
    }
    return true;
}

// A list of the clip pasted as a block: whole, or its paragraphs into a list
// of the document.
Paste::Block Paste::listBlock()
{
    LumaretDoc *clip = m_source.lumaretDoc;
    DocRange clipList;
    if (!CpInKnotOfType(clip, m_source.firstCp, kKnotList, &clipList))
        return Block::None;
    if (m_lineEditor) {
        // Leaves out the list's opening kink, so the line editor goes on with the list's text.
        m_source.firstCp = clipList.firstCp + 1;
        return Block::None;
    }
    DocRange list;
    // The second test catches a caret directly behind a list, which joins that list too. For a
    // list at 20 to 50 and a caret at 50, cp 49 is inside, and the destination moves to 49, ahead
    // of the closing kink.
    if (CpInKnotOfType(m_document, m_destination.firstCp, kKnotList, &list)
        || (CpInKnotOfType(m_document, m_destination.firstCp - 1, kKnotList, &list) && m_destination.firstCp > 0)) {
        if (list.limitCp <= m_destination.firstCp)
            m_destination = {m_document, list.limitCp - 1, list.limitCp - 1};
        // Takes the outer kinks off, since the document's list supplies its own: a clip list at 5
        // to 25 is pasted as 6 to 24.
        ++m_source.firstCp;
        --m_source.limitCp;
        return Block::IntoList;
    }
    return Block::Whole;
}

// The last step of each text route. ReplaceRangeCore gets m_destination by address, and callers
// read its limit afterwards as the end of the new text.
bool Paste::replace()
{
    EditChange report;
    if (!ReplaceRangeCore(&m_destination, m_pane, &m_source, nullptr, 0,
                          false, &report))
        return false;
    m_postReplaceCp = report.postReplaceCp != kNoCp ? report.postReplaceCp : m_destination.limitCp;
    return true;
}

bool Paste::pasteBlock(Block block)
{
    // Keeps the last cp of the user's text out of the deletion: with a userLength of 100, a
    // selection of 40 to 100 is cut to 40 to 99.
    m_destination.limitCp = std::min(m_destination.limitCp, m_document->userLength - 1);
    if (m_destination.limitCp > m_destination.firstCp
        && !DeleteTextInRange(&m_destination, m_pane))
        return false;
    m_destination.limitCp = m_destination.firstCp;
    const int32_t start = m_destination.firstCp;
    bool insertedMark = false;
    DocRange paragraph;
    FetchParaProps(m_document, m_pane, start, &paragraph, nullptr);
    // Only the paragraph's leading kink lies before the start, so a paste into a list needs no
    // break there.
    const bool afterLeadingKink = block == Block::IntoList && start == paragraph.firstCp + 1;
    // A block has to begin its own paragraph. In the middle of one, a break goes in first and the
    // paste moves behind it.
    if (start != paragraph.firstCp && !afterLeadingKink) {
        const char16_t mark = u'\n';
        if (!ReplaceRangeCore(&m_destination, m_pane, nullptr, &mark, 1,
                              false))
            return false;
        m_destination.firstCp = m_destination.limitCp;
        insertedMark = true;
    }
    const int32_t pasteStart = m_destination.firstCp;
    const int32_t length = m_source.limitCp - m_source.firstCp;
    if (!replace())
        return false;
    // Selects the pasted paragraphs and sets the flag, so finish() leaves this selection alone.
    if (block == Block::IntoList) {
        SelectCpsCore(m_document, m_pane, pasteStart, pasteStart + length, true, false);
        m_document->alreadySelected = 1;
    }
    // Takes the inserted break back into the range, so that the undo record covers it. Example: a
    // paste at 30 puts the break there and the block at 31; the range then starts at 30 again.
    m_destination.firstCp = insertedMark ? pasteStart - 1 : pasteStart;
    return true;
}

bool Paste::pasteMatchingStyle()
{
    const bool range = m_destination.limitCp > m_destination.firstCp;
    ++g_suppressSelectScroll;
    // For a range the caret goes one cp in, so the formatting is read from the selected text and
    // not from what precedes it: 10 to 15 is read at 11. All of it has to be collected now, before
    // the replacement removes that text.
    const int32_t at = std::min(m_destination.firstCp + (range ? 1 : 0), m_document->userLength - 1);
    SelectCpsCore(m_document, m_pane, at, at, false, false);
    --g_suppressSelectScroll;
    SetInsertionPropsFromText(m_document, m_pane);
    PropertyRecord character{};
    character.propType = kPropChar;
    character.tableIndex = kNoPropertyIndex;
    character.props.charProps = m_pane->selectState.charProps;
    PropertyRecord paragraph;
    // Paragraph formatting comes from the paragraph in which the destination ends, not the one in
    // which it starts.
    FetchParaProps(m_document, m_pane, m_destination.limitCp, nullptr, &paragraph);
    LumaretDoc *clip = m_source.lumaretDoc;
    // A picture that replaces a picture keeps the size of the one it replaces.
    std::optional<KinkEntry> replacedPicture;
    // Copied before the replacement, which takes the old picture's entry away.
    KinkEntry kink;
    if (IsSinglePicture(m_document, m_destination) && IsSinglePicture(clip, m_source)
        && KinkEntryAtCp(m_document, m_destination.firstCp, &kink))
        replacedPicture = kink;

    // Gets both ranges by address and may move them, so the single-picture tests have to come
    // first.
    _AdjustRangeForSmartPaste(&m_destination, m_pane, &m_source);
    if (!replace())
        return false;
    if (replacedPicture && replacedPicture->value != kNoIndex)
        KeepPictureSize(m_document, m_destination.firstCp, *replacedPicture);
    // A clip that is nothing but a link takes the document's link style, keeping the surrounding
    // text's fontIndex and quarto. Without such a style it is formatted like other text.
    const uint32_t linkStyle = StyleIndexForStyleId(m_document, kLinkStyleId, false);
    if (DocContainsOnlyLink(clip, nullptr) && linkStyle != kNoIndex) {
        const PropertyRecord style = StoredRecordAt(m_document, StyleEntryAt(m_document, linkStyle).firstFormatting);
        const CharProperties kept = character.props.charProps;
        character.props.charProps = style.props.charProps;
        character.props.charProps.fontIndex = kept.fontIndex;
        character.props.charProps.quarto = kept.quarto;
    }
    // Each call gets a fresh copy, because finish() still needs m_destination as the replacement
    // left it.
    DocRange pasted = m_destination;
    ApplyPropsToRange(&pasted, m_pane, character);
    pasted = m_destination;
    ApplyPropsToRange(&pasted, m_pane, paragraph);
    return true;
}

bool Paste::pastePlain()
{
    // A column selection covers separate cells, so their text is deleted first and smart paste is
    // passed over.
    if (IsColumnSelection(m_pane->selectState)) {
        if (!DeleteColumnText(m_document, m_pane, &m_destination))
            return false;
    } else {
        _AdjustRangeForSmartPaste(&m_destination, m_pane, &m_source);
    }
    return replace();
}

// A line editor keeps no knots: each in the pasted text goes with its text.
void Paste::dropKnots()
{
    // Each deletion shifts the cps behind it, so the search restarts at the range's start and the
    // limit shrinks by the knot's length. Example: in 10 to 30, removing a knot at 14 to 20 leaves
    // 10 to 24. A failed fetch or deletion has to break out, or the same knot would be found
    // forever.
    for (int32_t cp = NextKnotCp(m_document, m_destination.firstCp);
         cp != kNoCp && cp < m_destination.limitCp; cp = NextKnotCp(m_document, m_destination.firstCp)) {
        KnotInfo knot;
        if (!FetchKnot(m_document, cp, &knot, kKnotAny))
            break;
        DocRange whole{m_document, knot.firstCp, knot.limitCp};
        const int32_t length = whole.limitCp - whole.firstCp;
        if (!DeleteTextInRange(&whole, m_pane))
            break;
        m_destination.limitCp -= length;
    }
}

bool Paste::finish(bool replaced, Block block)
{
    // The undo record opened in run() is closed on failure too, with no range.
    if (!replaced) {
        if (m_undo)
            CommitUndoForRange(nullptr);
        return false;
    }
    // The caret goes to the range's end, not to m_postReplaceCp, which was noted before the knots
    // were dropped.
    if (m_lineEditor) {
        dropKnots();
        SelectCpsCore(m_document, m_pane, m_destination.limitCp, m_destination.limitCp, true, false);
    } else if (!m_document->alreadySelected) {
        const int32_t at = m_postReplaceCp != kNoCp ? m_postReplaceCp : m_destination.limitCp;
        SelectCpsCore(m_document, m_pane, at, at, true, false);
        // Reached for Whole alone, since IntoList has set the flag already.
        if (block != Block::None)
            m_document->alreadySelected = 1;
    }
    // Comes last, when the range has its final extent.
    if (m_undo)
        CommitUndoForRange(&m_destination);
    return true;
}

} // namespace

bool LBPaneEditor::pasteInternal(LumaretDoc *clip, bool matchStyle)
{
    // Checked before the first notice, so that each documentWillChange is matched by a
    // documentDidChange.
    if (!clip || m_document.isLocked())
        return false;
    m_document.documentWillChange();
    TurnOffSel(m_lumaretDoc, m_pane);
    // Has to be cleared before the paste runs, or a value left from earlier would keep the caret
    // from being placed.
    m_lumaretDoc->alreadySelected = 0;
    const bool pasted = Paste(*this, clip, matchStyle).run();
    m_document.documentDidChange();
    return pasted;
}

void LBPaneEditor::paste(LumaretPasteboard *pasteboard, bool matchStyle)
{
    if (m_document.isLocked())
        return;
    // A paste from a private pasteboard leaves the engine's clipboard as it was.
    const bool setAside = pasteboard && pasteboard != g_generalPasteboard;
    // Detaches the engine's clipboard document while the private one is imported and destroyed;
    // otherwise the cleanup below could destroy the wrong one. A null pasteboard is handled like
    // the general one, and its imported document stays in g_clipboardDoc.
    LumaretDoc *kept = nullptr;
    if (setAside) {
        kept = g_clipboardDoc;
        g_clipboardDoc = nullptr;
    }
    if (ImportClipboard(pasteboard))
        pasteInternal(g_clipboardDoc, matchStyle);
    if (setAside) {
        DestroyDocument(g_clipboardDoc);
        g_clipboardDoc = kept;
    }
}
