/*
 * Checks the replacement of text at its lowest level, together with what has to move with it:
 * pieces, runs, position tables and registered ranges. The random tests make each edit both in a
 * document and in a plain string and compare the two as they go; DocumentText starts at position
 * 0, so a position is also an index into that string. The other tests use fixed cases with worked
 * positions and read refusals from LogCapture, which gathers the assertion messages. Ranges are
 * half open.
 */
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "properties/PropertyTable.h"
#include "TestDocuments.h"
#include "document/textFetch.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "host/engineState.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "document/document.h"

#include <random>
#include <string>
#include <vector>

namespace {

// A document with a list holding a link, a check box and a table of one row,
// so that edits cut through every kind of position table.
LumaretDocPtr StructuredDocument()
{
    // The kinks take up positions of their own: a is at offset 0, the list start at 1 and b at 2.
    // DeletedKinksLeaveTheirTables cuts at fixed offsets of this text, so a change to the markup
    // means new numbers there.
    LumaretDocPtr document = DocumentFromMarkup(u"a[list]b[link]url|tx[/link]c\n[/list]d\n[checkbox]\n"
                                                u"[table][row]c|d[/row][/table]\nend\n");
    LumaretDoc *doc = document.get();
    PropertyRecord bold{};
    bold.props.charProps.bold = 1;
    for (int32_t offset : {2, 8, 20})
        SetCharRun(doc, kBodyStart + offset, bold);
    // Asking for the index after the position keeps the table in ascending order when the new
    // entry goes in.
    auto mark = [](BWArrayCP *table, int32_t offset, const void *data) {
        table->insertEntry(data, table->indexOfCpAfter(kBodyStart + offset), kBodyStart + offset);
    };
    // The data is passed as an untyped pointer, so the compiler can't check its width: 16 bits for
    // the proofing states, 32 for the two tables marked below.
    const uint16_t checked = 3;
    mark(doc->proofScanStates, 5, &checked);
    mark(doc->proofScanStates, 16, &checked);
    const uint32_t found = 4;
    MakeMarkTables(doc);
    mark(doc->findLocations, 8, &found);
    mark(doc->listLevelCache, 2, &found);
    return document;
}

// Gives at least the asked number of units and at most one more, since a surrogate pair may be
// added when one unit is wanted; callers must go by text.size(). Length 0 gives an empty text. The
// units 0 and 1 are left out, so random text never brings in a kink character.
std::u16string RandomText(std::mt19937 &random, int length)
{
    static const char16_t units[] = {u'a', u'b', u'Z', u' ', u'\t', u'\n', 0x000B, 0x000C, 0x2028, 0x00E9};
    std::u16string text;
    while (int(text.size()) < length) {
        if (random() % 8 == 0) {
            text += char16_t(0xD83D);  // a surrogate pair
            text += char16_t(0xDE00);
        } else {
            text += units[random() % std::size(units)];
        }
    }
    return text;
}

} // namespace

// The parameter is the chunk size and, in the tests, also the base of the random seed.
class ReplaceRangeDifferential : public EngineTest, public ::testing::WithParamInterface<uint32_t>
{
};

using ReplaceRangeTest = EngineTest;

