/*
 * Works the style panel on a focused note and checks three places that must agree: the panel's
 * widgets, the styles in g_prefDoc and the text of the note. Styles are known by their index in
 * g_prefDoc->styles, which is also the data of each list entry. The fixture selects the note's
 * text first, since applying a style or redefining one works from that selection. g_prefDoc and
 * the preferences controller are shared beyond a single panel, so tests clear the dirty flag or
 * put old values back where that matters.
 */
#include "TextPanelFixture.h"

#include "BWAlertService.h"
#include "BWArrayString.h"
#include "Controllers/NBPrefController.h"
#include "FormatPanelControllers/NBFormatStyleVC.h"
#include "Model/NBTextStyles.h"
#include "OtherSources/styleDescriptionView.h"
#include "draw/drawPrimitives.h"
#include "properties/property.h"
#include "styles/style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

namespace NBNoteTextViewActionsTests {

namespace {

// Given to MakeFormatPanel to get the style panel; stylePanel() checks the class of what comes
// back.
constexpr uint32_t kStylePanelView = 34;

// Records the alerts the panel gives.
class StyleAlerts : public BWAlertService
{
public:
    // Stands in as the shared alert service for as long as it lives. The destructor sets the
    // service to null and does not bring back an earlier one, so two of these must not overlap.
    StyleAlerts() { BWAlertService::setSharedService(this); }
    ~StyleAlerts() override { BWAlertService::setSharedService(nullptr); }
    // Nothing is shown and 0 is returned at once, so a test never waits on a dialog. Message and
    // details are joined with '|', which lets one comparison cover both.
    int32_t giveAlertMessage(const QString &message, const QString &moreInfo, const QStringList &, bool *) override
    {
        shown.append(message + u'|' + moreInfo);
        return 0;
    }
    QStringList shown;
};

} // namespace

// A note "one two three" focused with its text selected, and the style panel
// of a tab for its document.
class StylePanelTest : public TextPanelTest
{
protected:
    void SetUp() override
    {
        TextPanelTest::SetUp();
        note = focusedNote(QStringLiteral("one two three"));
        body = bodyStart(note);
        // 13 is the length of "one two three", so the whole body is selected.
        editorOf(note).setSelection(body, 13);
    }
    // The panel is owned by m_panels, so the reference is good until that list is cleared. The
    // domain is set before view() so that the panel loads for the right tab.
    NBFormatStyleVC &stylePanel(int32_t domain)
    {
        std::unique_ptr<NBFormatBaseVC> made = MakeFormatPanel(kStylePanelView, page, &documentOf(note));
        auto *panel = dynamic_cast<NBFormatStyleVC *>(made.get());
        EXPECT_TRUE(panel);
        panel->setDomain(domain);
        m_panels.push_back(std::move(made));
        panel->view();
        QApplication::processEvents();
        return *panel;
    }
    // A character style of the preferences document, italic.
    static int32_t italicStyle(const QString &name)
    {
        PropertyRecord italic;
        SetDefaultProperties(g_prefDoc, kPropChar, &italic);
        italic.props.charProps.italic = 1;
        return int32_t(CreateStyle(g_prefDoc, name, kUserStyleId, 0, kNoStyle, italic, PropertyRecord()));
    }
    static QStringList titles(const QComboBox *list)
    {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->itemText(i));
        return shown;
    }
    // The row is found by the style index kept as item data, as rows need not follow the index.
    // Setting the index from code does not emit QComboBox's activated(), so the panel's handler is
    // called directly.
    static void choose(NBFormatStyleVC &panel, int32_t style)
    {
        panel.styleList()->setCurrentIndex(panel.styleList()->findData(style));
        panel.styleSelected();
    }

    std::shared_ptr<NBTextNote> note;
    // Position of the first body character; selections in these tests are counted from here.
    int32_t body = 0;
};

TEST_F(StylePanelTest, NewStylesInARowAreUnnamedThenNumberedAndMarkTheStylesForSaving)
{
    auto &panel = stylePanel(kStyleDomainCharacter);
    // Cleared first, so that the flag found set at the end must come from the clicks.
    g_prefDoc->prefDirty = false;
    for (int i = 0; i < 3; ++i)
        panel.newButton()->click();
    const QStringList shown = titles(panel.styleList());
    for (const char *name : {"Unnamed", "Unnamed 1", "Unnamed 2"})
        EXPECT_TRUE(shown.contains(QLatin1String(name))) << name << " in " << shown.join(u',').toStdString();
    EXPECT_EQ(panel.nameField()->text(), QStringLiteral("Unnamed 2")) << "the newest is chosen, ready for its name";
    EXPECT_TRUE(g_prefDoc->prefDirty);
}

