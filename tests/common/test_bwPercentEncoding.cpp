/*
 * Checks percent encoding and its inverse on Unicode text. Encoding works on the UTF-8 bytes, and
 * its two flags decide whether periods and line feeds are escaped too. Decoding gives back the
 * text, or no value if an escape is malformed.
 */
#include "bwPercentEncoding.h"

#include <gtest/gtest.h>

#include <optional>

// The returns flag covers only the line feed; a carriage return is escaped even without it. The
// emoji is two UTF-16 units in a QString but must become one four-byte sequence, not two encoded
// surrogates.
TEST(PercentEncoding, EscapesAllButUnreservedASCII)
{
    struct Case {
        QString text;
        bool periods;
        bool returns;
        QString encoded;
    };
    const Case cases[] = {
        {QStringLiteral("a.b c"), false, false, QStringLiteral("a.b%20c")},
        {QStringLiteral("a.b c"), true, false, QStringLiteral("a%2Eb%20c")},
        {QString::fromUtf8("é"), false, false, QStringLiteral("%C3%A9")},
        {QStringLiteral("l1\nl2\r"), false, false, QStringLiteral("l1\nl2%0D")},
        {QStringLiteral("l1\nl2"), false, true, QStringLiteral("l1%0Al2")},
        {QStringLiteral("A-z_0~9"), true, true, QStringLiteral("A-z_0~9")},
        {QStringLiteral("%+/?&=:"), false, false, QStringLiteral("%25%2B%2F%3F%26%3D%3A")},
        {QString::fromUtf8("€😀"), false, false, QStringLiteral("%E2%82%AC%F0%9F%98%80")},
        {QString::fromUtf8("~/Notes/Ünïcode.txt"), true, false,
         QStringLiteral("~%2FNotes%2F%C3%9Cn%C3%AFcode%2Etxt")},
        {QString(), true, true, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(encodeIncludingPeriods(c.text, c.periods, c.returns), c.encoded) << c.text.toStdString();
}

TEST(PercentEncoding, DecodeReversesAndRejectsBadEscapes)
{
    struct Case {
        QString text;
        // An empty optional means failure, which keeps it apart from the valid result of an empty
        // string.
        std::optional<QString> decoded;
    };
    // Hex digits may be in lower case, and a plus sign stays a plus sign instead of turning into a
    // space. In "%C3%28" both escapes are well formed, but 0x28 cannot continue the sequence that
    // 0xC3 begins.
    const Case cases[] = {
        {QStringLiteral("a%2Eb%20c"), QStringLiteral("a.b c")},
        {QStringLiteral("%c3%a9"), QString::fromUtf8("é")},
        {QStringLiteral("%F0%9F%98%80!"), QString::fromUtf8("😀!")},
        {QString::fromUtf8("plain é+"), QString::fromUtf8("plain é+")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("100%"), std::nullopt},
        {QStringLiteral("%2"), std::nullopt},
        {QStringLiteral("%zz"), std::nullopt},
        {QStringLiteral("%C3"), std::nullopt},    // a UTF-8 sequence cut short
        {QStringLiteral("%C3%28"), std::nullopt}, // not UTF-8
        {QStringLiteral("%ED%A0%80"), std::nullopt}, // an encoded surrogate
    };
    for (const Case &c : cases)
        EXPECT_EQ(decode(c.text), c.decoded) << c.text.toStdString();
}

TEST(PercentEncoding, RoundTrips)
{
    // The literal "%25" has to survive, so its percent sign must itself be escaped, giving
    // "%2525".
    const QString text = QString::fromUtf8("Notebook 3.HFquilo3\n~/a b/ç/日本語/😀 %25 &");
    for (const bool periods : {false, true}) {
        for (const bool returns : {false, true}) {
            const QString encoded = encodeIncludingPeriods(text, periods, returns);
            // The text has a period and escapes add none, so one shows up in the result exactly
            // when the flag is off.
            EXPECT_EQ(encoded.contains(u'.'), !periods);
            EXPECT_EQ(decode(encoded), text);
        }
    }
}