// The text of a document follows a plain string through random edits, and every
// table stays consistent with it; with tiny chunks every edit splits pieces.
TEST_P(ReplaceRangeDifferential, TextAndTablesFollowRandomEdits)
{
    ChunkSize chunks(GetParam());
    LumaretDocPtr document = StructuredDocument();
    LumaretDoc *doc = document.get();
    std::u16string model = DocumentText(doc);
    // The seed is fixed and the numbers mt19937 yields are laid down by the C++ standard, so a
    // failing step comes up again at the same number.
    std::mt19937 random(GetParam());
    DocRange kept{doc, kBodyStart + 2, kBodyStart + 9};
    // The range is registered by address and rewritten by the edits, so the variable must stay
    // where it is until it is unregistered.
    RegisterRange(&kept, 0);
    for (int step = 0; step < 20000; ++step) {
        const int32_t userLength = doc->userLength;
        // The + 1 lets an edit start at userLength itself, where there is nothing to delete and
        // only an insertion is possible.
        const int32_t first = kBodyStart + int32_t(random() % uint32_t(userLength - kBodyStart + 1));
        const int32_t room = userLength - first;
        const int kind = int(random() % 3);  // insert, delete, replace
        // Above 400 units nothing is inserted until deletions have brought the text down again,
        // which keeps the full comparison after each of the 20000 steps affordable.
        const bool shrink = userLength > 400;
        // From 0 to 12 units, and never past userLength: with 5 units of room the remainder is
        // taken by 6, giving 0 to 5.
        const int32_t deleted = (kind == 0 || room == 0) ? 0 : int32_t(random() % uint32_t(std::min(room, 12) + 1));
        const int inserted = (kind == 1 || shrink) ? 0 : int(random() % 9);
        const std::u16string text = RandomText(random, inserted);
        DocRange range{doc, first, first + deleted};
        DocRange out = range;
        ASSERT_TRUE(ReplaceRangeSimple(range, &out, text.data(), int32_t(text.size()))) << step;
        model.replace(size_t(first), size_t(deleted), text);
        ASSERT_EQ(out.limitCp, first + int32_t(text.size()));
        ASSERT_EQ(DocumentText(doc), model) << step;
        ASSERT_TRUE(DocumentIsConsistent(doc)) << step;
        // Where the range ends up is not predicted here, only that it stays ordered and inside the
        // document; RegisteredRangesFollowEdits checks exact positions.
        ASSERT_TRUE(kept.lumaretDoc == doc && kept.firstCp >= 0 && kept.firstCp <= kept.limitCp
                    && kept.limitCp <= doc->documentLength)
            << step;
    }
    UnregisterRange(&kept);
}

// Copies share their text with the document they were made from: each keeps
// the text it had when made while the other types, deletes and changes units in
// place, whichever goes first (AddressSanitizer watches the shared chunks).
TEST_P(ReplaceRangeDifferential, CopiesKeepTheirTextWhileEitherSideEdits)
{
    ChunkSize chunks(GetParam());
    LumaretDocPtr document = StructuredDocument();
    std::mt19937 random(GetParam() + 7);
    struct Kept {
        LumaretDocPtr document;
        std::u16string text;
    };
    std::vector<Kept> copies;
    // Makes one random edit in a document and the same one in its string. A failed assertion in
    // here leaves only the lambda, and the comparison after the switch still runs.
    auto edit = [&random](LumaretDoc *doc, std::u16string &model) {
        const int32_t userLength = doc->userLength;
        const int32_t first = kBodyStart + int32_t(random() % uint32_t(userLength - kBodyStart + 1));
        // About one try in four changes a unit in place instead, if it is an a. This is the edit
        // that would show up in the other documents if a shared chunk were written to directly.
        if (random() % 4 == 0 && first < userLength && model[size_t(first)] == u'a') {
            StoreCharacterAtCp(doc, first, u'A');
            model[size_t(first)] = u'A';
            return;
        }
        const int32_t deleted = int32_t(random() % uint32_t(std::min(userLength - first, 3) + 1));
        const std::u16string text = RandomText(random, userLength > 300 ? 0 : int(random() % 6));
        DocRange range{doc, first, first + deleted};
        DocRange out = range;
        ASSERT_TRUE(ReplaceRangeSimple(range, &out, text.data(), int32_t(text.size())));
        model.replace(size_t(first), size_t(deleted), text);
    };
    std::u16string model = DocumentText(document.get());
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        switch (random() % 10) {
        case 0:
            copies.push_back({CloneDocument(document.get()), model});
            ASSERT_TRUE(copies.back().document);
            break;
        case 1:
            if (!copies.empty()) {
                Kept &copy = copies[random() % copies.size()];
                edit(copy.document.get(), copy.text);
            }
            break;
        case 2:
            if (copies.size() > 4)
                copies.erase(copies.begin() + std::ptrdiff_t(random() % copies.size()));
            break;
        case 3:
            if (!copies.empty()) {  // the document goes first; its newest copy takes its place
                // The assignment destroys the old document while copies made from it may live on,
                // so their text must not depend on it. The entry is popped last because the model
                // is still read from it.
                document = std::move(copies.back().document);
                model = copies.back().text;
                copies.pop_back();
            }
            break;
        default:
            edit(document.get(), model);
        }
        ASSERT_EQ(DocumentText(document.get()), model);
        for (const Kept &copy : copies)
            ASSERT_EQ(DocumentText(copy.document.get()), copy.text);
    }
}

