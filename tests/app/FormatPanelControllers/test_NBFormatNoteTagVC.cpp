/*
 * Checks the tag panel: which row stands for the selected notes, which shortcut a row shows, how
 * choosing rows is undone and how two panels stay in step, plus the painting of a tag's picture.
 * The tags live in one shared manager and the display options in the preferences, so the fixture
 * puts both back after a test. Row 0 of the table is "<None>" or "<Mixed>", and the tag at index n
 * of the panel's list is at row n + 1; the tests rely on that shift throughout.
 */
#include "NotePanelFixture.h"

#include "FormatPanelControllers/NBFormatNoteTagVC.h"
#include "Model/NBTag.h"
#include "Model/NBTagManager.h"
#include "Model/NBUndo.h"

#include "NoticeRecorder.h"
#include "bwAppearance.h"

#include <QCheckBox>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

namespace test_NBFormatNoteTagVCTests {

// The panel over a tag manager that holds only the tags a test makes.
class NoteTagPanelTest : public NotePanelTest
{
protected:
    void SetUp() override
    {
        NotePanelTest::SetUp();
        // The manager outlives the test, so its tags are kept here and put back in TearDown.
        saved = manager().tags();
        TestPreferences().setShowDefaultTags(true);
        TestPreferences().setCommandNumFunction(0);
    }
    void TearDown() override
    {
        manager().setTags(saved);
        TestPreferences().setShowDefaultTags(true);
        TestPreferences().setCommandNumFunction(0);
        NotePanelTest::TearDown();
    }
    static NBTagManager &manager() { return NBTagManager::sharedInstance(); }
    // Tags named "Tag 01" up and more of the type, in name order.
    std::vector<std::shared_ptr<NBTag>> makeTags(int count, int32_t type = kTagTypeUser)
    {
        // Starts from the tags already there, so a second call adds to the first one's tags
        // instead of replacing them.
        QHash<QString, std::shared_ptr<NBTag>> tags = manager().tags();
        std::vector<std::shared_ptr<NBTag>> made;
        for (int index = 1; index <= count; ++index) {
            auto tag = std::make_shared<NBTag>();
            // The type number comes before a two-digit index. The padding keeps number 2 ahead of
            // number 10 when names are sorted as text, which holds up to 99 tags.
            tag->setName(QStringLiteral("Tag %1%2").arg(type).arg(index, 2, 10, QLatin1Char('0')));
            tag->setType(type);
            // The remainder keeps the index below the number of pictures, however many tags are
            // made.
            tag->setImageIndex(uint64_t(index % kTagImageCount));
            tags.insert(tag->guid(), tag);
            made.push_back(tag);
        }
        manager().setTags(tags);
        return made;
    }
    static QString cell(const NBFormatNoteTagVC &panel, int row, int column)
    {
        return panel.tagTable()->model()->index(row, column).data().toString();
    }
    // Gives -1 when no row is selected, which differs from row 0, the row for no tag or mixed
    // tags.
    static int selectedRow(const NBFormatNoteTagVC &panel)
    {
        const QModelIndexList rows = panel.tagTable()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    static void chooseRow(NBFormatNoteTagVC &panel, int row)
    {
        panel.tagTable()->selectionModel()->select(panel.tagTable()->model()->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Also shows the page, so the notes have views before a test selects them.
    std::vector<std::shared_ptr<NBNote>> threeZidir()
    {
        std::vector<std::shared_ptr<NBNote>> zidir;
        for (int index = 0; index < 3; ++index)
            zidir.push_back(addNote(page, QRectF(20 + 60 * index, 40, 50, 30), kNoteTypeImage));
        showFocused(page);
        return zidir;
    }

    QHash<QString, std::shared_ptr<NBTag>> saved;
};

TEST_F(NoteTagPanelTest, TheRowShowsTheTagTheZidirShare)
{
    const auto tags = makeTags(3);
    // A tag of this type is known to the manager but is not listed by the panel.
    const auto hidden = makeTags(1, kTagTypeFromNotebook);
    auto zidir = threeZidir();
    for (const auto &note : zidir)
        note->setTagGuid(tags[1]->guid());
    auto panel = makePanel<NBFormatNoteTagVC>();
    select(zidir);
    const auto listed = std::find(panel->tags().begin(), panel->tags().end(), tags[1]);
    ASSERT_NE(listed, panel->tags().end());
    // The position in the list is one less than the row, because row 0 comes before the tags.
    EXPECT_EQ(selectedRow(*panel), int(listed - panel->tags().begin()) + 1);
    EXPECT_EQ(cell(*panel, 0, NBFormatNoteTagVC::kColumnName), QStringLiteral("<None>"));

    zidir[2]->setTagGuid(tags[2]->guid());
    // Setting a tag on the note does not by itself refresh the panel here; selecting again makes
    // it read the notes anew.
    select(zidir);
    EXPECT_EQ(selectedRow(*panel), 0);
    EXPECT_EQ(cell(*panel, 0, NBFormatNoteTagVC::kColumnName), QStringLiteral("<Mixed>"));

    // A tag the menus do not show is no row of its own.
    for (const auto &note : zidir)
        note->setTagGuid(hidden[0]->guid());
    select(zidir);
    EXPECT_EQ(selectedRow(*panel), 0);
    EXPECT_EQ(cell(*panel, 0, NBFormatNoteTagVC::kColumnName), QStringLiteral("<None>"));
}

TEST_F(NoteTagPanelTest, KeysShowOnlyWhereTheNumberKeysApplyTags)
{
    // Without the built-in tags the list holds exactly the twenty made here, so row numbers can be
    // written down.
    TestPreferences().setShowDefaultTags(false);
    makeTags(20);
    // Set before the panel is made, since the panel fills its key column from this preference.
    TestPreferences().setCommandNumFunction(4);
    auto panel = makePanel<NBFormatNoteTagVC>();
    ASSERT_EQ(panel->tags().size(), 20u);
    const int key = NBFormatNoteTagVC::kColumnKey;
    // Row 0 takes the tag off and has the zero key. Tags 1 to 9 get Ctrl with a digit, 10 to 18
    // Ctrl+Alt with the digit nine lower, so row 12 shows Ctrl+Alt+3. There the digits run out and
    // rows 19 and 20 show nothing.
    EXPECT_EQ(cell(*panel, 0, key), QStringLiteral("Ctrl+0"));
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(cell(*panel, row, key), QStringLiteral("Ctrl+%1").arg(row));
    for (int row = 10; row <= 18; ++row)
        EXPECT_EQ(cell(*panel, row, key), QStringLiteral("Ctrl+Alt+%1").arg(row - 9));
    EXPECT_EQ(cell(*panel, 19, key), QString());
    EXPECT_EQ(cell(*panel, 20, key), QString());

    TestPreferences().setCommandNumFunction(1);
    // A new panel is made to see the changed preference; the first keeps what it was filled with.
    auto plain = makePanel<NBFormatNoteTagVC>();
    for (int row = 0; row <= 20; ++row)
        EXPECT_EQ(cell(*plain, row, key), QString());
}

// Rows chosen one after another are one step; a refresh starts a new one.
TEST_F(NoteTagPanelTest, ChoosingRowsInARowIsOneStep)
{
    makeTags(3);
    auto zidir = threeZidir();
    auto panel = makePanel<NBFormatNoteTagVC>();
    select(zidir);
    const uint32_t before = steps();
    // Row 1 and then row 2 are applied in turn. The notes end with the tag at index 1, and both
    // choices count as one step.
    chooseRow(*panel, 1);
    chooseRow(*panel, 2);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Tag"));
    for (const auto &note : zidir)
        EXPECT_EQ(note->tagGuid(), panel->tags()[1]->guid());

    // Selecting again refreshes the panel and closes the running step, so the next choice opens a
    // second one.
    select(zidir);
    chooseRow(*panel, 0);
    EXPECT_EQ(steps(), before + 2);
    for (const auto &note : zidir)
        EXPECT_TRUE(note->tagGuid().isEmpty());
}

TEST_F(NoteTagPanelTest, HidingTheBuiltInTagsTellsTheOtherPanelsOnce)
{
    makeTags(2);
    auto zidir = threeZidir();
    auto panel = makePanel<NBFormatNoteTagVC>();
    auto other = makePanel<NBFormatNoteTagVC>();
    select(zidir);
    // More than the two made here proves that there are built-in tags to hide.
    const size_t withBuiltIn = panel->tags().size();
    ASSERT_GT(withBuiltIn, 2u);
    NoticeRecorder updates(QStringLiteral("hfquilo.tagUpdate"));

    panel->showStandardButton()->click();

    EXPECT_FALSE(TestPreferences().showDefaultTags());
    // One notice reaches both panels; a second would mean that a panel answered the update by
    // posting again.
    EXPECT_EQ(updates.posted().size(), 1);
    EXPECT_EQ(panel->tags().size(), 2u);
    EXPECT_EQ(other->tags().size(), 2u);
    // Two tags and the row for no tag.
    EXPECT_EQ(panel->tagTable()->model()->rowCount(), 3);
}

// A tag's picture lies on mid grey in dark mode, on the list's own ground
// in light mode; a row without a picture draws nothing.
TEST(NoteTagCell, DarkModeDrawsAMidGreyGround)
{
    QStandardItemModel model(2, 1);
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    // A transparent picture lets the ground painted behind it show in the result.
    picture.fill(Qt::transparent);
    // Row 0 is left without a picture, to show that the grey depends on there being one.
    model.setData(model.index(1, 0), picture, Qt::DecorationRole);
    NBDarkTagCell cell;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 20, 20);
    option.decorationSize = QSize(8, 8);
    // The flag is global, so it is put back at the end for later tests.
    const bool wasDark = g_darkMode;
    for (const bool dark : {true, false}) {
        for (const int row : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("dark %1 row %2").arg(dark).arg(row).toStdString());
            g_darkMode = dark;
            QImage drawn(20, 20, QImage::Format_RGB32);
            drawn.fill(Qt::white);
            QPainter painter(&drawn);
            cell.paint(&painter, option, model.index(row, 0));
            // The painter has to finish before the image is read.
            painter.end();
            const QRgb expected = dark && row == 1 ? qRgb(0x80, 0x80, 0x80) : qRgb(255, 255, 255);
            EXPECT_EQ(drawn.pixel(1, 1), expected);
        }
    }
    g_darkMode = wasDark;
}

} // namespace test_NBFormatNoteTagVCTests
