#include "LogCapture.h"
#include "Model/NBElement.h"
#include "Model/NBPageLayout.h"
#include "NotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The type decides how a note meets a break: a locked image can be passed over as background, and
// a tall text note can be asked for a line to break at. A file note gets neither treatment.
constexpr int32_t kImageNote = 4;
constexpr int32_t kTextNote = 8;
constexpr int32_t kFileNote = 3;

// The x of 10 and the width of 100 are fixed, so across a sheet 400 wide the note always fits. The
// default type is one without special rules, which leaves y and height to decide the breaks.
NBLayoutNote Note(double y, double height, int32_t type = kFileNote, bool locked = false)
{
    NBLayoutNote note;
    note.adjustedFrame = QRectF(10, y, 100, height);
    note.noteType = type;
    note.locked = locked;
    return note;
}

// A page element that lays out the zidir it is given.
class TestPage : public NBElement, public NBLaidOutPage
{
public:
    // Invalidation goes by the element type, so without this the page would not be recognised as
    // one.
    TestPage() { setElementType(kElementPage); }
    NBPageBreaks &pageBreaks() override { return breaks; }
    NBPageGrid pageGrid() const override { return grid; }
    // Hands back a copy of the list, so a test can change or clear its notes between two layouts.
    std::vector<NBLayoutNote> layoutNotes() const override { return notes; }

    NBPageBreaks breaks;
    NBPageGrid grid;
    std::vector<NBLayoutNote> notes;
};

// Registers itself as the one source of preferences and clears the source when destroyed, so it
// has to outlive the call under test, and two of them must not overlap.
class TestPrintPreferences : public NBPrintPreferencesSource
{
public:
    TestPrintPreferences() { SetPrintPreferencesSource(this); }
    ~TestPrintPreferences() override { SetPrintPreferencesSource(nullptr); }
    NBPrintPreferences printPreferences() const override { return preferences; }
    NBPrintPreferences preferences;
};

} // namespace

TEST(NBPageLayout, BreaksDownThePage)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *what;
        std::vector<NBLayoutNote> notes;
        double sheet;
        // Each value is where a sheet ends. With a sheet of 648, a note from 620 to 720 crosses
        // the first end, so the break moves up to 620 and the next sheet ends at 620 + 648 = 1268.
        // Moving the note from 50 on a sheet of 100 would leave only 50 points, under 72, so it is
        // cut at 100.
        std::vector<double> breaks;
    } cases[] = {
        {"a note crossing the break moves whole to the next sheet",
         {Note(100, 50), Note(620, 100)}, 648, {620, 1268}},
        {"a note taller than a sheet at a sheet's top is cut", {Note(0, 1000)}, 648, {648, 1296}},
        {"a note that would leave a sheet under 72 points is cut",
         {Note(50, 100)}, 100, {100, 200}},
        {"a locked image note spanning sheets is a background",
         {Note(0, 3000, kImageNote, true), Note(10, 10)}, 648, {648}},
        {"an unlocked image note counts", {Note(600, 100, kImageNote)}, 648, {600, 1248}},
        {"a note ending at the break fits", {Note(548, 100)}, 648, {648}},
        {"a note starting at the break begins the next sheet", {Note(648, 10)}, 648, {648, 1296}},
        {"notes above the sheet's top are passed over", {Note(0, 10), Note(700, 10)}, 648, {648, 1296}},
        {"a sheet of exactly 72 points still runs down the page", {Note(100, 10)}, 72, {72, 144}},
        {"a sheet of 0 is one sheet", {Note(0, 5000)}, 0, {}},
        {"a negative sheet is one sheet", {Note(0, 5000)}, -10, {}},
        {"a sheet under 72 points is one sheet", {Note(0, 5000)}, 71.5, {}},
        {"a sheet that is not a number is one sheet", {Note(0, 5000)}, std::nan(""), {}},
        {"a damaged frame does not hold the sheets open", {Note(inf, 10), Note(10, 10)}, 648, {648}},
    };
    // The infinite and not-a-number rows also show that the loop over the sheets ends, as a hang
    // would stop the test here.
    for (const auto &c : cases)
        EXPECT_EQ(ComputePageBreaks(c.notes, c.sheet, true), c.breaks) << c.what;
}

