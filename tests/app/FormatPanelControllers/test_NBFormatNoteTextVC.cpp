/*
 * Checks the panel that edits whole text notes selected on the page: font, text colour, tab width,
 * spelling and bookmarks. NoteTextPanelTest adds notes, makes the panel through the panel factory
 * and sends the selection notices by hand. The tests then compare the controls with the notes and
 * with each note's text document, because the tab width and the hiding of bookmarks are kept in
 * both. Undo is checked as a count of steps taken before and after a run of actions.
 */
#include "TextPanelFixture.h"

#include "BWUndoManager.h"
#include "FormatPanelControllers/NBFormatNoteTextVC.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebookNotices.h"
#include "NoticeRecorder.h"
#include "Views/NBColorWell.h"
#include "bwMeasureControl.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "styles/style.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace NBNoteTextViewActionsTests {

namespace {

// The number that MakeFormatPanel() turns into the text note panel; the cast in notePanel() fails
// the test if it yields another kind.
constexpr uint32_t kNoteTextPanelView = 15;

} // namespace

// Text zidir selected on the page (not typed in) and the panel of their whole text.
class NoteTextPanelTest : public TextPanelTest
{
protected:
    // The page is reloaded so that its view takes in the note just added.
    std::shared_ptr<NBTextNote> addText(const QString &text, const QRectF &frame = {40, 160, 300, 0})
    {
        auto note = addTextNote(frame, text);
        reloadPage();
        return note;
    }
    // The fixture keeps the panel in m_panels, so the returned reference stays valid after this
    // call, also when further panels are made.
    NBFormatNoteTextVC &notePanel()
    {
        std::unique_ptr<NBFormatBaseVC> made = MakeFormatPanel(kNoteTextPanelView, page, nullptr);
        auto *typed = dynamic_cast<NBFormatNoteTextVC *>(made.get());
        EXPECT_TRUE(typed);
        m_panels.push_back(std::move(made));
        typed->view();
        QApplication::processEvents();
        return *typed;
    }
    // The notes are marked first and the notices sent after, so that whoever listens finds the
    // full selection. The event loop then runs, and the panel is up to date on return.
    void selectZidir(const std::vector<std::shared_ptr<NBTextNote>> &zidir)
    {
        pageView->unselectAll();
        for (const std::shared_ptr<NBTextNote> &note : zidir)
            note->setSelected(true);
        pageView->postSelectionNotification();
        NotifyNotebookChange(notebook.get(), nullptr, QStringLiteral("lmb.selectionChange"), false);
        QApplication::processEvents();
    }
    // Gives the note's "Normal" characters the font and colour.
    static void setDefaultLook(const std::shared_ptr<NBTextNote> &note, const QString &font, Kolor kolor)
    {
        LumaretDoc *doc = note->document()->lumaretDoc();
        const StyleEntry normal = StyleEntryAt(doc, 0);
        // Style 0 is changed as a whole, so both records are read first. The paragraph record goes
        // back as it was, and only the font and colour of the character record are new.
        PropertyRecord paragraph = StoredRecordAt(doc, normal.firstFormatting);
        PropertyRecord characters = StoredRecordAt(doc, normal.secondFormatting);
        characters.props.charProps.fontIndex = uint16_t(IndexOfFont(font));
        characters.props.charProps.textKolor = kolor;
        // A failed assertion leaves this helper but not the calling test, which goes on with the
        // old look.
        ASSERT_TRUE(ChangeStyle(doc, 0, kPropPara, normal.basedOn, normal.nextStyle, paragraph, characters));
    }
    uint32_t undoSteps() const { return notebook->undoManager()->inUseCount(); }
};

