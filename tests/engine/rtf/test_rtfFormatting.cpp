/*
 * Tests the execution of single RTF words, mostly without parsing any RTF. RunCases takes a table:
 * for each case it sets up a fresh reading state, looks up the word, hands it to the executor for
 * one kind of record (character, paragraph, border, document, chapter or frame) and compares the
 * whole record with the expected one. Words that work together through the state, such as those
 * for tabs and columns, are run in sequence on one state instead. The last test reads complete
 * small documents, since its outcome depends on how the words are written in the text.
 */
#include "EngineTest.h"
#include "RtfDocuments.h"
#include "TestDocuments.h"

#include "document/document.h"
#include "rtf/rtfFormatting.h"
#include "rtf/rtfKeys.h"

#include <cstring>
#include <string>

namespace RtfFormattingTests {

namespace {

using RtfFormattingTest = EngineTest;

// What a case sets in the reading state before its word.
enum class Setup {
    kNone,
    kTwoColors,     // a colour table of two entries: black and 50 percent grey
    kOwnRtf,        // written by this engine
    kSystemRtf,     // written by the system's text reader
    kSystemNarrow,  // the system's, read for a text width of 4 inches
};

// Runs after RunCases has put in the default text width, so that kSystemNarrow can replace it.
void Prepare(RtfParseState &state, Setup setup)
{
    switch (setup) {
    case Setup::kTwoColors:
        // Colour words count from 0 here: cf 1 gives the grey, and any number from 2 up lies past
        // the table and shows the fallback colours.
        state.colors = {kBlackKolor, Kolor(128, 128, 128, 100)};
        break;
    case Setup::kOwnRtf:
        state.origin = RtfOrigin::kLumaret;
        break;
    case Setup::kSystemRtf:
        state.origin = RtfOrigin::kSystem;
        break;
    case Setup::kSystemNarrow:
        state.origin = RtfOrigin::kSystem;
        // 4 inches of 914400 EMU.
        state.textWidth = 3657600;
        break;
    case Setup::kNone:
        break;
    }
}

void SetWord(RtfParseState &state, const char *word, int32_t parameter)
{
    // Widened character by character, which is right for RTF words as they are plain ASCII.
    const std::string text(word);
    state.keyRow = _KeywordFromText(std::u16string(text.begin(), text.end()));
    // Row 0 means the word is not in the key table. Failing on it keeps a misspelled word from
    // passing as one that changes nothing.
    ASSERT_NE(state.keyRow, 0u) << word;
    state.parameter = parameter;
}

// Compares every byte, so a word that also touches a field its case does not mention fails.
// Padding counts too, which is why callers start both records from zeroed memory.
template <typename Record>
bool SameBytes(const Record &a, const Record &b)
{
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// One row of a table: before builds the starting record from zeros, and after is applied to a copy
// of it, so it names just the differences. Zero in both places says the word is accepted and
// changes nothing. Both are plain function pointers, so a lambda used here cannot capture.
template <typename Record>
struct Case
{
    const char *word;
    int32_t parameter;
    void (*before)(Record &);  // from a zeroed record
    void (*after)(Record &);   // what the word changes in the record before
    Setup setup = Setup::kNone;
};

// Runs each case on a fresh state; execute calls the executor under test.
template <typename Record, typename Execute>
void RunCases(std::initializer_list<Case<Record>> cases, Execute execute)
{
    // One document serves all the cases of a call, while the state is new for each. What an
    // executor writes into the document itself therefore lasts into the next case.
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    for (const Case<Record> &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.parameter));
        RtfParseState state;
        state.document = document.get();
        // 6.5 inches, the width at which a right indent in the system's RTF needs no correction.
        state.textWidth = 5943600;
        Prepare(state, c.setup);
        Record record{};
        c.before(record);
        // Copied before the word runs, so that the expected record rests on the starting values
        // alone.
        Record expected = record;
        c.after(expected);
        SetWord(state, c.word, c.parameter);
        // The executor has to return true even for a word that leaves the record as it was.
        EXPECT_TRUE(execute(state, &record));
        EXPECT_TRUE(SameBytes(record, expected));
    }
}

// Does nothing to the record: as before it leaves the zeroed start, as after it expects no change.
template <typename Record>
void Zero(Record &)
{
}

} // namespace

