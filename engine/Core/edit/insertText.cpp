#include "edit/insertText.h"

#include "BWArrayCP.h"
#include "host/LumaretHost.h"
#include "bwCharacters.h"
#include "bwQuotes.h"
#include "edit/deferDisplay.h"
#include "edit/deleteText.h"
#include "edit/editChange.h"
#include "edit/editRange.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "host/lumaretConfig.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "styles/style.h"
#include "document/textFetch.h"
#include "text/typingHistory.h"
#include "edit/undoRecord.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

// The units of one edit: a keystroke's fit without a heap allocation.
using EditUnits = QVarLengthArray<char16_t, 64>;

// The unit that a smart quote at the start of a range follows.
char16_t UnitBefore(const LumaretDoc *document, int32_t cp)
{
    if (cp == 0)
        return u' ';
    const char16_t unit = CharacterAtCp(document, cp - 1);
    return unit < 0x0002 ? u' ' : unit;
}

void ApplySmartQuotes(const LumaretDoc *document, const DocRange &range, EditUnits &text)
{
    char16_t previous = UnitBefore(document, range.firstCp);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t next = i + 1 < text.size() ? text[i + 1] : CharacterAtCp(document, range.limitCp);
        text[i] = quoteForCurrentChar(text[i], previous, next);
        previous = text[i];
    }
}

// A selection gives up what the new text should not replace: trailing white
// space after a word selection replaced by a word, or the paragraph mark it
// ends with when the text does not end a paragraph.
void AdjustSelectedRange(LumaretDoc *document, Pane *pane, const EditUnits &text,
                         bool endsParagraph, DocRange *range)
{
    const CharType firstType = TypeOfChar(text.front());
    if (g_lumaretConfig.smartCopyPaste && pane->selectState.units == 5 && firstType != kCharSpace
        && firstType != kCharPunctuation && !CharIsSpace(text.back())) {
        while (range->limitCp > range->firstCp && CharIsSpace(CharacterAtCp(document, range->limitCp - 1)))
            --range->limitCp;
        return;
    }
    if (endsParagraph)
        return;
    DocRange paragraph;
    FetchParaProps(document, pane, range->limitCp - 1, &paragraph, nullptr);
    if (paragraph.limitCp == range->limitCp && EndsParagraph(CharacterAtCp(document, range->limitCp - 1)))
        --range->limitCp;
}

// A new paragraph typed at the last unit of a knot that ends its paragraph
// starts after the knot.
void MovePastKnotEnd(LumaretDoc *document, DocRange *range)
{
    KnotInfo knot;
    if (!FetchKnot(document, range->firstCp, &knot, kKnotAny))
        return;
    if (knot.kink.knotType != kKnotTocEntry && knot.kinkCount >= 2
        && knot.limitCp < document->documentLength && EndsParagraph(CharacterAtCp(document, knot.limitCp))
        && range->firstCp == knot.limitCp - 1) {
        range->firstCp = range->limitCp = knot.limitCp;
    }
}

// Gives an empty new paragraph the records of the style that follows the
// remembered paragraph's style; answers whether it did.
bool ApplyNextStyle(LumaretDoc *document, Pane *pane, const PropertyRecord &remembered,
                    int32_t newParaCp, CharProperties *insertionProps)
{
    DocRange paragraph;
    PropertyRecord current;
    FetchParaProps(document, pane, newParaCp, &paragraph, &current);
    if (paragraph.limitCp - paragraph.firstCp != 1)
        return false;
    const StyleEntry style = StyleEntryAt(document, remembered.props.paraProps.styleIndex);
    if (style.nextStyle == kNoStyle || style.nextStyle == current.props.paraProps.styleIndex)
        return false;
    const StyleEntry next = StyleEntryAt(document, style.nextStyle);
    if (next.propType != kPropPara)
        return false;
    const PropertyRecord characters = StoredRecordAt(document, next.secondFormatting);
    DocRange range = paragraph;
    if (characters.propType == kPropChar) {
        ApplyPropsToRange(&range, pane, characters);
        *insertionProps = characters.props.charProps;
    }
    range = paragraph;
    return ApplyPropsToRange(&range, pane, StoredRecordAt(document, next.firstFormatting));
}

