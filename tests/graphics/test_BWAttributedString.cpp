/*
 * Checks how attributed strings replace text while keeping their format runs, how they are built
 * from a font, an alignment code and a colour, and how they measure and draw. The replacement
 * tests compare text, runs and log records and draw nothing. The measuring tests take their
 * expected numbers from font metrics on the typesetting device. The drawing tests paint into a
 * white image, end the painter and then read the ink back pixel by pixel, so they depend on where
 * the ink lies and not on exact glyph shapes. An ellipsis is recognised by its columns having ink
 * at the bottom only, which is why those texts consist of "H".
 */
#include "BWAttributedString.h"

#include "LogCapture.h"
#include "QStringPrinter.h"
#include "TextDrawingFixture.h"
#include "bwKernelGraphics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <vector>

namespace BWAttributedStringTests {

namespace {

// The tests that measure or draw, or that need a font from the fixture, belong to this class. The
// replacement tests are plain TESTs, since default fonts are enough for them.
class BWAttributedStringTest : public TextDrawing
{
};

// The two formats differ in colour alone, so each boundary between runs in the expected results
// comes from the colour.
const BWCharFormat kRed{QFont(), QColor(Qt::red)};
const BWCharFormat kBlue{QFont(), QColor(Qt::blue)};

// The text is one red run, so a replacement in it has a single format to take and the test can
// look at the text alone.
BWAttributedString Plain(const QString &text)
{
    return BWAttributedString(text, kRed);
}

// The columns whose ink lies only in the bottom rows of the ink (the dots of an
// ellipsis, in a text of "H"), as the first and last such column; (-1, -1)
// when there are none.
std::pair<int, int> LowInkColumns(const QImage &image)
{
    const QRect ink = InkBox(image);
    // With ink in rows 10 to 25 the height is 16 and the limit is 25 - 4 = 21, so rows 21 to 25
    // count as low. A letter "H" has ink above that limit in its columns, while the dots on the
    // baseline stay below it.
    const int low = ink.bottom() - ink.height() / 4;
    std::pair<int, int> span{-1, -1};
    for (int x = ink.left(); x <= ink.right(); ++x) {
        bool any = false;
        bool high = false;
        for (int y = ink.top(); y <= ink.bottom(); ++y) {
            // Pure red has a grey value of 87, so red text counts as ink as well as black; the
            // test of the ellipsis colour relies on that.
            if (qGray(image.pixel(x, y)) < 128) {
                any = true;
                high = high || y < low;
            }
        }
        if (any && !high) {
            // The first low column is kept and the last one moves on, so the span runs from the
            // first dot to the last and includes the white gaps between them.
            span.first = span.first < 0 ? x : span.first;
            span.second = x;
        }
    }
    return span;
}

} // namespace

// Each case runs twice, once in place and once through stringByReplacing, and the two results must
// be equal in full, not only in their text.
TEST(BWAttributedStringReplaceTest, ReplacesAndSearchesOnBehindEachReplacement)
{
    struct Case
    {
        const char *text;
        const char *find;
        QString replacement;
        bool ignoreCase;
        int count;
        const char *result;
    };
    // In "aaaa" the first "aa" becomes "a", which leaves "aaa", and the search goes on at index 1.
    // It finds "aa" there, giving "aa" and a count of 2. A search that began again at 0 would find
    // a third match.
    const std::vector<Case> cases = {
        {"aaaa", "aa", QStringLiteral("a"), false, 2, "aa"},
        {"aaa", "aa", QStringLiteral("b"), false, 1, "ba"},  // the rest "a" is shorter than the find text
        {"abab", "ab", QStringLiteral("abab"), false, 2, "abababab"},  // never within a replacement
        {"Cat cat CAT", "cat", QStringLiteral("dog"), true, 3, "dog dog dog"},
        {"Cat cat CAT", "cat", QStringLiteral("dog"), false, 1, "Cat dog CAT"},
        {"one, two, three", ", ", QString(), false, 2, "onetwothree"},
        {"xAx", "a", QStringLiteral(""), true, 1, "xx"},
        {"ab", "abc", QStringLiteral("x"), false, 0, "ab"},
        {"", "a", QStringLiteral("x"), false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.find);
        BWAttributedString string = Plain(QString::fromUtf8(c.text));
        EXPECT_EQ(string.replace(QString::fromUtf8(c.find), c.replacement, c.ignoreCase), c.count);
        EXPECT_EQ(string.text(), QString::fromUtf8(c.result));
        // A copy with the same replacements, or nothing when there were none.
        const BWAttributedString original = Plain(QString::fromUtf8(c.text));
        // The count starts at -1, which no case expects, so a call that left it unwritten would
        // fail even where 0 is expected.
        int count = -1;
        const auto copy = original.stringByReplacing(QString::fromUtf8(c.find), c.replacement, c.ignoreCase, &count);
        EXPECT_EQ(count, c.count);
        // An empty optional tells the caller that there was nothing to replace, so the original
        // can be used without comparing texts.
        EXPECT_EQ(copy.has_value(), c.count > 0);
        if (copy) {
            EXPECT_EQ(*copy, string);
        }
        // The const call must leave its source alone; a copy that shared its text with the source
        // would show here.
        EXPECT_EQ(original.text(), QString::fromUtf8(c.text));
    }
}

TEST(BWAttributedStringReplaceTest, EmptyFindTextLogsAndReplacesNothing)
{
    LogCapture log;
    BWAttributedString string = Plain(QStringLiteral("text"));
    // The find text is null here and empty but not null in the next call. Both must be turned
    // down, because an empty text would match at every position.
    EXPECT_EQ(string.replace(QString(), QStringLiteral("x"), false), 0);
    int count = -1;
    EXPECT_FALSE(string.stringByReplacing(QStringLiteral(""), QStringLiteral("x"), true, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(string.text(), QStringLiteral("text"));
    // One record is expected from each of the two calls, the one in place and the copying one.
    ASSERT_EQ(log.records().size(), 2);
    for (const QString &record : log.records())
        EXPECT_TRUE(record.endsWith(QStringLiteral("No find string"))) << record.toStdString();
}

// The string is "Hello " in red, characters 0 to 5, followed by "World" in blue, characters 6 to
// 10. The expected runs give start, length and format, and together they cover the text without
// gaps.
TEST(BWAttributedStringReplaceTest, ReplacementTakesTheFormatOfTheFirstReplacedCharacter)
{
    BWAttributedString string(QStringLiteral("Hello "), kRed);
    string.append(QStringLiteral("World"), kBlue);
    struct Case
    {
        const char *find;
        const char *replacement;
        const char *result;
        std::vector<BWFormatRun> runs;
    };
    // For "o W" the match begins at 4, so red keeps "Hell" and gains "_", which makes 5
    // characters, and the remaining "orld" is a blue run of 4 from index 5. Had the replacement
    // taken the last format, the runs would be 4 and 5 long.
    const std::vector<Case> cases = {
        // Across the formats: the whole replacement is red, as the "o" it starts on.
        {"o W", "_", "Hell_orld", {{0, 5, kRed}, {5, 4, kBlue}}},
        {"World", "Earth!", "Hello Earth!", {{0, 6, kRed}, {6, 6, kBlue}}},
        // Deleting the blue text leaves one red run; deleting the space joins nothing.
        {"World", "", "Hello ", {{0, 6, kRed}}},
        {"hello", "Bye", "Bye World", {{0, 4, kRed}, {4, 5, kBlue}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.find);
        // Each case changes its own copy, so the offsets in the table all refer to "Hello World".
        BWAttributedString changed = string;
        // Case is ignored so that "hello" finds "Hello"; the other find texts match exactly in
        // either mode.
        EXPECT_EQ(changed.replace(QString::fromUtf8(c.find), QString::fromUtf8(c.replacement), true), 1);
        EXPECT_EQ(changed.text(), QString::fromUtf8(c.result));
        EXPECT_EQ(changed.runs(), c.runs);
    }
    // Runs of the same format that a deletion brings together become one.
    BWAttributedString sandwich(QStringLiteral("ab"), kRed);
    // The blue "X" splits the red text into runs at 0 and 3, each 2 long. Deleting it makes them
    // neighbours at 0 and 2, and they must merge into one run of 4, since the runs are compared as
    // a list.
    sandwich.append(QStringLiteral("X"), kBlue);
    sandwich.append(QStringLiteral("cd"), kRed);
    EXPECT_EQ(sandwich.replace(QStringLiteral("X"), QString(), false), 1);
    EXPECT_EQ(sandwich.runs(), (std::vector<BWFormatRun>{{0, 4, kRed}}));
    EXPECT_EQ(sandwich.formatAt(3), kRed);
    // A range outside the text changes nothing.
    LogCapture log;
    // The text has 4 characters, so 3 + 2 = 5 reaches past its end, and the next call starts
    // before it. Each is refused as a whole and not cut down to the part that fits.
    sandwich.replaceCharacters(3, 2, QStringLiteral("x"));
    sandwich.replaceCharacters(-1, 1, QStringLiteral("x"));
    EXPECT_EQ(log.assertions(), QStringList(2, QStringLiteral("Range out of bounds")));
    EXPECT_EQ(sandwich.text(), QStringLiteral("abcd"));
    // Inserting takes the format of the character before.
    sandwich.append(QStringLiteral("!"), kBlue);
    // Index 5 is the end of "abcd!", and a range of length 0 is valid there. The "?" takes the
    // blue of "!", so the blue run grows to 2 characters and no third run appears.
    sandwich.replaceCharacters(5, 0, QStringLiteral("?"));
    EXPECT_EQ(sandwich.runs(), (std::vector<BWFormatRun>{{0, 4, kRed}, {4, 2, kBlue}}));
}

TEST_F(BWAttributedStringTest, BuilderSetsAlignmentBreakModeSpacingAndIndent)
{
    struct Case
    {
        int32_t code;
        Qt::Alignment alignment;
        bool logged;
    };
    // A code other than the three named ones still gives a string, aligned left, and leaves
    // exactly one log record; the valid codes must log nothing.
    const std::vector<Case> cases = {
        {kAlignLeftCode, Qt::AlignLeft, false},
        {kAlignCenterCode, Qt::AlignHCenter, false},
        {kAlignRightCode, Qt::AlignRight, false},
        {103, Qt::AlignLeft, true},
        {99, Qt::AlignLeft, true},
        {0, Qt::AlignLeft, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        LogCapture log;
        const auto string = BWAttributedString::attributedStringFromString(QStringLiteral("x"), Sans(12), c.code,
                                                                           QColor(Qt::red));
        ASSERT_TRUE(string);
        EXPECT_EQ(string->paragraphStyle().alignment, c.alignment);
        EXPECT_EQ(log.records().size(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_TRUE(log.records()[0].endsWith(QStringLiteral("Invalid alignment")));
        }
    }
    // The short form truncates the tail, with no spacing and no indent.
    const auto brief = BWAttributedString::attributedStringFromString(QStringLiteral("x"), Sans(12),
                                                                      kAlignLeftCode, std::nullopt);
    EXPECT_EQ(brief->paragraphStyle(), (BWParagraphStyle{Qt::AlignLeft, BWLineBreakMode::TruncateTail, 0, 0}));
    const auto full = BWAttributedString::attributedStringFromString(
        QStringLiteral("x"), Sans(12), kAlignRightCode, std::nullopt, BWLineBreakMode::WordWrap, 3, 5);
    // The indent is passed as a distance, 5, and kept in the paragraph style with its sign turned,
    // -5. Code that reads the style directly has to reckon with that sign.
    EXPECT_EQ(full->paragraphStyle(), (BWParagraphStyle{Qt::AlignRight, BWLineBreakMode::WordWrap, 3, -5}));
    // No string gives nothing; an empty one an empty string.
    EXPECT_FALSE(BWAttributedString::attributedStringFromString(QString(), Sans(12), kAlignLeftCode, std::nullopt));
    EXPECT_EQ(BWAttributedString::attributedStringFromString(QStringLiteral(""), Sans(12), kAlignLeftCode,
                                                             std::nullopt)->size(),
              QSizeF(0, 0));
}

TEST_F(BWAttributedStringTest, NoFontOrColourTakesTheSystemOnes)
{
    QPalette palette = QGuiApplication::palette();
    // An unusual colour is put into the palette, so a match shows that the text colour was read
    // from there and is not a fixed black.
    palette.setColor(QPalette::Text, QColor(12, 34, 56));
    QGuiApplication::setPalette(palette);
    const auto string = BWAttributedString::attributedStringFromString(QStringLiteral("x"), std::nullopt,
                                                                       kAlignLeftCode, std::nullopt);
    // The expected font follows the same order as the string: g_systemFont when it is set,
    // otherwise the general font of the font database.
    const QFont system = g_systemFont ? *g_systemFont : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(string->formatAt(0), (BWCharFormat{system, QColor(12, 34, 56)}));
    // Given ones are kept.
    const auto given = BWAttributedString::attributedStringFromString(QStringLiteral("x"), Sans(9), kAlignLeftCode,
                                                                      QColor(Qt::green));
    EXPECT_EQ(given->formatAt(0), (BWCharFormat{Sans(9), QColor(Qt::green)}));
}

TEST_F(BWAttributedStringTest, SizeIsTheFontsMeasureOfItsLines)
{
    const QFont font = Sans(12);
    // Font measures depend on the resolution of the device, so the expected values have to be
    // taken on the typesetting device and not on the default one.
    const QFontMetricsF metrics(font, TypesettingDevice());
    const QString text = QStringLiteral("Hello there");
    const BWAttributedString line(text, {font, QColor(Qt::black)});
    EXPECT_NEAR(line.size().width(), metrics.horizontalAdvance(text), 0.01);
    EXPECT_NEAR(line.size().height(), metrics.height(), 0.01);
    // In a width, a centred line covers the middle of it.
    const BWAttributedString centred(text, {font, QColor(Qt::black)},
                                     {Qt::AlignHCenter, BWLineBreakMode::WordWrap, 0, 0});
    const QRectF bounds = centred.boundingRect(200);
    // The bounds enclose the text and not the whole width: a text 64 wide in 200 starts at (200 -
    // 64) / 2 = 68 and is still 64 wide.
    EXPECT_NEAR(bounds.left(), (200 - metrics.horizontalAdvance(text)) / 2, 0.01);
    EXPECT_NEAR(bounds.width(), metrics.horizontalAdvance(text), 0.01);
    EXPECT_EQ(bounds.top(), 0);
    // Two paragraphs, the spacing between them only; a line end adds none.
    for (const char *separator : {"\n", "\r\n", "\u2029"}) {
        const BWAttributedString two(QStringLiteral("Hello") + QString::fromUtf8(separator) + text,
                                     {font, QColor(Qt::black)}, {Qt::AlignLeft, BWLineBreakMode::WordWrap, 3, 0});
        // With a line height of 18 the result is 2 * 18 + 3 = 39. Spacing after the last paragraph
        // would give 42, and taking "\r\n" for two paragraph ends would add a whole line.
        EXPECT_NEAR(two.size().height(), 2 * metrics.height() + 3, 0.01) << separator;
        EXPECT_NEAR(two.size().width(), metrics.horizontalAdvance(text), 0.01) << separator;
    }
    // U+2028 breaks the line but not the paragraph, so the spacing of 3 set here must not appear
    // in the height.
    const BWAttributedString lines(QStringLiteral("Hello\u2028there"), {font, QColor(Qt::black)},
                                   {Qt::AlignLeft, BWLineBreakMode::WordWrap, 3, 0});
    EXPECT_NEAR(lines.size().height(), 2 * metrics.height(), 0.01);
    // Wrapped in a width: words go to the next line; truncation keeps one line.
    BWAttributedString wrapped(QStringLiteral("one two one two"), {font, QColor(Qt::black)});
    // The width is that of "one two ", so two words fit on a line and the third does not, which
    // makes exactly two lines of the four words.
    const double width = metrics.horizontalAdvance(QStringLiteral("one two "));
    EXPECT_NEAR(wrapped.boundingRect(width).height(), 2 * metrics.height(), 0.01);
    EXPECT_LE(wrapped.boundingRect(width).width(), width);
    // The new style must take effect in the next measurement, although the same string has already
    // been measured with wrapping.
    wrapped.setParagraphStyle({Qt::AlignLeft, BWLineBreakMode::TruncateTail, 0, 0});
    EXPECT_NEAR(wrapped.boundingRect(width).height(), metrics.height(), 0.01);
    EXPECT_LE(wrapped.boundingRect(width).width(), width);
}

TEST_F(BWAttributedStringTest, DrawsAlignedInsideTheRectangleLessTheRightIndent)
{
    struct Case
    {
        int32_t code;
        double rightIndent;
        // The limits leave some room around the ink. Aligned right with an indent of 40, the text
        // ends at 220 - 40 = 180 and starts near 156. Centred with that indent, its middle is that
        // of 20 to 180, which is 100, so the ink runs from about 88 to 112.
        int left;
        int right;
    };
    // Ink of "Mid" (about 24 points wide) in a rectangle from x 20 to 220.
    const std::vector<Case> cases = {
        {kAlignLeftCode, 0, 20, 50},
        {kAlignCenterCode, 0, 100, 140},
        {kAlignRightCode, 0, 190, 220},
        {kAlignRightCode, 40, 150, 180},
        {kAlignCenterCode, 40, 80, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " indent " << c.rightIndent);
        const auto string = BWAttributedString::attributedStringFromString(
            QStringLiteral("Mid"), Sans(12), c.code, QColor(Qt::black), BWLineBreakMode::TruncateTail, 0,
            c.rightIndent);
        QImage image = White(240, 40);
        {
            // The painter ends with this block, before the pixels are read.
            QPainter painter(&image);
            string->draw(painter, QRectF(20, 10, 200, 20));
        }
        const QRect ink = InkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), c.left);
        EXPECT_LE(ink.right(), c.right);
        EXPECT_GE(ink.top(), 10);
    }
}

TEST_F(BWAttributedStringTest, TruncationPutsTheEllipsisWhereTextIsLeftOut)
{
    struct Case
    {
        BWLineBreakMode mode;
        double from;  // where the ellipsis lies, as shares of the rectangle's width
        double to;
    };
    const std::vector<Case> cases = {
        {BWLineBreakMode::TruncateTail, 0.8, 1.0},
        {BWLineBreakMode::TruncateHead, 0.0, 0.2},
        {BWLineBreakMode::TruncateMiddle, 0.35, 0.65},
    };
    // The shares in the table refer to this rectangle, x 10 to 160. The tail's ellipsis must lie
    // from 10 + 0.8 * 150 = 130 to 160, and the middle one from 62.5 to 107.5.
    const QRectF rect(10, 5, 150, 40);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        // 32 letters at this size are far wider than 150, so each mode has to leave text out. As
        // "H" reaches from the baseline to full height, only the ellipsis can give low columns.
        const auto string = BWAttributedString::attributedStringFromString(
            QString(32, u'H'), Sans(20), kAlignLeftCode, QColor(Qt::black), c.mode, 0);
        QImage image = White(200, 50);
        {
            QPainter painter(&image);
            // Without antialiasing the edges of the glyphs have no half-tones, so the dark-pixel
            // test finds clear limits.
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            string->draw(painter, rect);
        }
        const QRect ink = InkBox(image);
        EXPECT_GE(ink.left(), rect.left());
        EXPECT_LE(ink.right(), rect.right());
        const auto [first, last] = LowInkColumns(image);
        ASSERT_GE(first, 0) << "no ellipsis";
        EXPECT_GE(first, rect.left() + c.from * rect.width());
        EXPECT_LE(last, rect.left() + c.to * rect.width());
        EXPECT_GT(last - first, 10);  // three dots, not one
    }
    // Clipped, the letters run to the edge and no ellipsis is drawn.
    const auto clipped = BWAttributedString::attributedStringFromString(
        QString(32, u'H'), Sans(20), kAlignLeftCode, QColor(Qt::black),
        BWLineBreakMode::Clip, 0);
    QImage image = White(200, 50);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        clipped->draw(painter, rect);
    }
    EXPECT_EQ(LowInkColumns(image).first, -1);
    // The letters must come within 5 of the right edge: clipping may cut through a letter, whereas
    // dropping whole letters could leave a wider gap.
    EXPECT_GT(InkBox(image).right(), rect.right() - 5);
    // The right edge of a QRectF is x plus width, here 160, so the last pixel column inside it is
    // 159.
    EXPECT_LT(InkBox(image).right(), rect.right());
}

TEST_F(BWAttributedStringTest, EllipsisTakesTheColourOfTheTextBesideIt)
{
    // The eight black letters fit into the width of 200 and the twenty red ones after them do not,
    // so the cut falls within the red text and the ellipsis has a red neighbour.
    BWAttributedString string(QString(8, u'H'), {Sans(20), QColor(Qt::black)},
                              {Qt::AlignLeft, BWLineBreakMode::TruncateTail, 0, 0});
    string.append(QString(20, u'H'), {Sans(20), QColor(Qt::red)});
    QImage image = White(200, 50);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        string.draw(painter, QRectF(0, 0, 200, 50));
    }
    const auto [first, last] = LowInkColumns(image);
    ASSERT_GE(first, 0);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Only the columns of the dots are searched, so a red pixel found here belongs to the
        // ellipsis and not to a red letter before it.
        for (int x = first; x <= last; ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0);
    }
    EXPECT_GT(red, 0);
}

} // namespace BWAttributedStringTests
