/*
 * Checks how a border gets from its settings and its place in a grid or a run of paragraphs to
 * side codes, double-line forms, drawing plans and room in points. A BorderDisplay carries the
 * state: SetBorderDisplay fills it from row and column, GetParagraphBorderEdges from a paragraph
 * and one of its lines. ModifyBorderDisplayForKind then adjusts the codes in place, so it has to
 * come second. The spec tests hand the display on without that step. Side codes are compared as
 * four-digit strings, so a failure shows all the sides together.
 */
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "borders/borderDisplay.h"
#include "borders/borderRenderer.h"
#include "borders/borderSpec.h"
#include "borders/paragraphBorder.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Drawn side codes: top, bottom, left, right.
using Sides = std::array<uint32_t, 4>;

Sides SidesOf(const BorderDisplay &display)
{
    return {display.topBorderSide, display.bottomBorderSide, display.leftBorderSide,
            display.rightBorderSide};
}

// Runs the two steps in their required order for one cell; row and column count from 0, so the
// last of three rows is 2.
Sides DrawnSides(int32_t kind, uint32_t row, uint32_t rowCount, uint32_t column, uint32_t columnCount)
{
    BorderDisplay display;
    SetBorderDisplay(kind, row, rowCount, column, columnCount, &display);
    ModifyBorderDisplayForKind(kind, &display);
    return SidesOf(display);
}

BorderInfo Border(int32_t kind, int32_t lineStyle, int32_t lineWidth, int32_t offset = 0)
{
    // The values are matched to BorderInfo by position, and several neighbours are plain integers,
    // so reordering its fields could shift them unnoticed. Widths and offsets count 12700 to the
    // point: 15240 is 1.2 points.
    return {kind, lineStyle, lineWidth, 0, offset, kBlackKolor, kWhiteKolor, kNoKolor};
}

std::string Text(const Sides &sides)
{
    // One digit per side keeps the string unambiguous as long as codes stay below 10; the highest
    // expected here is 6.
    return std::to_string(sides[0]) + std::to_string(sides[1]) + std::to_string(sides[2])
           + std::to_string(sides[3]);
}

}  // namespace

TEST(BorderGrid, KindsDrawTheSidesOfTheirGrid)
{
    struct Case
    {
        int32_t kind;
        uint32_t row, rowCount, column, columnCount;
        Sides expected;
    };
    // In these cases 2 stands at an outer edge of the grid, 3 at a top or left side with a
    // neighbour before it, 1 at a bottom or right side with a neighbour after it, and 0 where the
    // kind has no line. 6 appears for kBorderRow1BoxBetween on the outer left and right below the
    // first row.
    for (const Case &c : {
             Case{kBorderNone, 0, 1, 0, 1, {0, 0, 0, 0}},
             Case{kBorderBox, 0, 1, 0, 1, {2, 2, 2, 2}},
             Case{kBorderBox, 1, 3, 1, 3, {0, 0, 0, 0}},
             Case{kBorderBox, 0, 3, 2, 3, {2, 0, 0, 2}},
             Case{kBorderLeft, 1, 3, 0, 1, {0, 0, 2, 0}},
             Case{kBorderRight, 1, 3, 1, 2, {0, 0, 0, 2}},
             Case{kBorderLeftRight, 1, 3, 0, 1, {0, 0, 2, 2}},
             Case{kBorderTop, 0, 2, 1, 3, {2, 0, 0, 0}},
             Case{kBorderBottom, 2, 3, 1, 3, {0, 2, 0, 0}},
             Case{kBorderBetween, 1, 3, 1, 3, {3, 1, 3, 1}},
             Case{kBorderBetween, 2, 3, 2, 3, {3, 0, 3, 0}},
             Case{kBorderBoxBetween, 1, 3, 1, 3, {3, 1, 3, 1}},
             Case{kBorderBoxBetween, 2, 3, 2, 3, {3, 2, 3, 2}},
             Case{kBorderBoxRow1, 1, 3, 0, 2, {3, 0, 2, 0}},
             Case{kBorderBoxRow1, 0, 3, 1, 2, {2, 1, 0, 2}},
             Case{kBorderBoxColumn1, 0, 2, 1, 3, {2, 0, 3, 0}},
             Case{kBorderBoxRow1Column1, 1, 3, 1, 3, {3, 0, 3, 0}},
             Case{kBorderBoxRow1Column1, 0, 3, 0, 3, {2, 1, 2, 1}},
             Case{kBorderRow1, 0, 3, 0, 1, {0, 1, 0, 0}},
             Case{kBorderRow1, 0, 1, 0, 1, {0, 2, 0, 0}},
             Case{kBorderRow1, 1, 3, 0, 1, {3, 0, 0, 0}},
             Case{kBorderRow1BoxBetween, 0, 1, 0, 2, {2, 2, 2, 1}},
             Case{kBorderRow1BoxBetween, 1, 3, 0, 2, {3, 1, 6, 1}},
             Case{kBorderRow1BoxBetween, 2, 3, 1, 2, {3, 2, 3, 6}},
             Case{kBorderRow1Columns, 1, 3, 1, 3, {3, 0, 3, 0}},
         }) {
        EXPECT_EQ(Text(DrawnSides(c.kind, c.row, c.rowCount, c.column, c.columnCount)), Text(c.expected))
            << "kind " << c.kind << " at " << c.row << "/" << c.rowCount << ", " << c.column << "/"
            << c.columnCount;
    }
}

