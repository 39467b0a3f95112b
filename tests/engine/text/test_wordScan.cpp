#include "text/wordScan.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

int32_t Start(const QString &text, int32_t cp, int32_t limit = -1)
{
    return StartOfWord(cp, 0, limit < 0 ? int32_t(text.size()) : limit, FetchCharacterFromString, &text);
}

int32_t End(const QString &text, int32_t cp, bool trailing, int32_t limit = -1)
{
    return EndOfWord(cp, 0, limit < 0 ? int32_t(text.size()) : limit, FetchCharacterFromString, trailing,
                     &text);
}

} // namespace

TEST(WordScan, WordsAndRunsOfStrings)
{
    struct Case
    {
        const char16_t *text;
        int32_t cp;
        int32_t start;       // StartOfWord at cp
        int32_t from;        // EndOfWord from here
        int32_t end;         // without trailing spaces
        int32_t endTrailing; // with them
    };
    for (const Case c : {
             Case{u"don't stop", 3, 0, 0, 5, 6},          // an apostrophe inside a word
             Case{u"don\u2019t stop", 4, 0, 0, 5, 6},     // also the curly one
             Case{u"'quoted' x", 3, 1, 1, 7, 7},           // quotes are not part of the word
             Case{u"say 'hi' x", 7, 7, 5, 7, 7},           // the closing quote is a run of its own
             Case{u"1,000.50 kg", 6, 0, 0, 8, 9},          // one number
             Case{u"a,b", 0, 0, 0, 1, 1},
             Case{u"a,b", 1, 1, 1, 2, 2},                  // the comma between letters is a run
             Case{u"a,b", 2, 2, 2, 3, 3},
             Case{u"word   next", 5, 0, 0, 4, 7},          // from the spaces after a word, its start
             Case{u"go!!! now", 4, 2, 2, 6, 6},            // spaces after punctuation are always taken
             Case{u"go!?", 3, 2, 2, 4, 4},                 // punctuation and symbols are one class
             Case{u"a\t\t\tb", 2, 1, 1, 4, 4},             // a run of tabs
             Case{u"a \tb", 2, 2, 0, 1, 2},                // a tab after spaces stands alone
             Case{u"ab\ncd", 3, 3, 0, 2, 2},               // line breaks end words
             Case{u"ab\ncd", 2, 2, 2, 3, 3},               // and are one unit themselves
             Case{u"snake_case x", 7, 0, 0, 10, 11},       // the underscore is a letter
             Case{u"co\u00ADop x", 4, 0, 0, 5, 6},         // a soft hyphen between letters
             Case{u"1.5.", 3, 3, 0, 3, 3},                 // a final period does not join
         }) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(Start(text, c.cp), c.start) << text.toStdString() << " start at " << c.cp;
        EXPECT_EQ(End(text, c.from, false), c.end) << text.toStdString() << " end from " << c.from;
        EXPECT_EQ(End(text, c.from, true), c.endTrailing) << text.toStdString() << " end+ from " << c.from;
    }
}

TEST(WordScan, RangeBoundsAndPositionsWithoutCharacters)
{
    const QString number = QStringLiteral("1.5");
    // A joiner counts only strictly inside the range.
    EXPECT_EQ(End(number, 0, false), 3);
    EXPECT_EQ(End(number, 0, false, 2), 1);
    EXPECT_EQ(Start(number, 2), 0);
    EXPECT_EQ(StartOfWord(2, 1, 3, FetchCharacterFromString, &number), 2);

    const QString word = QStringLiteral("abc");
    EXPECT_EQ(Start(word, -3), -2);           // a negative cp answers cp + 1
    EXPECT_EQ(End(word, 3, false), 3);        // at the limit, the cp
    EXPECT_EQ(Start(word, 3, 5), 3);          // no character at the cp: the cp
    EXPECT_EQ(End(word, 1, false, 9), 3);     // the string's end stops a scan with a larger limit
    bool stop = false;
    EXPECT_EQ(FetchCharacterFromString(1, &word, &stop), u'b');
    EXPECT_FALSE(stop);
    EXPECT_EQ(FetchCharacterFromString(3, &word, &stop), 0);
    EXPECT_TRUE(stop);
    EXPECT_EQ(FetchCharacterFromString(-1, &word, &stop), 0);
    EXPECT_TRUE(stop);
}
