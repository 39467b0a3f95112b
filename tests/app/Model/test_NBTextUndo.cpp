#include "TextNoteFixture.h"

#include "BWUndoManager.h"
#include "Model/NBTextUndo.h"
#include "Model/NBUndo.h"
#include "NotebookFixture.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "lumx/lumxWriter.h"

#include <functional>

namespace {

// A text note shown in its notebook's window, whose edits go to the notebook's
// undo stack, edited through the engine document's own commands.
class TextUndoTest : public TextNoteTest
{
public:
    void SetUp() override
    {
        TextNoteTest::SetUp();
        notebook->makeUndoManager();
        notebook->setWindowController(&window);
        note = makeNote(page);
        note->setLumx(NewTitleLumx(QStringLiteral("Groceries")).value());
        ASSERT_TRUE(note->instantiateDocument());
        body = KnotLimitCp(document().lumaretDoc(), 0);
    }

    void TearDown() override
    {
        note.reset();
        if (notebook->undoManager())
            notebook->undoManager()->clearUndo();
        notebook->setWindowController(nullptr);
        ResetTextUndoState();
        TextNoteTest::TearDown();
    }

    // The note's document; undo makes it anew from the restored text.
    NBLumaretDocument &document() { return *note->instantiateDocument(); }

    void type(const QString &text)
    {
        for (const QChar unit : text)
            ASSERT_TRUE(document().activeEditor().insert(QString(unit), true, true));
    }
    void paste(const QString &text) { ASSERT_TRUE(document().activeEditor().insert(text, false, false)); }
    void click(int32_t offset) { document().activeEditor().setSelection(body + offset, 0); }
    void select(int32_t offset, int32_t length) { document().activeEditor().setSelection(body + offset, length); }
    void backspace() { ASSERT_TRUE(document().activeEditor().deleteForward(false, false, false)); }
    void forwardDelete() { ASSERT_TRUE(document().activeEditor().deleteForward(true, false, false)); }
    void bold(bool on) { document().applyCharacterFormat(document().activeEditor().pane(), QStringLiteral("bold"), on); }

    // The text as the document writes it.
    QString lumx() { return LumxFromDoc(document().lumaretDoc(), nullptr).value_or(QString()); }

    // The names of the steps, bottom to top, found by undoing every one.
    QStringList undoAll()
    {
        QStringList names;
        QString title;
        while (notebook->undoManager()->validateState(true, &title)) {
            names.prepend(title);
            if (!UndoEdit(*notebook))
                break;
        }
        return names;
    }

    TestWindow window;
    std::shared_ptr<NBTextNote> note;
    int32_t body = 0;
};

} // namespace

