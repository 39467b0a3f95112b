#include "EngineTest.h"
#include "Sanitizers.h"

#include "layout/segmentShaping.h"
#include "layout/wordShaping.h"

#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Lines filled from kept word widths must be the lines the typesetter gives
// the same text: the same break at every width, the same x at the break, and
// where the typesetter alone can tell, no answer.
using WordShapingTest = EngineTest;

namespace {

QTextCharFormat Format(const QString &family, double points, bool italic)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setItalic(italic);
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    return format;
}

// The typesetter's line of the text from the offset at the width: its units
// (0 when not even a first cluster fits) and the x where they end. Its break
// reads the text only a few units past it, so the text is shaped from the
// offset only as far as the line needs, with room to spare: shaping all the
// rest for every line made the test quadratic in the text's length.
std::pair<int32_t, float> TypesetLine(const QString &text, int32_t offset, const QTextCharFormat &format,
                                      float width)
{
    constexpr qsizetype kRoomPastBreak = 32;
    for (qsizetype shaped = 256;; shaped *= 2) {
        const QString part = text.mid(offset, shaped);
        QTextLayout::FormatRange range;
        range.start = 0;
        range.length = static_cast<int>(part.size());
        range.format = format;
        const auto layout = NewSegmentLayout(part, format.font(), {range});
        const int32_t units = SuggestedBreak(layout.get(), width);
        if (offset + part.size() < text.size() && units > part.size() - kRoomPastBreak)
            continue;
        if (units == 0)
            return {0, 0.0f};
        // Laid out again on the same shaping, to the break.
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setNumColumns(units);
        layout->endLayout();
        return {units, static_cast<float>(line.cursorToX(units))};
    }
}

QString LicenceParagraph()
{
    QFile file(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.read(2400));
    return text.simplified();
}

} // namespace

TEST_F(WordShapingTest, FilledLinesAreTheTypesettersLines)
{
    const QString licence = LicenceParagraph();
    ASSERT_GT(licence.size(), 2000);
    struct Case
    {
        const char *name;
        QString text;
        QTextCharFormat format;
        bool unitGlyphs = false;  // every unit has a glyph of its own (no ligature, no other space)
    };
    // Italic faces ink past their advances (the bearing decides a fit at the
    // edge); the sans face kerns hyphens inside words; slashes, hyphens and
    // dashes break inside words; runs of spaces hang at the line's end.
    const QString inner = QStringLiteral(
        "self-evident and/or well-known: the so-called \"free\" software (i.e. GPL-3.0-or-later) at "
        "https://example.org/licenses/why-not-lgpl.html \u2014 T-Y-V-A-W-Yo-Te versions 1.5-2.0.   Lots   of "
        "   spaces, quotes 'like' these; numbers 12,345.67 and 50% \u00e9t\u00e9 \u03b1\u03b2\u03b3 "
        "\u0436\u0443\u043a. ");
    const Case cases[] = {
        {"sans licence", licence, Format(QStringLiteral("DejaVu Sans"), 12, false)},
        {"serif italic licence", licence, Format(QStringLiteral("DejaVu Serif"), 12, true)},
        {"nimbus licence", licence, Format(QStringLiteral("Nimbus Sans"), 12, false), true},
        {"sans inner breaks", inner + inner, Format(QStringLiteral("DejaVu Sans"), 17, false)},
        {"roman italic inner breaks", inner + inner, Format(QStringLiteral("Nimbus Roman"), 13.5, true)},
        {"letters and digits", QString(licence).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 ]")),
                                                          QStringLiteral(" ")),
         Format(QStringLiteral("Nimbus Sans"), 12, false), true},
        {"no-break spaces", QString(licence).replace(QStringLiteral("e "), QStringLiteral("e\u00a0")).replace(
                                QStringLiteral(" :"), QStringLiteral("\u202f:")),
         Format(QStringLiteral("DejaVu Serif"), 11, false)},
    };
    // Words shaped one by one; the text shaped whole, its lines filled from its
    // units' x; and the words kept from the text shaped whole, kept when they
    // are met again (each at another size, so that the font keeps none of
    // the words before).
    enum Widths { kWordsAlone, kTextWhole, kWordsFromText };
    for (const Widths widths : {kWordsAlone, kTextWhole, kWordsFromText})
    for (Case c : cases) {
        c.format.setFontPointSize(c.format.fontPointSize() + 0.25 * widths);
        WordFont &font = WordFontFor(c.format);
        ASSERT_TRUE(IsPlainWordText(font, c.text)) << c.name;
        std::vector<int32_t> unitX;
        if (widths != kWordsAlone) {
            KeepWordsOf(font, c.text, &unitX);
            ASSERT_TRUE(unitX.empty() ? !c.unitGlyphs : unitX.size() == std::size_t(c.text.size()) + 1) << c.name;
        }
        if (widths == kWordsFromText) {
            KeepWordsOf(font, c.text, &unitX);
            unitX.clear();
        }
        int filled = 0;
        int lines = 0;
        // Every third width under the sanitizers, where all of them take minutes.
        const float widthStep = kBuiltWithAddressSanitizer ? 11.1f : 3.7f;
        for (float width = 9.0f; width < 420.0f; width += widthStep) {
            // Found by the first line that needs them, kept for the lines after it.
            std::optional<std::vector<uint8_t>> breaks;
            // Each line from where the last ended, as a paragraph is laid out.
            for (int32_t offset = 0; offset < c.text.size();) {
                SCOPED_TRACE(testing::Message() << c.name << " widths " << widths << " at " << width << " pt from "
                                                << offset);
                ++lines;
                const int32_t rest = static_cast<int32_t>(c.text.size()) - offset;
                const auto [units, x] = TypesetLine(c.text, offset, c.format, width);
                WordLine line;
                const bool fills = FillWordLine(font, c.text, &breaks, unitX, offset, width, &line);
                if (fills && line.units == rest) {
                    // A line that takes the rest takes it also before any break is known.
                    std::optional<std::vector<uint8_t>> unknown;
                    WordLine rested;
                    ASSERT_TRUE(FillWordLine(font, c.text, &unknown, unitX, offset, width, &rested));
                    ASSERT_EQ(rested.units, line.units);
                    ASSERT_EQ(WordLineX(rested, rested.units), WordLineX(line, line.units));
                }
                const bool lineStartsAfresh = offset == 0 || (c.text.at(offset - 1) == u' ' && c.text.at(offset).isLetter());
                if (fills && lineStartsAfresh) {
                    ++filled;
                    ASSERT_EQ(line.units, units);
                    ASSERT_EQ(WordLineX(line, line.units), x);
                }
                offset += std::max(1, units);
            }
        }
        // The typesetter is asked only at the edges of what words can tell.
        EXPECT_GT(filled, lines / 5) << c.name;
    }
}

