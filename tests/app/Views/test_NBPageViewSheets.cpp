/*
 * Drives the page date, sort, table and style dialogs against a live page, text engine and undo
 * manager, and checks what they leave behind. A typical test puts notes on the page, shows it,
 * sets a selection or focus, opens a dialog and calls its handlers directly, then reads back the
 * engine's text, the borders, the saved guids or the undo title. Preferences and the style table
 * of g_prefDoc are state that dialogs read and change, so tests set the options they depend on
 * first. Selection and focus are set after the page is shown, because they act on its views.
 */
#include "PageViewFixture.h"
#include "TextNoteViewFixture.h"

#include "BWUndoManager.h"
#include "BWPreferences.h"
#include "DialogControllers/NBManageStyleDialog.h"
#include "DialogControllers/NBPageDateDialog.h"
#include "DialogControllers/NBSortDialog.h"
#include "DialogControllers/NBTableDialog.h"
#include "LBPaneEditor.h"
#include "Model/NBTextStyles.h"
#include "TestModelSettings.h"
#include "borders/borderSpec.h"
#include "knots/knot.h"
#include "host/engineState.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "text/visibleText.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QSpinBox>

#include <set>

namespace NBPageViewSheetsTests {

// The sheets that act on the page shown and on the text of its notes, with
// the engine running and the real views of text zidir.
class TextSheetsTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    // Carries out pending deleteLater requests while the page and its views still exist. Once the
    // base class has torn them down, a dialog deleted late could reach for objects that are gone.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WithTextNoteViews<FocusedPageViewTest>::TearDown();
    }

    // The paragraphs of the note's text, each ended by "\n".
    static QString textOf(const std::shared_ptr<NBTextNote> &note)
    {
        LumaretDoc *engine = documentOf(note).lumaretDoc();
        // The range starts behind the knot at position 0, where the note's own text begins, and
        // ends at userLength. The last paragraph's mark is included, so "x" reads back as "x\n".
        return ExtractPlainText(DocRange{engine, KnotLimitCp(engine, 0), engine->userLength}, false);
    }

    TestModelSettings settings;
};

// ---- Page date ----

TEST_F(TextSheetsTest, NowSetsThePageTimeInOneUndoStepAndSavesThePage)
{
    page->setPageTime(1000);
    showFocused(page);
    NBPageDateDialog *dialog = NBPageDateDialog::updateDate(*pageView);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->date().toSecsSinceEpoch(), 1000);
    // Emptied after the dialog has opened, so that the list compared below holds just the saves
    // that handleNow causes.
    storage.saved.clear();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    dialog->handleNow();
    // The clock may tick between the two readings, so the new time is checked against a range and
    // not against one value.
    EXPECT_GE(qint64(page->pageTime()), before);
    EXPECT_LE(qint64(page->pageTime()), QDateTime::currentSecsSinceEpoch());
    // Comparing with a one-element list also proves that the page was saved once and not twice.
    EXPECT_EQ(storage.saved, QStringList(page->guid()));
    QString title;
    ASSERT_TRUE(notebook->undoManager()->validateState(true, &title));
    EXPECT_EQ(title, QStringLiteral("Undo Page Date"));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(TextSheetsTest, EscapeAndAnUnchangedDateChangeNothing)
{
    page->setPageTime(1000);
    showFocused(page);
    storage.saved.clear();

    NBPageDateDialog *escaped = NBPageDateDialog::updateDate(*pageView);
    escaped->setDate(QDateTime::fromSecsSinceEpoch(5000));
    escaped->datePicker()->setFocus();
    // The key goes to the date field, which has the focus, and not to the dialog itself. Escape
    // has to close the sheet from there too, dropping the 5000 already entered.
    QTest::keyClick(escaped->datePicker(), Qt::Key_Escape);
    EXPECT_FALSE(escaped->isVisible());

    NBPageDateDialog *unchanged = NBPageDateDialog::updateDate(*pageView);
    // Confirming with the date still at 1000 has to count as no change: no save and no undo step.
    unchanged->ok();

    EXPECT_EQ(page->pageTime(), 1000u);
    EXPECT_TRUE(storage.saved.isEmpty());
    QString title;
    // The return value is left unchecked, since there may be nothing to undo here. What matters is
    // that the title is not that of a date change.
    notebook->undoManager()->validateState(true, &title);
    EXPECT_NE(title, QStringLiteral("Undo Page Date"));
}

// ---- Sort ----

