/*
 * Lays out small documents and checks where lines end, how high they are and where tabs, objects
 * and justified text land. A typical test builds a document, edits its paragraph or pane, then
 * formats either the first line through FormatFirstLine, whose runs can be inspected, or the whole
 * body through LayOutBody, which gives a summary per line. Edits have to come before the
 * formatting they are meant to affect. Positions count from kBodyStart, limits are exclusive and
 * widths are in points. Many expected widths are measured with Qt on the typesetting device, so
 * they follow the installed font.
 */
#include "EngineTest.h"
#include "LayoutDocuments.h"
#include "LogCapture.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "bwFonts.h"
#include "edit/replaceRange.h"
#include "host/engineState.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "layout/lineSegment.h"
#include "panes/display.h"
#include "properties/fontNames.h"

#include <QFile>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <thread>

using FormatLineTest = EngineTest;

namespace {

// Qt's own width of a text in DejaVu Sans 12 pt on the typesetting device.
double QtWidth(const QString &text)
{
    const std::optional<QFont> font = InstalledFont(QStringLiteral("DejaVu Sans"), 12);
    return QFontMetricsF(*font, TypesettingDevice()).horizontalAdvance(text);
}

// Hands back the whole state by value. The default flag keeps the runs, which FirstRunOfKind,
// TabEnds and SegmentText walk afterwards. Emu converts the width from points, at 12700 units to
// the point.
FormatLineState FormatFirstLine(LumaretDoc *document, float width, uint32_t flags = kFormatKeepRuns)
{
    FormatLineState state;
    InitFormatLine(document, CurrentPane(document), &state, flags);
    FormatLine(kBodyStart, Emu(width), &state);
    return state;
}

// Gives the first match in the order of state.runs, or null when there is none. The pointer leads
// into the state passed in, so that state has to outlive it.
const LineRun *FirstRunOfKind(const FormatLineState &state, uint32_t kind)
{
    for (const LineRun &run : state.runs) {
        if (run.kind == kind)
            return &run;
    }
    return nullptr;
}

// A run's x counts from the left edge of the line, so leftEdge is added to compare with stops,
// which count from the margin. With a left edge of 34.5, a tab ending at 72 has an x + width of
// 37.5.
std::vector<float> TabEnds(const FormatLineState &state)
{
    std::vector<float> ends;
    for (const LineRun &run : state.runs) {
        if (run.kind == kRunTab)
            ends.push_back(run.x + run.width + state.leftEdge);
    }
    return ends;
}

} // namespace

TEST_F(FormatLineTest, AnEmptyParagraphIsOneUnitWithItsEndMark)
{
    LumaretDocPtr document = LayoutDocument(u"\n");
    const FormatLineState state = FormatFirstLine(document.get(), 300);
    EXPECT_EQ(state.limitCp, kBodyStart + 1);
    EXPECT_EQ(state.runCount, 1u);
    EXPECT_EQ(state.endMarkWidth, kEndMarkWidth);
    const std::optional<QFont> font = InstalledFont(QStringLiteral("DejaVu Sans"), 12);
    const QFontMetricsF metrics(*font, TypesettingDevice());
    EXPECT_GE(state.height, metrics.ascent() + metrics.descent());
    EXPECT_EQ(state.height, std::ceil(state.height)) << "heights are whole points";
}

// An empty line takes the height of a space in its font, also after the
// font or its size changed (the height is kept per font).
TEST_F(FormatLineTest, AnEmptyLineIsAsHighAsALineOfTextInItsFont)
{
    LumaretDocPtr document = LayoutDocument(u"x\n\nx\n\n");
    // Neighbouring entries differ in size, 12, 24, 7.5, 24 and 12 pt, so a height left over from
    // the entry before is caught. DejaVu Serif at 24 pt comes both with and without ignoreLeading,
    // and the first entry returns at the end.
    const struct
    {
        const char *face;
        int16_t quarto;
        bool ignoreLeading;
    } fonts[] = {{"DejaVu Sans", 48, false}, {"DejaVu Serif", 96, true}, {"Nimbus Roman", 30, false},
                 {"DejaVu Serif", 96, false}, {"DejaVu Sans", 48, false}};
    float previous = 0;
    for (const auto &font : fonts) {
        SCOPED_TRACE(testing::Message() << font.face << " " << font.quarto / 4.0 << " pt");
        const uint16_t face = static_cast<uint16_t>(IndexOfFont(QString::fromLatin1(font.face)));
        EditCharacters(document.get(), kBodyStart, [&](CharProperties &properties) {
            properties.fontIndex = face;
            properties.quarto = font.quarto;
            properties.ignoreLeading = font.ignoreLeading;
        });
        for (const uint32_t flags : {0u, uint32_t{kFormatKeepRuns}}) {
            const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 300, flags);
            ASSERT_EQ(lines.size(), 4u);
            EXPECT_EQ(lines[1].height, lines[0].height);
            EXPECT_EQ(lines[1].baseline, lines[0].baseline);
            EXPECT_EQ(lines[3].height, lines[2].height);
            EXPECT_NE(lines[1].height, previous) << "the sizes differ from one to the next";
        }
        previous = LayOutBody(document.get(), 300, 0)[1].height;
    }
}