// Colour numbers past the table fall back to standard colours: with two entries, cf 3 is green and
// cf 9 black. Numbers without a standard colour give black for text but white for cb. For the two
// character shading words, 7 gives no colour at all. The word green names its colour itself and
// ignores its parameter. Underline words reduce to the few kinds the record knows, so ululdbwave
// becomes the same 3 as a double line.
TEST_F(RtfFormattingTest, CharacterWords)
{
    using R = CharProperties;
    // Sizes come in half points and are kept in quarter points: fs 21 gives 42, and fs 100000
    // stops at 32767, the largest int16_t. Shifts become EMU at 12700 a point, so up 4 is two
    // points, -25400, and the largest parameter saturates instead of wrapping. Each step of sub or
    // super is 38100, hence super 3 is -114300. These two also set relativeSize, but not in the
    // system's RTF, and sub does nothing in our own. expnd 4 and expndtw 20 both mean one point.
    RunCases<R>(
        {
            {"b", 1, Zero, [](R &r) { r.bold = 1; }},
            {"b", 0, [](R &r) { r.bold = 1; }, [](R &r) { r.bold = 0; }},
            {"obliqueness", 5, Zero, [](R &r) { r.italic = 1; }},
            {"strike", 3, Zero, [](R &r) { r.strikeThrough = 3; }},
            {"deleted", 0, Zero, [](R &r) { r.hidden = 1; }},
            {"scaps", 0, Zero, [](R &r) { r.capStyle = 3; }},
            {"lumrnocap", 0, [](R &r) { r.capStyle = 1; }, [](R &r) { r.capStyle = 0; }},
            {"ul", 1, Zero, [](R &r) { r.underline = 1; }},
            {"ul", 0, [](R &r) { r.underline = 3; }, [](R &r) { r.underline = 0; }},
            {"ulnone", 0, [](R &r) { r.underline = 3; }, [](R &r) { r.underline = 0; }},
            {"ululdbwave", 1, Zero, [](R &r) { r.underline = 3; }},
            {"ulthdashdd", 1, Zero, [](R &r) { r.underline = 5; }},
            {"ulthd", 1, Zero, [](R &r) { r.underline = 6; }},
            {"fs", 21, Zero, [](R &r) { r.quarto = 42; }},
            {"fs", 100000, Zero, [](R &r) { r.quarto = 32767; }},
            {"cf", 1, Zero, [](R &r) { r.textKolor = Kolor(128, 128, 128, 100); }, Setup::kTwoColors},
            {"cf", 3, Zero, [](R &r) { r.textKolor = Kolor(0, 255, 0, 100); }, Setup::kTwoColors},
            {"cf", 9, Zero, [](R &r) { r.textKolor = kBlackKolor; }, Setup::kTwoColors},
            {"cf", -1, Zero, [](R &r) { r.textKolor = kBlackKolor; }},
            {"cb", 9, Zero, [](R &r) { r.backgroundKolor = kWhiteKolor; }},
            {"highlight", 6, Zero, [](R &r) { r.backgroundKolor = Kolor(255, 255, 0, 100); }},
            {"chcfpat", 7, Zero, [](R &r) { r.backgroundKolor = kNoKolor; }},
            {"chcfpat", 5, Zero, [](R &r) { r.backgroundKolor = Kolor(255, 0, 0, 100); }},
            {"chcbpat", 6, Zero, [](R &r) { r.backgroundKolor = Kolor(255, 255, 0, 100); }},
            {"chcbpat", 7, [](R &r) { r.backgroundKolor = kBlackKolor; }, [](R &r) { r.backgroundKolor = kNoKolor; }},
            {"green", 17, Zero, [](R &r) { r.textKolor = Kolor(0, 255, 0, 100); }},
            {"dn", 4, Zero, [](R &r) { r.subscript = 25400; }},
            {"up", 4, Zero, [](R &r) { r.subscript = -25400; }},
            {"up", 2147483647, Zero, [](R &r) { r.subscript = -2147483647 - 1; }},
            {"sub", 1, Zero, [](R &r) { r.subscript = 38100, r.relativeSize = -1; }},
            {"super", 3, Zero, [](R &r) { r.subscript = -114300, r.relativeSize = -1; }},
            {"sub", 1, Zero, [](R &r) { r.subscript = 38100; }, Setup::kSystemRtf},
            {"sub", 1, Zero, Zero, Setup::kOwnRtf},
            {"nosupersub", 1, [](R &r) { r.subscript = 38100; }, [](R &r) { r.subscript = 0; }},
            {"expnd", 4, Zero, [](R &r) { r.expand = 12700; }},
            {"expndtw", 20, Zero, [](R &r) { r.expand = 12700; }},
            {"lumrrelsize", -2, Zero, [](R &r) { r.relativeSize = -2; }},
            {"plain", 0,
             [](R &r) { r.bold = r.italic = 1, r.underline = 2, r.quarto = 20, r.styleIndex = 3, r.expand = 7; },
             [](R &r) { r = R{}, r.quarto = 48, r.textKolor = kBlackKolor, r.backgroundKolor = kNoKolor; }},
            // Not declared in the (empty) font table.
            {"f", 4, [](R &r) { r.fontIndex = 9; }, [](R &r) { r.fontIndex = 0; }},
            {"chshdng", 5, Zero, Zero},
            {"v", 1, Zero, Zero},
        },
        [](RtfParseState &state, R *record) { return _ExecuteCharKeyword(state, record); });
}

