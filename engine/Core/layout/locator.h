#pragma once

#include "document/LumaretDoc.h"
#include "layout/formatLine.h"

#include <QRectF>

#include <cstdint>

// Conversions between cps and places in a pane's view (view coordinates in
// points). Lines are formatted again from the pane's display lines on demand.

// Where a located point lies (PointLocator::zone).
enum LocatorZone : int32_t {
    kZoneOutside = 0,
    kZoneText = 1,
    kZoneLeft = 3,
    kZoneRight = 4,
    kZoneTopMargin = 5,
    kZoneBelow = 6,
    kZoneUndecided = 10,  // only while locating
};

// LocatePointInDoc option: points beside a line or outside the view still give the nearest cp.
inline constexpr uint32_t kLocateNearest = 0x1;

// Filled and read by the procedures here; owned by the caller.
struct PointLocator
{
    LumaretDoc *doc = nullptr;
    Pane *pane = nullptr;  // the pane located in, set by the caller
    int32_t cp = kNoCp;
    int32_t lineIndex = -1;
    int32_t columnEdge = -1;
    int32_t headerColumn = -1;
    float baseline = 0;
    int32_t zone = kZoneOutside;
    uint8_t endOfLine = 0;
    uint8_t characterHit = 0;  // input: the character under the point, not the nearest boundary
    uint8_t onPrefixCheckbox = 0;
    uint8_t onPrefix = 0;
    uint8_t callerFlag = 0;  // kept for the caller
};

// Locates a view point; true when it lies on a line's text.
bool LocatePointInDoc(double x, double y, PointLocator *locator, uint32_t options);

// The index of the first display line whose bottom lies below y; the count
// when there is none.
uint64_t IndexOfLineBelow(const DisplayLines &lines, double y);

// The cp at x (relative to the frame of display line lineIndex); restricted:
// kNoCp unless x lies within the line's content.
int32_t CpFromLineX(double x, double y, PointLocator *locator, bool restrict);

// The cp at x (from the line's left) on a formatted ordinary or divider line.
int32_t LocateCpInLine(float x, PointLocator *locator, const FormatLineState &state);

// Whether the locator's cp lies on a visible display line; its frame into rect.
// With scroll, a line not wholly in view (unless taller than the view and
// overlapping it) is brought in: the pane then starts half a view above the
// cp, and the answer is true.
bool IsLocationVisible(PointLocator *locator, QRectF *rect, bool scroll = false);

// The rectangle of the character at the locator's cp; with clip, whether it
// shows in the view (a caret on the view's right edge is pulled 1 pt in).
bool GetRectContainingCp(PointLocator *locator, bool clip, QRectF *rect);

// Adds the x of the locator's cp on its display line to rect's x and sets the
// width of the range up to limitCp; answers the new x.
double XAndWidthForCp(PointLocator *locator, int32_t limitCp, QRectF *rect);

// x (plus offset) and width of first..limit on a formatted line.
float XAndWidthForCpOnLine(const FormatLineState &state, int32_t cp, int32_t limitCp,
                           float *width, float offset);

// The part of cp..*limitCp on display line lineIndex; *limitCp is cut to the line's end.
QRectF RectOfCpRange(PointLocator *locator, int32_t *limitCp);