// Each name typed over a new style's name: refused with its reason (the
// style and the list stay) or taken.
TEST_F(StylePanelTest, RenamingRefusesTakenNamesAndNamesOtherThanLettersDigitsAndSpaces)
{
    struct Case {
        const char *typed;
        const char *refusal;  // none: accepted
    };
    const Case cases[] = {
        {"normal", "that name is already in use"},
        {"EMPHASIS", "that name is already in use"},
        {"Small-Caps", "may only contain letters, numbers, and spaces"},
        {"Quote.", "may only contain letters, numbers, and spaces"},
        {"Body Text 2", nullptr},
    };
    // Must exist before the cases run: "EMPHASIS" is then refused because names are compared
    // without regard to case, just as "normal" clashes with "Normal".
    italicStyle(QStringLiteral("Emphasis"));
    auto &panel = stylePanel(kStyleDomainCharacter);
    for (const Case &c : cases) {
        // Each case renames a fresh style, so an accepted or refused name does not change the
        // starting point of the next one.
        panel.newButton()->click();
        const int32_t style = panel.selectedStyle();
        const QString before = g_prefDoc->styles->stringAtIndex(uint64_t(style));
        const QStringList listed = titles(panel.styleList());
        // Made after the click and destroyed at the end of the pass, so it holds just the alerts
        // of this one rename.
        StyleAlerts alerts;
        typeInto(panel.nameField(), QString::fromUtf8(c.typed));
        const QString after = g_prefDoc->styles->stringAtIndex(uint64_t(style));
        if (!c.refusal) {
            EXPECT_TRUE(alerts.shown.isEmpty()) << c.typed;
            EXPECT_EQ(after, QString::fromUtf8(c.typed));
            EXPECT_TRUE(titles(panel.styleList()).contains(after));
            EXPECT_EQ(panel.selectedStyle(), style) << "the renamed style stays chosen";
            continue;
        }
        // Stops the test here on a wrong count, because first() below needs an entry.
        ASSERT_EQ(alerts.shown.size(), 1) << c.typed;
        EXPECT_TRUE(alerts.shown.first().startsWith(QStringLiteral("Can't rename style.|I can't change the style name to \"")))
            << alerts.shown.first().toStdString();
        EXPECT_TRUE(alerts.shown.first().contains(QLatin1String(c.refusal))) << alerts.shown.first().toStdString();
        EXPECT_EQ(after, before) << c.typed;
        EXPECT_EQ(titles(panel.styleList()), listed) << c.typed;
        // After a refusal the field goes back to the stored name and does not keep the typed one.
        EXPECT_EQ(panel.nameField()->text(), before);
    }
}

TEST_F(StylePanelTest, OnlyNormalsNameCannotBeEdited)
{
    const int32_t emphasis = italicStyle(QStringLiteral("Emphasis"));
    auto &panel = stylePanel(kStyleDomainCharacter);
    // Index 0 is "Normal", as the next line confirms.
    choose(panel, 0);
    EXPECT_EQ(panel.nameField()->text(), QStringLiteral("Normal"));
    EXPECT_FALSE(panel.nameField()->isEnabled());
    choose(panel, emphasis);
    EXPECT_TRUE(panel.nameField()->isEnabled());
}

// The selection in 14-point red serif; "Normal" redefined from it in the Text
// tab gives new text that font and colour.
TEST_F(StylePanelTest, RedefiningNormalFromTextSetsTheDefaultFontAndColour)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    // The preferences outlive this test, so the old font and colour are kept here and put back at
    // the end.
    const QFont oldFont = preferences.defaultFont();
    const BWColor oldColor = preferences.defaultColor();
    const QFont serif(QStringLiteral("DejaVu Serif"), 14);
    LBDocument &text = documentOf(note);
    text.applyCharacterFormat(editorOf(note).pane(), QStringLiteral("font"), serif);
    text.applyCharacterFormat(editorOf(note).pane(), QStringLiteral("color"), 0x640000FFu);
    auto &panel = stylePanel(kStyleDomainCharacter);
    choose(panel, 0);

    panel.changeButton()->click();

    EXPECT_EQ(preferences.defaultFont().family(), serif.family());
    EXPECT_EQ(preferences.defaultFont().pointSizeF(), 14.0);
    EXPECT_EQ(KolorFromColorCore(preferences.defaultColor()), (Kolor{0x640000FFu}));
    PropertyRecord normal;
    // Read again from g_prefDoc, so this looks at the style itself and not at the values the
    // preferences controller reports.
    SetDefaultProperties(g_prefDoc, kPropChar, &normal);
    // The size is held in quarter points: 14 points times 4 is 56.
    EXPECT_EQ(normal.props.charProps.quarto, 56) << "\"Normal\" itself took the characters";
    EXPECT_TRUE(g_prefDoc->prefDirty);
    preferences.setDefaultFont(oldFont);
    preferences.setDefaultColor(oldColor);
}