TEST(NBPageLayout, TallTextNotesBreakBetweenLines)
{
    struct Call {
        double sheet, top, proposed;
    };
    const struct {
        const char *what;
        NBLayoutNote note;
        // What the note replies when asked for a line break. No value means no line fits, and the
        // note then moves whole, from 500 to 800 in the third row.
        std::optional<double> answer;
        std::vector<double> breaks;
        // Whether the note is asked at all: one of 300 points is, one of 144 is not and simply
        // moves to the next sheet.
        bool asked;
    } cases[] = {
        {"a tall text note is cut where its lines allow", Note(500, 300, kTextNote), 630, {630, 1278}, true},
        {"a line break below the proposed one is not taken", Note(500, 300, kTextNote), 700, {648, 1296}, true},
        {"a text note without a line break moves whole", Note(500, 300, kTextNote), std::nullopt, {500, 1148},
         true},
        {"a short text note is not asked", Note(600, 144, kTextNote), 630, {600, 1248}, false},
    };
    for (const auto &c : cases) {
        std::vector<Call> calls;
        NBLayoutNote note = c.note;
        note.breakByLine = [&](double sheet, double top, double proposed) {
            calls.push_back({sheet, top, proposed});
            // Only the first sheet gets the answer. On a later sheet the note has nothing to
            // offer, so a repeated answer cannot affect the breaks that follow.
            return top == 0 ? c.answer : std::nullopt;
        };
        EXPECT_EQ(ComputePageBreaks({note}, 648, true), c.breaks) << c.what;
        // An assert, because front() on an empty list is undefined.
        ASSERT_EQ(!calls.empty(), c.asked) << c.what;
        if (c.asked) {
            EXPECT_EQ(calls.front().sheet, 648) << c.what;
            EXPECT_EQ(calls.front().top, 0) << c.what;
            EXPECT_EQ(calls.front().proposed, 648) << c.what;
        }
    }
}

// Across the page text zidir are never cut by line.
TEST(NBPageLayout, BreaksAcrossUseWidths)
{
    NBLayoutNote note;
    // Runs from 500 to 800 across, over the end at 648, and so moves whole. Had the callback been
    // used, its 600 would show up as the first break.
    note.adjustedFrame = QRectF(500, 0, 300, 10);
    note.noteType = kTextNote;
    bool asked = false;
    note.breakByLine = [&](double, double, double) -> std::optional<double> {
        asked = true;
        return 600;
    };
    EXPECT_EQ(ComputePageBreaks({note}, 648, false), (std::vector<double>{500, 1148}));
    EXPECT_FALSE(asked);
}

TEST(NBPageLayout, LayoutForSizeFillsOrDropsTheLists)
{
    TestPage page;
    page.notes = {Note(100, 50), Note(620, 100)};
    LayoutPageForSize(page, QSizeF(400, 648));
    EXPECT_TRUE(page.breaks.layoutIsValid);
    EXPECT_EQ(page.breaks.pageHeights, (std::vector<double>{620, 1268}));
    // The note spans 10 to 110 across, well inside 400, so there is one column that ends at the
    // sheet's width.
    EXPECT_EQ(page.breaks.pageWidths, (std::vector<double>{400}));

    page.notes.clear();
    // Cleared by hand, so that the flag found set below must come from the second layout. An empty
    // page counts as laid out although it has no lists.
    page.breaks.layoutIsValid = false;
    LayoutPageForSize(page, QSizeF(400, 648));
    EXPECT_TRUE(page.breaks.layoutIsValid);
    EXPECT_FALSE(page.breaks.pageHeights);
    EXPECT_FALSE(page.breaks.pageWidths);
}

TEST(NBPageLayout, PrintableSize)
{
    // The printer's own margins follow from the two sizes: 18 on the left and 612 - 18 - 576 = 18
    // on the right, 20.5 at the top and 792 - 20.5 - 750 = 21.5 at the bottom. Rounded up, the
    // last two become 21 and 22. The final 0 is the scale.
    const NBPrintInfo letter{QRectF(18, 20.5, 576, 750), QSizeF(612, 792), 0};
    const struct {
        const char *what;
        std::optional<NBPrintInfo> printInfo;
        NBPrintPreferences preferences;
        QSizeF size;
    } cases[] = {
        {"margins of 0 take the printer's, rounded up", letter, {}, QSizeF(612 - 18 - 18, 792 - 21 - 22)},
        {"a margin of 12,700 units is one point", letter, {12700, 12700, 12700, 12700}, QSizeF(610, 790)},
        {"a fraction of a point rounds up", letter, {12701, 0, 0, 0}, QSizeF(612 - 2 - 18, 792 - 21 - 22)},
        {"the footer is taken from the height", letter, {12700, 12700, 12700, 12700, true, 13.5},
         QSizeF(610, 776.5)},
        {"without a print info all is 0", std::nullopt, {}, QSizeF(0, 0)},
    };
    for (const auto &c : cases) {
        // Made anew for each row and registered until the row ends, so the preferences are in
        // place when the size is worked out.
        TestPrintPreferences preferences;
        preferences.preferences = c.preferences;
        EXPECT_EQ(PageSizeForPrint(c.printInfo), c.size) << c.what;
    }
}