TEST_F(FormatLineTest, TextWrapsAtWordsAndEveryLineAdvances)
{
    LumaretDocPtr document = LayoutDocument(u"The quick brown fox jumps over the lazy dog again and again.\n");
    const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 120);
    ASSERT_GT(lines.size(), 2u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].stopCode, kStopNoFit);
        EXPECT_LE(lines[i].contentRight, 120.0f + 0.01f);
        EXPECT_EQ(lines[i + 1].firstCp, lines[i].limitCp);
    }
    EXPECT_EQ(lines.back().stopCode, kStopParagraphEnd);
    EXPECT_EQ(lines.back().limitCp, document->userLength);
}

namespace {

// Joins the text as shown, which can differ from the document's units: a soft hyphen at a break
// reads as "-", and a link gives its text or address. Each segment is cut at fitCount, since the
// text in its line object may go on past what fits.
QString SegmentText(const FormatLineState &state)
{
    QString text;
    for (const LineRun &run : state.runs) {
        if (run.kind == kRunSegment && run.segment->line)
            text += run.segment->line->text().left(static_cast<int>(run.segment->fitCount));
    }
    return text;
}

} // namespace

TEST_F(FormatLineTest, BreaksMoveOffWordsDashesAndLinks)
{
    // A soft hyphen at the break shows "-"; a non-breaking hyphen is measured as "-".
    {
        LumaretDocPtr document = LayoutDocument(u"aaaa bbbbbbbb\u00ADcccccccc\n");
        // Leaves room for the b's and a hyphen with 2 points to spare, too little for the c's, so
        // the break falls at the soft hyphen.
        const FormatLineState state =
            FormatFirstLine(document.get(), static_cast<float>(QtWidth(QStringLiteral("aaaa bbbbbbbb-")) + 2));
        EXPECT_EQ(SegmentText(state), QStringLiteral("aaaa bbbbbbbb-"));
    }
    {
        LumaretDocPtr document = LayoutDocument(u"x\u2011y\n");
        const FormatLineState state = FormatFirstLine(document.get(), 300);
        EXPECT_EQ(SegmentText(state), QStringLiteral("x-y\n").left(3));
    }
    // A first word wider than the line still places something; after a tab it moves whole.
    {
        LumaretDocPtr document = LayoutDocument(u"Supercalifragilistic\n");
        const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 20);
        ASSERT_GT(lines.size(), 1u);
        EXPECT_GT(lines[0].limitCp, lines[0].firstCp);
    }
    {
        LumaretDocPtr document = LayoutDocument(u"aa\tbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n");
        const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 100);
        ASSERT_GT(lines.size(), 1u);
        EXPECT_EQ(lines[0].limitCp, kBodyStart + 3) << "the word after the tab goes to the next line whole";
    }
    // A break before an em dash moves back before the word that precedes it
    // (in a segment that does not open the line).
    {
        LumaretDocPtr document = LayoutDocument(u"x\taaa bbb\u2014ccc ddd\n");
        // The default tab after "x" ends at 36, so "aaa bbb" fits with a point to spare and the
        // dash does not. The break goes back before "bbb", leaving x, the tab, three a's and a
        // space: 6 units.
        const std::vector<LaidOutLine> lines =
            LayOutBody(document.get(), static_cast<float>(36 + QtWidth(QStringLiteral("aaa bbb")) + 1));
        ASSERT_GT(lines.size(), 1u);
        EXPECT_EQ(lines[0].limitCp, kBodyStart + 6);
    }
}