TEST(BorderGrid, AnUnknownKindKeepsItsCodes)
{
    BorderDisplay display;
    SetBorderDisplay(kBorderBox, 0, 1, 0, 1, &display);
    // Capturing starts after SetBorderDisplay, so the assertion found below comes from
    // ModifyBorderDisplayForKind. The kind passed to it is the enumeration's count, which is no
    // kind of its own, and the 2222 of the box must survive.
    LogCapture capture;
    ModifyBorderDisplayForKind(kBorderKindCount, &display);
    EXPECT_EQ(Text(SidesOf(display)), "2222");
    EXPECT_TRUE(capture.hasAssertion("unknown borderKind"));
}

TEST(BorderGrid, DoubleLineFormsOfATable)
{
    struct Case
    {
        int32_t kind;
        uint32_t row, rowCount, column, columnCount;
        uint32_t form;
    };
    // The numbers are the forms whose outer sides the drawing test lists. A box's top left cell
    // gets 5 (left, top), its bottom right cell 8 (right, bottom), a box of one cell 21 (all
    // four). 0 means no double line: an inner cell of a box, no border, an unknown kind, or the
    // first cell of kBorderBetween, whose dividers belong to the cells after it.
    for (const Case &c : {Case{kBorderBox, 1, 3, 1, 3, 0}, Case{kBorderBox, 0, 3, 0, 3, 5},
                          Case{kBorderBox, 2, 3, 2, 3, 8}, Case{kBorderBox, 0, 1, 0, 1, 21},
                          Case{kBorderBox, 1, 3, 0, 1, 30}, Case{kBorderBox, 0, 1, 2, 3, 23},
                          Case{kBorderLeftRight, 0, 1, 0, 1, 30}, Case{kBorderTopBottom, 0, 1, 0, 1, 25},
                          Case{kBorderBetween, 0, 3, 0, 3, 0}, Case{kBorderBetween, 2, 3, 2, 3, 9},
                          Case{kBorderBoxBetween, 2, 3, 0, 3, 14}, Case{kBorderBoxRow1, 1, 2, 2, 3, 34},
                          Case{kBorderBoxRow1, 1, 3, 2, 3, 17}, Case{kBorderBoxColumn1, 2, 3, 1, 2, 33},
                          Case{kBorderBoxColumn1, 0, 1, 1, 3, 26},
                          Case{kBorderBoxRow1Column1, 1, 2, 1, 2, 16},
                          Case{kBorderBoxRow1Column1, 1, 3, 1, 3, 9},
                          Case{kBorderBoxRow1Column1, 3, 4, 1, 3, 18}, Case{kBorderRow1, 0, 1, 0, 1, 4},
                          Case{kBorderRow1BoxBetween, 1, 2, 0, 3, 37},
                          Case{kBorderRow1BoxBetween, 1, 2, 0, 1, 36},
                          Case{kBorderRow1Columns, 0, 1, 1, 3, 18}, Case{kBorderRow1Columns, 1, 3, 1, 3, 9},
                          Case{kBorderNone, 0, 1, 0, 1, 0}, Case{kBorderKindCount, 0, 1, 0, 1, 0}}) {
        EXPECT_EQ(DoubleBorderForm(c.kind, c.row, c.rowCount, c.column, c.columnCount), c.form)
            << "kind " << c.kind << " at " << c.row << "/" << c.rowCount << ", " << c.column << "/"
            << c.columnCount;
    }
}

