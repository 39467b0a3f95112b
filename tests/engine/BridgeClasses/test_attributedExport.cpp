/*
 * Checks how an engine document's body comes out as a QTextDocument. A typical test builds a
 * document from markup or a builder, changes its stored properties directly, exports the body and
 * reads the result back through Qt's format classes. Lengths go in as EMU, 12700 to the point, and
 * come out in points, so 12700 * 36 must read as 36. FormatCharactersAt and FormatParagraphAt are
 * given offsets from the body's start, while the table helpers are given positions with kBodyStart
 * already added.
 */
#include "EngineTest.h"
#include "HtmlDocuments.h"
#include "ListDocuments.h"
#include "TableDocuments.h"
#include "TestDocuments.h"

#include "attributedText.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <functional>

namespace AttributedExportTests {

namespace {

using AttributedExportTest = EngineTest;

// The range runs from kBodyStart to the document's userLength. The caller owns the result, and
// Qt's lists, tables and frames belong to it, so a test that keeps pointers to them must keep the
// returned document in a variable too.
std::unique_ptr<QTextDocument> ExportBody(LumaretDoc *document, bool plain = false, double scale = 1.0)
{
    return ExportAttributedText(document, kBodyStart, document->userLength, plain, scale);
}

} // namespace

TEST_F(AttributedExportTest, AnEmptyRangeGivesEmptyText)
{
    LumaretDocPtr document = DocumentFromMarkup(u"abc\n", kDocMove);
    // Start and limit are the same position between "a" and "b", so there is text on both sides
    // that must not come along.
    const auto text = ExportAttributedText(document.get(), kBodyStart + 1, kBodyStart + 1);
    // An empty range still gives a document and not null; the assertion stops the test before the
    // next line dereferences it.
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isEmpty());
}

