/*
 * Creates, indents, moves and removes lists, renumbers paragraphs and table cells, sorts, and
 * steps the left indent. Renumbering reads a pattern from the first number it meets and writes the
 * following numbers in that pattern, either down one table column or through running text. Moving
 * within a list goes by way of a scratch document, because the text is deleted before it is put
 * back. Ranges that must outlive an edit are held in a RegisteredRange, and the undo commit then
 * gets the range as changed.
 */
#include "LBPaneEditor.h"

#include "LBDocument.h"
#include "LBTextServices.h"

#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "bwCharacters.h"
#include "bwFormatString.h"
#include "bwLog.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/deferDisplay.h"
#include "edit/editRange.h"
#include "edit/registeredRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "sort/sort.h"
#include "knots/knot.h"
#include "layout/draftLayout.h"
#include "lists/listEdit.h"
#include "lists/paraNumber.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "formatting/brush.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "text/typingHistory.h"
#include "tables/table.h"

#include <algorithm>
#include <cmath>

const QString kIndentsNotification = QStringLiteral("lmb.indents");

namespace {

// What renumbering writes: the number, the punctuation after it (0 none) and
// the white space that follows.
struct NumberPattern
{
    int32_t number = 1;
    char16_t separator = u'.';
    char16_t follower = u'\t';
};

// Reads digits, then punctuation, then one space character. "1,200. " gives the number 1200, the
// separator '.' and a space as follower. An empty text keeps the defaults: 1, a full stop and a
// tab.
NumberPattern PatternOf(const QString &numberText)
{
    NumberPattern pattern;
    if (numberText.isEmpty())
        return pattern;
    qsizetype i = 0;
    QString digits;
    for (; i < numberText.size(); ++i) {
        // A comma is passed over only after a digit, as a thousands mark; one at the front ends
        // the number at once.
        const char16_t unit = numberText.at(i).unicode();
        if (TypeOfChar(unit) == kCharDigit)
            digits += QChar(unit);
        else if (unit != u',' || digits.isEmpty())
            break;
    }
    bool ok = false;
    const int32_t start = digits.toInt(&ok);
    // Text without digits, or with a number too large for an int, starts at 1.
    pattern.number = ok ? start : 1;
    // The full stop is the default only for a paragraph with no number text; a number written
    // without punctuation is continued without it.
    pattern.separator = 0;
    if (i < numberText.size() && TypeOfChar(numberText.at(i).unicode()) == kCharPunctuation) {
        pattern.separator = numberText.at(i).unicode();
        // Of several marks only the first is kept, so "3.)" continues with "4.".
        while (i < numberText.size() && TypeOfChar(numberText.at(i).unicode()) == kCharPunctuation)
            ++i;
    }
    if (i < numberText.size() && TypeOfChar(numberText.at(i).unicode()) == kCharSpace)
        pattern.follower = numberText.at(i).unicode();
    return pattern;
}

// Writes the next number over a paragraph's (or cell's) number text; false when refused.
bool WriteNumber(DocRange *numberRange, Pane *pane, NumberPattern *pattern)
{
    const QString text = FormatString(QStringLiteral("%,d%C%C"), pattern->number, pattern->separator,
                                      pattern->follower);
    if (!ReplaceRangeWithString(numberRange, pane, text))
        return false;
    // Counted up only after a successful write, so a refused one uses up no number.
    ++pattern->number;
    return true;
}

// A position on a table's or row's start kink moves into the first cell; a
// table's title row is skipped.
int32_t IntoText(LumaretDoc *document, int32_t cp)
{
    _SkipFirstTableRow(document, &cp);
    KinkEntry kink;
    // The start kinks of a table and its first row may follow each other: with the table's at 50
    // and the row's at 51, the result is 52.
    while (cp < document->userLength && KinkEntryAtCp(document, cp, &kink) && kink.kinkRole == kKinkStart
           && (kink.knotType == kKnotTable || kink.knotType == kKnotRow))
        ++cp;
    return cp;
}

// The position after the paragraph or table row at cp: after a table's last
// row it continues after the table; a table's title row is skipped.
int32_t NextNumberPosition(LumaretDoc *document, Pane *pane, int32_t cp)
{
    DocRange row{};
    int32_t next = cp;
    if (CpIsWithinKnot(document, cp, kKnotRow, &row, false)) {
        next = row.limitCp;
        DocRange table{};
        // The table's end kink is its last position. In a table at 50 to 90 the last row ends at
        // 89, which gives 90, the first position after the table.
        if (CpIsWithinKnot(document, cp, kKnotTable, &table, false) && next >= table.limitCp - 1)
            next = table.limitCp;
    } else {
        DocRange paragraph;
        FetchParaProps(document, pane, cp, &paragraph, nullptr);
        // Moves on by at least one position, since RenumberText's loop would not end if cp stood
        // still.
        next = std::max(paragraph.limitCp, cp + 1);
    }
    return IntoText(document, next);
}

// Renumbers the first column of a cell block, row by row from the table's first row.
void RenumberColumn(LumaretDoc *document, Pane *pane, int32_t tableCp, int32_t column)
{
    KnotInfo table;
    KnotInfo row;
    FetchTable(document, tableCp, &table, nullptr, nullptr);
    NumberPattern pattern;
    const int32_t rows = TableRowCount(&table, -1, nullptr);
    for (int32_t index = 0; index < rows; ++index) {
        // Each number written can change the length of the text and shift the rows below, so the
        // table is looked up again for every row.
        FetchTable(document, tableCp, &table, nullptr, nullptr);
        TableRowCount(&table, index, &row);
        DocRange cell{};
        // A row without a cell in this column ends the renumbering; the rows above it keep their
        // new numbers.
        if (IndexAndRangeForCell(&table, &row, -1, column, &cell) == -1)
            break;
        // Starts as an empty range at the cell's start. _ParaNumberString sets it to the number
        // text that WriteNumber then replaces, so a cell without a number gets one at its start.
        DocRange number{document, cell.firstCp, cell.firstCp};
        const QString text = _ParaNumberString(&number, pane);
        if (index == 0)
            pattern = PatternOf(text);
        if (!WriteNumber(&number, pane, &pattern))
            break;
    }
}

// Renumbers running text: numbered paragraphs and table rows; lists number themselves.
void RenumberText(LumaretDoc *document, Pane *pane, DocRange *range)
{
    int32_t cp = IntoText(document, range->firstCp);
    DocRange first{document, cp, cp};
    NumberPattern pattern = PatternOf(_ParaNumberString(&first, pane));
    // The limit is read again on each pass because the caller keeps the range registered: it moves
    // as numbers grow, say from 9 to 10.
    while (cp < range->limitCp) {
        DocRange list{};
        if (CpIsWithinKnot(document, cp, kKnotList, &list, false)) {
            cp = list.limitCp;
            continue;
        }
        DocRange number{document, cp, cp};
        const QString text = _ParaNumberString(&number, pane);
        // A plain paragraph is renumbered only if it has a number already, while a table row gets
        // one even when it had none.
        if (!text.isEmpty() || CpIsWithinKnot(document, cp, kKnotRow, nullptr, false)) {
            if (!WriteNumber(&number, pane, &pattern))
                return;
            // Goes on from behind the new number, as its length may differ from the old one's.
            cp = number.limitCp;
        }
        cp = NextNumberPosition(document, pane, cp);
    }
}

} // namespace

