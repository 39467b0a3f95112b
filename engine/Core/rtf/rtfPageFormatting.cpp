/*
 * Carries out the RTF words that set borders, document properties and chapter properties, and
 * swallows those for frames. Each executor switches on state.keyRow, the word last read, and
 * stores state.parameter in the record the caller passed; the document words write straight into
 * the document's own properties instead. Nothing is gathered and checked at the end: a word acts
 * on what earlier words left, so their order matters. Cell borders, and column words inside a
 * table definition of this engine, go on to _ExecuteTableKeyword. The answer is true unless that
 * call or the style lookup for ds answers false.
 */
#include "rtf/rtfFormatting.h"

#include "bwLog.h"
#include "rtf/rtfDeclarations.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfStructures.h"

#include <cstdlib>

// The executors of border, document, chapter and frame words.

namespace {

// Upper bound for cols, and through columnCount also for the index colw writes at; it must not
// exceed the length of columnWidths.
constexpr int32_t kRtfMaxChapterColumns = 10;
// In EMU, like the value lumrbdrthick stores: 50800 is 80 twips, or 4 points.
constexpr int32_t kRtfWavyThickness = 50800;

// A side joins the kind there is: alone it is that side, with another a box.
void AddBorderSide(BorderInfo *record, int32_t side)
{
    // Every nonzero kind counts as a side already there, so brdrt gives 4, a brdrl after it gives
    // 7, and further sides leave it at 7, the value box sets.
    record->borderKind = record->borderKind == 0 ? side : 7;
}

// Positions 1 to 3 are the top row and 4 to 6 the bottom one. Only the column changes here, and a
// smaller x gives a higher column: 720 twips are 457200 EMU, so column 3, and a position of 5
// becomes 6. A position outside 4 to 6, such as 0 for none yet, counts as top.
void SetPageNumberColumn(RtfParseState &state, ChapterProperties *record)
{
    const int32_t x = _TwipsToEmu(state.parameter);
    const int32_t column = x < 2590801 ? 3 : (x < 5181601 ? 2 : 1);
    const int32_t position = record->pageNumberPosition;
    const bool bottom = position >= 4 && position <= 6;
    record->pageNumberPosition = bottom ? column + 3 : column;
}

// The counterpart for the row, which keeps the column: position 5 gives (5 - 1) % 3 + 1 = 2.
// Without a usable position the column is 1. pgnx and pgny may come in either order: from 0, x 720
// and y 10000 give 3 then 6, or 4 then 6.
void SetPageNumberRow(RtfParseState &state, ChapterProperties *record)
{
    const bool bottom = _TwipsToEmu(state.parameter) >= 5029201;
    const int32_t position = record->pageNumberPosition;
    const int32_t column = position >= 2 && position <= 6 ? (position - 1) % 3 + 1 : 1;
    record->pageNumberPosition = bottom ? column + 3 : column;
}

// Splits a signed margin into its size and a flag for the sign: -1440 twips store 914400 with
// pushes 1. INT32_MIN has no positive counterpart, so it becomes INT32_MAX instead of overflowing.
void SetMargin(int32_t twips, int32_t *margin, uint8_t *pushes)
{
    const int32_t emu = _TwipsToEmu(twips);
    *pushes = emu < 0 ? 1 : 0;
    *margin = emu < 0 ? (emu == INT32_MIN ? INT32_MAX : -emu) : emu;
}

} // namespace

