/*
 * Reads RTF into an existing document, replacing its user text. ImportRtf detaches the window,
 * runs a pass with full formatting and, when the input turns out malformed and the document is not
 * a clip document, a second pass that takes text alone. A pass first checks for the opening rtf
 * word, then resets the document's styles and properties, then pulls tokens in a loop and sends
 * text, paragraph marks and control words to their handlers. The handlers share one RtfParseState,
 * built anew for a pass, and steer the loop by the code they return: kRtfContinue goes on,
 * anything else ends the pass.
 */
#include "rtf/rtfReader.h"

#include "bwLog.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "edit/registeredRange.h"
#include "knots/knot.h"
#include "panes/display.h"
#include "properties/PropertyTable.h"
#include "properties/property.h"
#include "rtf/rtfCodePages.h"
#include "rtf/rtfDeclarations.h"
#include "rtf/rtfDestinations.h"
#include "rtf/rtfFormatting.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfLists.h"
#include "rtf/rtfStructures.h"
#include "rtf/rtfText.h"
#include "rtf/rtfTokenizer.h"
#include "styles/style.h"
#include "tables/tableEdit.h"

#include "BWArrayString.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// In EMU, at 914400 to the inch: 6.5 * 914400 = 5943600. Stands in when the caller gives a width
// of 0.
constexpr int32_t kDefaultTextWidth = 5943600;  // 6.5 inches

// The formatting in force before the RTF sets any. A pass starts from it, and the character and
// paragraph words then change it in place through state.group.
RtfGroupState InitialGroupState()
{
    RtfGroupState group;
    group.paraProps = ParaProperties{};
    group.paraProps.borderInfo = _NoBorder();
    group.charProps = CharProperties{};
    group.charProps.quarto = kFallbackQuarto;
    group.charProps.textKolor = kBlackKolor;
    group.charProps.backgroundKolor = kNoKolor;
    return group;
}

// A pane of the reader's own, so that what the document's panes show and
// select stays as it was.
Pane ReaderPane()
{
    Pane pane{};
    pane.zoomValue = 1.0f;
    pane.displayOptions.paneContents = 1;
    pane.selectState = EmptySelectState();
    // The positions and the display index need explicit "none" values, because the zero that
    // Pane{} leaves there would be a real position or index.
    pane.lastInsertionPoint = kNoCp;
    pane.paraCacheStart = pane.paraCacheLimit = kNoCp;
    pane.displayIndex = kNoIndex;
    return pane;
}

// What an imported document's own properties are before the RTF sets any.
DocProperties ImportedDocProperties()
{
    DocProperties properties{};
    properties.barTabKolor = kBlackKolor;
    // One inch on each side, in EMU.
    properties.margins = {914400, 914400, 914400, 914400};
    properties.textOverrideKolor = kNoKolor;
    properties.backOverrideKolor = kNoKolor;
    properties.backgroundKolor = kNoKolor;
    properties.pictureIndex = kNoIndex;
    properties.opacity = 100;
    properties.backgroundScale = 1000;
    return properties;
}

// The RTF brings its own styles: the document keeps "Normal" alone, followed
// by itself, and no record names another style. Frame records lead with a
// picture index, not a style, and keep it.
bool ClearDocumentFormats(LumaretDoc *document)
{
    document->docProps = ImportedDocProperties();
    // Deletes from the end so that the indices still to be visited don't shift. With 4 styles the
    // body sees 3, 2 and 1; the test 1 > 1 then fails and style 0 stays. With a single style
    // nothing is deleted.
    for (uint64_t style = document->styles->count(); style-- > 1;)
        document->styles->deleteEntryAtIndex(style);
    StyleEntry normal = StyleEntryAt(document, 0);
    normal.nextStyle = kNoStyle;
    document->styles->replaceEntryAtIndex(0, &normal);
    PropertyTable *properties = document->properties;
    for (uint32_t index = 0; index < properties->count(); ++index) {
        PropertyRecord record = properties->recordAt(index);
        // Just these record types have an own style to reset. They may still name a style deleted
        // above, so they are pointed at style 0, the one that is left.
        const bool styled = record.propType == kPropChar || record.propType == kPropPara
                            || record.propType == kPropChapter || record.propType == kPropTable
                            || record.propType == kPropList;
        if (!styled || OwnStyleIndex(record) == 0)
            continue;
        SetOwnStyleIndex(&record, 0);
        // The record is a local copy, so the change reaches the table through this call alone.
        properties->replaceEntryAtIndex(index, &record);
    }
    // The records behind these cached indices may just have been rewritten. ~0u matches no record
    // index, which forces a fresh lookup.
    document->charCacheIndex = ~0u;
    document->paraCacheIndex = ~0u;
    return RebuildStyleList(document);
}

