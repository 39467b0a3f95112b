/*
 * Carries out typing commands on a pane: inserting and deleting text, Return and Tab inside lists
 * and tables, and changes of case and baseline. insert cuts its text into paragraph pieces, but
 * first lets insertOrChangeLevel deal with a lone typed Return. The Tab commands try table or list
 * moves before they fall back on insert. Edits run between documentWillChange and
 * documentDidChange, so an early exit between the two must still send the second; the pairs nest
 * when a Tab command calls insert.
 */
#include "LBPaneEditor.h"

#include "LBDocument.h"
#include "LBTextServices.h"

#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "bwCharacters.h"
#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/changeCase.h"
#include "edit/deferDisplay.h"
#include "edit/deleteText.h"
#include "edit/editChange.h"
#include "edit/examineCase.h"
#include "edit/insertText.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "layout/draftLayout.h"
#include "lists/listEdit.h"
#include "panes/display.h"
#include "panes/select.h"
#include "edit/selectionEnum.h"
#include "panes/selectionShow.h"
#include "formatting/brush.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "styles/styleApply.h"
#include "tables/table.h"
#include "tables/tableColumns.h"
#include "tables/tableEdit.h"
#include "panes/tableMoves.h"
#include "text/typingHistory.h"
#include "text/words.h"

#include <QCoreApplication>
#include <QFont>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

const QString kTabFromTitleNotification = QStringLiteral("lmb.tabFromTitle");

namespace {

constexpr char16_t kParagraphMark = u'\n';

// Scrolls the pane so that the caret shows, unless edits are told not to; a
// pane without a view has nothing to scroll.
void ScrollCaretIntoView(LumaretDoc *document, Pane *pane)
{
    if (!g_suppressSelectScroll && pane && pane->hostView)
        EnsureSelVisible(document, pane);
}

// The units of a piece as they go in: with checkControl, control characters
// (form feed and vertical tab among them) become spaces; white space stays.
void CleanControls(std::vector<char16_t> *units)
{
    for (char16_t &unit : *units) {
        if (unit == 0x000B || unit == 0x000C || TypeOfChar(unit) == kCharControl)
            unit = u' ';
    }
}

// The range a Change Case examines: the pane's selection, cut at the first
// sentence end more than 20 positions in; a cell block's first cell.
DocRange CaseExaminationRange(LumaretDoc *document, Pane *pane)
{
    const SelectState &selection = pane->selectState;
    DocRange range{document, selection.firstCp, selection.limitCp};
    if (IsColumnSelection(selection)) {
        SelectionEnum walk;
        InitSelectionEnum(document, pane, &walk, true);
        if (NextSelectionRange(&walk))
            range = walk.range;
        return range;
    }
    int32_t limit = range.firstCp;
    // For a selection from 100 to 400 with sentence ends at 110 and 125, the limit moves to 110,
    // which is not past 120, then to 125, and the range becomes 100 to 125. An empty selection
    // skips the loop and stays empty.
    while (limit <= range.firstCp + 20 && limit < range.limitCp) {
        const int32_t next = SentenceLimit(document, pane, limit);
        // Moves on by at least one position, so a sentence limit that does not advance cannot hold
        // the loop.
        limit = next > limit ? next : limit + 1;
    }
    range.limitCp = std::min(range.limitCp, std::max(limit, range.firstCp));
    return range;
}

} // namespace

