/*
 * Checks the readers of document text against small documents whose expected output is written out
 * by hand. A body string supplies the characters and a list of kinks gives the offsets where
 * markers stand, so offset n in a body is cp kBodyStart + n. The reads range from raw text across
 * pieces, through plain text and excerpts that pass over markers, to spelling text, which keeps a
 * map from its offsets back to cps. Caret codes are tested on bare strings, without a document.
 */
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "TableDocuments.h"
#include "TestDocuments.h"
#include "text/caretCodes.h"
#include "panes/display.h"
#include "properties/property.h"
#include "edit/replaceRange.h"
#include "text/spellText.h"
#include "document/textFetch.h"
#include "text/visibleText.h"

using TextFetchTest = EngineTest;

TEST(CaretCodes, TranslateTurnsCodesIntoCharacters)
{
    struct Case
    {
        QString in;
        bool single;
        QString out;
    };
    // The flag decides what ^g gives: U+0001 for "^g" with it, nothing without it. An unknown code
    // such as ^x and a caret at the end stay as typed. In "^^p" the first two carets give one
    // caret, which must not be read again together with the p as a paragraph code.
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
    // The caret in "d^e" has to be doubled on the way out; left single, it would be read as the
    // start of a code on the way back.
    const QString text = QString::fromUtf16(u"a\nb\tc\u2028d^e\u00ADf\u000Bg\u000C");
    QString coded = text;
    SubstituteCodes(&coded);
    EXPECT_EQ(coded, QStringLiteral("a^pb^tc^ld^^e^-f^mg^n"));
    TranslateCodes(&coded, false);
    EXPECT_EQ(coded, text);
}

// The text's reads agree whether it lies in one piece or in many.
TEST_F(TextFetchTest, ReadsCrossPieces)
{
    LumaretDocPtr document = DocumentWithBody(u"one\ntwo\n", {});
    LumaretDoc *doc = document.get();
    {
        ChunkSize chunks(1);
        // Each insertion moves the later text by one, so the places are two apart: offsets 1, 3, 5
        // and 7 turn "one\ntwo\n" into "o-n-e-\n-two\n".
        for (int32_t i = 0; i < 4; ++i)
            ASSERT_TRUE(ReplaceRangeSimple({doc, kBodyStart + 1 + 2 * i, kBodyStart + 1 + 2 * i}, nullptr, u"-", 1));
    }
    const std::u16string body = u"o-n-e-\n-two\n";
    EXPECT_EQ(RawTextString(doc, kBodyStart, kBodyStart + int32_t(body.size())),
              QString::fromStdU16String(body));
    EXPECT_TRUE(RawTextString(doc, kBodyStart, kBodyStart).isEmpty());

    char16_t buffer[64];
    int32_t count = 64;
    // The count goes in as the room in the buffer and comes back as the units written. With room
    // for 64 the read still ends after the paragraph's newline, at 5 units; with room for 3 it
    // ends at the room.
    FetchText(doc, CurrentPane(doc), kBodyStart + 2, kNoCp, buffer, &count);
    EXPECT_EQ(std::u16string(buffer, size_t(count)), u"n-e-\n");
    count = 3;
    FetchText(doc, nullptr, kBodyStart, kNoCp, buffer, &count);
    EXPECT_EQ(std::u16string(buffer, size_t(count)), u"o-n");

    int32_t pieceStart = -1;
    // The address returned belongs to the cp asked for, and the text before it lies in one piece
    // back to pieceStart. Stepping back by the difference of the two cps therefore reaches the
    // piece's first character.
    const char16_t *address = DocumentTextPtrBackward(doc, kBodyStart + 3, &pieceStart);
    ASSERT_LT(pieceStart, kBodyStart + 3);
    EXPECT_EQ(std::u16string(address - (kBodyStart + 3 - pieceStart), size_t(kBodyStart + 3 - pieceStart)),
              DocumentText(doc).substr(size_t(pieceStart), size_t(kBodyStart + 3 - pieceStart)));
}

