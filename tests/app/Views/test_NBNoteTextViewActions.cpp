/*
 * Runs a text note's commands by action name and tag over real documents, and checks the text, the
 * formatting, the undo title and which items are enabled. A test makes a note with focusedNote,
 * selects a range counted from bodyStart, runs the command, and selects again to read formatting,
 * because the property readers answer for the pane's selection. Reading helpers that select, such
 * as sizeAt, leave the selection moved. State that outlives a note, such as the recent highlight,
 * the alert service and the file size limit, is put back by the test or fixture that changes it.
 */
#include "TextActionsFixture.h"

#include "BWUndoManager.h"
#include "Controllers/NBPrefController.h"
#include "LBPaneEditor.h"
#include "ControllerFixture.h"
#include "Core/internalLink.h"
#include "Model/NBHighlightMenu.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBTextStyles.h"
#include "Model/NBUndo.h"
#include "OtherSources/engineClipboard.h"
#include "Views/NBFormatBrush.h"
#include "Views/NBMenuBar.h"
#include "document/LumaretDoc.h"
#include "host/LumaretObject.h"
#include "host/engineState.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "lumx/lumxPictureFiles.h"
#include "panes/paneRecords.h"
#include "properties/property.h"
#include "properties/propertyRecords.h"
#include "bwQtColor.h"
#include "text/visibleText.h"

#include "Workspace.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include <memory>
#include <vector>

