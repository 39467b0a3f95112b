#include "EngineTest.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "knots/knot.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"
#include "TestDocuments.h"

#include <gtest/gtest.h>

// A paragraph's range is found by reading the text for its marks, several
// units at a time: the range must be the one a unit-by-unit reading gives,
// wherever a mark falls in a block and however the text lies in pieces.
using ParagraphRangeTest = EngineTest;

namespace {

constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot

} // namespace

TEST_F(ParagraphRangeTest, RangesAreThoseOfTheMarksAroundEveryCp)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    // Paragraphs of 1 to 12 units, so that marks fall at every place in a
    // block of four; the inserts in the middle split the text into pieces
    // that end at odd places.
    QString paragraphs;
    for (int length = 1; length <= 12; ++length)
        paragraphs += QString(length - 1, QLatin1Char('a' + length)) + QLatin1Char('\n');
    ASSERT_TRUE(ReplaceRangeSimpleWithString({doc, kBody, kBody}, nullptr, paragraphs + paragraphs));
    for (const int32_t at : {kBody + 3, kBody + 40, kBody + 41, kBody + 77, kBody + 100})
        ASSERT_TRUE(ReplaceRangeSimpleWithString({doc, at, at}, nullptr, QStringLiteral("xyz\nw")));
    doc->noRangeCaches = 1;  // every cp reads the text afresh

    const int32_t limit = kBody + static_cast<int32_t>(paragraphs.size()) * 2 + 25;
    const QString text = RawTextString(doc, kBody, limit);
    ASSERT_EQ(text.back(), QLatin1Char('\n'));
    int32_t first = kBody;
    for (int32_t cp = kBody; cp < limit; ++cp) {
        const int32_t expectedLimit = kBody + static_cast<int32_t>(text.indexOf(QLatin1Char('\n'), cp - kBody)) + 1;
        DocRange range;
        FetchParaProps(doc, CurrentPane(doc), cp, &range, nullptr);
        EXPECT_EQ(range.firstCp, first) << "at " << cp;
        EXPECT_EQ(range.limitCp, expectedLimit) << "at " << cp;
        if (text.at(cp - kBody) == QLatin1Char('\n'))
            first = cp + 1;
    }
}

// Knot look-ups answer "no knot" at once where one kink entry shows that no
// knot holds the cp: that answer must never miss a knot, which is checked here
// against every knot's own extent.
TEST_F(ParagraphRangeTest, ACpThatTheKinksShowInNoKnotHasNone)
{
    LumaretDocPtr document = DocumentFromMarkup(
        u"ab [bookmark]cd [link]ef|gh[/link] ij[/bookmark] kl\n[list]mn\n[/list]op [tag]qr[/tag]\n");
    LumaretDoc *doc = document.get();
    int32_t knots = 0;
    for (int32_t start = NextKnotCp(doc, 0); start != kNoCp; start = NextKnotCp(doc, start + 1)) {
        ++knots;
        const int32_t limit = KnotLimitCp(doc, start);
        ASSERT_NE(limit, kNoCp) << "knot at " << start;
        for (int32_t cp = start; cp < limit; ++cp)
            EXPECT_FALSE(CpLiesInNoKnot(doc, cp)) << "at " << cp << " in the knot at " << start;
    }
    EXPECT_GE(knots, 5);
    int32_t inNoKnot = 0;
    for (int32_t cp = 0; cp < doc->documentLength; ++cp) {
        if (!CpLiesInNoKnot(doc, cp))
            continue;
        ++inNoKnot;
        KnotInfo knot;
        EXPECT_FALSE(FetchKnot(doc, cp, &knot, kKnotAny)) << "at " << cp;
    }
    EXPECT_GT(inNoKnot, 0);
}
