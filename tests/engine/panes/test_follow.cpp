#include "DraftDocuments.h"
#include "TestStyles.h"

#include "edit/changeCase.h"
#include "edit/deleteText.h"
#include "edit/insertText.h"
#include "find/find.h"
#include "formatting/brush.h"
#include "formatting/moleculeSelection.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "layout/draftLayout.h"
#include "panes/display.h"
#include "panes/select.h"
#include "properties/propertyFetch.h"
#include "styles/styleApply.h"
#include "tables/tableEdit.h"
#include "text/words.h"

#include <functional>
#include <random>
#include <vector>

namespace {

// One document in two views of different widths, as a note on its page and
// the same note floating: both panes hold every line.
class TwoPaneTest : public DraftTest
{
protected:
    LumaretDoc *ShowTwice(const std::u16string &body, const std::vector<TestKink> &kinks = {})
    {
        host.paneViewRects[&narrowWindow] = QRectF(0, 0, 170, 300);
        LumaretDoc *doc = Show(body, true, kinks);
        if (!SetupPane(doc, &narrowWindow))
            return nullptr;
        Pane *narrow = &doc->panes[1];
        narrow->fullHeight = 1;
        narrow->paneReady = 1;
        for (Pane *shown : panes())
            DocumentTotalHeight(doc, shown);
        return doc;
    }

    std::vector<Pane *> panes() { return {&document->panes[0], &document->panes[1]}; }

    // "ab", a hidden stretch "x\ny" whose paragraph mark is justified in a
    // centred style of large type, then "cd" and its mark right-aligned in the
    // Normal style. The first pane hides the stretch, so "ab" and "cd" are one
    // paragraph there; the current pane shows everything, so "ab" ends its
    // paragraph inside the stretch.
    LumaretDoc *ShowTwiceWithHiddenMark()
    {
        const std::optional<DocumentMarkup> markup = ParseDocumentMarkup(u"ab[short]x\ny[/short]cd\n");
        LumaretDoc *doc = markup ? ShowTwice(markup->body, markup->kinks) : nullptr;
        if (!doc)
            return nullptr;
        const uint32_t centred = AddParagraphStyle(doc, QStringLiteral("Centred"),
                                                   [](ParaProperties &paragraph, CharProperties &characters) {
                                                       paragraph.horzAlign = 1;
                                                       characters.quarto = kCentredQuarto;
                                                   });
        if (centred == kNoIndex)
            return nullptr;
        PropertyRecord normal;
        FetchMainTextParaProps(doc, kHiddenMark, nullptr, &normal);
        PropertyRecord styled = normal;
        styled.props.paraProps.styleIndex = static_cast<uint16_t>(centred);
        styled.props.paraProps.horzAlign = 2;
        SetParaRun(doc, kHiddenMark, styled);
        PropertyRecord right = normal;
        right.props.paraProps.horzAlign = 3;
        SetParaRun(doc, kHiddenMark + 1, right);
        doc->panes[1].displayOptions.showEverything = 1;
        for (Pane *shown : panes()) {
            ResetParaCache(shown);
            DocumentTotalHeight(doc, shown);
        }
        return doc;
    }

    static constexpr int32_t kHiddenMark = kBodyStart + 4;
    static constexpr int16_t kCentredQuarto = 40;

