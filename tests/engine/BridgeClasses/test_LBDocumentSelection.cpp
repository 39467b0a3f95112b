/*
 * Checks how mouse, keys and direct calls turn into a selection, and what the editor then reports
 * about it. Most tests show a short text, act at a cp through PointAt or the engine's own select
 * calls, and read the pane's selectState back. A mouse selection runs through startSelection,
 * continueSelection for each mouse step, and endSelection, with the pane and the engine document
 * holding the state in between. The recorder stands in for the view and collects repaints and
 * automatic scrolls. The first two tests need no document, since they only map Qt keys and
 * modifiers to engine values.
 */
#include "ShownBridgeTest.h"

#include "BWArrayCP.h"
#include "LayoutDocuments.h"
#include "TestDocuments.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "knots/picture.h"
#include "layout/draftLayout.h"
#include "links/link.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"
#include "panes/select.h"
#include "panes/selectKey.h"
#include "panes/selectionTrack.h"

#include <algorithm>

namespace LBDocumentSelectionTests {

using LBDocumentSelectionTest = ShownBridgeTest;

namespace {

// The limit is exclusive, so a caret has two equal ends and a word's limit is the first cp after
// it.
std::pair<int32_t, int32_t> Range(const Pane *pane)
{
    return {pane->selectState.firstCp, pane->selectState.limitCp};
}

} // namespace

TEST(LBDocumentModifiersTest, QtModifiersMapOntoTheEngineBits)
{
    // Single modifiers come first, then combinations, which must be the OR of their bits: Control
    // 0x02 with Shift 0x40 gives 0x42, and all four together give 0x66.
    const struct
    {
        Qt::KeyboardModifiers qt;
        uint32_t bits;
    } cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ControlModifier, 0x02},
        {Qt::AltModifier, 0x20},
        {Qt::MetaModifier, 0x04},
        {Qt::ShiftModifier, 0x40},
        {Qt::KeypadModifier, 0x08},
        {Qt::ControlModifier | Qt::ShiftModifier, 0x42},
        {Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier, 0x66},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LBPaneEditor::convertModifiers(c.qt), c.bits) << c.qt.toInt();
}

// Control is used up when it picks another movement: with Home it gives kMoveDocumentStart and no
// bits, while with an arrow it stays as kModCommand. Shift passes through in each row that has it,
// because it extends the selection whatever the movement is.
TEST(LBDocumentModifiersTest, MovementKeysFollowLinuxConventions)
{
    const struct
    {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int32_t key;
        uint32_t bits;
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, kMoveLeft, 0},
        {Qt::Key_Left, Qt::ControlModifier, kMoveLeft, kModCommand},  // by word
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, kMoveUp, kModCommand | kModShift},
        {Qt::Key_PageDown, Qt::ShiftModifier, kMovePageDown, kModShift},
        {Qt::Key_Home, Qt::NoModifier, kMoveLeft, kModOption},          // the line's start
        {Qt::Key_End, Qt::ShiftModifier, kMoveRight, kModOption | kModShift},
        {Qt::Key_Home, Qt::ControlModifier, kMoveDocumentStart, 0},      // the document's start
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, kMoveDocumentEnd, kModShift},
    };
    for (const auto &c : cases) {
        // Both outputs start with values that no plain row expects, so a row expecting 0 bits
        // fails if movementForKey leaves them unwritten.
        int32_t key = -1;
        uint32_t bits = 0xFF;
        ASSERT_TRUE(LBPaneEditor::movementForKey(c.qtKey, c.modifiers, &key, &bits)) << c.qtKey;
        EXPECT_EQ(key, c.key) << c.qtKey << " " << c.modifiers.toInt();
        EXPECT_EQ(bits, c.bits) << c.qtKey << " " << c.modifiers.toInt();
    }
    int32_t key = -1;
    uint32_t bits = 0;
    // A key that moves nothing is refused through the return value; what the outputs hold then is
    // not checked.
    EXPECT_FALSE(LBPaneEditor::movementForKey(Qt::Key_A, Qt::NoModifier, &key, &bits));
}