// Returns true when the text went in and also when a Return was used up by a list or table. It
// returns false for a locked document, empty text, a failed buffer allocation or a piece that
// could not be inserted; pieces inserted before the failure are not taken back here.
bool LBPaneEditor::insert(const QString &text, bool typed, bool checkControl)
{
    if (m_document.isLocked())
        return false;
    m_document.documentWillChange();
    if (text.isEmpty()) {
        m_document.documentDidChange();
        return false;
    }
    std::vector<char16_t> buffer;
    try {
        buffer.assign(reinterpret_cast<const char16_t *>(text.utf16()),
                      reinterpret_cast<const char16_t *>(text.utf16()) + text.size());
    } catch (const std::bad_alloc &) {
        m_document.documentDidChange();
        return false;
    }

    // Return in a list or table may change the list's level or end it instead.
    int32_t backup = 0;
    const SelectState &selection = m_pane->selectState;
    if (typed && buffer.size() == 1 && (buffer[0] == kParagraphMark || buffer[0] == kLineSeparator)
        && !IsSelectionPicture(m_lumaretDoc, m_pane, nullptr) && !IsColumnSelection(selection)) {
        DocRange knot{m_lumaretDoc, selection.firstCp, selection.firstCp};
        uint32_t knotType = kKnotList;
        // The list is tried first, so where the caret is in both a list and a table the list
        // decides. kKnotAny stands for neither and skips the special handling.
        if (!CpIsWithinKnot(m_lumaretDoc, selection.firstCp, kKnotList, &knot, false)) {
            knotType = kKnotTable;
            if (!CpIsWithinKnot(m_lumaretDoc, selection.firstCp, kKnotTable, &knot, false))
                knotType = kKnotAny;
        }
        if (knotType != kKnotAny) {
            // A nonzero backup asks for a real paragraph to restyle further down, so a typed line
            // separator is turned into a paragraph mark.
            const bool goOn = insertOrChangeLevel(knot, knotType, &backup);
            if (backup != 0)
                buffer[0] = kParagraphMark;
            if (!goOn) {
                m_document.documentDidChange();
                return true;
            }
        }
    }

    // Display is deferred only after the early returns above, so no exit leaves it deferred; a
    // failed piece breaks out of the loop and still reaches UndeferDisplay.
    DeferDisplay();
    int32_t descriptor = m_document.suppressUndo() ? 0 : typed ? kUndoNameTyping : kUndoNamePaste;
    bool inserted = false;
    // Pieces end after each paragraph mark; a carriage return (and the line
    // feed of a CR LF pair) becomes one paragraph mark.
    for (size_t start = 0; start < buffer.size();) {
        std::vector<char16_t> piece;
        size_t next = start;
        // The text "a\r\nb\nc" yields three pieces: "a\n", "b\n" and "c". A line feed is swallowed
        // only directly after a carriage return, so two line feeds in a row still make two
        // paragraphs.
        while (next < buffer.size()) {
            const char16_t unit = buffer[next++];
            if (unit == u'\r') {
                piece.push_back(kParagraphMark);
                if (next < buffer.size() && buffer[next] == kParagraphMark)
                    ++next;
                break;
            }
            piece.push_back(unit);
            if (unit == kParagraphMark)
                break;
        }
        start = next;
        // Cleaning follows the split, when carriage returns have already become paragraph marks
        // and cannot be taken for control characters.
        if (checkControl)
            CleanControls(&piece);
        inserted = InsertTextOverSel(m_lumaretDoc, m_pane, piece.data(), int32_t(piece.size()),
                                     descriptor, typed);
        // Only the first piece carries the undo name; the others pass 0, the value also used while
        // undo is suppressed.
        descriptor = 0;
        if (!inserted)
            break;
    }
    // Steps the caret back by the count that insertOrChangeLevel asked for, but never below the
    // document's start, and gives the paragraph found there style 0. The insertion properties are
    // read last so that they come from the restyled text.
    if (inserted && backup != 0) {
        // The new paragraph before the list becomes plain text again.
        const int32_t caret = std::max(m_pane->selectState.firstCp - backup, 0);
        SelectCpsCore(m_lumaretDoc, m_pane, caret, caret, false, false);
        RestartTypingHistory();
        DocRange paragraph{m_lumaretDoc, caret, caret};
        FetchParaProps(m_lumaretDoc, m_pane, caret, &paragraph, nullptr);
        ApplyParaStyle(paragraph, m_pane, 0);
        SetInsertionPropsFromText(m_lumaretDoc, m_pane);
    }
    UndeferDisplay(2);
    ScrollCaretIntoView(m_lumaretDoc, m_pane);
    m_document.documentDidChange();
    return inserted;
}