TEST_F(TextSheetsTest, WithNothingSelectedTheWholeNoteIsSortedAndTheChoiceKept)
{
    NBPrefController &preferences = TestPreferences();
    // Starts from false so that the true expected below can only come from the dialog, which
    // chooses the whole note when the selection is empty and stores that choice.
    preferences.setSortWholeDoc(false);
    const auto note = addTextNote({50, 50, 300, 60}, QStringLiteral("pear\nApple\nfig"));
    showFocused(page);
    // A selection of length 0 is a bare caret, which the dialog treats as nothing selected.
    documentOf(note).activeEditor().setSelection(0, 0);
    auto *dialog = new NBSortDialog(documentOf(note), preferences);
    EXPECT_EQ(dialog->wholeThingButton()->text(), QStringLiteral("Sort entire note"));
    EXPECT_TRUE(dialog->wholeThingButton()->isChecked());
    EXPECT_TRUE(preferences.sortWholeDoc());
    EXPECT_TRUE(dialog->emptyCellButton()->isHidden()) << "only a table has empty cells";
    dialog->ok();
    EXPECT_EQ(textOf(note), QStringLiteral("Apple\nfig\npear\n"));
    delete dialog;
}

TEST_F(TextSheetsTest, TheOptionsOrderTheParagraphs)
{
    NBPrefController &preferences = TestPreferences();
    // Each row sorts its own note with three switches. As text "100" comes before "9" because the
    // first characters are compared; by value the order is 9, 10, 100. With the stop list on, "the
    // apple" sorts as "apple" and "an cherry" as "cherry", so the apple line moves from last place
    // to first.
    const struct {
        const char *what;
        bool reverse;
        bool numeric;
        bool stopList;
        const char *text;
        const char *expected;
    } cases[] = {
        {"alphabetical", false, false, false, "pear\nApple\nfig", "Apple\nfig\npear\n"},
        {"reversed", true, false, false, "pear\nApple\nfig", "pear\nfig\nApple\n"},
        {"numbers as text", false, false, false, "10\n9\n100", "10\n100\n9\n"},
        {"numbers by value", false, true, false, "10\n9\n100", "9\n10\n100\n"},
        {"numbers by value, reversed", true, true, false, "10\n9\n100", "100\n10\n9\n"},
        {"stop words count", false, false, false, "the apple\nbanana\nan cherry", "an cherry\nbanana\nthe apple\n"},
        {"stop words left out", false, false, true, "the apple\nbanana\nan cherry", "the apple\nbanana\nan cherry\n"},
    };
    std::vector<std::shared_ptr<NBTextNote>> notes;
    // Tops are 80 apart and notes 60 high (50, 130, 210 and so on), so they do not overlap. They
    // are added before the page is shown, so one showing covers them all.
    for (const auto &test : cases)
        notes.push_back(addTextNote({50, 50 + 80 * double(notes.size()), 300, 60}, QString::fromLatin1(test.text)));
    showFocused(page);
    for (size_t index = 0; index < std::size(cases); ++index) {
        const auto &test = cases[index];
        const std::shared_ptr<NBTextNote> &note = notes[index];
        documentOf(note).activeEditor().setSelection(0, 0);
        auto *dialog = new NBSortDialog(documentOf(note), preferences);
        // All three boxes are set in each round, because the preferences outlive the dialog and
        // would carry the previous case's choice into this one.
        dialog->reverseButton()->setChecked(test.reverse);
        dialog->numericButton()->setChecked(test.numeric);
        dialog->stopListButton()->setChecked(test.stopList);
        EXPECT_EQ(preferences.sortReverse(), test.reverse) << "the boxes set the preferences";
        dialog->ok();
        EXPECT_EQ(textOf(note), QString::fromLatin1(test.expected)) << test.what;
        delete dialog;
    }
}

// ---- Tables and dated text ----

// The table sheet the text asked for, confirmed with the size.
void ConfirmTableSheet(int rows, int columns)
{
    // The sheet is found as the active modal widget, so it must already be open. A failed ASSERT
    // here leaves only this helper; the calling test runs on.
    auto *sheet = qobject_cast<NBTableDialog *>(QApplication::activeModalWidget());
    ASSERT_TRUE(sheet);
    sheet->rowField()->setValue(rows);
    sheet->columnField()->setValue(columns);
    sheet->ok();
}

// The rows of the tables of the note's text.
int32_t TableRowCount(LumaretDoc *engine)
{
    // Keyed by each row's first position, so a row met at several positions of the scan still
    // counts once.
    std::set<int32_t> rows;
    for (int32_t cp = 0; cp < engine->userLength; ++cp) {
        KnotInfo row{};
        if (KnotTypeAtCp(engine, cp) == kKnotRow && FetchKnot(engine, cp, &row, kKnotRow))
            rows.insert(row.firstCp);
    }
    return int32_t(rows.size());
}