TEST(BorderSpecs, ConversionToPoints)
{
    struct Case
    {
        BorderInfo border;
        int32_t borderType;
        float lineWidth;
    };
    // A double line of 1.2 points comes out as 2.0, while a single line keeps its 1.2. Scallops
    // and serrations survive for the box but turn into a single line for the two kinds with
    // dividers, and the width stays as given.
    for (const Case &c : {Case{Border(kBorderBox, kLineDouble, 15240), kBorderSpecDouble, 2.0f},
                          Case{Border(kBorderBox, kLineDouble, 25400), kBorderSpecDouble, 2.0f},
                          Case{Border(kBorderBox, 0, 15240), kBorderSpecSingle, 1.2f},
                          Case{Border(kBorderBox, kLineScallops, 12700), kBorderSpecScalloped, 1.0f},
                          Case{Border(kBorderBetween, kLineScallops, 12700), kBorderSpecSingle, 1.0f},
                          Case{Border(kBorderBoxBetween, kLineSerrated, 12700), kBorderSpecSingle, 1.0f},
                          Case{Border(kBorderTop, 6, 12700), kBorderSpecGradient, 1.0f}}) {
        BorderSpec stroke{};
        _ConvertBorderSpec(c.border, &stroke);
        EXPECT_EQ(stroke.borderType, c.borderType) << c.border.borderKind << "/" << c.border.lineStyle;
        EXPECT_FLOAT_EQ(stroke.lineWidth, c.lineWidth) << c.border.lineWidth;
        // The three colours must pass through unchanged whatever the type; they are the ones
        // Border sets.
        EXPECT_EQ(stroke.lineKolor, kBlackKolor);
        EXPECT_EQ(stroke.innerKolor, kWhiteKolor);
        EXPECT_EQ(stroke.backKolor, kNoKolor);
    }
}

TEST(BorderSpecs, DrawingASideAndItsForm)
{
    BorderDisplay single;
    SetBorderDisplay(kBorderBox, 0, 1, 0, 1, &single);
    const BorderDrawing box = PlanBorderDrawing(Border(kBorderBox, 0, 12700), false, single);
    EXPECT_EQ(box.firstSides, 0xF0Fu);
    EXPECT_EQ(box.secondSides, 0x10Fu);
    EXPECT_EQ(box.stroke.doubleBorderForm, 0u);  // a single line has no form

    // The display is the same as for the single line, so the form comes from the line style. 21 is
    // the box with outer lines on all four sides.
    const BorderDrawing doubled = PlanBorderDrawing(Border(kBorderBox, kLineDouble, 12700), true, single);
    EXPECT_EQ(doubled.stroke.doubleBorderForm, 21u);
    EXPECT_EQ(doubled.secondSides, doubled.firstSides);

    // A continuation line of a Box+between paragraph is drawn as a box.
    BorderDisplay continued;
    SetBorderDisplay(kBorderBoxBetween, 1, 3, 0, 1, &continued);
    // Set by hand here; GetParagraphBorderEdges sets it for a line that does not begin its
    // paragraph. As a box, row 1 of 3 in a single column has just its left and right edges, which
    // is form 30.
    continued.continuation = 1;
    const BorderDrawing line = PlanBorderDrawing(Border(kBorderBoxBetween, kLineDouble, 12700), false, continued);
    EXPECT_EQ(line.stroke.doubleBorderForm, 30u);
    EXPECT_EQ(line.firstSides, 0x317u);  // outer left and right, a dividing line on top
    EXPECT_EQ(line.stroke.specialLeftRight, 0);

    // Row1box+between marks its outer sides below the first row as invisible.
    BorderDisplay below;
    SetBorderDisplay(kBorderRow1BoxBetween, 1, 3, 0, 1, &below);
    const BorderDrawing row1 = PlanBorderDrawing(Border(kBorderRow1BoxBetween, 0, 12700), false, below);
    // With column 0 of 1 the left and the right side are both outer sides, so both flags are
    // expected at once.
    EXPECT_EQ(row1.stroke.invisibleLeft, 1);
    EXPECT_EQ(row1.stroke.invisibleRight, 1);
    EXPECT_EQ(row1.stroke.specialLeftRight, 1);
    EXPECT_EQ(row1.firstSides, 0x15u | 0x02u);
    EXPECT_EQ(row1.secondSides, 0x1Fu);
}

