/*
 * Checks the string helpers: searching, counting, loose comparison, cutting and deleting ranges,
 * number and GUID formatting, and conversion to UTF-8. Most tests run a table of cases through a
 * loop and print the input when a check fails. The two range tests also capture logged assertions,
 * because a bad range there is reported and still gives a defined result. The UTF-8 test takes
 * Qt's own toUtf8 as its reference instead of fixed bytes.
 */
#include "BWArray.h"
#include "LogCapture.h"
#include "bwStrings.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <vector>

TEST(StringSearch, NextNonSpace)
{
    // When only white space is left, or start lies past the end, index is the text's size and
    // character is a plain space: "ab" from 5 gives 2.
    struct Case {
        QString text;
        uint64_t start;
        uint64_t index;
        char16_t character;
    };
    const Case cases[] = {
        {QStringLiteral("  ab"), 0, 2, u'a'},
        {QStringLiteral("ab"), 1, 1, u'b'},
        {QString::fromUtf8("\t\n\u00a0\u2028x"), 0, 4, u'x'},
        {QStringLiteral("a   "), 1, 4, u' '},
        {QStringLiteral("ab"), 5, 2, u' '},
        {QString(), 0, 0, u' '},
    };
    for (const Case &c : cases) {
        // Set to 0, which no row expects, so a call that leaves the character unwritten fails the
        // check.
        char16_t character = 0;
        EXPECT_EQ(nextNonSpace(c.text, c.start, &character), c.index) << c.text.toStdString();
        EXPECT_EQ(character, c.character) << c.text.toStdString();
    }
    // The character argument can be left out when only the index matters.
    EXPECT_EQ(nextNonSpace(QStringLiteral(" a"), 0), 1u);
}

TEST(StringSearch, IndexOfStringIgnoresCase)
{
    struct Case {
        QString text;
        QString searched;
        uint64_t start;
        uint64_t index;
    };
    // The index counts from the start of the text, not from start: searching from 1 passes over
    // the match at 0 and finds the one at 10. An empty or null searched string is not found,
    // whereas QString::indexOf would match it at once.
    const Case cases[] = {
        {QStringLiteral("Notes and NOTES"), QStringLiteral("notes"), 0, 0},
        {QStringLiteral("Notes and NOTES"), QStringLiteral("notes"), 1, 10},
        {QString::fromUtf8("Über über"), QString::fromUtf8("ÜBER"), 2, 5},
        {QStringLiteral("abc"), QStringLiteral("x"), 0, kBWNotFound},
        {QStringLiteral("abc"), QStringLiteral("c"), 3, kBWNotFound},
        {QStringLiteral("abc"), QString(), 0, kBWNotFound},
        {QStringLiteral("abc"), QStringLiteral(""), 0, kBWNotFound},
    };
    for (const Case &c : cases)
        EXPECT_EQ(indexOfString(c.text, c.searched, c.start), c.index) << c.text.toStdString();
}

