/*
 * Writes one knot at a time for the walk over the text. _EmitKnot fetches the knot at cp, chooses
 * an emitter by its type and answers the cp where the walk goes on. The emitters reach a knot's
 * text through its parts, the stretches between neighbouring kinks. EmitList hands its range back
 * to the walk, with the list's id, cp and properties held in the writer state meanwhile. The
 * braces of a group are spread over several calls, so each emitter has to close what it opens.
 */
#include "rtf/rtfWriterState.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/variable.h"
#include "links/bookmark.h"
#include "styles/style.h"
#include "rtf/rtfKeys.h"

#include <algorithm>
#include <array>

// Knots in the walk: each is written as the words and groups other programs
// know (fields, bookmarks, lists, tables, pictures) or, where RTF has none, as
// our own words, and the walk goes on after it.

namespace {

// The text between two kinks of a knot: part 0 follows the first kink.
DocRange KnotPart(const KnotInfo &knot, uint32_t part)
{
    // With kinks at 10, 15 and 20, part 0 is 11 to 15 and part 1 is 16 to 20; neighbouring kinks
    // give an empty range. The part needs a kink after it, so the last kink starts none.
    return {knot.document, knot.kinkCps[part] + 1, knot.kinkCps[part + 1]};
}

QString PartText(const KnotInfo &knot, uint32_t part)
{
    const DocRange range = KnotPart(knot, part);
    return RawTextString(knot.document, range.firstCp, range.limitCp);
}

// Text that sits inside a field instruction or a private group: escaped as
// body text, so that braces and backslashes a user typed stay text.
void EmitPartText(RtfWriterState &state, const KnotInfo &knot, uint32_t part)
{
    const DocRange range = KnotPart(knot, part);
    _EmitDocText(state, range.firstCp, range.limitCp);
}

void EmitBookmark(RtfWriterState &state, const KnotInfo &knot)
{
    // The outer group keeps the hidden-text word \v from reaching the text after the bookmark. The
    // name is written twice because RTF pairs bkmkstart with bkmkend by name.
    _EmitStructure(state, "{");
    _EmitControlWord(state, RtfKey("v"));
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("bkmkstart"));
    _EmitOneWord(state, PartText(knot, 0));
    _EmitStructure(state, "}");
    // An empty display part is written as a space, so that the bookmark still encloses a
    // character.
    const DocRange display = KnotPart(knot, 1);
    if (display.limitCp > display.firstCp)
        _EmitDocText(state, display.firstCp, display.limitCp);
    else
        _EmitStructure(state, " ");
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("bkmkend"));
    _EmitOneWord(state, PartText(knot, 0));
    _EmitStructure(state, "}}");
}

// A URL inside the instruction's quotes: a quote of its own would end it.
void EmitUrl(RtfWriterState &state, const QString &url)
{
    QString quoted = url;
    quoted.replace(QLatin1Char('"'), QLatin1String("%22"));
    _EmitOneWord(state, quoted);
}

void EmitLink(RtfWriterState &state, const KnotInfo &knot)
{
    _EmitStructure(state, "{");
    _EmitControlWord(state, RtfKey("field"));
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("fldinst"));
    _EmitStructure(state, "{HYPERLINK \"");
    EmitUrl(state, PartText(knot, 0));
    // Closes the quote, the HYPERLINK group and the fldinst group, then opens the result group;
    // the last two braces below close that one and the field.
    _EmitStructure(state, "\"}}{");
    _EmitControlWord(state, RtfKey("fldrslt"));
    EmitPartText(state, knot, 1);
    _EmitStructure(state, "}}");
}

void EmitTag(RtfWriterState &state, const KnotInfo &knot)
{
    // Without a host the tag goes unrecorded but is still written.
    if (LumaretHost *host = CurrentLumaretHost())
        host->RecordTagFromRtf(knot);
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("lumrtag"));
    EmitPartText(state, knot, 0);
    _EmitStructure(state, "}");
}