TEST_F(FormatLineTest, EveryBreakIsALineBreakOpportunity)
{
    QFile licence(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(licence.read(12000));
    // Blank lines part paragraphs in the file, while single newlines only wrap it. U+2029 holds
    // the place of the paragraph breaks while the single newlines become spaces, then turns into
    // the paragraph mark; without it the two kinds could not be told apart.
    text.replace(QStringLiteral("\n\n"), QStringLiteral("\u2029")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    // The read may end in mid-paragraph, so the text is cut after its last mark.
    text = text.left(text.lastIndexOf(QLatin1Char('\n')) + 1);
    LumaretDocPtr document = LayoutDocument(text.toStdU16String());
    const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 300);
    ASSERT_GT(lines.size(), 100u);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (const LaidOutLine &line : lines) {
        if (line.stopCode != kStopNoFit)
            continue;
        // The finder counts from the start of text, the layout from kBodyStart. Lines that end at
        // a paragraph mark were skipped above, since only a break for lack of room is a choice of
        // the layout.
        finder.setPosition(line.limitCp - kBodyStart);
        EXPECT_TRUE(finder.isAtBoundary()) << "break at " << line.limitCp - kBodyStart;
        EXPECT_FALSE(line.overflow) << "break at " << line.limitCp - kBodyStart;
    }
}

TEST_F(FormatLineTest, TabsFollowStopsTheDefaultGridAndTheHangingIndent)
{
    struct Case
    {
        const char16_t *text;
        double leftIndent;
        double firstIndent;
        std::vector<uint32_t> stops;  // position in points | alignment << 29
        std::vector<float> tabEnds;
    };
    // The alignment sits in the top three bits: the tests here use 1 for centre, 2 for right, 3
    // for decimal and 4 for a bar. The position has the lower 29 bits.
    const auto stop = [](double points, uint32_t alignment) {
        return static_cast<uint32_t>(Emu(points)) | alignment << 29;
    };
    const double a = QtWidth(QStringLiteral("a"));
    // The default grid has a stop every 36 points. From 34.5 the stop at 36 is only 1.5 ahead, so
    // the tab goes on to 72; from 99 the stop at 100 is passed for the one at 150. A left indent
    // of 72 with a first indent of -72 starts the line at 0, and the tab ends at the hanging
    // indent of 72, not at 36.
    const std::vector<Case> cases = {
        {u"\ta\tb\tc\n", 0, 0, {}, {36, 72, 108}},
        {u"\tx\n", 34.5, 0, {}, {72}},
        {u"\tx\n", 99, 0, {stop(100, 0), stop(150, 0)}, {150}},
        {u"\tx\n", 72, -72, {}, {72}},
        {u"\tx\n", 0, 0, {stop(50, 4)}, {72}},  // a bar tab restarts the grid after it
        {u"a\ta\n", 0, 0, {stop(a + 1, 0)}, {36}},  // a stop less than 2 points ahead is passed
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = LayoutDocument(c.text);
        EditParagraph(document.get(), kBodyStart, [&c](ParaProperties &paragraph) {
            paragraph.leftIndent = Emu(c.leftIndent);
            paragraph.firstIndent = Emu(c.firstIndent);
            paragraph.tabCount = static_cast<uint16_t>(c.stops.size());
            std::copy(c.stops.begin(), c.stops.end(), paragraph.tabs);
        });
        const FormatLineState state = FormatFirstLine(document.get(), 400);
        const std::vector<float> ends = TabEnds(state);
        ASSERT_EQ(ends.size(), c.tabEnds.size()) << QString::fromUtf16(c.text).toStdString();
        for (std::size_t i = 0; i < ends.size(); ++i)
            EXPECT_NEAR(ends[i], c.tabEnds[i], 0.01) << QString::fromUtf16(c.text).toStdString() << " tab " << i;
    }
}

TEST_F(FormatLineTest, AlignedTabsPlaceTheTextAfterThem)
{
    // The document is returned along with the state, so it is still alive when LineXFromCpCore
    // reads the state.
    const auto lineWith = [](const char16_t *text, uint32_t alignment) {
        LumaretDocPtr document = LayoutDocument(text);
        EditParagraph(document.get(), kBodyStart, [alignment](ParaProperties &paragraph) {
            paragraph.tabCount = 1;
            paragraph.tabs[0] = static_cast<uint32_t>(Emu(200)) | alignment << 29;
        });
        FormatLineState state = FormatFirstLine(document.get(), 400);
        return std::make_pair(std::move(document), std::move(state));
    };
    {
        const auto [document, state] = lineWith(u"\twidth\n", 2);
        const LineRun *text = FirstRunOfKind(state, kRunTab);
        ASSERT_TRUE(text);
        EXPECT_NEAR(state.leftEdge + LineXFromCpCore(state, kBodyStart + 6, nullptr), 200, 0.01)
            << "a right tab ends the text at the stop";
    }
    {
        const auto [document, state] = lineWith(u"\tmiddle\n", 1);
        // These are the left side of the m and the right side of the e, so their midpoint is the
        // middle of the word whatever the font's widths.
        const float first = LineXFromCpCore(state, kBodyStart + 1, nullptr);
        const float last = LineXFromCpCore(state, kBodyStart + 7, nullptr);
        EXPECT_NEAR((first + last) / 2, 200, 0.01) << "a centre tab centres the text on the stop";
    }
    {
        const auto [document, state] = lineWith(u"\t123.45\n", 3);
        // After the tab and "123" the point is unit 4, and its left side meets the stop.
        EXPECT_NEAR(LineXFromCpCore(state, kBodyStart + 4, nullptr), 200, 0.01)
            << "a decimal tab puts the point on the stop";
    }
}

TEST_F(FormatLineTest, LineHeightsFollowForcedAndScaledHeights)
{
    LumaretDocPtr plain = LayoutDocument(u"Text\n");
    const FormatLineState natural = FormatFirstLine(plain.get(), 300);

    // A quarto of 120 is 30 pt, too tall for the height set next. A negative forcedHeight is an
    // exact height, here 254000 / 12700 = 20 points, while a positive one, as in the case after
    // this, is a lower bound.
    LumaretDocPtr large = LayoutDocument(u"Text\n", {}, QStringLiteral("DejaVu Sans"), 120);
    EditParagraph(large.get(), kBodyStart, [](ParaProperties &paragraph) { paragraph.forcedHeight = -254000; });
    const FormatLineState exact = FormatFirstLine(large.get(), 300);
    EXPECT_EQ(exact.height, 20.0f);
    EXPECT_EQ(exact.baseline, 20.0f) << "the ascent is cut to the exact height, the descent to 0";

    LumaretDocPtr minimum = LayoutDocument(u"Text\n");
    EditParagraph(minimum.get(), kBodyStart, [](ParaProperties &paragraph) { paragraph.forcedHeight = Emu(40); });
    EXPECT_EQ(FormatFirstLine(minimum.get(), 300).height, 40.0f);

    // scaledHeight is a factor with 12700 for one: 19050 is 1.5 and 6350 is 0.5. natural.height is
    // already a whole number of points, so scaling it and rounding again can be off by a point,
    // hence the tolerance.
    LumaretDocPtr taller = LayoutDocument(u"Text\n");
    EditParagraph(taller.get(), kBodyStart, [](ParaProperties &paragraph) { paragraph.scaledHeight = 19050; });
    const FormatLineState scaled = FormatFirstLine(taller.get(), 300);
    EXPECT_NEAR(scaled.height, std::ceil(natural.height * 1.5f), 1.0f);
    EXPECT_GT(scaled.baseline, natural.baseline) << "the extra goes above the text";

    LumaretDocPtr shorter = LayoutDocument(u"Text\n");
    EditParagraph(shorter.get(), kBodyStart, [](ParaProperties &paragraph) { paragraph.scaledHeight = 6350; });
    EXPECT_NEAR(FormatFirstLine(shorter.get(), 300).height, std::ceil(natural.height * 0.5f), 1.0f);
}

TEST_F(FormatLineTest, ANoWrapLineEndsAfter512Units)
{
    // The 600 units exceed both the width of 100 and the cap. With wrapping off the width no
    // longer ends the line, so the cap does, in mid-paragraph.
    LumaretDocPtr document = LayoutDocument(std::u16string(600, u'm') + u"\n");
    document->docProps.noWrapLines = 1;
    CurrentPane(document.get())->displayOptions.paneContents = 1;  // only the main text keeps to one line
    const FormatLineState state = FormatFirstLine(document.get(), 100);
    EXPECT_EQ(state.stopCode, kStopUnitCap);
    EXPECT_EQ(state.limitCp, kBodyStart + 512);
}

TEST_F(FormatLineTest, JustifiedLinesReachTheRightLimitButTheLastAndSeparatedOnes)
{
    // U+2028 after "fifteen" ends a line inside the paragraph. That line and the last keep their
    // natural width, while lines ended for lack of room are stretched to 150.
    LumaretDocPtr document = LayoutDocument(
        u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        u"fifteen\u2028sixteen seventeen eighteen nineteen twenty twenty-one twenty-two\n");
    EditParagraph(document.get(), kBodyStart, [](ParaProperties &paragraph) { paragraph.horzAlign = 2; });
    const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 150);
    ASSERT_GT(lines.size(), 3u);
    for (const LaidOutLine &line : lines) {
        if (line.stopCode == kStopNoFit)
            EXPECT_NEAR(line.contentRight, 150, 0.01) << "line at " << line.firstCp;
        else
            EXPECT_LT(line.contentRight, 149) << "line at " << line.firstCp << " ends at a line end";
    }

    // Only the segments after the last tab stretch.
    LumaretDocPtr tabbed = LayoutDocument(u"ab cd\tef gh ij kl mn op qr st uv wx yz ab cd ef gh\n");
    EditParagraph(tabbed.get(), kBodyStart, [](ParaProperties &paragraph) { paragraph.horzAlign = 2; });
    const FormatLineState state = FormatFirstLine(tabbed.get(), 150);
    ASSERT_EQ(state.stopCode, kStopNoFit);
    // Three units in, after "ab ", the position equals the natural width. Had the space before the
    // tab been stretched too, it would be greater.
    EXPECT_NEAR(LineXFromCpCore(state, kBodyStart + 3, nullptr), QtWidth(QStringLiteral("ab ")), 0.01);
}