TEST_F(TextFetchTest, PlainTextIsTheVisibleText)
{
    struct Case
    {
        const char *what;
        std::u16string body;
        std::vector<TestKink> kinks;
        QString text;
    };
    // The capitals at the kinks' offsets are placeholders for markers. In the link, L is at 3, M
    // at 7 and E at 12, so "url" between start and middle is dropped and "text" is kept. A list's
    // end marker still ends a paragraph: "yEz" reads as y, a newline, z.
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
    // An empty range gives a null string, which is a stricter demand than an empty one.
    EXPECT_TRUE(ExtractPlainText({document.get(), kBodyStart, kBodyStart}, false).isNull());
    // A range that runs past the text reads up to its end.
    EXPECT_EQ(ExtractPlainText({document.get(), kBodyStart, document->documentLength + 10}, false),
              QStringLiteral("ab\n"));
}

TEST_F(TextFetchTest, ATableOfOneParagraphCellsReadsAsTabSeparatedRows)
{
    using Rows = std::vector<std::vector<std::u16string>>;
    struct Case
    {
        const char *what;
        Rows first;
        Rows second;
        QString text;
    };
    // Cells are parted by tabs and rows by newlines as long as each cell holds one paragraph. One
    // cell with two paragraphs makes its whole table read as a paragraph per line, while the other
    // table in the same document keeps its tabs.
    const Case cases[] = {
        {"two tabbed tables", {{u"p", u"q"}, {u"s", u"t"}}, {{u"u", u"v", u"w"}},
         QStringLiteral("a\np\tq\ns\tt\nm\nu\tv\tw\nz\n")},
        {"a cell of two paragraphs, then a tabbed table", {{u"p\np2", u"q"}}, {{u"u", u"v"}},
         QStringLiteral("a\np\np2\nq\nm\nu\tv\nz\n")},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document =
            TableBody().text(u"a\n").table(c.first).text(u"m\n").table(c.second).text(u"z\n").document();
        // Kept to show that extracting the text leaves the document's own characters as they were.
        const std::u16string before = DocumentText(document.get());
        EXPECT_EQ(ExtractPlainText({document.get(), kBodyStart, document->userLength}, false), c.text) << c.what;
        EXPECT_EQ(DocumentText(document.get()), before) << c.what;
    }
}

TEST_F(TextFetchTest, ExcerptsAreShortAndStartAtShownText)
{
    const std::u16string letters30(30, u'x');
    std::u16string spaced(40, u'y');
    spaced[28] = u' ';
    const std::u16string letters120(120, u'z');
    struct Case
    {
        const char *what;
        std::u16string body;
        std::vector<TestKink> kinks;
        int32_t cp;
        int32_t limit;  // -1: the end of the text
        bool longText;
        std::u16string want;
    };
    // A short excerpt is cut at 25 units unless a space follows soon after: with the space at
    // index 28 the cut comes behind it, at 29. Starting on a link's or bookmark's start marker
    // skips the hidden part up to the middle marker, so cp 3 in the link case yields "tx cd".
    const Case cases[] = {
        {"at most 25 units", letters30 + u"\n", {}, 0, -1, false, letters30.substr(0, 25)},
        {"cut after a space among the next ten", spaced + u"\n", {}, 0, -1, false, spaced.substr(0, 29)},
        {"long excerpts take 100", letters120 + u"\n", {}, 0, -1, true, letters120.substr(0, 100)},
        {"one paragraph only", u"ab\ncd\n", {}, 1, -1, false, u"b"},
        {"up to the limit", u"abcdef\n", {}, 1, 4, false, u"bcd"},
        {"an empty paragraph", u"a\n\nb\n", {}, 2, -1, false, u""},
        {"a link gives its shown text", u"ab SurlMtxE cd\n",
         {{3, kKnotLink, kKinkStart}, {7, kKnotLink, kKinkMiddle}, {10, kKnotLink, kKinkEnd}}, 3, -1, false,
         u"tx cd"},
        {"a bookmark likewise", u"SgMnameEz\n",
         {{0, kKnotBookmark, kKinkStart}, {2, kKnotBookmark, kKinkMiddle}, {7, kKnotBookmark, kKinkEnd}}, 0, -1,
         false, u"namez"},
        {"a tag's text is passed", u"aSt1Eb c\n", {{1, kKnotTag, kKinkStart}, {4, kKnotTag, kKinkEnd}}, 1, -1,
         false, u"b c"},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = DocumentWithBody(c.body, c.kinks);
        LumaretDoc *doc = document.get();
        const int32_t limit = c.limit < 0 ? doc->userLength : kBodyStart + c.limit;
        EXPECT_EQ(ExtractStringFromCp(doc, kBodyStart + c.cp, limit, c.longText), QString::fromStdU16String(c.want))
            << c.what;
    }
}

