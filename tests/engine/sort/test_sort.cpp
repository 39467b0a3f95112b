/*
 * Checks sorting at two levels: the keys made from text, compared as plain strings, and whole
 * documents run through Sort. Document tests build a body, list or table, place the selection,
 * call Sort, then compare the resulting text or table outline; some also check that undo restores
 * the earlier state. The selection matters as much as the options, because a caret inside a table
 * makes the rows the items sorted. Alerts go to a recorder owned by the fixture, so a refused sort
 * can be checked by its message.
 */
#include "sort/sort.h"
#include "sort/sortKey.h"

#include "BWAlertService.h"
#include "ExternalTool.h"
#include "ListDocuments.h"
#include "ScopedEnvironment.h"
#include "TableDocuments.h"
#include "UndoEditTest.h"
#include "panes/display.h"
#include "tables/table.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <random>
#include <set>

namespace {

// Keys as the sort orders them, ascending.
QStringList OrderedByKey(const QStringList &texts, bool numerically)
{
    QStringList ordered = texts;
    // The arguments are swapped on purpose: a goes before b exactly when the pair b, a would be
    // out of order. Equal keys must yield false here, since std::sort requires a strict ordering.
    std::sort(ordered.begin(), ordered.end(), [&](const QString &a, const QString &b) {
        return SortKeysOutOfOrder(SortKeyFromText(b, false, numerically), SortKeyFromText(a, false, numerically),
                                  false);
    });
    return ordered;
}

TEST(SortKeyTest, NumbersCompareByValueAndTextAfterThem)
{
    const QStringList texts{u"10"_qs, u"9"_qs, u"-2"_qs, u"1.5"_qs, u"-1.25"_qs, u"-1.5"_qs, u"x"_qs};
    EXPECT_EQ(OrderedByKey(texts, true),
              (QStringList{u"-2"_qs, u"-1.5"_qs, u"-1.25"_qs, u"1.5"_qs, u"9"_qs, u"10"_qs, u"x"_qs}));
    // As text, the same keys compare character by character.
    EXPECT_EQ(OrderedByKey(texts, false).first(), u"-1.25"_qs);
}

// Most cases compare two keys instead of spelling one out, so the key format can change without
// touching the table. The last checks do pin it: a negative key is a minus and 30 digits without a
// point, 20 integer and 10 fraction, with each 9 stored as 0. A larger magnitude thus gives a
// smaller string.
TEST(SortKeyTest, WhatReadsAsANumber)
{
    const QChar point(u'.');
    struct Case {
        const char16_t *text;
        std::optional<const char16_t *> sameValueAs;  // none: not a number
    };
    const Case cases[] = {
        {u"(3)", u"-3"},
        {u"$1,200", u"1200"},
        {u"1.5.2", std::nullopt},
        {u"12 apples", std::nullopt},
        {u"--4", std::nullopt},
        {u"-", std::nullopt},
        {u"12345678901234567890", u"12345678901234567890.0"},
        {u"123456789012345678901", std::nullopt},  // a 21st integer digit
        {u"0.123456789012", u"0.1234567890"},       // fraction digits after the tenth count for nothing
    };
    for (const Case &c : cases) {
        const std::optional<QString> key = NumberSortKey(QString::fromUtf16(c.text), point);
        // Stops on a mismatch, because the comparison below dereferences sameValueAs whenever a
        // key was made.
        ASSERT_EQ(key.has_value(), c.sameValueAs.has_value()) << QString::fromUtf16(c.text).toStdString();
        if (key) {
            EXPECT_EQ(*key, NumberSortKey(QString::fromUtf16(*c.sameValueAs), point))
                << QString::fromUtf16(c.text).toStdString();
        }
    }
    // Twenty integer digits and ten fraction digits fit exactly: no value is cut.
    EXPECT_EQ(NumberSortKey(u"-99999999999999999999.9999999999"_qs, point),
              QString(u'-') + QString(30, u'0'));
    EXPECT_EQ(ZeroSortKey(), NumberSortKey(u"0"_qs, point));
}

TEST(SortKeyTest, TextKeysAreCleanedAndStopWordsGo)
{
    // Curly quotes vanish, the tab becomes a space, and blanks at both ends are trimmed.
    EXPECT_EQ(SortKeyFromText(u"  \u201CQuoted\u201D\tword  "_qs, false, false), u"Quoted word"_qs);
    EXPECT_EQ(QString::compare(SortKeyFromText(u"The Cat"_qs, true, false), SortKeyFromText(u"cat"_qs, true, false),
                               Qt::CaseInsensitive),
              0);
    // A stop word joined to other characters is a word of its own.
    EXPECT_EQ(SortKeyFromText(u"the-cat"_qs, true, false), u"the-cat"_qs);
    // Holds while kSortKeyLimit is at most 300; a higher limit needs a longer input here.
    EXPECT_EQ(SortKeyFromText(QString(300, u'a'), false, false).size(), kSortKeyLimit);
    // Shows that case is ignored: by code unit, "a" (97) would follow "A" (65) and the pair would
    // be out of order.
    EXPECT_FALSE(SortKeysOutOfOrder(u"abc"_qs, u"ABD"_qs, false));
    EXPECT_TRUE(SortKeysOutOfOrder(u"abc"_qs, u"ABD"_qs, true));
}

// Stands in for the shared alert service, keeping each message and answering 0 at once so that no
// test waits for a user.
class AlertRecorder : public BWAlertService
{
public:
    int32_t giveAlertMessage(const QString &message, const QString &, const QStringList &, bool *) override
    {
        alerts << message;
        return 0;
    }
    QStringList alerts;
};

class SortTest : public UndoEditTest
{
protected:
    void SetUp() override
    {
        UndoEditTest::SetUp();
        BWAlertService::setSharedService(&alerts);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the shared pointer is
        // cleared first.
        BWAlertService::setSharedService(nullptr);
        UndoEditTest::TearDown();
    }
    // Shows a document made elsewhere as MakeDocument does.
    void Adopt(LumaretDocPtr made)
    {
        document = std::move(made);
        // These fields belong to the document, so each adopted one needs them set again before
        // Sort can be given its pane.
        document->window = &window;
        document->bridgeContext = 1;
        Select(kBodyStart, kBodyStart);
    }
    std::u16string Text() const { return DocumentText(document.get()).substr(kBodyStart); }