TEST(BorderSpecs, RoomTakenBySides)
{
    struct Case
    {
        const char *name;
        BorderInfo border;
        uint32_t row, rowCount;
        bool noOffsetSpace;
        QMarginsF expected;  // left, top, right, bottom
    };
    // A 0.25-point line is taken as half a point, counted by the renderer as
    // one; with 2 points of offset the drawn sides take 3 points.
    BorderInfo quarter = Border(kBorderBox, 0, 3175, 25400);
    BorderInfo between = quarter;
    between.borderKind = kBorderBetween;
    BorderInfo invisible = quarter;
    invisible.lineKolor = kNoKolor;
    // A side without a line still keeps its offset of 2 in most cases, but the bottom of a box
    // that continues in the next paragraph drops to 0. noOffsetSpace removes the offset from the
    // undrawn top and bottom and leaves left and right alone. The double line of 1.2 points counts
    // as 2, so with its gap it takes 3 * 2, plus 1 point of offset: 7.
    for (const Case &c : {Case{"drawn box", quarter, 0, 1, false, {3, 3, 3, 3}},
                          Case{"run's first paragraph", quarter, 0, 2, false, {3, 3, 3, 0}},
                          Case{"between, first", between, 0, 2, false, {2, 2, 2, 2}},
                          Case{"between, first, no offset space", between, 0, 2, true, {2, 0, 2, 0}},
                          Case{"between, second", between, 1, 2, false, {2, 3, 2, 2}},
                          Case{"no line colour", invisible, 0, 1, false, {2, 2, 2, 2}},
                          Case{"double line", Border(kBorderBox, kLineDouble, 15240, 12700), 0, 1, false,
                               {7, 7, 7, 7}}}) {
        BorderDisplay display;
        SetBorderDisplay(c.border.borderKind, c.row, c.rowCount, 0, 1, &display);
        display.noOffsetSpace = c.noOffsetSpace ? 1 : 0;
        const QMarginsF room = BorderThickness(c.border, display);
        EXPECT_DOUBLE_EQ(room.left(), c.expected.left()) << c.name;
        EXPECT_DOUBLE_EQ(room.top(), c.expected.top()) << c.name;
        EXPECT_DOUBLE_EQ(room.right(), c.expected.right()) << c.name;
        EXPECT_DOUBLE_EQ(room.bottom(), c.expected.bottom()) << c.name;
    }
}

TEST(BorderSpecs, WidthByBorderType)
{
    struct Case
    {
        int32_t borderType;
        float lineWidth, thickness, offset;
        Kolor line;
        double width;
    };
    for (const Case &c : {Case{kBorderSpecSingle, 0.2f, 0, 2, kBlackKolor, 3.0},
                          Case{kBorderSpecSingle, 2, 0, 1, kNoKolor, 1.0},
                          Case{kBorderSpecDouble, 2, 0, 0, kBlackKolor, 6.0},
                          Case{kBorderSpecSerrated, 1, 4, 1, kBlackKolor, 6.0},
                          Case{kBorderSpecGradient, 1, 4, 1, kBlackKolor, 5.0},
                          Case{kBorderSpecNoneGiven, 1, 4, 1, kBlackKolor, 1.0}}) {
        BorderSpec stroke{};
        stroke.borderType = c.borderType;
        stroke.lineWidth = c.lineWidth;
        stroke.thickness = c.thickness;
        stroke.offset = c.offset;
        stroke.lineKolor = c.line;
        EXPECT_DOUBLE_EQ(BorderWidth(stroke), c.width) << c.borderType;
    }
}