namespace {

void GatherSpellText(LumaretDoc *document, SpellTextState *state)
{
    FetchVisibleText({document, kBodyStart, document->userLength}, CurrentPane(document), _StoreSpellText, state);
}

} // namespace

// Body: "ab", a soft hyphen, "cd\n", a paragraph "no spell\n" not to be
// checked, "e", a check box, "f\n".
TEST_F(TextFetchTest, TheSpellingTextMapsBackToTheDocument)
{
    LumaretDocPtr document = DocumentFromMarkup(u"ab\u00ADcd\nno spell\ne[checkbox]f\n");
    LumaretDoc *doc = document.get();
    PropertyRecord paragraph;
    SetDefaultProperties(doc, kPropPara, &paragraph);
    paragraph.props.paraProps.noSpellCheck = 1;
    // The first paragraph takes offsets 0 to 5, its newline included, and "no spell\n" takes 6 to
    // 14. The default properties set again at 15 keep the exemption from reaching the last
    // paragraph.
    SetParaRun(doc, kBodyStart + 6, paragraph);
    SetDefaultProperties(doc, kPropPara, &paragraph);
    SetParaRun(doc, kBodyStart + 15, paragraph);

    SpellTextState state;
    GatherSpellText(doc, &state);
    EXPECT_TRUE(state.started);
    EXPECT_EQ(state.text, QStringLiteral("abcd\ne\nf\n"));
    EXPECT_EQ(state.lastCp, doc->userLength);
    // Every offset turns back into the cp of the same character.
    const BWArrayCP *map = state.map.get();
    for (qsizetype offset = 0; offset < state.text.size(); ++offset) {
        // The entry covering an offset holds the cp where its run starts, and the distance into
        // the run is added. The soft hyphen at document offset 2 is dropped, so text offset 2
        // starts a new run at kBodyStart + 3.
        const uint64_t index = map->indexOfCp(int32_t(offset));
        int32_t cp;
        map->getEntry(&cp, index);
        cp += int32_t(offset) - map->cpAtIndex(index);
        const char16_t unit = state.text.at(offset).unicode();
        // The check box turns into a newline in the spelling text though the document has no
        // newline there, so a zero character is accepted too.
        if (unit == u'\n')
            EXPECT_TRUE(CharacterAtCp(doc, cp) == u'\n' || CharacterAtCp(doc, cp) == 0) << offset;
        else
            EXPECT_EQ(CharacterAtCp(doc, cp), unit) << offset;
    }
}

TEST_F(TextFetchTest, TheSpellingTextStopsAtItsLimitOrWhenCancelled)
{
    LumaretDocPtr document = DocumentWithBody(std::u16string(70000, u'w') + u"\n", {});
    LumaretDoc *doc = document.get();
    SpellTextState whole;
    GatherSpellText(doc, &whole);
    EXPECT_EQ(whole.text.size(), kMaxSpellText);
    // The walk stops where the room ran out, so that the next one goes on from there.
    EXPECT_EQ(whole.lastCp, kBodyStart + kMaxSpellText);
    EXPECT_EQ(SpellTextCp(whole, kMaxSpellText - 1), kBodyStart + kMaxSpellText - 1);

    const std::atomic<bool> cancel{true};
    SpellTextState cancelled;
    // The state holds a pointer to the flag, so the flag must outlive the walk. It is already set
    // here: the walk starts but stores no text.
    cancelled.cancel = &cancel;
    GatherSpellText(doc, &cancelled);
    EXPECT_TRUE(cancelled.started);
    EXPECT_TRUE(cancelled.text.isEmpty());
}
