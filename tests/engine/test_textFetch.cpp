/*
 * Checks text in several forms: caret codes turned into characters and back, raw reads across
 * pieces, and the plain text that a reader sees. The first two tests work on strings alone; the
 * others build a document and compare what the fetch functions return with the text expected from
 * its body.
 */
#include "EngineTest.h"
#include "TestDocuments.h"
#include "caretCodes.h"
#include "display.h"
#include "replaceRange.h"
#include "textFetch.h"
#include "visibleText.h"

TEST(CaretCodes, TranslateTurnsCodesIntoCharacters)
{
    struct Case
    {
        QString in;
        bool single;
        QString out;
    };
    // A ^g gives U+0001 if single is set and the code is the whole string; in the other two cases
    // it vanishes. The unknown ^x and a caret at the end stay as they are. In "^^p" the pair gives
    // "^" and the "p" is then plain, so the result is not read a second time.
    const Case cases[] = {
        {QStringLiteral("a^pb"), false, QStringLiteral("a\nb")},
        {QStringLiteral("^t^l^m^n^-^^"), false, QString::fromUtf16(u"\t\u2028\u000B\u000C\u00AD^")},
        {QStringLiteral("^g"), true, QString(QChar(0x0001))},
        {QStringLiteral("^g"), false, QString()},
        {QStringLiteral("a^g"), true, QStringLiteral("a")},
        {QStringLiteral("^x^"), false, QStringLiteral("^x^")},
        {QStringLiteral("^"), true, QStringLiteral("^")},
        {QStringLiteral("^^p"), false, QStringLiteral("^p")},
    };
    for (const Case &c : cases) {
        QString string = c.in;
        TranslateCodes(&string, c.single);
        EXPECT_EQ(string, c.out) << c.in.toStdString();
    }
}

TEST(CaretCodes, SubstituteAndTranslateAreInverse)
{
    const QString text = QString::fromUtf16(u"a\nb\tc\u2028d^e\u00ADf\u000Bg\u000C");
    QString coded = text;
    SubstituteCodes(&coded);
    EXPECT_EQ(coded, QStringLiteral("a^pb^tc^ld^^e^-f^mg^n"));
    TranslateCodes(&coded, false);
    EXPECT_EQ(coded, text);
}

// The text's reads agree whether it lies in one piece or in many.
TEST_F(EngineTest, ReadsCrossPieces)
{
    LumaretDocPtr document = DocumentWithBody(u"one\ntwo\n", {});
    LumaretDoc *doc = document.get();
    {
        ChunkSize chunks(1);
        // Each dash shifts what follows by one, so steps of two put them after "o", "n", "e" and
        // the line break: at 1, 3, 5 and 7.
        for (int32_t i = 0; i < 4; ++i)
            ASSERT_TRUE(ReplaceRangeSimple({doc, kBodyStart + 1 + 2 * i, kBodyStart + 1 + 2 * i}, nullptr, u"-", 1));
    }
    const std::u16string body = u"o-n-e-\n-two\n";
    EXPECT_EQ(RawTextString(doc, kBodyStart, kBodyStart + int32_t(body.size())),
              QString::fromStdU16String(body));
    EXPECT_TRUE(RawTextString(doc, kBodyStart, kBodyStart).isEmpty());

    char16_t buffer[64];
    int32_t count = 64;
    // count goes in as the room in buffer and comes back as the units read. With kNoCp as the
    // limit the read stops after the paragraph's mark, here at 5 units, or when the room is used
    // up, at 3 below.
    FetchText(doc, CurrentPane(doc), kBodyStart + 2, kNoCp, buffer, &count);
    EXPECT_EQ(std::u16string(buffer, size_t(count)), u"n-e-\n");
    count = 3;
    FetchText(doc, nullptr, kBodyStart, kNoCp, buffer, &count);
    EXPECT_EQ(std::u16string(buffer, size_t(count)), u"o-n");

    int32_t pieceStart = -1;
    // The address belongs to the cp asked for, and the units before it can be read back as far as
    // pieceStart.
    const char16_t *address = DocumentTextPtrBackward(doc, kBodyStart + 3, &pieceStart);
    ASSERT_LT(pieceStart, kBodyStart + 3);
    EXPECT_EQ(std::u16string(address - (kBodyStart + 3 - pieceStart), size_t(kBodyStart + 3 - pieceStart)),
              DocumentText(doc).substr(size_t(pieceStart), size_t(kBodyStart + 3 - pieceStart)));
}

TEST_F(EngineTest, PlainTextIsTheVisibleText)
{
    struct Case
    {
        const char *what;
        std::u16string body;
        std::vector<TestKink> kinks;
        QString text;
    };
    // In the list case the body has no mark between "y" and "z"; the line break in the wanted text
    // comes from the end of the list.
    const Case cases[] = {
        {"a link gives its shown text", u"ab LurlMtextE cd\nef\n",
         {{3, kKnotLink, kKinkStart}, {7, kKnotLink, kKinkMiddle}, {12, kKnotLink, kKinkEnd}},
         QStringLiteral("ab text cd\nef\n")},
        {"a list's kinks are left out", u"Lx\nyEz\n", {{0, kKnotList, kKinkStart}, {4, kKnotList, kKinkEnd}},
         QStringLiteral("x\ny\nz\n")},
        {"a check box is no text", u"aXb\n", {{1, kKnotCheckbox, kKinkSingle}}, QStringLiteral("ab\n")},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = DocumentWithBody(c.body, c.kinks);
        EXPECT_EQ(ExtractPlainText({document.get(), kBodyStart, document->userLength}, false), c.text) << c.what;
    }
    LumaretDocPtr document = DocumentWithBody(u"ab\n", {});
    // An empty range gives a null string, not merely an empty one.
    EXPECT_TRUE(ExtractPlainText({document.get(), kBodyStart, kBodyStart}, false).isNull());
}