// The list's paragraphs, each naming the list's id and its level.
void EmitList(RtfWriterState &state, const KnotInfo &knot)
{
    _EmitControlWord(state, RtfKey("lumrlist"));
    _EmitStructure(state, "\n");
    const PropertyRecord record = StoredRecordAt(knot.document, knot.kink.propertyIndex);
    // The outer list's values are kept in locals and brought back after the nested text, so that
    // the paragraphs following an inner list name the outer one again.
    const int32_t outerId = state.currentListId;
    const int32_t outerCp = state.currentListCp;
    const ListProperties outerList = state.currentList;
    state.currentListId = _ListIdOfKnot(state, knot.firstCp);
    state.currentListCp = knot.firstCp;
    state.currentList = record.props.listProps;
    // Leaves out the list's own first and last kinks: a list from 10 to 30 walks 11 to 29.
    // Starting at firstCp would meet this same list again.
    _EmitNestedText(state, knot.firstCp + 1, knot.limitCp - 1);
    state.currentListId = outerId;
    state.currentListCp = outerCp;
    state.currentList = outerList;
    _EmitControlWord(state, RtfKey("lumrlistend"));
    _EmitStructure(state, "\n");
}

void EmitNumberFormat(RtfWriterState &state, uint32_t format, const char *inconsistency)
{
    // A word of 0 means the format has none; the inconsistency is logged and format 0's word is
    // written instead.
    uint32_t word = _NumberFormatWord(int32_t(format));
    if (word == 0) {
        BW_ASSERT_FAILED(inconsistency);
        word = _NumberFormatWord(0);
    }
    _EmitControlWord(state, word);
}

// A field: the instruction's word, the bookmark it names when there is one,
// and the variable's text as it shows now.
void EmitFieldVariable(RtfWriterState &state, const KnotInfo &knot, uint32_t fieldRow, uint32_t bookmarkIndex)
{
    _EmitStructure(state, "{");
    _EmitControlWord(state, RtfKey("field"));
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("fldinst"));
    _EmitStructure(state, " ");
    // The field's name is the table's keyword in capitals: the row of "ref" gives REF.
    _EmitStructure(state, QString::fromLatin1(g_rtfKeyInfos[fieldRow].keyword).toUpper().toStdString());
    if (bookmarkIndex != kNoIndex) {
        const QString guid = BookmarkGuid(knot.document, bookmarkIndex);
        // The literal puts two backslashes in the output, RTF's escape for one, so the instruction
        // reads HYPERLINK \l "guid"; the other fields take the guid bare, as in REF guid.
        _EmitStructure(state, fieldRow == RtfKey("hyperlink") ? " \\\\l \"" : " ");
        _EmitTextRunString(state, guid);
        if (fieldRow == RtfKey("hyperlink"))
            _EmitStructure(state, "\"");
    }
    _EmitStructure(state, "}{");
    _EmitControlWord(state, RtfKey("fldrslt"));
    _EmitTextRunString(state, VariableStringForKnot(knot, &state.pane));
    _EmitStructure(state, "}}");
}

