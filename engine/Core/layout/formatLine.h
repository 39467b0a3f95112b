#pragma once

#include "borders/borderDisplay.h"
#include "document/LumaretDoc.h"
#include "layout/lineSegment.h"
#include "layout/segmentShaping.h"

#include <cstdint>
#include <memory>
#include <vector>

// Formatting one display line: from a cp and a width, how much text fits, the
// line's height and baseline, its edges, how it ended and, on request, its
// positioned runs (text segments, tabs, check boxes, pictures, tag images,
// highlights, underlines, marks), from which it is drawn and located.

// FormatLineState::flags, set by the caller through InitFormatLine.
inline constexpr uint32_t kFormatDraft = 0x1;          // filling a pane's display lines
inline constexpr uint32_t kFormatKeepRuns = 0x2;       // build and position every run
inline constexpr uint32_t kFormatPlain = 0x4;          // drag images: no marks, no selection parts
inline constexpr uint32_t kFormatMainText = 0x8;       // the pane shows the main text
inline constexpr uint32_t kFormatNoMultiple = 0x10;    // ignore the line-height multiple
inline constexpr uint32_t kFormatNoSelection = 0x20;   // no selection highlight or selected end mark
inline constexpr uint32_t kFormatTableCell = 0x40;     // inside a table cell

// Why the scan of a line stopped (FormatLineState::stopCode).
enum StopCode : uint32_t {
    kStopNone = 0,
    kStopNoFit = 1,
    kStopUnitCap = 2,
    kStopKnot = 3,
    kStopRow = 4,
    kStopDocumentEnd = 6,
    kStopParagraphEnd = 7,
    kStopLineSeparator = 8,
    kStopPageBreak = 9,
    kStopColumnBreak = 10,
};

// Codes 6 to 10: the line ended at a line-end character.
inline bool EndedAtLineEnd(uint32_t stopCode)
{
    return stopCode >= kStopDocumentEnd && stopCode <= kStopColumnBreak;
}

// Line break kinds (FormatLineState::breakKind).
inline constexpr uint32_t kBreakOrdinary = 0;
inline constexpr uint32_t kBreakDivider = 2;
inline constexpr uint32_t kBreakTableRow = 3;

// Run kinds (LineRun::kind).
enum LineRunKind : uint32_t {
    kRunBackground = 0,
    kRunBarTab = 1,
    kRunCheckbox = 2,
    kRunUnderline = 3,
    kRunFindMatch = 4,
    kRunMark = 5,
    kRunSegment = 6,
    kRunPicture = 7,
    kRunSelection = 8,
    kRunTab = 9,
    kRunTag = 10,
};
inline constexpr uint32_t kLineRunKindCount = 11;

// Mark subtypes (LineRun::subtype of kind 5).
inline constexpr uint32_t kMarkBookmark = 0;
inline constexpr uint32_t kMarkSingleKink = 1;
inline constexpr uint32_t kMarkFirstKink = 2;
inline constexpr uint32_t kMarkLastKink = 3;
inline constexpr uint32_t kMarkMiddleKink = 4;
inline constexpr uint32_t kMarkCharacter = 5;

// The width of the end mark of a paragraph or line separator.
inline constexpr float kEndMarkWidth = 12.0f;

// Most units on one line and in one character run.
inline constexpr uint32_t kMaxLineUnits = 512;
inline constexpr int32_t kMaxRunUnits = 256;

// One positioned piece of a line. The fields after the header are those of
// the run's kind.
struct LineRun
{
    uint32_t kind = 0;
    uint32_t order = 0;  // runCount when the run was made
    int32_t firstCp = kNoCp;
    int32_t limitCp = kNoCp;
    float x = 0;
    float width = 0;

    Kolor fill{};                 // background: the fill
    Kolor secondFill{kNoKolor};   // background: the second colour
    uint32_t subtype = 0;         // underline kind; mark subtype; check box state
    uint8_t strikeThrough = 0;    // underline runs
    uint8_t selected = 0;         // pictures
    uint8_t reversed = 0;         // content runs other than text: right-to-left, their start at their right
    char16_t character = 0;       // marks
    uint32_t tabWord = 0;         // tabs: the stop word, 0 for a default tab
    float penX = 0;               // tabs: the pen before the move
    uint32_t pictureIndex = 0;    // pictures
    float objectHeight = 0;       // pictures and tag images
    float borderWidth = 0;        // pictures
    uint32_t kinkIndex = 0;       // pictures and tag images: the kink's index in knots
    std::unique_ptr<LineSegment> segment;  // text segments
};