// Character formatting, each by a case.
TEST_F(AttributedExportTest, CharactersKeepTheirFormatting)
{
    // The change is applied to the stored properties before the export, and the check reads the
    // exported format of the same word.
    struct Case
    {
        const char *name;
        std::function<void(CharProperties &)> change;
        std::function<void(const QTextCharFormat &)> check;
    };
    // Underline codes 3, 4 and 5 are double, dotted and dashed; Qt has no double underline, so 3
    // comes out single. A negative subscript raises the text and a positive one lowers it. Sizes
    // are in quarter points: 4 * 15 is stored as 60 and comes out as 15 points. The black case
    // asks whether the property is there at all, because an unset brush also reports black as its
    // colour.
    const Case cases[] = {
        {"bold, italic", [](CharProperties &c) { c.bold = c.italic = 1; },
         [](const QTextCharFormat &f) {
             EXPECT_EQ(f.fontWeight(), QFont::Bold);
             EXPECT_TRUE(f.fontItalic());
         }},
        {"double underline is single", [](CharProperties &c) { c.underline = 3; },
         [](const QTextCharFormat &f) { EXPECT_EQ(f.underlineStyle(), QTextCharFormat::SingleUnderline); }},
        {"dotted underline", [](CharProperties &c) { c.underline = 4; },
         [](const QTextCharFormat &f) { EXPECT_EQ(f.underlineStyle(), QTextCharFormat::DotLine); }},
        {"dashed underline", [](CharProperties &c) { c.underline = 5; },
         [](const QTextCharFormat &f) { EXPECT_EQ(f.underlineStyle(), QTextCharFormat::DashUnderline); }},
        {"strike-through", [](CharProperties &c) { c.strikeThrough = 1; },
         [](const QTextCharFormat &f) { EXPECT_TRUE(f.fontStrikeOut()); }},
        {"text colour", [](CharProperties &c) { c.textKolor = Kolor(0, 128, 0, 100); },
         [](const QTextCharFormat &f) { EXPECT_EQ(f.foreground().color(), QColor(0, 128, 0)); }},
        {"black is no colour", [](CharProperties &c) { c.textKolor = kBlackKolor; },
         [](const QTextCharFormat &f) { EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush)); }},
        {"background", [](CharProperties &c) { c.backgroundKolor = Kolor(255, 255, 0, 100); },
         [](const QTextCharFormat &f) { EXPECT_EQ(f.background().color(), QColor(255, 255, 0)); }},
        {"raised", [](CharProperties &c) { c.subscript = -40000; },
         [](const QTextCharFormat &f) { EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignSuperScript); }},
        {"lowered", [](CharProperties &c) { c.subscript = 40000; },
         [](const QTextCharFormat &f) { EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignSubScript); }},
        {"expanded", [](CharProperties &c) { c.expand = 2 * 12700; },
         [](const QTextCharFormat &f) { EXPECT_DOUBLE_EQ(f.fontLetterSpacing(), 2.0); }},
        {"size", [](CharProperties &c) { c.quarto = 4 * 15; },
         [](const QTextCharFormat &f) { EXPECT_DOUBLE_EQ(f.fontPointSize(), 15.0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // "plain " takes six characters, so offset 6 is the first letter of "marked".
        LumaretDocPtr document = DocumentFromMarkup(u"plain marked\n", kDocMove);
        FormatCharactersAt(document.get(), 6, c.change);
        const auto text = ExportBody(document.get());
        // Formatting must add no characters, and the paragraph end that closes the body must not
        // come out as an empty last line.
        EXPECT_EQ(text->toPlainText(), QStringLiteral("plain marked"));
        c.check(FragmentFormat(*text, QStringLiteral("marked")));
    }
}

TEST_F(AttributedExportTest, AFontScaleMultipliesEverySize)
{
    LumaretDocPtr document = DocumentFromMarkup(u"ab\n", kDocMove);
    FormatCharactersAt(document.get(), 0, [](CharProperties &c) { c.quarto = 48; });
    // 48 quarter points are 12 points, and 12 * 2.5 gives 30.
    EXPECT_DOUBLE_EQ(FragmentFormat(*ExportBody(document.get(), false, 2.5), QStringLiteral("ab")).fontPointSize(), 30.0);
}

// Tab stops by their alignment at their positions.
TEST_F(AttributedExportTest, TabStopsKeepTheirKinds)
{
    LumaretDocPtr document = DocumentFromMarkup(u"a\tb\tc\td\n", kDocMove);
    FormatParagraphAt(document.get(), 0, [](ParaProperties &p) {
        p.tabCount = 3;
        p.tabs[0] = 12700 * 36;
        // A tab packs its kind above its position: the bits from 29 up hold 0 for left, 1 for
        // centre and 3 for decimal, the lower bits hold EMU. The largest position here, 12700 *
        // 144 = 1828800, is far below 1 << 29, so the two parts do not overlap.
        p.tabs[1] = (1u << 29) | (12700 * 72);
        p.tabs[2] = (3u << 29) | (12700 * 144);
    });
    // The exported document is a temporary that dies at the end of this statement; the list of
    // tabs is a value and outlives it.
    const QList<QTextOption::Tab> tabs = ExportBody(document.get())->begin().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0], QTextOption::Tab(36, QTextOption::LeftTab));
    EXPECT_EQ(tabs[1], QTextOption::Tab(72, QTextOption::CenterTab));
    EXPECT_EQ(tabs[2], QTextOption::Tab(144, QTextOption::DelimiterTab, u'.'));
}

