/*
 * Drives the note border panel with boxes on a page and checks what reaches the notes' border
 * specs, the undo name and the shared preferences. A test puts boxes on the page, shows it, makes
 * the panel and selects boxes; controls or methods of the panel then act on the selection, and the
 * notes or stored styles are read back. Named styles live in one shared controller, so they
 * outlast a panel and would outlast a test if not emptied. The last test leaves the panel aside
 * and compares the drawn borders with a reference image.
 */
#include "NotePanelFixture.h"

#include "BWPreferences.h"
#include "Controllers/NBPrefController.h"
#include "FormatPanelControllers/NBFormatNoteBorderVC.h"
#include "ImageCompare.h"
#include "Model/NBUndo.h"
#include "Views/NBColorWell.h"
#include "Views/NBNoteView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QStackedWidget>

#include <functional>

namespace test_NBFormatNoteBorderVCTests {

constexpr Kolor kBlack{0x64000000u};
constexpr Kolor kWhite{0x64FFFFFFu};
constexpr Kolor kBlue{0x64FF0000u};

// Thickness and offset keep the defaults of an empty BorderSpec. A line colour left out means
// black, so a spec without a line has to pass kNoKolor itself.
BorderSpec Border(int32_t type, float width, Kolor line = kBlack)
{
    BorderSpec border{};
    border.borderType = type;
    border.lineWidth = width;
    border.lineKolor = line;
    border.innerKolor = kNoKolor;
    border.backKolor = kNoKolor;
    return border;
}

// A colour as it shows: any invisible one is no colour.
Kolor Shown(Kolor kolor)
{
    // The checks pass just the note's colours through here, so an expected spec has to say no
    // colour with kNoKolor itself; another invisible value there would not match.
    return KolorIsValid(kolor) ? kolor : kNoKolor;
}

// Boxes on the page with the border panel, and the user's named border
// styles emptied for each test (they are the shared preferences').
class NoteBorderPanelTest : public NotePanelTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so the styles are emptied while its
        // set-up still stands.
        NotePanelTest::SetUp();
        clearStyles();
    }
    void TearDown() override
    {
        clearStyles();
        NotePanelTest::TearDown();
    }
    static void clearStyles()
    {
        NBPrefController &preferences = NBPrefController::sharedInstance();
        while (!preferences.noteBorderStyles().empty())
            preferences.removeNoteBorderStyle(0);
    }
    std::shared_ptr<NBNote> box(const BorderSpec &border, double x = 40)
    {
        auto note = addNote(page, QRectF(x, 40, 80, 50), kNoteTypeLink);
        note->setBorderSpec(border);
        return note;
    }
    static QStringList styleNames()
    {
        // Gives the stored order, which is not the panel's numbering: the panel's list has an item
        // for no style at 0, so the style stored at 1 is item 2 there.
        QStringList names;
        for (const NBNoteBorderStyle &style : NBPrefController::sharedInstance().noteBorderStyles())
            names.append(style.name);
        return names;
    }
};