// upr: its group holds the text for readers without Unicode; the ud group
// that follows holds the Unicode text, which is read instead.
RtfCode ReadUnicodeAlternative(RtfParseState &state)
{
    // Reading the next token may enter the nested group and so raise the depth. If upr stands at
    // depth 3 and the token comes from depth 4, the rest of that inner group is skipped; if the
    // depth has not grown, there is nothing to skip. The token itself is dropped either way.
    const int32_t depth = state.depth;
    const RtfCode code = _GetNextRtfToken(state, false, RtfTextMode::kRun);
    if (RtfReadingEnded(code))
        return code;
    return state.depth > depth ? _ScanToGroupEnd(state) : kRtfContinue;
}

KinkEntry KinkData(uint32_t value)
{
    KinkEntry data{};
    data.value = value;
    return data;
}

// A word of no property record.
RtfCode PlainWord(RtfParseState &state)
{
    switch (state.keyRow) {
    case RtfKey("annotation"):
    case RtfKey("footer"):
    case RtfKey("footerf"):
    case RtfKey("footerl"):
    case RtfKey("footerr"):
    case RtfKey("footnote"):
    case RtfKey("header"):
    case RtfKey("headerf"):
    case RtfKey("headerl"):
    case RtfKey("headerr"):
    case RtfKey("info"):
    case RtfKey("listtext"):
    case RtfKey("tc"):
    case RtfKey("tcn"):
    case RtfKey("xe"):
        // The text of these groups doesn't belong to the body, so the whole group is passed over,
        // in both kinds of pass.
        return _ScanToGroupEnd(state);
    case RtfKey("ansicpg"):
        state.defaultEncoding = _EncodingForCodePage(state.parameter);
        return kRtfContinue;
    case RtfKey("mac"):
        state.defaultEncoding = TextEncoding::MacRoman;
        return kRtfContinue;
    case RtfKey("cocoartf"):
        state.origin = RtfOrigin::kSystem;
        return kRtfContinue;
    case RtfKey("colortbl"):
        // A text-only pass applies no formatting, so it skips the color, font and style tables
        // instead of building them. That also keeps a fault inside one of them from ending the
        // second pass.
        return state.textOnly ? _ScanToGroupEnd(state) : _CreateColorTable(state);
    case RtfKey("fonttbl"):
        return state.textOnly ? _ScanToGroupEnd(state) : _BuildFontMapping(state);
    case RtfKey("stylesheet"):
        return state.textOnly ? _ScanToGroupEnd(state) : _CreateStyleSheet(state);
    case RtfKey("uc"):
        // Kept in the group state because RTF scopes this count to the group that sets it.
        state.group.fallbackCount = state.parameter;
        return kRtfContinue;
    case RtfKey("upr"):
        return ReadUnicodeAlternative(state);
    case RtfKey("pict"):
        return _ImportPicture(state, state.keyRow);
    case RtfKey("NeXTGraphic"):
        return _HandleRtfdAttachment(state);
    case RtfKey("fldrslt"):
        _StartFieldResult(state);
        return kRtfContinue;
    case RtfKey("itap"):
        _SetTableNesting(state);
        return kRtfContinue;
    case RtfKey("clbrdrt"):
        // The one cell-side word without a border property type.
        return state.textOnly || _ExecuteTableKeyword(state) ? kRtfContinue : _Malformed(state);
    case RtfKey("lumrlist"):
        _MarkOwnList(state);
        return kRtfContinue;
    case RtfKey("lumrlistend"):
        // A failure here ends the import, since kFailure, unlike kMalformed, leads to no second
        // pass.
        return _FinishList(state) ? kRtfContinue : RtfCode::kFailure;
    case RtfKey("lumrignore"):
        state.skipNextControlWord = true;
        return kRtfContinue;
    case RtfKey("lumrcheck"):
        // Only the low byte of the parameter is kept: 257 gives 1.
        return _InsertKnot(state, kKnotCheckbox, KinkData(uint32_t(state.parameter) & 0xFF));
    case RtfKey("lumrdiv"):
    case RtfKey("lumrmagic"): {
        // The RTF counts from 1 and the knot's value from 0, so a parameter of 3 is stored as 2.
        KinkEntry divider = KinkData(uint32_t(state.parameter) - 1u);
        // A magic divider (shown only with the marks) stays one.
        divider.extra = state.keyRow == RtfKey("lumrmagic") ? 1 : 0;
        const RtfCode code = _InsertKnot(state, kKnotDivider, divider);
        // The divider ends its paragraph; the mark the RTF writes after it is not text.
        state.suppressNextParagraphMark = !state.textOnly;
        return code;
    }
    default:
        // Unknown words are ignored without an error, as RTF expects of its readers.
        return kRtfContinue;
    }
}