// Make builds a document with one bordered paragraph per entry and replaces the one before, so a
// test can call it for several cases. Line and WholeLines then ask for the sides drawn in that
// document and need Make to have run.
class ParagraphBorderTest : public EngineTest
{
protected:
    // Paragraphs "p0\n" ... each three units, then "after\n" without a border.
    void Make(const std::vector<BorderInfo> &borders, const std::vector<int32_t> &rightIndents = {})
    {
        std::u16string body;
        for (size_t i = 0; i < borders.size(); ++i)
            body += u"p" + std::u16string(1, char16_t(u'0' + i)) + u"\n";
        // The closing paragraph without a border gives the last bordered one a following neighbour
        // that differs from it, so its run ends there.
        document = DocumentWithBody(body + u"after\n", {});
        for (size_t i = 0; i < borders.size(); ++i) {
            PropertyRecord paragraph;
            // Starting from the defaults keeps the paragraphs alike in all but border and right
            // indent, so nothing else can tell two neighbours apart.
            SetDefaultProperties(document.get(), kPropPara, &paragraph);
            paragraph.props.paraProps.borderInfo = borders[i];
            // The list of indents may be shorter than that of the borders; paragraphs beyond its
            // end keep the default indent.
            if (i < rightIndents.size())
                paragraph.props.paraProps.rightIndent = rightIndents[i];
            DocRange range{document.get(), first(i), first(i) + 3};
            ASSERT_TRUE(ApplyPropsToRange(&range, CurrentPane(range.lumaretDoc), paragraph));
        }
    }
    // Depends on the fixed length of three units that Make gives each paragraph: paragraph 2
    // begins at kBodyStart + 6.
    int32_t first(size_t i) const { return kBodyStart + int32_t(3 * i); }

    // The drawn sides of one line of paragraph i.
    std::string Line(size_t i, int32_t lineFirst, int32_t lineLimit)
    {
        DocRange paragraph;
        PropertyRecord record;
        // Fetches the paragraph's whole range along with its properties, since the edges depend on
        // where the line lies within that range. The line itself runs from lineFirst up to, but
        // not including, lineLimit.
        FetchParaProps(document.get(), CurrentPane(document.get()), first(i), &paragraph, &record);
        BorderDisplay display;
        GetParagraphBorderEdges(document.get(), CurrentPane(document.get()), paragraph, record.props.paraProps, lineFirst,
                                lineLimit, &display);
        ModifyBorderDisplayForKind(record.props.paraProps.borderInfo.borderKind, &display);
        return Text(SidesOf(display));
    }
    std::vector<std::string> WholeLines(size_t count)
    {
        std::vector<std::string> lines;
        // Treats a paragraph as a single line, so its top and bottom edges can show up in the same
        // string.
        for (size_t i = 0; i < count; ++i)
            lines.push_back(Line(i, first(i), first(i) + 3));
        return lines;
    }

    LumaretDocPtr document;
};

TEST_F(ParagraphBorderTest, RunsOfEqualBordersDrawTheirEdgesOnce)
{
    const BorderInfo box = Border(kBorderBox, 0, 12700);
    const BorderInfo between = Border(kBorderBetween, 0, 12700);
    BorderInfo otherBox = box;
    otherBox.lineWidth = 25400;
    using Lines = std::vector<std::string>;
    struct Case
    {
        const char *name;
        std::vector<BorderInfo> borders;
        std::vector<int32_t> rightIndents;
        Lines expected;  // top, bottom, left, right
    };
    // Equal boxes in a row share one frame: the first has the top, the last the bottom, and all
    // have left and right. For kBorderBetween the divider belongs to the later paragraph, so the
    // first shows 0000. A different line width or right indent is enough to close one frame and
    // open another.
    for (const Case &c : {
             Case{"one box", {box}, {}, {"2222"}},
             Case{"three boxes", {box, box, box}, {}, {"2022", "0022", "0222"}},
             Case{"between", {between, between, between}, {}, {"0000", "3000", "3000"}},
             Case{"another border starts a run", {box, otherBox}, {}, {"2222", "2222"}},
             Case{"another right indent starts a run", {box, box}, {0, 12700}, {"2222", "2222"}},
         }) {
        Make(c.borders, c.rightIndents);
        EXPECT_EQ(WholeLines(c.borders.size()), c.expected) << c.name;
    }
}