// A null record removes the list at the selection and leaves its text; otherwise the selection
// becomes a list with the given properties.
void LBPaneEditor::insertList(const PropertyRecord *list)
{
    RestartTypingHistory();
    m_document.documentWillChange();
    if (list)
        InsertList(m_lumaretDoc, m_pane, list, true, true, true);
    else
        DeleteList(m_lumaretDoc, m_pane);
    m_document.documentDidChange();
}

void LBPaneEditor::convertList()
{
    insertList(nullptr);
}

void LBPaneEditor::changeListIndent(bool deeper)
{
    RestartTypingHistory();
    m_document.documentWillChange();
    ChangeListIndent(m_lumaretDoc, m_pane, deeper);
    m_document.documentDidChange();
}

// Returns true when the Tab was used up here. In a list it changes the indent, but only with the
// caret at the start of a paragraph; elsewhere it may turn a typed list character into a list.
// False leaves the key to the caller.
bool LBPaneEditor::handleListTab(bool backTab)
{
    const SelectState &selection = m_pane->selectState;
    const int32_t caret = selection.firstCp;
    if (selection.limitCp != caret || IsColumnSelection(selection))
        return false;
    DocRange paragraph;
    FetchParaProps(m_lumaretDoc, m_pane, caret, &paragraph, nullptr);
    DocRange list{};
    if (CpIsWithinKnot(m_lumaretDoc, caret, kKnotList, &list, false)) {
        // The first position of the list's text is tested on its own because the start kink stands
        // before it, and the paragraph's range need not begin at the caret.
        if (caret != list.firstCp + 1 && caret != paragraph.firstCp)
            return false;
        ChangeListIndent(m_lumaretDoc, m_pane, !backTab);
        return true;
    }
    if (!m_document.autoCreateList())
        return false;
    // One list character typed alone in its paragraph, the caret after it.
    if (paragraph.limitCp - paragraph.firstCp != 2 || caret != paragraph.firstCp + 1)
        return false;
    PropertyRecord record;
    // The typed character chooses the kind of list; kPropNone means it stands for none, and the
    // Tab is not used.
    m_document.getDefaultProps(&record, CharacterAtCp(m_lumaretDoc, paragraph.firstCp));
    if (record.propType == kPropNone)
        return false;
    RestartTypingHistory();
    SetUndoForRange(paragraph, m_pane, kUndoReplaceRange, kUndoNameInsertList);
    DocRange changed = paragraph;
    {
        // The range follows both the delete and the new list, so that the undo commit gets
        // positions that still fit the text.
        RegisteredRange keep(&changed, 0);
        DocRange typed{m_lumaretDoc, paragraph.firstCp, paragraph.firstCp + 1};
        // The typed character goes first; it was only the sign for the list and must not become
        // part of its text.
        if (DeleteTextInRange(&typed, m_pane)) {
            SelectCpsCore(m_lumaretDoc, m_pane, paragraph.firstCp, paragraph.firstCp, false, false);
            InsertList(m_lumaretDoc, m_pane, &record, false, true, false);
        }
    }
    // The list's kinks may lie outside the paragraph, so the range is widened to take them in.
    if (CpIsWithinKnot(m_lumaretDoc, changed.firstCp, kKnotList, &list, false)) {
        changed.firstCp = std::min(changed.firstCp, list.firstCp);
        changed.limitCp = std::max(changed.limitCp, list.limitCp);
    }
    CommitUndoForRange(&changed);
    return true;
}