TEST(NBPageLayout, LayoutPageScalesTheSheet)
{
    TestPrintPreferences preferences;
    TestPage page;
    page.notes = {Note(0, 1000)};
    // The sheet is divided by the scale: 500 / 0.5 = 1000, which just holds the note of 1000.
    LayoutPage(page, NBPrintInfo{QRectF(0, 0, 500, 500), QSizeF(500, 500), 0.5});
    EXPECT_EQ(page.breaks.pageHeights, (std::vector<double>{1000}));
    // A scale of 0 counts as full size and is not divided by, so the sheet stays 500 and the note
    // needs two.
    LayoutPage(page, NBPrintInfo{QRectF(0, 0, 500, 500), QSizeF(500, 500), 0});
    EXPECT_EQ(page.breaks.pageHeights, (std::vector<double>{500, 1000}));
    // Margins as large as the paper: one sheet, and the call returns.
    preferences.preferences.marginTop = 250 * 12700;
    // Together the margins take 250 + 250 points, all of the paper's 500, which leaves a sheet
    // height of 0.
    preferences.preferences.marginBottom = 250 * 12700;
    LayoutPage(page, NBPrintInfo{QRectF(0, 0, 500, 500), QSizeF(500, 500), 0});
    // The list is present but empty, unlike on a page without notes, where there is no list at
    // all.
    EXPECT_EQ(page.breaks.pageHeights, std::vector<double>{});
}

TEST(NBPageLayout, InvalidationByPageOrNote)
{
    TestPrintPreferences preferences;
    LogCapture log;
    auto page = std::make_shared<TestPage>();
    auto note = std::make_shared<NBElement>();
    note->setElementType(kElementNote);
    note->setParent(page);

    page->breaks.layoutIsValid = true;
    // Given a note, the call climbs to the parent page; given the page, it acts on it directly.
    InvalidatePageLayout(note.get());
    EXPECT_FALSE(page->breaks.layoutIsValid);
    page->breaks.layoutIsValid = true;
    InvalidatePageLayout(page.get());
    EXPECT_FALSE(page->breaks.layoutIsValid);
    // Null is passed over in silence, while an element that is neither page nor note logs an
    // assertion and leaves the layout valid.
    InvalidatePageLayout(nullptr);
    EXPECT_TRUE(log.assertions().isEmpty());

    auto section = std::make_shared<NBElement>();
    section->setElementType(kElementSection);
    page->breaks.layoutIsValid = true;
    InvalidatePageLayout(section.get());
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Invalid element passed for inval")));
    EXPECT_TRUE(page->breaks.layoutIsValid);
}

TEST(NBPageLayout, SnappingAPoint)
{
    const struct {
        int32_t kind;
        // Snapping counts from the origin (45, 18). On the 36-point grid, x = 100 is 55 / 36 =
        // 1.53 steps away and goes to 45 + 72 = 117, and y = 100 is 2.28 steps away and goes to 18
        // + 72 = 90. Rule lines snap y alone, except that x near the margin line at 45 is pulled
        // onto it. Half a step rounds up: 27 becomes 36, but 26.9 becomes 18.
        QPointF point, snapped;
    } cases[] = {
        {kGrid36, {100, 100}, {117, 90}},
        {kRuleLines32, {100, 100}, {100, 114}},
        {kRuleLines32, {50, 10}, {45, 18}},
        {kRuleLines18, {30, 27}, {45, 36}},   // 15 points from the margin line is caught
        {kRuleLines18, {29.5, 26.9}, {29.5, 18}},
        {kRuleLines40, {200, 57}, {200, 58}},
        {kRuleLines54, {200, 44}, {200, 18}},
        {kGrid18, {10, 10}, {45, 18}},
        {kGrid54, {100, 100}, {99, 126}},
        {kGrid72, {100, 100}, {117, 90}},
        {kRuleLineNone, {100, 100}, {100, 100}},
        {9, {100, 100}, {100, 100}},
        {-1, {100, 100}, {100, 100}},
    };
    for (const auto &c : cases) {
        QPointF point = c.point;
        SnapPointToGridCore(c.kind, point);
        EXPECT_EQ(point, c.snapped) << "kind " << c.kind;
    }
}

TEST(NBPageLayout, PageSnapsOnlyWhenAsked)
{
    const struct {
        // The first flag turns snapping on; the second one plays no part here.
        NBPageGrid grid;
        QPointF snapped;
    } cases[] = {
        {{kRuleLines32, false, false}, {100, 100}},
        {{kRuleLines32, true, false}, {100, 114}},
        {{kRuleLineNone, true, false}, {117, 90}},  // without rule lines: the 36-point grid
        {{42, true, false}, {117, 90}},             // a damaged kind snaps as none
    };
    for (const auto &c : cases) {
        QPointF point(100, 100);
        SnapPointToGrid(c.grid, point);
        EXPECT_EQ(point, c.snapped) << "kind " << c.grid.ruleLine;
    }
}