TEST_F(FormatLineTest, ObjectsOnALine)
{
    // A picture fitted to the width keeps its proportions; a document without
    // a paper height bounds it by the width alone.
    for (const uint32_t paperHeight : {792u, 0u}) {
        LumaretDocPtr document = LayoutDocument(u"P\n", {{0, kKnotPicture, kKinkSingle}});
        document->paperHeight = paperHeight;
        // The picture is twice as wide as it is high, so at any fitted width its height is half of
        // that. The data belongs to kink 0, the only one in the list above.
        SetKinkData(document.get(), 0, AddPicture(document.get(), {600, 300}), kPictureZoomFit);
        const FormatLineState state = FormatFirstLine(document.get(), 200);
        const LineRun *picture = FirstRunOfKind(state, kRunPicture);
        ASSERT_TRUE(picture);
        EXPECT_NEAR(picture->width, state.rightBound - state.hangingX, 0.01) << paperHeight;
        EXPECT_NEAR(picture->objectHeight, picture->width / 2, 0.01) << paperHeight;
        EXPECT_GE(state.height, picture->objectHeight);
    }
    // A check-box list item: a 14-point box, then a tab.
    {
        LumaretDocPtr document = LayoutDocument(u"Item\n");
        EditParagraph(document.get(), kBodyStart, [](ParaProperties &paragraph) {
            // The first element counts the units that follow: here two, a 0 for the box and a tab.
            // The tab begins where the box ends, at 14, and runs to the default stop at 36.
            paragraph.prefix[0] = 2;
            paragraph.prefix[1] = 0;
            paragraph.prefix[2] = u'\t';
        });
        const FormatLineState state = FormatFirstLine(document.get(), 300);
        const LineRun *box = FirstRunOfKind(state, kRunCheckbox);
        const LineRun *tab = FirstRunOfKind(state, kRunTab);
        ASSERT_TRUE(box && tab);
        EXPECT_EQ(box->width, 14.0f);
        EXPECT_NEAR(tab->x, 14.0f, 0.01);
        EXPECT_NEAR(tab->x + tab->width, 36.0f, 0.01);
    }
    // A divider stands alone on its line.
    {
        // The unit at offset 2, the "-", is the divider. It makes three lines of the paragraph:
        // "ab" up to 2, the divider up to 3, and "cd" with the mark.
        LumaretDocPtr document = LayoutDocument(u"ab-cd\n", {{2, kKnotDivider, kKinkSingle}});
        const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 300);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].limitCp, kBodyStart + 2);
        EXPECT_EQ(lines[1].breakKind, kBreakDivider);
        EXPECT_EQ(lines[1].limitCp, kBodyStart + 3);
        EXPECT_EQ(lines[2].breakKind, kBreakOrdinary);
    }
    // A link shows its text, its address when it has none, at most 255 units.
    {
        // S, M and E are the link's start, middle and end units, with the address between the
        // first two and the text between the last two. Here E directly follows M, so there is no
        // text and the address shows.
        const std::u16string address = u"http://x.org";
        const std::u16string body = u"S" + address + u"M" + u"E\n";
        LumaretDocPtr document = LayoutDocument(body, {{0, kKnotLink, kKinkStart},
                                                       {int32_t(address.size()) + 1, kKnotLink, kKinkMiddle},
                                                       {int32_t(address.size()) + 2, kKnotLink, kKinkEnd}});
        const FormatLineState state = FormatFirstLine(document.get(), 300);
        EXPECT_EQ(SegmentText(state), QString::fromStdU16String(address));
    }
    {
        // With S at 0, "a" at 1 and M at 2, the w's fill 3 to 302 and E is at 303. Only 255 of
        // them show, but the line still covers the whole body of 305 units. Wrapping is off, so
        // the width of 300 does not cut the text before the cap does.
        const std::u16string text(300, u'w');
        const std::u16string body = u"Sa" + std::u16string(u"M") + text + u"E\n";
        LumaretDocPtr document = LayoutDocument(body, {{0, kKnotLink, kKinkStart},
                                                       {2, kKnotLink, kKinkMiddle},
                                                       {303, kKnotLink, kKinkEnd}});
        document->docProps.noWrapLines = 1;
        CurrentPane(document.get())->displayOptions.paneContents = 1;
        const FormatLineState state = FormatFirstLine(document.get(), 300);
        EXPECT_EQ(SegmentText(state).size(), 255);
        EXPECT_EQ(state.limitCp, kBodyStart + 305);
    }
}