// Moves the paragraphs of the selection within their list: 0 to the top, 1 up by one paragraph, 2
// down by one, 3 to the bottom. The moved text is selected afterwards.
void LBPaneEditor::moveInList(int32_t option)
{
    RestartTypingHistory();
    const SelectState &selection = m_pane->selectState;
    DocRange range{m_lumaretDoc, selection.firstCp, selection.limitCp};
    ExpandDocRange(&range, m_pane, kExpandParagraphs);
    DocRange list{};
    if (!CpIsWithinKnot(m_lumaretDoc, range.firstCp, kKnotList, &list, false))
        return;
    // In a list at 10 to 60 the text is 11 to 59. Ranges and targets are held to these limits, so
    // the list's own kinks never move.
    const int32_t listFirst = list.firstCp + 1;
    const int32_t listLast = list.limitCp - 1;
    range.firstCp = std::max(range.firstCp, listFirst);
    range.limitCp = std::min(range.limitCp, listLast);
    // If the whole list is selected, there is nowhere to move it.
    if (range.firstCp >= range.limitCp || (range.firstCp == listFirst && range.limitCp == listLast))
        return;
    int32_t target = range.firstCp;
    DocRange paragraph;
    switch (option) {
    case 0:
        target = listFirst;
        break;
    case 1:
        if (range.firstCp > listFirst) {
            // The position just before the range lies in the paragraph above, whose start becomes
            // the target.
            FetchParaProps(m_lumaretDoc, m_pane, range.firstCp - 1, &paragraph, nullptr);
            target = std::max(paragraph.firstCp, listFirst);
        }
        break;
    case 2:
        if (range.limitCp >= listLast)
            return;
        // range.limitCp is the first position of the paragraph below; the target is that
        // paragraph's end.
        FetchParaProps(m_lumaretDoc, m_pane, range.limitCp, &paragraph, nullptr);
        target = std::min(paragraph.limitCp, listLast);
        break;
    case 3:
        target = listLast;
        break;
    default:
        BW_ASSERT_FAILED("Unknown option");
        return;
    }
    // A target at either edge of the range or inside it would leave the text where it is.
    if (target == range.firstCp || (target > range.firstCp && target <= range.limitCp))
        return;

    LumaretDocPtr scratch = NewLumaretDoc(2);
    if (!scratch)
        return;
    const int32_t scratchBody = KnotLimitCp(scratch.get(), 0);
    DocRange copy{scratch.get(), scratchBody, scratchBody};
    // The copy is made before the undo and the delete, so a failure up to here leaves the document
    // unchanged.
    if (!ReplaceRangeCore(&copy, ViewlessPane(scratch.get()), &range, nullptr, 0, false))
        return;
    // Set back to the body's start so that copy spans all the text that went in.
    copy.firstCp = scratchBody;
    // Old and new place both lie in the list, so one record over the list covers the delete and
    // the insert.
    SetUndoForRange(list, m_pane, kUndoReplaceRange, kUndoNameMoveText);
    DocRange place{m_lumaretDoc, target, target};
    bool moved = false;
    {
        // A delete in front of the target shifts it. Moving 20 to 30 down to 45 leaves the place
        // at 35, which the registered range follows.
        RegisteredRange keep(&place, 0);
        moved = DeleteTextInRange(&range, m_pane);
    }
    if (moved)
        moved = ReplaceRangeCore(&place, m_pane, &copy, nullptr, 0, false);
    // The list is looked up again for the commit because the edits have made its old range out of
    // date.
    CpIsWithinKnot(m_lumaretDoc, moved ? place.firstCp : list.firstCp + 1, kKnotList, &list, false);
    CommitUndoForRange(&list);
    if (moved)
        SelectCpsCore(m_lumaretDoc, m_pane, place.firstCp, place.limitCp, true, false);
}