// The rows a table made for the rows asked has: a heading row more when the
// preferences' table look has one.
int32_t RowsMadeFor(int32_t asked)
{
    // With a heading row in the table look, 2 rows asked for give 3 in the text; without one they
    // give 2.
    return asked + (StoredRecordAt(g_prefDoc, g_prefDoc->normalTablePropIndex).props.tableProps.titleRow ? 1 : 0);
}

TEST_F(TextSheetsTest, ATableIsAskedForOnAnEmptyLineOnlyAndInsertedThere)
{
    const auto empty = addTextNote({50, 50, 300, 40}, QStringLiteral("first\n"));
    const auto full = addTextNote({50, 200, 300, 40}, QStringLiteral("some words"));
    showFocused(page);
    NBTextNoteView *fullView = viewOf(full);
    fullView->becomeFirstResponder(0);
    // Three characters into "some words", so the caret has text on both sides and the paragraph is
    // not empty.
    documentOf(full).activeEditor().setSelection(KnotLimitCp(documentOf(full).lumaretDoc(), 0) + 3, 0);
    EXPECT_FALSE(fullView->newTableAsks()) << "in the middle of a paragraph it converts";

    NBTextNoteView *view = viewOf(empty);
    view->becomeFirstResponder(0);
    LumaretDoc *engine = documentOf(empty).lumaretDoc();
    // The text "first\n" is followed by an empty last paragraph. The position before its closing
    // mark, userLength - 1, is on that empty line.
    documentOf(empty).activeEditor().setSelection(engine->userLength - 1, 0);
    ASSERT_TRUE(view->newTableAsks());
    view->newTable();
    EXPECT_TRUE(empty->allowEmpty()) << "the note stays while the sheet is open";
    ConfirmTableSheet(2, 4);
    // The permission to be empty lasts only as long as the sheet; after the table is in, the note
    // is back under the usual rule.
    EXPECT_FALSE(empty->allowEmpty());
    EXPECT_EQ(TableRowCount(engine), RowsMadeFor(2));
}

TEST_F(TextSheetsTest, ATableNoteOnThePageHasTheRowsAsked)
{
    showFocused(page);
    // The window asks for the size; the sheet answers one row more than entered.
    NBNoteView *made = pageView->createTableNote(3, 2, QPointF(100, 300));
    ASSERT_TRUE(made);
    const auto note = std::dynamic_pointer_cast<NBTextNote>(made->note()->shared_from_this());
    ASSERT_TRUE(note);
    // The 3 passed above stands for 2 rows entered, so the count must match that of a table asked
    // for with 2 rows. Counting RowsMadeFor(3) would add the extra row twice.
    EXPECT_EQ(TableRowCount(documentOf(note).lumaretDoc()), RowsMadeFor(2));
}

TEST_F(TextSheetsTest, DatedTextStartsWithTheDateLine)
{
    settings.dateText.insertTime = false;
    settings.dateText.dateFormat = 7;
    // The preference is on for both notes, which differ in the third argument. The undated one
    // shows that the preference alone adds no date line.
    TestPreferences().setNewTextDate(true);
    showFocused(page);
    NBNoteView *typed = pageView->createTextNoteWithString(QStringLiteral("x"), false, true, QPointF(100, 300));
    NBNoteView *undated = pageView->createTextNoteWithString(QStringLiteral("y"), false, false, QPointF(100, 500));
    // Switched back before the first ASSERT, which could otherwise leave the test early with the
    // preference still on.
    TestPreferences().setNewTextDate(false);
    ASSERT_TRUE(typed && undated);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const auto textNote = [](NBNoteView *view) {
        return std::static_pointer_cast<NBTextNote>(view->note()->shared_from_this());
    };
    EXPECT_EQ(textOf(textNote(typed)), today + QStringLiteral("\nx\n"));
    EXPECT_EQ(textOf(textNote(undated)), QStringLiteral("y\n"));
}

// ---- Manage styles ----

