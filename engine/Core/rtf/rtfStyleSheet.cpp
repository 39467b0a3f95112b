/*
 * Reads the style sheet group into entries of state.styles and turns an entry into a document
 * style when a style word first refers to it. _CreateStyleSheet gathers the words and name of one
 * style in a StyleInProgress, and FinishStyle either applies it to document style 0, when its
 * number is 0, or appends it. Later _ResolveStyleWord finds the entry by number and kind, and
 * ResolveStyle makes it along with its base and next styles. The sheet has to be read before the
 * words that refer to it, and documentStyle in an entry remembers what was already made.
 */
#include "rtf/rtfDeclarations.h"

#include "bwLog.h"
#include "properties/property.h"
#include "rtf/rtfFormatting.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfStructures.h"
#include "rtf/rtfTokenizer.h"
#include "styles/style.h"

#include "BWArrayString.h"

#include <algorithm>
#include <array>

// The style sheet: its styles are read into the reading state and become
// document styles when the text first names them, so that a style the text
// never uses is not made.

namespace {

constexpr int32_t kRtfNoBasedOn = 222;
// Marks an entry that has no document style yet and is also the failure result of ResolveStyle, so
// no real style index may take this value.
constexpr uint32_t kRtfUnresolved = 32767;
constexpr int kBorderSlots = 6;

// Keeps a property set for each kind of word, since the style's kind is settled only when its
// group ends; MakeRecords then copies the sets that kind uses.
struct StyleInProgress
{
    RtfStyle style;
    CharProperties characters{};
    ParaProperties paragraph{};
    ChapterProperties chapter{};
    TableProperties table{};
    std::array<BorderInfo, kBorderSlots> borders{};
    // The slot border words write to, moved by lumrdest. Paragraph styles take slot 1 and table
    // styles slot 4, so without lumrdest a border word lands in the paragraph's border.
    int borderSlot = 1;
    bool started = false;
};

PropertyRecord BaseRecord(int32_t propType)
{
    PropertyRecord record{};
    SetBaseProperties(propType, &record);
    return record;
}

// Each style starts from the base properties, so nothing carries over from the one before it in
// the sheet.
StyleInProgress NewStyle(const RtfParseState &state)
{
    StyleInProgress style;
    style.characters = BaseRecord(kPropChar).props.charProps;
    style.characters.fontIndex = uint16_t(state.defaultFont.value_or(0));
    style.characters.quarto = kFallbackQuarto;
    style.paragraph = BaseRecord(kPropPara).props.paraProps;
    style.chapter = BaseRecord(kPropChapter).props.chapterProps;
    style.table = BaseRecord(kPropTable).props.tableProps;
    style.borders.fill(BaseRecord(kPropBorder).props.borderInfo);
    return style;
}

// A built-in name is kept for the kinds that have it; any other becomes a
// name of the style's own, so that the style does not take a built-in role.
void SetName(StyleInProgress &progress, const QString &text)
{
    RtfStyle &style = progress.style;
    style.name = text.section(QLatin1Char(','), 0, 0);
    const uint32_t id = StyleIdForName(style.name);
    // Character styles keep ids below 7 and paragraph styles 12 to 29. A character style numbered
    // 4 whose name yields the built-in id 15 therefore becomes renamed_4 with the user id.
    const bool kept = id == 0 || (style.kind == kPropChar && id < 7) || (style.kind == kPropPara && id >= 12 && id < 30);
    if (id != kUserStyleId && !kept) {
        style.name = QStringLiteral("renamed_%1").arg(style.rtfNumber);
        style.styleId = kUserStyleId;
    } else {
        style.styleId = id;
    }
}

void MakeRecords(StyleInProgress &progress)
{
    RtfStyle &style = progress.style;
    style.first = BaseRecord(style.kind);
    switch (style.kind) {
    case kPropPara: {
        ParaProperties &paragraph = style.first.props.paraProps;
        paragraph = progress.paragraph;
        paragraph.borderInfo = progress.borders[1];
        // A hanging first line reaches back no further than the left indent: with leftIndent 300
        // and firstIndent -500 the result is -300, so the line starts at 0.
        paragraph.firstIndent = std::max(paragraph.firstIndent, -paragraph.leftIndent);
        style.second = BaseRecord(kPropChar);
        style.second.props.charProps = progress.characters;
        break;
    }
    case kPropChar:
        style.first.props.charProps = progress.characters;
        break;
    case kPropChapter:
        style.first.props.chapterProps = progress.chapter;
        break;
    case kPropTable:
        style.first.props.tableProps = progress.table;
        style.first.props.tableProps.border = progress.borders[4];
        break;
    default:
        break;
    }
    // Only a placeholder; ResolveStyle sets the real index once the document has assigned one.
    SetOwnStyleIndex(&style.first, 0);
}

// The Normal style of the RTF becomes the document's.
bool SetNormal(RtfParseState &state, const RtfStyle &style)
{
    // A default font that is already known wins. Otherwise Normal's font fills the gap, and the
    // styles read after it start with that font through NewStyle.
    if (!state.defaultFont && style.kind == kPropPara)
        state.defaultFont = style.second.props.charProps.fontIndex;
    state.firstTextPending = false;
    if (style.kind != kPropPara)
        return true;
    // The current next style is read and passed back in, so that ChangeStyle keeps that link.
    const StyleEntry normal = StyleEntryAt(state.document, 0);
    return ChangeStyle(state.document, 0, kPropPara, kNoStyle, normal.nextStyle, style.first, style.second);
}

// Runs when the style's group is over, because SetName needs the final kind and number.
bool FinishStyle(RtfParseState &state, StyleInProgress &progress, const QString &name)
{
    SetName(progress, name);
    MakeRecords(progress);
    if (progress.style.rtfNumber == 0)
        return SetNormal(state, progress.style);
    state.styles.push_back(progress.style);
    return true;
}

// A style-number word of the style sheet: the style's kind and number.
void SetKind(StyleInProgress &progress, int32_t kind, int32_t number, const char *inNormal)
{
    progress.style.kind = kind;
    progress.style.rtfNumber = number;
    if (number == 0)
        BW_ASSERT_FAILED(inNormal);
}

// One word of a style's group; false when an executor fails.
bool StyleWord(RtfParseState &state, StyleInProgress &progress)
{
    const int32_t n = state.parameter;
    // Style-number words are caught before the executors: here they name the style being defined,
    // whereas in the text they refer to one.
    switch (g_rtfKeyInfos[state.keyRow].propType) {
    case kPropChar:
        if (state.keyRow == RtfKey("cs")) {
            SetKind(progress, kPropChar, n, "charProps styleIndex in normal");
            return true;
        }
        return _ExecuteCharKeyword(state, &progress.characters);
    case kPropPara:
        if (state.keyRow == RtfKey("s")) {
            progress.style.rtfNumber = n;
            return true;
        }
        return _ExecuteParaKeyword(state, &progress.paragraph);
    case kPropChapter:
        if (state.keyRow == RtfKey("ds")) {
            SetKind(progress, kPropChapter, n, "chapterProps styleIndex in normal");
            return true;
        }
        return _ExecuteChapterKeyword(state, &progress.chapter);
    case kPropFrame:
        return true;
    case kPropTable:
        if (state.keyRow == RtfKey("lumrts")) {
            SetKind(progress, kPropTable, n, "tableProps styleIndex in normal");
            return true;
        }
        return _ExecuteTableKeyword(state);
    case kPropBorder:
        return _ExecuteBorderKeyword(state, &progress.borders[size_t(progress.borderSlot)]);
    case kPropNone:
        // A number outside 0 to 5 leaves the slot as it was, which keeps borderSlot a valid index.
        if (state.keyRow == RtfKey("lumrdest") && n >= 0 && n < kBorderSlots)
            progress.borderSlot = n;
        else if (state.keyRow == RtfKey("snext"))
            progress.style.next = n;
        else if (state.keyRow == RtfKey("sbasedon"))
            progress.style.basedOn = n;
        return true;
    default:
        BW_ASSERT_FAILED("Unknown propType");
        return true;
    }
}

// Numbers are matched within a kind, so s1 and cs1 can be two different styles.
int32_t KindOfStyleWord(uint32_t keyRow)
{
    switch (keyRow) {
    case RtfKey("cs"): return kPropChar;
    case RtfKey("ds"): return kPropChapter;
    case RtfKey("lumrts"): return kPropTable;
    default: return kPropPara;
    }
}

uint32_t ResolveStyle(RtfParseState &state, int32_t number, int32_t kind);

// A based-on or next number: none is the fallback.
uint32_t ResolveLink(RtfParseState &state, int32_t number, int32_t kind, uint32_t none)
{
    if (number == kRtfNoBasedOn || number == int32_t(kRtfUnresolved))
        return none;
    return ResolveStyle(state, number, kind);
}

// Number 0 is document style 0 whatever the kind. An unknown number gives kRtfUnresolved without
// setting an error, while a style that cannot be made also sets the memory error.
uint32_t ResolveStyle(RtfParseState &state, int32_t number, int32_t kind)
{
    if (number == 0)
        return 0;
    const auto found = std::find_if(state.styles.begin(), state.styles.end(), [&](const RtfStyle &style) {
        return style.rtfNumber == number && style.kind == kind;
    });
    if (found == state.styles.end()) {
        BW_ASSERT_FAILED("styleCode not found");
        return kRtfUnresolved;
    }
    const size_t at = size_t(found - state.styles.begin());
    if (state.styles[at].documentStyle != kRtfUnresolved)
        return state.styles[at].documentStyle;
    LumaretDoc *document = state.document;
    // When the document can take no more styles, the text falls back to style 0 instead of
    // failing.
    if (document->styles->count() >= kMaxStyles)
        return 0;
    RtfStyle style = state.styles[at];
    const uint32_t index = style.styleId == kUserStyleId
                               ? CreateStyle(document, style.name, kUserStyleId, 0, kNoStyle, style.first, style.second)
                               : StyleIndexForStyleId(document, style.styleId, true);
    if (index == kNoIndex) {
        _SetRtfError(state, kRtfMemoryMessage);
        return kRtfUnresolved;
    }
    // Recorded before its base and next are resolved, so that cycles end here.
    state.styles[at].documentStyle = index;
    SetOwnStyleIndex(&style.first, index);
    const uint32_t basedOn = ResolveLink(state, style.basedOn, kind, 0);
    if (basedOn == kRtfUnresolved)
        return kRtfUnresolved;
    uint32_t next = kNoStyle;
    if (kind == kPropPara) {
        // If styles 1 and 2 name each other as next, resolving 1 records its index and goes on to
        // 2, which finds 1 already recorded and stops there.
        next = ResolveLink(state, style.next, kind, index);
        if (next == kRtfUnresolved)
            return kRtfUnresolved;
    }
    // A new style already has Normal as its base and itself as its next.
    if (basedOn != 0 || (kind == kPropPara && next != index))
        ChangeStyle(document, index, uint32_t(kind), basedOn, next, style.first, style.second);
    return index;
}

} // namespace