// An edit that adds or removes a paragraph mark lays out again from the start
// of its paragraph, however many pieces of text lie between.
TEST_P(ReplaceRangeDifferential, ParagraphEditsRelayFromTheParagraphStart)
{
    ChunkSize chunks(GetParam());
    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    LumaretDoc *doc = document.get();
    std::u16string model = DocumentText(doc);
    std::mt19937 random(GetParam());
    // Units typed at scattered places leave the text in many pieces.
    for (int step = 0; step < 300; ++step) {
        // Taken modulo the length without + 1, so a unit always goes in before the last one and
        // the body keeps its final paragraph mark.
        const int32_t at = kBodyStart + int32_t(random() % uint32_t(doc->userLength - kBodyStart));
        const char16_t unit = random() % 9 == 0 ? u'\n' : u'a';
        ASSERT_TRUE(ReplaceRangeSimple({doc, at, at}, nullptr, &unit, 1));
        model.insert(size_t(at), 1, unit);
    }
    ASSERT_EQ(DocumentText(doc), model);
    // The check below means little unless the text is really scattered, so the number of pieces is
    // made sure of first.
    ASSERT_GT(doc->pieces->count(), 30u);
    for (int32_t cp = 1; cp < doc->userLength; ++cp) {
        // Walks back in the string until the unit before ends a paragraph. In "aa\na" position 3
        // is itself a start, as the unit at 2 is the mark, while position 2 goes back to 0.
        int32_t start = cp;
        while (start > 0 && !EndsParagraph(model[size_t(start - 1)]))
            --start;
        EXPECT_EQ(RelayChange({doc, cp, cp + 1}, true).relayFirstCp, start) << cp;
    }
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, ReplaceRangeDifferential, ::testing::Values(4096u, 1u, 3u));

// The position userLength - 1 lies just before the body's own paragraph mark. The first letter may
// add pieces, so they are counted after it; the four that follow directly behind must add none.
TEST_F(ReplaceRangeTest, TypingOnExtendsThePieceOfTheLastInsertion)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    LumaretDoc *doc = document.get();
    const int32_t end = doc->userLength - 1;
    ASSERT_TRUE(ReplaceRangeSimple({doc, end, end}, nullptr, u"h", 1));
    const uint64_t pieces = doc->pieces->count();
    for (int32_t i = 1; i < 5; ++i)
        ASSERT_TRUE(ReplaceRangeSimple({doc, end + i, end + i}, nullptr, &u"ello"[i - 1], 1));
    EXPECT_EQ(doc->pieces->count(), pieces);
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"abchello\n\n");
}

// Technical text keeps its quotes straight, whether typed, pasted or copied
// from another document, in the newest chunk's tail or in a new chunk.
TEST_F(ReplaceRangeTest, ADocumentThatSuppressesSmartQuotesStoresThemStraight)
{
    const std::u16string curly = u"\u2018a\u2019 \u201Cb\u201D";
    // The filler separates two sets of quotes, so that those stored after the text has gone on
    // into another chunk are tested as well.
    const std::u16string longCurly = curly + std::u16string(5000, u'x') + curly;
    LumaretDocPtr other = DocumentWithBody(curly + u"\n", {});
    const DocRange copied{other.get(), kBodyStart, kBodyStart + int32_t(curly.size())};
    struct Case
    {
        const char *what;
        bool suppress;
        std::u16string text;  // empty: the range copied from the other document
        std::u16string stored;
    };
    const Case cases[] = {
        {"text", true, curly, u"'a' \"b\""},
        {"text passing the chunk", true, longCurly, u"'a' \"b\"" + std::u16string(5000, u'x') + u"'a' \"b\""},
        {"a copy", true, std::u16string(), u"'a' \"b\""},
        {"quotes allowed", false, curly, curly},
        {"a copy, quotes allowed", false, std::u16string(), curly},
    };
    for (const Case &c : cases) {
        LumaretDocPtr document = DocumentWithBody(u"\n", {});
        LumaretDoc *doc = document.get();
        doc->docProps.suppressSmartQuotes = c.suppress;
        DocRange range{doc, kBodyStart, kBodyStart};
        // The new text comes either from a range of another document or from a pointer and length,
        // with the other source null.
        const bool replaced = c.text.empty()
                                  ? ReplaceRangeCore(&range, CurrentPane(doc), &copied, nullptr, 0, false)
                                  : ReplaceRangeCore(&range, CurrentPane(doc), nullptr, c.text.data(),
                                                     int32_t(c.text.size()), false);
        ASSERT_TRUE(replaced) << c.what;
        EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart), c.stored.size()), c.stored) << c.what;
    }
    // Straightening must happen in the copy alone; the source keeps its curly quotes even though
    // its text was copied from.
    EXPECT_EQ(DocumentText(other.get()).substr(size_t(kBodyStart), curly.size()), curly);
}

