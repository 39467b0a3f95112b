/*
 * Drives the panels for font, colour, spacing, link and advanced text settings through their own
 * widgets, then reads the result back from the note's document. A test makes a focused note,
 * fetches the panel for it and only then selects text, so that the selection reaches a panel that
 * already exists. Changes made in a widget are checked with characterProperty() over the current
 * selection, or with storedLink() for links. The later tests cover how edits group into undo steps
 * and when a change is saved while the text has or lacks the focus.
 */
#include "TextPanelFixture.h"

#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "FormatPanelControllers/NBFormatTextAdvancedVC.h"
#include "FormatPanelControllers/NBFormatTextColorVC.h"
#include "FormatPanelControllers/NBFormatTextFontVC.h"
#include "FormatPanelControllers/NBFormatTextLinkVC.h"
#include "FormatPanelControllers/NBFormatTextSizeVC.h"
#include "NoticeRecorder.h"
#include "Views/NBColorWell.h"
#include "bwMeasureControl.h"
#include "bwSharedPanels.h"
#include "document/textFetch.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QSpinBox>

namespace NBNoteTextViewActionsTests {

namespace {

constexpr uint32_t kTextColorView = 42;
constexpr uint32_t kFontView = 43;
constexpr uint32_t kLinkView = 44;
constexpr uint32_t kSizeView = 45;
constexpr uint32_t kAdvancedView = 46;

} // namespace

using TextCharacterPanelTest = TextPanelTest;

// "plain bold" with "bold" bold, all selected: the box reads mixed, a click
// makes the whole text bold in one undo step, announced to the other panels.
TEST_F(TextCharacterPanelTest, AMixedStyleBoxMakesTheWholeSelectionBoldInOneStep)
{
    const auto note = focusedNote(QStringLiteral("plain bold"));
    const int32_t body = bodyStart(note);
    // "plain " is six characters long, so body + 6 with length 4 covers exactly "bold".
    editorOf(note).setSelection(body + 6, 4);
    documentOf(note).applyCharacterFormat(editorOf(note).pane(), QStringLiteral("bold"), true);
    auto &fonts = panel<NBFormatTextFontVC>(kFontView, note);
    select(note, body, 10);
    ASSERT_EQ(fonts.boldButton()->checkState(), Qt::PartiallyChecked);
    // Italic is set nowhere, so its box is plainly off while the bold one is mixed; each style is
    // judged by itself.
    EXPECT_EQ(fonts.switchButton(QStringLiteral("italic"))->checkState(), Qt::Unchecked);

    // Made just before the click, so that notices from the set-up stay out of the list. The
    // comparison below is with the whole list, so a second notice would fail it too.
    NoticeRecorder notices({QStringLiteral("hfquilo.fontChange")});
    fonts.boldButton()->click();
    EXPECT_EQ(fonts.boldButton()->checkState(), Qt::Checked);
    EXPECT_EQ(characterProperty(note, QStringLiteral("bold")), QVariant(true));
    EXPECT_EQ(notices.posted(), QStringList{QStringLiteral("hfquilo.fontChange")});

    undo();
    // The undo may leave another selection, so the same ten characters are selected again before
    // the property is read. An invalid value means that the selection holds differing values:
    // "bold" is bold again and "plain " is not.
    focus(note);
    editorOf(note).setSelection(body, 10);
    EXPECT_FALSE(characterProperty(note, QStringLiteral("bold")).isValid()) << "mixed again after one undo";
}

// Only "one" gets the serif font, so the selection of all seven characters has no single font. The
// panel then shows a placeholder, font() is empty, and the font dialog has to start from some
// other font, the general system font.
TEST_F(TextCharacterPanelTest, OverSeveralFontsAChosenFontStartsFromTheSystemFontAndReachesAll)
{
    const auto note = focusedNote(QStringLiteral("one two"));
    const int32_t body = bodyStart(note);
    editorOf(note).setSelection(body, 3);
    documentOf(note).applyCharacterFormat(editorOf(note).pane(), QStringLiteral("font"), QFont(QStringLiteral("DejaVu Serif"), 14));
    auto &fonts = panel<NBFormatTextFontVC>(kFontView, note);
    select(note, body, 7);
    EXPECT_EQ(fonts.fontDisplayField()->text(), QStringLiteral("<multiple fonts selected>"));
    EXPECT_FALSE(fonts.font());

    fonts.showFontPanel();
    EXPECT_EQ(SharedFontPanel()->currentFont().family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QFont chosen(QStringLiteral("DejaVu Sans Mono"), 11);
    // Emitting the dialog's signal by hand stands for the user picking a font, so no widget inside
    // the dialog has to be found or clicked.
    Q_EMIT SharedFontPanel()->currentFontChanged(chosen);
    // The dialog is shared, so it is hidden here rather than left open for the tests that follow.
    SharedFontPanel()->hide();
    // A valid value proves that the font reached both words, since differing fonts would give an
    // invalid one.
    const QVariant font = characterProperty(note, QStringLiteral("font"));
    ASSERT_TRUE(font.isValid()) << "one font over the whole selection";
    EXPECT_EQ(font.value<QFont>().family(), chosen.family());
    EXPECT_TRUE(fonts.fontDisplayField()->text().startsWith(chosen.family()));
}

// While the property cache sets the colour panel, the wells change nothing;
// the next selection notice ends the block.
TEST_F(TextCharacterPanelTest, ColourWellsApplyNothingWhileBlocked)
{
    const auto note = focusedNote(QStringLiteral("colour"));
    auto &colours = panel<NBFormatTextColorVC>(kTextColorView, note);
    select(note, bodyStart(note), 6);
    EXPECT_EQ(colours.textColorSwatch()->defaultKolorForPopup(nullptr), Kolor(0x64000000u));
    EXPECT_EQ(colours.backgroundColorSwatch()->defaultKolorForPopup(nullptr), kNoKolor);
    // Kept as it is, valid or not, so the check under the block does not depend on what a text
    // without a chosen colour reports.
    const QVariant before = characterProperty(note, QStringLiteral("color"));

    // The notice is posted by hand with the note's document as its sender, in place of the
    // property cache.
    platform::Center().postNotification(QString::fromLatin1(kBlockColorChangeNotification), &documentOf(note),
                                        {{QStringLiteral("block"), true}});
    colours.textColorSwatch()->chooseKolor(Kolor(200, 10, 10, 100));
    EXPECT_EQ(characterProperty(note, QStringLiteral("color")), before);

    // Ends the block. The same colour is then chosen again, so the block is the only difference
    // between the attempt that did nothing and the one that is stored.
    selectionMoved(note);
    colours.textColorSwatch()->chooseKolor(Kolor(200, 10, 10, 100));
    EXPECT_EQ(characterProperty(note, QStringLiteral("color")).toUInt(), Kolor(200, 10, 10, 100).value());
    colours.backgroundColorSwatch()->chooseKolor(Kolor(250, 250, 0, 100));
    EXPECT_EQ(characterProperty(note, QStringLiteral("c_back_color")).toUInt(), Kolor(250, 250, 0, 100).value());
}

// The stepper gives whole points, the field the value typed in the user's unit.
TEST_F(TextCharacterPanelTest, SpacingAndBaselineComeFromFieldOrStepper)
{
    const auto note = focusedNote(QStringLiteral("spaced"));
    auto &size = panel<NBFormatTextSizeVC>(kSizeView, note);
    select(note, bodyStart(note), 6);
    // The stepper's 3 is stored as 3 * kEmuPerPoint, and the field next to it must follow to the
    // same measure.
    size.expandStepper()->setValue(3);
    EXPECT_EQ(characterProperty(note, QStringLiteral("expand")).toInt(), 3 * kEmuPerPoint);
    EXPECT_EQ(measureValue(size.expandField()), 3 * kEmuPerPoint);

    // The unit is typed along with the number, so the expected value does not depend on the unit
    // the user prefers.
    typeInto(size.subscriptField(), QStringLiteral("4 pt"));
    EXPECT_EQ(characterProperty(note, QStringLiteral("subscript")).toInt(), 4 * kEmuPerPoint);
    size.ignoreLeadingButton()->click();
    EXPECT_EQ(characterProperty(note, QStringLiteral("no_leading")), QVariant(true));

    // A field left without typing changes nothing.
    Q_EMIT size.expandField()->editingFinished();
    EXPECT_EQ(characterProperty(note, QStringLiteral("expand")).toInt(), 3 * kEmuPerPoint);
}

// Equal ends give one number, as 5 and 5 give "5 (0x5)". Otherwise both ends are shown as passed,
// the limit included without taking one off: 5 and 9 give "5-9". The hexadecimal digits are lower
// case and not padded, as in 0x1f for 31.
TEST(TextAdvancedPanel, DescribesASelectionInDecimalAndHexadecimal)
{
    struct Case
    {
        int32_t first, limit;
        const char *shown;
    };
    for (const Case &c : {Case{5, 5, "5 (0x5)"}, Case{5, 9, "5-9 (0x5-0x9)"}, Case{16, 31, "16-31 (0x10-0x1f)"}})
        EXPECT_EQ(SelectionDescription(c.first, c.limit), QLatin1String(c.shown));
}

TEST_F(TextCharacterPanelTest, TheAdvancedPanelShowsTheSelectedCharacterAndTogglesTheStructure)
{
    const auto note = focusedNote(QStringLiteral("abc"));
    auto &advanced = panel<NBFormatTextAdvancedVC>(kAdvancedView, note);
    const int32_t body = bodyStart(note);
    select(note, body + 1, 1);
    // The selection is one character long, so its limit is body + 2, one past the "b".
    EXPECT_EQ(advanced.selectionField()->text(), SelectionDescription(body + 1, body + 2));
    // The character is "b", code 0x62, padded to four digits. With two characters selected, as
    // below, there is no single code to show and the field is empty.
    EXPECT_EQ(advanced.characterField()->text(), QStringLiteral("0x0062"));
    select(note, body, 2);
    EXPECT_TRUE(advanced.characterField()->text().isEmpty());

    // The first click turns the option on for this note's pane and the second turns it off again,
    // so both directions are covered.
    advanced.showStructureButton()->click();
    EXPECT_EQ(editorOf(note).pane()->displayOptions.showEverything, 1);
    advanced.showStructureButton()->click();
    EXPECT_EQ(editorOf(note).pane()->displayOptions.showEverything, 0);
}

// Adds a note holding one link to the panel fixture. noteWithLink() must run first, because it
// records linkStart, from which the other two helpers find the link. That position stays right
// while a test edits the link, since only "see " stands before it and that text is not touched.
class TextLinkPanelTest : public TextPanelTest
{
protected:
    // A note with "see " and a link, the caret in the link.
    std::shared_ptr<NBTextNote> noteWithLink(const QString &address, const QString &text)
    {
        const auto note = focusedNote(QStringLiteral("see "));
        // The position before the document's last character is the end of "see ", so the link goes
        // in right after the blank.
        editorOf(note).setSelection(documentOf(note).userLength() - 1, 0);
        editorOf(note).insertLink(address, text);
        QApplication::processEvents();
        // "see " is four characters, so the link begins four after the start of the body.
        linkStart = bodyStart(note) + 4;
        return note;
    }
    // The link selected, as a click on it selects it.
    void caretInLink(const std::shared_ptr<NBNote> &note)
    {
        KnotInfo link;
        // A failed ASSERT leaves only this helper, not the test that called it; the test would go
        // on with its old selection.
        ASSERT_TRUE(FetchKnot(documentOf(note).lumaretDoc(), linkStart, &link, kKnotLink));
        select(note, link.firstCp, link.limitCp - link.firstCp);
    }
    // The link's address and text as stored.
    QStringList storedLink(const std::shared_ptr<NBNote> &note)
    {
        // Looked up anew on each call, because an edit of the address or text moves the link's
        // inner and end positions. The check is an EXPECT since ASSERT cannot be used in a
        // function that returns a value.
        KnotInfo link;
        EXPECT_TRUE(FetchKnot(documentOf(note).lumaretDoc(), linkStart, &link, kKnotLink));
        LumaretDoc *doc = documentOf(note).lumaretDoc();
        // The address lies between the first two kinks and the text between the second and third.
        // Adding 1 steps over the kink itself.
        return {RawTextString(doc, link.kinkCps[0] + 1, link.kinkCps[1]),
                RawTextString(doc, link.kinkCps[1] + 1, link.kinkCps[2])};
    }
    int32_t linkStart = 0;
};

TEST_F(TextLinkPanelTest, AWwwAddressGetsItsSchemeAndTwoEditsOfOneLinkAreOneStep)
{
    const auto note = noteWithLink(QStringLiteral("http://first.example/"), QStringLiteral("first"));
    auto &links = panel<NBFormatTextLinkVC>(kLinkView, note);
    caretInLink(note);
    ASSERT_EQ(links.addressField()->text(), QStringLiteral("http://first.example/"));
    ASSERT_EQ(links.displayTextField()->text(), QStringLiteral("first"));

    typeInto(links.addressField(), QStringLiteral("WWW.second.example"));
    QApplication::processEvents();
    EXPECT_EQ(links.addressField()->text(), QStringLiteral("http://www.second.example"));
    typeInto(links.displayTextField(), QStringLiteral("second"));
    QApplication::processEvents();
    EXPECT_EQ(storedLink(note), (QStringList{QStringLiteral("http://www.second.example"), QStringLiteral("second")}));

    // Nothing moved the selection between the two edits, so one undo must bring back the old
    // address and the old text together.
    undo();
    EXPECT_EQ(storedLink(note), (QStringList{QStringLiteral("http://first.example/"), QStringLiteral("first")}));
}

TEST_F(TextLinkPanelTest, ASelectionChangeBetweenEditsMakesTwoSteps)
{
    const auto note = noteWithLink(QStringLiteral("http://first.example/"), QStringLiteral("first"));
    auto &links = panel<NBFormatTextLinkVC>(kLinkView, note);
    caretInLink(note);
    typeInto(links.addressField(), QStringLiteral("http://second.example/"));
    QApplication::processEvents();
    // Selects the same link again. Even so it counts as a selection change, and the text edit that
    // follows starts an undo step of its own.
    caretInLink(note);
    typeInto(links.displayTextField(), QStringLiteral("second"));
    QApplication::processEvents();

    // The first undo takes back only the text; the new address stays until the second.
    undo();
    EXPECT_EQ(storedLink(note), (QStringList{QStringLiteral("http://second.example/"), QStringLiteral("first")}));
    undo();
    EXPECT_EQ(storedLink(note), (QStringList{QStringLiteral("http://first.example/"), QStringLiteral("first")}));
}

TEST_F(TextLinkPanelTest, AnInternalLinkShowsItsPathInADisabledField)
{
    const auto note = noteWithLink(QStringLiteral("hfquilo://Elsewhere/Some%20Page"), QStringLiteral("there"));
    auto &links = panel<NBFormatTextLinkVC>(kLinkView, note);
    caretInLink(note);
    EXPECT_FALSE(links.addressField()->isEnabled());
    // Checks only that the scheme is not shown; the exact wording of the path is left open.
    EXPECT_FALSE(links.addressField()->text().startsWith(QStringLiteral("hfquilo:")));
    EXPECT_EQ(links.displayTextField()->text(), QStringLiteral("there"));
}

TEST_F(TextLinkPanelTest, AChosenFileGivesTheAddressAndItsNameWithoutExtension)
{
    // Starts from an internal link, whose address field is disabled, so the test also shows that
    // choosing a file enables the field again.
    const auto note = noteWithLink(QStringLiteral("hfquilo://Elsewhere"), QStringLiteral("there"));
    auto &links = panel<NBFormatTextLinkVC>(kLinkView, note);
    caretInLink(note);
    links.linkToFile(QStringLiteral("/srv/shared/minutes.2026.txt"));
    QApplication::processEvents();
    EXPECT_TRUE(links.addressField()->isEnabled());
    // Only the last extension is cut: "minutes.2026.txt" becomes "minutes.2026", not "minutes".
    EXPECT_EQ(links.displayTextField()->text(), QStringLiteral("minutes.2026"));
    EXPECT_EQ(storedLink(note), (QStringList{QStringLiteral("/srv/shared/minutes.2026.txt"), QStringLiteral("minutes.2026")}));
}

// The font panel's bold box takes the focus from the text: the change made
// after that must still be stored, as Ctrl+B's is.
TEST_F(TextCharacterPanelTest, ABoldBoxClickedAfterTheTextLostTheFocusIsStored)
{
    const auto note = focusedNote(QStringLiteral("one two three"));
    auto &fonts = panel<NBFormatTextFontVC>(kFontView, note);
    select(note, bodyStart(note), 13);
    // click() on a button does not move the focus, so the text has to lose it here by hand.
    textOf(note).clearFocus();
    QApplication::processEvents();
    // Nothing may be waiting for a save beforehand, or the check after the click would say nothing
    // about the bold change.
    ASSERT_FALSE(note->delayedSourceUpdate());

    fonts.boldButton()->click();

    EXPECT_EQ(characterProperty(note, QStringLiteral("bold")), QVariant(true));
    EXPECT_FALSE(note->delayedSourceUpdate()) << "the bold text waits for a save that never comes";
}

// The counterpart of the test above: the text keeps the focus during the click, so the bold change
// is held back as a delayed update, and it is the loss of focus that ends the delay.
TEST_F(TextCharacterPanelTest, WhileTheTextIsTypedInAPanelChangeWaitsForTheTypingToEnd)
{
    const auto note = focusedNote(QStringLiteral("one two three"));
    auto &fonts = panel<NBFormatTextFontVC>(kFontView, note);
    select(note, bodyStart(note), 13);
    focus(note);

    fonts.boldButton()->click();

    EXPECT_TRUE(note->delayedSourceUpdate());
    textOf(note).clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(note->delayedSourceUpdate());
}

} // namespace NBNoteTextViewActionsTests
