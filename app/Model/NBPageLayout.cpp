/*
 * Works out where a page is cut into printed sheets and snaps points and rectangles to its rule
 * lines or grid. For the breaks, the paper less margins and footer gives a sheet size, which
 * LayoutPage scales and LayoutPageForSize runs through ComputePageBreaks once per axis, storing
 * the lists in the page's NBPageBreaks. InvalidatePageLayout only marks those lists stale; they
 * stay until the next layout. Snapping goes through SnapPointToGridCore for points and rectangles
 * alike. The installed preferences source is the one piece of shared state.
 */
#include "Model/NBPageLayout.h"

#include "Model/NBElement.h"
#include "Model/NBNotebook.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QPageLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Points, indexed by NBRuleLine, so the order must follow that enum: kind 6, kGrid36, finds 36.
constexpr std::array<double, 9> g_ruleLineSpacing{0, 18, 32, 40, 54, 18, 36, 54, 72};

// Note type codes the break computation treats apart.
constexpr int32_t kImageNoteType = 4;
constexpr int32_t kTextNoteType = 8;
// Text zidir taller than this are cut between lines rather than moved whole.
constexpr double kLineBreakMinimumExtent = 144;
// A note keeps fewer lines than this at a sheet's foot only when they are tall.
constexpr size_t kFewestLinesAtFoot = 3;
constexpr double kLowestLinesAtFoot = 32;
// Rule lines catch an x this close to the margin line.
constexpr double kMarginLineCatch = 15;

// Not owned: the source must outlive its use here or be replaced by null.
NBPrintPreferencesSource *g_printPreferences = nullptr;


// The grid line nearest to the value, never before the origin.
double SnapToLine(double value, double origin, double spacing)
{
    if (value < origin)
        return origin;
    // Adding half a spacing before the floor rounds to the nearest line, with halfway going up.
    // With origin 18 and spacing 36, 35 goes to 18, while 36 and 40 go to 54.
    const float steps = std::floor(float((value - origin + spacing / 2) / spacing));
    return origin + std::max(steps, 0.0f) * spacing;
}

// The kind snapping uses: the page's, or the 36-point grid without rule lines.
int32_t SnappingKind(const NBPageGrid &grid)
{
    const int32_t kind = DrawnRuleLine(grid.ruleLine);
    return kind == kRuleLineNone ? kGrid36 : kind;
}

struct Extent {
    double start, length, end;
};

Extent NoteExtent(const NBLayoutNote &note, bool vertical)
{
    const QRectF &frame = note.adjustedFrame;
    return vertical ? Extent{frame.y(), frame.height(), frame.y() + frame.height()}
                    : Extent{frame.x(), frame.width(), frame.x() + frame.width()};
}

// Locked pictures are page backgrounds, which may be cut; a frame that is not
// finite (a damaged record) would never let the sheets end.
bool TakesPartInBreaks(const NBLayoutNote &note)
{
    const QRectF &frame = note.adjustedFrame;
    return !(note.noteType == kImageNoteType && note.locked) && std::isfinite(frame.x()) &&
           std::isfinite(frame.y()) && std::isfinite(frame.width()) && std::isfinite(frame.height());
}

} // namespace

int32_t DrawnRuleLine(int32_t ruleLine)
{
    // The sign is tested before the cast, since a negative kind would turn into a huge index.
    return ruleLine >= 0 && size_t(ruleLine) < g_ruleLineSpacing.size() ? ruleLine : kRuleLineNone;
}

double RuleLineSpacing(int32_t ruleLine)
{
    return g_ruleLineSpacing[size_t(DrawnRuleLine(ruleLine))];
}

void SetPrintPreferencesSource(NBPrintPreferencesSource *source)
{
    g_printPreferences = source;
}

NBPrintPreferences CurrentPrintPreferences()
{
    return g_printPreferences ? g_printPreferences->printPreferences() : NBPrintPreferences();
}

NBPrintInfo PrintInfoForLayout(const QPageLayout &layout)
{
    QPageLayout inPoints = layout;
    inPoints.setUnits(QPageLayout::Point);
    const QRectF paper = inPoints.fullRect();
    // The scaling of 0 stands for none given, which LayoutPage reads as 1.
    return NBPrintInfo{paper.marginsRemoved(inPoints.minimumMargins()), paper.size(), 0};
}

void InvalidatePageLayout(NBElement *element)
{
    if (!element)
        return;
    std::shared_ptr<NBElement> parent;
    NBElement *page = element;
    if (element->elementType() == kElementNote) {
        // The shared pointer keeps the page alive while the raw pointer to it is in use.
        parent = element->parent();
        page = parent.get();
    }
    auto *laidOut = dynamic_cast<NBLaidOutPage *>(page);
    BW_ASSERT(page && page->elementType() == kElementPage && laidOut, "Invalid element passed for inval", return);
    // Set before the preference is looked at, so the breaks count as stale even while they are not
    // shown.
    laidOut->pageBreaks().layoutIsValid = false;
    if (!CurrentPrintPreferences().showPageBreaks)
        return;
    auto *notebook = dynamic_cast<NBNotebook *>(page->notebook());
    if (NBNotebookWindow *window = notebook ? notebook->windowController() : nullptr)
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.pageBreak"), window);
}

