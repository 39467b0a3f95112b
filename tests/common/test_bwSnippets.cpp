/*
 * Checks how raw text is tidied into one clean string, and how a short readable piece is cut from
 * a longer text around a key. The two larger tests each run a table of inputs and expected results
 * through a loop, so a new case is a new row. The last test covers extract called with the text
 * alone, where the start and the maximum length come from defaults.
 */
#include "bwSnippets.h"

#include <gtest/gtest.h>

#include <optional>

TEST(CleanUp, TrimsCollapsesAndConvertsLineEnds)
{
    // The result is nullopt when nothing is left after cleaning, as for "!?" with strip set; a
    // string of length zero would not match it.
    struct Case {
        QString text;
        bool keepLines;
        bool strip;
        std::optional<QString> result;
    };
    // Two leading spaces, a tab and the run \r\n\n. With keepLines the run shrinks to one \n;
    // without it, its three characters give three spaces.
    const QString mixed = QStringLiteral("  a b\tc\r\n\nd");
    const Case cases[] = {
        {mixed, true, false, QStringLiteral("a b c\nd")},
        // Every line end becomes a space of its own.
        {mixed, false, false, QStringLiteral("a b c   d")},
        {QStringLiteral("a \n\n b"), false, false, QStringLiteral("a   b")},
        {QStringLiteral("a\n b"), true, false, QStringLiteral("a\n b")},
        {QString::fromUtf8("a\u2028b\u2029\u2029c"), true, false, QStringLiteral("a\nb\nc")},
        {QString::fromUtf8("a  \t\u00a0 b"), false, false, QStringLiteral("a b")},
        {QString::fromUtf8("a\x01\u200b" "b"), false, false, QStringLiteral("ab")},
        {QString::fromUtf8("\u200b\x07 abc \x7f\u2029"), false, false, QStringLiteral("abc")},
        {QStringLiteral("Hello, (world)!"), false, true, QStringLiteral("Hello world")},
        // Symbols are not punctuation.
        {QStringLiteral("$5 + 3"), false, true, QStringLiteral("$5 + 3")},
        {QStringLiteral("a, b"), false, false, QStringLiteral("a, b")},
        {QStringLiteral("!?"), false, true, std::nullopt},
        {QString::fromUtf8(" \t\n\x01\u00a0 "), true, false, std::nullopt},
        {QString(), false, false, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cleanUp(c.text, c.keepLines, c.strip), c.result) << c.text.toStdString();
    // With the text alone, line ends are not kept: the three spaces match the row with keepLines
    // false.
    EXPECT_EQ(cleanUp(mixed), QStringLiteral("a b c   d"));
}

TEST(Extract, SnippetAroundAKey)
{
    const QString fox = QStringLiteral("The quick brown fox jumps over the lazy dog");
    const QString lines = QStringLiteral("first line\nsecond line\nthird");
    struct Case {
        QString text;
        uint64_t position;
        uint64_t keyLength;
        uint64_t maxLength;
        bool strip;
        QString snippet;
    };
    // Positions count units of the text before cleaning: in "one  two three", 5 is the t of "two"
    // only if both spaces count. In fox the key at 16 gives a snippet starting at 10, so the key
    // takes its units 6 to 8. A maximum of 18 cuts at the space at 15. With 15 the last space
    // within is at 9, right after the key, so all 15 units stay. A position equal to the text's
    // size (43) still finds the last words; 44 gives an empty string.
    const Case cases[] = {
        // One word of context before the key's word.
        {fox, 16, 3, 0, false, QStringLiteral("brown fox jumps over the lazy dog")},
        {fox, 17, 1, 0, false, QStringLiteral("brown fox jumps over the lazy dog")},
        {fox, 0, 3, 0, false, fox},
        {fox, 4, 5, 0, false, fox},
        // Too long: cut at the last space within the maximum...
        {fox, 16, 3, 18, false, QStringLiteral("brown fox jumps")},
        // ...unless that space lies inside or right after the key.
        {fox, 16, 3, 8, false, QStringLiteral("brown fo")},
        {fox, 16, 3, 15, false, QStringLiteral("brown fox jumps")},
        // Two white space characters: the snippet starts at the key's word.
        {QStringLiteral("one  two three"), 5, 3, 0, false, QStringLiteral("two three")},
        // Line ends bound the snippet on both sides.
        {lines, 18, 4, 0, false, QStringLiteral("second line")},
        {lines, 23, 5, 0, false, QStringLiteral("third")},
        {lines, 11, 6, 0, false, QStringLiteral("second line")},
        {QStringLiteral("Hi, there! You"), 11, 3, 0, true, QStringLiteral("there You")},
        {fox, 43, 0, 0, false, QStringLiteral("lazy dog")},
        {fox, 44, 0, 0, false, QString()},
        {QString(), 0, 0, 0, false, QString()},
        {QStringLiteral("a\n\nb"), 2, 0, 0, false, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(extract(c.text, c.position, c.keyLength, c.maxLength, c.strip), c.snippet)
            << c.text.toStdString() << " @" << c.position << "+" << c.keyLength << " max " << c.maxLength;
    }
}

TEST(Extract, ShortFormsStartAtTheTextAndCutAt100)
{
    EXPECT_EQ(extract(QStringLiteral("  hello world\nsecond")), QStringLiteral("hello world"));

    // Thirty times five units make 150, well over the default maximum, with a space at 4, 9, 14
    // and so on.
    QString words;
    for (int i = 0; i < 30; ++i)
        words += QStringLiteral("word ");
    const QString snippet = extract(words);
    // Cut at the space at index 99, the last within the first 100 units.
    EXPECT_EQ(snippet.size(), 99);
    EXPECT_TRUE(snippet.endsWith(QStringLiteral("word")));
}