namespace NBNoteTextViewActionsTests {

// What each command allows in each kind of selection, over real documents.
TEST_F(TextActionsTest, EachCommandIsEnabledAsTheSelectionAndTheLocksAllow)
{
    // The values index the names and the flag strings of the rows, so a new situation needs a name
    // and one more flag in every row. Text has no case of its own in make: it takes the default
    // branch.
    enum Situation { Title, Caret, Text, Picture, Cells, Block, List, LockedNote, LockedPage, kSituations };
    const char *names[kSituations] = {"title",        "caret", "text",        "picture",    "table cells",
                                      "cell block", "list",  "locked note", "locked page"};
    // Makes the note of the situation, focused, with its selection.
    const auto make = [this](Situation situation) -> std::shared_ptr<NBNote> {
        // A title is a note of another kind, so this branch returns before the plain text note is
        // made. The reload comes before the focus, since the new note needs a view to take it.
        if (situation == Title) {
            page->setName(QStringLiteral("Plans"));
            const auto title = addNote(page, {0, 0, 0, 0}, kNoteTypeTitle);
            reloadPage();
            focus(title);
            editorOf(title).setSelection(bodyStart(title), 0);
            return title;
        }
        const auto note = focusedNote(QStringLiteral("Some words here"));
        LBPaneEditor &editor = editorOf(note);
        const int32_t start = bodyStart(note);
        switch (situation) {
        case Caret:
            editor.setSelection(start + 2, 0);
            break;
        case Picture:
            insertPicture(note);
            break;
        // Both situations put the same 2 by 2 table at the end of the text. Cells keeps the caret
        // that CreateTable leaves; Block goes on to select the columns. The check is an EXPECT
        // because an ASSERT returns without a value, which a lambda returning a note cannot do.
        case Cells:
        case Block:
            editor.setSelection(documentOf(note).userLength() - 1, 0);
            EXPECT_TRUE(CreateTable(documentOf(note), 2, 2));
            if (situation == Block)
                editor.selectTableColumns();
            break;
        case List:
            run(note, QStringLiteral("insertList"), 1);
            editor.setSelection(start + 1, 0);
            break;
        case LockedNote:
        case LockedPage:
            // The same 4 characters are selected as for Text, before the lock goes on, so a flag
            // that differs from Text comes from the lock: cut is enabled for Text and under
            // neither lock, copy for all three.
            editor.setSelection(start, 4);
            if (situation == LockedNote)
                note->setLocked(true);
            else
                page->setLocked(true);
            break;
        default:
            editor.setSelection(start, 4);
            break;
        }
        return note;
    };
    struct Row {
        const char *action;
        int64_t tag;
        // One flag per situation, in the order above.
        const char *enabled;
    };
    // Flags are read by position. For copy, "001101011" means enabled for text, picture, cell
    // block, locked note and locked page, and disabled for title, caret, table cells and list.
    const Row rows[] = {
        {"insertBookmark", 0, "011110100"},
        {"insertCheckbox", 0, "011110100"},
        {"insertDivider", 0, "011111000"},
        {"insertDate", 0, "111111100"},
        {"changeFontSize", 1, "111111100"},
        {"subscript", 1, "111111100"},
        {"insertList", 1, "111111100"},
        {"changeListIndent", 1, "011110100"},
        {"setCase", 1, "001101000"},
        {"cut", 0, "001101000"},
        {"delete", 0, "001101000"},
        {"copy", 0, "001101011"},
        {"sortText", 0, "011111100"},
        {"deleteList", 0, "000000100"},
        {"selectList", 0, "000000100"},
        {"newTable", 0, "011111000"},
        {"insertRowsAbove", 0, "000011000"},
        {"checkboxColumn", 0, "000011000"},
        {"toggleTableBorder", 0, "000011000"},
        {"selectTable", 0, "000011000"},
        {"align", 0, "011111100"},
        {"setBold", 0, "111111100"},
        {"applyDefaultFont", 0, "111011100"},
        {"changeHighlight", 0, "111111100"},
        {"setCharFormat", 1, "111011100"},
        {"insertSpecialCharacter", 0, "111111100"},
        {"insertBeforeTable", 0, "000011000"},
        {"scalePicture", 100, "000100000"},
        {"verticalAlign", 0, "000100000"},
        {"setFindString", 0, "001001011"},
        {"copyBookmarkLink", 0, "000000000"},
        {"showStructure", 0, "111111111"},
        {"jumpToSelection", 0, "111111111"},
    };
    for (int situation = 0; situation < kSituations; ++situation) {
        SCOPED_TRACE(names[situation]);
        const auto note = make(Situation(situation));
        for (const Row &row : rows)
            EXPECT_EQ(enabled(note, QLatin1String(row.action), row.tag), row.enabled[situation] == '1') << row.action;
        // Inside a table the table item converts it back to text.
        QAction *table = item(QStringLiteral("newTable"));
        // Validation sets the item's text as well as its state, so it runs against this note's
        // selection just before the text is read.
        textOf(note).validateMenuItem(QStringLiteral("newTable"), table);
        EXPECT_EQ(table->text(), situation == Cells || situation == Block ? QStringLiteral("Convert Table to Text")
                                                                         : QStringLiteral("Insert Table\u2026"));
        // Both locks come off whatever the situation was, so the note is deleted from an unlocked
        // page and the next situation starts with neither.
        note->setLocked(false);
        page->setLocked(false);
        page->deleteNote(note);
        reloadPage();
    }
}

// Pasting into a title is refused only for a single picture of the engine's own copy.
TEST_F(TextActionsTest, ATitleRefusesAPastedPictureButTakesText)
{
    const auto note = focusedNote(QStringLiteral("Words and a picture "));
    page->setName(QStringLiteral("Plans"));
    const auto title = addNote(page, {0, 0, 0, 0}, kNoteTypeTitle);
    // The title gets its view from the reload; the focus then goes back to the text note, from
    // which the picture is copied.
    reloadPage();
    focus(note);
    insertPicture(note);
    ASSERT_TRUE(run(note, QStringLiteral("copy")));
    // The refusal depends on a copy of the engine's own, so the test stops here if there is none.
    ASSERT_NE(g_clipboardDoc, nullptr);
    EXPECT_TRUE(enabled(note, QStringLiteral("paste")));
    focus(title);
    EXPECT_FALSE(enabled(title, QStringLiteral("paste")));

    focus(note);
    // The five characters of "Words" take the picture's place on the clipboard, and the same title
    // now accepts the paste.
    editorOf(note).setSelection(bodyStart(note), 5);
    ASSERT_TRUE(run(note, QStringLiteral("copy")));
    focus(title);
    EXPECT_TRUE(enabled(title, QStringLiteral("paste")));
}

TEST_F(TextActionsTest, CaseChangesFollowTheirModeAndRepeatedChangesAreOneStep)
{
    struct Case {
        int64_t mode;
        const char *before;
        const char *after;
    };
    // Modes 0 and 1 make everything small or capital, 2 capitalises words and 3 sentences. Modes 2
    // and 3 also lower capitals that are already there: WAR becomes War, and QUICK becomes quick.
    const Case cases[] = {
        {0, "The QUICK Fox. A Dog", "the quick fox. a dog"},
        {1, "the quick fox. a dog", "THE QUICK FOX. A DOG"},
        // Stop-list words stay small unless they begin a sentence.
        {2, "the WAR and the peace. of mice", "The War and the Peace. Of Mice"},
        {3, "THE QUICK FOX. A DOG", "The quick fox. A dog"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        const auto note = focusedNote(QLatin1String(c.before));
        // The texts are plain ASCII, so the byte count of the literal is also its length in
        // document positions.
        editorOf(note).setSelection(bodyStart(note), int32_t(qstrlen(c.before)));
        ASSERT_TRUE(run(note, QStringLiteral("setCase"), c.mode));
        EXPECT_EQ(plainText(note), QLatin1String(c.after));
        EXPECT_EQ(undoTitle(), QStringLiteral("Capitalization"));
        page->deleteNote(note);
        reloadPage();
    }

    const auto note = focusedNote(QStringLiteral("Mixed Case"));
    editorOf(note).setSelection(bodyStart(note), 10);
    ASSERT_TRUE(run(note, QStringLiteral("setCase"), 1));
    // The second change acts on the selection the first one left and joins its undo step: the text
    // goes from "Mixed Case" to "MIXED CASE" to "mixed case", and one undo leads straight back to
    // "Mixed Case".
    ASSERT_TRUE(run(note, QStringLiteral("setCase"), 0));
    EXPECT_EQ(plainText(note), QStringLiteral("mixed case"));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(plainText(note), QStringLiteral("Mixed Case"));
}

TEST_F(TextActionsTest, ACutIsUndoneAsCut)
{
    const auto note = focusedNote(QStringLiteral("Cut this out"));
    // The space after the word is cut with it: taking 4 characters from "Cut this out" leaves
    // "this out", and taking 5 from that leaves "out".
    editorOf(note).setSelection(bodyStart(note), 4);
    ASSERT_TRUE(run(note, QStringLiteral("cut")));
    EXPECT_EQ(plainText(note), QStringLiteral("this out"));
    EXPECT_EQ(undoTitle(), QStringLiteral("Cut"));
    // The key takes the same way.
    editorOf(note).setSelection(bodyStart(note), 5);
    QTest::keySequence(&textOf(note), QKeySequence::Cut);
    EXPECT_EQ(plainText(note), QStringLiteral("out"));
    EXPECT_EQ(undoTitle(), QStringLiteral("Cut"));
}

TEST_F(TextActionsTest, TableCommandsAddRowsAColumnOfCheckBoxesAndABorderOfItsOwnStep)
{
    const auto note = focusedNote(QStringLiteral("Table:"));
    ASSERT_TRUE(CreateTable(documentOf(note), 3, 2));
    // An undo makes the note's document anew: everything is asked of the current one.
    const auto intoTable = [&] {
        // "Table:" is 6 characters long, so the position 7 past the body's start lies in the table
        // after it. FetchKnot gives the range of the table around that position, and firstCp + 1
        // puts the caret just inside.
        KnotInfo table{};
        EXPECT_TRUE(FetchKnot(documentOf(note).lumaretDoc(), bodyStart(note) + 7, &table, kKnotTable));
        editorOf(note).setSelection(table.firstCp + 1, 0);
    };
    const auto table = [&](const char *key) {
        // The caret goes into the table first, because tableProperties answers for the table that
        // holds the pane's selection.
        intoTable();
        return documentOf(note).tableProperties(textOf(note).pane())->value(QLatin1String(key)).toInt();
    };
    const auto border = [&](const char *key) {
        intoTable();
        return documentOf(note).borderProperties(textOf(note).pane(), kDomainTable)->value(QLatin1String(key));
    };
    const int rowsBefore = table("#rows");
    intoTable();
    ASSERT_TRUE(run(note, QStringLiteral("insertRowsAbove")));
    ASSERT_TRUE(run(note, QStringLiteral("insertRowsBelow")));
    // The caret covers a single row, so each command adds one. The count is compared with the one
    // read before the commands, not with a fixed number.
    EXPECT_EQ(table("#rows"), rowsBefore + 2);
    EXPECT_EQ(undoTitle(), QStringLiteral("Insert Rows"));
    intoTable();
    ASSERT_TRUE(run(note, QStringLiteral("checkboxColumn")));
    EXPECT_EQ(undoTitle(), QStringLiteral("Column Checkboxes"));

    // The item is checked while the table has a border; a new table has one.
    QAction *item = this->item(QStringLiteral("toggleTableBorder"));
    const auto checked = [&] {
        intoTable();
        // The item keeps the state of its last validation, so every call validates it again, with
        // the caret in the table.
        textOf(note).validateMenuItem(QStringLiteral("toggleTableBorder"), item);
        return item->isChecked();
    };
    EXPECT_NE(border("type").toInt(), 0);
    EXPECT_TRUE(checked());
    ASSERT_TRUE(run(note, QStringLiteral("toggleTableBorder")));
    EXPECT_EQ(border("type").toInt(), 0);
    EXPECT_FALSE(checked());
    // Typing between keeps the two border changes apart.
    QTest::keyClicks(&textOf(note), QStringLiteral("x"));
    // The letter was typed where checked() had left the caret. The caret is placed again so that
    // the toggle acts on the table.
    intoTable();
    ASSERT_TRUE(run(note, QStringLiteral("toggleTableBorder")));
    // Turning the border on again has to write type, width and colour together; a type other than
    // 0 alone would not show that.
    EXPECT_EQ(border("type").toInt(), 14);
    EXPECT_EQ(border("b_width").toInt(), 6350);
    EXPECT_EQ(border("b_color").toUInt(), Kolor(204, 204, 204, 100).value());
    EXPECT_TRUE(checked());

    // Typing after the border is a step of its own; the undo after it takes
    // the whole border back, colour and width with it.
    QTest::keyClicks(&textOf(note), QStringLiteral("ab"));
    EXPECT_EQ(undoTitle(), QStringLiteral("Typing"));
    undo();
    EXPECT_EQ(border("type").toInt(), 14);
    undo();
    EXPECT_EQ(border("type").toInt(), 0);
    // What is left is the step that took the first border away.
    EXPECT_EQ(undoTitle(), QStringLiteral("Formatting"));
}

TEST_F(TextActionsTest, FontSizesStepByStandardSizes)
{
    const auto note = focusedNote(QStringLiteral("small LARGE"));
    NBLumaretDocument &document = documentOf(note);
    // Selects the range it measures and leaves it selected, so a command that works on the
    // selection needs its own setSelection after a call.
    const auto sizeAt = [&](int32_t first, int32_t length) {
        editorOf(note).setSelection(first, length);
        return document.characterProperties(textOf(note).pane(), true)->value(QStringLiteral("font")).value<QFont>().pointSize();
    };
    const int32_t start = bodyStart(note);
    editorOf(note).setSelection(start + 6, 5);
    document.applyCharacterFormat(textOf(note).pane(), QStringLiteral("size"), 24);
    // The size the note starts with is read, not assumed, and the expected sizes are worked out
    // from it with StepOffsetFontSize.
    const int32_t small = sizeAt(start, 5);

    editorOf(note).setSelection(start, 5);
    ASSERT_TRUE(run(note, QStringLiteral("changeFontSize"), 1));
    EXPECT_EQ(sizeAt(start, 5), StepOffsetFontSize(small, 1));
    EXPECT_EQ(sizeAt(start + 6, 5), 24);

    // The whole text: every run one size bigger, whatever its size.
    const int32_t stepped = sizeAt(start, 5);
    // sizeAt has just selected "small" alone, yet the checks below find "LARGE" changed too:
    // bumpFontSize works on the whole text, not on the selection.
    textOf(note).bumpFontSize(true);
    EXPECT_EQ(sizeAt(start, 5), StepOffsetFontSize(stepped, 1));
    EXPECT_EQ(sizeAt(start + 6, 5), StepOffsetFontSize(24, 1));
    // A step down reverses the step up, so the larger run is back at 24.
    textOf(note).bumpFontSize(false);
    EXPECT_EQ(sizeAt(start + 6, 5), 24);
}

TEST_F(TextActionsTest, AHighlightIsAppliedRememberedAndCheckedWithItsSwatch)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    const Kolor kept = preferences.mostRecentHighlight();
    // The preferences are one shared object for the whole process. The guard puts the colour back
    // even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] { preferences.setMostRecentHighlight(kept); });
    // A tag of 0 or more is an index into highlightDicts, so tag 1 stands for this second colour.
    const Kolor second = preferences.highlightDicts()[1].kolor;
    const auto note = focusedNote(QStringLiteral("marked text"));
    NBLumaretDocument &document = documentOf(note);
    const int32_t start = bodyStart(note);
    editorOf(note).setSelection(start, 6);
    ASSERT_TRUE(run(note, QStringLiteral("changeHighlight"), 1));
    EXPECT_EQ(preferences.mostRecentHighlight(), second);
    editorOf(note).setSelection(start, 6);
    EXPECT_EQ(document.characterProperties(textOf(note).pane(), false)->value(QStringLiteral("c_back_color")).toUInt(),
              second.value());

    // Tag -1 is no highlight, with a white swatch, and -2 is the most recent one. The text now has
    // the second colour, which is also the most recent, so both tag 1 and tag -2 are checked, and
    // 0 and -1 are not.
    for (const int64_t tag : {-1, 0, 1, -2}) {
        QAction *entry = item(QStringLiteral("changeHighlight"), tag);
        EXPECT_TRUE(textOf(note).validateMenuItem(QStringLiteral("changeHighlight"), entry));
        EXPECT_EQ(entry->isChecked(), tag == 1 || tag == -2) << tag;
        ASSERT_FALSE(entry->icon().isNull());
        const Kolor swatch = tag == -1 ? kWhiteKolor : tag == -2 ? second : preferences.highlightDicts()[tag].kolor;
        const QImage drawn = entry->icon().pixmap(15, 15).toImage();
        // Pixel (7, 7) is the middle of the 15 by 15 swatch, away from its edges; rgb() keeps
        // alpha out of the comparison.
        EXPECT_EQ(drawn.pixelColor(7, 7).rgb(), QColorFromColor(ColorFromKolor(swatch)).rgb()) << tag;
    }

    ASSERT_TRUE(run(note, QStringLiteral("changeHighlight"), -1));
    editorOf(note).setSelection(start, 6);
    // Tag -1 removes the highlight: the text ends with kNoKolor, not with the white that the
    // swatch shows.
    EXPECT_EQ(SelectionHighlight(document.lumaretDoc(), textOf(note).pane()), kNoKolor);
}

TEST_F(TextActionsTest, TheBrushCarriesCharacterOrParagraphFormattingInOneStep)
{
    const auto note = focusedNote(QStringLiteral("Source line\nTarget line\nOther line"));
    NBLumaretDocument &document = documentOf(note);
    Pane *pane = textOf(note).pane();
    // The first two lines are 11 characters and a line end each, so "Target" begins at start + 12
    // and "Other" at start + 24.
    const int32_t start = bodyStart(note);
    editorOf(note).setSelection(start, 6);
    document.applyCharacterFormat(pane, QStringLiteral("bold"), true);
    document.applyParagraphFormat(pane, QStringLiteral("p_align"), 1);

    // Character formatting onto a word of another paragraph.
    editorOf(note).setSelection(start, 6);
    // Tag 0 loads character formatting and tag 1, further down, paragraph formatting. Loading
    // reads the selection of that moment; activating formats whatever is selected by then.
    ASSERT_TRUE(run(note, QStringLiteral("loadBrush"), 0));
    EXPECT_TRUE(enabled(note, QStringLiteral("activateBrush")));
    editorOf(note).setSelection(start + 12, 6);
    ASSERT_TRUE(run(note, QStringLiteral("activateBrush")));
    EXPECT_EQ(undoTitle(), QStringLiteral("Formatting"));
    editorOf(note).setSelection(start + 12, 6);
    EXPECT_TRUE(document.characterProperties(pane, false)->value(QStringLiteral("bold")).toBool());
    // The source paragraph has alignment 1, so 0 here shows that the brush left the paragraph
    // formatting behind.
    EXPECT_EQ(document.paragraphProperties(pane, false, false)->value(QStringLiteral("p_align")).toInt(), 0);

    // Paragraph formatting: the alignment, not the bold.
    editorOf(note).setSelection(start, 0);
    ASSERT_TRUE(run(note, QStringLiteral("loadBrush"), 1));
    // Two characters are enough to pick the paragraph that takes the alignment.
    editorOf(note).setSelection(start + 24, 2);
    ASSERT_TRUE(run(note, QStringLiteral("activateBrush")));
    EXPECT_EQ(undoTitle(), QStringLiteral("Formatting"));
    editorOf(note).setSelection(start + 24, 2);
    EXPECT_EQ(document.paragraphProperties(pane, false, false)->value(QStringLiteral("p_align")).toInt(), 1);
    EXPECT_FALSE(document.characterProperties(pane, false)->value(QStringLiteral("bold")).toBool());
    undo();
    editorOf(note).setSelection(start + 24, 2);
    // Document and pane are asked for again here, since those taken at the start may not outlast
    // the undo.
    EXPECT_EQ(documentOf(note).paragraphProperties(textOf(note).pane(), false, false)->value(QStringLiteral("p_align")).toInt(), 0);
}

TEST_F(TextActionsTest, AnArmedBrushPaintsTheTextThatTakesTheFocusAgain)
{
    const auto note = focusedNote(QStringLiteral("Bold words\nplain words"));
    NBLumaretDocument &document = documentOf(note);
    Pane *pane = textOf(note).pane();
    // The first line is 10 characters and a line end, so "plain" is the 5 characters from start +
    // 11.
    const int32_t start = bodyStart(note);
    editorOf(note).setSelection(start, 4);
    document.applyCharacterFormat(pane, QStringLiteral("bold"), true);
    ASSERT_TRUE(run(note, QStringLiteral("loadBrush"), 0));
    // The target is chosen, the brush armed (as the window's brush does) and the focus leaves.
    editorOf(note).setSelection(start + 11, 5);
    g_brushArmed = true;
    // Losing the focus paints nothing. The armed brush waits until the text has the focus again,
    // formats the selection it finds then and disarms itself.
    pageView->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    editorOf(note).setSelection(start + 11, 5);
    EXPECT_FALSE(document.characterProperties(pane, false)->value(QStringLiteral("bold")).toBool());
    focus(note);
    EXPECT_FALSE(g_brushArmed);
    editorOf(note).setSelection(start + 11, 5);
    EXPECT_TRUE(document.characterProperties(pane, false)->value(QStringLiteral("bold")).toBool());
}

} // namespace NBNoteTextViewActionsTests

