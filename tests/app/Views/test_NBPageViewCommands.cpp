/*
 * Runs the page view's commands through direct calls and real key events, then reads the outcome
 * back from the page, the undo manager, the fixture's storage and the shared font and colour
 * panels. The fixture puts a recorder in place of the alert service and sets the text preferences
 * before a test starts. A typical test adds notes, shows the page with the focus, issues a command
 * and compares the notes' text, the character properties held by their engines and the undo count.
 * The panels are shared objects, so tests that use them hide them or drop their connections at the
 * end.
 */
#include "PageViewFixture.h"
#include "TextNoteViewFixture.h"
#include "TypingOnPage.h"

#include "BWAlertService.h"
#include "TestModelSettings.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"
#include "document/document.h"
#include "layout/fonts.h"
#include "properties/propertyFetch.h"

#include <QFile>
#include <QColorDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QImage>

namespace NBPageViewCommandsTests {

namespace {

// Registers itself as the shared alert service for as long as it lives, so alerts raised by the
// code under test land in a list instead of a dialog. The destructor sets the shared service to
// null rather than to whatever was there before, so two recorders must not overlap.
class AlertRecorder : public BWAlertService
{
public:
    AlertRecorder() { setSharedService(this); }
    ~AlertRecorder() override { setSharedService(nullptr); }
    int32_t giveAlertMessage(const QString &message, const QString &, const QStringList &, bool *) override
    {
        // Just the message text is kept; the title, the buttons and the bool pointer are ignored,
        // and the pointer's target is left unwritten. Every alert is answered with 0.
        alerts.append(message);
        return 0;
    }
    QStringList alerts;
};

} // namespace

// The page view's commands that make or edit text zidir, with the engine
// running and the real views of text zidir.
class PageCommandsTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<FocusedPageViewTest>::SetUp();
        // Written after the base class's set-up, so these are the values in force when a test body
        // begins.
        NBPrefController &preferences = TestPreferences();
        preferences.setExpandNewText(false);
        preferences.setNewTextBorder(false);
        preferences.setDefaultSize(QSizeF(0, 0), kNoteTypeText);
    }
    std::vector<std::shared_ptr<NBTextNote>> textNotes() const { return TextNotesOf(*page); }

    // Being a member, the recorder is installed when the fixture is constructed, before SetUp
    // runs, and stays until the fixture is destroyed after TearDown.
    AlertRecorder alerts;
    TestModelSettings settings;
};

// An edit the engine refused at the length limit is told by the page timer's
// next tick while the note is typed, once.
TEST_F(PageCommandsTest, TheIdleStepTellsOfARefusedEditOnce)
{
    const auto note = addTextNote({50, 50, 200, 16}, QStringLiteral("abc"));
    showFocused(page);
    NBTextNoteView *view = viewOf(note);
    ASSERT_TRUE(view);
    // Typing has to start first: the tick reports the refused edit for the note being typed, which
    // the next check confirms is this one.
    view->becomeFirstResponder(0);
    ASSERT_EQ(pageView->typingNote(), note);
    LumaretDoc *engine = documentOf(note).lumaretDoc();
    // Setting the engine's flag by hand stands for an edit refused at the limit, so the test needs
    // no text of that length.
    engine->maxCpExceeded = 1;
    pageView->pageTimerFired();
    EXPECT_EQ(alerts.alerts, QStringList(QStringLiteral("Document change failed.")));
    // The tick clears the flag as it reports, which is why the second tick below adds no alert.
    EXPECT_FALSE(engine->maxCpExceeded);
    pageView->pageTimerFired();
    EXPECT_EQ(alerts.alerts.size(), 1);
    // The typed note became the selected one.
    EXPECT_EQ(pageView->singleSelectedNote(), note);
}