// Lengths turn from twips to EMU at 635 each, so li 720 is 457200. Left and right indents stop at
// 0, while the first line may be negative. In the system's RTF the right indent is reduced by what
// the text width lacks of 6.5 inches: at 4 inches that is 2286000, so ri 5000 gives 3175000 -
// 2286000 = 889000, and ri 1440 would fall below zero and gives 0.
TEST_F(RtfFormattingTest, ParagraphWords)
{
    using R = ParaProperties;
    // slmult works on the height an earlier sl left behind, so the order of the two matters. With
    // 1 the height becomes a multiple of a 240 twip line: 304800 is two lines of 152400, stored as
    // 2 * 12700 = 25400, and the forced height is cleared. With 0 it stays forced. Tabs are kept
    // sorted by position, and tb records its kind as 4 in the top three bits.
    RunCases<R>(
        {
            {"qc", 0, Zero, [](R &r) { r.horzAlign = 1; }},
            {"qr", 0, Zero, [](R &r) { r.horzAlign = 3; }},
            {"fi", -360, Zero, [](R &r) { r.firstIndent = -228600; }},
            {"li", 720, Zero, [](R &r) { r.leftIndent = 457200; }},
            {"li", -720, [](R &r) { r.leftIndent = 5; }, [](R &r) { r.leftIndent = 0; }},
            {"ri", -10, Zero, Zero},
            {"ri", 1440, Zero, [](R &r) { r.rightIndent = 914400; }},
            {"ri", 1440, Zero, [](R &r) { r.rightIndent = 914400; }, Setup::kSystemRtf},
            // The system's RTF measures from a text width of 6.5 inches.
            {"ri", 1440, Zero, [](R &r) { r.rightIndent = 0; }, Setup::kSystemNarrow},
            {"ri", 5000, Zero, [](R &r) { r.rightIndent = 889000; }, Setup::kSystemNarrow},
            {"sb", 240, Zero, [](R &r) { r.spaceBefore = 152400; }},
            {"sa", 1, Zero, [](R &r) { r.spaceAfter = 635; }},
            {"sl", -480, Zero, [](R &r) { r.forcedHeight = -304800; }},
            {"slmult", 1, [](R &r) { r.forcedHeight = 304800; }, [](R &r) { r.scaledHeight = 25400, r.forcedHeight = 0; }},
            {"slmult", 0, [](R &r) { r.forcedHeight = 304800; }, Zero},
            {"dropcapli", 3, Zero, [](R &r) { r.dropCapLineCount = 3; }},
            {"pagebb", 1, Zero, [](R &r) { r.topOfPage = 1; }},
            {"keep", 1, Zero, [](R &r) { r.keepLinesTogether = 1; }},
            {"keepn", 1, Zero, [](R &r) { r.keepWithNext = 1; }},
            {"lumrchecked", 1, Zero, [](R &r) { r.checkboxOn = 1; }},
            {"noproof", 0, Zero, [](R &r) { r.noSpellCheck = 1; }},
            // A tab goes in by its position; a position present already is not added again.
            {"tx", 720, [](R &r) { r.tabCount = 2, r.tabs[0] = 100, r.tabs[1] = 1000000; },
             [](R &r) { r.tabCount = 3, r.tabs[1] = 457200, r.tabs[2] = 1000000; }},
            {"tx", 720, [](R &r) { r.tabCount = 1, r.tabs[0] = 457200; }, Zero},
            {"tb", 720, Zero, [](R &r) { r.tabCount = 1, r.tabs[0] = 457200u | 4u << 29; }},
            {"pard", 0,
             [](R &r) { r.horzAlign = 2, r.leftIndent = 9, r.tabCount = 1, r.tabs[0] = 5, r.styleIndex = 4; },
             [](R &r) {
                 // pard also drops the style and the tabs. The border colours are the exception to
                 // the zeroed record: they go back to a black line with no inner or background
                 // colour.
                 r = R{};
                 r.borderInfo.lineKolor = kBlackKolor;
                 r.borderInfo.innerKolor = r.borderInfo.backgroundKolor = kNoKolor;
             }},
            {"lumrfirstline", 1, Zero, Zero},
        },
        [](RtfParseState &state, R *record) { return _ExecuteParaKeyword(state, record); });
}