TEST(StringSearch, CountsOccurrencesWithoutOverlap)
{
    struct Case {
        QString text;
        QString searched;
        uint64_t count;
    };
    // Counting goes on after the end of each match, so "aaa" holds "aa" once. Unlike indexOfString
    // it respects case: "Ab ab" holds "ab" once.
    const Case cases[] = {
        {QStringLiteral("aaaa"), QStringLiteral("aa"), 2},
        {QStringLiteral("aaa"), QStringLiteral("aa"), 1},
        {QStringLiteral("a.b.c"), QStringLiteral("."), 2},
        {QStringLiteral("Ab ab"), QStringLiteral("ab"), 1},
        {QStringLiteral("abc"), QStringLiteral("abcd"), 0},
        {QStringLiteral("abc"), QString(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberOfOccurrencesOfString(c.text, c.searched), c.count) << c.text.toStdString();
}

TEST(StringComparison, FuzzyEqualityPrefixAndSuffix)
{
    struct Case {
        QString text;
        QString other;
        bool equal;
        bool prefix;
        bool suffix;
    };
    // Prefix and suffix also hold when both texts are equal, unless they are empty: an empty other
    // is equal to an empty text but is neither its prefix nor its suffix. "tire" lies inside
    // "Retired" and touches neither end, so all three are false.
    const Case cases[] = {
        {QStringLiteral("Retired"), QStringLiteral("RETIRED"), true, true, true},
        {QStringLiteral("Retired"), QStringLiteral("ret"), false, true, false},
        {QStringLiteral("Retired"), QStringLiteral("IRED"), false, false, true},
        {QString::fromUtf8("Straße"), QString::fromUtf8("STRAßE"), true, true, true},
        {QStringLiteral("Retired"), QStringLiteral("tire"), false, false, false},
        {QStringLiteral("Retired"), QString(), false, false, false},
        {QStringLiteral(""), QStringLiteral(""), true, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isFuzzyEqualToString(c.text, c.other), c.equal) << c.other.toStdString();
        EXPECT_EQ(hasFuzzyPrefix(c.text, c.other), c.prefix) << c.other.toStdString();
        EXPECT_EQ(hasFuzzySuffix(c.text, c.other), c.suffix) << c.other.toStdString();
    }
}

TEST(Substrings, SubstringFromTo)
{
    struct Case {
        QString text;
        uint64_t start;
        uint64_t end;
        QString result;
        QStringList assertions;
    };
    const QString text = QStringLiteral("abcdef");
    // The end is exclusive: 1 to 3 gives "bc". Both 0xFFFFFFFF and kBWNotFound mean up to the end
    // of the text and log nothing, while another end past the text, such as 9 for six units, is
    // logged and then cut to the text. The start must lie below the size, so even 0 is too large
    // for an empty text.
    const Case cases[] = {
        {text, 1, 3, QStringLiteral("bc"), {}},
        {text, 2, 0xFFFFFFFF, QStringLiteral("cdef"), {}},
        {text, 0, kBWNotFound, text, {}},
        {text, 4, 9, QStringLiteral("ef"), {QStringLiteral("Ending index too large")}},
        {QStringLiteral("abc"), 5, kBWNotFound, QString(), {QStringLiteral("Starting index too large")}},
        {text, 3, 3, QString(), {QStringLiteral("Starting index >= ending index")}},
        {text, 4, 2, QString(), {QStringLiteral("Starting index >= ending index")}},
        {QString(), 0, kBWNotFound, QString(), {QStringLiteral("Starting index too large")}},
    };
    for (const Case &c : cases) {
        // One capture per case, made before the call, so that the list compared below holds this
        // case's assertions alone.
        LogCapture capture;
        EXPECT_EQ(substringFrom(c.text, c.start, c.end), c.result) << c.start << " " << c.end;
        EXPECT_EQ(capture.assertions(), c.assertions) << c.start << " " << c.end;
    }
}

TEST(Substrings, DeleteCharactersFromTo)
{
    struct Case {
        uint64_t start;
        uint64_t end;
        QString result;
        QStringList assertions;
    };
    // More lenient than substringFrom: an end past the text (100) is cut to it without an
    // assertion, and an empty range (2 to 2) deletes nothing and logs nothing. A start at the size
    // (6) or an inverted range is logged and leaves the text as it was.
    const Case cases[] = {
        {1, 3, QStringLiteral("adef"), {}},
        {2, 2, QStringLiteral("abcdef"), {}},
        {4, 100, QStringLiteral("abcd"), {}},
        {6, 8, QStringLiteral("abcdef"), {QStringLiteral("Delete after end of string")}},
        {3, 1, QStringLiteral("abcdef"), {QStringLiteral("Delete inverted range")}},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        // Deletion changes the string in place, so each case needs a new one.
        QString text = QStringLiteral("abcdef");
        deleteCharactersFrom(text, c.start, c.end);
        EXPECT_EQ(text, c.result) << c.start << " " << c.end;
        EXPECT_EQ(capture.assertions(), c.assertions) << c.start << " " << c.end;
    }
}

TEST(NumberStrings, ShortFormKeepsTheLow32Bits)
{
    struct Case {
        int64_t number;
        QString shortForm;
        QString longForm;
    };
    // The short form reads the low 32 bits as a signed number: 2147483648 is 0x80000000 and turns
    // negative, 0x100000005 keeps only the 5, and INT64_MIN has 32 zero bits there and gives 0.
    const Case cases[] = {
        {0, QStringLiteral("0"), QStringLiteral("0")},
        {-42, QStringLiteral("-42"), QStringLiteral("-42")},
        {2147483647, QStringLiteral("2147483647"), QStringLiteral("2147483647")},
        {2147483648LL, QStringLiteral("-2147483648"), QStringLiteral("2147483648")},
        {0x100000005LL, QStringLiteral("5"), QStringLiteral("4294967301")},
        {INT64_MIN, QStringLiteral("0"), QStringLiteral("-9223372036854775808")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(numberString(c.number), c.shortForm) << c.number;
        EXPECT_EQ(longNumberString(c.number), c.longForm) << c.number;
    }
}

TEST(GuidString, UpperCaseHexadecimalWithHyphens)
{
    // Anchored at both ends, so the braces that QUuid::toString adds by default would fail.
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString guid = guidString();
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100);
}

TEST(ValidateFirstUnicodeCharacter, OnlyAOneUnitCharacter)
{
    struct Case {
        QString text;
        char16_t unit;
    };
    // A unit of 0 means the text was refused. Size alone does not decide: the last row is one unit
    // long, but half of a surrogate pair is not a character.
    const Case cases[] = {
        {QStringLiteral("x"), u'x'},
        {QString::fromUtf8("⚑"), 0x2691},
        {QString(), 0},
        {QStringLiteral("ab"), 0},
        {QString::fromUtf8("😀"), 0}, // two units
        {QString(QChar(0xD83D)), 0},   // half of a pair
    };
    for (const Case &c : cases)
        EXPECT_EQ(validateFirstUnicodeCharacter(c.text), c.unit);
}

// utf8Bytes converts long texts in pieces: every text gives toUtf8's bytes,
// whatever falls on a piece's edge (a surrogate pair at each phase of a
// three-unit pattern meets every edge split in two somewhere), and lone
// surrogates become what toUtf8 makes of them.
TEST(Utf8Bytes, SameBytesAsToUtf8)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two units
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    const qsizetype kLong = 100000;
    struct Case {
        const char *name;
        QString text;
    };
    // A vector, since the loop below adds rows. In the lone surrogate row the x keeps high and low
    // apart, and each repeat ends in a whole pair, so the next high stays unpaired too. The row
    // after it ends in a high surrogate that no later unit can complete.
    std::vector<Case> cases = {
        {"empty", QString()},
        {"short mixed", QStringLiteral("caf\u00e9 \u4e2d ") + pair},
        {"long ASCII", QString(kLong, u'a')},
        {"long two- and three-byte", QStringLiteral("\u00e9\u4e2d").repeated(kLong / 2)},
        {"long with lone surrogates", (QString(high) + u'x' + low + pair).repeated(kLong / 5)},
        {"long ending in a lone high surrogate", QString(kLong, u'b') + high},
    };
    // The prefix shifts the pattern by 0, 1 or 2 units. An edge after unit 4, for example, falls
    // between the halves of the pair at units 3 and 4 in phase 0; an edge one unit later does so
    // in phase 1.
    for (int phase = 0; phase < 3; ++phase)
        cases.push_back({"pairs at phase", QString(phase, u'c') + (pair + u'd').repeated(kLong / 3)});
    for (const Case &c : cases) {
        // The three phase rows share a name; their sizes of 99999, 100000 and 100001 units tell
        // them apart.
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.text.size() << " units");
        const QByteArray expected = c.text.toUtf8();
        const QByteArray bytes = utf8Bytes(c.text);
        EXPECT_EQ(bytes.size(), expected.size());
        // EXPECT_TRUE prints no operands, so a mismatch does not dump some hundred thousand bytes.
        EXPECT_TRUE(bytes == expected);
    }
}