void EmitVariable(RtfWriterState &state, const KnotInfo &knot)
{
    const KinkEntry &kink = knot.kink;
    const uint32_t format = kink.half1;
    // Looked up for every kind of variable, though only the reference, link and page reference
    // cases use it.
    const uint32_t bookmark = BookmarkIndexForGuidIndex(knot.document, kink.extra);
    switch (kink.value) {
    case kVarBookRef:
    case kVarBookRefPage: EmitFieldVariable(state, knot, RtfKey("ref"), bookmark); break;
    case kVarChapName: _EmitControlWord(state, RtfKey("lumrchnm")); break;
    case kVarChapNo:
        EmitNumberFormat(state, format, "bad variableVar.numberFormat 1");
        _EmitControlWord(state, RtfKey("sectnum"));
        break;
    case kVarChapNo1:
        EmitNumberFormat(state, format, "bad variableVar.numberFormat 1");
        _EmitControlWord(state, RtfKey("lumrchone"));
        break;
    case kVarDate:
        // The private word keeps the exact format and the standard word is the nearest to it:
        // format 0 gives chdpl, 1 gives chdpa, and any other, such as 5, chdate.
        _EmitControlAndValue(state, RtfKey("lumrdatefmt"), int32_t(format));
        _EmitControlWord(state, format == 0 ? RtfKey("chdpl") : format == 1 ? RtfKey("chdpa") : RtfKey("chdate"));
        break;
    case kVarDocName: _EmitControlWord(state, RtfKey("lumrfile")); break;
    case kVarLink:
    case kVarLinkPage: EmitFieldVariable(state, knot, RtfKey("hyperlink"), bookmark); break;
    case kVarPageCount: EmitFieldVariable(state, knot, RtfKey("numpages"), kNoIndex); break;
    case kVarPageNo:
        EmitNumberFormat(state, format, "bad variableVar.numberFormat 2");
        _EmitControlWord(state, RtfKey("chpgn"));
        break;
    case kVarBookPage:
        EmitNumberFormat(state, format, "bad variableVar.numberFormat 3");
        EmitFieldVariable(state, knot, RtfKey("pageref"), bookmark);
        break;
    case kVarPicNo: _EmitControlAndValue(state, RtfKey("lumrpicplace"), int32_t(format)); break;
    case kVarTime:
        _EmitControlAndValue(state, RtfKey("lumrtimefmt"), int32_t(format));
        _EmitControlWord(state, RtfKey("chtime"));
        break;
    default: BW_ASSERT_FAILED("Unsupported variable type"); break;
    }
}

} // namespace

int32_t _EmitKnot(RtfWriterState &state, int32_t cp, uint32_t *knotType)
{
    LumaretDoc *document = state.range.lumaretDoc;
    KnotInfo knot;
    const bool found = FetchKnot(document, cp, &knot, kKnotAny);
    // A cp inside a knot is logged, but the knot is still written whole from its start; with no
    // knot at all the walk steps over one character and knotType stays unset.
    if (!found || knot.firstCp != cp) {
        BW_ASSERT_FAILED("cp not start of knot");
        if (!found)
            return cp + 1;
    }
    if (knotType)
        *knotType = knot.kink.knotType;
    switch (knot.kink.knotType) {
    case kKnotBookmark: EmitBookmark(state, knot); break;
    case kKnotChapter: BW_ASSERT_FAILED("Chapter should have been handled elsewhere"); break;
    case kKnotCheckbox: _EmitControlAndValue(state, RtfKey("lumrcheck"), int32_t(knot.kink.value & 0xFF)); break;
    case kKnotDivider:
        // The low byte of extra picks the word, and the value is written one higher, so 0 goes out
        // as 1.
        _EmitControlAndValue(state, (knot.kink.extra & 0xFF) ? RtfKey("lumrmagic") : RtfKey("lumrdiv"),
                             int32_t(knot.kink.value) + 1);
        break;
    case kKnotLink: EmitLink(state, knot); break;
    case kKnotList: EmitList(state, knot); break;
    case kKnotPicture: _EmitPicture(state, knot.kink, int32_t(knot.kink.propertyIndex)); break;
    case kKnotTable: return _EmitTable(state, knot);
    case kKnotRow: return _EmitRow(state, knot);
    case kKnotTag: EmitTag(state, knot); break;
    case kKnotTocEntry: _EmitDocText(state, knot.firstCp + 1, knot.limitCp - 1); break;
    case kKnotVariable: EmitVariable(state, knot); break;
    default: break;  // automatic numbers, notes, shorts and contents tables are not written
    }
    // Goes on after the knot, and by at least one character even if limitCp were not past cp, so
    // that the walk cannot stand still.
    return std::max(knot.limitCp, cp + 1);
}