// Return and the function keys at the insertion point make text zidir;
// without one, or for a key without a text, nothing is made.
TEST_F(PageCommandsTest, ReturnAndFunctionKeysTypeAtTheInsertionPoint)
{
    struct Case {
        const char *what;
        bool insertionPoint;
        Qt::Key key;
        const char *made;  // the new note's text, or null for none
    };
    const Case cases[] = {
        {"Return: an empty line", true, Qt::Key_Return, "\n"},
        {"Enter of the keypad, the same", true, Qt::Key_Enter, "\n"},
        {"F3: its shortcut text", true, Qt::Key_F3, "Kind regards"},
        {"F12: the last of them", true, Qt::Key_F12, "Twelve"},
        {"F4 has no text", true, Qt::Key_F4, nullptr},
        {"F13 has none either", true, Qt::Key_F13, nullptr},
        {"Return without an insertion point", false, Qt::Key_Return, nullptr},
        {"F3 without an insertion point", false, Qt::Key_F3, nullptr},
    };
    // The list counts from 0 and the function keys from 1, so F3 reads entry 2 and F12 reads entry
    // 11.
    settings.shortcuts[2] = QStringLiteral("Kind regards");
    settings.shortcuts[11] = QStringLiteral("Twelve");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new page for each case keeps the notes made by earlier cases out of the count. It is
        // assigned to the fixture's page because textNotes() reads that member.
        page = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QSizeF(600, 800));
        showFocused(page);
        if (c.insertionPoint)
            pageView->startInsertionPoint({200, 300});
        QTest::keyClick(pageView, c.key);
        const auto made = textNotes();
        if (!c.made) {
            EXPECT_TRUE(made.empty());
            // A key that makes nothing leaves the insertion point as it was: still shown if the
            // case started one, still absent if not.
            EXPECT_EQ(!pageView->insertionRect().isEmpty(), c.insertionPoint);
            EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->plainTextString(), QString::fromUtf8(c.made));
        // The insertion point was started at (200, 300). The note takes its x as the left edge,
        // and its top lies 13 points above its y, at 287.
        EXPECT_EQ(made[0]->frame().topLeft(), QPointF(200, 287));
        EXPECT_TRUE(pageView->insertionRect().isEmpty());
        EXPECT_TRUE(made[0]->isSelected());
        EXPECT_TRUE(notebook->undoManager()->isUndoAvailable());
        // The cases share one notebook and so one undo manager. Without this, the F4 case would
        // still find the step left by F12 and fail its check that no undo is available.
        notebook->undoManager()->clearUndo();
    }
}

// Creates notes from files on disk, with the failing cases checked for leaving no trace: no note
// on the page and no save of the page.
TEST_F(PageCommandsTest, AFileChosenBecomesANoteOnThePageShown)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("dot.png"));
    QImage dot(8, 6, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));
    const QString text = folder.filePath(QStringLiteral("lines.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("first line\n");
    // Closing flushes the line to disk, so the text is there when createNote reads the path.
    file.close();

    struct Case {
        const char *what;
        int32_t type;
        QString path;
        bool lockPage;
        bool made;
    };
    const Case cases[] = {
        {"a picture", kNoteTypeImage, picture, false, true},
        {"a text file", kNoteTypeText, text, false, true},
        {"a text file that is gone", kNoteTypeText, folder.filePath(QStringLiteral("gone.txt")), false, false},
        {"a locked page takes none", kNoteTypeImage, picture, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QSizeF(600, 800));
        shown->setLocked(c.lockPage);
        showFocused(shown);
        // Adding and showing the page may already have saved something. Emptying the record here
        // means that what it holds afterwards comes from createNote.
        storage.saved.clear();
        pageView->createNote(c.type, c.path);
        const std::vector<std::shared_ptr<NBNote>> notes = shown->notes();
        if (!c.made) {
            EXPECT_TRUE(notes.empty());
            EXPECT_FALSE(storage.saved.contains(shown->guid()));
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0]->noteType(), c.type);
        EXPECT_TRUE(pageView->noteView(notes[0].get()));
        EXPECT_EQ(pageView->singleSelectedNote(), notes[0]);
        EXPECT_TRUE(storage.saved.contains(notes[0]->guid()));
        EXPECT_TRUE(storage.saved.contains(shown->guid()));
        // The file's last line feed ends its text: it makes no empty paragraph.
        if (c.type == kNoteTypeText) {
            EXPECT_EQ(std::static_pointer_cast<NBTextNote>(notes[0])->plainTextString(), QStringLiteral("first line"));
        }
    }
}