// The order of the tests matters. Words marked ignorable go to the destination reader before their
// property type is looked at. Words without a property type go to PlainWord even in a text-only
// pass, because encodings and skipped groups matter there too. What remains is formatting, which a
// text-only pass drops.
RtfCode DispatchKeyword(RtfParseState &state)
{
    if (state.keyIgnorable)
        return _ReadDestination(state);
    const int32_t propType = g_rtfKeyInfos[state.keyRow].propType;
    if (propType == kPropNone)
        return PlainWord(state);
    if (state.textOnly)
        return kRtfContinue;
    bool done = true;
    switch (propType) {
    case kPropChar:
        done = _ExecuteCharKeyword(state, &state.group.charProps);
        break;
    case kPropPara:
        done = _ExecuteParaKeyword(state, &state.group.paraProps);
        break;
    case kPropChapter:
        done = _ExecuteChapterKeyword(state, &state.scratchChapter);
        break;
    case kPropFrame:
        done = _ExecuteFrameKeyword(state, &state.scratchFrame);
        break;
    case kPropTable:
        done = _ExecuteTableKeyword(state);
        break;
    case kPropBorder:
        done = _ExecuteBorderKeyword(state, &state.border);
        break;
    case kPropDoc:
        // In a clip document the document words count as done without being executed, so they
        // neither change it nor make the input malformed.
        done = state.document->docType == kDocClip || _ExecuteDocumentKeyword(state);
        break;
    default:
        // The list tables are destinations whether or not "\*" marks them:
        // other programs write the override table without it.
        if (state.keyRow == RtfKey("listtable") || state.keyRow == RtfKey("listoverridetable"))
            return _ReadDestination(state);
        // List words outside a list table.
        _SetRtfError(state, kRtfMemoryMessage);
        return RtfCode::kMalformed;
    }
    // A handler that answers false ends the pass as malformed, which lets ImportRtf try again for
    // the text alone.
    return done ? kRtfContinue : _Malformed(state);
}

// One pass over the input, after its first word.
RtfCode ReadTokens(RtfParseState &state)
{
    for (;;) {
        RtfCode step = kRtfContinue;
        switch (const RtfCode code = _GetNextRtfToken(state, false, RtfTextMode::kRun)) {
        case RtfCode::kText:
            step = _InsertText(state);
            break;
        case RtfCode::kSpecial:
            step = _InsertParagraph(state) ? kRtfContinue : RtfCode::kFailure;
            break;
        case RtfCode::kControlWord:
            step = DispatchKeyword(state);
            break;
        case RtfCode::kEnd:
            // The old user text goes when the first insertion replaces it. Input that inserts
            // nothing never gets that far, so this step comes before the document is finished.
            if (!_DeleteUnreplacedText(state))
                return RtfCode::kFailure;
            return state.textOnly ? RtfCode::kEnd : _FinishDocument(state);
        default:
            // Errors from the tokenizer end the pass with their own code, so a malformed one can
            // still lead to the second pass.
            return code;
        }
        if (step != kRtfContinue)
            return step;
    }
}

RtfCode ReadInput(RtfParseState &state)
{
    const RtfCode first = _GetNextRtfToken(state, false, RtfTextMode::kRun);
    // Checked before ClearDocumentFormats, so input that is not RTF leaves the document's styles
    // and properties as they were.
    if (first != RtfCode::kControlWord || state.keyRow != RtfKey("rtf") || state.parameter != 1) {
        // Not RTF at all: no second pass.
        _SetRtfError(state, kRtfMalformedMessage);
        return RtfCode::kFailure;
    }
    // Runs again in a second pass, which removes the styles the first one brought in.
    if (!ClearDocumentFormats(state.document))
        return _Failure(state);
    return ReadTokens(state);
}

