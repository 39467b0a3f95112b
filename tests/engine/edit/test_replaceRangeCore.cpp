/*
 * Checks that ReplaceRangeCore and the calls built on it leave the text, the range and the
 * reported edit as the knot rules want. Tests build a document from markup or a body string, edit
 * a DocRange usually given as offsets from kBodyStart, and compare the resulting text, mostly
 * along with DocumentIsConsistent. A parameterized suite runs random edits against a
 * std::u16string model under several chunk sizes. Expected bodies end in one paragraph mark more
 * than the text the document was built from.
 */
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "edit/editChange.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "edit/replaceRangeCore.h"

#include <random>

namespace ReplaceRangeCoreTests {

using namespace std::string_literals;

namespace {

LumaretDocPtr ListDocument()
{
    return DocumentFromMarkup(u"ab\ncd\n[list]ef\ngh[/list]z\n");
}

LumaretDocPtr TableDocument()
{
    return DocumentFromMarkup(u"[table][row]cd|ef[/row][/table]\n");
}

} // namespace

using ReplaceRangeCoreTest = EngineTest;

// Deletions keep the paragraph ends that knots depend on.
TEST_F(ReplaceRangeCoreTest, DeletionsProtectKnots)
{
    struct Case
    {
        const char *what;
        LumaretDocPtr (*make)();
        int32_t first;
        int32_t limit;
        // The s suffix gives the literals their length, so the zero units where knots start are
        // kept; a plain literal would end at the first one.
        std::u16string body;
    };
    // In the list document the start kink is at offset 6, "ef" at 7, its mark at 9, "gh" at 10 and
    // the end kink at 12. Deleting 7 to 12 names the contents alone, yet both kinks must go too.
    // In the table document "cd" fills 2 to 4, so that deletion asks for the whole cell and the d
    // still stays.
    const Case cases[] = {
        {"a list's whole contents take the list", ListDocument, 7, 12, u"ab\ncd\nz\n\n"s},
        {"up to a list from mid-paragraph keeps the mark", ListDocument, 4, 6,
         u"ab\nc\n\0ef\ngh\1z\n\n"s},
        {"a whole paragraph before a list goes", ListDocument, 3, 6, u"ab\n\0ef\ngh\1z\n\n"s},
        {"a cell keeps its last character", TableDocument, 2, 4, u"\0\0d\1ef\1\1\n\n"s},
        {"inside a cell", TableDocument, 5, 6, u"\0\0cd\1f\1\1\n\n"s},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = c.make();
        DocRange range{document.get(), kBodyStart + c.first, kBodyStart + c.limit};
        ASSERT_TRUE(ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, nullptr, 0,
                                     false)) << c.what;
        EXPECT_EQ(DocumentBody(document.get()), c.body) << c.what;
        EXPECT_TRUE(DocumentIsConsistent(document.get())) << c.what;
    }
}

TEST_F(ReplaceRangeCoreTest, ReplacingAllVisibleTextKeepsTheLastMark)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    // The range runs to userLength and so takes in the mark after "abc", but the x must still be
    // followed by two marks.
    DocRange range{document.get(), kBodyStart, document->userLength};
    EditChange told;
    ASSERT_TRUE(ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, u"x", 1, false, &told));
    EXPECT_EQ(DocumentBody(document.get()), u"x\n\n");
    EXPECT_EQ(told.postReplaceCp, kBodyStart + 1);
    EXPECT_EQ(range.limitCp, kBodyStart + 1);
}

TEST_F(ReplaceRangeCoreTest, InsertedTextHoldsNoKinks)
{
    LumaretDocPtr document = DocumentWithBody(u"ab\n", {});
    DocRange range{document.get(), kBodyStart + 1, kBodyStart + 1};
    // The length 4 is passed because the text holds a zero unit, which would otherwise end it. The
    // units 1 and 0 would read as kinks in the body, so each becomes a space and the limit is 1 +
    // 4 = 5.
    ASSERT_TRUE(ReplaceRangeWithString(&range, CurrentPane(range.lumaretDoc),
                                       QString::fromUtf16(u"x\u0001\u0000y", 4)));
    EXPECT_EQ(DocumentBody(document.get()), u"ax  yb\n\n");
    EXPECT_EQ(range.limitCp, kBodyStart + 5);
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
}

