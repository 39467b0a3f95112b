/*
 * Checks that a pane's editor acts on its own pane even while another pane of the same document is
 * the current one. The fixture shows one document in two views and puts a recording host in place
 * of the usual one, so that scrolling and flashing can be traced to a pane or view. A table of
 * cases runs each command twice, first with the edited pane current and then with the other, and
 * the first outcome is the measure for the second. A further test follows a tag through insertion,
 * the text format and undo.
 */
#include "ClipboardTest.h"

#include "CountedObject.h"
#include "LumxDocuments.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "layout/draftLayout.h"
#include "layout/formatLine.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "panes/selectKey.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace LBPaneEditorTests {

// The undo host with views of their own widths; the engine's requests that
// move a view (to centre a rectangle, to scroll on, to flash) are recorded
// with its pane or view. A new scroll position is no such request: every pane
// whose lines grow or shrink reports one.
class ViewHost : public SnapshotUndoHost
{
public:
    // Keyed by the view's address. It must be filled before lines are calculated, or the panes get
    // no width.
    std::map<const void *, QRectF> viewRects;
    // Holds the panes whose views were asked to move, in order; nothing is really scrolled, so a
    // test can compare the pointers afterwards.
    std::vector<const Pane *> scrolled;
    std::vector<const void *> flashed;

    // A null pane is looked up as a null view, which gives an empty rectangle unless one was
    // entered for it.
    QRectF ViewRectForPane(LumaretDoc *, Pane *pane) override { return rectOf(pane ? pane->hostView : nullptr); }
    QRectF VisibleRectForPane(void *view, bool) override { return rectOf(view); }
    void ScrollRectToCenter(Pane *pane, const QRectF &) override { scrolled.push_back(pane); }
    void AutoScroll(Pane *pane, int32_t, int32_t) override { scrolled.push_back(pane); }
    void FlashSelection(void *view) override { flashed.push_back(view); }

private:
    QRectF rectOf(const void *view) const
    {
        const auto found = viewRects.find(view);
        // An unknown view gets an empty rectangle instead of a new map entry, which is also why
        // the lookup can be const.
        return found == viewRects.end() ? QRectF() : found->second;
    }
};

// A document shown in two views of different widths, as a note on its page
// and the same note floating. The editor acts for the wide view's pane; the
// narrow view's pane keeps its caret at the end of the text.
class LBPaneEditorTest : public ClipboardTest
{
public:
    using ClipboardTest::at;
    using ClipboardTest::SelectText;

    void SetUp() override
    {
        ClipboardTest::SetUp();
        views.viewRects[&wideView] = QRectF(0, 0, 400, 300);
        views.viewRects[&narrowView] = QRectF(0, 0, 170, 300);
        // Comes after the base SetUp so that this host is the one in force, with its rectangles
        // already entered.
        SetLumaretHost(&views);
    }
    void TearDown() override
    {
        // The undo entries are dropped while the document they belong to is still there; the base
        // TearDown comes after.
        views.manager.clearUndo();
        ClipboardTest::TearDown();
    }

    // Shows the document, whose only pane the editor acts for, in the wide
    // view and adds the narrow view's pane; with editedIsCurrent the wide
    // view's pane is the current one, else the narrow one's.
    void ShowTwice(bool editedIsCurrent)
    {
        LumaretDoc *engine = doc();
        // The commands are judged by panes[0], so the editor must act for that one before a second
        // pane is added.
        ASSERT_EQ(editor().pane(), &engine->panes[0]);
        // The order of the two calls matters: the wide view has to take the pane that exists, and
        // the narrow one becomes panes[1].
        ASSERT_TRUE(SetupPane(engine, &wideView));
        ASSERT_TRUE(SetupPane(engine, &narrowView));
        // Both panes get their lines from the start of the body, so each run of a case begins with
        // the same scroll position.
        for (Pane *shown : {&engine->panes[0], &engine->panes[1]}) {
            shown->paneReady = 1;
            shown->displayStart = kBodyStart;
            ASSERT_TRUE(CalculateLines(engine, shown, nullptr));
        }
        // One position before userLength, behind everything the commands edit, so this caret
        // should move only as far as the text grows or shrinks.
        const int32_t end = engine->userLength - 1;
        SelectCpsCore(engine, &engine->panes[1], end, end, false, false);
        // Set after the panes and the caret are in place, so nothing done for them decides which
        // pane is current.
        engine->currentPaneIndex = editedIsCurrent ? 0 : 1;
        // Requests made while setting up are forgotten; what is recorded from here on comes from
        // the command.
        views.scrolled.clear();
        views.flashed.clear();
    }

