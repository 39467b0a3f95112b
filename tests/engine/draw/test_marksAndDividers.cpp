#include "EngineTest.h"
#include "LayoutDocuments.h"

#include "BWArrayCP.h"
#include "draw/displayLine.h"
#include "draw/divider.h"
#include "draw/marks.h"
#include "panes/display.h"

#include <QImage>
#include <QPainter>

#include <functional>

using MarksAndDividersTest = EngineTest;

namespace {

bool Dark(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// Lays out the body's first line in a column of the width and paints it at (10, 10).
QImage PaintFirstLine(LumaretDoc *document, float width, bool showMarks)
{
    Pane *pane = CurrentPane(document);
    pane->displayOptions.showMarks = showMarks;
    FormatLineState state;
    InitFormatLine(document, pane, &state, kFormatKeepRuns | kFormatDraft);
    FormatLine(kBodyStart, Emu(width), &state);
    QImage image(static_cast<int>(width) + 40, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawFormattedLine(&painter, state, kNoKolor, nullptr, 0, QRectF(10, 10, width, state.height), QRectF());
    _ReleaseLineRuns(&state);
    return image;
}

// The dark extent of the longest dark row: first x and length.
std::pair<int, int> LongestDarkRow(const QImage &image)
{
    std::pair<int, int> best{0, 0};
    for (int y = 0; y < image.height(); ++y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (Dark(image.pixel(x, y))) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0 && last - first + 1 > best.second)
            best = {first, last - first + 1};
    }
    return best;
}

LumaretDocPtr DividerDocument(uint32_t kind, bool magic = false)
{
    LumaretDocPtr document = LayoutDocument(u"\1\n", {{0, kKnotDivider, kKinkSingle}});
    auto *entry = static_cast<KinkEntry *>(document->knots->entryAtIndex(document->knots->indexOfCp(kBodyStart)));
    entry->value = kind;
    entry->extra = magic ? 1 : 0;
    return document;
}

}  // namespace

TEST_F(MarksAndDividersTest, InvisibleCharactersHaveTheirGlyphs)
{
    struct Case
    {
        char16_t character;
        char16_t glyph;
    };
    const Case cases[] = {
        {u' ', 0x00B7}, {0x00A0, u'_'}, {0x2011, u'_'}, {0x202F, u'_'}, {0x2028, 0x21A9}, {u'\t', 0x2192},
        {u'\n', 0x00B6}, {0x000B, 0x25FB}, {0x000C, 0x25EB}, {0x0000, 0x2016}, {u'a', 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkGlyphFor(c.character), c.glyph) << int(c.character);
}

TEST_F(MarksAndDividersTest, MarksShowOnlyWhenAsked)
{
    LumaretDocPtr document = LayoutDocument(u"a b\n");
    const QImage plain = PaintFirstLine(document.get(), 300, false);
    const QImage marked = PaintFirstLine(document.get(), 300, true);
    // Grey marks appear after the text (the pilcrow) and between the letters (the dot).
    int greyPixels = 0;
    for (int y = 0; y < marked.height(); ++y) {
        for (int x = 0; x < marked.width(); ++x) {
            const QColor c(marked.pixel(x, y));
            if (marked.pixel(x, y) != plain.pixel(x, y) && c.red() == c.green() && c.green() == c.blue() && c.red() < 250)
                ++greyPixels;
        }
    }
    EXPECT_GT(greyPixels, 10);
}

TEST_F(MarksAndDividersTest, DividerOrnamentLengths)
{
    struct Case
    {
        uint32_t kind;
        float column;
        int length;
    };
    const Case cases[] = {
        {kDividerPlainLine, 300, 300},
        {kDividerPyramid, 600, 288},
        {kDividerPyramid, 300, 200},
        {kDividerDiamondLine, 600, 288},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = DividerDocument(c.kind);
        const std::pair<int, int> row = LongestDarkRow(PaintFirstLine(document.get(), c.column, false));
        EXPECT_NEAR(row.second, c.length, 1) << "kind " << c.kind << " in " << c.column;
        EXPECT_NEAR(row.first + row.second / 2.0, 10 + c.column / 2.0, 1) << "kind " << c.kind;
    }
}