TEST_F(ReplaceRangeCoreTest, DeletingTakesWholeSurrogatePairs)
{
    LumaretDocPtr document = DocumentWithBody(u"a\U0001F600b\n", {});
    // The pair takes offsets 1 and 2, so the deletion has to widen backward to 1 to leave no lone
    // half.
    DocRange range{document.get(), kBodyStart + 2, kBodyStart + 3};  // the low half only
    ASSERT_TRUE(DeleteTextInRange(&range, CurrentPane(range.lumaretDoc)));
    EXPECT_EQ(DocumentBody(document.get()), u"ab\n\n");
}

TEST_F(ReplaceRangeCoreTest, RawEditsMayReplaceTheFirstPiece)
{
    LumaretDocPtr document = DocumentWithBody(u"ab\n", {});
    // Cp 0 lies before the body; the last argument of the call, true, makes the edit raw and lets
    // it go there.
    DocRange range{document.get(), 0, 0};
    LogCapture capture;
    ASSERT_TRUE(ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, u"q", 1, true));
    EXPECT_EQ(DocumentText(document.get())[0], u'q');
    // The force flag is global, so it must be down again once the raw edit returns, or later edits
    // would run under it.
    EXPECT_FALSE(g_forceEdit);
    DocRange source{document.get(), 1, 2};
    EXPECT_FALSE(ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), &source, nullptr, 0, false));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Copying within same doc")));
}

class ReplaceRangeCoreDifferential : public EngineTest, public ::testing::WithParamInterface<uint32_t>
{
};

// Edits through the knot rules agree with a plain string while they stay clear
// of the last paragraph mark; with tiny chunks every edit splits pieces.
TEST_P(ReplaceRangeCoreDifferential, EditsFollowAPlainString)
{
    ChunkSize chunks(GetParam());
    LumaretDocPtr document = DocumentWithBody(u"first\nsecond\n", {});
    LumaretDoc *doc = document.get();
    // The model holds the full text, not just the body, so a cp indexes it directly.
    std::u16string model = DocumentText(doc);
    // The seed is fixed for each chunk size, so a failing step number can be reached again.
    std::mt19937 random(21 + GetParam());
    const std::u16string units[] = {u"a", u"\n", u"\U0001F600", u" ", u"\v", u"\x2028"};
    for (int step = 0; step < 20000; ++step) {
        const int32_t room = doc->userLength - 1 - kBodyStart;
        const int32_t first = kBodyStart + int32_t(random() % uint32_t(room + 1));
        // Takes at most 6 units and stops short of the last mark. With first at userLength - 1 the
        // minimum is 0, the divisor is 1 and nothing is deleted.
        const int32_t deleted = int32_t(random() % uint32_t(std::min(doc->userLength - 1 - first, 6) + 1));
        std::u16string text;
        // Above 300 units nothing is inserted, so the text shrinks again and the 20000 steps stay
        // quick.
        const int inserted = doc->userLength > 300 ? 0 : int(random() % 5);
        for (int i = 0; i < inserted; ++i)
            text += units[random() % std::size(units)];
        DocRange range{doc, first, first + deleted};
        EditChange told;
        ASSERT_TRUE(ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, text.data(),
                                     int32_t(text.size()), false, &told))
            << step;
        model.replace(size_t(first), size_t(deleted), text);
        // Positions may fall inside a surrogate pair, and ReplaceRangeCore must then still cut
        // exactly there, as the model does.
        ASSERT_EQ(DocumentText(doc), model) << step;
        ASSERT_TRUE(DocumentIsConsistent(doc)) << step;
        ASSERT_EQ(told.postReplaceCp, first + int32_t(text.size())) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, ReplaceRangeCoreDifferential, ::testing::Values(4096u, 2u, 1u));