// The cases a user meets first: each starts from the boxes' borders, does
// one thing in the panel, and every box ends with the border expected.
TEST_F(NoteBorderPanelTest, EachChangeGivesEveryBoxTheBorderItsKindNeeds)
{
    struct Case {
        const char *what;
        std::vector<BorderSpec> start;
        std::function<void(NBFormatNoteBorderVC &)> act;
        BorderSpec expected;
    };
    BorderSpec dashed = Border(kBorderSpecDashes, 3, kBlue);
    BorderSpec gradient = Border(kBorderSpecGradient, 1, kBlack);
    gradient.thickness = 6;
    gradient.innerKolor = kWhite;
    // kBorderSpecNone is a given border that has no line but can hold a background, unlike the
    // kBorderSpecNoneGiven of an empty BorderSpec, which stands for no border at all.
    BorderSpec background = Border(kBorderSpecNone, 0, kNoKolor);
    background.backKolor = kBlue;
    BorderSpec serrated = Border(kBorderSpecSerrated, 2);
    serrated.thickness = 6;
    const BorderSpec none{};
    // setLineType takes a row, which is the border type less one. The typed 1.3 lies 0.2 from 1.5
    // and 0.3 from 1.0, so it becomes 1.5. In the mixed case the bare box takes over the dashed
    // border, not the 1-point single line that a selection without borders gets.
    const Case cases[] = {
        {"the box turns a mixed selection on", {dashed, none},
         [](NBFormatNoteBorderVC &panel) { panel.showButton()->click(); }, dashed},
        {"a border turned on", {none}, [](NBFormatNoteBorderVC &panel) { panel.showButton()->click(); },
         Border(kBorderSpecSingle, 1)},
        {"gradient over no line colour", {none},
         [](NBFormatNoteBorderVC &panel) { panel.setLineType(kBorderSpecGradient - 1); }, gradient},
        {"a background without border", {none},
         [](NBFormatNoteBorderVC &panel) { panel.backgroundSwatch()->chooseKolor(kBlue); }, background},
        {"serrated over a 2-point line", {Border(kBorderSpecSingle, 2)},
         [](NBFormatNoteBorderVC &panel) { panel.setLineType(kBorderSpecSerrated - 1); }, serrated},
        {"a typed width, to half a point", {Border(kBorderSpecSingle, 1)},
         [](NBFormatNoteBorderVC &panel) { typeInto(panel.simpleWidthField(), QStringLiteral("1.3 pt")); },
         Border(kBorderSpecSingle, 1.5)},
        {"style item 0", {dashed, Border(kBorderSpecSingle, 2)},
         [](NBFormatNoteBorderVC &panel) {
             panel.updateStylePopup(0);
             panel.applyStyle();
         },
         none},
    };
    // Runs on through the cases, as earlier boxes stay on the page: nine boxes stand at 20, 120
    // and so on to 820, with gaps of 20.
    double x = 20;
    for (const Case &c : cases) {
        std::vector<std::shared_ptr<NBNote>> boxes;
        for (const BorderSpec &border : c.start) {
            boxes.push_back(box(border, x));
            x += 100;
        }
        showFocused(page);
        auto panel = makePanel<NBFormatNoteBorderVC>();
        select(boxes);
        c.act(*panel);
        RunIdleNotices();
        for (const std::shared_ptr<NBNote> &note : boxes) {
            const BorderSpec &got = note->borderSpec();
            EXPECT_EQ(got.borderType, c.expected.borderType) << c.what;
            // With no border given, widths and colours mean nothing and are not compared. The undo
            // name below is still checked for such a case.
            if (c.expected.borderType == kBorderSpecNoneGiven)
                continue;
            EXPECT_EQ(got.lineWidth, c.expected.lineWidth) << c.what;
            EXPECT_EQ(got.thickness, c.expected.thickness) << c.what;
            EXPECT_EQ(Shown(got.lineKolor), c.expected.lineKolor) << c.what;
            EXPECT_EQ(Shown(got.innerKolor), c.expected.innerKolor) << c.what;
            EXPECT_EQ(Shown(got.backKolor), c.expected.backKolor) << c.what;
        }
        EXPECT_EQ(currentUndoName(), QStringLiteral("Note Borders")) << c.what;
    }
}