    // The caret before the first occurrence of the text.
    void Caret(const std::u16string &text)
    {
        const int32_t cp = at(text);
        Select(cp, cp);
    }
    // The paragraphs "a\tb" and "c\td" made a table.
    void MakeTable()
    {
        // Needs both paragraphs in the text with their tabs. Afterwards the tabs are gone, so a
        // case then looks for single letters to place its caret.
        SelectText(u"a\tb\nc\td");
        editor().convertTable();
    }
    // The paragraphs of the selection made a bullet list.
    void MakeBulletList()
    {
        // MakeList counts from the start of the body while the selection holds document positions,
        // hence the subtraction. The paragraphs must be selected before this is called.
        const SelectState &selection = pane()->selectState;
        MakeList(selection.firstCp - kBodyStart, selection.limitCp - kBodyStart);
    }

    ViewHost views;
    // The two integers serve only as distinct addresses that stand for views; their values are not
    // used.
    int wideView = 0;
    int narrowView = 0;
};

// What a command leaves in its document, its pane's selection and where the
// other pane's view starts.
struct Outcome
{
    // Held by value, because the first run's outcome is compared after the second run has built
    // its document anew.
    FullState state;
    int32_t firstCp;
    int32_t limitCp;
    uint32_t firstColumnIndex;
    uint32_t limitColumnIndex;
    int32_t otherDisplayStart;
    float otherPartialScroll;
};

Outcome OutcomeOf(const LumaretDoc *document, const Pane *edited, const Pane *other)
{
    const SelectState &selection = edited->selectState;
    return {FullStateOf(document),      selection.firstCp,   selection.limitCp,    selection.firstColumnIndex,
            selection.limitColumnIndex, other->displayStart, other->partialScroll};
}

