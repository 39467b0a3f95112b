#include "EditCommandTest.h"

#include "BWArrayCP.h"
#include "LBWordCountOperation.h"
#include "TableDocuments.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "knots/knot.h"
#include "knots/variable.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Counted
{
    qulonglong characters;
    qulonglong words;
    qulonglong sentences;
    bool operator==(const Counted &) const = default;
};

void PrintTo(const Counted &counted, std::ostream *out)
{
    *out << counted.characters << " chars, " << counted.words << " words, " << counted.sentences << " sentences";
}

Counted CountsOf(const QVariantMap &report)
{
    return {report.value(QStringLiteral("character")).toULongLong(), report.value(QStringLiteral("word")).toULongLong(),
            report.value(QStringLiteral("sentence")).toULongLong()};
}

class WordCountTest : public EditCommandTest
{
protected:
    // Counts the range on the document's queue; every report in order.
    std::vector<QVariantMap> Count(int32_t first, int32_t limit, bool reportBeforeDone = false)
    {
        std::vector<QVariantMap> reports;
        QObject context;
        auto operation = std::make_unique<LBWordCountOperation>(
            doc(), first, limit, &context, [&](const QVariantMap &report) { reports.push_back(report); },
            reportBeforeDone);
        LBWordCountOperation *started = operation.get();
        EXPECT_TRUE(document->startOperation(std::move(operation)));
        started->waitUntilDone();
        // Its end, and with it the final report, comes through the event loop.
        QCoreApplication::processEvents();
        return reports;
    }
    // The final count of the body.
    Counted CountBody()
    {
        const std::vector<QVariantMap> reports = Count(KnotLimitCp(doc(), 0), doc()->userLength);
        EXPECT_FALSE(reports.empty()) << "no report";
        return reports.empty() ? Counted{} : CountsOf(reports.back());
    }
};

} // namespace