TEST_F(NoteBorderPanelTest, AMixedSelectionShowsTheFirstBorderAndTheMixedBox)
{
    auto dashed = box(Border(kBorderSpecDashes, 3, kBlue));
    auto bare = box(BorderSpec{}, 200);
    showFocused(page);
    auto panel = makePanel<NBFormatNoteBorderVC>();
    // The bare box is handed over first, yet the panel has to show the dashed one's values: a box
    // without a border must not blank the line type, the tab or the colour.
    select({bare, dashed});
    EXPECT_EQ(panel->showButton()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(panel->lineTypeButton()->currentText(), QStringLiteral("Dashed"));
    EXPECT_EQ(panel->typeTabs()->currentIndex(), 1);
    EXPECT_EQ(panel->simpleLineSwatch()->kolor(), kBlue);
    select({bare});
    EXPECT_EQ(panel->showButton()->checkState(), Qt::Unchecked);
    EXPECT_EQ(panel->lineTypeButton()->currentIndex(), -1);
    EXPECT_EQ(panel->typeTabs()->currentIndex(), 0);
}

// With Alpha and Zeta, new styles go between them; a renamed one is cleaned
// of its spaces and moves to its own place.
TEST_F(NoteBorderPanelTest, NamedStylesKeepTheirOrderAsTheyAreAddedAndRenamed)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    // Zeta goes in before Alpha, so finding Alpha in front proves sorting and not the order of
    // adding.
    ASSERT_TRUE(preferences.addNoteBorderStyle(QStringLiteral("Zeta"), Border(kBorderSpecDouble, 2)));
    ASSERT_TRUE(preferences.addNoteBorderStyle(QStringLiteral("Alpha"), Border(kBorderSpecSingle, 1)));
    auto framed = box(Border(kBorderSpecDots, 2, kBlue));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteBorderVC>();
    select({framed});

    panel->newStyle();
    EXPECT_EQ(styleNames(), (QStringList{"Alpha", "Unnamed", "Zeta"}));
    EXPECT_EQ(panel->styleList()->currentIndex(), 2);
    panel->newStyle();
    EXPECT_EQ(styleNames(), (QStringList{"Alpha", "Unnamed", "Unnamed 1", "Zeta"}));

    // Item 2 is Unnamed. Once renamed, beta stands before Unnamed 1 and Zeta; a comparison by
    // character codes would put it last, since lower-case b (98) comes after U (85) and Z (90).
    panel->updateStylePopup(2);
    typeInto(panel->styleNameField(), QStringLiteral("  beta  "));
    EXPECT_EQ(styleNames(), (QStringList{"Alpha", "beta", "Unnamed 1", "Zeta"}));
    EXPECT_EQ(panel->styleList()->currentText(), QStringLiteral("beta"));
    EXPECT_EQ(BorderOfStyle(preferences.noteBorderStyles().at(1)).borderType, kBorderSpecDots)
        << "the renamed style keeps its border";

    // A name the stored list cannot hold back is refused: nothing is lost.
    // Keys cannot type half a character: the field is given it.
    panel->styleNameField()->setText(QStringLiteral("bad") + QChar(0xD800));
    // Qt keeps textEdited for typing and does not emit it on setText, so both signals are sent by
    // hand, first the edit and then its end.
    Q_EMIT panel->styleNameField()->textEdited(panel->styleNameField()->text());
    Q_EMIT panel->styleNameField()->editingFinished();
    EXPECT_EQ(styleNames(), (QStringList{"Alpha", "beta", "Unnamed 1", "Zeta"}));
    EXPECT_EQ(panel->styleNameField()->text(), QStringLiteral("beta"));
    typeInto(panel->styleNameField(), QStringLiteral("   "));
    EXPECT_EQ(styleNames(), (QStringList{"Alpha", "beta", "Unnamed 1", "Zeta"}));
}

TEST_F(NoteBorderPanelTest, ARefusedRenameKeepsTheStyleInTheList)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    ASSERT_TRUE(preferences.addNoteBorderStyle(QStringLiteral("Kept"), Border(kBorderSpecDouble, 2)));
    EXPECT_FALSE(preferences.renameNoteBorderStyle(0, QStringLiteral("x") + QChar(0xDC00)));
    // With one style stored, index 1 is the first one out of range; the call has to report failure
    // and leave the list as it is.
    EXPECT_FALSE(preferences.renameNoteBorderStyle(1, QStringLiteral("Past the end")));
    ASSERT_EQ(styleNames(), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(BorderOfStyle(preferences.noteBorderStyles().front()).borderType, kBorderSpecDouble);
}

TEST_F(NoteBorderPanelTest, NamedStylesAreStoredWithThePreferencesAndReadBack)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    BorderSpec scalloped = Border(kBorderSpecScalloped, 2, kBlue);
    scalloped.thickness = 8;
    scalloped.offset = 4;
    ASSERT_TRUE(preferences.addNoteBorderStyle(QStringLiteral("Wavy"), scalloped));
    ASSERT_TRUE(preferences.addNoteBorderStyle(QStringLiteral("Empty"), BorderSpec{}));
    // The styles go the whole way out and back: saved into one preferences object, passed as a
    // dictionary to a second, and read by a separate controller. The shared one would prove
    // nothing, as it still holds them in memory.
    BWPreferences written;
    preferences.savePreferencesInto(written);
    BWPreferences reread;
    reread.useDictionary(written.writingDict());
    NBPrefController restarted(reread);

    ASSERT_EQ(restarted.noteBorderStyles().size(), 2u);
    EXPECT_EQ(restarted.noteBorderStyles()[0].name, QStringLiteral("Empty"));
    const BorderSpec back = BorderOfStyle(restarted.noteBorderStyles()[1]);
    EXPECT_EQ(back.borderType, kBorderSpecScalloped);
    EXPECT_EQ(back.lineWidth, 2);
    EXPECT_EQ(back.thickness, 8);
    EXPECT_EQ(back.offset, 4);
    EXPECT_EQ(back.lineKolor, kBlue);
    EXPECT_EQ(BorderOfStyle(restarted.noteBorderStyles()[0]).borderType, kBorderSpecNoneGiven);
}