// The tab under construction gathers its leader and alignment until tx, and
// starts afresh after it.
TEST_F(RtfFormattingTest, TabsTakeTheirLeaderAndAlignment)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    // The same state has to serve all four words, as the leader and alignment wait in it and not
    // in the record until tx comes.
    RtfParseState state;
    state.document = document.get();
    ParaProperties record{};
    for (const auto &[word, parameter] : {std::pair{"tldot", 0}, {"tqdec", 0}, {"tx", 1440}, {"tx", 720}}) {
        SetWord(state, word, parameter);
        ASSERT_TRUE(_ExecuteParaKeyword(state, &record));
    }
    // The second tx lands in front, since tabs are ordered by position and not by arrival.
    ASSERT_EQ(record.tabCount, 2);
    // A bare position: the leader and alignment went with the first tx and did not carry over.
    EXPECT_EQ(record.tabs[0], 457200u);
    // The leader sits from bit 26 up, the alignment from bit 29: the dots are 1 and decimal is 3.
    EXPECT_EQ(record.tabs[1], 914400u | 1u << 26 | 3u << 29);
}

// A paragraph keeps 25 tabs: a 26th is dropped, whatever its position.
TEST_F(RtfFormattingTest, TheTwentySixthTabIsDropped)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    RtfParseState state;
    state.document = document.get();
    ParaProperties record{};
    // Goes from 2600 twips down to 100, so the last stop to arrive would sort first. That shows
    // that the limit goes by arrival and that no tab already kept is pushed out.
    for (int32_t stop = 26; stop >= 1; --stop) {
        SetWord(state, "tx", stop * 100);
        // The word counts as handled even when its tab is dropped.
        ASSERT_TRUE(_ExecuteParaKeyword(state, &record));
    }
    ASSERT_EQ(record.tabCount, kMaxTabs);
    // The stop at 100 is the one missing, so entry 0 is 200 twips and entry 24 is 2600.
    for (int i = 0; i < kMaxTabs; ++i)
        EXPECT_EQ(record.tabs[i], uint32_t(_TwipsToEmu((i + 2) * 100))) << i;
}

