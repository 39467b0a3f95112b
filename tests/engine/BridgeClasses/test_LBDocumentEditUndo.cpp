/*
 * Runs a table of editing commands through one check: each must change the document, leave exactly
 * one undo step, and be undone and redone exactly. A case gives the markup, the selection, an
 * optional preparation and the command. The loop builds the document, selects, prepares, forgets
 * the undo steps so far, and compares full snapshots around the command, the undo and the redo. A
 * new command is covered by adding a row to the table.
 */
#include "EditCommandTest.h"

#include "CountedObject.h"
#include "knots/knot.h"
#include "layout/formatLine.h"

#include <functional>

class LBDocumentEditUndoTest : public EditCommandTest
{
};

namespace {

struct UndoCase
{
    const char *name;
    std::u16string markup;
    int32_t first;  // body offsets of the selection
    int32_t limit;
    // Runs before the command, its undo steps forgotten (a list to work on...).
    std::function<void(EditCommandTest &)> prepare;
    std::function<void(EditCommandTest &)> command;
    // Passed on to MakeMarkupDocument. The automatic list case needs it, since otherwise Tab after
    // a lone "*" would type a tab instead of starting a list.
    bool autoList = false;
};

// A bullet list of the selected paragraphs.
void MakeBulletList(EditCommandTest &test)
{
    // The list is made from the current selection, so a case must select its paragraphs before its
    // preparation runs.
    const SelectState &selection = test.pane()->selectState;
    test.MakeList(selection.firstCp - kBodyStart, selection.limitCp - kBodyStart);
}

void SelectIn(EditCommandTest &test, int32_t first, int32_t limit)
{
    test.Select(EditCommandTest::At(first), EditCommandTest::At(limit));
}

// Points the context menu at the kink of the knot at a body offset.
void SaveKink(EditCommandTest &test, int32_t offset, uint32_t knotType, int32_t code)
{
    FormatLineState line;
    line.knotMarkCount = 1;
    // Mark 0 is the only one filled in, which is why the commands that act on the saved kink are
    // called with index 0.
    line.knotMarks[0] = {test.KnotAt(offset, knotType).firstCp, 0, code};
    test.editor().saveKinkInfo(line);
}

} // namespace