// The new text [first, limit) takes the run of the text before it when that
// run has the index already; else the new text becomes a run of its own.
void GiveNewTextIndex(const DocRange &range, uint32_t index)
{
    BWArrayCP *runs = range.lumaretDoc->charRuns;
    const uint64_t run = runs->indexOfCpSafe(range.firstCp);
    if (run > 0 && run < runs->count() && runs->cpAtIndex(run) == range.firstCp) {
        if (runs->valueAt<uint32_t>(run - 1) == index) {
            if (runs->cpAtIndex(run + 1) == range.limitCp)
                runs->deleteEntryAtIndex(run);
            else
                runs->replaceCp(range.limitCp, run);
            return;
        }
    }
    SplitRuns(range, nullptr, kPropChar, nullptr, index);
}

void SetNewTextProperties(LumaretDoc *document, const DocRange &range, CharProperties properties)
{
    PropertyRecord record;
    record.propType = kPropChar;
    record.props.charProps = properties;
    if (HasLinkStyle(document, properties))
        SetDefaultProperties(document, kPropChar, &record);
    // The new text holds no kink unit, so its own run is the one in force: the
    // look-up asks for the run's range, which skips the kink check.
    PropertyRecord inForce;
    DocRange run;
    FetchCharProps(document, range.firstCp, &run, &inForce);
    if (PropertyRecordsEqual(inForce, record))
        return;
    const uint32_t index = IndexForProperties(document, record);
    if (index != kNoPropertyIndex && range.limitCp > range.firstCp)
        GiveNewTextIndex(range, index);
}

// Where the insertion point goes after new text, and what it types with next.
enum class CaretAfterInsert {
    kStays,            // the selection is left to the caller
    kTextProperties,   // after the new text, with the properties of the text before it
    kGivenProperties,  // after the new text, with the properties the text was given
};

bool InsertNewTextCore(DocRange *range, Pane *pane, const char16_t *text, int32_t length,
                       const CharProperties &properties, int32_t descriptor, CaretAfterInsert caret);

} // namespace

bool InsertTextOverSel(LumaretDoc *document, Pane *pane, const char16_t *text, int32_t length,
                       int32_t descriptor, bool typed)
{
    if (length <= 0)
        return true;
    EditUnits units(text, text + length);
    bool endsParagraph = EndsParagraph(units.back());
    if (document->lineEditor && endsParagraph) {
        units.pop_back();
        if (units.empty())
            return true;
        endsParagraph = false;
    }

    FollowEdit(HideSelectionChange(document, pane));
    if (pane->selectState.frameIndex != kTextSelection)
        FollowEdit(SelectChange(document, pane, 0, 0, false));
    DocRange range{document, pane->selectState.firstCp, pane->selectState.limitCp};
    AdjustRangeForPaste(&range, pane);
    CharProperties properties;
    FetchCharPropsFromSelection(document, pane, &properties);

    const DocProperties &docProps = document->docProps;
    if (g_lumaretConfig.smartQuotes && !docProps.suppressConversion && !docProps.suppressSmartQuotes)
        ApplySmartQuotes(document, range, units);

    PropertyRecord rememberedPara;
    if (endsParagraph)
        FetchParaProps(document, pane, range.firstCp, nullptr, &rememberedPara);

    if (range.firstCp < range.limitCp)
        AdjustSelectedRange(document, pane, units, endsParagraph, &range);
    else if (units.size() == 1 && endsParagraph)
        MovePastKnotEnd(document, &range);

    // The insertion point goes on with the properties the text was typed with.
    if (!InsertNewTextCore(&range, pane, units.data(), int32_t(units.size()), properties, descriptor,
                           CaretAfterInsert::kGivenProperties))
        return false;
    if (descriptor != 0) {
        if (LumaretHost *host = CurrentLumaretHost())
            host->HidePointerUntilMoved();
    }

    if (endsParagraph) {
        // range is collapsed after the new mark, at the start of the new paragraph.
        DocRange ended{document, range.firstCp - 1, range.firstCp};
        ApplyPropsToRange(&ended, pane, rememberedPara);
        CharProperties nextProps;
        if (range.firstCp < document->userLength
            && ApplyNextStyle(document, pane, rememberedPara, range.firstCp, &nextProps))
            pane->selectState.charProps = nextProps;
    }
    if (typed && !endsParagraph && (g_lumaretConfig.textSubstitution || g_lumaretConfig.keepTypingHistory))
        ExpandTypedText(document, pane, range.limitCp - int32_t(units.size()), units.data(), int32_t(units.size()));
    return true;
}