// Sides add up to a kind and do not replace one another: a bottom after a top (4) makes the full
// box, 7. A box and a line between paragraphs (8) make 9, in whichever order they come.
TEST_F(RtfFormattingTest, BorderWords)
{
    using R = BorderInfo;
    // Some line words set a measure along with the style: the wavy ones a thickness of 50800, four
    // points, and brdrtnthtnsg a lineWidth of 2 while it puts lineStyle back to 0. A colour number
    // outside the table gives black for the line but white for the inner colour. brdrnone clears
    // everything set before it, down to width and offset.
    RunCases<R>(
        {
            {"brdrt", 0, Zero, [](R &r) { r.borderKind = 4; }},
            {"brdrb", 0, [](R &r) { r.borderKind = 4; }, [](R &r) { r.borderKind = 7; }},
            {"brdrbar", 0, Zero, [](R &r) { r.borderKind = 1; }},
            {"box", 0, Zero, [](R &r) { r.borderKind = 7; }},
            {"box", 0, [](R &r) { r.borderKind = 8; }, [](R &r) { r.borderKind = 9; }},
            {"brdrbtw", 0, Zero, [](R &r) { r.borderKind = 8; }},
            {"brdrbtw", 0, [](R &r) { r.borderKind = 7; }, [](R &r) { r.borderKind = 9; }},
            {"lumrbdrrowcols", 0, Zero, [](R &r) { r.borderKind = 15; }},
            {"brdrtriple", 0, Zero, [](R &r) { r.lineStyle = 1; }},
            {"brdrdashsm", 0, Zero, [](R &r) { r.lineStyle = 3; }},
            {"brdrwavy", 0, Zero, [](R &r) { r.lineStyle = 5, r.thickness = 50800; }},
            {"brdrwavydb", 0, Zero, [](R &r) { r.lineStyle = 4, r.thickness = 50800; }},
            {"brdrtnthtnsg", 0, [](R &r) { r.lineStyle = 3; }, [](R &r) { r.lineStyle = 0, r.lineWidth = 2; }},
            {"brdrhair", 0, Zero, Zero},
            {"brdrnone", 0, [](R &r) { r.borderKind = 7, r.lineWidth = 9, r.offset = 3; },
             [](R &r) { r = _NoBorder(); }},
            {"brdrw", 15, Zero, [](R &r) { r.lineWidth = 9525; }},
            {"brsp", 20, Zero, [](R &r) { r.offset = 12700; }},
            {"brdrcf", 9, Zero, [](R &r) { r.lineKolor = kBlackKolor; }},
            {"lumrbdrinner", 9, Zero, [](R &r) { r.innerKolor = kWhiteKolor; }},
            {"cfpat", 1, Zero, [](R &r) { r.backgroundKolor = Kolor(128, 128, 128, 100); }, Setup::kTwoColors},
        },
        [](RtfParseState &state, R *record) { return _ExecuteBorderKeyword(state, record); });
}

