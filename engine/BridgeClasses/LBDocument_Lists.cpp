/*
 * Carries out list, renumbering, sorting and indent commands on the selection of the current pane.
 * Positions are offsets that shift with each insertion or deletion, so a range needed after an
 * edit is held in a RegisteredRange while the edit runs, or is looked up again with
 * CpIsWithinKnot. A list is bounded by a kink at each end, so its text runs from firstCp + 1 to
 * limitCp - 1. Renumbering takes a NumberPattern from the first paragraph or cell and writes
 * counted numbers from it until the range ends or a write is refused.
 */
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

// changeParaIndent posts this once a new left indent has been applied; the refusals that beep
// return before it.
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

// Reads the digits, then the punctuation, then one white space character. "1,234." followed by a
// tab gives 1234, a full stop and a tab. Empty text keeps the defaults of 1, full stop and tab,
// whereas text with digits but no punctuation gets separator 0.
NumberPattern PatternOf(const QString &numberText)
{
    NumberPattern pattern;
    if (numberText.isEmpty())
        return pattern;
    qsizetype i = 0;
    QString digits;
    for (; i < numberText.size(); ++i) {
        const char16_t unit = numberText.at(i).unicode();
        // A comma counts as a thousands separator once a digit has been seen; a leading comma ends
        // the number.
        if (TypeOfChar(unit) == kCharDigit)
            digits += QChar(unit);
        else if (unit != u',' || digits.isEmpty())
            break;
    }
    bool ok = false;
    // With no digits, or with a value too large for 32 bits, toInt fails and numbering starts at
    // 1.
    const int32_t start = digits.toInt(&ok);
    pattern.number = ok ? start : 1;
    pattern.separator = 0;
    if (i < numberText.size() && TypeOfChar(numberText.at(i).unicode()) == kCharPunctuation) {
        // A run of punctuation is skipped whole, but its first mark is the one that is written
        // back.
        pattern.separator = numberText.at(i).unicode();
        while (i < numberText.size() && TypeOfChar(numberText.at(i).unicode()) == kCharPunctuation)
            ++i;
    }
    if (i < numberText.size() && TypeOfChar(numberText.at(i).unicode()) == kCharSpace)
        pattern.follower = numberText.at(i).unicode();
    return pattern;
}

// Writes the next number over a paragraph's (or cell's) number text; false when refused.
bool WriteNumber(DocRange *numberRange, NumberPattern *pattern)
{
    const QString text = FormatString(QStringLiteral("%,d%C%C"), pattern->number, pattern->separator,
                                      pattern->follower);
    if (!ReplaceRangeWithString(numberRange, CurrentPane(numberRange->lumaretDoc), text))
        return false;
    ++pattern->number;
    return true;
}

// A position on a table's or row's start kink moves into the first cell; a
// table's title row is skipped.
int32_t IntoText(LumaretDoc *document, int32_t cp)
{
    _SkipFirstTableRow(document, &cp);
    KinkEntry kink;
    // The test against userLength comes first, so the walk ends at the end of the text even if
    // kinks follow one another up to it.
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
        // When the row ends at or next to the table's end kink, the search jumps past the table.
        // With a table limit of 50, a row ending at 49 gives 50, while one ending at 30 stays at
        // 30 for the next row.
        if (CpIsWithinKnot(document, cp, kKnotTable, &table, false) && next >= table.limitCp - 1)
            next = table.limitCp;
    } else {
        DocRange paragraph;
        FetchParaProps(document, pane, cp, &paragraph, nullptr);
        // Advancing by at least one position keeps the loop in RenumberText moving even if the
        // fetched paragraph ends at or before cp.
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
        // Writing a number changes the length of the text, so the table and row are fetched afresh
        // for each row. Looking them up by tableCp still works, since the edits happen behind the
        // table's start.
        FetchTable(document, tableCp, &table, nullptr, nullptr);
        TableRowCount(&table, index, &row);
        DocRange cell{};
        if (IndexAndRangeForCell(&table, &row, -1, column, &cell) == -1)
            break;
        // The range starts empty at the front of the cell and goes to _ParaNumberString by
        // pointer; WriteNumber then replaces whatever range that call leaves in it.
        DocRange number{document, cell.firstCp, cell.firstCp};
        const QString text = _ParaNumberString(&number, pane);
        // The first row sets the start value and punctuation for the whole column; the old numbers
        // of later rows are overwritten and play no part.
        if (index == 0)
            pattern = PatternOf(text);
        if (!WriteNumber(&number, &pattern))
            break;
    }
}