// The expected masks build on each other: a caret gives 0x0101 and a range 0x0201, a title adds
// 0x4000 to the caret's mask, and a selected picture adds 0x0400 to the range's.
TEST_F(LBDocumentSelectionTest, TheMaskSaysWhatTheSelectionHolds)
{
    LBDocument *shown = Show(u"Some text here.\n");
    LumaretDoc *engine = doc();
    EXPECT_EQ(editor().selectionMask(), 0x0101u) << "an insertion point in an editable text";
    SelectCpsCore(engine, CurrentPane(engine), kBodyStart, kBodyStart + 4, false, false);
    EXPECT_EQ(editor().selectionMask(), 0x0201u);

    shown->setLoading(true);
    EXPECT_EQ(editor().selectionMask(), 0u) << "nothing while loading";
    // Loading ends before the lock is set, so that the next answer comes from the lock alone.
    shown->setLoading(false);
    shown->setLocked(true);
    EXPECT_EQ(editor().selectionMask(), 4u) << "a locked document answers 4 alone";
    shown->setLocked(false);

    // The flag is set straight on the engine document and put back afterwards, so that the picture
    // and link checks run in an ordinary text.
    engine->lineEditor = 1;
    SelectCpsCore(engine, CurrentPane(engine), kBodyStart + 2, kBodyStart + 2, false, false);
    EXPECT_EQ(editor().selectionMask(), 0x4101u) << "an insertion point in a title";
    engine->lineEditor = 0;

    // One picture selected.
    SelectCpsCore(engine, CurrentPane(engine), kBodyStart, kBodyStart, false, false);
    // The picture goes in at the body's start and takes one cp, so the range from kBodyStart to
    // kBodyStart + 1 holds it and nothing else.
    ASSERT_TRUE(InsertPictureWithIndex(engine, CurrentPane(engine), AddPicture(engine, QSize(20, 20)), 0));
    SelectCpsCore(engine, CurrentPane(engine), kBodyStart, kBodyStart + 1, false, false);
    EXPECT_EQ(editor().selectionMask(), 0x0601u);

    // A range that starts inside a link.
    SelectCpsCore(engine, CurrentPane(engine), kBodyStart + 1, kBodyStart + 1, false, false);
    ASSERT_TRUE(InsertLink(engine, CurrentPane(engine), QStringLiteral("http://example.org"), QStringLiteral("site"),
                           true));
    // The range goes in as a single point and comes back as the extent of the link around it; the
    // selections below are placed by those ends.
    DocRange link{engine, kBodyStart + 1, kBodyStart + 1};
    ASSERT_TRUE(CpIsWithinKnot(engine, kBodyStart + 1, kKnotLink, &link, false));
    // A link is one stop for the caret: a range that starts in it starts at its start kink.
    SelectCpsCore(engine, CurrentPane(engine), link.firstCp, link.limitCp + 2, false, false);
    // Only the link bit is compared, because the rest of the mask depends on what else the range
    // covers.
    EXPECT_EQ(editor().selectionMask() & 0x8000u, 0x8000u);
    SelectCpsCore(engine, CurrentPane(engine), link.limitCp + 1, link.limitCp + 3, false, false);
    EXPECT_EQ(editor().selectionMask() & 0x8000u, 0u) << "a range after the link";
}