    AlertRecorder alerts;
};

TEST_F(SortTest, TextDropsOnlyBareParagraphsAndUndoesInOneStep)
{
    MakeDocument(u"b\n\n*\na\n", {{3, kKnotCheckbox, kKinkSingle}});
    const DocumentState before = StateOf(document.get());
    ASSERT_TRUE(Sort(document.get(), CurrentPane(document.get()), kSortWholeDoc));
    // The blank paragraph goes; the one holding only a check box stays, sorted as "".
    const std::u16string body = Body();
    ASSERT_EQ(body.size(), 6U);
    // The check box character is checked by range, not by exact value; with an empty key its
    // paragraph comes before "a".
    EXPECT_LE(body[0], kKinkParaEnd);
    EXPECT_EQ(body.substr(1), u"\na\nb\n");
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
    const DocumentState after = StateOf(document.get());

    undoHost.manager.undo();
    EXPECT_TRUE(StateOf(document.get()) == before);
    // Nothing left to undo after a single step proves that the sort was recorded as one.
    EXPECT_FALSE(undoHost.manager.isUndoAvailable());
    undoHost.manager.redo();
    EXPECT_TRUE(StateOf(document.get()) == after);
}

TEST_F(SortTest, NumericSortOfParagraphs)
{
    MakeDocument(u"10\n9\n-2\n1.5\n-1.25\n-1.5\nx\n");
    ASSERT_TRUE(Sort(document.get(), CurrentPane(document.get()), kSortWholeDoc | kSortNumerically));
    EXPECT_EQ(Body(), u"-2\n-1.5\n-1.25\n1.5\n9\n10\nx\n");
    // Starts from the ascending result. Reversing moves the text line "x" to the front as well,
    // ahead of the numbers.
    ASSERT_TRUE(Sort(document.get(), CurrentPane(document.get()), kSortWholeDoc | kSortNumerically | kSortReverse));
    EXPECT_EQ(Body(), u"x\n10\n9\n1.5\n-1.25\n-1.5\n-2\n");
}

TEST_F(SortTest, RandomNumbersSortAsSortDashN)
{
    std::mt19937_64 random(28);
    std::set<QString> values;  // by number key: no two lines of equal value
    QStringList lines;
    while (lines.size() < 2000) {
        const auto digits = [&](int count, bool leadingNonZero) {
            QString text;
            for (int i = 0; i < count; ++i)
                text += QChar(u'0' + int(random() % 10));
            // Avoids leading zeros such as "07" but lets a lone "0" through.
            if (leadingNonZero && count > 1 && text[0] == u'0')
                text[0] = u'1';
            return text;
        };
        // At most 20 integer and 10 fraction digits, the most a number key holds exactly, so no
        // two different values share a key.
        QString line = digits(1 + int(random() % 20), true);
        if (const int fraction = int(random() % 11))
            line += u'.' + digits(fraction, false);
        // A minus needs a nonzero digit, which rules out "-0".
        if (random() % 2 && line.contains(QRegularExpression(u"[1-9]"_qs)))
            line.prepend(u'-');
        // "1.5" and "1.50" have one key, so the second is dropped: the two sorts might order such
        // ties differently.
        if (values.insert(*NumberSortKey(line, u'.')).second)
            lines << line;
    }
    MakeDocument((lines.join(u'\n') + u'\n').toStdU16String());
    ASSERT_TRUE(Sort(document.get(), CurrentPane(document.get()), kSortWholeDoc | kSortNumerically));

    ScopedEnvironment environment;
    // Makes the tool read "." as the decimal point whatever the machine's locale.
    environment.set("LC_ALL", u"C"_qs);
    const std::optional<QByteArray> sorted = RunTool(u"/usr/bin/sort"_qs, {u"-n"_qs}, (lines.join(u'\n') + u'\n').toUtf8());
    ASSERT_TRUE(sorted.has_value());
    EXPECT_EQ(QString::fromStdU16String(Body()), QString::fromUtf8(*sorted));
}

TEST_F(SortTest, ListItemsMoveWithTheirSubItems)
{
    Adopt(MakeListDocument({0, 1, 0, 1, 1}, InheritingList(false)).document);
    Select(kBodyStart + 2, kBodyStart + 2);
    ASSERT_TRUE(Sort(document.get(), CurrentPane(document.get()), kSortWholeDoc | kSortReverse));
    // Levels 0, 1, 0, 1, 1 make two groups: p0 with p1, and p2 with p3 and p4. Reversing swaps the
    // groups but keeps the sub-items in order; a flat sort would begin with p4. The 17 units are
    // the leading mark, five items of three units and the closing \1.
    EXPECT_EQ(Text().substr(0, 17), std::u16string(1, kKinkInLine) + u"p2\np3\np4\np0\np1\n\1");
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
}

TEST_F(SortTest, TitledTableSortedEntireKeepsItsTitleRow)
{
    for (const bool titled : {true, false}) {
        SCOPED_TRACE(titled ? "title row" : "no title row");
        int32_t tableOffset = 0;
        Adopt(TableBody()
                  .text(u"x\n")
                  .table({{u"Name", u"N"}, {u"b", u"2"}, {u"a", u"1"}}, &tableOffset)
                  .document(kDocNote));
        const int32_t tableCp = kBodyStart + tableOffset;
        TableProperties properties{};
        // Fetched first so that setting the properties back alters nothing but the title flag.
        FetchTable(document.get(), tableCp + 1, nullptr, nullptr, &properties);
        properties.titleRow = titled;
        SetTableProperties(document.get(), tableCp, properties);
        // Taken after the flag is set, so one undo must take back the sort and leave the flag
        // alone.
        const DocumentState before = StateOf(document.get());
        Select(tableCp + 3, tableCp + 3);
        ASSERT_TRUE(Sort(document.get(), CurrentPane(document.get()), kSortWholeDoc));
        EXPECT_EQ(TableOutline(document.get()),
                  titled ? "x/{[Name/|N/][a/|1/][b/|2/]}" : "x/{[a/|1/][b/|2/][Name/|N/]}");
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
        undoHost.manager.undo();
        EXPECT_TRUE(StateOf(document.get()) == before);
    }
}

TEST_F(SortTest, RowsWithAnEmptyKeyCellSinkEitherWay)
{
    struct Case {
        uint64_t options;
        const char *outline;
    };
    // An empty key is the smallest, so without the sink option its row leads an ascending sort.
    // With it, the row stays last in both directions.
    const Case cases[] = {
        {kSortWholeDoc | kSortEmptyCellsSink, "{[a/|1/][b/|2/][/|3/]}"},
        {kSortWholeDoc | kSortEmptyCellsSink | kSortReverse, "{[b/|2/][a/|1/][/|3/]}"},
        {kSortWholeDoc, "{[/|3/][a/|1/][b/|2/]}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.outline);
        int32_t tableOffset = 0;
        Adopt(TableBody().table({{u"b", u"2"}, {u"", u"3"}, {u"a", u"1"}}, &tableOffset).document(kDocNote));
        const int32_t tableCp = kBodyStart + tableOffset;
        TableProperties properties{};
        FetchTable(document.get(), tableCp + 1, nullptr, nullptr, &properties);
        // Without this flag cleared, the first row, "b", could be held in place as a title.
        properties.titleRow = 0;
        SetTableProperties(document.get(), tableCp, properties);
        Select(tableCp + 3, tableCp + 3);
        ASSERT_TRUE(Sort(document.get(), CurrentPane(document.get()), c.options));
        EXPECT_EQ(TableOutline(document.get()), c.outline);
    }
}

TEST_F(SortTest, OnlyTheSelectedParagraphsMove)
{
    MakeDocument(u"c\nb\nzz\na\ny\n");
    // From inside "b" to inside "a": the three whole paragraphs.
    Select(kBodyStart + 2, kBodyStart + 8);
    // Without kSortWholeDoc the selection sets the range: "c" stays first although "a" sorts
    // before it.
    ASSERT_TRUE(Sort(document.get(), CurrentPane(document.get()), 0));
    EXPECT_EQ(Body(), u"c\na\nb\nzz\ny\n");
}

TEST_F(SortTest, FewerThanTwoItemsChangeNothing)
{
    MakeDocument(u"only\n\n");
    const DocumentState before = StateOf(document.get());
    // The blank paragraph doesn't count as an item, which leaves one. Sort refuses before dropping
    // the blank, so the document and the undo stack stay as they were.
    EXPECT_FALSE(Sort(document.get(), CurrentPane(document.get()), kSortWholeDoc));
    EXPECT_TRUE(StateOf(document.get()) == before);
    EXPECT_EQ(alerts.alerts, QStringList{u"Nothing to sort."_qs});
    EXPECT_FALSE(undoHost.manager.isUndoAvailable());
}

} // namespace
