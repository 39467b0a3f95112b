#pragma once

#include "layout/formatLine.h"

#include <QString>

// The working record of one FormatLine call, handed to the procedures it
// calls: where the scan stands, the pen, the line's vertical metrics so far and
// the properties in force. Private to the line formatter's files.

// A pending centred, right or decimal tab.
struct PendingTab
{
    int64_t runIndex = -1;  // of its tab run in runs; -1 none
    uint32_t stopWord = 0;
    float penX = 0;          // the pen at the tab
    int32_t decimalCp = kNoCp;  // the last "." or ":" seen after it
};

struct TabState
{
    uint32_t nextStop = 0;
    int64_t lastTabRun = -1;
    PendingTab pending;
};

struct LineCursor
{
    int32_t cp = 0;
    int32_t runFirstCp = 0;
    int32_t runLimitCp = 0;
    int32_t spellingCp = 0;     // the next spelling-error location
    int32_t spellingLimit = 0;  // its end
    uint32_t runCount = 0;
    // The scan gathers units while runCount is below it: kMaxLineUnits, or
    // less where the segment it fills is decided on the pass's word stretch.
    uint32_t scanCap = kMaxLineUnits;
    float penX = 0;
    float contentEnd = 0;
    float rightLimit = 0;
    float ascent = 0;
    float descent = 0;
    bool keepRuns = false;
    bool showMarks = false;
    bool printing = false;
    bool noWrap = false;
    bool endMarksAllowed = true;
    bool highlightSelection = false;
    bool rightToLeft = false;  // the paragraph starts at the right
    int64_t openSegment = -1;  // index of the open text segment in runs
    int32_t lineFirstVisibleCp = 0;
    int32_t knotEnd = kNoCp;  // end of the knot being shown
    DocRange paragraph{};
    int32_t paragraphFirstVisibleCp = 0;
    int32_t paragraphEnd = 0;  // the cp of the paragraph's last character
    PropertyRecord paraRecord{};
    PropertyRecord charRecord{};
    ParaProperties *para = nullptr;
    CharProperties *chars = nullptr;
    CharProperties underlineProps{};  // of the last run with underline kind 3 or 6
    bool haveUnderlineProps = false;
    float borderLeft = 0;
    bool ownSegment = false;  // the last run needed a segment of its own
    QString listMarker;
    bool haveListMarker = false;
    bool checkboxPrefix = false;  // the marker is a check box followed by a tab
    char16_t buffer[kMaxRunUnits]{};
    char16_t previous = u' ';
    float defaultTabWidth = 36.0f;
    float lastBarTab = 0;
    TabState tabs;
    int32_t listEnd = kNoCp;  // the closing kink of the list that holds the line, -1 none
    bool suppressSuffix = false;
};

// Between the formatter's files.

// The units of first..limit, at most count of them: where they lie when one
// piece holds them (every line reads its text so), else copied into buffer.
QStringView _LineUnits(const LumaretDoc *document, int32_t first, int32_t limit, char16_t *buffer,
                       int32_t count);
// Whether a cp may lie in a table (kKnotTable) or a list (kKnotList): not
// where the document holds no knot of the type.
bool _MayLieInKnot(const LumaretDoc *document, uint32_t knotType);
// Opens (or returns) the line's text segment.
LineRun *_CurrentLineSegmentCore(FormatLineState *state, LineCursor *cursor, uint32_t order,
                                 int32_t firstCp);
// Closes the open segment; see lineFormatting.
void _FinishLineSegment(FormatLineState *state, LineCursor *cursor);
// Starts a character run at the cursor's cp.
void _StartRun(FormatLineState *state, LineCursor *cursor, bool noLimit);
// Ends the line at a line-end character.
void _HandleLineBreak(FormatLineState *state, LineCursor *cursor, uint32_t stopCode,
                      char16_t character);
// Adds a stretch of units (no cp for text without one) to the open segment.
void _AddTextToSegment(FormatLineState *state, LineCursor *cursor, const char16_t *units,
                       int32_t count, int32_t firstCp, int32_t limitCp);
// Appends a run of a kind at the cursor; answers its index.
LineRun &_AddRun(FormatLineState *state, const LineCursor &cursor, uint32_t kind, int32_t firstCp,
                 int32_t limitCp);
// Records a knot that starts on the line.
void _AddKnotMark(FormatLineState *state, int32_t cp, int32_t markKind);

// Tabs, prefixes and objects.
void _AdjustParaProps(FormatLineState *state, LineCursor *cursor, bool lineStart);
void _SkipBarTabs(FormatLineState *state, LineCursor *cursor);
void _MoveToTabStop(FormatLineState *state, LineCursor *cursor, bool stepOver);
void _AdjustTab(FormatLineState *state, LineCursor *cursor);
void _InsertCheckbox(FormatLineState *state, LineCursor *cursor, int32_t baselineShift,
                     uint32_t checked, bool prefix);
void _LayOutPrefix(FormatLineState *state, LineCursor *cursor);
void _LayOutSuffix(FormatLineState *state, LineCursor *cursor);
// Handles the kink at the cursor; answers true when it placed an object or
// shown text for the kink (then a closing kink ends the paragraph).
bool _HideOrHandleKnot(FormatLineState *state, LineCursor *cursor);

// Metrics, alignment and positions.
// The paragraph border's share of the line's edges.
void _ApplyParagraphBorder(FormatLineState *state, LineCursor *cursor);
void _UpdateLineHeight(LineCursor *cursor, const LineRun &segment);
void _EnsureLineHeightSet(FormatLineState *state, LineCursor *cursor);
// The steps after the scan: vertical metrics, pull-back, alignment, highlight
// runs, order and positions. lastLine: the line ends its paragraph;
// mayJustify: it did not end at a line-end character.
void _FinishLine(FormatLineState *state, LineCursor *cursor, bool lastLine, bool mayJustify);
// Raises the line's ascent and descent for an object of height h with the
// run's baseline shift, by vertical alignment (0 top, 1 bottom, 2 centre, 3 baseline).
void _RaiseForObject(LineCursor *cursor, float height, int32_t baselineShift, uint32_t alignment);