// A bookmark shows as one em space where it is shown, and takes no room
// where it is not: its GUID never shows as text.
TEST_F(FormatLineTest, ABookmarkNotShownTakesNoRoom)
{
    struct Case {
        const char *what;
        bool hidden;
        bool printing;
        QString shown;
    };
    const Case cases[] = {
        {"shown", false, false, QString(QChar(0x2003)) + QStringLiteral("after")},
        {"hidden", true, false, QStringLiteral("after")},
        {"printed", false, true, QStringLiteral("after")},
    };
    // The GUID is 36 units long: S is at 0, the GUID at 1 to 36, M at 37, "name" at 38 to 41 and E
    // at 42, hence size + 1 and size + 6 below.
    const std::u16string guid = u"0A1B2C3D-0000-4000-8000-00000000000E";
    const std::u16string body = u"S" + guid + u"MnameE" + u"after\n";
    for (const Case &c : cases) {
        LumaretDocPtr document = LayoutDocument(body, {{0, kKnotBookmark, kKinkStart},
                                                       {int32_t(guid.size()) + 1, kKnotBookmark, kKinkMiddle},
                                                       {int32_t(guid.size()) + 6, kKnotBookmark, kKinkEnd}});
        document->docProps.hideBookmarks = c.hidden ? 1 : 0;
        CurrentPane(document.get())->printing = c.printing ? 1 : 0;
        const FormatLineState state = FormatFirstLine(document.get(), 600);
        EXPECT_EQ(SegmentText(state), c.shown) << c.what;
    }
}