TEST_F(RtfFormattingTest, DocumentWords)
{
    using R = DocProperties;
    // The sign of a top or bottom margin goes into a flag of its own: margt -1440 stores 914400
    // and sets topMarginPushes, and a positive margb clears a flag set earlier.
    RunCases<R>(
        {
            {"deftab", 720, Zero, [](R &r) { r.defaultTabWidth = 457200; }},
            {"margl", 1440, Zero, [](R &r) { r.margins.left = 914400; }},
            // A negative top or bottom margin is its magnitude, pushing the text.
            {"margt", -1440, Zero, [](R &r) { r.margins.top = 914400, r.topMarginPushes = 1; }},
            {"margb", 720, [](R &r) { r.bottomMarginPushes = 1; }, [](R &r) { r.margins.bottom = 457200, r.bottomMarginPushes = 0; }},
            {"widowctrl", 1, Zero, [](R &r) { r.widowsAndOrphans = 1; }},
            {"lumrnoquote", 1, Zero, [](R &r) { r.suppressSmartQuotes = 1; }},
            {"lumrbackclr", 1, Zero, [](R &r) { r.backgroundKolor = Kolor(128, 128, 128, 100); }, Setup::kTwoColors},
            {"lumrbackopacity", 40, Zero, [](R &r) { r.opacity = 40; }},
            {"lumrbackl", 20, Zero, [](R &r) { r.backLeft = 12700; }},
            {"lumrbackpic", 1, Zero, Zero},
        },
        [](RtfParseState &state, R *record) {
            // This executor takes no record and works on the document's own properties, so the
            // record is copied in and back out. Copying in also wipes what the previous case left
            // in the shared document.
            state.document->docProps = *record;
            const bool done = _ExecuteDocumentKeyword(state);
            *record = state.document->docProps;
            return done;
        });
}

// Page number positions form two groups of three, 1 to 3 and 4 to 6. pgnx chooses within the
// group, so 5000 moves 6 to 5. pgny changes the group and keeps the place in it: 15000 moves 2 to
// 5, and 100 moves 6 to 3. A position outside both groups, such as 9, ends up at 4 with pgny
// 15000.
TEST_F(RtfFormattingTest, ChapterWords)
{
    using R = ChapterProperties;
    // The column count is held between 0 and 10. Without a colno before it, colw sets the first
    // width and marks the columns as custom. nocolbal with 1 clears balanceColumns, and with 0
    // sets it.
    RunCases<R>(
        {
            {"sbkodd", 0, Zero, [](R &r) { r.chapterStart = 3; }},
            {"cols", 3, Zero, [](R &r) { r.columnCount = 3; }},
            // The count stays within the record's ten widths.
            {"cols", 1000, Zero, [](R &r) { r.columnCount = 10; }},
            {"cols", -4, [](R &r) { r.columnCount = 2; }, [](R &r) { r.columnCount = 0; }},
            {"colw", 1440, [](R &r) { r.columnCount = 2; }, [](R &r) { r.columnWidths[0] = 914400, r.customColumns = 1; }},
            {"colsx", 720, Zero, [](R &r) { r.columnSpacing = 457200; }},
            {"nocolbal", 0, Zero, [](R &r) { r.balanceColumns = 1; }},
            {"nocolbal", 1, [](R &r) { r.balanceColumns = 1; }, [](R &r) { r.balanceColumns = 0; }},
            {"headery", 720, Zero, [](R &r) { r.headerOffset = 457200; }},
            {"pgnlcltr", 0, Zero, [](R &r) { r.pageNumberFormat = 4; }},
            {"lumrncbin", 0, Zero, [](R &r) { r.pageNumberFormat = 11; }},
            {"pgnx", 100, Zero, [](R &r) { r.pageNumberPosition = 3; }},
            {"pgnx", 5000, [](R &r) { r.pageNumberPosition = 6; }, [](R &r) { r.pageNumberPosition = 5; }},
            {"pgnx", 9000, [](R &r) { r.pageNumberPosition = 4; }, [](R &r) { r.pageNumberPosition = 4; }},
            {"pgny", 15000, [](R &r) { r.pageNumberPosition = 2; }, [](R &r) { r.pageNumberPosition = 5; }},
            {"pgny", 100, [](R &r) { r.pageNumberPosition = 6; }, [](R &r) { r.pageNumberPosition = 3; }},
            {"pgny", 15000, [](R &r) { r.pageNumberPosition = 9; }, [](R &r) { r.pageNumberPosition = 4; }},
            {"lumrfrtb", 1, Zero, [](R &r) { r.framesAffectTextBoxes = 1; }},
        },
        [](RtfParseState &state, R *record) { return _ExecuteChapterKeyword(state, record); });
}