TEST_F(NoteBorderPanelTest, ANewPanelOpensOnTheStyleLastChosenInAnother)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    for (const char *name : {"One", "Two", "Three"})
        ASSERT_TRUE(preferences.addNoteBorderStyle(QString::fromLatin1(name), Border(kBorderSpecSingle, 1)));
    auto first = makePanel<NBFormatNoteBorderVC>();
    first->styleList()->setCurrentIndex(2);
    // Setting the index in code does not emit the combo box's activated signal, so the step that
    // follows a user's choice is called directly.
    first->styleSelected();
    auto second = makePanel<NBFormatNoteBorderVC>();
    EXPECT_EQ(second->styleList()->currentIndex(), 2);
    EXPECT_EQ(second->styleNameField()->text(), first->styleList()->itemText(2));
    EXPECT_TRUE(second->changeStyleButton()->isEnabled());
    // The choice carries over from panel to panel, so it is set back to no style before another
    // test makes one.
    second->updateStylePopup(0);
}

TEST_F(NoteBorderPanelTest, ChangingAStyleTakesThePanelsBorderAndKeepsTheName)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    ASSERT_TRUE(preferences.addNoteBorderStyle(QStringLiteral("Mine"), Border(kBorderSpecSingle, 1)));
    auto framed = box(Border(kBorderSpecDouble, 3, kBlue));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteBorderVC>();
    select({framed});
    panel->updateStylePopup(1);
    panel->changeStyle();
    EXPECT_EQ(styleNames(), QStringList{QStringLiteral("Mine")});
    const BorderSpec stored = BorderOfStyle(preferences.noteBorderStyles().front());
    EXPECT_EQ(stored.borderType, kBorderSpecDouble);
    EXPECT_EQ(stored.lineWidth, 3);
    auto bare = box(BorderSpec{}, 200);
    // Mine is still the chosen item after the selection moves, so applying it gives the bare box
    // the double line that has just replaced the single one.
    select({bare});
    panel->applyStyle();
    EXPECT_EQ(bare->borderSpec().borderType, kBorderSpecDouble);
    panel->updateStylePopup(0);
}

// Each kind of border on a note of the page, drawn as the page shows it.
TEST_F(NoteBorderPanelTest, EveryKindOfBorderIsDrawnAroundItsNote)
{
    maker.custom = [](const std::shared_ptr<NBNote> &note) -> NBNoteView * { return new NBNoteView(note); };
    for (int32_t kind = kBorderSpecNone; kind <= kBorderSpecGradient; ++kind) {
        BorderSpec border = Border(kind, 2, kBlue);
        border.thickness = 6;
        border.offset = 3;
        border.innerKolor = kWhite;
        border.backKolor = kind == kBorderSpecNone ? Kolor{0x6480F0F0u} : kNoKolor;
        // Four kinds to a row, 110 apart across and 100 down. The fourth column ends at 30 + 330 +
        // 70 = 430 and the second row at 180, inside the 460 by 220 image; a third row would start
        // at 230, below it.
        const int column = (kind - 1) % 4;
        const int row = (kind - 1) / 4;
        auto note = addNote(page, QRectF(30 + column * 110, 30 + row * 100, 70, 50), kNoteTypeLink);
        note->setBorderSpec(border);
    }
    showFocused(page);
    QImage image(460, 220, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so without the fill any spot left unpainted could
    // differ from run to run.
    image.fill(Qt::white);
    pageView->render(&image, QPoint(), QRegion(image.rect()));
    ExpectLikeReference(image, QStringLiteral(QUILO_FIXTURES_DIR "/ui/note-border-kinds.png"),
                        QStringLiteral(QUILO_TEST_OUTPUT_DIR "/note-border-kinds.png"));
}

} // namespace test_NBFormatNoteBorderVCTests
