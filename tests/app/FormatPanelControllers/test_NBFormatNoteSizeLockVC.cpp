/*
 * Checks the panels for a note's position and size and for locking. NoteSizePanelTest gives notes
 * views with a minimum size of their own, then compares what the fields show for a selection with
 * what typing into them does to frames, undo steps and saved objects. Notes and minimums are set
 * up before the page is shown, and the panel is made before the notes are selected. The lock test
 * uses the plain fixture and follows the stacking order through a lock and its undo.
 */
#include "NotePanelFixture.h"

#include "FormatPanelControllers/NBFormatNoteLockVC.h"
#include "FormatPanelControllers/NBFormatNoteSizeVC.h"
#include "Model/NBUndo.h"

#include "bwMeasureControl.h"

#include <QPushButton>

namespace test_NBFormatNoteSizeLockVCTests {

// A grey box that cannot be made smaller than its minimum.
class MinimumBoxView : public BoxNoteView
{
public:
    MinimumBoxView(const std::shared_ptr<NBNote> &note, QSizeF minimum) : BoxNoteView(note), m_minimum(minimum) {}
    // The size panel's edits are held to this value, which is how a test gives one note a larger
    // lower limit than another.
    QSizeF minimumSize() const override { return m_minimum; }

private:
    QSizeF m_minimum;
};

class NoteSizePanelTest : public NotePanelTest
{
protected:
    void SetUp() override
    {
        NotePanelTest::SetUp();
        // The minimum is looked up when the view is made, so a test has to fill the table before
        // it shows the page. Notes without an entry get 16 by 16.
        maker.custom = [this](const std::shared_ptr<NBNote> &note) -> NBNoteView * {
            return new MinimumBoxView(note, minimums.value(note->guid(), QSizeF(16, 16)));
        };
        // Starts with no default size for text notes, which is why the clear button is expected to
        // be disabled at first.
        TestPreferences().setDefaultSize(QSizeF(0, 0), kNoteTypeText);
    }
    // Keyed by note GUID.
    QHash<QString, QSizeF> minimums;
};

// A double, so that half points such as 72.5 keep their fraction until the product is cast to a
// measure.
constexpr double kPt = kEmuPerPoint;

// What the fields show for selections of frames and kinds, and which
// default-size buttons apply.
TEST_F(NoteSizePanelTest, FieldsAndButtonsFollowTheSelection)
{
    struct Note {
        QRectF frame;
        int32_t type;
    };
    // A field shows kNoMeasure where the notes differ: lefts of 72 and 100 give no left, while the
    // shared top and width still show. The default button applies to the two selections made up of
    // text notes, not to the mixed one or the drawing.
    struct Case {
        const char *name;
        std::vector<Note> zidir;
        measure left, top, width;
        bool setDefault;
    } cases[] = {
        {"two lefts differ", {{{72, 50, 100, 40}, kNoteTypeText}, {{100, 50, 100, 40}, kNoteTypeText}},
         kNoMeasure, measure(50 * kPt), measure(100 * kPt), true},
        {"one text note", {{{72.5, 50, 100, 40}, kNoteTypeText}}, measure(72.5 * kPt), measure(50 * kPt),
         measure(100 * kPt), true},
        {"a text and an image", {{{72, 50, 100, 40}, kNoteTypeText}, {{72, 50, 100, 40}, kNoteTypeImage}},
         measure(72 * kPt), measure(50 * kPt), measure(100 * kPt), false},
        {"one drawing", {{{72, 50, 100, 40}, kNoteTypeDrawing}}, measure(72 * kPt), measure(50 * kPt),
         measure(100 * kPt), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case keeps the notes of earlier cases out of the way.
        page = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QSizeF(600, 800));
        std::vector<std::shared_ptr<NBNote>> zidir;
        for (const Note &note : c.zidir) {
            zidir.push_back(addNote(page, note.frame, note.type));
            // Both flags are set outright, so the expected values rest on the frames and types
            // alone.
            zidir.back()->setResizeable(true);
            zidir.back()->setMoveable(true);
        }
        showFocused(page);
        auto panel = makePanel<NBFormatNoteSizeVC>();
        select(zidir);
        EXPECT_EQ(measureValue(panel->leftField()), c.left);
        EXPECT_EQ(measureValue(panel->topField()), c.top);
        EXPECT_EQ(measureValue(panel->widthField()), c.width);
        EXPECT_EQ(panel->defaultButton()->isEnabled(), c.setDefault);
        // Nothing is stored at this point: SetUp cleared the default, and a case that stores one
        // clears it again below.
        EXPECT_FALSE(panel->clearButton()->isEnabled());
        if (c.setDefault) {
            panel->defaultButton()->click();
            // The stored size is the width and height the selected notes share, 100 by 40.
            // Clearing it leaves an empty size, which stands for no default.
            EXPECT_EQ(TestPreferences().defaultSizeForNoteType(kNoteTypeText), QSizeF(100, 40));
            EXPECT_TRUE(panel->clearButton()->isEnabled());
            panel->clearButton()->click();
            EXPECT_TRUE(TestPreferences().defaultSizeForNoteType(kNoteTypeText).isEmpty());
            EXPECT_FALSE(panel->clearButton()->isEnabled());
        }
    }
}

// A position left of the page shows no value at all, unlike a mixed one.
TEST_F(NoteSizePanelTest, APositionLeftOfThePageShowsAnEmptyField)
{
    auto note = addNote(page, QRectF(-20, 50, 100, 40));
    showFocused(page);
    // Set again after the page is shown, so the note is certainly at -20 when the panel reads it.
    note->setFrame(QRectF(-20, 50, 100, 40));
    auto panel = makePanel<NBFormatNoteSizeVC>();
    select({note});
    // Empty text is the sign for a position that cannot be shown; a mixed one shows "-" instead.
    EXPECT_EQ(panel->leftField()->text(), QString());
    EXPECT_EQ(measureValue(panel->topField()), measure(50 * kPt));
}

// Each selected note gets at least its own minimum; a run of edits is one
// step until another change comes between.
TEST_F(NoteSizePanelTest, WidthEditsKeepEachMinimumAndRunAsOneStep)
{
    auto narrow = addNote(page, QRectF(20, 50, 100, 40));
    auto wide = addNote(page, QRectF(200, 50, 100, 40));
    for (const auto &note : {narrow, wide}) {
        note->setResizeable(true);
        note->setMoveable(true);
    }
    // These must be in place before showFocused(), because the views take their minimum when they
    // are made.
    minimums.insert(narrow->guid(), QSizeF(50, 20));
    minimums.insert(wide->guid(), QSizeF(80, 20));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteSizeVC>();
    select({narrow, wide});
    const uint32_t before = steps();

    // The typed 10 is below both minimums, so the notes end at different widths: 50 for the first
    // and 80 for the second. Changing two notes is still one step.
    typeInto(panel->widthField(), QStringLiteral("10"));
    EXPECT_EQ(narrow->frame().width(), 50);
    EXPECT_EQ(wide->frame().width(), 80);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Resize Note"));
    EXPECT_TRUE(storage.saved.contains(narrow->guid()));
    EXPECT_TRUE(storage.saved.contains(page->guid()));
    // 120 is above both minimums and is taken as typed. The count stays the same because this edit
    // joins the step before it.
    typeInto(panel->widthField(), QStringLiteral("120"));
    EXPECT_EQ(narrow->frame().width(), 120);
    EXPECT_EQ(steps(), before + 1);

    // A move on the page between two edits: the next edit is a step of its own.
    ASSERT_TRUE(pageView->nudgeXBy(1, 0));
    // Counted after the move, which has a step of its own, so the next line measures the width
    // edit alone.
    const uint32_t afterMove = steps();
    typeInto(panel->widthField(), QStringLiteral("130"));
    EXPECT_EQ(steps(), afterMove + 1);
    EXPECT_EQ(wide->frame().width(), 130);
}

// Neither an untouched field nor one left without a value changes anything.
TEST_F(NoteSizePanelTest, FieldsWithoutAnEditOrAValueChangeNothing)
{
    auto left = addNote(page, QRectF(72, 50, 100, 40));
    auto right = addNote(page, QRectF(100, 150, 100, 40));
    for (const auto &note : {left, right})
        note->setMoveable(true);
    showFocused(page);
    auto panel = makePanel<NBFormatNoteSizeVC>();
    select({left, right});
    ASSERT_EQ(panel->leftField()->text(), QStringLiteral("-"));
    const uint32_t before = steps();

    // Focus gained and editing finished without a key typed is what tabbing through the field
    // does.
    panel->leftField()->setFocus();
    Q_EMIT panel->leftField()->editingFinished();
    typeInto(panel->leftField(), QStringLiteral("-"));
    // The tops differ too, 50 and 150. If an empty text were read as zero, both notes would jump
    // to the top of the page.
    typeInto(panel->topField(), QString());
    Q_EMIT panel->topField()->editingFinished();

    EXPECT_EQ(left->frame(), QRectF(72, 50, 100, 40));
    EXPECT_EQ(right->frame(), QRectF(100, 150, 100, 40));
    EXPECT_EQ(steps(), before);
}

// Locking three zidir: one step, none stays selected, all three behind the
// others; undo brings them back as they were.
TEST_F(NotePanelTest, LockingIsOneStepThatSendsTheZidirBack)
{
    std::vector<std::shared_ptr<NBNote>> zidir;
    for (int index = 0; index < 5; ++index)
        zidir.push_back(addNote(page, QRectF(20 + 50 * index, 40, 40, 30), kNoteTypeImage));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteLockVC>();
    // The chosen notes are not neighbours, so sending them back really changes the order: they
    // take places 0 to 2, and notes 0 and 2 move up to places 3 and 4.
    const std::vector<std::shared_ptr<NBNote>> locked = {zidir[1], zidir[3], zidir[4]};
    select(locked);
    const uint32_t before = steps();

    panel->lockButton()->click();

    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Lock Note"));
    EXPECT_TRUE(pageView->selectedZidir().empty());
    const std::vector<std::shared_ptr<NBNote>> order = page->notes();
    ASSERT_EQ(order.size(), 5u);
    for (size_t index = 0; index < 3; ++index) {
        EXPECT_TRUE(order[index]->locked());
        // Checks membership only; the order of the locked notes among themselves is left open.
        EXPECT_NE(std::find(locked.begin(), locked.end(), order[index]), locked.end());
    }
    EXPECT_FALSE(order[3]->locked());
    EXPECT_FALSE(order[4]->locked());

    ASSERT_TRUE(UndoEdit(*notebook));
    std::vector<QString> restored;
    for (const std::shared_ptr<NBNote> &note : page->notes()) {
        EXPECT_FALSE(note->locked());
        restored.push_back(note->guid());
    }
    // GUIDs are compared instead of pointers, so the check does not depend on undo keeping the
    // same note objects.
    std::vector<QString> original;
    for (const std::shared_ptr<NBNote> &note : zidir)
        original.push_back(note->guid());
    EXPECT_EQ(restored, original);
}

} // namespace test_NBFormatNoteSizeLockVCTests