// Each command of a pane's editor acts for its own pane whichever pane is
// current: it leaves the document and its pane's selection as it does when
// its pane is the current one, the other pane's caret only moves with the
// text, and only its own pane's view is scrolled or flashed.
TEST_F(LBPaneEditorTest, EachCommandMovesOnlyTheSelectionAndViewOfItsPane)
{
    using Step = std::function<void(LBPaneEditorTest &)>;
    // The steps reach the fixture through a reference to LBPaneEditorTest, so what they use must
    // be public there; its using declarations see to that for at and SelectText.
    struct Case
    {
        const char *name;
        std::u16string markup;
        Step setUp;  // selects, and makes what the command works on
        Step command;
    };
    // A case must change the document or the selection, or flash the view, when its pane is
    // current; otherwise the first run fails as having done nothing.
    const Case cases[] = {
        {"type", u"ab\n", [](auto &t) { t.Caret(u"b"); },
         [](auto &t) { t.editor().insert(QStringLiteral("x\ry"), true, false); }},
        {"delete backward", u"abc\n", [](auto &t) { t.Caret(u"c"); },
         [](auto &t) { t.editor().deleteForward(false, false, false); }},
        {"delete a word forward", u"one two\n", [](auto &t) { t.Caret(u"one"); },
         [](auto &t) { t.editor().deleteForward(true, true, false); }},
        {"delete to the paragraph's end", u"abc\ndef\n", [](auto &t) { t.Caret(u"bc"); },
         [](auto &t) { t.editor().deleteForward(true, true); }},
        {"tab", u"ab\n", [](auto &t) { t.Caret(u"b"); }, [](auto &t) { t.editor().insertOrObeyTab(false); }},
        {"change case", u"hello world\n", [](auto &t) { t.SelectText(u"hello"); },
         [](auto &t) { t.editor().changeCase(); }},
        {"baseline", u"text\n", [](auto &t) { t.SelectText(u"ex"); },
         [](auto &t) { t.editor().changeBaseline(1, 0); }},
        {"check box", u"ab\n", [](auto &t) { t.Caret(u"b"); }, [](auto &t) { t.editor().insertCheckbox(); }},
        {"tag", u"abcd\n", [](auto &t) { t.SelectText(u"bc"); },
         [](auto &t) { t.editor().insertTag(QStringLiteral("D4454E0E-2B4E-47A3-8619-326605FD624C"), true); }},
        {"divider", u"abcd\n", [](auto &t) { t.SelectText(u"bc"); },
         [](auto &t) { t.editor().insertDivider(2, false); }},
        {"link", u"see here\n", [](auto &t) { t.SelectText(u"here"); },
         [](auto &t) { t.editor().insertLink(QStringLiteral("www.example.org"), QStringLiteral("here")); }},
        {"picture", u"ab\n", [](auto &t) { t.Caret(u"b"); },
         [](auto &t) {
             // The case gives back its own reference right after the call, so the document needs
             // one of its own to keep the picture.
             CountedObject *image = new CountedObject;
             t.editor().addAndInsertPicture(image);
             image->release();
         }},
        {"toggle a check box", u"a[checkbox]b\n", [](auto &t) { t.Caret(u"a"); },
         [](auto &t) {
             // Stands in for a formatted line with a single knot mark, the check box at offset 1.
             // saveKinkInfo must come first, since executeSpecial(0) picks its target by index
             // from what was saved.
             FormatLineState line;
             line.knotMarkCount = 1;
             line.knotMarks[0] = {t.KnotAt(1, kKnotCheckbox).firstCp, 0, 1};
             t.editor().saveKinkInfo(line);
             t.editor().executeSpecial(0);
         }},
        {"cut", u"one two\n", [](auto &t) { t.SelectText(u"one "); }, [](auto &t) { t.editor().cut(); }},
        {"paste", u"one two\n",
         [](auto &t) {
             // The copy belongs to the setup, so the command under test is the paste alone. The
             // caret then goes to the paragraph's end, away from the copied words.
             t.SelectText(u"one ");
             ASSERT_TRUE(t.editor().copySelection());
             t.Caret(u"\n");
         },
         [](auto &t) { t.editor().paste(nullptr, false); }},
        {"insert a list", u"one\ntwo\n", [](auto &t) { t.SelectText(u"one\ntwo"); },
         [](auto &t) {
             PropertyRecord list;
             t.document->getDefaultProps(&list, u'*');
             t.editor().insertList(&list);
         }},
        {"list to text", u"one\ntwo\n",
         [](auto &t) {
             t.SelectText(u"one\ntwo");
             t.MakeBulletList();
         },
         [](auto &t) { t.editor().convertList(); }},
        {"list indent", u"one\ntwo\n",
         [](auto &t) {
             // The selection is needed to make the list; the caret then moves into the second item
             // so that the command starts from one item.
             t.SelectText(u"one\ntwo");
             t.MakeBulletList();
             t.Caret(u"wo");
         },
         [](auto &t) { t.editor().changeListIndent(true); }},
        {"move in a list", u"a\nb\nc\n",
         [](auto &t) {
             t.SelectText(u"a\nb\nc");
             t.MakeBulletList();
             t.Caret(u"a");
         },
         [](auto &t) { t.editor().moveInList(3); }},
        {"select a list", u"a\nb\n",
         [](auto &t) {
             t.SelectText(u"a\nb");
             t.MakeBulletList();
             t.Caret(u"b");
         },
         [](auto &t) { t.editor().selectList(); }},
        {"renumber", u"3) a\n7) b\n", [](auto &t) { t.SelectText(u"3) a\n7) b"); },
         [](auto &t) { t.editor().renumber(); }},
        {"sort", u"b\nc\na\n", [](auto &t) { t.SelectText(u"b\nc\na"); },
         [](auto &t) { t.editor().sortWithOptions(0); }},
        {"paragraph indent", u"text\n",
         [](auto &t) {
             // Set on the document in each run, since each run makes a new one. A default tab is
             // 36 * 12700 = 457200 wide, so the indent doesn't hang on other defaults.
             t.doc()->docProps.ignoreMargins = 0;
             t.doc()->paperWidth = 612;
             t.doc()->docProps.defaultTabWidth = 36 * 12700;
             t.Caret(u"ext");
         },
         [](auto &t) { t.editor().changeParaIndent(true); }},
        {"add a tab", u"one\n", [](auto &t) { t.SelectText(u"one"); },
         [](auto &t) { t.editor().addTab(914400, 2, 1); }},
        {"new table", u"ab\n", [](auto &t) { t.Caret(u"\n"); },
         [](auto &t) { t.editor().insertNewTableRows(2, 2, 0); }},
        {"text to a table", u"a\tb\nc\td\n", [](auto &t) { t.SelectText(u"a\tb\nc\td"); },
         [](auto &t) { t.editor().convertTable(); }},
        {"table to text", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"d");
         },
         [](auto &t) { t.editor().convertTable(); }},
        {"insert a row", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"c");
         },
         [](auto &t) { t.editor().insertInTable(true, true); }},
        {"insert a column", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"b");
         },
         [](auto &t) { t.editor().insertInTable(false, false); }},
        {"delete a row", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"c");
         },
         [](auto &t) { t.editor().deleteInTable(true); }},
        {"delete a column", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"b");
         },
         [](auto &t) { t.editor().deleteInTable(false); }},
        {"add a row", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"d");
         },
         [](auto &t) { t.editor().addRow(); }},
        {"paragraph after a table", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"d");
         },
         [](auto &t) { t.editor().insertTableDelimiter(true); }},
        {"check box column", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"d");
         },
         [](auto &t) { t.editor().checkboxTableColumns(); }},
        {"select the table", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"c");
         },
         [](auto &t) { t.editor().selectTable(); }},
        {"select rows", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"c");
         },
         [](auto &t) { t.editor().selectTableRows(); }},
        {"select columns", u"a\tb\nc\td\n",
         [](auto &t) {
             t.MakeTable();
             t.Caret(u"c");
         },
         [](auto &t) { t.editor().selectTableColumns(); }},
        {"find", u"one two one\n",
         [](auto &t) {
             // The search text comes from the service, as the call doesn't carry it. The word
             // stands both before and after the caret.
             t.services.find = QStringLiteral("one");
             t.Caret(u"two");
         },
         [](auto &t) { t.editor().performFind(false, true); }},
        {"key", u"abc\n", [](auto &t) { t.Caret(u"b"); },
         [](auto &t) { t.editor().performSelectionKey(kMoveRight, 0, Qt::NoModifier); }},
        {"show the selection", u"abc\n", [](auto &t) { t.SelectText(u"b"); },
         [](auto &t) { t.editor().showSelection(false); }},
    };
    for (const Case &c : cases) {
        // Filled by the run with the edited pane current, which therefore has to come first in the
        // inner loop.
        std::optional<Outcome> alone;
        for (const bool editedIsCurrent : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (editedIsCurrent ? ", its pane current" : ", other pane current"));
            // The other pane's caret after the last character.
            MakeMarkupDocument(c.markup + u"z\n");
            c.setUp(*this);
            // A failed ASSERT only leaves ShowTwice itself; this wrapper ends the test too, before
            // a missing second pane is used.
            ASSERT_NO_FATAL_FAILURE(ShowTwice(editedIsCurrent));
            const Pane *edited = &doc()->panes[0];
            const Pane *other = &doc()->panes[1];
            const Outcome before = OutcomeOf(doc(), edited, other);
            // The other caret is kept as a distance from the end, which edits before it don't
            // alter. With userLength 20 and the caret at 19 the distance is 1; three more
            // characters make 23, and the caret must be at 22.
            const int32_t otherFromEnd = doc()->userLength - other->selectState.firstCp;

            c.command(*this);

            const Outcome after = OutcomeOf(doc(), edited, other);
            if (editedIsCurrent) {
                // Showing the selection may leave text and selection as they were, so a recorded
                // flash counts as an effect as well. Column indexes are not looked at here, so a
                // change in them alone would count as nothing.
                EXPECT_FALSE(after.state == before.state && after.firstCp == before.firstCp
                             && after.limitCp == before.limitCp && views.flashed.empty())
                    << "the command did nothing";
                alone = after;
            } else {
                ASSERT_TRUE(alone);
                EXPECT_TRUE(after.state == alone->state) << "the document differs";
                EXPECT_EQ(after.firstCp, alone->firstCp);
                EXPECT_EQ(after.limitCp, alone->limitCp);
                EXPECT_EQ(after.firstColumnIndex, alone->firstColumnIndex);
                EXPECT_EQ(after.limitColumnIndex, alone->limitColumnIndex);
                // The other view's start is compared with the first run, not with the state before
                // the command: it may move with the text, but must not depend on which pane is
                // current.
                EXPECT_EQ(after.otherDisplayStart, alone->otherDisplayStart);
                EXPECT_EQ(after.otherPartialScroll, alone->otherPartialScroll);
            }
            // Checked in both runs. Both ends are compared, so the other pane must still have a
            // caret and not a range.
            EXPECT_EQ(other->selectState.firstCp, doc()->userLength - otherFromEnd);
            EXPECT_EQ(other->selectState.limitCp, doc()->userLength - otherFromEnd);
            for (const Pane *scrolled : views.scrolled)
                EXPECT_EQ(scrolled, edited) << "another pane's view scrolled";
            for (const void *flashed : views.flashed)
                EXPECT_EQ(flashed, &wideView) << "another view flashed";
        }
    }
}