// Renumbers running text: numbered paragraphs and table rows; lists number themselves.
void RenumberText(LumaretDoc *document, Pane *pane, DocRange *range)
{
    int32_t cp = IntoText(document, range->firstCp);
    DocRange first{document, cp, cp};
    NumberPattern pattern = PatternOf(_ParaNumberString(&first, pane));
    while (cp < range->limitCp) {
        DocRange list{};
        if (CpIsWithinKnot(document, cp, kKnotList, &list, false)) {
            cp = list.limitCp;
            continue;
        }
        DocRange number{document, cp, cp};
        const QString text = _ParaNumberString(&number, pane);
        // A table row gets a number even where it had none; an ordinary paragraph needs an
        // existing one.
        if (!text.isEmpty() || CpIsWithinKnot(document, cp, kKnotRow, nullptr, false)) {
            if (!WriteNumber(&number, &pattern))
                return;
            // Continuing from the end of the new number avoids using a position that the
            // replacement has moved.
            cp = number.limitCp;
        }
        cp = NextNumberPosition(document, pane, cp);
    }
}

} // namespace

// A null record removes the list at the selection, which is how convertList turns it back into
// text.
void LBDocument::insertList(const PropertyRecord *list)
{
    RestartTypingHistory();
    documentWillChange();
    if (list)
        InsertList(m_lumaretDoc, CurrentPane(m_lumaretDoc), list, true, true, true);
    else
        DeleteList(m_lumaretDoc, CurrentPane(m_lumaretDoc));
    documentDidChange();
}

void LBDocument::convertList()
{
    insertList(nullptr);
}

void LBDocument::changeListIndent(bool deeper)
{
    RestartTypingHistory();
    documentWillChange();
    ChangeListIndent(m_lumaretDoc, CurrentPane(m_lumaretDoc), deeper);
    documentDidChange();
}

// Starts from the document's normal list record and replaces its first marker, leaving the other
// markers as they are. A character outside the table yields kPropNone, which handleListTab takes
// to mean that no list was asked for.
void LBDocument::getDefaultProps(PropertyRecord *record, char16_t listCharacter)
{
    struct AutoList
    {
        char16_t character;
        int32_t markerType;
        uint16_t prefix;
        uint16_t suffix;
    };
    static constexpr AutoList kAutoLists[] = {
        {u'*', 1, 0x2022, 0}, {u'-', 1, u'-', 0}, {u'#', 2, 0, 0}, {u'1', 3, 0, u'.'}};
    for (const AutoList &entry : kAutoLists) {
        if (entry.character != listCharacter)
            continue;
        *record = StoredRecordAt(m_lumaretDoc, m_lumaretDoc->normalListPropIndex);
        // The altered record no longer matches the stored entry it was copied from, so its link to
        // that entry is cleared.
        record->tableIndex = kNoPropertyIndex;
        record->props.listProps.markers[0] = {entry.markerType, 0, entry.prefix, entry.suffix};
        return;
    }
    *record = PropertyRecord();
    record->propType = kPropNone;
    record->tableIndex = kNoPropertyIndex;
}

// Returns true when the Tab key has been used up here, and false when the caller should treat it
// as an ordinary tab. Inside a list it changes the level, provided the caret stands at the start
// of a paragraph; outside one it can turn a typed list character into a list.
bool LBDocument::handleListTab(bool backTab)
{
    const SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    const int32_t caret = selection.firstCp;
    if (selection.limitCp != caret || IsColumnSelection(selection))
        return false;
    DocRange paragraph;
    FetchParaProps(m_lumaretDoc, CurrentPane(m_lumaretDoc), caret, &paragraph, nullptr);
    DocRange list{};
    if (CpIsWithinKnot(m_lumaretDoc, caret, kKnotList, &list, false)) {
        // The list's first text position is one past its start kink, so it is accepted beside the
        // start of the paragraph.
        if (caret != list.firstCp + 1 && caret != paragraph.firstCp)
            return false;
        ChangeListIndent(m_lumaretDoc, CurrentPane(m_lumaretDoc), !backTab);
        return true;
    }
    if (!autoCreateList())
        return false;
    // One list character typed alone in its paragraph, the caret after it.
    if (paragraph.limitCp - paragraph.firstCp != 2 || caret != paragraph.firstCp + 1)
        return false;
    // The paragraph is two positions long here, such as 40 to 42 with the caret at 41: the list
    // character at 40 and the paragraph's end at 41.
    PropertyRecord record;
    getDefaultProps(&record, CharacterAtCp(m_lumaretDoc, paragraph.firstCp));
    if (record.propType == kPropNone)
        return false;
    RestartTypingHistory();
    SetUndoForRange(paragraph, CurrentPane(m_lumaretDoc), kUndoReplaceRange, kUndoNameInsertList);
    DocRange changed = paragraph;
    {
        // Registration lets the range follow both the deletion of the typed character and the
        // kinks that InsertList adds, so that the commit below covers the result.
        RegisteredRange keep(&changed, 0);
        DocRange typed{m_lumaretDoc, paragraph.firstCp, paragraph.firstCp + 1};
        if (DeleteTextInRange(&typed, CurrentPane(typed.lumaretDoc))) {
            SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), paragraph.firstCp, paragraph.firstCp, false, false);
            InsertList(m_lumaretDoc, CurrentPane(m_lumaretDoc), &record, false, true, false);
        }
    }
    // The undo record has to cover the whole list that now holds the paragraph, including its
    // kinks, which may lie outside the tracked range.
    if (CpIsWithinKnot(m_lumaretDoc, changed.firstCp, kKnotList, &list, false)) {
        changed.firstCp = std::min(changed.firstCp, list.firstCp);
        changed.limitCp = std::max(changed.limitCp, list.limitCp);
    }
    CommitUndoForRange(&changed);
    return true;
}