TEST_F(LBDocumentSelectionTest, ADoubleClickDragKeepsTheAnchorWordSelected)
{
    LBDocument *shown = Show(u"alpha beta gamma delta\n", QRectF(0, 0, 500, 200));
    // The offsets count each word with its space: "alpha " is 6 units, "beta " brings it to 11 and
    // "gamma " to 17. "delta" is 5 long, so delta + 5 lies before the newline.
    const int32_t alpha = kBodyStart, beta = kBodyStart + 6, gamma = kBodyStart + 11,
                  delta = kBodyStart + 17;
    shown->startSelection(PointAt(gamma + 2), pane(), kSelectDoubleClick, Qt::NoModifier);
    EXPECT_EQ(Range(pane()), std::make_pair(gamma, delta)) << "the word and its trailing space";
    EXPECT_EQ(pane()->selectState.units, kUnitWords);

    // The last word has no trailing space, so the limit stops at its end and leaves the newline
    // out.
    shown->continueSelection(pane(), PointAt(delta + 2));
    EXPECT_EQ(Range(pane()), std::make_pair(gamma, delta + 5)) << "by whole words to the right";
    // The range is the anchor word joined with the word under the mouse. Here beta's word reaches
    // from 6 to 11 and gamma's from 11 to 17, so the result runs from 6 to 17.
    shown->continueSelection(pane(), PointAt(beta + 1));
    EXPECT_EQ(Range(pane()), std::make_pair(beta, delta)) << "crossing back keeps gamma";
    shown->continueSelection(pane(), PointAt(alpha + 3));
    EXPECT_EQ(Range(pane()), std::make_pair(alpha, delta));
    // Returning to the anchor must shrink the range again, which shows that each step starts from
    // the anchor word and not from the range of the step before.
    shown->continueSelection(pane(), PointAt(gamma + 4));
    EXPECT_EQ(Range(pane()), std::make_pair(gamma, delta)) << "back on the anchor word";
    shown->endSelection(pane());
    EXPECT_EQ(Range(pane()), std::make_pair(gamma, delta));
    // The release has to drop the tracking state as well as keep the range; otherwise the document
    // would still count as being in a selection.
    EXPECT_EQ(doc()->mouseTrackState, nullptr);
    EXPECT_FALSE(shown->selectionBegun());
}

TEST_F(LBDocumentSelectionTest, EachMouseStepRedrawsOnlyTheLinesWhoseSelectionChanged)
{
    LBDocument *shown = Show(u"first line\nsecond line\nthird line\nfourth line\n");
    // Each value is the first cp of a line: 11 units for "first line" with its newline, then 12
    // and 11 more, giving 23 and 34.
    const int32_t line0 = kBodyStart, line1 = kBodyStart + 11, line2 = kBodyStart + 23,
                  line3 = kBodyStart + 34;
    shown->startSelection(PointAt(line0 + 2), pane(), kSelectClick, Qt::NoModifier);
    // This step is taken before any counting, so that the first measured step starts from a
    // settled caret at line0 + 2.
    shown->continueSelection(pane(), PointAt(line0 + 2));  // the first step keeps the click's cp
    recorder.ForgetViewCalls();

    // Takes the cp to drag to and the lines that must be redrawn, each named by its first cp and
    // listed from top to bottom. A repaint has to match the frame of a whole line exactly.
    const auto step = [&](int32_t cp, std::vector<int32_t> linesRedrawn) {
        recorder.ForgetViewCalls();
        shown->continueSelection(pane(), PointAt(cp));
        std::vector<QRectF> expected;
        for (int32_t line : linesRedrawn)
            expected.push_back(LineFrameOf(line));
        std::vector<QRectF> got = recorder.repaints;
        const auto byTop = [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); };
        // The order in which lines are repainted is left open, so the rectangles are sorted by
        // their top before the comparison.
        std::sort(got.begin(), got.end(), byTop);
        EXPECT_EQ(got, expected) << "to cp " << cp;
        // Redrawing the whole view would also show the right picture, so it is ruled out
        // separately.
        EXPECT_EQ(recorder.viewInvalidations, 0);
    };
    step(line2 + 3, {line0, line1, line2});
    EXPECT_EQ(Range(pane()), std::make_pair(line0 + 2, line2 + 3));
    step(line2 + 6, {line2});
    step(line3 + 2, {line2, line3});
    step(line1 + 4, {line1, line2, line3});
    EXPECT_EQ(Range(pane()), std::make_pair(line0 + 2, line1 + 4));
    // A step to the same cp changes no line and so repaints nothing.
    step(line1 + 4, {});
    shown->endSelection(pane());
}