RtfCode ReadPass(RtfParseState &state)
{
    // The range stops one short of userLength, so the last character of the user text is not
    // replaced. With the first knot ending at 2 and a userLength of 10, it runs from 2 to 9. A
    // second pass computes it afresh and so covers what the first one inserted.
    LumaretDoc *document = state.document;
    // The first insertion replaces the user's text after the initial chapter.
    state.target = {document, KnotLimitCp(document, 0), document->userLength - 1};
    // These hold pointers into the state, so the state must outlive them. They are registered
    // because insertions move the positions they hold.
    const RegisteredRange registered(&state.target, 0);
    const RegisteredRange listKnot(&state.listKnot, 0);
    const RegisteredRange linkKnot(&state.structures.link.knot, 0);
    try {
        return ReadInput(state);
    } catch (const std::bad_alloc &) {
        // Running out of memory becomes an ordinary failure code, so ImportRtf still gets to put
        // the window and the document's flags back.
        return _Failure(state);
    }
}

} // namespace

void _SetRtfError(RtfParseState &state, const char *message)
{
    BW_ASSERT_FAILED("RTF parse error");
    // The first message wins: callers further out may report again as the error travels up, and
    // would otherwise hide the cause.
    if (state.error.isEmpty())
        state.error = QString::fromLatin1(message);
}

// For input that can't be interpreted: the returned code permits a second pass for the text, while
// that of _Failure does not.
RtfCode _Malformed(RtfParseState &state)
{
    _SetRtfError(state, kRtfMalformedMessage);
    return RtfCode::kMalformed;
}

RtfCode _Failure(RtfParseState &state)
{
    _SetRtfError(state, kRtfMemoryMessage);
    return RtfCode::kFailure;
}

bool ImportRtf(LumaretDoc *document, const QString &rtf, int32_t textWidth, bool paste, const QString &rtfdFolder,
               QString *error)
{
    // With no window attached, the edits of both passes can't draw. The pointer is kept here and
    // must be put back before returning.
    void *window = std::exchange(document->window, nullptr);
    document->noRangeCaches = 1;
    document->ignoreSelectionChange = 1;
    if (window)
        DeferDisplay();

    QString message;
    const auto readPass = [&](bool textOnly) {
        RtfParseState state;
        state.document = document;
        // A view of the string's own UTF-16 buffer, not a copy; rtf has to stay alive and
        // unchanged until the pass is over.
        state.source = std::u16string_view(reinterpret_cast<const char16_t *>(rtf.utf16()), size_t(rtf.size()));
        state.textOnly = textOnly;
        state.textWidth = textWidth != 0 ? textWidth : kDefaultTextWidth;
        state.paste = paste;
        state.rtfdFolder = rtfdFolder;
        state.group = InitialGroupState();
        state.border = _NoBorder();
        state.pane = ReaderPane();
        const RtfCode code = ReadPass(state);
        // Overwritten by a second pass, so a successful retry also clears the message of the
        // first.
        message = state.error;
        return code;
    };
    RtfCode code = readPass(false);
    // A clip document takes RTF whole or not at all.
    if (code == RtfCode::kMalformed && document->docType != kDocClip)
        code = readPass(true);

    document->noRangeCaches = 0;
    document->ignoreSelectionChange = 0;
    // Positions cached before the import no longer fit the new text. The bound keeps the loop
    // inside the pane array even if paneCount is larger.
    for (uint32_t i = 0; i < std::min(document->paneCount, kMaxPanes); ++i)
        ResetParaCache(&document->panes[i]);
    ClearKnotInfo(document, &document->tableKnotCache);
    ClearKnotInfo(document, &document->rowKnotCache);
    document->currentPaneIndex = 0;
    document->window = window;
    if (window) {
        // Marks the whole text as changed, then ends the deferral begun above. Both calls hang on
        // the same window test, so they stay paired.
        AccumulateDefer({document, 0, document->userLength});
        UndeferDisplay(kRedrawText);
    }
    EnsureAutoSizedTables(document);
    if (error)
        *error = message;
    // True also when only the text-only pass succeeded, so success doesn't mean that the
    // formatting was kept.
    return code == RtfCode::kEnd;
}
