#include "EngineTest.h"

#include "layout/segmentShaping.h"
#include "layout/unitAdvances.h"
#include "layout/wordShaping.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Text in a face whose glyphs advance alone is measured from the advances of
// its characters, learned from other text: the x of every unit must be the x
// the typesetter gives the text itself, and what the advances cannot give
// again is never learned.
namespace UnitAdvancesTests {

using UnitAdvancesTest = EngineTest;

QTextCharFormat Format(const QString &family, double points, bool italic)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    format.setFontItalic(italic);
    return format;
}

// The typesetter's x of every unit of the text as one line and one past its
// end (1/64 pt), where each unit has a glyph of its own; else empty. The text
// ends in a glyph that is not a space.
std::vector<int32_t> TypesetX(const QString &text, const QTextCharFormat &format)
{
    QTextLayout::FormatRange range;
    range.start = 0;
    range.length = static_cast<int>(text.size());
    range.format = format;
    const auto layout = NewSegmentLayout(text, format.font(), {range});
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setNumColumns(static_cast<int>(text.size()));
    layout->endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1 || runs.front().positions().size() != text.size())
        return {};
    std::vector<int32_t> x;
    for (const QPointF &position : runs.front().positions())
        x.push_back(qRound(position.x() * 64));
    x.push_back(qRound(line.horizontalAdvance() * 64));
    return x;
}

// The typesetter's advance of a space.
int32_t SpaceAdvance(const QTextCharFormat &format)
{
    const std::vector<int32_t> x = TypesetX(QStringLiteral("x x"), format);
    return x.at(2) - x.at(1);
}

// The text's characters in words it does not hold: each word spelt backwards.
QString Backwards(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words)
        std::reverse(word.begin(), word.end());
    return words.join(QLatin1Char(' '));
}

// Texts of one script each (digits and stops take the script of the letters
// around them): pairs that kern in faces that kern, pairs that join in faces
// that join, accents, punctuation, runs of spaces.
const QStringList &Texts()
{
    static const QStringList texts = {
        QStringLiteral("AVATAR To. Wa Yo, office affluent fjord flight: LT PV \"quoted\" (aside) [x] {y}"),
        QStringLiteral("   three  spaced   words 1,234.56 50% a/b a-b_c #3 @home x*y=z ~ ^ |"),
        QStringLiteral("caf\u00e9 na\u00efve d\u00e9j\u00e0-vu \u00c6r\u00f8sk\u00f8bing fa\u00e7ade \u0153uvre Stra\u00dfe \u00bfqu\u00e9?"),
        QStringLiteral("\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5, \u03ad\u03bd\u03b1 "
                       "\u03b4\u03cd\u03bf 3.5"),
        QStringLiteral("\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442\u0438\u0445 "
                       "\u043c\u044f\u0433\u043a\u0438\u0445 \u0431\u0443\u043b\u043e\u043a; 12"),
        QStringLiteral("12 345.678 (90) -- 42! 7/8"),
    };
    return texts;
}

// The Type 1 faces the typesetter finds for the standard families, each as
// documents set them.
std::vector<QTextCharFormat> FacesWithoutTables()
{
    return {Format(QStringLiteral("Nimbus Sans"), 12, false), Format(QStringLiteral("Nimbus Roman"), 10.5, true),
            Format(QStringLiteral("Nimbus Mono PS"), 13, false), Format(QStringLiteral("Nimbus Sans"), 31.25, false)};
}

TEST_F(UnitAdvancesTest, OnlyFacesWithoutLayoutTablesAdvanceAlone)
{
    struct Case
    {
        QTextCharFormat format;
        bool alone;
    };
    // DejaVu Sans kerns and joins by its OpenType tables, C059 kerns by
    // them; the typesetter finds Type 1 faces for the Nimbus families.
    const Case cases[] = {
        {Format(QStringLiteral("DejaVu Sans"), 12, false), false},
        {Format(QStringLiteral("C059"), 12, false), false},
        {Format(QStringLiteral("Nimbus Sans"), 12, false), true},
        {Format(QStringLiteral("Nimbus Roman"), 12, true), true},
    };
    for (const Case &c : cases) {
        const QString family = c.format.font().family();
        EXPECT_EQ(GlyphsAdvanceAlone(QRawFont::fromFont(c.format.font())), c.alone) << family.toStdString();
    }
    // Why a face with tables is not measured by its characters: a pair kerns.
    const QTextCharFormat kerning = cases[0].format;
    const std::vector<int32_t> pair = TypesetX(QStringLiteral("AV"), kerning);
    const std::vector<int32_t> alone = TypesetX(QStringLiteral("A"), kerning);
    ASSERT_FALSE(pair.empty());
    EXPECT_LT(pair[1], alone[1]);
}