TEST_F(LBDocumentSelectionTest, AShiftClickExtendsByTheUnitTheSelectionWasMadeWith)
{
    LBDocument *shown = Show(u"alpha beta gamma delta\n", QRectF(0, 0, 500, 200));
    const int32_t beta = kBodyStart + 6, gamma = kBodyStart + 11, delta = kBodyStart + 17;
    shown->startSelection(PointAt(beta + 1), pane(), kSelectDoubleClick, Qt::NoModifier);
    shown->endSelection(pane());
    ASSERT_EQ(Range(pane()), std::make_pair(beta, gamma));
    // The first selection is finished by then, yet its word unit still counts: the click lands
    // inside "delta" and takes the word whole, while the start stays at beta.
    shown->startSelection(PointAt(delta + 2), pane(), kSelectExtend, Qt::ShiftModifier);
    shown->endSelection(pane());
    EXPECT_EQ(Range(pane()), std::make_pair(beta, delta + 5)) << "to the end of the clicked word";
}

TEST_F(LBDocumentSelectionTest, SettingAndReadingTheRange)
{
    Show(u"alpha beta\n");
    // setSelection and selectionRange work with a first cp and a length, unlike SelectCpsCore,
    // which takes a first and a limit cp.
    editor().setSelection(kBodyStart + 2, 3);
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 2, 3));
    // The selected range ends at kBodyStart + 5. Moving right puts the caret there and not one
    // further, because the key is spent on collapsing the range.
    editor().performSelectionKey(kMoveRight, 0, Qt::NoModifier);
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 5, 0)) << "a range collapses to its end";
}

TEST_F(LBDocumentSelectionTest, DraggingBeyondOneEdgeScrollsThatWayOnly)
{
    LBDocument *shown = Show(u"first line\nsecond line\n", QRectF(0, 0, 300, 400));
    shown->startSelection(PointAt(kBodyStart + 2), pane(), kSelectClick, Qt::NoModifier);
    shown->continueSelection(pane(), PointAt(kBodyStart + 2));
    const struct
    {
        QPointF point;
        // In each pair the first number is the axis, 1 for vertical and 0 for horizontal. The
        // second is the direction, 0 for down or right and 3 for up or left.
        std::vector<std::pair<int32_t, int32_t>> scrolls;
    } cases[] = {
        {{50, 450}, {{1, 0}}},    // below: down
        {{50, -20}, {{1, 3}}},    // above: up
        {{350, 20}, {{0, 0}}},    // right: toward the end
        {{-20, 20}, {{0, 3}}},    // left: toward the start
        {{350, 450}, {}},         // beyond a corner: nothing
    };
    for (const auto &c : cases) {
        // Cleared for each point, so that a row sees only the scrolls of its own step; the mouse
        // stays down throughout the loop.
        recorder.autoScrolls.clear();
        shown->continueSelection(pane(), c.point);
        EXPECT_EQ(recorder.autoScrolls, c.scrolls) << c.point.x() << "," << c.point.y();
    }
    shown->endSelection(pane());
}

TEST_F(LBDocumentSelectionTest, TheMaskRecordNamesThePropertiesOfTheSelection)
{
    LBDocument *shown = Show(u"Some text.\nMore.\n");
    LumaretDoc *engine = doc();
    // The fields start with numbers of their own, so that a table or list field left untouched
    // would not pass for kNoIndex.
    LBSelectionProperties properties{1, 2, 3, 4, 5};
    SelectCpsCore(engine, CurrentPane(engine), kBodyStart + 2, kBodyStart + 4, false, false);
    EXPECT_EQ(editor().selectionMaskCore(&properties), editor().selectionMask());
    KinkEntry chapter;
    // The chapter is named by the kink at cp 0, before the body, while the character and paragraph
    // values are read from the first run of each table.
    ASSERT_TRUE(KinkEntryAtCp(engine, 0, &chapter));
    EXPECT_EQ(properties.chapter, chapter.propertyIndex);
    EXPECT_EQ(properties.character, engine->charRuns->valueAt<uint32_t>(0));
    EXPECT_EQ(properties.paragraph, engine->paraRuns->valueAt<uint32_t>(0));
    EXPECT_EQ(properties.table, kNoIndex) << "no table selected";
    EXPECT_EQ(properties.list, kNoIndex) << "not in a list";

    // A table and a list are named by their start kinks' properties.
    editor().setSelection(kBodyStart, 5);
    // getDefaultProps fills the record that insertList then takes for the new list around the
    // selected paragraph.
    PropertyRecord list;
    shown->getDefaultProps(&list, u'*');
    editor().insertList(&list);
    DocRange listRange{engine, kBodyStart + 2, kBodyStart + 2};
    ASSERT_TRUE(CpIsWithinKnot(engine, kBodyStart + 2, kKnotList, &listRange, false));
    SelectCpsCore(engine, CurrentPane(engine), kBodyStart + 2, kBodyStart + 2, false, false);
    EXPECT_EQ(editor().selectionMaskCore(&properties) & kMaskInList, kMaskInList);
    KinkEntry listKink;
    ASSERT_TRUE(KinkEntryAtCp(engine, listRange.firstCp, &listKink));
    EXPECT_EQ(properties.list, listKink.propertyIndex);
    EXPECT_NE(properties.list, kNoIndex);

    // Locked or loading: all ones, and the mask alone.
    shown->setLocked(true);
    EXPECT_EQ(editor().selectionMaskCore(&properties), kMaskLocked);
    // The record still held the list's index from the call above, so the ones here show that a
    // locked document overwrites it.
    EXPECT_EQ(properties.character, kNoIndex);
    EXPECT_EQ(properties.list, kNoIndex);
}