bool _ExecuteBorderKeyword(RtfParseState &state, BorderInfo *record)
{
    const int32_t n = state.parameter;
    switch (state.keyRow) {
    case RtfKey("brdrl"):
    case RtfKey("brdrbar"): AddBorderSide(record, 1); break;
    case RtfKey("brdrr"): AddBorderSide(record, 2); break;
    case RtfKey("brdrt"): AddBorderSide(record, 4); break;
    case RtfKey("brdrb"): AddBorderSide(record, 5); break;
    // box and brdrbtw combine to 9 in either order; after another kind each simply sets its own, 7
    // or 8.
    case RtfKey("box"): record->borderKind = record->borderKind == 8 ? 9 : 7; break;
    case RtfKey("brdrbtw"): record->borderKind = record->borderKind == 7 ? 9 : 8; break;
    // These words set the kind outright, whatever stood there. Kinds 3 and 6 come only from here,
    // as AddBorderSide never forms them.
    case RtfKey("lumrbdrlr"): record->borderKind = 3; break;
    case RtfKey("lumrbdrtb"): record->borderKind = 6; break;
    case RtfKey("lumrbdrrow"): record->borderKind = 10; break;
    case RtfKey("lumrbdrcol"): record->borderKind = 11; break;
    case RtfKey("lumrbdrrowcol"): record->borderKind = 12; break;
    case RtfKey("lumrbdrrowone"): record->borderKind = 13; break;
    case RtfKey("lumrbdrrowoneb"): record->borderKind = 14; break;
    case RtfKey("lumrbdrrowcols"): record->borderKind = 15; break;
    case RtfKey("brdrs"):
    case RtfKey("brdrsh"):
    case RtfKey("brdrframe"):
    case RtfKey("brdremboss"):
    case RtfKey("brdrengrave"):
    case RtfKey("brdrinset"):
    case RtfKey("brdroutset"): record->lineStyle = 0; break;
    case RtfKey("brdrdb"):
    case RtfKey("brdrtriple"): record->lineStyle = 1; break;
    case RtfKey("brdrdot"): record->lineStyle = 2; break;
    case RtfKey("brdrdash"):
    case RtfKey("brdrdashd"):
    case RtfKey("brdrdashdd"):
    case RtfKey("brdrdashdotstr"):
    case RtfKey("brdrdashsm"): record->lineStyle = 3; break;
    // The wavy styles bring their own thickness, so a lumrbdrthick takes effect only when it
    // follows them.
    case RtfKey("brdrwavydb"):
        record->lineStyle = 4;
        record->thickness = kRtfWavyThickness;
        break;
    case RtfKey("brdrwavy"):
        record->lineStyle = 5;
        record->thickness = kRtfWavyThickness;
        break;
    case RtfKey("lumrbdrgrad"): record->lineStyle = 6; break;
    // These share the style of brdrs and differ by the width set here; a brdrw read later replaces
    // it, one read earlier is lost.
    case RtfKey("brdrth"):
    case RtfKey("brdrthtnlg"):
    case RtfKey("brdrthtnmg"):
    case RtfKey("brdrthtnsg"):
    case RtfKey("brdrtnthlg"):
    case RtfKey("brdrtnthmg"):
    case RtfKey("brdrtnthsg"):
    case RtfKey("brdrtnthtnlg"):
    case RtfKey("brdrtnthtnmg"):
    case RtfKey("brdrtnthtnsg"):
        record->lineStyle = 0;
        record->lineWidth = 2;
        break;
    // Known but without effect; the case keeps it from the assertion below.
    case RtfKey("brdrhair"): break;
    // Replaces the whole record, so kind, colours and offset set by earlier words go too.
    case RtfKey("brdrnil"):
    case RtfKey("brdrnone"): *record = _NoBorder(); break;
    case RtfKey("brdrw"): record->lineWidth = _TwipsToEmu(n); break;
    case RtfKey("lumrbdrthick"): record->thickness = _TwipsToEmu(n); break;
    case RtfKey("brsp"): record->offset = _TwipsToEmu(n); break;
    case RtfKey("brdrcf"): record->lineKolor = _KolorFromKeywordValue(state, n, true); break;
    case RtfKey("lumrbdrinner"): record->innerKolor = _KolorFromKeywordValue(state, n, false); break;
    case RtfKey("cfpat"): record->backgroundKolor = _KolorFromKeywordValue(state, n, false); break;
    // These open a cell's border, which the table executor finds through the state; this record is
    // left as it is.
    case RtfKey("clbrdrt"):
    case RtfKey("clbrdrl"):
    case RtfKey("clbrdrb"):
    case RtfKey("clbrdrr"): return _ExecuteTableKeyword(state);
    default: BW_ASSERT_FAILED("unknown keyword"); break;
    }
    return true;
}

