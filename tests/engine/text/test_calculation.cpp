#include "EngineTest.h"
#include "TestDocuments.h"
#include "document/textFetch.h"
#include "text/calculation.h"

#include <string>

class CalculationTest : public EngineTest
{
};

TEST_F(CalculationTest, TheExpressionStartsAfterTheLastColon)
{
    LumaretDocPtr document = DocumentFromMarkup(u"Total: a: \t 2+3=\n4*2=\nno equals\n=x\n:=\n");
    LumaretDoc *doc = document.get();
    const struct {
        int32_t offset;  // a cp of the paragraph, from the body's start
        const char16_t *expression;  // null: none
    } cases[] = {
        {0, u"2+3="}, {15, u"2+3="}, {17, u"4*2="}, {22, nullptr}, {32, nullptr}, {35, u"="},
    };
    for (const auto &c : cases) {
        DocRange expression{};
        const bool found = ExpressionAtParagraph(doc, CurrentPane(doc), kBodyStart + c.offset, &expression);
        EXPECT_EQ(found, c.expression != nullptr) << c.offset;
        if (found && c.expression)
            EXPECT_EQ(RawTextString(doc, expression.firstCp, expression.limitCp), QString::fromUtf16(c.expression))
                << c.offset;
    }
}

TEST_F(CalculationTest, TheResultGoesRightAfterTheEquals)
{
    LumaretDocPtr document = DocumentFromMarkup(u"x: 1+1=\n");
    LumaretDoc *doc = document.get();
    EXPECT_TRUE(InsertCalculationResult(doc, CurrentPane(doc), kBodyStart + 6, QStringLiteral("2"), 0));
    EXPECT_EQ(RawTextString(doc, kBodyStart, kBodyStart + 9), QStringLiteral("x: 1+1=2\n"));
    EXPECT_FALSE(InsertCalculationResult(doc, CurrentPane(doc), kBodyStart + 5, QStringLiteral("2"), 0)) << "not an equals sign";
    EXPECT_FALSE(InsertCalculationResult(doc, CurrentPane(doc), kBodyStart + 6, QString(), 0));
}