// Steps a user expects: a run of typing, deleting or formatting at one place
// is one step; anything in between starts another. Undoing every step gives
// back the text byte for byte, and redoing them all the edited text.
TEST_F(TextUndoTest, EditsMergeIntoTheStepsAUserExpects)
{
    const struct {
        const char *name;
        std::function<void(TextUndoTest &)> edit;
        QStringList steps;
    } cases[] = {
        {"typing at one place", [](TextUndoTest &t) { t.click(9), t.type(QStringLiteral("abc")); },
         {QStringLiteral("Undo Typing")}},
        {"typing, a click, typing",
         [](TextUndoTest &t) { t.click(9), t.type(QStringLiteral("a")), t.click(2), t.type(QStringLiteral("b")); },
         {QStringLiteral("Undo Typing"), QStringLiteral("Undo Typing")}},
        {"three backspaces", [](TextUndoTest &t) { t.click(9), t.backspace(), t.backspace(), t.backspace(); },
         {QStringLiteral("Undo Delete")}},
        {"three forward deletes", [](TextUndoTest &t) { t.click(2), t.forwardDelete(), t.forwardDelete(), t.forwardDelete(); },
         {QStringLiteral("Undo Delete")}},
        {"a backspace, then a forward delete", [](TextUndoTest &t) { t.click(5), t.backspace(), t.forwardDelete(); },
         {QStringLiteral("Undo Delete"), QStringLiteral("Undo Delete")}},
        {"typing, then backspaces", [](TextUndoTest &t) { t.click(9), t.type(QStringLiteral("xyz")), t.backspace(), t.backspace(); },
         {QStringLiteral("Undo Typing"), QStringLiteral("Undo Delete")}},
        {"bold again and again on one range", [](TextUndoTest &t) { t.select(0, 4), t.bold(true), t.bold(false), t.bold(true); },
         {QStringLiteral("Undo Formatting")}},
        {"bold on two ranges", [](TextUndoTest &t) { t.select(0, 4), t.bold(true), t.select(5, 3), t.bold(true); },
         {QStringLiteral("Undo Formatting"), QStringLiteral("Undo Formatting")}},
        {"typing, saving, typing",
         [](TextUndoTest &t) { t.click(9), t.type(QStringLiteral("a")), t.note->ensureChangesAreSaved(), t.type(QStringLiteral("b")); },
         {QStringLiteral("Undo Typing"), QStringLiteral("Undo Typing")}},
        {"a paste, then typing after it",
         [](TextUndoTest &t) { t.click(9), t.paste(QStringLiteral(" pasted\nlines")), t.type(QStringLiteral("xy")); },
         {QStringLiteral("Undo Paste"), QStringLiteral("Undo Typing")}},
        {"typing, a paste, typing",
         [](TextUndoTest &t) {
             t.click(9), t.type(QStringLiteral("a")), t.paste(QStringLiteral("bc")), t.type(QStringLiteral("d"));
         },
         {QStringLiteral("Undo Typing"), QStringLiteral("Undo Paste"), QStringLiteral("Undo Typing")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = lumx();
        c.edit(*this);
        const QString after = lumx();
        ASSERT_NE(after, before);
        EXPECT_EQ(undoAll(), c.steps);
        EXPECT_EQ(lumx(), before);
        for (qsizetype i = 0; i < c.steps.size(); ++i)
            EXPECT_TRUE(RedoEdit(*notebook));
        EXPECT_EQ(lumx(), after);
        // The next case starts from a history of its own.
        notebook->undoManager()->clearUndo();
        note->setDocument(nullptr);
        note->setLumx(before);
        note->setReady(true);
    }
    for (const char *message : {"Unmapped undo descriptor", "Missing CommitUndo", "No notebook for undo"})
        EXPECT_FALSE(log.records().join(u'\n').contains(QLatin1String(message))) << message;
}

// Undoing a step selects the text it had selected before its first edit.
TEST_F(TextUndoTest, UndoingRestoresTheSelectionBeforeTheStep)
{
    select(0, 4);
    bold(true);
    select(1, 1);
    type(QStringLiteral("Z"));
    void *data = notebook->undoManager()->dataForCurrentUndoAction(nullptr, nullptr);
    ASSERT_TRUE(data);
    const UndoItem &item = *static_cast<UndoItem *>(data);
    EXPECT_EQ(item.selectionStart, body + 1);
    EXPECT_EQ(item.selectionEnd, body + 2);
}

// A note made by typing on the page: its "Add Note" step becomes typing, and
// what is typed next joins it.
TEST_F(TextUndoTest, TypingIntoANoteMadeByTypingJoinsItsStep)
{
    const QString before = lumx();
    ASSERT_TRUE(notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddNote, {note->guid()}));
    notebook->undoManager()->updateCurrentAction(kUndoTyping);
    notebook->undoManager()->updateCurrentDescriptor(UndoNameForEngineDescriptor(kUndoNameTyping));
    CoalesceAddAndTypeUndo(notebook.get(), document().lumaretDoc(), CurrentPane(document().lumaretDoc()));
    document().activeEditor().setSelection(document().userLength() - 1, 0);
    type(QStringLiteral("xyz"));
    EXPECT_EQ(undoAll(), QStringList{QStringLiteral("Undo Typing")});
    EXPECT_EQ(lumx(), before);
}

// A locked note changes nothing and leaves nothing to undo.
TEST_F(TextUndoTest, ALockedNoteRecordsNoStep)
{
    click(9);
    note->setLocked(true);
    EXPECT_FALSE(document().activeEditor().insert(QStringLiteral("a"), true, true));
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
    note->setLocked(false);
    type(QStringLiteral("a"));
    EXPECT_TRUE(notebook->undoManager()->isUndoAvailable());
}