bool _ExecuteDocumentKeyword(RtfParseState &state)
{
    DocProperties &doc = state.document->docProps;
    const int32_t n = state.parameter;
    // Keeps the number's low byte, not a strict 0 or 1. A word without digits arrives with its
    // default in the parameter, while an explicit 0 turns the property off.
    const uint8_t flag = uint8_t(n);
    switch (state.keyRow) {
    case RtfKey("deftab"): doc.defaultTabWidth = _TwipsToEmu(n); break;
    case RtfKey("gutter"): doc.gutterWidth = _TwipsToEmu(n); break;
    case RtfKey("pgnstart"): doc.startPageNumber = int16_t(n); break;
    case RtfKey("margl"): doc.margins.left = _TwipsToEmu(n); break;
    case RtfKey("margr"): doc.margins.right = _TwipsToEmu(n); break;
    // Top and bottom margins keep their sign in a separate flag; left and right above store it in
    // the value itself.
    case RtfKey("margt"): SetMargin(n, &doc.margins.top, &doc.topMarginPushes); break;
    case RtfKey("margb"): SetMargin(n, &doc.margins.bottom, &doc.bottomMarginPushes); break;
    case RtfKey("facingp"): doc.diffRightHeaders = flag; break;
    case RtfKey("margmirror"): doc.mirrorLayout = flag; break;
    case RtfKey("widowctrl"): doc.widowsAndOrphans = flag; break;
    case RtfKey("makebackup"): doc.backupOnSave = flag; break;
    case RtfKey("lumrignoremarg"): doc.ignoreMargins = flag; break;
    case RtfKey("lumrnoemptyhdr"): doc.noEmptyHeaders = flag; break;
    case RtfKey("lumrnodocwrap"): doc.noWrapLines = flag; break;
    case RtfKey("lumrnopreview"): doc.noPreview = flag; break;
    case RtfKey("lumrnospell"): doc.noSpellCheck = flag; break;
    case RtfKey("lumrhidebmk"): doc.hideBookmarks = flag; break;
    case RtfKey("lumrnoconv"): doc.suppressConversion = flag; break;
    case RtfKey("lumrnoback"): doc.suppressBackground = flag; break;
    case RtfKey("lumrnoquote"): doc.suppressSmartQuotes = flag; break;
    case RtfKey("lumrbtcolor"): doc.barTabKolor = _KolorFromKeywordValue(state, n, false); break;
    case RtfKey("lumrbackclr"): doc.backgroundKolor = _KolorFromKeywordValue(state, n, false); break;
    case RtfKey("lumrbackopacity"): doc.opacity = uint32_t(n); break;
    case RtfKey("lumrbackscale"): doc.backgroundScale = uint32_t(n); break;
    // The cast keeps the bits of a negative offset: -20 twips are -12700 EMU, stored as
    // 4294954596.
    case RtfKey("lumrbackl"): doc.backLeft = uint32_t(_TwipsToEmu(n)); break;
    case RtfKey("lumrbackt"): doc.backTop = uint32_t(_TwipsToEmu(n)); break;
    case RtfKey("lumrtileback"): doc.tileBackground = flag; break;
    case RtfKey("lumrfillpage"): doc.fillPage = flag; break;
    case RtfKey("lumrbackcustom"): doc.customBackPos = flag; break;
    // Only noted here, because the font table that gives the number its meaning follows deff in
    // the header.
    case RtfKey("deff"): state.pendingFont = n; break;
    default: BW_ASSERT_FAILED("unknown keyword"); break;
    }
    return true;
}