// A knot that starts on the line, for drawing.
struct KnotMark
{
    int32_t cp;
    int32_t reserved;
    int32_t markKind;  // 0 bookmark, 1 check box, 2 divider, 4 link, 5 list, 8 picture ...
};
inline constexpr uint32_t kMaxKnotMarks = 25;

struct RowCells;

// The caller-owned record of one line layout, reused line after line.
struct FormatLineState
{
    LumaretDoc *doc = nullptr;
    Pane *pane = nullptr;
    BWArrayCP *listLevelCache = nullptr;
    uint32_t flags = 0;
    uint32_t runCount = 0;
    int32_t firstCp = 0;
    int32_t limitCp = 0;
    int32_t rangeFirstCp = 0;
    int32_t rangeLimitCp = 0;
    int32_t tableFirstCp = 0;
    int32_t tableLimitCp = 0;
    int32_t rowCp = kNoCp;
    int32_t width = 0;  // EMU
    float leftEdge = 0;
    float contentRight = 0;
    float lineWidth = 0;
    float naturalRight = 0;
    float height = 0;
    float spaceAbove = 0;
    float spaceBelow = 0;
    float baseline = 0;
    float hangingX = 0;
    float rightBound = 0;
    uint32_t stopCode = 0;
    uint32_t breakKind = 0;
    uint32_t pullBack = 0;
    uint8_t hasBorder = 0;
    uint8_t printing = 0;
    uint8_t keepTogether = 0;
    uint8_t overflow = 0;
    uint8_t atListEnd = 0;
    uint8_t darkMode = 0;
    uint8_t exchangeColours = 0;
    uint8_t rightToLeft = 0;  // the paragraph is laid out from the right
    // The content runs stand where the bidirectional order shows them: their
    // x, not their logical order, gives their place.
    uint8_t visualOrder = 0;
    std::vector<LineRun> runs;
    float endMarkWidth = 0;
    uint32_t knotMarkCount = 0;
    KnotMark knotMarks[kMaxKnotMarks]{};
    BorderDisplay borderEdges{};
    Kolor background{};
    SharedShaping sharing;  // the layout the measuring segments of the pass share
    // A table row's cells as drawn, kept with the row (layout/rowCells.h).
    std::shared_ptr<RowCells> rowCells;
};

// Clears the record and readies it for a pane: flags (0x8 added when the pane
// shows the main text), the document's list level cache, an empty run list.
bool InitFormatLine(LumaretDoc *document, Pane *pane, FormatLineState *state, uint32_t flags);

// Lays out the line that starts at firstCp for a width in EMU.
void FormatLine(int32_t firstCp, int32_t width, FormatLineState *state);

// Frees the line's segments and empties its runs.
void _ReleaseLineRuns(FormatLineState *state);

// The x of a cp on the formatted line, relative to leftEdge, with the width of
// the character there in width when asked.
float LineXFromCpCore(const FormatLineState &state, int32_t cp, float *width);

// The spans (from the line's left edge, left to right, touching ones joined)
// that the cps first..limit cover on a formatted line: one per visual run
// where right-to-left and left-to-right text mix.
std::vector<std::pair<float, float>> LineSpansOfCps(const FormatLineState &state, int32_t first, int32_t limit);

// Whether a text segment of the formatted line holds right-to-left text.
bool LineHoldsRightToLeft(const FormatLineState &state);

// The sort order of runs: by kind class, then order; true when a sorts after b.
bool _CompareLineRuns(const LineRun &a, const LineRun &b);

// Applies the character case style to units: 1 and 3 upper, 4 title case
// (wordStart: the first unit starts a word), anything else lower; white space
// and punctuation stay and start a word.
void _EnforceCase(char16_t *characters, int32_t count, int32_t capStyle, bool wordStart);