// The style sheet over preferences that hold one named border, on a page
// with two selected boxes that have borders and a text note.
class ManageStylesTest : public TextSheetsTest
{
protected:
    void SetUp() override
    {
        TextSheetsTest::SetUp();
        // The dictionary goes in before the controller is made over the store, so the controller
        // finds the named border there from the start.
        store.useDictionary({{QStringLiteral("hfquilo.noteBorders"),
                              QVariantList{QStringLiteral("<border name=\"Wavy\"><type>serrated</type>"
                                                          "<width>2</width><thickness>6</thickness></border>")}}});
        preferences = std::make_unique<NBPrefController>(store);
        PropertyRecord emphasis;
        // Filled with the defaults first, so italic is the one property in which the style differs
        // from plain text.
        SetDefaultProperties(g_prefDoc, kPropChar, &emphasis);
        emphasis.props.charProps.italic = 1;
        userStyle = int32_t(CreateStyle(g_prefDoc, QStringLiteral("Emphasis"), kUserStyleId, 0, kNoStyle, emphasis,
                                        PropertyRecord()));
        ASSERT_NE(uint32_t(userStyle), kNoIndex);
        // A double border differs from both the serrated one and none, so the tests can tell which
        // state an undo returns to.
        BorderSpec framed{};
        framed.borderType = kBorderSpecDouble;
        framed.lineWidth = 2;
        for (const QRectF &frame : {QRectF(300, 50, 80, 60), QRectF(300, 150, 80, 60)}) {
            boxes.push_back(addNote(page, frame, kNoteTypeLink));
            boxes.back()->setBorderSpec(framed);
        }
        typed = addTextNote({50, 300, 200, 40}, QStringLiteral("words"));
        showFocused(page);
        // Selected after the page is shown. The text note stays unselected, so a border applied
        // from the dialog is aimed at the two boxes.
        for (const std::shared_ptr<NBNote> &box : boxes)
            box->setSelected(true);
    }

    std::unique_ptr<NBManageStyleDialog> open()
    {
        // Each call builds a new dialog from the present selection and preferences, so tests
        // change those first and open afterwards.
        return std::make_unique<NBManageStyleDialog>(*pageView, *preferences);
    }
    static void select(NBManageStyleDialog &dialog, int32_t style)
    {
        const auto &numbers = dialog.styleNumbers();
        const auto at = std::find(numbers.begin(), numbers.end(), style);
        ASSERT_NE(at, numbers.end()) << style;
        // styleNumbers runs parallel to the list's rows, so the place of a number in it is the row
        // to make current.
        dialog.styleList()->setCurrentRow(int(at - numbers.begin()));
    }
    static std::vector<QString> titles(const NBManageStyleDialog &dialog)
    {
        std::vector<QString> shown;
        for (int row = 0; row < dialog.styleList()->count(); ++row)
            shown.push_back(dialog.styleList()->item(row)->text());
        return shown;
    }

    // Declared before the controller built over it. Members are destroyed in reverse order, so the
    // controller goes first and never outlives its store.
    BWPreferences store;
    std::unique_ptr<NBPrefController> preferences;
    // Index of the Emphasis style in g_prefDoc, as CreateStyle returned it. The dialog numbers
    // borders below zero: -1 is the normal border and -2 is Wavy.
    int32_t userStyle = 0;
    std::vector<std::shared_ptr<NBNote>> boxes;
    std::shared_ptr<NBTextNote> typed;
};

TEST_F(ManageStylesTest, TheListNamesDefaultStylesByDomainAndSetsTheOthersIn)
{
    auto dialog = open();
    // Titles are compared as shown, so the two em spaces before Emphasis and Wavy are part of the
    // text and mark them as set in.
    const std::vector<QString> shown = titles(*dialog);
    for (const QString &title :
         {QStringLiteral("Text Normal"), QStringLiteral("Paragraph Normal"), QStringLiteral("Table Normal"),
          QStringLiteral("List Normal"), QStringLiteral("\u2003\u2003Emphasis"),
          QStringLiteral("Note Border Normal (None)"), QStringLiteral("\u2003\u2003Wavy")})
        EXPECT_NE(std::find(shown.begin(), shown.end(), title), shown.end()) << title.toStdString();
    EXPECT_EQ(dialog->styleNumbers().back(), -2) << "the named borders come last";

    select(*dialog, userStyle);
    EXPECT_TRUE(dialog->descriptionView()->toPlainText().contains(QStringLiteral("italic")))
        << dialog->descriptionView()->toPlainText().toStdString();
    select(*dialog, -2);
    EXPECT_TRUE(dialog->descriptionView()->toPlainText().isEmpty()) << "borders have no description";
}