// Each refusal returns false, logs exactly one message and leaves text and tables as they were. An
// empty range at documentLength is refused too: insertion has to come before the end of the
// document.
TEST_F(ReplaceRangeTest, RefusedEditsChangeNothing)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    LumaretDoc *doc = document.get();
    const std::u16string before = DocumentText(doc);
    const int32_t length = doc->documentLength;
    struct Case
    {
        int32_t first;
        int32_t limit;
        const char *assertion;
    };
    const Case cases[] = {{0, 1, "Replacing at start of doc"},
                          {length, length, "Attempt to edit past EOD"},
                          {kBodyStart, length + 1, "Attempt to edit past EOD"},
                          {kBodyStart + 2, kBodyStart + 1, "Not a valid range"}};
    for (const Case &c : cases) {
        LogCapture capture;
        EXPECT_FALSE(ReplaceRangeSimple({doc, c.first, c.limit}, nullptr, u"x", 1)) << c.first;
        EXPECT_EQ(capture.assertions(), QStringList(QString::fromLatin1(c.assertion))) << c.first;
        EXPECT_EQ(DocumentText(doc), before);
        EXPECT_TRUE(DocumentIsConsistent(doc));
    }
    // With g_forceEdit set, position 0 can be edited after all, and the x goes in ahead of
    // everything else.
    g_forceEdit = true;
    EXPECT_TRUE(ReplaceRangeSimple({doc, 0, 0}, nullptr, u"x", 1));
    EXPECT_EQ(DocumentText(doc), u"x" + before);
}

// Two more units at the limit are refused and maxCpExceeded is set on the document. The text is
// compared after the block, once the AtLengthLimit object is gone.
TEST_F(ReplaceRangeTest, NoDocumentGrowsPastTheLimit)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    LumaretDoc *doc = document.get();
    {
        AtLengthLimit full(doc);
        EXPECT_FALSE(ReplaceRangeSimple({doc, kBodyStart, kBodyStart}, nullptr, u"xy", 2));
        EXPECT_TRUE(doc->maxCpExceeded);
    }
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"abc\n\n");
}

TEST_F(ReplaceRangeTest, RegisteredRangesFollowEdits)
{
    // An edit of [10, 20) by 3 units.
    const DocRange edit{nullptr, 10, 20};
    struct Case
    {
        DocRange range;
        uint32_t flags;
        int32_t first;
        int32_t limit;
    };
    // Ends behind the edit move by -7, the 3 new units less the 10 old; ends inside it fall back
    // to its start, so 5..12 becomes 5..10 and 15..25 becomes 10..18. A start exactly at the
    // edit's limit, 20, goes to 10 and takes in the new text, unless kRegisterPush moves it behind
    // that text, to 13.
    const Case cases[] = {
        {{nullptr, 5, 12}, 0, 5, 10},
        {{nullptr, 15, 25}, 0, 10, 18},
        {{nullptr, 20, 30}, 0, 10, 23},
        {{nullptr, 20, 30}, kRegisterPush, 13, 23},
        {{nullptr, 20, 20}, kRegisterPush | kRegisterCollapsed, 13, 13},
        {{nullptr, 2, 8}, 0, 2, 8},
        {{nullptr, 12, 12}, kRegisterCollapsed, 10, 10},
    };
    for (const Case &c : cases) {
        DocRange range = c.range;
        AdjustRange(&range, edit, -7, c.flags);
        EXPECT_EQ(range.firstCp, c.first) << c.range.firstCp << " flags " << c.flags;
        EXPECT_EQ(range.limitCp, c.limit) << c.range.firstCp << " flags " << c.flags;
    }
}