bool InsertNewText(DocRange *range, Pane *pane, const char16_t *text, int32_t length,
                   const CharProperties &properties, int32_t descriptor, bool select)
{
    return InsertNewTextCore(range, pane, text, length, properties, descriptor,
                             select ? CaretAfterInsert::kTextProperties : CaretAfterInsert::kStays);
}

namespace {

bool InsertNewTextCore(DocRange *range, Pane *pane, const char16_t *text, int32_t length,
                       const CharProperties &properties, int32_t descriptor, CaretAfterInsert caret)
{
    LumaretDoc *document = range->lumaretDoc;
    const bool withWindow = document->window != nullptr;
    const bool recording = descriptor != 0 && withWindow;
    const bool wasDeferred = IsDisplayDeferred();
    if (length <= 0) {
        if (recording)
            SetUndoForRange(*range, pane, kUndoReplaceRange, UndoDescriptor(descriptor));
        const bool deleted = DeleteTextInRange(range, pane);
        if (recording)
            CommitUndoForRange(deleted ? range : nullptr);
        return deleted;
    }

    EditUnits units(text, text + length);
    bool hasParagraphEnd = false;
    for (char16_t &unit : units) {
        if (unit < 0x0002)
            unit = u' ';
        hasParagraphEnd = hasParagraphEnd || unit == u'\n' || unit == 0x000B || unit == 0x000C;
    }

    if (recording)
        SetUndoForRange(*range, pane, descriptor == kUndoNameTyping ? kUndoTyping : kUndoReplaceRange,
                        UndoDescriptor(descriptor));
    if (withWindow) {
        FollowEdit(HideSelectionChange(document, pane));
        DeferDisplay();
    }

    // The final paragraph marks are never replaced.
    if (range->limitCp >= document->userLength) {
        range->limitCp = document->userLength - (pane->displayOptions.paneContents >= 2 ? 2 : 1);
        range->firstCp = std::min(range->firstCp, range->limitCp);
    }

    bool deleted = false;
    bool done = true;
    if (IsColumnSelection(pane->selectState)) {
        done = DeleteColumnText(document, pane, range);
        deleted = done;
    } else if (range->firstCp < range->limitCp) {
        done = DeleteTextInRange(range, pane);
        deleted = done;
    }
    if (deleted) {
        const int32_t visible = _VisibleCpCore(document, pane, range->firstCp, true, false);
        range->firstCp = range->limitCp = std::min(visible, document->userLength - 1);
    }
    EditChange told;
    if (done) {
        document->editHasNoPara = !hasParagraphEnd;
        done = ReplaceRangeCore(range, pane, nullptr, units.data(), length, false, &told);
        document->editHasNoPara = 0;
    }
    if (!done) {
        if (recording) {
            const DocRange emptied{document, range->firstCp, range->firstCp};
            CommitUndoForRange(deleted ? &emptied : nullptr);
        }
        if (withWindow)
            UndeferDisplay(2);
        return false;
    }

    const int32_t insertionPoint = std::min(told.postReplaceCp, document->userLength - 1);
    SetNewTextProperties(document, *range, properties);
    if (withWindow)
        UndeferDisplay(2);
    if (caret != CaretAfterInsert::kStays) {
        EditChange selected = SelectChange(document, pane, insertionPoint, insertionPoint, !wasDeferred);
        if (caret == CaretAfterInsert::kGivenProperties)
            selected.selectInsertionProps = properties;
        FollowEdit(selected);
        if (deleted && withWindow) {
            if (LumaretHost *host = CurrentLumaretHost())
                host->NoteNewScrollPosition(document, pane);
        }
    }
    pane->selectState.caretPosition = -1.0f;
    if (recording)
        CommitUndoForRange(range);
    range->firstCp = range->limitCp;
    return true;
}

} // namespace