TEST_F(FormatLineTest, PullBackCoversTheNextLinesFirstTwoWords)
{
    LumaretDocPtr document = LayoutDocument(u"aaaa bbbb alpha beta gamma delta\n");
    // The width fits "aaaa bbbb" only, yet the line takes 10 units, because the space at the break
    // stays on it. The next line opens with "alpha beta ", 11 units, and the pull-back counts one
    // more.
    const std::vector<LaidOutLine> lines =
        LayOutBody(document.get(), static_cast<float>(QtWidth(QStringLiteral("aaaa bbbb")) + 1));
    ASSERT_GT(lines.size(), 1u);
    ASSERT_EQ(lines[0].limitCp, kBodyStart + 10);
    EXPECT_EQ(lines[0].pullBack, 12u) << "\"alpha beta \" and one";
}

TEST_F(FormatLineTest, OversizedTablesOfAParagraphAreClamped)
{
    // 40 tab stops, a 10-unit prefix and a row of 30 cells come from damaged files.
    LumaretDocPtr document = LayoutDocument(u"a\tb\tc\td\te\tf\tg\n");
    EditParagraph(document.get(), kBodyStart, [](ParaProperties &paragraph) {
        // tabCount claims 40 while the loop writes only kMaxTabs entries, and the prefix claims 10
        // units with just one filled in here. The test asks only that the layout comes back with
        // lines.
        paragraph.tabCount = 40;
        for (int i = 0; i < kMaxTabs; ++i)
            paragraph.tabs[i] = static_cast<uint32_t>(Emu(20.0 * (i + 1)));
        paragraph.prefix[0] = 10;
        paragraph.prefix[1] = u'>';
        paragraph.suffix[0] = 12;
    });
    const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 300);
    EXPECT_FALSE(lines.empty());

    std::u16string row = u"TR";
    std::vector<TestKink> kinks = {{0, kKnotTable, kKinkStart}, {1, kKnotRow, kKinkStart}};
    // Each round adds a cell, "x" with its paragraph mark, then M between cells or E after the
    // last. The kink sits on that closing unit, at size - 1: after the first cell the row has 5
    // units, so its M is at 4.
    for (int cell = 0; cell < 30; ++cell) {
        row += u"x\n";
        row += cell == 29 ? u"E" : u"M";
        kinks.push_back({static_cast<int32_t>(row.size()) - 1, kKnotRow, cell == 29 ? kKinkEnd : kKinkMiddle});
    }
    row += u"E\n";
    kinks.push_back({static_cast<int32_t>(row.size()) - 2, kKnotTable, kKinkEnd});
    LumaretDocPtr table = LayoutDocument(row, kinks);
    LogCapture log;
    const std::vector<LaidOutLine> rows = LayOutBody(table.get(), 400);
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().limitCp, table->userLength);
}