void LBPaneEditor::selectList()
{
    RestartTypingHistory();
    ClearBrush();
    DocRange list{};
    if (CpIsWithinKnot(m_lumaretDoc, m_pane->selectState.firstCp, kKnotList, &list, false))
        SelectCpsCore(m_lumaretDoc, m_pane, list.firstCp, list.limitCp, true, false);
}

// With only a caret the whole body is renumbered; a range is widened to full paragraphs. A column
// selection renumbers its first column through the whole table.
void LBPaneEditor::renumber()
{
    RestartTypingHistory();
    ClearBrush();
    m_document.documentWillChange();
    // A copy and not a reference: the pane's selection changes below, and the column indexes are
    // needed again at the end.
    const SelectState selection = m_pane->selectState;
    const int32_t bodyStart = KnotLimitCp(m_lumaretDoc, 0);
    DocRange range{m_lumaretDoc, selection.firstCp, selection.limitCp};
    if (range.firstCp == range.limitCp)
        range = {m_lumaretDoc, bodyStart, m_lumaretDoc->userLength};
    else
        ExpandDocRange(&range, m_pane, kExpandParagraphs);
    // Whatever stands before the body is not renumbered.
    range.firstCp = std::max(range.firstCp, bodyStart);
    const bool columns = IsColumnSelection(selection);
    DocRange table{};
    // The notice given above must be closed on this exit too, though no text has changed.
    if (columns && !CpIsWithinKnot(m_lumaretDoc, range.firstCp, kKnotTable, &table, false)) {
        m_document.documentDidChange();
        return;
    }
    SetUndoForRange(range, m_pane, kUndoReplaceRange, kUndoNameRenumber);
    TurnOffSel(m_lumaretDoc, m_pane);
    DeferDisplay();
    {
        // Keeps the range's limit true while numbers are written; RenumberText uses it as the end
        // of its loop.
        RegisteredRange keep(&range, 0);
        if (columns)
            RenumberColumn(m_lumaretDoc, m_pane, table.firstCp, int32_t(selection.firstColumnIndex));
        else
            RenumberText(m_lumaretDoc, m_pane, &range);
    }
    UndeferDisplay(2);
    if (columns) {
        CpIsWithinKnot(m_lumaretDoc, range.firstCp, kKnotTable, &table, false);
        // SelectCpsCore comes first, then the saved units and column indexes, which turn the
        // selected table back into the same column block.
        SelectCpsCore(m_lumaretDoc, m_pane, table.firstCp, table.limitCp, true, false);
        m_pane->selectState.units = selection.units;
        m_pane->selectState.firstColumnIndex = selection.firstColumnIndex;
        m_pane->selectState.limitColumnIndex = selection.limitColumnIndex;
    } else {
        SelectCpsCore(m_lumaretDoc, m_pane, range.firstCp, range.limitCp, true, false);
    }
    CommitUndoForRange(&range);
    m_document.documentDidChange();
}

