#include "DraftDocuments.h"

#include "edit/changeCase.h"
#include "edit/deleteText.h"
#include "edit/insertText.h"
#include "find/find.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "layout/draftLayout.h"
#include "panes/display.h"
#include "panes/select.h"
#include "tables/tableEdit.h"

#include <random>
#include <vector>

namespace {

// One document in two views of different widths, as a note on its page and
// the same note floating: both panes hold every line.
class TwoPaneTest : public DraftTest
{
protected:
    LumaretDoc *ShowTwice(const std::u16string &body)
    {
        host.paneViewRects[&narrowWindow] = QRectF(0, 0, 170, 300);
        LumaretDoc *doc = Show(body, true);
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

    int narrowWindow = 0;
};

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
        SelectCpsCore(doc, kBodyStart + 2, kBodyStart + 2, false, false);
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

// A find and a new table made for the pane that is not current start from
// that pane's selection and select there; the current selection only moves
// with the text.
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
}

}  // namespace
