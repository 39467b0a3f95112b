/*
 * Checks the reader that turns bracketed markup into a body string and a list of kinks, and the
 * builder that makes a real document from the same markup. Two tests feed ParseDocumentMarkup good
 * and bad strings and compare the body and kinks, or the reason for refusal. The last builds a
 * document and reads its kinks back through FetchKnot, so offsets in the markup must agree with
 * cps in the document.
 */
#include "EngineTest.h"
#include "TestDocuments.h"
#include "knots/knot.h"

#include <string>
#include <vector>

TEST(DocumentMarkup, TagsBecomeKinksAtTheOffsetsTheyStandFor)
{
    struct Case
    {
        const char *name;
        std::u16string markup;
        std::u16string body;
        std::vector<TestKink> kinks;
    };
    // A '*' in an expected body is the one character that a tag or '|' leaves behind, and a kink's
    // first number is its offset. In the list case "ab\n" fills 0 to 2, so the start kink is at 3
    // and, after "cd\n", the end kink is at 7.
    const Case cases[] = {
        {"plain text", u"ab\n", u"ab\n", {}},
        {"list", u"ab\n[list]cd\n[/list]", u"ab\n*cd\n*", {{3, kKnotList, kKinkStart}, {7, kKnotList, kKinkEnd}}},
        {"middles go to the innermost knot", u"[list][table][row]a|b[/row][/table]c\n[/list]",
         u"***a*b**c\n*",
         {{0, kKnotList, kKinkStart},
          {1, kKnotTable, kKinkStart},
          {2, kKnotRow, kKinkStart},
          {4, kKnotRow, kKinkMiddle},
          {6, kKnotRow, kKinkEnd},
          {7, kKnotTable, kKinkEnd},
          {10, kKnotList, kKinkEnd}}},
        {"single kinks", u"a[checkbox]b[picture]", u"a*b*",
         {{1, kKnotCheckbox, kKinkSingle}, {3, kKnotPicture, kKinkSingle}}},
        {"property indexes", u"[list:4]x[/list:4][variable:7]", u"*x**",
         {{0, kKnotList, kKinkStart, 4}, {2, kKnotList, kKinkEnd, 4}, {3, kKnotVariable, kKinkSingle, 7}}},
        {"surrogate pairs count twice", u"\U0001F600[link]u|t[/link]", u"\U0001F600*u*t*",
         {{2, kKnotLink, kKinkStart}, {4, kKnotLink, kKinkMiddle}, {6, kKnotLink, kKinkEnd}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::optional<DocumentMarkup> parsed = ParseDocumentMarkup(c.markup, &error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(parsed->body, c.body);
        EXPECT_TRUE(parsed->kinks == c.kinks);
    }
}

TEST(DocumentMarkup, MalformedMarkupIsRefusedWithItsReason)
{
    struct Case
    {
        std::u16string markup;
        std::string error;
    };
    // The numbers in the reasons are offsets into the markup.
    const Case cases[] = {
        {u"a[lists]b", "unknown knot [lists]"},
        {u"a[list", "unclosed tag at 1"},
        {u"a|b", "'|' outside a knot at 1"},
        {u"[list]a", "[list] is never closed"},
        {u"[list][link]a[/list][/link]", "[/list] inside [link]"},
        {u"[checkbox]a[/checkbox]", "[/checkbox] closes no open knot"},
        {u"[list:x]a[/list]", "bad property index in [list:x]"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(ParseDocumentMarkup(c.markup, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

using DocumentMarkupTest = EngineTest;

TEST_F(DocumentMarkupTest, MakesAConsistentDocument)
{
    // By offset the link has kinks at 1, 5 and 8, the table opens at 10, and its row has kinks at
    // 11, 13 and 15. Cps are these plus kBodyStart.
    LumaretDocPtr document = DocumentFromMarkup(u"a[link]url|tx[/link]\n[table][row]x|y[/row][/table]\n");
    LumaretDoc *doc = document.get();
    ASSERT_TRUE(DocumentIsConsistent(doc));
    KnotInfo row;
    ASSERT_TRUE(FetchKnot(doc, kBodyStart + 12, &row, kKnotRow));
    EXPECT_EQ(KinkCps(row), (std::vector<int32_t>{kBodyStart + 11, kBodyStart + 13, kBodyStart + 15}));
    KnotInfo link;
    ASSERT_TRUE(FetchKnot(doc, kBodyStart + 2, &link, kKnotLink));
    EXPECT_EQ(KinkCps(link), (std::vector<int32_t>{kBodyStart + 1, kBodyStart + 5, kBodyStart + 8}));
}