// colno names the column colw sets; a number outside the count, negative
// ones included, names none.
TEST_F(RtfFormattingTest, ColumnWidthsStayInTheColumns)
{
    for (const int32_t column : {-1, 2, 3, 999}) {
        SCOPED_TRACE(column);
        // Begun anew for each number, because the column that colno chose is remembered outside
        // the record.
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        RtfParseState state;
        state.document = document.get();
        ChapterProperties record{};
        for (const auto &[word, parameter] : {std::pair{"cols", 3}, {"colno", column}, {"colw", 1440}}) {
            SetWord(state, word, parameter);
            ASSERT_TRUE(_ExecuteChapterKeyword(state, &record));
        }
        ChapterProperties expected{};
        expected.columnCount = 3;
        // The number is used as an index from 0, so 2 is the last of three columns and 3 is
        // already outside. For the other numbers neither a width nor customColumns may change.
        if (column == 2) {
            expected.columnWidths[2] = 914400;
            expected.customColumns = 1;
        }
        EXPECT_TRUE(SameBytes(record, expected));
        // Holds for all four numbers, including those whose width is dropped.
        EXPECT_TRUE(state.chapterChanged);
    }
}

TEST_F(RtfFormattingTest, FrameWordsChangeNothing)
{
    using R = FrameProperties;
    // The frame words are recognised, so the executor returns true, but they leave the record
    // alone.
    RunCases<R>({{"posx", 100, Zero, Zero}, {"absw", 100, Zero, Zero}, {"wraparound", 0, Zero, Zero}},
                [](RtfParseState &state, R *record) { return _ExecuteFrameKeyword(state, record); });
}

// Twips become EMU through a single-precision product, truncated.
TEST_F(RtfFormattingTest, TwipsBecomeEmu)
{
    // 5287 * 635 is 3357245, yet the expected value is one less: the product comes out slightly
    // low and is cut off, not rounded. Exact integer arithmetic would fail this case. The extremes
    // stop at the limits of int32_t.
    const std::pair<int32_t, int32_t> cases[] = {
        {1, 635}, {-1, -635}, {1440, 914400}, {-1440, -914400}, {3381, 2146935}, {5287, 3357244}, {2147483647, 2147483647},
        {-2147483647 - 1, -2147483647 - 1},
    };
    for (const auto &[twips, emu] : cases)
        EXPECT_EQ(_TwipsToEmu(twips), emu) << twips;
}

// caps0 and scaps0 as read from the text: each turns off its own style and
// leaves another; without digits the word turns its style on.
TEST_F(RtfFormattingTest, CapsOffLeavesAnotherCapStyle)
{
    // Goes through the whole reader because a parameter of 0 is not enough to tell the cases
    // apart: scaps run directly with 0 turns small caps on, while scaps0 in the text turns them
    // off. The codes are 1 for caps, 2 for lower case and 3 for small caps. lumrnocap clears
    // whichever is set, so the last case ends at 0.
    const std::pair<const char *, int32_t> cases[] = {
        {"\\caps", 1},
        {"\\caps\\caps0", 0},
        {"\\lumrlower\\caps0", 2},
        {"\\scaps\\caps0", 3},
        {"\\scaps\\scaps0", 0},
        {"\\lumrlower\\lumrnocap\\caps0\\scaps0", 0},
    };
    for (const auto &[words, capStyle] : cases) {
        SCOPED_TRACE(words);
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        // The space ends the last word and is not text, so x is the first character of the body
        // and the one examined below.
        const QByteArray rtf = QByteArray("{\\rtf1 {") + words + " x}\\par}";
        ASSERT_TRUE(ReadRtfInto(document.get(), rtf).ok);
        EXPECT_EQ(CharsAt(document.get(), kBodyStart).capStyle, capStyle);
    }
}

} // namespace RtfFormattingTests