void LBPaneEditor::sortWithOptions(uint64_t options)
{
    RestartTypingHistory();
    m_document.documentWillChange();
    Sort(m_lumaretDoc, m_pane, options);
    m_document.documentDidChange();
}

// Moves the left indent to the next or previous multiple of the document's default tab width.
// Beeps and changes nothing when the line would get too narrow or there is no indent left to take
// away.
void LBPaneEditor::changeParaIndent(bool increase)
{
    const std::optional<QVariantMap> properties = m_document.paragraphProperties(m_pane, false, false);
    const int32_t step = m_lumaretDoc->docProps.defaultTabWidth;
    // The step is divided by below, so a tab width of 0 must stop here.
    if (!properties || step <= 0)
        return;
    const int64_t left = properties->value(QStringLiteral("indent_l")).toLongLong();
    const int64_t right = properties->value(QStringLiteral("indent_r")).toLongLong();
    const int64_t firstLine = properties->value(QStringLiteral("indent1")).toLongLong();
    // The first line must keep a width of at least 72. With a draft width of 468, a step of 36 and
    // no right or first-line indent, a left indent of 360 may still grow, since exactly 72 remain;
    // 396 may not.
    if (increase && int64_t(DraftWidth(m_lumaretDoc, m_pane)) - (right + left + step) + firstLine < 72) {
        platform::SystemBeep();
        return;
    }
    if (!increase && left == 0) {
        platform::SystemBeep();
        return;
    }
    // An indent between two stops is rounded up first. With a step of 36, a left indent of 50
    // counts as 2 steps, so increasing gives 108 and decreasing gives 36.
    const int64_t steps = int64_t(std::ceil(double(left) / step)) + (increase ? 1 : -1);
    m_document.applyParagraphFormat(m_pane, QStringLiteral("indent_l"), int(steps * step));
    // Posted after the format is applied, so that a listener reads the new indent.
    platform::NotificationCenter::defaultCenter().postNotification(kIndentsNotification, &m_document);
}