// Decides what a Return does in a list or table. True tells insert to go on and put the mark in,
// false that the key has been dealt with here. A nonzero backup tells insert how far to step back
// afterwards to find the paragraph it must make plain.
bool LBPaneEditor::insertOrChangeLevel(const DocRange &knotRange, uint32_t knotType, int32_t *backup)
{
    *backup = 0;
    SelectState &selection = m_pane->selectState;
    const int32_t caret = selection.firstCp;
    const int32_t firstVisible = std::min(knotRange.firstCp + 1, knotRange.limitCp);
    // Applies only to a bare caret at the first position inside the knot. With Alt held, a table
    // gets a delimiter and the key is used up, while for a list the caret moves in front of it and
    // the Return goes on from there.
    if (caret == firstVisible && caret == selection.limitCp) {
        LBTextServices *services = CurrentLBTextServices();
        if (services && (services->keyModifiers() & Qt::AltModifier)) {
            if (knotType != kKnotList) {
                AddTableDelimiter(m_lumaretDoc, m_pane, false);
                return false;
            }
            SelectCpsCore(m_lumaretDoc, m_pane, knotRange.firstCp, knotRange.firstCp, false, false);
            RestartTypingHistory();
            *backup = 2;
            return true;
        }
    }
    // From here on only a bare caret in a list matters; tables and ranges take an ordinary Return.
    if (knotType != kKnotList || selection.limitCp != caret)
        return true;
    DocRange paragraph;
    PropertyRecord record;
    FetchParaProps(m_lumaretDoc, m_pane, caret, &paragraph, &record);
    // The list's first paragraph begins with the list's start kink.
    const int32_t paragraphFirst = std::max(paragraph.firstCp, knotRange.firstCp + 1);
    // Continues only for an empty item, one that holds nothing but its mark. In a list starting at
    // 50 the first item's text starts at 51, so a paragraph limit of 52 leaves a length of 1.
    if (paragraphFirst != caret || paragraph.limitCp - paragraphFirst != 1)
        return true;
    const uint32_t styleId = StyleEntryAt(m_lumaretDoc, record.props.paraProps.styleIndex).styleId;
    // An empty item in one of the later list styles changes its level wherever it stands in the
    // list. The first list style is tested only at the end, after the cases for the last item.
    if (styleId > kFirstListStyleId && styleId <= kLastListStyleId) {
        ChangeListIndent(m_lumaretDoc, m_pane, false);
        return false;
    }
    const int32_t listTextFirst = knotRange.firstCp + 1;
    const int32_t listTextLimit = knotRange.limitCp - 1;
    const bool last = paragraph.limitCp == listTextLimit;
    // The list's only item is empty, so the whole list is selected for the Return to replace. A
    // list from 50 to 53 becomes one mark at 50 with the caret at 51, and a backup of 1 leads
    // insert back to 50.
    if (last && paragraphFirst == listTextFirst) {
        SelectCpsCore(m_lumaretDoc, m_pane, knotRange.firstCp, knotRange.limitCp, false, false);
        RestartTypingHistory();
        *backup = 1;
        return true;
    }
    if (last) {
        // The empty last item ends the list: its paragraph moves out after it.
        DocRange range{m_lumaretDoc, paragraphFirst, knotRange.limitCp};
        // The undo range is opened before the text changes, and its limit is corrected at the end,
        // before it is committed.
        SetUndoForRange(range, m_pane, kUndoReplaceRange, kUndoNameTyping);
        DocRange after{m_lumaretDoc, knotRange.limitCp, knotRange.limitCp};
        const char16_t mark = kParagraphMark;
        // The new mark goes in after the list before the empty item is deleted, so the positions
        // fetched earlier still hold for the deletion.
        bool done = InsertNewText(&after, m_pane, &mark, 1, selection.charProps, 0, false);
        DocRange empty{m_lumaretDoc, paragraphFirst, paragraph.limitCp};
        if (done) {
            SelectCpsCore(m_lumaretDoc, m_pane, empty.firstCp, empty.limitCp, false, false);
            done = DeleteText(m_lumaretDoc, m_pane, true, false, 0);
        }
        // Deleting the item's mark moves the list's end back by one. With a list ending at 60 and
        // an empty item from 58 to 59, the caret goes to 59, where the new mark now stands, and
        // the undo range becomes 58 to 60. If the insertion or the deletion failed, nothing is
        // subtracted.
        const int32_t afterList = knotRange.limitCp - (done ? 1 : 0);
        SelectCpsCore(m_lumaretDoc, m_pane, afterList, afterList, true, false);
        RestartTypingHistory();
        range.limitCp = afterList + 1;
        CommitUndoForRange(&range);
        return false;
    }
    if (styleId == kFirstListStyleId) {
        ChangeListIndent(m_lumaretDoc, m_pane, false);
        return false;
    }
    return true;
}

// Only chooses the undo name. A forward deletion keeps its own name even when the structure is
// preserved.
bool LBPaneEditor::deleteForward(bool forward, bool byWord, bool preserveStructure)
{
    const int32_t descriptor = forward              ? kUndoNameDeleteForward
                               : preserveStructure ? kUndoNameDelete
                                                   : kUndoNameDeleteBackward;
    return deleteNamed(forward, byWord, preserveStructure, descriptor);
}