namespace NBNoteTextViewActionsTests {

// Adds a way to read back the links in a note, by which the lines of a table of contents are
// checked.
class TableOfContentsTest : public TextActionsTest
{
protected:
    // The link knots of the note's text in order: (address, shown text).
    std::vector<std::pair<QString, QString>> links(const std::shared_ptr<NBNote> &note)
    {
        LumaretDoc *engine = documentOf(note).lumaretDoc();
        std::vector<std::pair<QString, QString>> found;
        for (int32_t cp = bodyStart(note); cp < engine->userLength; ++cp) {
            KnotInfo knot{};
            // A link counts only at its own first position, so a place inside one does not report
            // it again. The test on the character comes first and spares the lookup at ordinary
            // text.
            if (CharacterAtCp(engine, cp) < 2 && FetchKnot(engine, cp, &knot, kKnotLink) && knot.firstCp == cp) {
                found.emplace_back(LinkAddress(knot), LinkText(knot));
                // limitCp is the position just past the link. The loop's own step adds the 1 back:
                // for a link from 40 to 60, cp becomes 59 and the search goes on at 60.
                cp = knot.limitCp - 1;
            }
        }
        return found;
    }
};

TEST_F(TableOfContentsTest, EveryBookmarkGetsALinkedLineInTheCaretsFontAndSize)
{
    const auto note = focusedNote(QStringLiteral("Contents\nApples are red\nPears are green\nPlums are blue"));
    LBPaneEditor &editor = editorOf(note);
    // Taken before any bookmark is made, so the places of the words are counted in the bare text.
    const QString text = plainText(note);
    const int32_t start = bodyStart(note);
    // From the last, so that each bookmark leaves the places before it as they are.
    for (const char *word : {"Plums", "Pears", "Apples"}) {
        editor.setSelection(start + int32_t(text.indexOf(QLatin1String(word))), 0);
        editor.createBookmark(QString());
    }
    editor.setSelection(start, 8);
    documentOf(note).applyCharacterFormat(textOf(note).pane(), QStringLiteral("size"), 18);
    // The state the undo has to bring back: with the bookmarks and the bigger first line, but
    // without the table.
    const QString marked = plainText(note);
    // The caret stands in front of "Contents", which has just been set to 18, so the new lines go
    // above it and should take that size.
    editor.setSelection(start, 0);
    ASSERT_TRUE(run(note, QStringLiteral("insertTOC")));
    EXPECT_EQ(undoTitle(), QStringLiteral("Insert"));

    const std::vector<std::pair<QString, QString>> made = links(note);
    // The loop indexes names by line, so a wrong count has to end the test here. The names are in
    // text order, although the bookmarks were made from the last to the first.
    ASSERT_EQ(made.size(), 3u);
    const QStringList names = {QStringLiteral("Apples are red"), QStringLiteral("Pears are green"),
                               QStringLiteral("Plums are blue")};
    for (size_t line = 0; line < made.size(); ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(made[line].second, names[qsizetype(line)]);
        // Followed, the link reaches its own bookmark in this note.
        InternalLinkInfo info;
        ASSERT_EQ(IdentifyInternalLink(made[line].first, info, false), 4);
        EXPECT_EQ(info.targetGuid, note->guid());
        // The link's extra part identifies the bookmark, and the range comes back as first
        // position and length. The text just after that range has to begin with the words of the
        // line, which shows that the link leads to the right bookmark.
        const auto bookmark = viewOf(note)->rangeOfBookmark(info.extra);
        ASSERT_TRUE(bookmark);
        LumaretDoc *engine = documentOf(note).lumaretDoc();
        const int32_t after = bookmark->first + bookmark->second;
        EXPECT_TRUE(ExtractPlainText({engine, after, engine->userLength}, false).startsWith(names[qsizetype(line)]));
    }
    // The lines are selected, in the size found at the caret.
    const auto [first, length] = editor.selectionRange();
    EXPECT_EQ(first, start);
    const std::optional<QVariantMap> shown = documentOf(note).characterProperties(textOf(note).pane(), true);
    ASSERT_TRUE(shown && shown->contains(QStringLiteral("font")));
    EXPECT_EQ(shown->value(QStringLiteral("font")).value<QFont>().pointSize(), 18);
    // Each entry is a line of its own, and a line end follows the last one too, so "Contents"
    // still starts a new line.
    EXPECT_TRUE(plainText(note).startsWith(names.join(u'\n') + u'\n'));

    // One undo takes the whole table away.
    undo();
    EXPECT_EQ(plainText(note), marked);
}

TEST_F(TableOfContentsTest, ANoteWithoutBookmarksIsLeftAsItIsWithAnAlert)
{
    AlertRecorder alerts;
    BWAlertService::setSharedService(&alerts);
    // The service keeps a pointer to the local recorder. The guard is declared after it and so
    // runs before it is destroyed, also when an ASSERT returns early.
    const auto noAlerts = qScopeGuard([] { BWAlertService::setSharedService(nullptr); });
    const auto note = focusedNote(QStringLiteral("No marks here"));
    editorOf(note).setSelection(bodyStart(note), 2);
    const QString before = undoTitle();
    // The command counts as handled even though it inserts nothing; the unchanged undo title below
    // shows that no empty step was left.
    ASSERT_TRUE(run(note, QStringLiteral("insertTOC")));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("No bookmarks in note."));
    EXPECT_EQ(alerts.alerts[0].moreInfo, QStringLiteral("I can't insert a table of contents because there are no "
                                                      "bookmarks in this note from which to construct the TOC."));
    EXPECT_EQ(plainText(note), QStringLiteral("No marks here"));
    EXPECT_EQ(undoTitle(), before);
}

} // namespace NBNoteTextViewActionsTests

