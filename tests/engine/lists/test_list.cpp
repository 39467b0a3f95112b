#include "BWArrayCP.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "knots/knotEdit.h"
#include "lists/list.h"
#include "lists/paraNumber.h"
#include "properties/property.h"

#include <string>

using ListTest = EngineTest;

TEST_F(ListTest, WhatARangeHoldsDecidesWhetherItMayBecomeAList)
{
    //  0 a  1 b  2 \n  3 <divider> 4 \n  5 x 6 [link 7 u 8 | 9 t 10 ] 11 \n
    // 12 [list 13 i 14 \n 15 ]list 16 [table 17 [row 18 c 19 \n 20 ]row 21 ]table 22 y 23 \n
    const LumaretDocPtr document =
        DocumentFromMarkup(u"ab\n[divider]\nx[link]u|t[/link]\n"
                           u"[list]i\n[/list][table][row]c\n[/row][/table]y\n");
    LumaretDoc *doc = document.get();
    struct Case
    {
        int32_t first;
        int32_t limit;
        bool pastingList;
        const char *reason;  // null: legal
    };
    for (const Case &c : {Case{0, 3, false, nullptr}, Case{0, 5, false, "a divider"},
                          Case{5, 12, false, nullptr}, Case{5, 8, false, nullptr},
                          Case{9, 12, false, "a part of something like a table or a TOC entry"},
                          Case{12, 16, false, nullptr}, Case{12, 16, true, "a list"},
                          Case{5, 16, false, "a list plus other text"},
                          Case{16, 22, false, "a table"}, Case{18, 20, false, nullptr},
                          Case{19, 21, false, "a part of something like a table or a TOC entry"}}) {
        QString reason;
        const DocRange range{doc, kBodyStart + c.first, kBodyStart + c.limit};
        EXPECT_EQ(IsLegalPasteForList(range, c.pastingList, &reason), c.reason == nullptr)
            << c.first << ".." << c.limit;
        if (c.reason) {
            EXPECT_EQ(reason.toStdString(), c.reason) << c.first << ".." << c.limit;
        }
    }
}

TEST_F(ListTest, FetchingTheListAtACp)
{
    const LumaretDocPtr document = DocumentFromMarkup(u"[list]a\n[/list]b\n");
    LumaretDoc *doc = document.get();
    SetPropsOnKink(doc, doc->knots->indexOfCpAfter(kBodyStart), doc->normalListPropIndex);

    KnotInfo knot;
    PropertyRecord record;
    ASSERT_TRUE(FetchList(doc, kBodyStart + 1, &knot, &record));
    EXPECT_EQ(knot.firstCp, kBodyStart);
    EXPECT_EQ(knot.limitCp, kBodyStart + 4);
    EXPECT_EQ(record.propType, kPropList);
    EXPECT_EQ(record.props.listProps.markers[0].prefix, 0x2022);

    LogCapture capture;
    EXPECT_FALSE(FetchList(doc, kBodyStart + 4, &knot, nullptr));
    EXPECT_TRUE(capture.hasAssertion("Expected knot not found"));
}

TEST_F(ListTest, NumbersWrittenAtTheStartOfAParagraph)
{
    struct Case
    {
        std::u16string paragraph;
        QString text;  // null: nothing read
    };
    for (const Case &c : {Case{u"12,345. Item\n", "12,345. "}, Case{u"7\n", "7"}, Case{u"3)\tnext\n", "3)\t"},
                          Case{u"1,a\n", "1,"}, Case{u"4 ,5\n", "4 "}, Case{u"Item 5\n", ""},
                          Case{u"\n", QString()}}) {
        const LumaretDocPtr document = DocumentWithBody(c.paragraph + u"after\n", {});
        DocRange range{document.get(), kBodyStart, kBodyStart};
        const QString text = _ParaNumberString(&range, CurrentPane(range.lumaretDoc));
        EXPECT_EQ(text, c.text) << text.toStdString();
        EXPECT_EQ(text.isNull(), c.text.isNull()) << c.text.toStdString();
        if (!c.text.isNull()) {
            EXPECT_EQ(range.firstCp, kBodyStart);
            EXPECT_EQ(range.limitCp, kBodyStart + c.text.size());
        }
    }
}

TEST_F(ListTest, ANumberReadsAtMost255Units)
{
    const LumaretDocPtr document = DocumentWithBody(std::u16string(300, u'9') + u"\n", {});
    DocRange range{document.get(), kBodyStart, kBodyStart};
    EXPECT_EQ(_ParaNumberString(&range, CurrentPane(range.lumaretDoc)).size(), 255);
    EXPECT_EQ(range.limitCp, kBodyStart + 255);
}

TEST_F(ListTest, ACellWithoutANumberAnswersAnEmptyRangeAtItsText)
{
    //  0 [table 1 [row 2 a 3 | 4 b 5 ]row 6 ]table 7 x
    const LumaretDocPtr document = DocumentFromMarkup(u"[table][row]a|b[/row][/table]x\n");
    DocRange range{document.get(), kBodyStart + 4, kBodyStart + 4};
    const QString text = _ParaNumberString(&range, CurrentPane(range.lumaretDoc));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(text.isNull());
    EXPECT_EQ(range.firstCp, kBodyStart + 4);
    EXPECT_EQ(range.limitCp, kBodyStart + 4);
}

TEST_F(ListTest, ATitleRowIsSkippedOnlyWhenTheTableHasOne)
{
    //  0 [table 1 [row 2 a 3 ]row 4 [row 5 b 6 ]row 7 ]table 8 x
    const std::vector<TestKink> kinks{{0, kKnotTable, kKinkStart}, {1, kKnotRow, kKinkStart},
                                      {3, kKnotRow, kKinkEnd},     {4, kKnotRow, kKinkStart},
                                      {6, kKnotRow, kKinkEnd},     {7, kKnotTable, kKinkEnd}};
    struct Case
    {
        std::u16string body;
        bool titleRow;
        int32_t from;
        int32_t expected;
    };
    for (const Case &c : {Case{u"[[a][b]]x\n", true, 2, 4}, Case{u"[[a][b]]x\n", false, 2, 2},
                          Case{u"[[a][b]]x\n", true, 8, 8}, Case{u"[[a]]x\n", true, 2, 2}}) {
        std::vector<TestKink> used = kinks;
        if (c.body.size() < 9)
            used = {{0, kKnotTable, kKinkStart}, {1, kKnotRow, kKinkStart}, {3, kKnotRow, kKinkEnd},
                    {4, kKnotTable, kKinkEnd}};
        const LumaretDocPtr document = DocumentWithBody(c.body, used);
        LumaretDoc *doc = document.get();
        PropertyRecord table;
        SetDefaultProperties(doc, kPropTable, &table);
        table.props.tableProps.titleRow = c.titleRow ? 1 : 0;
        SetPropsOnKink(doc, doc->knots->indexOfCpAfter(kBodyStart), IndexForProperties(doc, table));
        int32_t cp = kBodyStart + c.from;
        _SkipFirstTableRow(doc, &cp);
        EXPECT_EQ(cp, kBodyStart + c.expected) << c.from << (c.titleRow ? " title row" : "");
    }
}