bool LBPaneEditor::deleteNamed(bool forward, bool byWord, bool preserveStructure, int32_t descriptor)
{
    if (m_document.isLocked())
        return false;
    m_document.documentWillChange();
    TurnOffSel(m_lumaretDoc, m_pane);
    // A cell block loses its columns altogether, unless the caller wants the structure kept; then
    // it goes through DeleteText like any other selection.
    if (IsColumnSelection(m_pane->selectState) && !preserveStructure) {
        RestartTypingHistory();
        DeleteColumns(m_lumaretDoc, m_pane);
        m_document.documentDidChange();
        return true;
    }
    const bool deleted =
        DeleteText(m_lumaretDoc, m_pane, forward, byWord, m_document.suppressUndo() ? kUndoNameNone : descriptor);
    m_document.documentDidChange();
    return deleted;
}

// Deletes from the selection to the edge of its paragraph or line. The edge is found first, then
// selection and edge are joined into one range and deleted together.
bool LBPaneEditor::deleteForward(bool forward, bool byParagraph)
{
    if (m_document.isLocked())
        return false;
    m_document.documentWillChange();
    TurnOffSel(m_lumaretDoc, m_pane);
    const SelectState selection = m_pane->selectState;
    int32_t edge = -1;
    if (byParagraph) {
        DocRange paragraph;
        FetchParaProps(m_lumaretDoc, m_pane, forward ? selection.limitCp : selection.firstCp, &paragraph, nullptr);
        edge = forward ? paragraph.limitCp : paragraph.firstCp;
        // A range that ends where a paragraph starts deletes only itself.
        if (forward && selection.limitCp > selection.firstCp && selection.limitCp == paragraph.firstCp)
            edge = paragraph.firstCp;
    } else if (CpIsWithinKnot(m_lumaretDoc, selection.firstCp, kKnotTable, nullptr, false)) {
        edge = LineEdgeInTable(m_lumaretDoc, m_pane, selection.firstCp, nullptr, nullptr, forward ? 2 : 0);
    } else {
        edge = DraftLineStart(m_lumaretDoc, m_pane, selection.firstCp, forward ? 2 : 0);
    }
    bool deleted = false;
    // The range covers both the selection and the edge: 12 to 18 with a backward edge of 10
    // becomes 10 to 18. A caret already at the edge gives an empty range, and a negative edge
    // means none was found; both delete nothing.
    const int32_t first = std::min(selection.firstCp, edge);
    const int32_t limit = std::max(selection.limitCp, edge);
    if (edge >= 0 && limit > first) {
        SelectCpsCore(m_lumaretDoc, m_pane, first, limit, false, false);
        deleted = DeleteText(m_lumaretDoc, m_pane, true, false,
                             m_document.suppressUndo() ? 0 : kUndoNameDeleteForward);
    }
    m_document.documentDidChange();
    return deleted;
}

// In a table the key moves between cells unless Alt is held. Otherwise a list may take it, and
// failing that a tab character is typed. The brush is cleared even when the key then has no
// effect.
void LBPaneEditor::insertOrObeyTab(bool backTab)
{
    ClearBrush();
    if (IsSelectionPicture(m_lumaretDoc, m_pane, nullptr) || m_document.isLocked())
        return;
    if (m_lumaretDoc->lineEditor) {
        // A title passes the key on to its window once the key's handling is over.
        void *window = m_lumaretDoc->window;
        // The lambda holds only the window pointer, copied beforehand, and not this editor or its
        // document, because it runs later from the event loop when either could be gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window] {
                platform::NotificationCenter::defaultCenter().postNotification(kTabFromTitleNotification, window);
            },
            Qt::QueuedConnection);
        return;
    }
    m_document.documentWillChange();
    LBTextServices *services = CurrentLBTextServices();
    const bool option = services && (services->keyModifiers() & Qt::AltModifier);
    const SelectState &selection = m_pane->selectState;
    if (!option && CpIsWithinKnot(m_lumaretDoc, selection.firstCp, kKnotTable, nullptr, false))
        TabInTable(m_lumaretDoc, m_pane, backTab);
    else if (!handleListTab(backTab))
        insert(QStringLiteral("\t"), true, false);
    m_document.documentDidChange();
}