// Every command is one undo step; undo gives back the text, runs and knots
// exactly as they were, and redo exactly what the command made.
TEST_F(LBDocumentEditUndoTest, EveryCommandIsOneStepThatUndoesAndRedoesExactly)
{
    const auto none = [](EditCommandTest &) {};
    const UndoCase cases[] = {
        {"type", u"ab\n", 1, 1, none, [](EditCommandTest &t) { t.editor().insert(QStringLiteral("x"), true, false); }},
        {"paste lines", u"ab\n", 1, 2, none,
         [](EditCommandTest &t) { t.editor().insert(QStringLiteral("1\r\n2\r3"), false, true); }},
        {"delete backward", u"abc\n", 2, 2, none,
         [](EditCommandTest &t) { t.editor().deleteForward(false, false, false); }},
        {"delete word forward", u"one two\n", 0, 0, none,
         [](EditCommandTest &t) { t.editor().deleteForward(true, true, false); }},
        {"delete to paragraph end", u"abc\ndef\n", 1, 1, none,
         [](EditCommandTest &t) { t.editor().deleteForward(true, true); }},
        {"tab", u"ab\n", 1, 1, none, [](EditCommandTest &t) { t.editor().insertOrObeyTab(false); }},
        {"forced tab", u"ab\n", 1, 1, none, [](EditCommandTest &t) { t.editor().insertOrObeyForcedTab(false); }},
        {"change case", u"hello world\n", 0, 11, none, [](EditCommandTest &t) { t.editor().changeCase(); }},
        {"baseline", u"text\n", 0, 4, none, [](EditCommandTest &t) { t.editor().changeBaseline(1, 0); }},
        {"check box", u"ab\n", 1, 1, none, [](EditCommandTest &t) { t.editor().insertCheckbox(); }},
        {"divider", u"abcd\n", 1, 3, none, [](EditCommandTest &t) { t.editor().insertDivider(2, false); }},
        {"link", u"see here\n", 4, 8, none,
         [](EditCommandTest &t) { t.editor().insertLink(QStringLiteral("www.example.org"), QStringLiteral("here")); }},
        {"bookmark", u"Heading\n", 0, 7, none,
         [](EditCommandTest &t) { t.editor().createBookmark(QStringLiteral("Intro")); }},
        {"rename bookmark", u"[bookmark]0123|old[/bookmark]\n", 0, 0, none,
         [](EditCommandTest &t) { t.editor().updateBookmark(QStringLiteral("new name"), EditCommandTest::At(6)); }},
        {"picture", u"ab\n", 1, 1, none,
         [](EditCommandTest &t) {
             CountedObject *image = new CountedObject;
             t.editor().addAndInsertPicture(image);
             // Gives up the reference the test got from new, once the command has run.
             image->release();
         }},
        {"toggle check box", u"a[checkbox]b\n", 0, 0, none,
         [](EditCommandTest &t) {
             // Offset 1 is the check box, right after the "a".
             SaveKink(t, 1, kKnotCheckbox, 1);
             t.editor().executeSpecial(0);
         }},
        {"deactivate link", u"[link]http://x.org|x[/link]\n", 0, 0, none,
         [](EditCommandTest &t) {
             SaveKink(t, 0, kKnotLink, 4);
             t.editor().deactivateLink(0);
         }},
        {"insert list", u"one\ntwo\n", 0, 8, none, MakeBulletList},
        {"convert list", u"one\ntwo\n", 0, 8, MakeBulletList, [](EditCommandTest &t) { t.editor().convertList(); }},
        {"list indent", u"one\ntwo\n", 0, 8,
         [](EditCommandTest &t) {
             MakeBulletList(t);
             // The list's opening character shifts its text by one, so "two", at offset 4 in the
             // markup, now starts at 5.
             SelectIn(t, 5, 5);
         },
         [](EditCommandTest &t) { t.editor().changeListIndent(true); }},
        {"auto list", u"\n", 0, 0,
         [](EditCommandTest &t) { t.editor().insert(QStringLiteral("*"), true, false); },
         [](EditCommandTest &t) { t.editor().insertOrObeyTab(false); }, true},
        {"end list by Return", u"one\n\n", 0, 5,
         [](EditCommandTest &t) {
             MakeBulletList(t);
             // With the opening character in front, offset 5 is the empty second item, where
             // Return ends the list instead of adding an item.
             SelectIn(t, 5, 5);
         },
         [](EditCommandTest &t) { t.editor().insert(QStringLiteral("\n"), true, false); }},
        {"move in list", u"a\nb\nc\n", 0, 6,
         [](EditCommandTest &t) {
             MakeBulletList(t);
             // Puts the caret in the first entry, "a", which move 3 then takes to the end of the
             // list.
             SelectIn(t, 1, 1);
         },
         [](EditCommandTest &t) { t.editor().moveInList(3); }},
        {"renumber", u"3) a\n7) b\n9) c\n", 0, 15, none, [](EditCommandTest &t) { t.editor().renumber(); }},
        {"paragraph indent", u"text\n", 0, 0,
         [](EditCommandTest &t) {
             // Fixes the page width and the tab step, so that the indent has room to grow by a
             // known amount.
             t.doc()->docProps.ignoreMargins = 0;
             t.doc()->paperWidth = 612;
             t.doc()->docProps.defaultTabWidth = 36 * 12700;
         },
         [](EditCommandTest &t) { t.editor().changeParaIndent(true); }},
    };
    for (const UndoCase &c : cases) {
        SCOPED_TRACE(c.name);
        MakeMarkupDocument(c.markup, c.autoList);
        SelectIn(*this, c.first, c.limit);
        c.prepare(*this);
        // Setting up and preparing may have left undo steps. They are dropped here so that the
        // count of one below belongs to the command alone.
        undoHost.manager.clearUndo();
        const FullState before = FullStateOf(doc());
        c.command(*this);
        const FullState after = FullStateOf(doc());
        // A command that did nothing would pass the undo and redo comparisons without proving
        // anything, so a change is required first.
        EXPECT_FALSE(after == before) << "the command changed nothing";
        // The count is taken before undoing. One step means a command made of several edits, such
        // as a paste of three lines over a selection, is undone in one go.
        EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
        EXPECT_TRUE(DocumentIsConsistent(doc()));
        undoHost.manager.undo();
        EXPECT_TRUE(FullStateOf(doc()) == before) << "undo";
        undoHost.manager.redo();
        EXPECT_TRUE(FullStateOf(doc()) == after) << "redo";
        undoHost.manager.clearUndo();
    }
}