TEST_F(NoteTextPanelTest, TheFontShowsWhenTheTextsShareItAndIsUnknownWhenTheyDiffer)
{
    struct Case {
        const char *second;
        const char *shown;
    };
    // The second note's font is the one thing that varies. When it matches the first, name and
    // size show; when it differs, a placeholder takes the place of both.
    const Case cases[] = {
        {"DejaVu Sans", "DejaVu Sans\n12.0 pt."},
        {"DejaVu Serif", "<unknown font>"},
    };
    for (const Case &c : cases) {
        auto first = addText(QStringLiteral("first"));
        auto second = addText(QStringLiteral("second"), {40, 300, 300, 0});
        // Both notes get the same colour, so only the font can make them differ.
        setDefaultLook(first, QStringLiteral("DejaVu Sans"), Kolor{0x64000000u});
        setDefaultLook(second, QString::fromUtf8(c.second), Kolor{0x64000000u});
        auto &panel = notePanel();
        selectZidir({first, second});
        EXPECT_EQ(panel.fontDisplayField()->text(), QString::fromUtf8(c.shown)) << c.second;
        EXPECT_TRUE(panel.haveZidir());
    }
}

TEST_F(NoteTextPanelTest, AnInvisibleDefaultColourShowsNoColour)
{
    auto black = addText(QStringLiteral("black"));
    setDefaultLook(black, QStringLiteral("DejaVu Sans"), Kolor{0x64000000u});
    auto &panel = notePanel();
    selectZidir({black});
    EXPECT_EQ(panel.textColorSwatch()->kolor(), (Kolor{0x64000000u}));
    // The same panel is used again, so the swatch has to give up the black it showed for the first
    // note.
    auto none = addText(QStringLiteral("none"), {40, 300, 300, 0});
    setDefaultLook(none, QStringLiteral("DejaVu Sans"), kNoKolor);
    selectZidir({none});
    EXPECT_EQ(panel.textColorSwatch()->kolor(), kNoKolor);
}

TEST_F(NoteTextPanelTest, AZeroTabWidthIsStoredAsZeroAndLaysOutWithTheApplicationsWidth)
{
    auto note = addText(QStringLiteral("a\tb"));
    // Starts from one inch, so that typing zero is a real change.
    note->setDefaultTabWidth(int32_t(kInch));
    auto &panel = notePanel();
    selectZidir({note});
    typeInto(panel.defaultTabField(), QStringLiteral("0"));
    EXPECT_EQ(note->defaultTabWidth(), 0);
    // Zero on the note means that it has no width of its own. The document needs a usable one for
    // layout and gets the application's default, so the two values differ here on purpose.
    EXPECT_EQ(note->document()->lumaretDoc()->docProps.defaultTabWidth, ModelSettings().defaultTabWidth());

    typeInto(panel.defaultTabField(), QStringLiteral("2 in"));
    EXPECT_EQ(note->defaultTabWidth(), 2 * kInch);
    // A width other than zero goes to the note and its document alike.
    EXPECT_EQ(note->document()->lumaretDoc()->docProps.defaultTabWidth, 2 * kInch);
    EXPECT_FALSE(note->delayedSourceUpdate()) << "the text is stored with its new width";
}

// The two boxes make one step for a run of clicks; the tab width a step of
// its own; anything else done in between starts a new one.
TEST_F(NoteTextPanelTest, ARunOfClicksOnTheBoxesIsOneUndoStep)
{
    struct Case {
        const char *run;  // s: spelling box, b: bookmarks box, t: tab width, x: another change
        uint32_t steps;
    };
    // Clicks on either box join one run, so "sbs" is one step. "st" is two because the tab width
    // does not join the boxes, and "sxs" is three: the first click, the other change and a click
    // that can no longer join the first.
    const Case cases[] = {
        {"ss", 1}, {"sbs", 1}, {"st", 2}, {"sxs", 3}, {"tt", 1},
    };
    for (const Case &c : cases) {
        auto note = addText(QStringLiteral("text"));
        auto &panel = notePanel();
        selectZidir({note});
        // Read anew for each case, since the steps of earlier cases stay in the notebook.
        const uint32_t before = undoSteps();
        const bool spellingBefore = note->suppressSpelling();
        int tabs = 0;
        for (const char *action = c.run; *action; ++action) {
            switch (*action) {
            case 's':
                panel.spellButton()->click();
                break;
            case 'b':
                panel.bookmarksButton()->click();
                break;
            case 't':
                // The width grows by an inch each time, so the second edit in "tt" is a real
                // change and not a repeat of the first.
                typeInto(panel.defaultTabField(), QString::number(++tabs) + QStringLiteral(" in"));
                break;
            default:
                // Another change takes the notebook's next undo ID, as every change does.
                notebook->setCurrentUndoID(notebook->currentUndoID() + 1);
                SetUndoMultiple(notebook->currentUndoID(), kUndoElement, kUndoNameFormatting, {note->guid()});
                break;
            }
        }
        EXPECT_EQ(undoSteps() - before, c.steps) << c.run;
        // Two clicks bring the box back to where it was, yet the run still counts as a step.
        if (std::string(c.run) == "ss")
            EXPECT_EQ(note->suppressSpelling(), spellingBefore);
    }
}