// A tag goes into the text as a tag knot whose text is the tag's GUID, and is
// selected: after the selection, or in its place. One undo takes it out
// again, and the text format keeps it.
TEST_F(LBPaneEditorTest, TagsGoInAsKnotsWhoseTextIsTheirGuid)
{
    EnsureLumxKeys();
    const QString guid = QStringLiteral("D4454E0E-2B4E-47A3-8619-326605FD624C");
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "in place of the selection" : "after the selection");
        MakeMarkupDocument(u"one two\n");
        SelectText(u"two");
        // Taken after selecting, so the only step between this state and the undo's result is the
        // tag.
        const FullState before = FullStateOf(doc());
        ASSERT_TRUE(editor().insertTag(guid, overwrite));

        KnotInfo knot;
        // In "one two" the selected word runs from offset 4 to 7: a tag in its place starts at 4,
        // one after it at 7.
        const int32_t knotCp = At(overwrite ? 4 : 7);
        ASSERT_TRUE(FetchKnot(doc(), knotCp, &knot, kKnotTag));
        EXPECT_EQ(knot.firstCp, knotCp);
        // The knot takes one position at each end, so its text lies between firstCp + 1 and
        // limitCp - 1. The selection below covers the ends as well.
        EXPECT_EQ(RawTextString(doc(), knot.firstCp + 1, knot.limitCp - 1), guid);
        EXPECT_EQ(pane()->selectState.firstCp, knot.firstCp);
        EXPECT_EQ(pane()->selectState.limitCp, knot.limitCp);
        // One comparison serves both runs: the word must be gone when it was overwritten and still
        // there when it was not.
        EXPECT_EQ(Body().find(u"two") != std::u16string::npos, !overwrite);

        QString error;
        const std::optional<QString> lumx = LumxFromDoc(doc(), &error);
        ASSERT_TRUE(lumx) << error.toStdString();
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        ASSERT_TRUE(ImportLumx(read.get(), *lumx, LumxOrigin::kStored, &error)) << error.toStdString();
        KnotInfo kept;
        // The tag is looked for at the same position as in the source, so the text before it must
        // also come back at its full length.
        ASSERT_TRUE(FetchKnot(read.get(), knot.firstCp, &kept, kKnotTag));
        EXPECT_EQ(RawTextString(read.get(), kept.firstCp + 1, kept.limitCp - 1), guid);

        // One step must take back the tag and, in the overwriting run, restore the word. It
        // follows the export and import, so these must not have added undo entries of their own.
        views.manager.undo();
        EXPECT_TRUE(FullStateOf(doc()) == before);
    }
}

} // namespace LBPaneEditorTests