// Moves the selected paragraphs within their list: 0 to the top, 1 up by one paragraph, 2 down by
// one, 3 to the end. The text is copied to a scratch document, deleted here and inserted at the
// target, under one undo record for the whole list.
void LBDocument::moveInList(int32_t option)
{
    RestartTypingHistory();
    const SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    DocRange range{m_lumaretDoc, selection.firstCp, selection.limitCp};
    ExpandDocRange(&range, CurrentPane(m_lumaretDoc), kExpandParagraphs);
    DocRange list{};
    if (!CpIsWithinKnot(m_lumaretDoc, range.firstCp, kKnotList, &list, false))
        return;
    const int32_t listFirst = list.firstCp + 1;
    const int32_t listLast = list.limitCp - 1;
    range.firstCp = std::max(range.firstCp, listFirst);
    range.limitCp = std::min(range.limitCp, listLast);
    // Nothing is left to move if clamping emptied the range, and a range that fills the list has
    // nowhere to go.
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
            FetchParaProps(m_lumaretDoc, CurrentPane(m_lumaretDoc), range.firstCp - 1, &paragraph, nullptr);
            target = std::max(paragraph.firstCp, listFirst);
        }
        break;
    case 2:
        if (range.limitCp >= listLast)
            return;
        FetchParaProps(m_lumaretDoc, CurrentPane(m_lumaretDoc), range.limitCp, &paragraph, nullptr);
        target = std::min(paragraph.limitCp, listLast);
        break;
    case 3:
        target = listLast;
        break;
    default:
        BW_ASSERT_FAILED("Unknown option");
        return;
    }
    // A target inside the range or at either edge changes nothing: for 20 to 30, any target from
    // 20 to 30 returns here. Moving up from the top also ends here, since the target was left at
    // the start.
    if (target == range.firstCp || (target > range.firstCp && target <= range.limitCp))
        return;

    // The copy is made before the undo record opens and before anything is deleted, so a failure
    // up to this point leaves the document unchanged.
    LumaretDocPtr scratch = NewLumaretDoc(2);
    if (!scratch)
        return;
    const int32_t scratchBody = KnotLimitCp(scratch.get(), 0);
    DocRange copy{scratch.get(), scratchBody, scratchBody};
    if (!ReplaceRangeCore(&copy, CurrentPane(copy.lumaretDoc), &range, nullptr, 0, false))
        return;
    copy.firstCp = scratchBody;
    SetUndoForRange(list, CurrentPane(m_lumaretDoc), kUndoReplaceRange, kUndoNameMoveText);
    DocRange place{m_lumaretDoc, target, target};
    bool moved = false;
    {
        // Deleting the range shifts a target that lies behind it. Moving 20 to 30 down to 40
        // deletes ten positions, and the registered place becomes 30.
        RegisteredRange keep(&place, 0);
        moved = DeleteTextInRange(&range, CurrentPane(range.lumaretDoc));
    }
    if (moved)
        moved = ReplaceRangeCore(&place, CurrentPane(place.lumaretDoc), &copy, nullptr, 0, false);
    // The list's limits changed with the edits, so it is found again from a position inside it
    // before the record is closed.
    CpIsWithinKnot(m_lumaretDoc, moved ? place.firstCp : list.firstCp + 1, kKnotList, &list, false);
    CommitUndoForRange(&list);
    if (moved)
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), place.firstCp, place.limitCp, true, false);
}