TEST_F(StylePanelTest, APanelMadeAgainForATabShowsTheStyleLastChosenThere)
{
    const int32_t emphasis = italicStyle(QStringLiteral("Emphasis"));
    auto &text = stylePanel(kStyleDomainCharacter);
    choose(text, emphasis);
    auto &paragraph = stylePanel(kStyleDomainParagraph);
    choose(paragraph, 0);
    // Destroys both panels, which also ends the references text and paragraph. Whatever the new
    // panels show must have been remembered outside them.
    m_panels.clear();

    // The choice is remembered for each domain apart: picking 0 in the paragraph tab came later,
    // yet the character tab still gives Emphasis.
    EXPECT_EQ(stylePanel(kStyleDomainCharacter).selectedStyle(), emphasis);
    EXPECT_EQ(stylePanel(kStyleDomainParagraph).selectedStyle(), 0);
}

// Applying a style is one step of its own that gives the text its focus
// back, and the description names what the style changes.
TEST_F(StylePanelTest, AnAppliedStyleIsOneUndoStepAndItsDescriptionColoursTheValues)
{
    const int32_t emphasis = italicStyle(QStringLiteral("Emphasis"));
    auto &panel = stylePanel(kStyleDomainCharacter);
    choose(panel, emphasis);
    const QString description = panel.descriptionView()->toPlainText();
    EXPECT_TRUE(description.contains(QStringLiteral("italic"))) << description.toStdString();

    // Focus is taken away first, so finding it on the text afterwards shows that applying the
    // style gave it back.
    textOf(note).clearFocus();
    panel.applyButton()->click();
    EXPECT_TRUE(textOf(note).hasFocus()) << "the text keeps its selection in the inspector's eyes";
    EXPECT_EQ(editorOf(note).selectionRange(), std::make_pair(body, 13));
    EXPECT_EQ(characterProperty(note, QStringLiteral("italic")), QVariant(true));
    EXPECT_EQ(undoTitle(), QStringLiteral("Formatting"));
    undo();
    focus(note);
    // The same 13 characters are selected again after the undo, because the property is read from
    // the current selection.
    editorOf(note).setSelection(body, 13);
    EXPECT_NE(characterProperty(note, QStringLiteral("italic")), QVariant(true)) << "one undo takes it back";
    EXPECT_EQ(plainText(note), QStringLiteral("one two three"));
}

TEST_F(StylePanelTest, TheDescriptionShowsValuesInTheirColourAndTheRestInTheText)
{
    const int32_t emphasis = italicStyle(QStringLiteral("Emphasis"));
    const NBStyleDescription expected = StyleDescription(emphasis, kStyleDomainCharacter);
    // front() is used further down and needs at least one value range.
    ASSERT_FALSE(expected.values.empty());
    QTextEdit regular;
    QTextEdit small;
    DisplayStyleDescription(emphasis, kStyleDomainCharacter, regular, false);
    DisplayStyleDescription(emphasis, kStyleDomainCharacter, small, true);
    EXPECT_EQ(regular.toPlainText(), expected.text);
    // A cursor's charFormat() describes the character before it, so the position is one past the
    // character asked for: the colour of character 0 is read at position 1.
    const auto colourAt = [&regular](qsizetype at) {
        QTextCursor cursor(regular.document());
        cursor.setPosition(int(at + 1));
        return cursor.charFormat().foreground().color();
    };
    const auto [start, length] = expected.values.front();
    EXPECT_EQ(colourAt(start), QColorFromKolor(kStyleValueKolor));
    // A value at the very start has no plain text before it to compare with.
    if (start > 0)
        EXPECT_EQ(colourAt(start - 1), regular.palette().color(QPalette::Text));
    QTextCursor first(regular.document());
    QTextCursor firstSmall(small.document());
    first.setPosition(1);
    firstSmall.setPosition(1);
    EXPECT_LT(firstSmall.charFormat().font().pointSizeF(), first.charFormat().font().pointSizeF());

    // Written into the view that already holds the Emphasis description, so equal text means
    // nothing of the old one is left.
    DisplayStyleDescription(0, kStyleDomainTable, regular, false);
    EXPECT_EQ(regular.toPlainText(), StyleDescription(0, kStyleDomainTable).text) << "the text is replaced";
}

} // namespace NBNoteTextViewActionsTests
