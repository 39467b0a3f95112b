/*
 * Puts a list into a note, opens the marker or layout panel on it, and compares the panel's
 * widgets with the list properties read back from the document. An edit goes from a widget or
 * editList() through the panel into the list at the caret, and the marker table must then show the
 * same. The cached properties are released before the document is read, so that a check sees the
 * edit and not an older answer. Marker types, prefixes, suffixes and formats are read by their
 * "l_" keys, and a key that is absent means that part is not set.
 */
#include "TextPanelFixture.h"

#include "FormatPanelControllers/NBFormatListLayoutVC.h"
#include "FormatPanelControllers/NBFormatListMarkersVC.h"
#include "FormatPanelControllers/NBSlider.h"
#include "formatValues.h"
#include "properties/propertyRecords.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

namespace NBNoteTextViewActionsTests {

namespace {

// These two numbers pick the panel that panel<>() makes and must match the class asked for: this
// one goes with NBFormatListLayoutVC, the next with NBFormatListMarkersVC.
constexpr uint32_t kLayoutView = 0;
constexpr uint32_t kMarkersView = 1;
using Markers = NBFormatListMarkersVC;

} // namespace

// A note whose text is a list of the given levels (bullets, the second a
// number in parentheses), the caret in it.
class ListPanelTest : public TextPanelTest
{
protected:
    // Makes the list from default list properties and then overwrites the marker of each level.
    // For listNote(3) the levels are bullet, number in parentheses, bullet, and the rest are
    // empty.
    std::shared_ptr<NBTextNote> listNote(int levels)
    {
        const auto note = focusedNote(QStringLiteral("An item"));
        PropertyRecord list;
        documentOf(note).getDefaultProps(&list, u'*');
        // Runs over all kListLevels, not just the wanted ones: an empty ListMarker past the last
        // level is what keeps the list at the given length, whatever the defaults held.
        for (int level = 0; level < kListLevels; ++level)
            list.props.listProps.markers[level] =
                level >= levels ? ListMarker{}
                : level == 1    ? ListMarker{kNumberMarker, 0, u'(', u')'}
                                : ListMarker{kBulletMarker, 0, kBulletCharacter, 0};
        // A caret two characters into "An item", with nothing selected; the later reads of the
        // list's properties start from this place.
        editorOf(note).setSelection(bodyStart(note) + 2, 0);
        editorOf(note).insertList(&list);
        notebook->undoManager()->suppressCoalescing();
        selectionMoved(note);
        return note;
    }
    Markers &markersPanel(const std::shared_ptr<NBNote> &note)
    {
        auto &markers = panel<Markers>(kMarkersView, note);
        QApplication::processEvents();
        return markers;
    }
    // Gives the stored marker of a level counted from 0, or an empty map when there is no list or
    // the level is past its end. An empty map reads as type 0 with no prefix, so a missing level
    // fails the comparisons instead of crashing.
    QVariantMap marker(const std::shared_ptr<NBNote> &note, int level)
    {
        NBPropertyCache::sharedInstance().releaseProperties();
        const QVariantList levels = documentOf(note)
                                        .listProperties(editorOf(note).pane())
                                        .value_or(QVariantMap())
                                        .value(QStringLiteral("markers"))
                                        .toList();
        return level < levels.size() ? levels.at(level).toMap() : QVariantMap();
    }
    // Counts the levels in the document and not in the table, so that a test can check the two
    // against each other. Without a list it gives 0.
    int levelCount(const std::shared_ptr<NBNote> &note)
    {
        NBPropertyCache::sharedInstance().releaseProperties();
        return int(documentOf(note)
                       .listProperties(editorOf(note).pane())
                       .value_or(QVariantMap())
                       .value(QStringLiteral("markers"))
                       .toList()
                       .size());
    }
    // Gives -1 for no selection, the same value the cases below use for it.
    static int selectedRow(const Markers &markers)
    {
        const QModelIndexList rows = markers.markerTable()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
};

TEST_F(ListPanelTest, TheTableShowsEachLevelAndSelectsTheFirst)
{
    const auto note = listNote(2);
    auto &markers = markersPanel(note);
    ASSERT_EQ(markers.markerTable()->rowCount(), 2);
    // Column 0 holds the level counted from 1, column 1 the marker as it looks, so row 1 reads "2"
    // and "(1)".
    EXPECT_EQ(markers.markerTable()->item(1, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(markers.markerTable()->item(0, 1)->text(), QStringLiteral("\u2022"));
    EXPECT_EQ(markers.markerTable()->item(1, 1)->text(), QStringLiteral("(1)"));
    EXPECT_EQ(selectedRow(markers), 0);
    EXPECT_EQ(markers.optionsView()->currentIndex(), Markers::kBulletType);
    EXPECT_EQ(markers.bulletField()->text(), QStringLiteral("\u2022"));

    markers.markerTable()->selectRow(1);
    // Button ids are the marker type less one, while the pages of the options view are numbered by
    // the type itself. Mixing the two up would show the options of a neighbouring type.
    EXPECT_EQ(markers.typeMatrix()->checkedId(), Markers::kNumberType - 1);
    EXPECT_EQ(markers.optionsView()->currentIndex(), Markers::kNumberType);
    EXPECT_EQ(markers.prefixField()->text(), QStringLiteral("("));
    EXPECT_EQ(markers.suffixField()->text(), QStringLiteral(")"));
    // With no level selected there is nothing to edit: the type buttons go grey and the options
    // turn to the page for no marker.
    markers.markerTable()->clearSelection();
    EXPECT_FALSE(markers.typeMatrix()->buttons().first()->isEnabled());
    EXPECT_EQ(markers.optionsView()->currentIndex(), Markers::kNoMarkerType);
}

// A list keeps 1 to 9 levels; a new level follows the selected one (the last
// when none is) and is selected.
TEST_F(ListPanelTest, LevelsAreAddedAndDeletedWithinOneToNine)
{
    struct Case
    {
        const char *name;
        int levels;
        int selected;  // -1: none
        int segment;
        int levelsAfter;
        int selectedAfter;
        bool addEnabled;
        bool deleteEnabled;
    };
    // Adding is enabled below nine levels; deleting needs a selected level and more than one
    // level. With three levels and row 0 selected, adding gives four levels and selects row 1.
    // With the last of three rows selected, deleting leaves two and selects row 1.
    const Case cases[] = {
        {"the only level stays", 1, 0, Markers::kDeleteLevel, 1, 0, true, false},
        {"nine levels do not grow", 9, 8, Markers::kAddLevel, 9, 8, false, true},
        {"added after the last when none is selected", 3, -1, Markers::kAddLevel, 4, 3, true, true},
        {"added after the selected one", 3, 0, Markers::kAddLevel, 4, 1, true, true},
        {"the eighth level added is the last", 8, 7, Markers::kAddLevel, 9, 8, false, true},
        {"the last deleted selects the one before", 3, 2, Markers::kDeleteLevel, 2, 1, true, true},
        {"the second of two deleted leaves one", 2, 1, Markers::kDeleteLevel, 1, 0, true, false},
        {"nothing selected deletes nothing", 3, -1, Markers::kDeleteLevel, 3, -1, true, false},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new note and panel for each case, so level counts and selections do not carry over.
        const auto note = listNote(entry.levels);
        auto &markers = markersPanel(note);
        ASSERT_EQ(markers.markerTable()->rowCount(), entry.levels);
        if (entry.selected < 0)
            markers.markerTable()->clearSelection();
        else
            markers.markerTable()->selectRow(entry.selected);
        // Called directly and not through the buttons, so the limits are also tried where the
        // button would be disabled, such as adding a tenth level.
        markers.editList(entry.segment);
        EXPECT_EQ(levelCount(note), entry.levelsAfter);
        EXPECT_EQ(markers.markerTable()->rowCount(), entry.levelsAfter);
        EXPECT_EQ(selectedRow(markers), entry.selectedAfter);
        EXPECT_EQ(markers.addButton()->isEnabled(), entry.addEnabled);
        EXPECT_EQ(markers.deleteButton()->isEnabled(), entry.deleteEnabled);
    }
}

TEST_F(ListPanelTest, ABulletBecomingANumberLosesItsBulletAndGetsOneBack)
{
    const auto note = listNote(1);
    auto &markers = markersPanel(note);
    markers.typeMatrix()->button(Markers::kNumberType - 1)->click();
    EXPECT_EQ(marker(note, 0).value(QStringLiteral("l_type")).toInt(), Markers::kNumberType);
    EXPECT_FALSE(marker(note, 0).contains(QStringLiteral("l_prefix")));
    EXPECT_EQ(markers.optionsView()->currentIndex(), Markers::kNumberType);
    EXPECT_EQ(markers.markerTable()->item(0, 1)->text(), QStringLiteral("1"));

    markers.typeMatrix()->button(Markers::kBulletType - 1)->click();
    EXPECT_EQ(marker(note, 0).value(QStringLiteral("l_type")).toInt(), Markers::kBulletType);
    // The old character was dropped on the way to a number, so this is the default bullet being
    // filled in.
    EXPECT_EQ(marker(note, 0).value(QStringLiteral("l_prefix")).toString(), QStringLiteral("\u2022"));
    EXPECT_EQ(markers.bulletField()->text(), QStringLiteral("\u2022"));

    markers.typeMatrix()->button(Markers::kCheckboxType - 1)->click();
    EXPECT_EQ(markers.markerTable()->item(0, 1)->text(), QStringLiteral("\u2611"));
}

// A prefix, suffix or bullet is one character: other text is refused.
TEST_F(ListPanelTest, TypedPartsMustBeOneCharacter)
{
    const auto note = listNote(2);
    auto &markers = markersPanel(note);
    // Row 1 is the number in parentheses, the level that has a suffix to edit.
    markers.markerTable()->selectRow(1);
    typeInto(markers.suffixField(), QStringLiteral("]"));
    EXPECT_EQ(marker(note, 1).value(QStringLiteral("l_suffix")).toString(), QStringLiteral("]"));
    EXPECT_EQ(markers.markerTable()->item(1, 1)->text(), QStringLiteral("(1]"));
    typeInto(markers.suffixField(), QStringLiteral("]]"));
    // Two characters do not leave the earlier "]" in place: the suffix is removed and the field
    // emptied, while the prefix stays as it was.
    EXPECT_FALSE(marker(note, 1).contains(QStringLiteral("l_suffix")));
    EXPECT_EQ(markers.suffixField()->text(), QString());
    EXPECT_EQ(marker(note, 1).value(QStringLiteral("l_prefix")).toString(), QStringLiteral("(")) << "kept";

    markers.markerTable()->selectRow(0);
    typeInto(markers.bulletField(), QStringLiteral("*"));
    EXPECT_EQ(marker(note, 0).value(QStringLiteral("l_prefix")).toString(), QStringLiteral("*"));
    // An empty bullet differs from an empty suffix: the default character comes back, so a bullet
    // level is not left without a mark.
    typeInto(markers.bulletField(), QString());
    EXPECT_EQ(marker(note, 0).value(QStringLiteral("l_prefix")).toString(), QStringLiteral("\u2022"));
    EXPECT_EQ(markers.bulletField()->text(), QStringLiteral("\u2022"));
}

TEST_F(ListPanelTest, APopUpSetsTheFormatOrTheBullet)
{
    const auto note = listNote(2);
    auto &markers = markersPanel(note);
    markers.markerTable()->selectRow(1);
    markers.formatButton()->setCurrentIndex(1);
    // Setting the index from code does not emit activated(), so the signal a user's choice would
    // send is sent by hand.
    Q_EMIT markers.formatButton()->activated(1);
    EXPECT_EQ(marker(note, 1).value(QStringLiteral("l_format")).toInt(), 1);
    EXPECT_EQ(markers.markerTable()->item(1, 1)->text(), QStringLiteral("(I)"));

    // Sent while the number level is still selected: picking a bullet changes the type as well as
    // the character.
    Q_EMIT markers.bulletButton()->activated(4);
    EXPECT_EQ(marker(note, 1).value(QStringLiteral("l_type")).toInt(), Markers::kBulletType);
    EXPECT_EQ(marker(note, 1).value(QStringLiteral("l_prefix")).toString(), markers.bulletButton()->itemText(4));
    EXPECT_EQ(markers.optionsView()->currentIndex(), Markers::kBulletType);
}

TEST(ListMarkerCell, ShowsTheMarkerOfEachKind)
{
    // A number is shown as prefix, first number in its format, then suffix, and absent parts add
    // nothing: format 3 between brackets gives "[A]", format 2 alone gives "i". A checkbox shows
    // its tick without any prefix, and type 0 leaves the cell blank.
    const struct
    {
        QVariantMap marker;
        QString shown;
    } cases[] = {
        {{{"l_type", 1}, {"l_prefix", "-"}}, "-"},
        {{{"l_type", 2}}, "\u2611"},
        {{{"l_type", 3}, {"l_prefix", "["}, {"l_format", 3}, {"l_suffix", "]"}}, "[A]"},
        {{{"l_type", 3}, {"l_format", 2}}, "i"},
        {{{"l_type", 0}}, ""},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(MarkerCellText(entry.marker), entry.shown) << entry.shown.toStdString();
}

TEST_F(ListPanelTest, TheLayoutPanelSetsTheIndentAndOptions)
{
    const auto note = listNote(1);
    auto &layout = panel<NBFormatListLayoutVC>(kLayoutView, note);
    EXPECT_FALSE(layout.flushButton()->isChecked());
    typeInto(layout.indentField(), QStringLiteral("1 in"));
    NBPropertyCache::sharedInstance().releaseProperties();
    auto properties = documentOf(note).listProperties(editorOf(note).pane()).value_or(QVariantMap());
    // The typed unit is converted: "1 in" is stored as kInch, while the slider counts points and
    // so stands at 72.
    EXPECT_EQ(properties.value(QStringLiteral("indent")).toInt(), kInch);
    EXPECT_EQ(layout.indentSlider()->value(), 72);

    layout.flushButton()->click();
    layout.showAllButton()->click();
    // The map read earlier is a copy, so the cache is released and the properties are read anew
    // after the two clicks.
    NBPropertyCache::sharedInstance().releaseProperties();
    properties = documentOf(note).listProperties(editorOf(note).pane()).value_or(QVariantMap());
    EXPECT_EQ(properties.value(QStringLiteral("flush")), QVariant(true));
    EXPECT_EQ(properties.value(QStringLiteral("showall")), QVariant(true));

    // A drag on the slider gives the indent in points.
    layout.indentSlider()->setValue(36);
    NBPropertyCache::sharedInstance().releaseProperties();
    properties = documentOf(note).listProperties(editorOf(note).pane()).value_or(QVariantMap());
    // 36 points of the 72 in an inch make half of kInch.
    EXPECT_EQ(properties.value(QStringLiteral("indent")).toInt(), kInch / 2);
}

} // namespace NBNoteTextViewActionsTests