QMarginsF PrintMargins(const std::optional<NBPrintInfo> &printInfo, const NBPrintPreferences &preferences)
{
    const QRectF imageable = printInfo ? printInfo->imageableRect : QRectF();
    const QSizeF paper = printInfo ? printInfo->paperSize : QSizeF(0, 0);
    // A margin of 0 leaves the printer's own margin.
    const auto margin = [](measure preference, double printer) {
        // Single precision drops a tiny excess left by the division, which the rounding up would
        // otherwise turn into a whole extra point. A printer margin of 17.3 becomes 18.
        const float points = preference != 0 ? float(preference) / float(kEmuPerPoint) : float(printer);
        return double(std::ceil(points));
    };
    // The printer's right and bottom margins are what the paper has beyond the printable
    // rectangle: paper 612 wide with a rectangle from 18, 576 wide, leaves 18. Without print info
    // they are all 0.
    return QMarginsF(margin(preferences.marginLeft, imageable.x()), margin(preferences.marginTop, imageable.y()),
                     margin(preferences.marginRight, paper.width() - (imageable.x() + imageable.width())),
                     margin(preferences.marginBottom, paper.height() - (imageable.y() + imageable.height())));
}

QSizeF PageSizeForPrint(const std::optional<NBPrintInfo> &printInfo, const NBPrintPreferences &preferences)
{
    const QSizeF paper = printInfo ? printInfo->paperSize : QSizeF(0, 0);
    const QMarginsF margins = PrintMargins(printInfo, preferences);
    double height = paper.height() - margins.top() - margins.bottom();
    if (preferences.pageFooter)
        height -= preferences.footerHeight;
    return QSizeF(paper.width() - margins.left() - margins.right(), height);
}

void LayoutPage(NBLaidOutPage &page, const std::optional<NBPrintInfo> &printInfo)
{
    QSizeF sheet = PageSizeForPrint(printInfo);
    // Printing at half size fits twice the page length on a sheet, so 720 points become 1440. A
    // scaling of 0 must not reach the division.
    const double scaling = printInfo && printInfo->scalingFactor != 0 ? printInfo->scalingFactor : 1;
    if (scaling != 1)
        sheet /= scaling;
    LayoutPageForSize(page, sheet);
}

void LayoutPageForSize(NBLaidOutPage &page, const QSizeF &sheetSize)
{
    NBPageBreaks &breaks = page.pageBreaks();
    // An empty page is valid too: having no lists is its correct layout.
    breaks.layoutIsValid = true;
    const std::vector<NBLayoutNote> notes = page.layoutNotes();
    if (notes.empty()) {
        breaks.releaseLayout();
        return;
    }
    breaks.pageHeights = ComputePageBreaks(notes, sheetSize.height(), true);
    breaks.pageWidths = ComputePageBreaks(notes, sheetSize.width(), false);
}

// Each round proposes a full sheet and pulls its end up until no note that can be moved or cut
// between lines is crossed. With sheets of 700 and a note from 650 to 750, the first break falls
// to 650; the next sheet runs to 1350 and takes the note, giving 650 and 1350. The end of the last
// sheet is in the list as well.
std::vector<double> ComputePageBreaks(const std::vector<NBLayoutNote> &notes, double sheetLength, bool vertical)
{
    std::vector<double> breaks;
    // Margins as large as the paper leave no printable length; such a sheet
    // would never advance down the page.
    if (!(sheetLength >= kMinimumSheetLength) || !std::isfinite(sheetLength))
        return breaks;
    double top = 0;
    for (;;) {
        const double fullBreak = top + sheetLength;
        double pageBreak = fullBreak;
        bool moreFollows = false;
        bool changed = false;
        // Pulling the break up can make it cross a note already passed, so the notes are gone
        // through again. Each change strictly lowers the break, and the loop also stops once the
        // sheet is down to the minimum length.
        do {
            changed = false;
            for (const NBLayoutNote &note : notes) {
                if (!TakesPartInBreaks(note))
                    continue;
                const Extent extent = NoteExtent(note, vertical);
                if (extent.end < top)
                    continue;
                // A note wholly past the break calls for another sheet but does not move this one.
                if (extent.start >= pageBreak) {
                    moreFollows = true;
                    continue;
                }
                if (extent.end <= pageBreak)
                    continue;
                std::optional<double> lineBreak;
                if (vertical && note.noteType == kTextNoteType && extent.length > kLineBreakMinimumExtent &&
                    note.breakByLine)
                    lineBreak = note.breakByLine(sheetLength, top, pageBreak);
                // A line break equal to the proposed end changes nothing, and such a note is not
                // moved whole either. Without a line break, a note that starts at or above the
                // sheet's top, or is longer than a sheet, is simply cut, as moving it would not
                // help.
                if (lineBreak) {
                    if (*lineBreak < pageBreak) {
                        pageBreak = *lineBreak;
                        changed = true;
                    }
                } else if (extent.start > top && extent.length <= sheetLength) {
                    // The note moves whole onto the next sheet.
                    pageBreak = extent.start;
                    changed = true;
                }
                if (extent.end > pageBreak)
                    moreFollows = true;
            }
        } while (changed && pageBreak - top > kMinimumSheetLength);
        // A note from 50 to 740 on a 700-point sheet would pull the break to 50; the full sheet is
        // used instead and the note is cut. This also makes every round advance by at least 72
        // points, so the outer loop ends.
        if (pageBreak - top < kMinimumSheetLength)
            pageBreak = fullBreak;
        breaks.push_back(pageBreak);
        if (!moreFollows)
            return breaks;
        top = pageBreak;
    }
}