// What counts as characters, words and sentences.
TEST_F(WordCountTest, CharactersWordsAndSentencesOfTheBody)
{
    struct Case {
        const char *name;
        std::u16string_view markup;
        Counted counted;
    };
    const Case cases[] = {
        {"two sentences", u"One two. Three!\n", {15, 3, 2}},
        {"punctuation and spaces start no word", u"a , b ; c\n", {9, 3, 1}},
        {"a sentence of only punctuation", u"... !!\n", {6, 0, 0}},
        {"a link counts its display text", u"See [link]http://x.org/long|x dot org[/link] now\n", {17, 5, 1}},
        {"a check box and a bookmark count nothing", u"a [checkbox]b [bookmark]g|name[/bookmark]c\n", {5, 3, 1}},
        {"two paragraphs", u"Hi there\nSecond one.\n", {20, 4, 2}},
        // A surrogate pair is two characters and no letter; letters beside it still make words.
        {"surrogate pairs", u"\U0001D49Cbc \U0001F600 ok.\n", {11, 2, 1}},
        {"a sentence of only a pair", u"\U0001F600\U0001F600.\n", {5, 0, 0}},
        // Inside a word an apostrophe joins; opening a sentence it is a quotation mark.
        {"apostrophes", u"'Tis rock\u2019n\u2019roll, don't 'quote'. 'Twas so.\n", {42, 6, 2}},
        {"a knot between the letters of a word ends it", u"ab[checkbox]cd e\n", {6, 3, 1}},
        {"an apostrophe after a knot", u"x [checkbox]'em\n", {5, 2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeMarkupDocument(c.markup);
        EXPECT_EQ(CountBody(), c.counted);
    }
}

// Words and numbers cut by the borders of the text's pieces count as if the
// text were one piece; a sentence longer than the sentence reader's buffer
// and an empty paragraph between sentences count as in a short one.
TEST_F(WordCountTest, PieceBordersAndLongSentences)
{
    struct Case {
        const char *name;
        std::vector<std::u16string> pieces;
        Counted counted;
    };
    std::u16string longSentence;
    for (int i = 0; i < 60; ++i)
        longSentence += u"word ";
    const Case cases[] = {
        {"a word in three pieces", {u"Hel", u"lo wor", u"ld. Bye"}, {16, 3, 2}},
        {"a number joined across pieces", {u"Pay 1", u".", u"5 now"}, {11, 3, 1}},
        {"an apostrophe in a piece of its own", {u"don", u"'", u"t go"}, {8, 2, 1}},
        {"a long sentence, an empty paragraph", {longSentence + u"end.\n\nNext one"}, {314, 63, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeMarkupDocument(u"\n");
        // Each piece typed before the ones after it is a piece of its own.
        for (auto piece = c.pieces.rbegin(); piece != c.pieces.rend(); ++piece)
            ReplaceRangeSimpleWithString({doc(), At(0), At(0)}, nullptr, QString::fromStdU16String(*piece));
        int32_t border = 0;
        for (size_t i = 0; i + 1 < c.pieces.size(); ++i) {
            border += int32_t(c.pieces[i].size());
            int32_t pieceLimit = 0;
            DocumentTextPtr(doc(), At(border - 1), &pieceLimit);
            ASSERT_EQ(pieceLimit, At(border)) << "the text is not cut where the case wants";
        }
        EXPECT_EQ(CountBody(), c.counted);
    }
}

TEST_F(WordCountTest, APictureAddsNothing)
{
    AdoptDocument(DocumentFromMarkup(u"a [picture]b\n"));
    EXPECT_EQ(CountBody(), (Counted{3, 2, 1}));
}

// A variable counts its value: its characters, its runs of letters and
// digits as words.
TEST_F(WordCountTest, AVariableCountsItsValue)
{
    MakeMarkupDocument(u"x [variable] y\n");
    doc()->printDate = 20171225;
    const uint32_t index = KinkIndexAtCp(doc(), At(2));
    ASSERT_NE(index, kNoIndex);
    KinkEntry kink = doc()->knots->valueAt<KinkEntry>(index);
    kink.value = kVarDate;
    kink.half1 = 1;
    doc()->knots->setValueAt(index, kink);
    KnotInfo variable;
    ASSERT_TRUE(FetchKnot(doc(), At(2), &variable, kKnotVariable));
    const QString value = VariableStringForKnot(variable, nullptr);
    ASSERT_GT(value.size(), 4) << "a date";
    EXPECT_EQ(CountBody(), (Counted{qulonglong(4 + value.size()), 5, 1})) << value.toStdString();
}

// With two table columns selected only their cells count.
TEST_F(WordCountTest, SelectedTableColumnsCountOnlyTheirCells)
{
    int32_t offset = 0;
    MakeDocumentFrom(TableBody()
                         .text(u"above all\n")
                         .table({{u"one", u"two", u"three"}, {u"four", u"five x", u"six"}}, &offset)
                         .text(u"below\n")
                         .document());
    DocRange table{};
    ASSERT_TRUE(CpIsWithinKnot(doc(), At(offset), kKnotTable, &table, false));
    Select(table.firstCp + 2, table.limitCp - 2);
    pane()->selectState.units = 1;
    pane()->selectState.firstColumnIndex = 0;
    pane()->selectState.limitColumnIndex = 2;
    // "one", "two", "four", "five x", each with its mark.
    EXPECT_EQ(CountBody(), (Counted{20, 5, 4}));
}

// An empty range reports zeros, also with reports before the end.
TEST_F(WordCountTest, AnEmptyRangeReportsZeros)
{
    MakeMarkupDocument(u"some words\n");
    for (const bool before : {false, true}) {
        const std::vector<QVariantMap> reports = Count(At(5), At(5), before);
        ASSERT_FALSE(reports.empty());
        for (const QVariantMap &report : reports) {
            EXPECT_EQ(CountsOf(report), (Counted{0, 0, 0}));
            EXPECT_EQ(report.value(QStringLiteral("total")).toInt(), 0);
        }
    }
}

// Reports before the end tell how far the count has come; the last one is
// the final count.
TEST_F(WordCountTest, ReportsBeforeTheEndGrowToTheFinalCount)
{
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"Word number " + std::u16string(1, char16_t(u'a' + i % 26)) + u". ";
    MakeMarkupDocument(text + u"\n");
    const std::vector<QVariantMap> reports = Count(KnotLimitCp(doc(), 0), doc()->userLength, true);
    ASSERT_GT(reports.size(), 2u);
    EXPECT_EQ(reports.front().value(QStringLiteral("sofar")).toInt(), 0);
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_GE(reports[i].value(QStringLiteral("sofar")).toInt(), reports[i - 1].value(QStringLiteral("sofar")).toInt());
    EXPECT_EQ(CountsOf(reports.back()), (Counted{qulonglong(text.size()), 120, 40}));
}

// A cancelled count sends no final report.
TEST_F(WordCountTest, ACancelledCountSendsNoFinalReport)
{
    MakeMarkupDocument(u"some words here\n");
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore hold;
    pool.start(QRunnable::create([&hold] { hold.acquire(); }));
    document->setOperationQueue(&pool);
    int reports = 0;
    QObject context;
    ASSERT_TRUE(document->startOperation(std::make_unique<LBWordCountOperation>(
        doc(), At(0), doc()->userLength, &context, [&](const QVariantMap &) { ++reports; }, false)));
    document->cancelOperations();
    hold.release();
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0);
    document->setOperationQueue(nullptr);
}