TEST_F(ManageStylesTest, OnlyStylesAndBordersTheUserMadeCanBeDeleted)
{
    const struct {
        const char *what;
        int32_t style;
        bool deletable;
    } cases[] = {
        {"default character style", kFirstDefaultStyle + kPropChar, false},
        {"default table style", kFirstDefaultStyle + kPropTable, false},
        {"normal border", -1, false},
        {"a style of the user's", -100, true},  // userStyle, filled in below
        {"a named border", -2, true},
    };
    for (const auto &test : cases) {
        const int32_t style = test.style == -100 ? userStyle : test.style;
        auto dialog = open();
        select(*dialog, style);
        EXPECT_EQ(dialog->deleteButton()->isEnabled(), test.deletable) << test.what;
        // Copied, while the list read after the deletion is a reference: two references would show
        // the same state and hide the change.
        const std::vector<int32_t> before = dialog->styleNumbers();
        // Called even where the button is disabled, so the method itself must refuse to delete a
        // default style or the normal border.
        dialog->deleteStyle();
        const std::vector<int32_t> &after = dialog->styleNumbers();
        const bool gone = std::find(after.begin(), after.end(), style) == after.end();
        EXPECT_EQ(gone, test.deletable) << test.what;
        EXPECT_EQ(after.size() + (test.deletable ? 1 : 0), before.size()) << test.what;
    }
    EXPECT_TRUE(preferences->noteBorderStyles().empty());
    // The deleted style's entry stays at its index, marked as having no property type, so the
    // index can still be looked up.
    EXPECT_EQ(StyleEntryAt(g_prefDoc, uint32_t(userStyle)).propType, uint32_t(kPropNone));
}

TEST_F(ManageStylesTest, BordersApplyToTheSelectedZidirAsOneStep)
{
    auto named = open();
    select(*named, -2);
    ASSERT_TRUE(named->okButton()->isEnabled());
    named->ok();
    EXPECT_FALSE(named->isVisible());
    for (const std::shared_ptr<NBNote> &box : boxes) {
        EXPECT_EQ(box->borderSpec().borderType, kBorderSpecSerrated);
        EXPECT_EQ(box->borderSpec().thickness, 6);
    }

    // Clears the saves made for the first dialog; the guids found below then belong to the second
    // one.
    storage.saved.clear();
    auto normal = open();
    select(*normal, -1);
    normal->ok();
    for (const std::shared_ptr<NBNote> &box : boxes) {
        EXPECT_EQ(box->borderSpec().borderType, kBorderSpecNoneGiven) << "the normal border is none";
        EXPECT_TRUE(storage.saved.contains(box->guid()));
    }
    QString title;
    ASSERT_TRUE(notebook->undoManager()->validateState(true, &title));
    EXPECT_EQ(title, QStringLiteral("Undo Note Borders"));
    // The boxes went from double to serrated to none through two dialogs. One undo brings back
    // double and not serrated, so both changes were joined into a single step for the same
    // selection.
    notebook->undoManager()->undo();
    for (const std::shared_ptr<NBNote> &box : boxes)
        EXPECT_EQ(box->borderSpec().borderType, kBorderSpecDouble) << "the borders of one selection are one step";
}

TEST_F(ManageStylesTest, WhatCannotTakeTheStyleHasNoApply)
{
    for (const std::shared_ptr<NBNote> &box : boxes)
        box->setSelected(false);
    // Opened with no box selected and no text view focused, so neither a border nor a character
    // style has anything to act on.
    auto dialog = open();
    select(*dialog, -1);
    EXPECT_FALSE(dialog->okButton()->isEnabled()) << "no zidir were selected";
    select(*dialog, userStyle);
    EXPECT_FALSE(dialog->okButton()->isEnabled()) << "no text is being typed";
}

TEST_F(ManageStylesTest, AStyleAppliesToTheTextBeingTypedAndTypingGoesOn)
{
    // The view must be taking the typing before the dialog opens, since a character style is
    // offered only for such text.
    viewOf(typed)->becomeFirstResponder(0);
    NBLumaretDocument &document = documentOf(typed);
    LumaretDoc *engine = document.lumaretDoc();
    const int32_t start = KnotLimitCp(engine, 0);
    // Covers the five letters of "words"; the check at start + 1 then reads a character well
    // inside the run.
    document.activeEditor().setSelection(start, 5);
    auto dialog = open();
    select(*dialog, userStyle);
    ASSERT_TRUE(dialog->okButton()->isEnabled());
    dialog->ok();
    PropertyRecord applied;
    DocRange run{};
    FetchCharProps(engine, start + 1, &run, &applied);
    EXPECT_TRUE(applied.props.charProps.italic);
    // The keyboard focus has to be back in the text view after ok, or the next key typed would not
    // reach the note.
    EXPECT_EQ(QApplication::focusWidget(), viewOf(typed)->textView());
}

} // namespace NBPageViewSheetsTests
