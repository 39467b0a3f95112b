/*
 * Drives the paragraph spacing, colour and tab panels through their own widgets and checks what
 * reaches the note's text. A test makes a note with a selection, opens a panel on it with panel(),
 * then types in a field, moves a slider or clicks a button. The outcome is read from the stored
 * paragraph properties and often also from what the widgets show. A change made directly on the
 * document is followed by selectionMoved(), so that the open panel reads the text again.
 * NewTabPosition() is also tested alone, as plain arithmetic on a list of stops.
 */
#include "TextPanelFixture.h"

#include "BWAlert.h"
#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "FormatPanelControllers/NBFormatParaColorVC.h"
#include "FormatPanelControllers/NBFormatParaSpacingVC.h"
#include "FormatPanelControllers/NBFormatParaTabsVC.h"
#include "FormatPanelControllers/NBSlider.h"
#include "LogCapture.h"
#include "ScopedAppDelegate.h"
#include "Views/NBColorWell.h"
#include "bwMeasureControl.h"
#include "layout/draftLayout.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

namespace NBNoteTextViewActionsTests {

namespace {

// The number and the controller class are given to panel() together, so a changed number here
// needs the matching class at the calls.
constexpr uint32_t kParaColorView = 25;
constexpr uint32_t kParaSpacingView = 26;
constexpr uint32_t kTabsView = 27;
using Spacing = NBFormatParaSpacingVC;

} // namespace

class ParagraphPanelTest : public TextPanelTest
{
protected:
    // Selects the first three characters of the body, so paragraph properties are read and applied
    // through a selection inside the one paragraph.
    std::shared_ptr<NBTextNote> paragraphNote()
    {
        const auto note = focusedNote(QStringLiteral("A paragraph of text."));
        editorOf(note).setSelection(bodyStart(note), 3);
        return note;
    }
    // Bypasses the panel to set up a starting value. Without the selectionMoved() at the end, an
    // open panel would go on showing what it read before.
    void applyParagraph(const std::shared_ptr<NBNote> &note, const char *key, const QVariant &value)
    {
        documentOf(note).applyParagraphFormat(editorOf(note).pane(), QLatin1String(key), value);
        selectionMoved(note);
    }
    // toInt() turns a missing property into 0, so an expected 0 holds both for a stored zero and
    // for a property that isn't there.
    measure stored(const std::shared_ptr<NBNote> &note, const char *key)
    {
        return paragraphProperty(note, QLatin1String(key)).toInt();
    }
};

// The first-line and left indents keep each other possible, by the steps of
// one drag (sliders, in points) or by typed values (fields).
TEST_F(ParagraphPanelTest, IndentsPushEachOtherAndComeBackWithinADrag)
{
    struct Step
    {
        Spacing::PairIndex pair;
        bool bySlider;
        measure value;
        measure first, left;  // expected after the step
    };
    struct Case
    {
        const char *name;
        measure first, left;  // at the start
        std::vector<Step> steps;
    };
    // A hanging first line can reach no further left than the left indent allows. With first -1 in
    // and left 1 in, dragging left to 0.5 in pulls first to -0.5 in, and 0.25 in pulls it to -0.25
    // in. Going back to 1 in restores -1 in, because the drag remembers where first began. Typing
    // first as -2 in pushes the other way and raises left to 2 in, while -0.5 in fits within a
    // left indent of 1 in and moves nothing.
    const Case cases[] = {
        {"left dragged below a hanging first line and back",
         -kInch,
         kInch,
         {{Spacing::kLeftIndent, true, kInch / 2, -kInch / 2, kInch / 2},
          {Spacing::kLeftIndent, true, kInch / 4, -kInch / 4, kInch / 4},
          {Spacing::kLeftIndent, true, kInch, -kInch, kInch}}},
        {"hanging first line typed past the left indent",
         0,
         kInch,
         {{Spacing::kFirstIndent, false, -2 * kInch, -2 * kInch, 2 * kInch}}},
        {"first line inside the left indent pushes nothing", 0, kInch, {{Spacing::kFirstIndent, false, -kInch / 2, -kInch / 2, kInch}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = paragraphNote();
        auto &spacing = panel<Spacing>(kParaSpacingView, note);
        // The left indent goes in first, so a negative first line has room to hang from the moment
        // it is applied.
        applyParagraph(note, "indent_l", c.left);
        applyParagraph(note, "indent1", c.first);
        for (const Step &step : c.steps) {
            // The slider counts whole points, so half an inch is set as 36. The field gets text
            // with its unit, and the division is done in double because -kInch / 2 must become
            // "-0.5 in" and not 0.
            if (step.bySlider)
                spacing.slider(step.pair)->setValue(step.value / kEmuPerPoint);
            else
                typeInto(spacing.field(step.pair), QStringLiteral("%1 in").arg(double(step.value) / kInch));
            EXPECT_EQ(stored(note, "indent1"), step.first);
            EXPECT_EQ(stored(note, "indent_l"), step.left);
        }
        // The queued limit check runs when idle and forgets the remembered indent.
        QApplication::processEvents();
        // The next case makes its own note and opens its own panel, so this one's panels are
        // dropped here and the reference in spacing is not used again.
        m_panels.clear();
    }
}

TEST_F(ParagraphPanelTest, LineHeightIsStoredByItsMode)
{
    struct Case
    {
        const char *name;
        int modeBefore;  // -1: the mode is chosen after, with setHeightMode
        const char *typed;
        measure stored;
        int modeAfter;
    };
    // One number carries both height and mode: negative for exactly, positive for at least, zero
    // for automatic. 20 pt is 20 * 12700 = 254000, stored as -254000 under exactly. Typing a
    // height while the mode is automatic has to switch the mode, since automatic has no height of
    // its own, and typing 0 switches it back.
    const Case cases[] = {
        {"exactly 20 pt", kHeightExactly, "20 pt", -254000, kHeightExactly},
        {"automatic with 20 pt becomes at least", kHeightAutomatic, "20 pt", 254000, kHeightAtLeast},
        {"at least 20 pt", kHeightAtLeast, "20 pt", 254000, kHeightAtLeast},
        {"0 pt is automatic", kHeightExactly, "0 pt", 0, kHeightAutomatic},
    };
    const auto note = paragraphNote();
    auto &spacing = panel<Spacing>(kParaSpacingView, note);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // setChecked() only marks the mode and sends no clicked signal, unlike the click() further
        // down. The typed height is then what gets stored under that mode.
        spacing.lineHeightOption()->button(c.modeBefore)->setChecked(true);
        typeInto(spacing.field(Spacing::kLineHeight), QString::fromLatin1(c.typed));
        EXPECT_EQ(stored(note, "line_height"), c.stored);
        EXPECT_EQ(spacing.lineHeightOption()->checkedId(), c.modeAfter);
    }
    // "Exactly" chosen over an empty height takes 18 points.
    applyParagraph(note, "line_height", 0);
    // With the height at 0 there is nothing to negate, so the mode brings its own 18 * 12700 =
    // 228600. The text stores it as negative, while the field shows it as positive.
    spacing.lineHeightOption()->button(kHeightExactly)->click();
    EXPECT_EQ(stored(note, "line_height"), -228600);
    EXPECT_EQ(measureValue(spacing.field(Spacing::kLineHeight)), 228600);
}

TEST_F(ParagraphPanelTest, SingleSpacingIsStoredAsZeroAndShownAsOne)
{
    const auto note = paragraphNote();
    auto &spacing = panel<Spacing>(kParaSpacingView, note);
    // Starts from double spacing, so that typing 1 is a real change and the 0 found afterwards
    // can't be the untouched default.
    applyParagraph(note, "multiple", 2 * 12700);
    typeInto(spacing.field(Spacing::kMultiple), QStringLiteral("1"));
    EXPECT_EQ(stored(note, "multiple"), 0);
    // Makes the panel read the stored 0 again. It has to come back as 12700, which is one line,
    // and not as an empty or zero spacing.
    selectionMoved(note);
    EXPECT_EQ(measureValue(spacing.field(Spacing::kMultiple)), 12700);
    // The slider counts tenths of a line: 15 is 1.5 lines, stored as 15 * 1270 = 19050.
    spacing.slider(Spacing::kMultiple)->setValue(15);
    EXPECT_EQ(stored(note, "multiple"), 15 * 1270);
}

// Left 3 in, right 2 in, first line 0.5 in in a note whose text is 5 in wide:
// the changed indent is reset and the alert names the sum and the room.
TEST_F(ParagraphPanelTest, IndentsLeavingNoRoomAreResetAndReported)
{
    struct Case
    {
        int32_t unit;
        const char *total;
        const char *room;
    };
    // The total is 3 + 2 + 0.5 = 5.5 in, or 5.5 * 2.54 = 13.97 cm, and the room named is half an
    // inch less than the 5 in of text. The typed "2 in" carries its own unit, so the chosen unit
    // changes only how the alert words its numbers.
    for (const Case &c : {Case{kUnitInches, "5.5\"", "4.5\""}, Case{kUnitCentimetres, "13.97 cm", "11.43 cm"}}) {
        SCOPED_TRACE(c.unit);
        ScopedAppDelegate unit(c.unit);
        auto note = paragraphNote();
        // The note is made as wide as gives 5 inches of text.
        QRectF frame = note->frame();
        const int32_t width = DraftWidth(documentOf(note).lumaretDoc(), editorOf(note).pane());
        // The frame is in points and DraftWidth() in the smaller stored unit, so the missing width
        // is divided by kEmuPerPoint. Text 4 in wide would need 1 in more and widen the frame by
        // 72 points.
        frame.setWidth(frame.width() + double(5 * kInch - width) / kEmuPerPoint);
        note->setFrame(frame);
        reloadPage();
        focus(note);
        editorOf(note).setSelection(bodyStart(note), 3);
        // The expected alert text holds only for exactly this width, so the test stops here if the
        // new frame did not give it.
        ASSERT_EQ(DraftWidth(documentOf(note).lumaretDoc(), editorOf(note).pane()), 5 * kInch);

        auto &spacing = panel<Spacing>(kParaSpacingView, note);
        applyParagraph(note, "indent_l", 3 * kInch);
        applyParagraph(note, "indent1", kInch / 2);
        LogCapture log;
        BWAlert::setQuitting(true);
        typeInto(spacing.field(Spacing::kRightIndent), QStringLiteral("2 in"));
        // The limit check is queued by the edit and runs only when events are processed. Without
        // this the right indent would still be 2 in below.
        QApplication::processEvents();
        // Cleared before the expectations, because a failing ASSERT leaves the function at once
        // and would carry the setting into later tests.
        BWAlert::setQuitting(false);

        EXPECT_EQ(stored(note, "indent_r"), 0);
        EXPECT_EQ(measureValue(spacing.field(Spacing::kRightIndent)), 0);
        EXPECT_EQ(stored(note, "indent_l"), 3 * kInch) << "the others stay";
        const QStringList alerts = log.records().filter(QStringLiteral("Value too large."));
        ASSERT_EQ(alerts.size(), 1) << log.records().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(alerts.front().contains(QStringLiteral("Their combined value is %1, but it should be less than %2.")
                                                .arg(QLatin1String(c.total), QLatin1String(c.room))))
            << alerts.front().toStdString();
        m_panels.clear();
    }
}

TEST_F(ParagraphPanelTest, AListThatGovernsTheIndentsDisablesThem)
{
    const auto note = paragraphNote();
    auto &spacing = panel<Spacing>(kParaSpacingView, note);
    EXPECT_TRUE(spacing.field(Spacing::kLeftIndent)->isEnabled());
    PropertyRecord list{};
    documentOf(note).getDefaultProps(&list, u'*');
    editorOf(note).insertList(&list);
    editorOf(note).setSelection(bodyStart(note) + 2, 0);
    // The list gets an indent of its own, and the move of the selection then lets the panel see
    // it. First-line and left indent are shown as "-" and locked, while the right indent stays
    // open to editing.
    documentOf(note).applyListFormat(editorOf(note).pane(), QStringLiteral("indent"), kInch / 2);
    selectionMoved(note);
    EXPECT_FALSE(spacing.listCautionImage()->isHidden());
    for (const Spacing::PairIndex pair : {Spacing::kFirstIndent, Spacing::kLeftIndent}) {
        EXPECT_FALSE(spacing.field(pair)->isEnabled());
        EXPECT_FALSE(spacing.slider(pair)->isEnabled());
        EXPECT_EQ(spacing.field(pair)->text(), QStringLiteral("-"));
    }
    EXPECT_TRUE(spacing.field(Spacing::kRightIndent)->isEnabled());
}

TEST_F(ParagraphPanelTest, TheParagraphColourWellAppliesNothingWhileBlocked)
{
    const auto note = paragraphNote();
    auto &colour = panel<NBFormatParaColorVC>(kParaColorView, note);
    EXPECT_EQ(colour.backgroundColorSwatch()->document(), &documentOf(note));
    // The notice names the document as its object, which is why the well's document is checked
    // first.
    platform::Center().postNotification(QString::fromLatin1(kBlockColorChangeNotification), &documentOf(note),
                                        {{QStringLiteral("block"), true}});
    colour.backgroundColorSwatch()->chooseKolor(Kolor(10, 200, 10, 100));
    EXPECT_NE(paragraphProperty(note, QStringLiteral("p_back_color")).toUInt(), Kolor(10, 200, 10, 100).value());
    // No notice with block false is sent: the moved selection ends the block. The same colour is
    // chosen again to show that only the block had kept it out.
    selectionMoved(note);
    colour.backgroundColorSwatch()->chooseKolor(Kolor(10, 200, 10, 100));
    EXPECT_EQ(paragraphProperty(note, QStringLiteral("p_back_color")).toUInt(), Kolor(10, 200, 10, 100).value());
}

TEST(NewTabPosition, FollowsTheSelectedStop)
{
    const auto stops = [](std::initializer_list<measure> positions) {
        QVariantList tabs;
        for (const measure position : positions)
            tabs.append(QVariantMap{{QStringLiteral("pos"), position}});
        return tabs;
    };
    struct Case
    {
        const char *name;
        QVariantList tabs;
        int row;
        measure position;
        int newRow;
    };
    const measure half = kInch / 2;
    // With stops at 1 in and 1.1 in the gap of 0.1 in is too narrow to halve, so the new stop
    // repeats it after the last: 1.2 in, row 2. Stops at 1 in and 2 in leave room for 1.5 in
    // between them, and from the last row the 1 in spacing is repeated to give 3 in. A single stop
    // has no spacing to repeat and uses the third argument, here half an inch.
    const Case cases[] = {
        {"no row selected", stops({kInch}), -1, 3 * kInch, 0},
        {"no stops", stops({}), 0, 3 * kInch, 0},
        {"gap below a quarter inch: after the last", stops({kInch, kInch + kInch / 10}), 0, kInch + kInch / 5, 2},
        {"room: half-way", stops({kInch, 2 * kInch}), 0, kInch + half, 1},
        {"the last row: the same spacing again", stops({kInch, 2 * kInch}), 1, 3 * kInch, 2},
        {"one stop: the default tab width after it", stops({kInch}), 0, kInch + half, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row is passed by pointer and overwritten with the new stop's row, so a copy keeps
        // the case itself unchanged.
        int row = c.row;
        EXPECT_EQ(NewTabPosition(c.tabs, &row, half), c.position);
        EXPECT_EQ(row, c.newRow);
    }
}

class TabsPanelTest : public ParagraphPanelTest
{
protected:
    // Reads positions in stored order, so comparing the lists also checks that a new stop landed
    // in its sorted place.
    QList<measure> stops(const std::shared_ptr<NBNote> &note)
    {
        QList<measure> positions;
        for (const QVariant &tab : paragraphProperty(note, QStringLiteral("tabs")).toList())
            positions.append(tab.toMap().value(QStringLiteral("pos")).toInt());
        return positions;
    }
};

TEST_F(TabsPanelTest, AddingPutsTheStopAfterTheSelectedRow)
{
    struct Case
    {
        const char *name;
        QList<measure> existing;
        int selectedRow;
        QList<measure> after;
        int newRow;
    };
    const Case cases[] = {
        {"none selected", {}, -1, {3 * kInch}, 0},
        {"crowded", {kInch, kInch + kInch / 10}, 0, {kInch, kInch + kInch / 10, kInch + kInch / 5}, 2},
        {"room", {kInch, 2 * kInch}, 0, {kInch, kInch + kInch / 2, 2 * kInch}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = paragraphNote();
        for (const measure position : c.existing)
            editorOf(note).addTab(position, 0, 0);
        auto &tabs = panel<NBFormatParaTabsVC>(kTabsView, note);
        // The table has to be filled from the note before a row can be selected, and the row has
        // to be selected before the add button is clicked, since the new position is worked out
        // from it.
        selectionMoved(note);
        if (c.selectedRow < 0)
            tabs.tabTable()->clearSelection();
        else
            tabs.tabTable()->selectRow(c.selectedRow);
        tabs.listSegment(NBFormatParaTabsVC::kAddTab)->click();
        EXPECT_EQ(stops(note), c.after);
        EXPECT_EQ(tabs.tabTable()->rowCount(), c.after.size());
        EXPECT_EQ(tabs.tabTable()->currentRow(), c.newRow);
        EXPECT_EQ(measureValue(tabs.positionField()), c.after[c.newRow]);
        m_panels.clear();
    }
}

TEST_F(TabsPanelTest, MovingAStopThroughItsFieldIsOneUndoStep)
{
    const auto note = paragraphNote();
    editorOf(note).addTab(kInch, 0, 0);
    editorOf(note).addTab(3 * kInch, 2, 1);
    // Closes the undo group holding the added stops. Otherwise the typed move could join it, and
    // one undo would take the stops away as well.
    notebook->undoManager()->suppressCoalescing();
    auto &tabs = panel<NBFormatParaTabsVC>(kTabsView, note);
    selectionMoved(note);
    ASSERT_EQ(tabs.tabTable()->rowCount(), 2);
    EXPECT_EQ(tabs.tabTable()->item(1, 0)->text(), QStringLiteral("R"));
    tabs.tabTable()->selectRow(0);
    typeInto(tabs.positionField(), QStringLiteral("2 in"));
    EXPECT_EQ(stops(note), (QList<measure>{2 * kInch, 3 * kInch}));
    undo();
    // After the undo the note is focused and its text selected again, so that stops() reads this
    // paragraph.
    focus(note);
    editorOf(note).setSelection(bodyStart(note), 3);
    EXPECT_EQ(stops(note), (QList<measure>{kInch, 3 * kInch}));
}

TEST_F(TabsPanelTest, DeletingTheLastRowSelectsTheOneBeforeAndClearingDisablesTheDetails)
{
    const auto note = paragraphNote();
    for (const measure position : {kInch, 2 * kInch, 3 * kInch})
        editorOf(note).addTab(position, 0, 0);
    auto &tabs = panel<NBFormatParaTabsVC>(kTabsView, note);
    selectionMoved(note);
    tabs.tabTable()->selectRow(2);
    tabs.listSegment(NBFormatParaTabsVC::kDeleteTab)->click();
    EXPECT_EQ(stops(note), (QList<measure>{kInch, 2 * kInch}));
    // Row 2 no longer exists, so the selection falls back to row 1, the new last one.
    EXPECT_EQ(tabs.tabTable()->currentRow(), 1);
    tabs.listSegment(NBFormatParaTabsVC::kDeleteAllTabs)->click();
    EXPECT_TRUE(stops(note).isEmpty());
    EXPECT_FALSE(tabs.positionField()->isEnabled());
    EXPECT_FALSE(tabs.listSegment(NBFormatParaTabsVC::kDeleteTab)->isEnabled());
}

} // namespace NBNoteTextViewActionsTests
