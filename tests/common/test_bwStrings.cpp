#include "BWArray.h"
#include "LogCapture.h"
#include "bwStrings.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(StringSearch, NextNonSpace)
{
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
        char16_t character = 0;
        EXPECT_EQ(nextNonSpace(c.text, c.start, &character), c.index) << c.text.toStdString();
        EXPECT_EQ(character, c.character) << c.text.toStdString();
    }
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
    const Case cases[] = {
        {1, 3, QStringLiteral("adef"), {}},
        {2, 2, QStringLiteral("abcdef"), {}},
        {4, 100, QStringLiteral("abcd"), {}},
        {6, 8, QStringLiteral("abcdef"), {QStringLiteral("Delete after end of string")}},
        {3, 1, QStringLiteral("abcdef"), {QStringLiteral("Delete inverted range")}},
    };
    for (const Case &c : cases) {
        LogCapture capture;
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
