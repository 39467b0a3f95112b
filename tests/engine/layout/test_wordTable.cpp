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
// Letters that start no ligature: each unit of the text keeps a glyph of its
// own, so that a text shaped anew shows by the x it gives.
constexpr char16_t kLetters[] = u"abcdeghjkmnopqrstuvwxyz";
constexpr int kLetterCount = int(std::size(kLetters)) - 1;

// Paragraphs of distinct words, each word after a "the" (the paragraph
// repeats a kept word as running text does).
QStringList Paragraphs()
{
    QStringList paragraphs;
    QString paragraph;
    for (int index = 0; index < kDistinctWords; ++index) {
        QString word = QStringLiteral("q");
        for (int letter = 0, rest = index; letter < 4; ++letter, rest /= kLetterCount)
            word += QChar(kLetters[rest % kLetterCount]);
        paragraph += QStringLiteral("the ") + word + QLatin1Char(' ');
        if ((index + 1) % kWordsPerParagraph == 0) {
            paragraph.chop(1);
            paragraphs.append(paragraph);
            paragraph.clear();
        }
    }
    return paragraphs;
}

} // namespace

TEST_F(WordTableTest, ALongDocumentsWordsStayKept)
{
    QFont face(QStringLiteral("Nimbus Sans"));
    face.setPixelSize(13);
    QTextCharFormat format;
    format.setFont(face, QTextCharFormat::FontPropertiesAll);
    WordFont &font = WordFontFor(format);
    const QStringList paragraphs = Paragraphs();
    std::vector<int32_t> unitX;
    // The first reading keeps what it meets; the second the words a first
    // meeting only marked.
    for (int reading = 0; reading < 2; ++reading) {
        for (const QString &paragraph : paragraphs)
            KeepWordsOf(font, paragraph, &unitX);
    }
    // A text of kept words is not shaped again: it has no x of its own.
    int shapedAgain = 0;
    for (const QString &paragraph : paragraphs) {
        KeepWordsOf(font, paragraph, &unitX);
        shapedAgain += unitX.empty() ? 0 : 1;
    }
    EXPECT_EQ(shapedAgain, 0) << "of " << paragraphs.size() << " paragraphs";
}