TEST_F(UnitAdvancesTest, TextMeasuredFromLearnedAdvancesIsTheTypesettersText)
{
    for (const QTextCharFormat &format : FacesWithoutTables()) {
        ASSERT_TRUE(GlyphsAdvanceAlone(QRawFont::fromFont(format.font()))) << format.font().family().toStdString();
        UnitAdvances advances(SpaceAdvance(format));
        for (const QString &text : Texts()) {
            SCOPED_TRACE(testing::Message() << format.font().family().toStdString() << " "
                                            << format.fontPointSize() << ": " << text.toStdString());
            const QString teaching = Backwards(text);
            const std::vector<int32_t> taught = TypesetX(teaching, format);
            ASSERT_FALSE(taught.empty());
            ASSERT_TRUE(advances.learn(teaching, taught));
            std::vector<int32_t> x;
            ASSERT_TRUE(advances.unitX(text, &x));
            EXPECT_EQ(x, TypesetX(text, format));
        }
    }
}

// A font that has shaped text measures new words of the same characters
// without shaping them, and gives the typesetter's x.
TEST_F(UnitAdvancesTest, AFontMeasuresNewWordsAsTheTypesetterDoes)
{
    const QTextCharFormat format = Format(QStringLiteral("Nimbus Sans"), 11.75, false);
    WordFont &font = WordFontFor(format);
    for (const QString &text : Texts()) {
        ASSERT_TRUE(IsPlainWordText(font, text)) << text.toStdString();
        std::vector<int32_t> x;
        KeepWordsOf(font, Backwards(text), &x);
        KeepWordsOf(font, text, &x);
        EXPECT_EQ(x, TypesetX(text, format)) << text.toStdString();
    }
}

TEST(UnitAdvancesRulesTest, WhatTheAdvancesCannotGiveAgainIsNotLearned)
{
    constexpr int32_t kSpace = 200;
    struct Case
    {
        const char *name;
        QString text;
        std::vector<int32_t> x;
    };
    // After "ab" with a at 300 and b at 250: each learning refused.
    const Case refused[] = {
        {"a character advancing otherwise", QStringLiteral("ba"), {0, 260, 560}},
        {"a space wider than a space alone", QStringLiteral("a b"), {0, 300, 501, 751}},
        {"a first unit not at the start", QStringLiteral("b"), {10, 260}},
    };
    for (const Case &c : refused) {
        UnitAdvances advances(kSpace);
        ASSERT_TRUE(advances.learn(QStringLiteral("ab"), {0, 300, 550}));
        EXPECT_FALSE(advances.learn(c.text, c.x)) << c.name;
    }

    // Texts not measured: a character not met, scripts mixed, and text of
    // common characters only, which is shaped in the script they take alone.
    UnitAdvances advances(kSpace);
    ASSERT_TRUE(advances.learn(QStringLiteral("ab 1"), {0, 300, 550, 750, 1000}));
    ASSERT_TRUE(advances.learn(QStringLiteral("\u0430\u0431"), {0, 310, 620}));
    std::vector<int32_t> x;
    EXPECT_TRUE(advances.unitX(QStringLiteral("ba  1"), &x));
    EXPECT_EQ(x, (std::vector<int32_t>{0, 250, 550, 750, 950, 1200}));
    for (const QString &text : {QStringLiteral("abc"), QStringLiteral("ab \u0430\u0431"), QStringLiteral("1 1")})
        EXPECT_FALSE(advances.unitX(text, &x)) << text.toStdString();
}

} // namespace UnitAdvancesTests