// A font chosen in the font panel goes to the whole text of the selected text
// zidir, a run of choices as one undo step, and to the insertion point; the
// panel shows the font of the selection when it changes.
TEST_F(PageCommandsTest, TheFontPanelShowsAndChangesTheFontOfTheSelectedTexts)
{
    const auto first = addTextNote({50, 50, 200, 16}, QStringLiteral("first"));
    const auto second = addTextNote({50, 150, 200, 16}, QStringLiteral("second"));
    const auto other = addTextNote({50, 250, 200, 16}, QStringLiteral("other"));
    showFocused(page);
    QFontDialog *panel = SharedFontPanel();
    panel->show();
    // Reads the font from the engine rather than from the note: it fetches the character
    // properties at the first visible position of the current pane and turns them into a font. A
    // change that never reached the text would therefore show up here.
    const auto firstFont = [](const std::shared_ptr<NBNote> &note) {
        LumaretDoc *engine = documentOf(note).lumaretDoc();
        PropertyRecord record;
        FetchCharProps(engine, FirstVisibleCp(engine, CurrentPane(engine)), nullptr, &record);
        return FontForProperties(record.props.charProps);
    };
    QFont wide = firstFont(first);
    wide.setPointSizeF(20);

    first->setSelected(true);
    second->setSelected(true);
    // Taken before any change, as the size the untouched note must keep and the undone notes must
    // return to.
    const double size = firstFont(first).pointSizeF();
    QFont larger = wide;
    larger.setPointSizeF(24);
    // Two changes in a row, 20 and then 24 points, make the run. The last one wins in both
    // selected notes, and a single undo must go back past both to the original size.
    pageView->changeFont(wide);
    pageView->changeFont(larger);
    EXPECT_EQ(firstFont(first).pointSizeF(), 24);
    EXPECT_EQ(firstFont(second).pointSizeF(), 24);
    EXPECT_EQ(firstFont(other).pointSizeF(), size);
    EXPECT_EQ(pageView->insertionPointFont(), larger);
    EXPECT_TRUE(storage.saved.contains(first->guid()));
    ASSERT_TRUE(UndoEdit(*notebook));
    // The note is fetched from the page again after the undo instead of through the pointer held
    // since before it.
    EXPECT_EQ(static_cast<NBTextNote *>(page->notes()[0].get())->plainTextString(), QStringLiteral("first"));
    EXPECT_EQ(firstFont(page->notes()[0]).pointSizeF(), size) << "the run of changes is one step";
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());

    // Selecting a note shows its font; selecting nothing, the insertion
    // point's.
    SelectSingleNote(other.get(), kSelectFocusPage);
    EXPECT_EQ(panel->currentFont().pointSizeF(), size);
    pageView->unselectAll();
    pageView->postSelectionNotification();
    // The undo took the notes back to their old size but not the insertion point, which still has
    // the 24 points of the last change. That is what the panel shows once nothing is selected.
    EXPECT_EQ(panel->currentFont().pointSizeF(), 24);
    panel->hide();
}