namespace {

// The body before a second chapter, the chapter knot with six empty stories,
// and "ef\n" in the second chapter.
LumaretDocPtr TwoChapters(const std::u16string &before)
{
    const int32_t start = int32_t(before.size());
    std::u16string body = before + u"S";
    std::vector<TestKink> kinks;
    KinkEntry first;
    // The probe only lends the propertyIndex of its first chapter knot, which the new chapter's
    // start kink reuses.
    LumaretDocPtr probe = DocumentWithBody(u"\n", {});
    KinkEntryAtCp(probe.get(), 0, &first);
    kinks.push_back({start, kKnotChapter, kKinkStart, first.propertyIndex});
    for (int32_t story = 0; story < 6; ++story) {
        body += u"M\n";
        // With before "ab" the S is at 2, the middles at 3, 5 and so on to 13, and the end kink at
        // 15.
        kinks.push_back({start + 1 + 2 * story, kKnotChapter, kKinkMiddle});
    }
    body += u"Eef\n";
    kinks.push_back({start + 13, kKnotChapter, kKinkEnd});
    LumaretDocPtr document = DocumentWithBody(body, kinks);
    BWArrayCP *chapters = document->chapterKnots;
    // The kinks alone do not list the chapter, so its start is also added to the chapter table.
    chapters->insertEntry(nullptr, chapters->count(), kBodyStart + start);
    return document;
}

} // namespace

// The text before a chapter knot always ends with a paragraph mark.
TEST_F(ReplaceRangeCoreTest, DeletionsNextToAChapterKeepItsParagraphMarkBefore)
{
    struct Case
    {
        const char *what;
        std::u16string before;
        int32_t first, limit;
        std::u16string wantBefore;
    };
    // In the first case offset 2 is the chapter's own start. The knot survives the deletion, a
    // mark is put in before it, and its table entry moves from 2 to 3.
    const Case cases[] = {
        {"a missing mark comes back", u"ab", 2, 3, u"ab\n"},
        {"a mark in place stays single", u"ab\n", 1, 2, u"a\n"},
        {"the mark itself is never deleted", u"ab\n", 2, 3, u"ab\n"},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = TwoChapters(c.before);
        LumaretDoc *doc = document.get();
        DocRange range{doc, kBodyStart + c.first, kBodyStart + c.limit};
        ASSERT_TRUE(ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, nullptr, 0,
                                     false)) << c.what;
        // One unit past the wanted text is compared as well, so a second mark before the knot
        // would fail.
        EXPECT_EQ(DocumentBody(doc).substr(0, c.wantBefore.size() + 1), c.wantBefore + u'\0') << c.what;
        EXPECT_EQ(TableCps(doc->chapterKnots)[1], kBodyStart + int32_t(c.wantBefore.size())) << c.what;
        EXPECT_TRUE(DocumentIsConsistent(doc)) << c.what;
    }
}

TEST_F(ReplaceRangeCoreTest, NoEditMakesADocumentLongerThanTheLimit)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    LumaretDoc *doc = document.get();
    const std::u16string before = DocumentText(doc);
    for (const bool raw : {false, true}) {
        AtLengthLimit full(doc);
        // Cleared in each turn, so the raw edit has to set it again by itself.
        doc->maxCpExceeded = 0;
        DocRange range{doc, kBodyStart + 1, kBodyStart + 2};
        EXPECT_FALSE(ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, u"xyz", 3, raw)) << raw;
        EXPECT_TRUE(doc->maxCpExceeded) << raw;
    }
    // A refused edit must not have deleted the "b" before it found that three units do not fit.
    EXPECT_EQ(DocumentText(doc), before);
}

} // namespace ReplaceRangeCoreTests