void LBDocument::selectList()
{
    RestartTypingHistory();
    ClearBrush();
    DocRange list{};
    if (CpIsWithinKnot(m_lumaretDoc, CurrentPane(m_lumaretDoc)->selectState.firstCp, kKnotList, &list, false))
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), list.firstCp, list.limitCp, true, false);
}

// A caret renumbers the whole body, a selection its full paragraphs, and a column selection the
// first selected column through all rows of the table.
void LBDocument::renumber()
{
    RestartTypingHistory();
    ClearBrush();
    documentWillChange();
    Pane *pane = CurrentPane(m_lumaretDoc);
    // Taken by value, because turning off and replacing the selection changes the pane's state and
    // the column bounds are needed again at the end.
    const SelectState selection = pane->selectState;
    const int32_t bodyStart = KnotLimitCp(m_lumaretDoc, 0);
    DocRange range{m_lumaretDoc, selection.firstCp, selection.limitCp};
    if (range.firstCp == range.limitCp)
        range = {m_lumaretDoc, bodyStart, m_lumaretDoc->userLength};
    else
        ExpandDocRange(&range, CurrentPane(m_lumaretDoc), kExpandParagraphs);
    range.firstCp = std::max(range.firstCp, bodyStart);
    const bool columns = IsColumnSelection(selection);
    DocRange table{};
    if (columns && !CpIsWithinKnot(m_lumaretDoc, range.firstCp, kKnotTable, &table, false)) {
        // The will-change notice has already gone out, so this early exit has to send its
        // counterpart.
        documentDidChange();
        return;
    }
    SetUndoForRange(range, CurrentPane(m_lumaretDoc), kUndoReplaceRange, kUndoNameRenumber);
    TurnOffSel(m_lumaretDoc, CurrentPane(m_lumaretDoc));
    DeferDisplay();
    {
        RegisteredRange keep(&range, 0);
        if (columns)
            RenumberColumn(m_lumaretDoc, pane, table.firstCp, int32_t(selection.firstColumnIndex));
        else
            RenumberText(m_lumaretDoc, pane, &range);
    }
    UndeferDisplay(2);
    // The new numbers may have moved the table's end, so it is looked up again. SelectCpsCore
    // takes positions alone, and the column bounds are therefore put back by hand after it.
    if (columns) {
        CpIsWithinKnot(m_lumaretDoc, range.firstCp, kKnotTable, &table, false);
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), table.firstCp, table.limitCp, true, false);
        pane->selectState.units = selection.units;
        pane->selectState.firstColumnIndex = selection.firstColumnIndex;
        pane->selectState.limitColumnIndex = selection.limitColumnIndex;
    } else {
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), range.firstCp, range.limitCp, true, false);
    }
    CommitUndoForRange(&range);
    documentDidChange();
}

void LBDocument::sortWithOptions(uint64_t options)
{
    RestartTypingHistory();
    documentWillChange();
    Sort(m_lumaretDoc, CurrentPane(m_lumaretDoc), options);
    documentDidChange();
}

// Moves the left indent to a multiple of the default tab width. A property missing from the map
// reads as 0.
void LBDocument::changeParaIndent(bool increase)
{
    Pane *pane = CurrentPane(m_lumaretDoc);
    const std::optional<QVariantMap> properties = paragraphProperties(pane, false, false);
    const int32_t step = m_lumaretDoc->docProps.defaultTabWidth;
    if (!properties || step <= 0)
        return;
    const int64_t left = properties->value(QStringLiteral("indent_l")).toLongLong();
    const int64_t right = properties->value(QStringLiteral("indent_r")).toLongLong();
    const int64_t firstLine = properties->value(QStringLiteral("indent1")).toLongLong();
    // The room left after one more step must be at least 72. With a width of 468, a step of 36 and
    // no other indents, a left indent of 360 leaves exactly 72 and passes; 396 leaves 36 and
    // beeps.
    if (increase && int64_t(DraftWidth(m_lumaretDoc, pane)) - (right + left + step) + firstLine < 72) {
        platform::SystemBeep();
        return;
    }
    if (!increase && left == 0) {
        platform::SystemBeep();
        return;
    }
    // A left indent between two stops is rounded up before the step is applied: 50 with a step of
    // 36 counts as 2 steps, giving 36 when decreased and 108 when increased.
    const int64_t steps = int64_t(std::ceil(double(left) / step)) + (increase ? 1 : -1);
    applyParagraphFormat(QStringLiteral("indent_l"), int(steps * step));
    platform::NotificationCenter::defaultCenter().postNotification(kIndentsNotification, this);
}
