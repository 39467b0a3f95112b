/*
 * Checks the word list used for titles, title casing, sort keys and the splitting of joined words.
 * Each test runs a table of inputs through one function. The expected titles and sort keys treat
 * words of the list specially, so a change to the list can also alter what those two tests should
 * expect. Three of the functions return their answer, while removeCamelCase rewrites the string
 * passed to it and reports through its result and an optional position.
 */
#include "bwTitleStrings.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(StopList, HoldsTheShortWordsOfTitles)
{
    // The literals are joined before the split, so the space at the end of a line is what
    // separates its last word from the next line's first. Losing one would fuse two words, and the
    // count of 48 below would catch it.
    const QStringList stopWords = QStringLiteral(
        "a above after against along amid among an and as at behind below beneath beside besides "
        "between but by despite down during except for from in into nor of on onto or over per since "
        "than the throughout to toward towards underneath unlike until upon versus via with")
                                      .split(u' ');
    ASSERT_EQ(stopWords.size(), 48);
    for (const QString &word : stopWords) {
        EXPECT_TRUE(isOnStopList(word)) << word.toStdString();
        EXPECT_TRUE(isOnStopList(word.toUpper())) << word.toStdString();
    }
    // Near misses show that whole words are compared: "abov" is the start of a listed word,
    // "withe" extends one, and "the " has a trailing space.
    for (const char *other : {"", "aa", "abov", "them", "withe", "zebra", "0", "the "})
        EXPECT_FALSE(isOnStopList(QLatin1String(other))) << other;
}

TEST(TitleCase, CapitalisesWordsButNotSmallWordsOrContractions)
{
    struct Case {
        QString text;
        QString title;
    };
    // Listed words go to lower case except at the start, hence "Of Mice and Men". After an
    // apostrophe the endings of contractions and possessives stay small, while a name part is
    // capitalised: "o'brien's" becomes "O'Brien's". Capitals inside a word are lowered, a word
    // that starts with a digit keeps its small letters, and spaces and hyphens come through
    // unchanged.
    const Case cases[] = {
        {QStringLiteral("THE HOUSE OF THE WINDS"), QStringLiteral("The House of the Winds")},
        {QStringLiteral("don't stop"), QStringLiteral("Don't Stop")},
        {QStringLiteral("they're here"), QStringLiteral("They're Here")},
        {QStringLiteral("here they're"), QStringLiteral("Here They're")},
        {QString::fromUtf8("we\u2019ll see"), QString::fromUtf8("We\u2019ll See")},
        {QStringLiteral("o'brien's notes"), QStringLiteral("O'Brien's Notes")},
        {QStringLiteral("of mice and men"), QStringLiteral("Of Mice and Men")},
        {QStringLiteral("2nd  edition--revised"), QStringLiteral("2nd  Edition--Revised")},
        {QString::fromUtf8("ÉTÉ à paris"), QString::fromUtf8("Été À Paris")},
        {QStringLiteral("x"), QStringLiteral("X")},
        {QStringLiteral("... !"), QStringLiteral("... !")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(titleCaseString(c.text), c.title) << c.text.toStdString();
}

TEST(SortTitle, KeyWithoutSmallWordsAndPunctuation)
{
    struct Case {
        QString text;
        QString key;
    };
    // The subtitle after a colon or the part from "[" is cut off first, then listed words and
    // punctuation are dropped and the rest is lowered. "The Book of Tides: A Guide" shrinks to
    // "The Book of Tides" and then to "book tides". In "Zeta [x]: y" the cut falls at the colon,
    // so x stays and merely loses its brackets.
    const Case cases[] = {
        {QStringLiteral("The Book of Tides: A Guide"), QStringLiteral("book tides")},
        {QStringLiteral("The Book of Tides [2nd edition]"), QStringLiteral("book tides")},
        {QStringLiteral("Zeta [x]: y"), QStringLiteral("zeta x")},
        {QStringLiteral("Tides, Winds, and Rain."), QStringLiteral("tides winds rain")},
        {QStringLiteral("\"The\" (Sea)"), QStringLiteral("sea")},
        // Punctuation inside a word is removed and the word kept, stop word or not.
        {QStringLiteral("O'the Rock-n-Roll"), QStringLiteral("othe rocknroll")},
        {QStringLiteral("  -- Notes --  "), QStringLiteral("notes")},
        // Nothing left, or the mark first: the text itself.
        {QStringLiteral("Of The"), QStringLiteral("Of The")},
        {QStringLiteral(":Later"), QStringLiteral(":Later")},
        {QStringLiteral("[draft] Notes"), QStringLiteral("[draft] Notes")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sortTitleString(c.text), c.key) << c.text.toStdString();
}

TEST(RemoveCamelCase, SeparatesWordsWrittenTogether)
{
    struct Case {
        QString text;
        bool lowerFollowing;
        QString result;
        bool inserted;
        uint64_t firstSpace;
    };
    // A space goes in where a small letter meets a capital, so the run of capitals in "HTMLFile"
    // is not split. Lowering applies to a capital with a small letter after it: B in "Book"
    // changes, but H in "HTML" and the final A of "myA" do not. The position is that of the first
    // space in the result, even one that was there before, and 0 when there is none.
    const Case cases[] = {
        {QStringLiteral("noteBookPage"), false, QStringLiteral("note Book Page"), true, 4},
        {QStringLiteral("noteBookPage"), true, QStringLiteral("note book page"), true, 4},
        {QStringLiteral("parseHTMLFile"), true, QStringLiteral("parse HTMLFile"), true, 5},
        {QStringLiteral("myA"), true, QStringLiteral("my A"), true, 2},
        {QStringLiteral("new notesFile"), false, QStringLiteral("new notes File"), true, 3},
        {QStringLiteral("iPhone"), false, QStringLiteral("i Phone"), true, 1},
        {QStringLiteral("Already Separate"), false, QStringLiteral("Already Separate"), false, 7},
        {QStringLiteral("ABC"), false, QStringLiteral("ABC"), false, 0},
        {QStringLiteral("a"), false, QStringLiteral("a"), false, 0},
        {QString(), false, QString(), false, 0},
    };
    for (const Case &c : cases) {
        // The function edits its argument, so the row's text is copied to stay usable in failure
        // messages.
        QString text = c.text;
        // No row expects 99, so the position has to be written even when nothing was inserted.
        uint64_t firstSpace = 99;
        EXPECT_EQ(removeCamelCase(text, c.lowerFollowing, &firstSpace), c.inserted) << c.text.toStdString();
        EXPECT_EQ(text, c.result) << c.text.toStdString();
        EXPECT_EQ(firstSpace, c.firstSpace) << c.text.toStdString();
    }
    QString text = QStringLiteral("aB");
    // The position argument may be omitted.
    EXPECT_TRUE(removeCamelCase(text, false));
    EXPECT_EQ(text, QStringLiteral("a B"));
}