// Three units go in at offset 2. The plain empty range grows to cover them, 2 to 5, while the
// pushed one stays empty and moves to 5.
TEST_F(ReplaceRangeTest, AnInsertionPointSpansOrPrecedesNewText)
{
    LumaretDocPtr document = DocumentWithBody(u"abcdef\n", {});
    LumaretDoc *doc = document.get();
    const int32_t at = kBodyStart + 2;
    DocRange plain{doc, at, at};
    DocRange pushed{doc, at, at};
    DocRange dropped{doc, at, at + 1};
    RegisterRange(&plain, 0);
    RegisterRange(&pushed, kRegisterPush);
    RegisterRange(&dropped, kRegisterDropOnEdit);
    ASSERT_TRUE(ReplaceRangeSimple({doc, at, at}, nullptr, u"xyz", 3));
    EXPECT_EQ(plain.firstCp, at);
    EXPECT_EQ(plain.limitCp, at + 3);
    EXPECT_EQ(pushed.firstCp, at + 3);
    EXPECT_EQ(pushed.limitCp, at + 3);
    // A range registered with kRegisterDropOnEdit is not moved: its document pointer is cleared,
    // which is how its owner learns that it is no longer valid.
    EXPECT_EQ(dropped.lumaretDoc, nullptr);
    for (DocRange *range : {&plain, &pushed, &dropped})
        UnregisterRange(range);
    EXPECT_FALSE(IsRangeRegistered(&plain));
}

// Every registered range keeps following edits, however many there are.
TEST_F(ReplaceRangeTest, ManyRegisteredRangesAllFollowEdits)
{
    LumaretDocPtr document = DocumentWithBody(u"abcdef\n", {});
    LumaretDoc *doc = document.get();
    // The vector gets its full size at once, since growing it later would move ranges whose
    // addresses are registered.
    std::vector<DocRange> ranges(12, DocRange{doc, kBodyStart + 4, kBodyStart + 5});
    LogCapture capture;
    for (DocRange &range : ranges)
        RegisterRange(&range, 0);
    ASSERT_TRUE(ReplaceRangeSimple({doc, kBodyStart, kBodyStart}, nullptr, u"12", 2));
    for (DocRange &range : ranges) {
        EXPECT_EQ(range.firstCp, kBodyStart + 6);
        UnregisterRange(&range);
    }
    EXPECT_EQ(capture.assertions(), QStringList());
    // The range was already taken out in the loop, so this second call is expected to log its one
    // message.
    UnregisterRange(&ranges[0]);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Range is not registered")));
}

TEST_F(ReplaceRangeTest, RunsFollowEdits)
{
    LumaretDocPtr document = DocumentWithBody(u"aaaabbbbcccc\n", {});
    LumaretDoc *doc = document.get();
    PropertyRecord bold{};
    bold.props.charProps.bold = 1;
    PropertyRecord italic{};
    italic.props.charProps.italic = 1;
    SetCharRun(doc, kBodyStart + 4, bold);
    SetCharRun(doc, kBodyStart + 8, italic);
    const std::vector<int32_t> before = TableCps(doc->charRuns);
    struct Case
    {
        int32_t first;
        int32_t limit;
        int32_t length;
        std::vector<int32_t> runStarts;  // from the body's start
    };
    // The runs start at 4 and 8 before each edit. Deleting 2 to 6 removes four units: the start at
    // 4 falls inside and goes to 2, the one at 8 moves to 4.
    const Case cases[] = {
        {6, 6, 2, {4, 10}},    // inside a run: extends it
        {4, 4, 2, {4, 10}},    // at a run's start: belongs to that run
        {2, 6, 0, {2, 4}},     // across a run start: the run starts at the edit
        {4, 8, 0, {4}},        // a whole run goes
        {4, 8, 1, {5}},        // a whole run replaced: the new text joins the run before
    };
    for (const Case &c : cases) {
        LumaretDocPtr copy = DocumentWithBody(u"aaaabbbbcccc\n", {});
        SetCharRun(copy.get(), kBodyStart + 4, bold);
        SetCharRun(copy.get(), kBodyStart + 8, italic);
        ASSERT_TRUE(ReplaceRangeSimple({copy.get(), kBodyStart + c.first, kBodyStart + c.limit}, nullptr,
                                       u"xx", c.length));
        // A run table opens with an entry at position 0 and closes with one at documentLength, so
        // both are added around the starts given in the case.
        std::vector<int32_t> expected{0};
        for (int32_t start : c.runStarts)
            expected.push_back(kBodyStart + start);
        expected.push_back(copy->documentLength);
        EXPECT_EQ(TableCps(copy->charRuns), expected) << c.first << ".." << c.limit;
        EXPECT_TRUE(DocumentIsConsistent(copy.get()));
    }
    EXPECT_EQ(TableCps(doc->charRuns), before);
}