TEST_F(ParagraphBorderTest, LinesOfOneParagraph)
{
    // The box stands alone in its run, so it has both a top and a bottom to split between its
    // lines. Paragraph 2 is the one queried for the divider because paragraph 1 begins the run of
    // kBorderBetween and has none above it.
    Make({Border(kBorderBox, 0, 12700), Border(kBorderBetween, 0, 12700), Border(kBorderBetween, 0, 12700)});
    EXPECT_EQ(Line(0, first(0), first(0) + 1), "2022");      // first line: top only
    EXPECT_EQ(Line(0, first(0) + 1, first(0) + 3), "0222");  // last line: bottom only
    EXPECT_EQ(Line(2, first(2), first(2) + 1), "3000");      // a divider above the paragraph
    EXPECT_EQ(Line(2, first(2) + 1, first(2) + 3), "0000");  // not above its later lines
}

TEST_F(ParagraphBorderTest, AContinuationLineOfBoxBetween)
{
    Make({Border(kBorderBoxBetween, 0, 12700)});
    DocRange paragraph;
    PropertyRecord record;
    FetchParaProps(document.get(), CurrentPane(document.get()), first(0), &paragraph, &record);
    BorderDisplay display;
    GetParagraphBorderEdges(document.get(), CurrentPane(document.get()), paragraph, record.props.paraProps, first(0) + 1,
                            first(0) + 3, &display);
    EXPECT_EQ(display.continuation, 1);
    // The display still holds 1 from the call before, so this also shows that the first line
    // writes 0 and does not leave the field as it was.
    GetParagraphBorderEdges(document.get(), CurrentPane(document.get()), paragraph, record.props.paraProps, first(0),
                            first(0) + 1, &display);
    EXPECT_EQ(display.continuation, 0);
}

TEST_F(ParagraphBorderTest, TableCellsStartAndEndRunsOfTheirOwn)
{
    //  0 [table 1 [row 2 a 3 \n 4 b 5 |cell 6 c 7 ]row 8 ]table 9 x
    document = DocumentFromMarkup(u"[table][row]a\nb|c[/row][/table]x\n");
    LumaretDoc *doc = document.get();
    PropertyRecord boxed;
    SetDefaultProperties(doc, kPropPara, &boxed);
    boxed.props.paraProps.borderInfo = Border(kBorderBox, 0, 12700);
    // Every paragraph, the cells' last ones (which end in kinks) included.
    const uint32_t index = IndexForProperties(doc, boxed);
    // The existing runs are dropped and one entry at position 0 takes their place, so a single
    // property index applies from the start of the document. The index is looked up before this.
    doc->paraRuns->setCount(0, doc->documentLength);
    ASSERT_TRUE(doc->paraRuns->insertEntry(&index, 0, 0));
    struct Case
    {
        int32_t offset;
        const char *expected;
    };
    // a and b share the first cell and form one run, with the top at a and the bottom at b. c
    // follows b directly in the text but lies in the next cell, so it gets a full box, and so does
    // x after the table, although all four have equal borders.
    for (const Case &c : {Case{2, "2022"}, Case{4, "0222"}, Case{6, "2222"}, Case{9, "2222"}}) {
        DocRange paragraph;
        PropertyRecord record;
        FetchParaProps(doc, CurrentPane(doc), kBodyStart + c.offset, &paragraph, &record);
        BorderDisplay display;
        GetParagraphBorderEdges(doc, CurrentPane(doc), paragraph, record.props.paraProps, paragraph.firstCp,
                                paragraph.limitCp, &display);
        ModifyBorderDisplayForKind(kBorderBox, &display);
        EXPECT_EQ(Text(SidesOf(display)), c.expected) << c.offset;
    }
}
