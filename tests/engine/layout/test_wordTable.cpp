#include "EngineTest.h"

#include "layout/wordShaping.h"

#include <QFont>
#include <QStringList>
#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <iterator>

// A font keeps the words of a long document, so that laying the document out
// again measures it from kept widths instead of shaping it anew.
using WordTableTest = EngineTest;

namespace {

constexpr int kWordsPerParagraph = 100;
// The vocabulary of a long book: fewer distinct words than ten megabytes of
// varied prose hold.
constexpr int kDistinctWords = 50000;
// More words than ten megabytes of varied prose hold, and more than a
// memory of words met bounded to a long book's vocabulary would keep.
constexpr int kWordsMetOnce = 140000;
// Letters that start no ligature: each unit of the text keeps a glyph of its
// own, so that a text shaped anew shows by the x it gives.
constexpr char16_t kLetters[] = u"abcdeghjkmnopqrstuvwxyz";
constexpr int kLetterCount = int(std::size(kLetters)) - 1;

// Paragraphs of distinct words, each word after a "the" where asked (the
// paragraph repeats a kept word as running text does).
QStringList Paragraphs(int distinctWords, bool afterThe)
{
    QStringList paragraphs;
    QString paragraph;
    for (int index = 0; index < distinctWords; ++index) {
        QString word = QStringLiteral("q");
        for (int letter = 0, rest = index; letter < 4; ++letter, rest /= kLetterCount)
            word += QChar(kLetters[rest % kLetterCount]);
        if (afterThe)
            paragraph += QStringLiteral("the ");
        paragraph += word + QLatin1Char(' ');
        if ((index + 1) % kWordsPerParagraph == 0) {
            paragraph.chop(1);
            paragraphs.append(paragraph);
            paragraph.clear();
        }
    }
    return paragraphs;
}

} // namespace

// A font of its own for each test: the words a font met are kept per font.
WordFont &FontOfSize(int pixels)
{
    QFont face(QStringLiteral("Nimbus Sans"));
    face.setPixelSize(pixels);
    QTextCharFormat format;
    format.setFont(face, QTextCharFormat::FontPropertiesAll);
    return WordFontFor(format);
}

// How many of the paragraphs are shaped anew when read once more.
int ShapedAgain(WordFont &font, const QStringList &paragraphs)
{
    std::vector<int32_t> unitX;
    int shaped = 0;
    for (const QString &paragraph : paragraphs) {
        KeepWordsOf(font, paragraph, &unitX);
        shaped += unitX.empty() ? 0 : 1;
    }
    return shaped;
}

TEST_F(WordTableTest, ALongDocumentsWordsStayKept)
{
    WordFont &font = FontOfSize(13);
    const QStringList paragraphs = Paragraphs(kDistinctWords, true);
    // The first reading keeps what it meets; the second the words a first
    // meeting only marked.
    for (int reading = 0; reading < 2; ++reading)
        ShapedAgain(font, paragraphs);
    // A text of kept words is not shaped again: it has no x of its own.
    EXPECT_EQ(ShapedAgain(font, paragraphs), 0) << "of " << paragraphs.size() << " paragraphs";
}

// Words that never repeat are not kept when first met, but a document of
// more such words than a small memory holds is still known when it is laid
// out again: its third layout shapes nothing.
TEST_F(WordTableTest, ALongDocumentOfWordsMetOnceIsKeptWhenReadAgain)
{
    WordFont &font = FontOfSize(14);
    const QStringList paragraphs = Paragraphs(kWordsMetOnce, false);
    EXPECT_EQ(ShapedAgain(font, paragraphs), paragraphs.size()) << "the first reading";
    // A font that has shaped nothing yet keeps the words of its first text.
    EXPECT_GE(ShapedAgain(font, paragraphs), paragraphs.size() - 1) << "the second: each word was met once";
    EXPECT_EQ(ShapedAgain(font, paragraphs), 0) << "the third: each word was met twice";
}