bool _ExecuteChapterKeyword(RtfParseState &state, ChapterProperties *record)
{
    // Inside such a definition these words describe table columns. Returning before chapterChanged
    // is set keeps a table from counting as a chapter change.
    if (_InOwnTableDefinition(state)
        && (state.keyRow == RtfKey("cols") || state.keyRow == RtfKey("colno") || state.keyRow == RtfKey("colw")))
        return _ExecuteTableKeyword(state);
    state.chapterChanged = true;
    const int32_t n = state.parameter;
    switch (state.keyRow) {
    case RtfKey("ds"): return _ResolveStyleWord(state, &record->styleIndex);
    case RtfKey("sbkpage"): record->chapterStart = 0; break;
    case RtfKey("sbkcol"): record->chapterStart = 1; break;
    case RtfKey("sbkeven"): record->chapterStart = 2; break;
    case RtfKey("sbkodd"): record->chapterStart = 3; break;
    case RtfKey("sbknone"): record->chapterStart = 4; break;
    // The column count is kept within the record's widths, and a column
    // number outside them names no column.
    case RtfKey("cols"): record->columnCount = int16_t(std::clamp(n, 0, kRtfMaxChapterColumns)); break;
    // Only selects the column; the number stays in the state for the colw words that follow. cols
    // has to come before colw, since the width is checked against columnCount and dropped when the
    // column lies outside it.
    case RtfKey("colno"): state.columnNumber = n; break;
    case RtfKey("colw"):
        if (state.columnNumber >= 0 && state.columnNumber < record->columnCount) {
            record->columnWidths[state.columnNumber] = _TwipsToEmu(n);
            record->customColumns = 1;
        }
        break;
    case RtfKey("colsx"): record->columnSpacing = _TwipsToEmu(n); break;
    case RtfKey("linebetcol"): record->columnLine = uint8_t(n); break;
    // The word is negative and the field positive: nocolbal with 1 stores 0, with 0 it stores 1.
    case RtfKey("nocolbal"): record->balanceColumns = n == 0 ? 1 : 0; break;
    case RtfKey("titlepg"): record->titlePage = uint8_t(n); break;
    case RtfKey("headery"): record->headerOffset = _TwipsToEmu(n); break;
    case RtfKey("footery"): record->footerOffset = _TwipsToEmu(n); break;
    case RtfKey("pgnstarts"): record->firstPageNumber = uint16_t(n); break;
    // The format words exclude one another, so the last one read decides.
    case RtfKey("pgndec"): record->pageNumberFormat = 0; break;
    case RtfKey("pgnucrm"): record->pageNumberFormat = 1; break;
    case RtfKey("pgnlcrm"): record->pageNumberFormat = 2; break;
    case RtfKey("pgnucltr"): record->pageNumberFormat = 3; break;
    case RtfKey("pgnlcltr"): record->pageNumberFormat = 4; break;
    case RtfKey("lumrncord"): record->pageNumberFormat = 5; break;
    case RtfKey("lumrncordtxt"): record->pageNumberFormat = 6; break;
    case RtfKey("lumrnccardtxt"): record->pageNumberFormat = 7; break;
    case RtfKey("lumrncchi"): record->pageNumberFormat = 8; break;
    case RtfKey("lumrnchex"): record->pageNumberFormat = 9; break;
    case RtfKey("lumrncoct"): record->pageNumberFormat = 10; break;
    case RtfKey("lumrncbin"): record->pageNumberFormat = 11; break;
    // Stored unchecked, as one number for row and column; a pgnx or pgny after it reworks the
    // value and treats one outside 1 to 6 as top or column 1.
    case RtfKey("lumrpgnpos"): record->pageNumberPosition = n; break;
    case RtfKey("pgnx"): SetPageNumberColumn(state, record); break;
    case RtfKey("pgny"): SetPageNumberRow(state, record); break;
    case RtfKey("lumrnodblhdr"): record->singleSpaceHeaders = uint8_t(n); break;
    case RtfKey("lumrfrtb"): record->framesAffectTextBoxes = uint8_t(n); break;
    default: BW_ASSERT_FAILED("unknown keyword"); break;
    }
    return true;
}

// Frames have no place in imported text: their words are consumed.
bool _ExecuteFrameKeyword(RtfParseState &state, FrameProperties *)
{
    // Only lumrbmk is reported as misrouted; the record stays untouched and the answer is true for
    // every word.
    if (state.keyRow == RtfKey("lumrbmk"))
        BW_ASSERT_FAILED("unknown keyword");
    return true;
}