TEST_F(LBDocumentSelectionTest, AClickOnACheckBoxFlipsItOnlyWhenNothingAroundIsLocked)
{
    LBDocument *shown = Show(u"ab\n");
    LumaretDoc *engine = doc();
    SelectCpsCore(engine, CurrentPane(engine), kBodyStart + 1, kBodyStart + 1, false, false);
    editor().insertCheckbox();
    // The insertion changed the text, so the lines are calculated before the clicks take their
    // points from it.
    ASSERT_TRUE(CalculateLines(engine, pane(), nullptr));
    const int32_t box = kBodyStart + 1;
    // Reads the low byte of the check box kink's value. A lambda that returns a value cannot use
    // ASSERT_TRUE, which returns nothing, hence the EXPECT_TRUE.
    const auto checked = [&] {
        KnotInfo knot;
        EXPECT_TRUE(FetchKnot(engine, box, &knot, kKnotCheckbox));
        return knot.kink.value & 0xFF;
    };
    const uint32_t before = checked();
    // A whole click: press, one step on the same spot, and release. Both calls below go through
    // it, so the container's lock is the only difference between them.
    const auto click = [&] {
        shown->startSelection(PointAt(box), pane(), kSelectClick, Qt::NoModifier);
        shown->continueSelection(pane(), PointAt(box));
        shown->endSelection(pane());
    };
    recorder.containerLocked = true;
    click();
    EXPECT_EQ(checked(), before) << "the note's page or section is locked";
    recorder.containerLocked = false;
    click();
    EXPECT_NE(checked(), before) << "the knot toggles, not its paragraph";
    PropertyRecord paragraph;
    // A paragraph has a checkboxOn property of its own, which must stay off when the knot in its
    // text is clicked.
    FetchParaProps(engine, pane(), box, nullptr, &paragraph);
    EXPECT_FALSE(paragraph.props.paraProps.checkboxOn);
}

TEST_F(LBDocumentSelectionTest, AMouseRangeStopsAtTheEdgeOfAChapterKnot)
{
    LBDocument *shown = Show(u"alpha\n");
    pane()->displayOptions.showEverything = 1;  // the chapter knot's kinks and stories show
    const struct
    {
        int32_t limit;
        int32_t expected;
    } cases[] = {
        {kBodyStart, kBodyStart - 1},  // after the chapter's end kink: before it
        {6, 6},                        // inside a story: as it is
    };
    for (const auto &c : cases) {
        shown->startSelection(PointAt(kBodyStart + 1), pane(), kSelectClick, Qt::NoModifier);
        // The ends are written straight into the state between press and release, so that only
        // what endSelection does to them is tested. The click before merely opens the selection.
        pane()->selectState.firstCp = 3;
        pane()->selectState.limitCp = c.limit;
        shown->endSelection(pane());
        EXPECT_EQ(Range(pane()), std::make_pair(3, c.expected)) << c.limit;
    }
}

} // namespace LBDocumentSelectionTests
