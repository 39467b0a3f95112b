#include "bwQuotes.h"

#include <gtest/gtest.h>

TEST(QuoteCharacters, ComeFromTheLanguage)
{
    struct Case {
        const char *locale;
        QString quotes; // left double, right double, left single, right single
    };
    const Case cases[] = {
        {"en_US", QString::fromUtf8("“”‘’")},
        {"de_DE", QString::fromUtf8("„“‚‘")},
        // French marks carry spaces inside the guillemets: the spaces are skipped.
        {"fr_FR", QString::fromUtf8("«»«»")},
        {"ja_JP", QString::fromUtf8("「」『』")},
        // The C locale's marks are straight: the defaults stay.
        {"C", QString::fromUtf8("“”‘’")},
    };
    for (const Case &c : cases) {
        const QuoteCharacters quotes = QuoteCharactersForLocale(QLocale(QLatin1String(c.locale)));
        QString actual;
        for (const char16_t quote : {quotes.leftDouble, quotes.rightDouble, quotes.leftSingle, quotes.rightSingle})
            actual += QChar(quote);
        EXPECT_EQ(actual, c.quotes) << c.locale;
    }
}

TEST(QuoteForCurrentChar, OpensAfterSpaceAndOpeningMarksClosesElsewhere)
{
    const QuoteCharacters &quotes = UserQuoteCharacters();
    struct Case {
        char16_t character;
        char16_t previous;
        char16_t next;
        bool opening;
    };
    const Case cases[] = {
        {u'\'', u' ', u'9', false}, // a shortened year: '90s
        {u'\'', u' ', u'a', true},
        {u'\'', u'a', u's', false},
        {u'"', u' ', u'9', true},   // only the apostrophe closes before a digit
        {u'"', u'a', u' ', false},
        {u'"', u'(', u'a', true},
        {u'\'', u'"', u'a', true},
        {u'"', u'\'', u'a', true},
        {u'"', u'<', u'a', true},
        {u'"', u'=', u'a', true},
        {u'"', u'[', u'a', true},
        {u'"', u'{', u'a', true},
        {u'"', 0x00AB, u'a', true},
        {u'\'', 0x2018, u'a', true},
        {u'\'', 0x201C, u'a', true},
        {u'"', u'\t', u'a', true},
        {u'"', u'\n', u'a', true},
        {u'"', 0x00A0, u'a', true},
        {u'"', 0x2028, u'a', true},
        {u'"', u')', u' ', false},
        {u'"', u'.', u' ', false},
        {u'"', 0x2019, u'a', false},
        {u'"', 0, u'a', false},
    };
    for (const Case &c : cases) {
        const char16_t expected = c.character == u'"'
                                      ? (c.opening ? quotes.leftDouble : quotes.rightDouble)
                                      : (c.opening ? quotes.leftSingle : quotes.rightSingle);
        EXPECT_EQ(quoteForCurrentChar(c.character, c.previous, c.next), expected)
            << char(c.character) << " after U+" << std::hex << int(c.previous);
    }
    for (const char16_t other : {u'a', u'`', char16_t(0x2019), u' '})
        EXPECT_EQ(quoteForCurrentChar(other, u' ', u'a'), other);
}

TEST(StringBySubstitutingQuotes, ReplacesEveryStraightQuote)
{
    const QuoteCharacters &q = UserQuoteCharacters();
    const auto quoted = [&](const char *pattern) {
        // "<" ">" stand for the left and right double quote, "(" ")" for the single ones.
        QString text = QString::fromLatin1(pattern);
        text.replace(u'<', QChar(q.leftDouble)).replace(u'>', QChar(q.rightDouble));
        text.replace(u'(', QChar(q.leftSingle)).replace(u')', QChar(q.rightSingle));
        return text;
    };
    struct Case {
        QString text;
        char16_t previous;
        QString result;
    };
    const Case cases[] = {
        {QStringLiteral("\"It's\" she said"), u' ', quoted("<It)s> she said")},
        {QStringLiteral("\"'a' b"), u' ', quoted("<(a) b")},
        {QStringLiteral("'90s"), u' ', quoted(")90s")},
        {QStringLiteral("'tis"), u'x', quoted(")tis")},
        {QStringLiteral("say \"hi\""), u' ', quoted("say <hi>")},
        {QStringLiteral("no quotes"), u' ', QStringLiteral("no quotes")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stringBySubstitutingQuotes(c.text, c.previous), c.result) << c.text.toStdString();
}