// With lines of 20 points from 600 and a proposed end of 650, two lines fit and the cut falls at
// 640. With lines of 15 points and an end of 640, the two that fit make only 30 points, so a note
// of three lines or more is cut at 600, before its first line.
std::optional<double> LineBreakOfNote(const std::vector<NBLineBand> &lines, double top, double proposedEnd)
{
    if (lines.empty())
        return std::nullopt;
    // Lines that ended on earlier sheets are passed over.
    const auto first = std::find_if(lines.begin(), lines.end(), [top](const NBLineBand &line) { return line.bottom > top; });
    // Stands when no line crosses the proposed end; the final minimum keeps it from passing that
    // end.
    double candidate = lines.back().bottom;
    if (first != lines.end()) {
        auto crossing = first;
        while (crossing != lines.end() && crossing->bottom <= proposedEnd)
            ++crossing;
        if (crossing != lines.end())
            candidate = crossing->top;
        const size_t fitting = size_t(crossing - first);
        const double fittingHeight = fitting == 0 ? 0 : (crossing - 1)->bottom - first->top;
        // Only the sheet on which the note begins can send it on whole; later sheets cut at the
        // crossing line.
        if (first == lines.begin() && fitting < kFewestLinesAtFoot && fittingHeight <= kLowestLinesAtFoot &&
            lines.size() >= kFewestLinesAtFoot)
            candidate = lines.front().top;
    }
    return std::min(candidate, proposedEnd);
}

measure ForcedLineHeight(const NBPageGrid &grid)
{
    const int32_t kind = DrawnRuleLine(grid.ruleLine);
    // Unlike snapping, this has no 36-point fallback: without rule lines, text keeps its own
    // height.
    if (!grid.snapToGrid || !grid.alignTextToGrid || kind == kRuleLineNone)
        return 0;
    return measure(float(RuleLineSpacing(kind)) * float(kEmuPerPoint));
}

void SnapPointToGridCore(int32_t ruleLine, QPointF &point)
{
    const int32_t kind = DrawnRuleLine(ruleLine);
    if (kind == kRuleLineNone)
        return;
    // Not 0 here, as SnapToLine divides by it.
    const double spacing = RuleLineSpacing(kind);
    point.setY(SnapToLine(point.y(), kGridOriginY, spacing));
    // Rule lines have no columns: an x of 58 is 13 points from the margin line and moves to 45,
    // while 61 stays.
    if (IsGridKind(kind))
        point.setX(SnapToLine(point.x(), kGridOriginX, spacing));
    else if (std::abs(point.x() - kGridOriginX) <= kMarginLineCatch)
        point.setX(kGridOriginX);
}

void SnapPointToGrid(const NBPageGrid &grid, QPointF &point)
{
    if (grid.snapToGrid)
        SnapPointToGridCore(SnappingKind(grid), point);
}

void SnapRectangleToGrid(const NBPageGrid &grid, bool snapWidth, bool snapHeight, bool text, QRectF &rectangle)
{
    if (!grid.snapToGrid)
        return;
    const int32_t kind = SnappingKind(grid);
    QPointF origin = rectangle.topLeft();
    SnapPointToGridCore(kind, origin);
    // The exact comparison works because snapping assigns the margin line's own value.
    if (text) {
        // Text sits 2 points inside the lines it follows.
        const bool shiftRight = IsGridKind(kind) || origin.x() == kGridOriginX;
        origin += QPointF(shiftRight ? 2 : 0, 2);
        snapHeight = false;
    }
    QSizeF size = rectangle.size();
    if (snapWidth || snapHeight) {
        // The original far corner is snapped by itself and the size measured from the shifted
        // origin, so the far edge stays on its line. On the 36-point grid, x 50 with width 100
        // becomes 45 to 153; as text it starts at 47 and is 106 wide.
        QPointF farCorner = rectangle.bottomRight();
        SnapPointToGridCore(kind, farCorner);
        // Both corners can land on the same line, which would leave no width, or a negative one
        // for text.
        if (snapWidth)
            size.setWidth(std::max(float(farCorner.x() - origin.x()), 1.0f));
        if (snapHeight)
            size.setHeight(std::max(float(farCorner.y() - origin.y()), 1.0f));
    }
    rectangle = QRectF(origin, size);
}
