#pragma once

#include "bwMeasure.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class NBElement;
class QPageLayout;

// How a page cuts into printed sheets and what grid it snaps to. The page
// element holds the values (NBPageBreaks, NBPageGrid) and hands its zidir over
// as NBLayoutNote records, so that nothing here depends on the page or note
// classes themselves.

// The page's rule-line kinds (its ruleLine).
enum NBRuleLine : int32_t {
    kRuleLineNone = 0,
    kRuleLines18 = 1,
    kRuleLines32 = 2,
    kRuleLines40 = 3,
    kRuleLines54 = 4,
    kGrid18 = 5,
    kGrid36 = 6,
    kGrid54 = 7,
    kGrid72 = 8,
};

// The grid's origin, from the page's top left corner, in points.
inline constexpr double kGridOriginX = 45;
inline constexpr double kGridOriginY = 18;
// No printed sheet is shorter than this, in points.
inline constexpr double kMinimumSheetLength = 72;

// The kind used to draw and snap: the page's own, or kRuleLineNone for a
// value outside the table (a damaged record keeps its stored value).
int32_t DrawnRuleLine(int32_t ruleLine);
// The spacing of a kind in points; 0 for none and for a kind outside the table.
double RuleLineSpacing(int32_t ruleLine);
inline bool IsGridKind(int32_t ruleLine)
{
    return ruleLine >= kGrid18 && ruleLine <= kGrid72;
}

// The page's grid settings.
struct NBPageGrid {
    int32_t ruleLine = kRuleLineNone;
    bool snapToGrid = false;
    bool alignTextToGrid = false;
};

// One note as the break computation sees it. breakByLine, set for text zidir,
// answers where between two of its lines the note can be cut, given the sheet
// length, the top of the sheet and the proposed end; none when it cannot.
struct NBLayoutNote {
    QRectF adjustedFrame;
    int32_t noteType = 0;
    bool locked = false;
    std::function<std::optional<double>(double sheetLength, double top, double proposedEnd)> breakByLine;
};

// The page's break lists: the positions, in page points from the top or the
// left, at which printed sheets end, increasing. A page without zidir has
// none; layoutIsValid tells whether they fit the page's zidir.
struct NBPageBreaks {
    std::optional<std::vector<double>> pageHeights;
    std::optional<std::vector<double>> pageWidths;
    bool layoutIsValid = false;

    void releaseLayout()
    {
        pageHeights.reset();
        pageWidths.reset();
    }
};

// What the page layout asks of a page element (the page implements it).
class NBLaidOutPage
{
public:
    virtual ~NBLaidOutPage() = default;
    virtual NBPageBreaks &pageBreaks() = 0;
    virtual NBPageGrid pageGrid() const = 0;
    // The page's zidir in page order.
    virtual std::vector<NBLayoutNote> layoutNotes() const = 0;
};

// The preferences the printed size and the break display depend on (the
// preferences controller installs them once; without any, all are off or 0).
struct NBPrintPreferences {
    measure marginLeft = 0;
    measure marginRight = 0;
    measure marginTop = 0;
    measure marginBottom = 0;
    bool pageFooter = false;
    double footerHeight = 0;  // the footer font's line height plus 2 points
    bool showPageBreaks = false;
};
class NBPrintPreferencesSource
{
public:
    virtual ~NBPrintPreferencesSource() = default;
    virtual NBPrintPreferences printPreferences() const = 0;
};
void SetPrintPreferencesSource(NBPrintPreferencesSource *source);
// The installed source's preferences (all off without one).
NBPrintPreferences CurrentPrintPreferences();

// What a print job tells of the paper: the printable rectangle and the paper
// size in points, and the scaling (0 for none given).
struct NBPrintInfo {
    QRectF imageableRect;
    QSizeF paperSize;
    double scalingFactor = 0;
};
// The paper of a page layout, its printable area the paper less the layout's
// smallest margins (the printer's own).
NBPrintInfo PrintInfoForLayout(const QPageLayout &layout);

// Marks the page's breaks out of date (a note stands for its page) and, when
// breaks are shown, posts "hfquilo.pageBreak" to the notebook's window. Any
// other element asserts "Invalid element passed for inval".
void InvalidatePageLayout(NBElement *element);
// The margins a print job prints within, in points: the margin preferences,
// each raised to a whole point, a margin of 0 leaving the printer's own.
QMarginsF PrintMargins(const std::optional<NBPrintInfo> &printInfo,
                       const NBPrintPreferences &preferences = CurrentPrintPreferences());
// The printable size of one sheet in points: the paper less those margins,
// less the footer when it is printed. Not positive when they leave no room.
QSizeF PageSizeForPrint(const std::optional<NBPrintInfo> &printInfo,
                        const NBPrintPreferences &preferences = CurrentPrintPreferences());
// Computes the page's breaks for the paper of the print info, scaled.
void LayoutPage(NBLaidOutPage &page, const std::optional<NBPrintInfo> &printInfo);
// Computes both break lists for sheets of the size.
void LayoutPageForSize(NBLaidOutPage &page, const QSizeF &sheetSize);
// The breaks along one axis (down the page when vertical) for sheets of the
// length. A length under kMinimumSheetLength prints the page as one sheet:
// no breaks.
std::vector<double> ComputePageBreaks(const std::vector<NBLayoutNote> &notes, double sheetLength, bool vertical);

// One laid-out line of a text note, in page points: its top and bottom.
struct NBLineBand {
    double top = 0;
    double bottom = 0;
};
// Where a note whose lines are given (in order, the border's width already
// counted in the first and last) can end a sheet that starts at top and was
// to end at proposedEnd: the top of the first line that crosses that end (or
// the last line's bottom), never below proposedEnd. A note that would leave
// fewer than three lines, 32 points or less of them, at the foot of the sheet
// moves whole to the next one when it has three lines or more. None without
// lines.
std::optional<double> LineBreakOfNote(const std::vector<NBLineBand> &lines, double top, double proposedEnd);

// The line height text follows on a page that aligns text to its rule lines,
// in measure units; 0 otherwise.
measure ForcedLineHeight(const NBPageGrid &grid);
// Snaps the point to the nearest grid line of the kind (rule lines snap y,
// and x only near the margin line); kind 0 leaves it alone.
void SnapPointToGridCore(int32_t ruleLine, QPointF &point);
// Snap only when the page asks for it, to its kind or, without rule lines, to
// the 36-point grid.
void SnapPointToGrid(const NBPageGrid &grid, QPointF &point);
void SnapRectangleToGrid(const NBPageGrid &grid, bool snapWidth, bool snapHeight, bool text, QRectF &rectangle);