namespace NBNoteTextViewActionsTests {

// Copies of a picture of the text saved as files; the desktop's folder
// windows are recorded, not opened.
class SavePictureTest : public TextActionsTest
{
protected:
    void SetUp() override
    {
        TextActionsTest::SetUp();
        // Returning true tells the caller that the window was opened, so saving goes on as it
        // would on a desktop.
        platform::SetDesktopOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        BWAlertService::setSharedService(&alerts);
    }
    void TearDown() override
    {
        // Both hooks refer to members of this fixture, so they are taken out while those members
        // still exist, and before the base class tears down.
        BWAlertService::setSharedService(nullptr);
        platform::SetDesktopOpener({});
        TextActionsTest::TearDown();
    }
    // The format ImageMagick reads in the file; empty when it reads none.
    static QString identified(const QString &path)
    {
        QProcess identify;
        // ImageMagick goes by the contents before the suffix, so PNG bytes in a file named .jpg
        // would be reported as PNG.
        identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m"), path});
        identify.waitForFinished();
        return identify.exitCode() == 0 ? QString::fromLatin1(identify.readAllStandardOutput()) : QString();
    }

    QList<QUrl> opened;
    AlertRecorder alerts;
    QTemporaryDir folder;
};

TEST_F(SavePictureTest, APictureIsSavedAsPngAndJpegAndShownInItsFolder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    const auto note = focusedNote(QStringLiteral("A picture: "));
    insertPicture(note);
    EXPECT_TRUE(enabled(note, QStringLiteral("savePicture")));
    // savePictureTo is given nothing but the path, so the suffix has to choose the format.
    for (const auto &[name, format] : {std::pair{"copy.png", "PNG"}, std::pair{"copy.jpg", "JPEG"}}) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QLatin1String(name));
        ASSERT_TRUE(textOf(note).savePictureTo(path));
        EXPECT_EQ(identified(path), QLatin1String(format));
    }
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_FALSE(opened.isEmpty());
    // Only a selected picture is saved.
    editorOf(note).setSelection(bodyStart(note), 2);
    EXPECT_FALSE(enabled(note, QStringLiteral("savePicture")));
}