RtfCode _CreateStyleSheet(RtfParseState &state)
{
    state.semicolonEndsText = true;
    // Chapter words in a style run through a shared executor, so the flag is set aside here and
    // put back when the sheet ends.
    const bool chapterChanged = state.chapterChanged;
    const int32_t sheetDepth = state.depth;
    StyleInProgress progress = NewStyle(state);
    QString name;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        switch (code) {
        case RtfCode::kGroupEnd:
            // The depth tells which group closed: above sheetDepth an inner group of a style,
            // equal to it the style's own group, below it the sheet itself.
            if (state.depth > sheetDepth)
                break;
            // The started test keeps the closing of the sheet from adding an empty style after the
            // last one. A style written straight into the sheet, with no group of its own, is
            // finished here too.
            if (progress.started && !FinishStyle(state, progress, name))
                return _Failure(state);
            if (state.depth < sheetDepth) {
                state.semicolonEndsText = false;
                state.chapterChanged = chapterChanged;
                return kRtfContinue;
            }
            progress = NewStyle(state);
            name.clear();
            break;
        case RtfCode::kText:
            progress.started = true;
            // Text can arrive in several pieces, so the name is collected until the group ends.
            name += QString::fromUtf16(state.tokenText.data(), qsizetype(state.tokenText.size()));
            break;
        case RtfCode::kControlWord:
            progress.started = true;
            if (!StyleWord(state, progress))
                return _Failure(state);
            break;
        case RtfCode::kEnd:
        case RtfCode::kFailure:
            return code;
        default:
            return _Malformed(state);
        }
    }
}

// On failure *styleIndex keeps its old value.
bool _ResolveStyleWord(RtfParseState &state, uint16_t *styleIndex)
{
    const uint32_t index = ResolveStyle(state, state.parameter, KindOfStyleWord(state.keyRow));
    if (index == kRtfUnresolved)
        return false;
    *styleIndex = uint16_t(index);
    return true;
}