TEST_F(NoteTextPanelTest, TurningSpellingOffAndOnReachesEveryText)
{
    auto first = addText(QStringLiteral("first"));
    auto second = addText(QStringLiteral("second"), {40, 300, 300, 0});
    second->setSuppressSpelling(true);
    auto &panel = notePanel();
    selectZidir({first, second});
    // One note has spelling on and the other off, so the box starts half checked.
    ASSERT_EQ(panel.spellButton()->checkState(), Qt::PartiallyChecked);
    panel.spellButton()->click();
    EXPECT_FALSE(first->suppressSpelling());
    EXPECT_FALSE(second->suppressSpelling()) << "a mixed box turns on";
    // The box now stands for both notes, so a click turns spelling off in the two together.
    panel.spellButton()->click();
    EXPECT_TRUE(first->suppressSpelling());
    EXPECT_TRUE(second->suppressSpelling());
    EXPECT_TRUE(storage.saved.contains(second->guid()));
}

// Bookmarks shown take room in a narrow note (hidden ones none): it grows,
// and the panels hear that the zidir' sizes may have changed.
TEST_F(NoteTextPanelTest, ShowingBookmarksAnnouncesNewSizesAndTheNoteFollows)
{
    auto note = addText(QStringLiteral("alpha beta"), {40, 160, 90, 0});
    // Measured before there are any bookmarks, as the height that hidden ones must not change.
    const double unmarked = note->frame().height();
    // Set on the document and on the note, so that both agree before the bookmarks are made.
    note->document()->lumaretDoc()->docProps.hideBookmarks = 1;
    note->setHideBookmarks(true);
    // Bookmarks are made through the editor, so the note has to be open for typing first.
    focus(note);
    for (int i = 0; i < 8; ++i) {
        // Position 5 of the body is just after "alpha". All eight marks go to that one spot, which
        // is enough to make a note 90 wide grow once they show.
        editorOf(note).setSelection(bodyStart(note) + 5, 0);
        editorOf(note).createBookmark(QStringLiteral("mark %1").arg(i));
    }
    // Ends the typing, so that the note can then be selected as a whole.
    textOf(note).clearFocus();
    QApplication::processEvents();
    auto &panel = notePanel();
    selectZidir({note});
    ASSERT_EQ(panel.bookmarksButton()->checkState(), Qt::Unchecked);
    const double hidden = note->frame().height();
    ASSERT_EQ(hidden, unmarked) << "hidden bookmarks take no room";

    NoticeRecorder sizes(QStringLiteral("hfquilo.noteSize"));
    panel.bookmarksButton()->click();
    // Lets the layout and any queued notices run before the new height is read.
    QApplication::processEvents();

    EXPECT_FALSE(note->hideBookmarks());
    EXPECT_EQ(note->document()->lumaretDoc()->docProps.hideBookmarks, 0);
    // Asks only that the notice came, not how often, since a layout may announce sizes more than
    // once.
    EXPECT_TRUE(sizes.posted().contains(QStringLiteral("hfquilo.noteSize")));
    EXPECT_GT(note->frame().height(), hidden);
}

} // namespace NBNoteTextViewActionsTests