TEST_F(ReplaceRangeTest, DeletedKinksLeaveTheirTables)
{
    LumaretDocPtr document = StructuredDocument();
    LumaretDoc *doc = document.get();
    EditChange told;
    // From inside the list to inside the table: the list end and the table start go.
    ASSERT_TRUE(ReplaceRangeSimple({doc, kBodyStart + 12, kBodyStart + 19}, nullptr, nullptr, 0, &told));
    EXPECT_TRUE(DocumentIsConsistent(doc));
    EXPECT_EQ(TableCps(doc->tableKnots), std::vector<int32_t>{doc->documentLength});
    EXPECT_EQ(TableCps(doc->listKnots), (std::vector<int32_t>{kBodyStart + 1, doc->documentLength}));
    EXPECT_EQ(told.deletedTables, kDeletedTables | kDeletedMarks);  // a proofing state went too
}

// The fifth call logs the warning but still counts, so it takes five calls to UndeferDisplay
// before the display is no longer deferred.
TEST_F(ReplaceRangeTest, DeferralNestsAndWarnsPastFourLevels)
{
    LogCapture capture;
    for (int i = 0; i < 5; ++i)
        DeferDisplay();
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Too many defers")));
    for (int i = 0; i < 4; ++i)
        UndeferDisplay(2);
    EXPECT_TRUE(IsDisplayDeferred());
    UndeferDisplay(2);
    EXPECT_FALSE(IsDisplayDeferred());
    UndeferDisplay(2);  // not deferred: nothing
    EXPECT_EQ(capture.assertions().size(), 1);
}

// One run becomes three: up to 2, from 2 to 5, and from 5 on. The return value is the index of the
// middle run, which gets the value 9, and limitIndex that of the run after it, which goes on with
// the value the text had before.
TEST_F(ReplaceRangeTest, SplittingRunsMakesBoundariesAtBothEnds)
{
    LumaretDocPtr document = DocumentWithBody(u"abcdefgh\n", {});
    LumaretDoc *doc = document.get();
    uint64_t limitIndex = 0;
    const int64_t first = SplitRuns({doc, kBodyStart + 2, kBodyStart + 5}, nullptr, 0, &limitIndex, 9);
    ASSERT_GE(first, 0);
    EXPECT_EQ(TableCps(doc->charRuns), (std::vector<int32_t>{0, kBodyStart + 2, kBodyStart + 5, doc->documentLength}));
    EXPECT_EQ(limitIndex, uint64_t(first) + 1);
    EXPECT_EQ(doc->charRuns->valueAt<uint32_t>(uint64_t(first)), 9u);
    EXPECT_EQ(doc->charRuns->valueAt<uint32_t>(limitIndex), doc->charRuns->valueAt<uint32_t>(0));
    LogCapture capture;
    // An empty range has nothing to split, and the third argument must be a known kind of
    // property; both failures return -1.
    EXPECT_EQ(SplitRuns({doc, kBodyStart, kBodyStart}, nullptr, 0, nullptr, 9), -1);
    EXPECT_EQ(SplitRuns({doc, kBodyStart, kBodyStart + 1}, nullptr, 2, nullptr, 9), -1);
    EXPECT_EQ(capture.assertions(), (QStringList{QStringLiteral("Not a valid range"), QStringLiteral("Bad propType")}));
}