TEST_F(WordShapingTest, WhatOnlyTheTypesetterCanTell)
{
    const QTextCharFormat format = Format(QStringLiteral("DejaVu Sans"), 12, false);
    WordFont &font = WordFontFor(format);
    WordLine line;
    std::optional<std::vector<uint8_t>> breaks;
    const QString wide = QStringLiteral("incomprehensibilities are long");
    // A first word wider than the line is broken anywhere by the typesetter.
    EXPECT_FALSE(FillWordLine(font, wide, &breaks, {}, 0, 40, &line));
    EXPECT_TRUE(FillWordLine(font, wide, &breaks, {}, 0, 400, &line));
    EXPECT_EQ(line.units, wide.size());
    // Spaces wider than the line.
    const QString spaces = QStringLiteral("a                              b");
    breaks.reset();
    EXPECT_FALSE(FillWordLine(font, spaces, &breaks, {}, 1, 20, &line));
    // Text the typesetter places by rules of its own.
    for (const QString &text : {QStringLiteral("thin\u2009space"), QStringLiteral("tab\there"),
                                QStringLiteral("soft\u00adhyphen"), QStringLiteral("no\u2011break"),
                                QStringLiteral("x \u0301mark"), QString(80, QLatin1Char('w')),
                                QStringLiteral("\ud55c\uad6d\uc5b4 \u0e20\u0e32\u0e29\u0e32")})
        EXPECT_FALSE(IsPlainWordText(font, text)) << text.toStdString();
}

// A character the format's face has no glyph for is drawn from another face,
// whose ascent and descent its line takes: only the typesetter can tell.
TEST_F(WordShapingTest, TextOutsideTheFontsOwnFaceIsNotPlain)
{
    const QTextCharFormat format = Format(QStringLiteral("Nimbus Sans"), 12, false);
    WordFont &font = WordFontFor(format);
    struct Case
    {
        QString text;
        bool covered;
    };
    // Letters of the Latin script and a common symbol, in and outside the
    // face; a character beyond the first plane, as a pair of units. Each
    // inside its word, where nothing else than its face may keep it out.
    const Case cases[] = {
        {QStringLiteral("caf\u00e9 d\u2202x"), true},
        {QStringLiteral("turned letter\u0250s"), false},
        {QStringLiteral("bold x\U0001D400x"), false},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(FontCoversText(format.font(), c.text), c.covered) << c.text.toStdString();
        EXPECT_EQ(IsPlainWordText(font, c.text), c.covered) << c.text.toStdString();
    }
}