    int narrowWindow = 0;
};

// The alignment of the paragraph mark that ends the paragraph at the cp when
// everything shows.
int32_t MarkAlignment(LumaretDoc *document, int32_t cp)
{
    Pane everything{};
    everything.displayOptions.paneContents = 1;
    everything.displayOptions.showEverything = 1;
    PropertyRecord record;
    FetchParaProps(document, &everything, cp, nullptr, &record);
    return record.props.paraProps.horzAlign;
}

// After every edit of a random sequence, each pane's table repaired in place
// equals the table a layout of the whole document gives that pane. Tiny text
// chunks and line-table blocks put piece and block edges among the lines
// every edit moves.
TEST_F(TwoPaneTest, BothPanesMatchAFullLayoutAfterRandomEdits)
{
    const DraftSizes sizes[] = {{0, kDefaultLineTableBlockSlots}, {3, 5}};
    for (const auto [chunk, lineBlock] : sizes) {
        SCOPED_TRACE(::testing::Message() << "chunk " << chunk << " line block " << lineBlock);
        const ScopedDraftSizes scoped({chunk, lineBlock});
        LumaretDoc *doc = ShowTwice(LicenceParagraphs(30));
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(DisplayTable(panes()[0]).size(), DisplayTable(panes()[1]).size())
            << "the widths must break the lines apart";
        std::mt19937 random(chunk + lineBlock + 3);
        for (int edit = 0; edit < 300; ++edit) {
            ASSERT_TRUE(RandomDraftEdit(doc, random)) << "edit " << edit;
            for (Pane *shown : panes()) {
                const std::vector<TableLine> incremental = DisplayTable(shown);
                const int32_t end = DisplayTableEnd(shown);
                DocumentTotalHeight(doc, shown);
                ASSERT_EQ(incremental, DisplayTable(shown)) << "edit " << edit << " pane " << shown - doc->panes;
                ASSERT_EQ(end, DisplayTableEnd(shown)) << "edit " << edit << " pane " << shown - doc->panes;
            }
        }
    }
}

// A command leaves its caret in the current pane, the one it was given
// through; the other pane's selection moves with the text after the edit.
TEST_F(TwoPaneTest, ACommandsCaretStaysInItsPaneAndTheOtherSelectionFollows)
{
    struct Case
    {
        const char *what;
        bool typing;  // "xy" typed at the caret, else Backspace
        int32_t otherFirst, otherLimit;  // the other pane's selection, from the body start
        int32_t caret;  // the current pane's caret after the command
        int32_t movedFirst, movedLimit;  // the other pane's selection after it
    };
    for (const Case c : {Case{"typing before the other selection", true, 3, 5, 4, 5, 7},
                         Case{"typing after it", true, 0, 1, 4, 0, 1},
                         Case{"Backspace before it", false, 3, 5, 1, 2, 4},
                         Case{"Backspace after it", false, 0, 1, 1, 0, 1}}) {
        LumaretDoc *doc = ShowTwice(u"abcdef\n");
        ASSERT_NE(doc, nullptr) << c.what;
        ASSERT_EQ(CurrentPane(doc), &doc->panes[1]) << c.what;
        SelectCpsCore(doc, CurrentPane(doc), kBodyStart + 2, kBodyStart + 2, false, false);
        SelectState &other = doc->panes[0].selectState;
        other.firstCp = kBodyStart + c.otherFirst;
        other.limitCp = kBodyStart + c.otherLimit;
        Pane *current = CurrentPane(doc);
        ASSERT_TRUE(c.typing ? InsertTextOverSel(doc, current, u"xy", 2, 0, false)
                             : DeleteText(doc, current, false, false, 0))
            << c.what;
        const SelectState &own = doc->panes[1].selectState;
        EXPECT_EQ(own.firstCp, kBodyStart + c.caret) << c.what;
        EXPECT_EQ(own.limitCp, kBodyStart + c.caret) << c.what;
        EXPECT_EQ(other.firstCp, kBodyStart + c.movedFirst) << c.what;
        EXPECT_EQ(other.limitCp, kBodyStart + c.movedLimit) << c.what;
    }
}

// An edit made for the pane that is not current selects, scrolls and takes
// insertion properties there; the current pane's selection only moves with
// the text.
TEST_F(TwoPaneTest, AnEditForTheOtherPaneSelectsThereAndOnlyShiftsTheCurrentSelection)
{
    enum Edit { kTyping, kBackspace, kUpperCase };
    struct Case
    {
        const char *what;
        Edit edit;
        int32_t first, limit;  // the edited pane's selection, from the body start
        int32_t selectedFirst, selectedLimit;  // and after the edit
        bool propsFromText;  // the caret takes the properties of the text before it
        size_t scrollNotes;  // the host hears the edited pane may scroll
        int32_t movedFirst, movedLimit;  // the current pane's selection (4..5) after it
    };
    for (const Case c : {Case{"typing", kTyping, 2, 2, 4, 4, false, 0, 6, 7},
                         Case{"Backspace", kBackspace, 2, 2, 1, 1, true, 1, 3, 4},
                         Case{"a case change", kUpperCase, 0, 2, 0, 2, false, 1, 4, 5}}) {
        LumaretDoc *doc = ShowTwice(u"abcdef\n");
        ASSERT_NE(doc, nullptr) << c.what;
        Pane *current = CurrentPane(doc);
        Pane *edited = &doc->panes[0];
        ASSERT_EQ(current, &doc->panes[1]) << c.what;
        SelectCpsCore(doc, current, kBodyStart + 4, kBodyStart + 5, false, false);
        SelectCpsCore(doc, edited, kBodyStart + c.first, kBodyStart + c.limit, false, false);
        // Properties no text has: the caret keeps them unless it takes those of the text.
        edited->selectState.charProps.quarto = 99;
        // Panes not laid out again: the host hears only of the edit's own scrolling.
        current->paneReady = edited->paneReady = 0;
        host.ForgetViewCalls();

        switch (c.edit) {
        case kTyping:
            ASSERT_TRUE(InsertTextOverSel(doc, edited, u"xy", 2, 0, false)) << c.what;
            break;
        case kBackspace:
            ASSERT_TRUE(DeleteText(doc, edited, false, false, 0)) << c.what;
            break;
        case kUpperCase:
            _ChangeCase({doc, kBodyStart, kBodyStart + 2}, edited, kCaseUpper, true);
            break;
        }

        EXPECT_EQ(edited->selectState.firstCp, kBodyStart + c.selectedFirst) << c.what;
        EXPECT_EQ(edited->selectState.limitCp, kBodyStart + c.selectedLimit) << c.what;
        EXPECT_EQ(edited->selectState.charProps.quarto != 99, c.propsFromText) << c.what;
        EXPECT_EQ(current->selectState.firstCp, kBodyStart + c.movedFirst) << c.what;
        EXPECT_EQ(current->selectState.limitCp, kBodyStart + c.movedLimit) << c.what;
        EXPECT_EQ(host.scrolledPanes, std::vector<const Pane *>(c.scrollNotes, edited)) << c.what;
    }
}

// A find, a new table and a paragraph beside it made for the pane that is not
// current start from that pane's selection and select there; the current
// selection only moves with the text.
TEST_F(TwoPaneTest, AFindOrTableForTheOtherPaneActsOnItsSelection)
{
    LumaretDoc *doc = ShowTwice(u"one two one\n");
    ASSERT_NE(doc, nullptr);
    Pane *current = CurrentPane(doc);
    Pane *other = &doc->panes[0];
    ASSERT_EQ(current, &doc->panes[1]);
    SelectCpsCore(doc, current, kBodyStart + 4, kBodyStart + 5, false, false);
    SelectCpsCore(doc, other, kBodyStart, kBodyStart, false, false);

    SetFindStrings(QStringLiteral("one"), QString());
    SetFindOptions(0);
    ASSERT_TRUE(FindNext(doc, other, false, nullptr));
    EXPECT_EQ(other->selectState.firstCp, kBodyStart);
    EXPECT_EQ(other->selectState.limitCp, kBodyStart + 3);
    EXPECT_EQ(current->selectState.firstCp, kBodyStart + 4);
    EXPECT_EQ(current->selectState.limitCp, kBodyStart + 5);

    SelectCpsCore(doc, other, kBodyStart + 3, kBodyStart + 3, false, false);
    ASSERT_TRUE(NewTable(doc, other, 1, 2));
    DocRange table{doc, kBodyStart + 3, kBodyStart + 3};
    ASSERT_TRUE(CpIsWithinKnot(doc, kBodyStart + 3, kKnotTable, &table, false));
    EXPECT_EQ(table.firstCp, kBodyStart + 3);
    EXPECT_EQ(other->selectState.firstCp, table.firstCp + 2);
    EXPECT_EQ(other->selectState.limitCp, table.firstCp + 2);
    const int32_t added = table.limitCp - table.firstCp;
    EXPECT_EQ(current->selectState.firstCp, kBodyStart + 4 + added);
    EXPECT_EQ(current->selectState.limitCp, kBodyStart + 5 + added);

    // A paragraph before the table that holds the other pane's caret.
    ASSERT_TRUE(AddTableDelimiter(doc, other, false));
    EXPECT_EQ(other->selectState.firstCp, table.firstCp);
    EXPECT_EQ(other->selectState.limitCp, table.firstCp);
    EXPECT_EQ(current->selectState.firstCp, kBodyStart + 5 + added);
    EXPECT_EQ(current->selectState.limitCp, kBodyStart + 6 + added);
}

// Commands made for the pane that is not current find their paragraphs, and
// place their caret, as that pane shows the text; the current pane, which
// shows a stretch the other hides, keeps its selection, moved only with the text.
TEST_F(TwoPaneTest, ACommandForTheOtherPaneSeesTheTextAsThatPaneShowsIt)
{
    using Command = std::function<bool(LumaretDoc *, Pane *)>;
    using Outcome = std::function<int32_t(LumaretDoc *, Pane *)>;
    struct Case
    {
        const char *what;
        int32_t first, limit;  // the edited pane's selection, from the body start
        Command command;
        Outcome outcome;
        int32_t expected;
        int32_t shift;  // of the current pane's caret at "d"
    };
    const Case cases[] = {
        {"a paragraph brush takes the paragraph's own mark", 0, 0,
         [](LumaretDoc *doc, Pane *edited) {
             SetBrushForDoc(doc, edited, 1);
             return true;
         },
         [](LumaretDoc *, Pane *) { return g_brush.properties.props.paraProps.horzAlign; }, 3, 0},
        {"a typed paragraph mark takes the paragraph's properties", 1, 1,
         [](LumaretDoc *doc, Pane *edited) { return InsertTextOverSel(doc, edited, u"\n", 1, 0, false); },
         [](LumaretDoc *doc, Pane *) { return MarkAlignment(doc, kBodyStart + 1); }, 3, 1},
        {"returning to the style over part of a paragraph keeps its properties", 0, 4,
         [](LumaretDoc *doc, Pane *edited) { return ReturnToStyle(doc, edited); },
         [](LumaretDoc *doc, Pane *) { return MarkAlignment(doc, kBodyStart + 8); }, 3, 0},
        {"plain text at a caret types in the paragraph's style", 0, 0,
         [](LumaretDoc *doc, Pane *edited) { return SetPlainText(doc, edited); },
         [](LumaretDoc *, Pane *edited) { return int32_t(edited->selectState.charProps.quarto == kCentredQuarto); },
         0, 0},
        {"new text over hidden text goes past the stretch the pane hides", 1, 1,
         [](LumaretDoc *doc, Pane *edited) {
             DocRange replaced{doc, kBodyStart + 3, kBodyStart + 4};
             return InsertNewText(&replaced, edited, u"z", 1, edited->selectState.charProps, 0, true);
         },
         [](LumaretDoc *doc, Pane *) { return int32_t(DocumentText(doc).find(u'z')) - kBodyStart; }, 6, 0},
    };
    for (const Case &c : cases) {
        LumaretDoc *doc = ShowTwiceWithHiddenMark();
        ASSERT_NE(doc, nullptr) << c.what;
        Pane *current = CurrentPane(doc);
        Pane *edited = &doc->panes[0];
        ASSERT_EQ(current, &doc->panes[1]) << c.what;
        SelectCpsCore(doc, current, kBodyStart + 8, kBodyStart + 8, false, false);
        SelectState &selection = edited->selectState;
        selection.firstCp = kBodyStart + c.first;
        selection.limitCp = kBodyStart + c.limit;

        ASSERT_TRUE(c.command(doc, edited)) << c.what;
        EXPECT_EQ(c.outcome(doc, edited), c.expected) << c.what;
        EXPECT_EQ(current->selectState.firstCp, kBodyStart + 8 + c.shift) << c.what;
        EXPECT_EQ(current->selectState.limitCp, kBodyStart + 8 + c.shift) << c.what;
        ClearBrush();
    }
}

// Sentences, which key and mouse moves by sentence step through, are looked
// for within the paragraph the pane asked for shows: the hiding pane reads
// "abcd" as one sentence, with no bound inside the hidden stretch; the showing
// pane's ends at the stretch's mark and starts again after the stretch.
TEST_F(TwoPaneTest, SentencesLieInTheParagraphOfThePaneAskedFor)
{
    LumaretDoc *doc = ShowTwiceWithHiddenMark();
    ASSERT_NE(doc, nullptr);
    Pane *hiding = &doc->panes[0];
    Pane *showing = CurrentPane(doc);
    ASSERT_EQ(showing, &doc->panes[1]);
    EXPECT_EQ(SentenceStart(doc, hiding, kBodyStart + 8), kBodyStart);
    EXPECT_EQ(SentenceLimit(doc, hiding, kBodyStart), kBodyStart + 9);
    EXPECT_EQ(SentenceStart(doc, showing, kBodyStart + 8), kBodyStart + 7);
    EXPECT_EQ(SentenceLimit(doc, showing, kBodyStart), kHiddenMark);
}

}  // namespace