// Unlike InsertTextOverSel, which turns the unit 1 into a space, this call stores what it is
// given. Two units are replaced by three from offset 1, so the range returned ends at 4.
TEST_F(ReplaceRangeTest, ReplaceRangeSimpleWithStringKeepsEveryUnit)
{
    LumaretDocPtr document = DocumentWithBody(u"abcd\n", {});
    LumaretDoc *doc = document.get();
    DocRange out{};
    const QString text = QString::fromUtf16(u"x\u0001y");
    ASSERT_TRUE(ReplaceRangeSimpleWithString({doc, kBodyStart + 1, kBodyStart + 3}, &out, text));
    EXPECT_EQ(out.limitCp, kBodyStart + 4);
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"ax\u0001yd\n\n");
}

namespace {

// A run holds only an index into the document's properties, so the record takes two lookups. The
// run index is held to the last entry, so a position at the end doesn't read past the table; the
// table must not be empty.
PropertyRecord RunRecordAt(LumaretDoc *doc, int32_t cp)
{
    BWArrayCP *runs = doc->charRuns;
    PropertyRecord record;
    doc->properties->getEntry(&record, runs->valueAt<uint32_t>(std::min(runs->indexOfCp(cp), runs->count() - 1)));
    return record;
}

} // namespace

// The range from 1 to 5 starts and ends inside plain runs and covers the big one at 2 to 4 whole.
// The units at 0 and 5, just outside it, must stay as they were.
TEST_F(ReplaceRangeTest, ApplyPropsToRangeGivesOneRunOrKeepsEachRunsFont)
{
    for (bool keepFonts : {false, true}) {
        LumaretDocPtr document = DocumentWithBody(u"abcdef\n", {});
        LumaretDoc *doc = document.get();
        PropertyRecord big{};
        big.props.charProps.quarto = 96;
        big.props.charProps.fontIndex = 3;
        SetCharRun(doc, kBodyStart + 2, big);
        PropertyRecord plain{};
        SetCharRun(doc, kBodyStart + 4, plain);

        PropertyRecord italic{};
        italic.props.charProps.italic = 1;
        // With this value as the font, each run keeps its own font and quarto, so 3 and 96 survive
        // at offset 2. Without it the record replaces them with its own zeros.
        if (keepFonts)
            italic.props.charProps.fontIndex = kKeepRunFont;
        DocRange range{doc, kBodyStart + 1, kBodyStart + 5};
        ASSERT_TRUE(ApplyPropsToRange(&range, CurrentPane(range.lumaretDoc), italic));
        ASSERT_TRUE(DocumentIsConsistent(doc));
        for (int32_t offset = 1; offset < 5; ++offset)
            EXPECT_EQ(RunRecordAt(doc, kBodyStart + offset).props.charProps.italic, 1) << offset;
        EXPECT_EQ(RunRecordAt(doc, kBodyStart).props.charProps.italic, 0);
        EXPECT_EQ(RunRecordAt(doc, kBodyStart + 5).props.charProps.italic, 0);
        const CharProperties within = RunRecordAt(doc, kBodyStart + 2).props.charProps;
        EXPECT_EQ(within.quarto, keepFonts ? 96 : 0);
        EXPECT_EQ(within.fontIndex, keepFonts ? 3 : 0);
        if (!keepFonts) {
            // Offsets 1 and 4 were in different runs before; sharing an index shows that the range
            // is now a single run.
            EXPECT_EQ(doc->charRuns->indexOfCp(kBodyStart + 1), doc->charRuns->indexOfCp(kBodyStart + 4));
        }
    }
}

// ApplyPropsToRange takes character and paragraph records, as the other tests use it; a chapter
// record is refused with false and a message.
TEST_F(ReplaceRangeTest, ApplyPropsToRangeRefusesOtherRecordKinds)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    LogCapture capture;
    PropertyRecord chapter{};
    chapter.propType = kPropChapter;
    DocRange range{document.get(), kBodyStart, kBodyStart + 1};
    EXPECT_FALSE(ApplyPropsToRange(&range, CurrentPane(range.lumaretDoc), chapter));
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Bad propType")});
}