// With the plain flag a paragraph comes out without its layout.
TEST_F(AttributedExportTest, ThePlainFlagDropsParagraphLayout)
{
    LumaretDocPtr document = DocumentFromMarkup(u"centred\n", kDocMove);
    FormatParagraphAt(document.get(), 0, [](ParaProperties &p) {
        p.horzAlign = 1;
        p.leftIndent = 12700 * 20;
        p.firstIndent = 12700 * 10;
        p.rightIndent = 12700 * 5;
        p.spaceBefore = 12700 * 6;
    });
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "formatted");
        const QTextBlockFormat format = ExportBody(document.get(), plain)->begin().blockFormat();
        // Qt reports left alignment and zero margins for a block that has none set, so the plain
        // export passes without storing any of these properties.
        EXPECT_EQ(format.alignment(), plain ? Qt::AlignLeft : Qt::AlignHCenter);
        EXPECT_DOUBLE_EQ(format.leftMargin(), plain ? 0 : 20);
        EXPECT_DOUBLE_EQ(format.textIndent(), plain ? 0 : 10);
        EXPECT_DOUBLE_EQ(format.rightMargin(), plain ? 0 : 5);
        EXPECT_DOUBLE_EQ(format.topMargin(), plain ? 0 : 6);
    }
}

// A numbered list of two levels with a prefix and a suffix: a text list per
// level, the second indented once more.
TEST_F(AttributedExportTest, ListLevelsBecomeTextLists)
{
    ListProperties list{};
    list.indent = 457200;
    // A marker is its kind, number format, prefix and suffix. Kind 3 counts, in decimal for format
    // 0 and lower-case Roman for format 2; kind 1 is a bullet whose character stands in the
    // prefix, here a circle.
    list.markers[0] = {3, 0, u'(', u')'};
    list.markers[1] = {3, 2, u'(', u')'};
    list.markers[2] = {1, 0, 0x25CB, 0};
    // One level for each paragraph p0 to p3, where -1 means no list style; the builder's "after"
    // paragraph follows them.
    const ListDocument made = MakeListDocument({0, 1, 2, -1}, list);
    const auto text = ExportBody(made.document.get());
    const QTextList *first = BlockWithText(*text, QStringLiteral("p0")).textList();
    const QTextList *second = BlockWithText(*text, QStringLiteral("p1")).textList();
    const QTextList *third = BlockWithText(*text, QStringLiteral("p2")).textList();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(first->format().numberPrefix(), QStringLiteral("("));
    EXPECT_EQ(first->format().numberSuffix(), QStringLiteral(")"));
    // Qt's indent counts steps and not points: level 0 gives 1, level 1 gives 2 and level 2 gives
    // 3, whatever the EMU indent of the list.
    EXPECT_EQ(first->format().indent(), 1);
    EXPECT_EQ(second->format().style(), QTextListFormat::ListLowerRoman);
    EXPECT_EQ(second->format().indent(), 2);
    EXPECT_EQ(third->format().style(), QTextListFormat::ListCircle);
    EXPECT_EQ(third->format().indent(), 3);
    // A paragraph without a list style and the one after the list are in none.
    EXPECT_EQ(BlockWithText(*text, QStringLiteral("p3")).textList(), nullptr);
    EXPECT_EQ(BlockWithText(*text, QStringLiteral("after")).textList(), nullptr);
}