// A copy that cannot be written leaves the file it would have replaced whole.
// Root writes where it likes, so the write is made to fail by a file size limit.
TEST_F(SavePictureTest, AFailedSaveKeepsTheFileThereAndAlerts)
{
    const auto note = focusedNote(QStringLiteral("A picture: "));
    insertPicture(note);
    const QString path = folder.filePath(QStringLiteral("kept.png"));
    const QByteArray precious("these bytes must survive the failed save");
    {
        // The inner block closes the file, so its bytes are on disk before the save tries to
        // replace it.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(precious);
    }
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead, as on a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = before;
    // Only the soft limit is lowered, so it can be raised again without privileges. The signature
    // of a PNG file alone is 8 bytes long, so no whole picture fits.
    tight.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is kept and checked later: the limit holds for the whole process, test output
    // included, and an early return here would leave it in force.
    const bool saved = textOf(note).savePictureTo(path);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), precious);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't save picture."));
    // The alert names the file alone first, then the full path in the reason that follows.
    EXPECT_EQ(alerts.alerts[0].moreInfo, QStringLiteral("I couldn't save the picture to \"kept.png\". The image cannot be saved to \"%1\".").arg(path));
    // The folder is shown only after a save that worked.
    EXPECT_TRUE(opened.isEmpty());
    // Nothing half written is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.png")});
}

} // namespace NBNoteTextViewActionsTests