TEST_F(FormatLineTest, ATableRowIsOneLineAsTallAsItsTallestCell)
{
    // Two cells: one line, and two paragraphs.
    const std::u16string body = u"TRa\nMb\nc\nEE\n";
    // By offset: T 0, R 1, the first cell 2 and 3, M 4, the second cell's two paragraphs 5 to 8,
    // the row's E 9 and the table's E 10. The row's line takes in both E's and so ends at 11,
    // before the last mark.
    LumaretDocPtr document = LayoutDocument(body, {{0, kKnotTable, kKinkStart},
                                                   {1, kKnotRow, kKinkStart},
                                                   {4, kKnotRow, kKinkMiddle},
                                                   {9, kKnotRow, kKinkEnd},
                                                   {10, kKnotTable, kKinkEnd}});
    const std::vector<LaidOutLine> lines = LayOutBody(document.get(), 400);
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0].breakKind, kBreakTableRow);
    EXPECT_EQ(lines[0].stopCode, kStopRow);
    EXPECT_EQ(lines[0].limitCp, kBodyStart + 11);
    // The line is copied out by value before the temporary document goes at the end of the
    // statement.
    const LaidOutLine single = LayOutBody(LayoutDocument(u"a\n").get(), 400)[0];
    EXPECT_GE(lines[0].height, 2 * single.height);
}

TEST_F(FormatLineTest, TextAfterATabPastTheRightLimitGoesToTheNextLine)
{
    // The tab's stop lies far right of a narrow line: the text after it has
    // less than no room, and is measured on a few units rather than none.
    LumaretDocPtr document = LayoutDocument(u"a\tword and more\n");
    EditParagraph(document.get(), kBodyStart, [](ParaProperties &paragraph) {
        paragraph.tabCount = 1;
        paragraph.tabs[0] = static_cast<uint32_t>(Emu(300));
    });
    const FormatLineState state = FormatFirstLine(document.get(), 40);
    // Together the two bounds allow one answer, kBodyStart + 2: the line keeps "a" and the tab,
    // and the word goes to the next.
    EXPECT_GT(state.limitCp, kBodyStart + 1);
    EXPECT_LE(state.limitCp, kBodyStart + 2) << "nothing after the tab fits";
}