// Differs from insertOrObeyTab in skipping the title and table handling, so the key can put a tab
// character in either.
void LBPaneEditor::insertOrObeyForcedTab(bool backTab)
{
    ClearBrush();
    if (IsSelectionPicture(m_lumaretDoc, m_pane, nullptr) || m_document.isLocked())
        return;
    m_document.documentWillChange();
    if (!handleListTab(backTab))
        insert(QStringLiteral("\t"), true, false);
    m_document.documentDidChange();
}

void LBPaneEditor::changeCase()
{
    // The next case is judged from the shortened examination range, but setCase applies it to the
    // whole selection. A negative mode means there is no case to change to, and the user hears a
    // beep.
    const int32_t mode = NextCaseMode(_ExamineCase(CaseExaminationRange(m_lumaretDoc, m_pane), m_pane));
    if (mode < 0) {
        RestartTypingHistory();
        ClearBrush();
        platform::SystemBeep();
        return;
    }
    setCase(mode);
}

void LBPaneEditor::setCase(int32_t mode)
{
    RestartTypingHistory();
    ClearBrush();
    m_document.documentWillChange();
    // Taken before the selection is turned off and the text changes; for a cell block it is the
    // range the undo record is opened with.
    const DocRange examined = CaseExaminationRange(m_lumaretDoc, m_pane);
    const SelectState &selection = m_pane->selectState;
    if (!IsColumnSelection(selection)) {
        _ChangeCase(DocRange{m_lumaretDoc, selection.firstCp, selection.limitCp}, m_pane, mode, true);
        m_document.documentDidChange();
        return;
    }
    TurnOffSel(m_lumaretDoc, m_pane);
    // One undo record spans all the ranges of a cell block, opened before the walk and committed
    // after it.
    _OpenCaseUndo(examined, m_pane);
    SelectionEnum walk;
    InitSelectionEnum(m_lumaretDoc, m_pane, &walk, true);
    DocRange first{nullptr, -1, -1};
    DocRange last{nullptr, -1, -1};
    while (NextSelectionRange(&walk)) {
        _ChangeCase(walk.range, m_pane, mode, false);
        // A null document in first marks that no range has been seen yet, and the code after the
        // loop uses it to tell an empty walk.
        if (!first.lumaretDoc)
            first = walk.range;
        last = walk.range;
    }
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteNewScrollPosition(m_lumaretDoc, m_pane);
    // The change is relayed once for the whole span: ranges 10 to 14 and 30 to 36 are reported as
    // 10 to 36, with the text between them included.
    if (first.lumaretDoc)
        FollowEdit(RelayChange(DocRange{m_lumaretDoc, first.firstCp, last.limitCp}, false));
    CommitUndoForRange(first.lumaretDoc ? &first : nullptr);
    m_document.documentDidChange();
}

// Direction gives only the sign, and zero sets the shift back to 0. A nonzero defaultStep is used
// as it is, so it must already be in EMU, while a zero step is worked out from the font size.
void LBPaneEditor::changeBaseline(int64_t direction, int32_t defaultStep)
{
    ClearBrush();
    m_document.documentWillChange();
    int32_t shift = 0;
    if (direction != 0 && defaultStep != 0) {
        BW_ASSERT(defaultStep >= 1, "Negative default");
        shift = direction < 0 ? -std::abs(defaultStep) : std::abs(defaultStep);
    } else if (direction != 0) {
        const std::optional<QVariantMap> properties = m_document.characterProperties(m_pane, true);
        const QVariant font = properties ? properties->value(QStringLiteral("font")) : QVariant();
        // Without a single font to measure there is no step to work out, so the shift stays
        // unchanged.
        if (!font.isValid()) {
            platform::SystemBeep();
            m_document.documentDidChange();
            return;
        }
        // The step is a quarter of the font size, held between 2 and 72 points: 12 points give 3,
        // and 4 points give 1, raised to 2. Qt reports -1 for a font sized in pixels, which also
        // ends up as 2.
        const int32_t points = std::clamp(int32_t(std::lround(font.value<QFont>().pointSizeF() / 4)), 2, 72);
        shift = (direction < 0 ? -points : points) * kEmuPerPoint;
    }
    m_document.applyCharacterFormat(m_pane, QStringLiteral("subscript"), shift);
    m_document.documentDidChange();
}
