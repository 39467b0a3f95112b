/*
 * Exercises edits on knots that are already in a document: deleting a link, adding kinks to a row,
 * setting properties on a kink, and widening a range over the knots it cuts. The bodies are
 * written with letters as placeholders where DocumentWithBody puts the kinks. Refused edits are
 * checked through the messages that LogCapture collects.
 */
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "knot.h"
#include "knotEdit.h"

using namespace std::string_literals;

TEST_F(EngineTest, DeletingALinkKeepsItsTexts)
{
    LumaretDocPtr document = DocumentWithBody(u"aLuMtEb\n", {{1, kKnotLink, kKinkStart},
                                                             {3, kKnotLink, kKinkMiddle},
                                                             {5, kKnotLink, kKinkEnd}});
    KnotInfo link;
    ASSERT_TRUE(FetchKnot(document.get(), kBodyStart + 1, &link, kKnotLink));
    DeleteKnot(&link);
    EXPECT_EQ(DocumentText(document.get()).substr(size_t(kBodyStart)), u"autb\n\n");
    // The link covered offsets 1 to 6; without its three kinks the texts "u" and "t" end at 3, and
    // DeleteKnot must write that back into the caller's info.
    EXPECT_EQ(link.limitCp, kBodyStart + 3);
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
}

TEST_F(EngineTest, KinksGoIntoRowsUpToTheLimit)
{
    // table{ row{ "a" | "b" } }
    LumaretDocPtr document = DocumentWithBody(u"TRaMbEE\n", {{0, kKnotTable, kKinkStart},
                                                             {1, kKnotRow, kKinkStart},
                                                             {3, kKnotRow, kKinkMiddle},
                                                             {5, kKnotRow, kKinkEnd},
                                                             {6, kKnotTable, kKinkEnd}});
    LumaretDoc *doc = document.get();
    const int32_t row = kBodyStart + 1;
    KinkEntry colour{};
    colour.value = 0x00FF00;
    // The new kink goes in at offset 3, between "a" and the old middle kink, which moves to 4. The
    // row is named by the cp of its start kink, which stays valid because the insertion lies
    // behind it.
    ASSERT_TRUE(InsertKink(doc, kBodyStart + 3, row, &colour));
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"\0\0a\1\1b\1\1\n\n"s);
    KinkEntry inserted;
    ASSERT_TRUE(KinkEntryAtCp(doc, kBodyStart + 3, &inserted));
    EXPECT_EQ(inserted.kinkRole, kKinkMiddle);
    EXPECT_EQ(inserted.value, 0x00FF00u);
    EXPECT_TRUE(DocumentIsConsistent(doc));

    KnotInfo info;
    // info is a snapshot, so it is fetched again after each insertion; otherwise the loop could
    // not see the row fill up.
    for (FetchKnot(doc, row, &info, kKnotRow); info.kinkCount < uint32_t(kMaxKinks);
         FetchKnot(doc, row, &info, kKnotRow))
        ASSERT_TRUE(InsertKink(doc, kBodyStart + 3, row, nullptr));
    const std::u16string full = DocumentText(doc);
    LogCapture capture;
    EXPECT_FALSE(InsertKink(doc, kBodyStart + 3, row, nullptr));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Too many kinks in knot")));
    EXPECT_EQ(DocumentText(doc), full);
    // Offset 2 is the letter "a" and no kink; offset 0 is the table's start kink, and a table,
    // unlike a row, takes no further kinks.
    EXPECT_FALSE(InsertKink(doc, kBodyStart + 2, kBodyStart + 2, nullptr));
    EXPECT_FALSE(InsertKink(doc, kBodyStart + 2, kBodyStart, nullptr));
    EXPECT_EQ(capture.assertions().mid(1),
              (QStringList{QStringLiteral("Knot not there"), QStringLiteral("Not variable-extent knot")}));
}

TEST_F(EngineTest, PropertiesOnTableKinksEmptyTheKnotCaches)
{
    LumaretDocPtr document = DocumentWithBody(u"TRaEE\n", {{0, kKnotTable, kKinkStart},
                                                           {1, kKnotRow, kKinkStart},
                                                           {3, kKnotRow, kKinkEnd},
                                                           {4, kKnotTable, kKinkEnd}});
    LumaretDoc *doc = document.get();
    // Fills the cache first, so that finding it empty below is the work of SetPropsOnKink,
    // although that call touches the row's kink and not the table's.
    FetchKnot(doc, kBodyStart, &doc->tableKnotCache, kKnotTable);
    const uint64_t index = doc->knots->indexOfCpAfter(kBodyStart + 1);
    SetPropsOnKink(doc, index, 7);
    KinkEntry kink;
    ASSERT_TRUE(KinkEntryAtCp(doc, kBodyStart + 1, &kink));
    EXPECT_EQ(kink.propertyIndex, 7u);
    EXPECT_EQ(doc->tableKnotCache.firstCp, kNoCp);
    LogCapture capture;
    // The count is one past the last valid index.
    SetPropsOnKink(doc, doc->knots->count(), 7);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad index")));
}

// Body: "ab", a link at 2 (middle kink 6, end 9), "c\n".
TEST_F(EngineTest, ExpandRangeForKnotsCoversEveryCutKnot)
{
    LumaretDocPtr document = DocumentWithBody(u"abSurlMtxEc\n", {{2, kKnotLink, kKinkStart},
                                                                  {6, kKnotLink, kKinkMiddle},
                                                                  {9, kKnotLink, kKinkEnd}});
    LumaretDoc *doc = document.get();
    struct Case
    {
        int32_t first, limit;
        int32_t wantFirst, wantLimit;
    };
    // The link's first segment is 3 to 6 and its second 7 to 9, which is why 7 to 9 takes the knot
    // and 7 to 8 does not.
    const Case cases[] = {
        {1, 4, 1, 10},  // an open start reaches to the knot's end
        {4, 11, 2, 11}, // an end without its start reaches back to the start
        {3, 6, 2, 10},  // one whole segment takes the knot
        {7, 9, 2, 10},
        {7, 8, 7, 8},   // part of a segment stays
        {0, 2, 0, 2},
        {1, 10, 1, 10},
        {4, 4, 4, 4},   // an empty range stays
    };
    for (const Case &c : cases) {
        DocRange range{doc, kBodyStart + c.first, kBodyStart + c.limit};
        ExpandRangeForKnots(&range);
        EXPECT_EQ(range.firstCp - kBodyStart, c.wantFirst) << c.first << " " << c.limit;
        EXPECT_EQ(range.limitCp - kBodyStart, c.wantLimit) << c.first << " " << c.limit;
    }
}