// Taking the focus, the page view shows the insertion point's font and
// colour in the panels: whoever edits with them is told nothing.
TEST_F(PageCommandsTest, ShowingTheInsertionPointsStyleInThePanelsChoosesNothing)
{
    showFocused(page);
    QColorDialog *colors = SharedColorPanel();
    QFontDialog *fonts = SharedFontPanel();
    // Both panels start from values unlike the insertion point's, so that showing its style really
    // changes them and a signal that slipped through would be counted.
    colors->setCurrentColor(QColor(1, 2, 3));
    fonts->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 31));
    int heard = 0;
    const auto colorHeard = QObject::connect(colors, &QColorDialog::currentColorChanged, [&heard] { ++heard; });
    const auto fontHeard = QObject::connect(fonts, &QFontDialog::currentFontChanged, [&heard] { ++heard; });
    // The focus is first moved to another widget in the same window, so that giving it back to the
    // page view is a real change of focus and runs its focus handling.
    QLineEdit elsewhere(&scrollView);
    elsewhere.show();
    elsewhere.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.hasFocus(); }, 1000));
    pageView->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pageView->hasFocus());
    EXPECT_EQ(colors->currentColor(), QColorFromColor(*pageView->insertionPointColor()));
    EXPECT_EQ(heard, 0);
    // The panels outlive this test, while the slots hold a reference to the local counter. Left
    // connected, a later change in a panel would write to a variable that is gone.
    QObject::disconnect(colorHeard);
    QObject::disconnect(fontHeard);
}

// A run of colours from the colour panel over selected text zidir is one
// undo step, a font afterwards a second; with nothing selected a colour
// goes only to what will be typed at the insertion point.
TEST_F(PageCommandsTest, ARunOfColoursIsOneStepAndAFontAnother)
{
    std::vector<std::shared_ptr<NBTextNote>> notes;
    for (int i = 0; i < 3; ++i)
        notes.push_back(addTextNote({50, 50 + 100.0 * i, 200, 16}, QStringLiteral("text")));
    showFocused(page);
    // Reads the text colour at the first visible position from the engine, as the raw value of the
    // character property, so that two notes can be compared without converting colours.
    const auto colourOf = [](const std::shared_ptr<NBNote> &note) {
        LumaretDoc *engine = documentOf(note).lumaretDoc();
        PropertyRecord record;
        FetchCharProps(engine, FirstVisibleCp(engine, CurrentPane(engine)), nullptr, &record);
        return record.props.charProps.textKolor.value();
    };
    const uint32_t colourless = colourOf(notes[0]);
    for (const auto &note : notes)
        note->setSelected(true);
    BWUndoManager &undo = *notebook->undoManager();
    const uint32_t before = undo.inUseCount();
    for (const BWColor &color : {BWColor{0.9, 0.1, 0.1, 1}, BWColor{0.1, 0.9, 0.1, 1}, BWColor{0.1, 0.1, 0.9, 1}})
        pageView->changeTextColor(color);
    // Three colours over three notes are nine changes to text, yet the count of undo steps rises
    // by one.
    EXPECT_EQ(undo.inUseCount(), before + 1);
    const uint32_t blue = colourOf(notes[0]);
    EXPECT_NE(blue, colourless);
    for (const auto &note : notes)
        EXPECT_EQ(colourOf(note), blue);
    QFont font = QFont(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(20);
    pageView->changeFont(font);
    // A different kind of change ends the run of colours: the font gets its own step, the second
    // since the start.
    EXPECT_EQ(undo.inUseCount(), before + 2);
    // The first undo takes back the font and the second the whole run of colours.
    ASSERT_TRUE(UndoEdit(*notebook));
    ASSERT_TRUE(UndoEdit(*notebook));
    reloadPage();
    EXPECT_EQ(colourOf(page->notes()[0]), colourless) << "the run of colours is one step";

    pageView->unselectAll();
    pageView->startInsertionPoint(QPointF(300, 400));
    const std::optional<BWColor> typed = pageView->insertionPointColor();
    // Counted again after the two undos, so the check below sees just what the colour change at
    // the insertion point does, which is to add no step.
    const uint32_t steps = undo.inUseCount();
    const BWColor brown{0.5, 0.2, 0.1, 1};
    pageView->changeTextColor(brown);
    EXPECT_EQ(pageView->insertionPointColor(), brown);
    EXPECT_NE(pageView->insertionPointColor(), typed);
    EXPECT_EQ(undo.inUseCount(), steps);
    EXPECT_EQ(colourOf(page->notes()[0]), colourless);
}

} // namespace NBPageViewCommandsTests