// A table of two rows and three columns: six cells with their texts, widths
// and colours; with interior spacing only the outer edges are padded.
TEST_F(AttributedExportTest, TablesBecomeTextTables)
{
    for (bool spaced : {true, false}) {
        SCOPED_TRACE(spaced ? "interior spacing" : "every edge padded");
        int32_t at = 0;
        LumaretDocPtr document = TableBody()
                                     .text(u"before\n")
                                     .table({{u"a1", u"b1", u"c1"}, {u"a2", u"b2", u"c2"}}, &at)
                                     .text(u"after\n")
                                     .document(kDocMove);
        LumaretDoc *doc = document.get();
        // Starting from the document's normal table record keeps valid values in the fields this
        // test does not set.
        TableProperties table = StoredRecordAt(doc, doc->normalTablePropIndex).props.tableProps;
        table.columnCount = 3;
        table.interiorSpacing = spaced;
        table.cellLeft = table.cellRight = 12700 * 4;
        table.cellBefore = table.cellAfter = 12700 * 2;
        for (int i = 0; i < 3; ++i)
            table.columnWidths[i] = 12700 * 50 * (i + 1);
        SetTableProperties(doc, kBodyStart + at, table);
        // The colour belongs to the kink that closes a cell. From the table's start come two
        // opening kinks at 0 and 1, "a1" at 2 and 3 and its paragraph end at 4, so the first cell
        // closes at 5.
        SetCellKinkData(doc, kBodyStart + at + 5, Kolor(0, 0, 255, 100).value());
        const auto text = ExportBody(doc);
        QTextTable *made = nullptr;
        // Keeps the first child frame that is a table; the cast gives null for other frames.
        for (QTextFrame *frame : text->rootFrame()->childFrames())
            made = made ? made : qobject_cast<QTextTable *>(frame);
        ASSERT_TRUE(made);
        ASSERT_EQ(made->rows(), 2);
        ASSERT_EQ(made->columns(), 3);
        const QList<QTextLength> widths = made->format().columnWidthConstraints();
        ASSERT_EQ(widths.size(), 3);
        EXPECT_DOUBLE_EQ(widths[2].rawValue(), 150);
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c) {
                SCOPED_TRACE(r * 3 + c);
                const QTextTableCell cell = made->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                // The expected text follows from the place: row 1, column 2 must hold "c2".
                EXPECT_EQ(cursor.selectedText(), QString(QChar(u'a' + c)) + QString::number(r + 1));
                const QTextTableCellFormat format = cell.format().toTableCellFormat();
                // With interior spacing a side is padded only where it lies on the table's edge:
                // left in column 0, right in column 2, top in row 0, bottom in row 1. Without it
                // all four sides of each cell are padded.
                EXPECT_DOUBLE_EQ(format.leftPadding(), !spaced || c == 0 ? 4 : 0);
                EXPECT_DOUBLE_EQ(format.rightPadding(), !spaced || c == 2 ? 4 : 0);
                EXPECT_DOUBLE_EQ(format.topPadding(), !spaced || r == 0 ? 2 : 0);
                EXPECT_DOUBLE_EQ(format.bottomPadding(), !spaced || r == 1 ? 2 : 0);
                EXPECT_EQ(format.hasProperty(QTextFormat::BackgroundBrush), r == 0 && c == 0);
                if (r == 0 && c == 0)
                    EXPECT_EQ(format.background().color(), QColor(0, 0, 255));
            }
        }
        // The cells' text stands between the two paragraphs in the plain text, so only its
        // beginning and end are compared.
        const QString plain = text->toPlainText();
        EXPECT_TRUE(plain.startsWith(QLatin1String("before\n"))) << qPrintable(plain);
        EXPECT_TRUE(plain.endsWith(QLatin1String("after"))) << qPrintable(plain);
    }
}

// A link keeps the words it shows; its address is their anchor.
TEST_F(AttributedExportTest, LinksKeepTheirDisplayText)
{
    // In the markup the address comes before the bar and the words to show after it.
    LumaretDocPtr document = DocumentFromMarkup(u"see [link]https://example.org/x?a=1|our site[/link] now\n", kDocMove);
    const auto text = ExportBody(document.get());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("see our site now"));
    const QTextCharFormat format = FragmentFormat(*text, QStringLiteral("our site"));
    EXPECT_TRUE(format.isAnchor());
    EXPECT_EQ(format.anchorHref(), QStringLiteral("https://example.org/x?a=1"));
    // The text after the link must not inherit the anchor.
    EXPECT_FALSE(FragmentFormat(*text, QStringLiteral(" now")).isAnchor());
    const QString html = text->toHtml();
    EXPECT_TRUE(html.contains(QLatin1String("<a href=\"https://example.org/x?a=1\">"))) << qPrintable(html);
}

} // namespace AttributedExportTests
