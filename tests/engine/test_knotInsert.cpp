/*
 * Puts new knots into a body with InsertKnotCore and reads back the text, the range and the stored
 * kinks. Three tests cover the ways a knot can go in: at an insertion point, wrapped around a
 * range, and in place of a range. The last one checks that a wrong kink count, or wrapping with an
 * atomic knot, is refused with one message and leaves the text as it was.
 */
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "knot.h"
#include "knotInsert.h"
#include "property.h"

using namespace std::string_literals;

namespace {

std::vector<KinkEntry> KinksFrom(const LumaretDoc *document, int32_t cp)
{
    std::vector<KinkEntry> kinks;
    const BWArrayCP *knots = document->knots;
    // Takes a kink at cp itself and those after it up to the end of the table, so a stray one
    // would show in the size.
    for (uint64_t i = knots->indexOfCpAfter(cp); i < knots->count(); ++i) {
        KinkEntry kink;
        knots->getEntry(&kink, i);
        kinks.push_back(kink);
    }
    return kinks;
}

}  // namespace

TEST_F(EngineTest, ALinkAtAnInsertionPointIsThreeKinks)
{
    // The three new units fit in one chunk of 4096 but not in one of 2; the result must be the
    // same.
    for (uint32_t units : {4096u, 2u}) {
        const ChunkSize chunks(units);
        LumaretDocPtr document = DocumentWithBody(u"ab\n", {});
        LumaretDoc *doc = document.get();
        DocRange range{doc, kBodyStart + 1, kBodyStart + 1};
        // A kinkCount of 0 takes the number that belongs to the type, three for a link and two for
        // a list.
        ASSERT_TRUE(InsertKnotCore(&range, kKnotLink, 0, 0, nullptr, 0, nullptr, false));
        EXPECT_EQ(range.firstCp, kBodyStart + 1);
        EXPECT_EQ(range.limitCp, kBodyStart + 4);
        // The s suffix keeps the literal's full length; without it the text would end at the first
        // NUL.
        EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"a\0\0\0b\n\n"s);
        const std::vector<KinkEntry> kinks = KinksFrom(doc, kBodyStart);
        ASSERT_EQ(kinks.size(), 3u);
        const KinkRole roles[] = {kKinkStart, kKinkMiddle, kKinkEnd};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(kinks[i].knotType, kKnotLink);
            EXPECT_EQ(kinks[i].kinkRole, roles[i]);
            EXPECT_EQ(kinks[i].propertyIndex, kNoIndex);
        }
        EXPECT_TRUE(DocumentIsConsistent(doc));
    }
}

TEST_F(EngineTest, AListWrapsItsParagraphsAndTakesItsRecord)
{
    LumaretDocPtr document = DocumentWithBody(u"ab\ncd\nef\n", {});
    LumaretDoc *doc = document.get();
    PropertyRecord records[2];
    SetDefaultProperties(doc, kPropList, &records[0]);
    // This record goes with the end kink; being kPropNone, it yields no property index, hence the
    // kNoIndex below.
    SetBaseProperties(kPropNone, &records[1]);
    DocRange range{doc, kBodyStart, kBodyStart + 6};
    ASSERT_TRUE(InsertKnotCore(&range, kKnotList, 0, 2, records, 0, nullptr, true));
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"\0ab\ncd\n\1ef\n\n"s);
    EXPECT_EQ(range.firstCp, kBodyStart);
    // Wrapping keeps the six units and adds a kink at either end: 6 + 2 = 8.
    EXPECT_EQ(range.limitCp, kBodyStart + 8);
    const std::vector<KinkEntry> kinks = KinksFrom(doc, kBodyStart);
    ASSERT_EQ(kinks.size(), 2u);
    EXPECT_EQ(kinks[0].kinkRole, kKinkStart);
    EXPECT_EQ(kinks[0].propertyIndex, IndexForProperties(doc, records[0]));
    EXPECT_EQ(kinks[1].kinkRole, kKinkEnd);
    EXPECT_EQ(kinks[1].propertyIndex, kNoIndex);
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(EngineTest, AnAtomicKnotReplacesTheRangeAndTakesItsData)
{
    LumaretDocPtr document = DocumentWithBody(u"abcd\n", {});
    LumaretDoc *doc = document.get();
    KinkEntry data{};
    data.value = 7;
    data.extra = 2;
    data.half1 = 300;
    data.half2 = 4;
    // Covers "bc", which the single kink replaces; the four fields of data must arrive in it
    // unchanged.
    DocRange range{doc, kBodyStart + 1, kBodyStart + 3};
    ASSERT_TRUE(InsertKnotCore(&range, kKnotPicture, 1, 0, nullptr, 1, &data, false));
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"a\0d\n\n"s);
    KinkEntry kink;
    ASSERT_TRUE(KinkEntryAtCp(doc, kBodyStart + 1, &kink));
    EXPECT_EQ(kink.kinkRole, kKinkSingle);
    EXPECT_EQ(kink.value, 7u);
    EXPECT_EQ(kink.extra, 2u);
    EXPECT_EQ(kink.half1, 300u);
    EXPECT_EQ(kink.half2, 4u);
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(EngineTest, KnotsWithTheWrongKinkCountAreRefused)
{
    // The number of kinks in a row varies, so 0 cannot stand for it and is refused, unlike for a
    // link. A picture is a single kink and has no inside to put around text.
    const struct
    {
        uint32_t type;
        uint32_t count;
        bool wrap;
        int32_t length;
        const char *message;
    } cases[] = {
        {kKnotLink, 2, false, 0, "kinkCount doesn't match"},
        {kKnotRow, 1, false, 0, "kinkCount doesn't match"},
        {kKnotRow, 0, false, 0, "Unknown kinkCount"},
        {kKnotRow, 27, false, 0, "Too many kinks in knot"},
        {kKnotPicture, 1, true, 2, "Not replace but atomic"},
    };
    for (const auto &c : cases) {
        LumaretDocPtr document = DocumentWithBody(u"abcd\n", {});
        LumaretDoc *doc = document.get();
        const std::u16string before = DocumentText(doc);
        DocRange range{doc, kBodyStart, kBodyStart + c.length};
        LogCapture capture;
        EXPECT_FALSE(InsertKnotCore(&range, c.type, c.count, 0, nullptr, 0, nullptr, c.wrap));
        EXPECT_EQ(capture.assertions(), QStringList(QString::fromUtf8(c.message))) << c.message;
        EXPECT_EQ(DocumentText(doc), before);
    }
}