TEST_F(FormatLineTest, AParagraphWhoseFirstStrongCharacterIsRightToLeftStartsAtTheRight)
{
    // Digits are not strong characters, so they leave the direction to the Arabic after them.
    // Letters outside the basic plane take two UTF-16 units, and their direction is known only
    // once the pair is joined.
    const struct
    {
        const char *name;
        std::u16string text;
        bool rightToLeft;
    } cases[] = {
        {"Latin", u"ab \u05D0\u05D1\n", false},
        {"Hebrew", u"\u05D0\u05D1 ab\n", true},
        {"digits, then Arabic", u"12 \u0645\u0631\n", true},
        {"Adlam, outside the basic plane", u"\U0001E900\U0001E901 ab\n", true},
        {"Gothic, outside the basic plane and left to right", u"\U00010330\U00010331 \u05D0\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = LayoutDocument(c.text);
        const FormatLineState state = FormatFirstLine(document.get(), 300);
        EXPECT_EQ(state.rightToLeft != 0, c.rightToLeft);
        if (c.rightToLeft)
            EXPECT_NEAR(state.contentRight, 300.0f, 0.5f) << "flush with the right edge";
        else
            EXPECT_EQ(state.leftEdge, 0.0f);
    }
}

// A layout on a thread of its own keeps the paragraph it is in from line to
// line; an edit between two lines (a paragraph mark inside the kept paragraph,
// new paragraph properties) gives the next line the fresh paragraph.
TEST_F(FormatLineTest, ALayoutOnItsOwnThreadFollowsEditsBetweenLines)
{
    LumaretDocPtr document = LayoutDocument(u"aaaa bbbb cccc dddd eeee\n");
    LumaretDoc *doc = document.get();
    EditParagraph(doc, kBodyStart, [](ParaProperties &paragraph) { paragraph.firstIndent = Emu(20); });
    const int32_t split = kBodyStart + 10;
    float leftEdges[3] = {-1, -1, -1};
    std::thread([&] {
        const ThreadOwnedDocument owned(doc);
        // One state and one thread serve all three lines, so whatever is kept from one line is
        // still there for the next.
        FormatLineState state;
        InitFormatLine(doc, CurrentPane(doc), &state, 0);
        FormatLine(kBodyStart, Emu(400), &state);
        leftEdges[0] = state.leftEdge;
        // The mark goes in after "aaaa bbbb ", so split + 1 opens a new paragraph, which has the
        // first indent of 20 as well. Taken for a later line of the old paragraph, it would start
        // at 0.
        ReplaceRangeSimpleWithString({doc, split, split}, nullptr, QStringLiteral("\n"));
        FormatLine(split + 1, Emu(400), &state);
        leftEdges[1] = state.leftEdge;
        EditParagraph(doc, split + 1, [](ParaProperties &paragraph) {
            paragraph.leftIndent = Emu(30);
            paragraph.firstIndent = 0;
        });
        // This is the same position again with only the properties changed, so a left edge still
        // at 20 would mean the old ones were used.
        FormatLine(split + 1, Emu(400), &state);
        leftEdges[2] = state.leftEdge;
        _ReleaseLineRuns(&state);
    }).join();
    EXPECT_EQ(leftEdges[0], 20.0f);
    EXPECT_EQ(leftEdges[1], 20.0f) << "the line after the new mark opens a paragraph";
    EXPECT_EQ(leftEdges[2], 30.0f);
}

// The scan reads plain units in blocks: a unit that stops it or ends its
// segment is found wherever it falls in a block, and units next to those
// values that are plain do not stop it.
TEST_F(FormatLineTest, TheScanStopsAtEverySpecialUnitWhereverItFalls)
{
    constexpr int32_t kUnits = 12;  // then the paragraph mark
    struct Case
    {
        char16_t unit;
        uint32_t stopCode;
        bool endsLine;     // the line ends after the unit
        int32_t afterUnit; // where the first text segment ends after the unit: 0 at it, 1 after it, -1 it goes on
    };
    // 0x000D, 0x1FFF and 0x2027 lie close in value to the tab and newline or to U+2028, and a
    // loose range test would take them for special. The arrow 0x2192 belongs to the segment that
    // it closes, while a tab or newline stays outside.
    const Case cases[] = {
        {u'\n', kStopParagraphEnd, true, 0},  {0x2028, kStopLineSeparator, true, 0},
        {u'\t', kStopParagraphEnd, false, 0}, {0x2192, kStopParagraphEnd, false, 1},
        {0x000D, kStopParagraphEnd, false, -1}, {0x1FFF, kStopParagraphEnd, false, -1},
        {0x2027, kStopParagraphEnd, false, -1},
    };
    for (const Case &c : cases) {
        // Nine places in a row cover each offset of a block of eight units and the first of the
        // next.
        for (int32_t at = 0; at < 9; ++at) {
            std::u16string body(kUnits, u'a');
            body[static_cast<std::size_t>(at)] = c.unit;
            LumaretDocPtr document = LayoutDocument(body + u"\n");
            const FormatLineState state = FormatFirstLine(document.get(), 400);
            const std::string where = std::to_string(int(c.unit)) + " at " + std::to_string(at);
            EXPECT_EQ(state.stopCode, c.stopCode) << where;
            // With the unit at 3, a newline gives a limit of 3 + 1 = 4, while a tab lets the line
            // run through all 12 units and the mark, to 13.
            EXPECT_EQ(state.limitCp, kBodyStart + (c.endsLine ? at : kUnits) + 1) << where;
            const LineRun *first = FirstRunOfKind(state, kRunSegment);
            // After a tab at 0 the first segment found would be the text behind it, which the
            // check below is not about. An arrow at 0 still gives a segment of one unit and is
            // checked.
            if (at == 0 && c.afterUnit == 0)
                continue;  // no text before the unit
            ASSERT_NE(first, nullptr) << where;
            // For the unit at 3 the segment ends at 3 before a tab, at 4 after an arrow and at 12
            // for a plain unit, just short of the mark.
            EXPECT_EQ(first->limitCp, kBodyStart + (c.afterUnit < 0 ? kUnits : at + c.afterUnit)) << where;
        }
    }
}