TEST(NBPageLayout, SnappingARectangle)
{
    const struct {
        const char *what;
        NBPageGrid grid;
        bool snapWidth, snapHeight, text;
        // The far corner is snapped from the rectangle as given, not as moved: 100 + 100 = 200
        // goes to 189, a width of 189 - 117 = 72. Measured from the moved left edge, 217 would go
        // to 225 instead. Text is shifted by 2 after snapping, so its width is 189 - 119 = 70.
        QRectF rectangle, snapped;
    } cases[] = {
        {"a text note sits 2 points inside the margin line", {kRuleLines18, true}, false, false, true,
         {45, 18, 200, 50}, {47, 20, 200, 50}},
        {"text off the margin line moves down only", {kRuleLines18, true}, false, false, true,
         {100, 18, 200, 50}, {100, 20, 200, 50}},
        {"text on a grid moves right too", {kGrid36, true}, false, false, true, {100, 100, 200, 50},
         {119, 92, 200, 50}},
        {"text never snaps its height", {kGrid36, true}, true, true, true, {100, 100, 100, 50},
         {119, 92, 189 - 119, 50}},
        {"the far corner as given is snapped", {kGrid36, true}, true, true, false, {100, 100, 100, 50},
         {117, 90, 189 - 117, 162 - 90}},
        {"the size never falls below 1", {kGrid36, true}, true, true, false, {100, 100, 1, 1},
         {117, 90, 1, 1}},
        {"no snapping without the page's flag", {kGrid36, false}, true, true, true, {100, 100, 10, 10},
         {100, 100, 10, 10}},
    };
    for (const auto &c : cases) {
        QRectF rectangle = c.rectangle;
        SnapRectangleToGrid(c.grid, c.snapWidth, c.snapHeight, c.text, rectangle);
        EXPECT_EQ(rectangle, c.snapped) << c.what;
    }
}

TEST(NBPageLayout, ForcedLineHeight)
{
    const struct {
        NBPageGrid grid;
        // In measure units, 12,700 to the point, so 18 points give 228,600. Both flags and a known
        // kind are needed; lacking one of them the height is 0, which forces nothing.
        measure height;
    } cases[] = {
        {{kRuleLines18, true, true}, 228600},
        {{kRuleLines32, true, true}, 32 * 12700},
        {{kGrid72, true, true}, 72 * 12700},
        {{kRuleLineNone, true, true}, 0},
        {{kRuleLines18, false, true}, 0},
        {{kRuleLines18, true, false}, 0},
        {{12, true, true}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ForcedLineHeight(c.grid), c.height) << "kind " << c.grid.ruleLine;
}

TEST(NBPageLayout, DamagedKindsDrawAsNone)
{
    // The kinds from 0 to 8 draw as themselves, and numbers on either side of that range fall back
    // to none.
    for (int32_t kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(DrawnRuleLine(kind), kind);
    for (int32_t kind : {-1, 9, 1000})
        EXPECT_EQ(DrawnRuleLine(kind), kRuleLineNone) << kind;
    EXPECT_EQ(RuleLineSpacing(42), 0);
}

// Where a text note's lines let a sheet end: lines of 14 points from y = 100.
TEST(NBPageLayout, LineBreakOfNote)
{
    const auto lines = [](int count, double height = 14) {
        std::vector<NBLineBand> bands;
        for (int index = 0; index < count; ++index)
            bands.push_back({100 + index * height, 100 + (index + 1) * height});
        return bands;
    };
    const struct {
        const char *what;
        std::vector<NBLineBand> lines;
        double top, proposedEnd;
        // The least amount kept at the foot depends on height as well as count: two lines of 14
        // points, 28 in all, are given up and the break goes back to the note's top at 100, while
        // two lines of 20 points stay.
        std::optional<double> breakAt;
    } cases[] = {
        {"at the top of the first line that crosses the end", lines(20), 0, 200, 198},
        {"a line ending on the end stays", lines(20), 0, 198, 198},
        {"lines above the sheet's top are passed over", lines(20), 198, 300, 296},
        {"two short lines at the foot: the note moves whole", lines(20), 0, 130, 100},
        {"three lines at the foot stay", lines(20), 0, 143, 142},
        {"two tall lines at the foot stay", lines(20, 20), 0, 141, 140},
        {"a note of two lines is never moved for its lines", lines(2), 0, 115, 114},
        {"all lines fit: the last line's bottom", lines(3), 0, 400, 142},
        {"the sheet starts below the note: its last line's bottom", lines(3), 500, 800, 142},
        {"no lines: no break", {}, 0, 200, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LineBreakOfNote(c.lines, c.top, c.proposedEnd), c.breakAt) << c.what;
}
