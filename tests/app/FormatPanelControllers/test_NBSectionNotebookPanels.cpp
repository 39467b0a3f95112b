/*
 * Works the section and notebook format panels against a live notebook: a test prepares the model,
 * builds a panel on it, uses a control and compares the model, the widgets and often the count and
 * name of undo steps. ContainerPanelTest puts the notebook's page in focus, and TemplatePanelTest
 * adds a fixed list of templates. Step counts start after the panel is built, so they measure what
 * the control did. Objects a test lends to the notebook or the preferences are taken back before
 * they go away. The last test needs no notebook and checks file replacement in a temporary folder.
 */
#include "NotePanelFixture.h"

#include "Controllers/NBPrefController.h"
#include "FormatPanelControllers/NBFormatNotebookAdvancedVC.h"
#include "FormatPanelControllers/NBFormatNotebookSpellingVC.h"
#include "FormatPanelControllers/NBFormatNotebookSyncVC.h"
#include "FormatPanelControllers/NBFormatNotebookVC.h"
#include "FormatPanelControllers/NBFormatSectionBasicsVC.h"
#include "FormatPanelControllers/NBFormatSectionColorVC.h"
#include "FormatPanelControllers/NBFormatSectionTemplateVC.h"
#include "Model/NBFileRef.h"
#include "Model/NBUndo.h"
#include "Views/NBColorWell.h"

#include "BWFileLocator.h"
#include "BWImage.h"
#include "NoticeRecorder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace test_NBSectionNotebookPanelsTests {

// Common ground for panels that act on what contains a page: its section and its notebook. The
// page is put in focus before a panel is built, as makePanel is passed no section or notebook to
// work on.
class ContainerPanelTest : public NotePanelTest
{
protected:
    // The base part is set up first, because page and showFocused both come from it.
    void SetUp() override
    {
        NotePanelTest::SetUp();
        showFocused(page);
    }
    // Another undoable change of the notebook.
    void otherChange() { SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNamePageTitle, page->guid()); }
};

// A standard colour button and the free colour swatch are two ways to the same property, and
// changes made through them merge into a single undo step while nothing else comes between.
TEST_F(ContainerPanelTest, SectionColourChangesInARowAreOneStep)
{
    const auto panel = makePanel<NBFormatSectionColorVC>();
    const uint32_t before = steps();
    // The button's id is one above the stored index here: button 3 stores index 2.
    panel->standardColorMatrix()->button(3)->click();
    EXPECT_EQ(section->colorIndex(), 2);
    panel->colorSwatch()->chooseKolor(Kolor(10, 200, 30, 100));
    // A colour from the swatch belongs to no standard button. The index becomes 9, the matrix is
    // left with no button checked, and the colour itself has to be read from kolor().
    EXPECT_EQ(section->colorIndex(), 9);
    EXPECT_EQ(section->kolor().value(), Kolor(10, 200, 30, 100).value());
    EXPECT_EQ(panel->standardColorMatrix()->checkedButton(), nullptr);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Section Color"));

    // Breaks the run of colour changes, so that the next click cannot join the earlier step. The
    // total is then one step for the two colours, one for this change and one for removing the
    // colour: before + 3.
    otherChange();
    panel->standardColorMatrix()->button(NBFormatSectionColorVC::kNoColorId)->click();
    EXPECT_EQ(section->colorIndex(), -1);
    EXPECT_EQ(steps(), before + 3);
}

// The model and the field differ on purpose after the name is emptied: the section stores an empty
// string, while the field falls back to safeName(). The default text is displayed without being
// written to the section.
TEST_F(ContainerPanelTest, AnEmptiedSectionNameShowsTheDefaultInOneStep)
{
    section->setName(QStringLiteral("Work"));
    const auto panel = makePanel<NBFormatSectionBasicsVC>();
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Work"));
    const uint32_t before = steps();
    typeInto(panel->nameField(), QString());
    EXPECT_EQ(section->name(), QString());
    EXPECT_EQ(panel->nameField()->text(), section->safeName());
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Rename Section"));
    ASSERT_TRUE(UndoEdit(*notebook));
    // The section is fetched again by its guid, since the check must read the element the notebook
    // holds after the undo, which need not be the object that section points to. The cast gives
    // null for a missing element and for one of another type.
    const auto restored = std::dynamic_pointer_cast<NBSection>(notebook->elementForGuid(section->guid(), kElementSection));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->name(), QStringLiteral("Work"));
}

// A password cannot be given to a section the user locked, nor to one whose
// notebook has a password of its own.
TEST_F(ContainerPanelTest, ThePasswordButtonFollowsTheLocks)
{
    {
        // The inner block ends this panel's use before the notebook gets its password, so the
        // panel built after it starts from the new state.
        const auto panel = makePanel<NBFormatSectionBasicsVC>();
        EXPECT_TRUE(panel->passwordButton()->isEnabled());
        EXPECT_EQ(panel->passwordButton()->text(), QStringLiteral("Assign…"));
        // The lock button is a toggle. This click locks the section and disables the password
        // button at once, without a new panel; the second click makes the password button
        // available again.
        panel->lockButton()->click();
        EXPECT_TRUE(section->userLocked());
        EXPECT_FALSE(panel->passwordButton()->isEnabled());
        EXPECT_EQ(currentUndoName(), QStringLiteral("Lock Section"));
        panel->lockButton()->click();
        EXPECT_TRUE(panel->passwordButton()->isEnabled());
    }
    // The password is set on the notebook itself, not through a panel, so a fresh panel is built
    // to read it.
    notebook->setPassword(QStringLiteral("hash"));
    const auto panel = makePanel<NBFormatSectionBasicsVC>();
    EXPECT_FALSE(panel->passwordButton()->isEnabled());
    // Cleared again so that the fixture is torn down with a notebook that has no password.
    notebook->setPassword(QString());
}

// Swaps the template list for two known groups, which fixes the tree positions the tests rely on:
// item 0 is "My Templates" holding Blank, and item 1 is "Lines" holding Narrow and Wide.
class TemplatePanelTest : public ContainerPanelTest
{
protected:
    void SetUp() override
    {
        ContainerPanelTest::SetUp();
        // The source is set on the class and not on an object, so it would outlast the fixture;
        // TearDown removes it for that reason.
        NBPrefController::setTemplateGroupsSource([] {
            NBTemplateGroup mine{QStringLiteral("My Templates"), {}, true};
            mine.templates.emplace_back(QStringLiteral("Blank"));
            mine.templates.back().setGuid(QStringLiteral("B1A0"));
            NBTemplateGroup lines{QStringLiteral("Lines"), {}, false};
            for (const char *name : {"Narrow", "Wide"}) {
                lines.templates.emplace_back(QString::fromLatin1(name));
                // The guid is the name in capitals, so "Wide" is stored in a section as "WIDE".
                lines.templates.back().setGuid(QString::fromLatin1(name).toUpper());
            }
            return std::vector<NBTemplateGroup>{mine, lines};
        });
    }
    void TearDown() override
    {
        NBPrefController::setTemplateGroupsSource(nullptr);
        ContainerPanelTest::TearDown();
    }
};

// Blank stands for having no default template. It is what the outline selects when the section's
// guid matches no template, and choosing it clears the guid.
TEST_F(TemplatePanelTest, AMissingTemplateShowsTheBlankPageAndChoosingItKeepsNone)
{
    section->setDefaultTemplateGuid(QStringLiteral("GONE"));
    const auto panel = makePanel<NBFormatSectionTemplateVC>();
    QTreeWidgetItem *current = panel->outline()->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(0), QStringLiteral("Blank"));

    const uint32_t before = steps();
    // Second child of the second group, which is Wide.
    panel->outline()->setCurrentItem(panel->outline()->topLevelItem(1)->child(1));
    EXPECT_EQ(section->defaultTemplateGuid(), QStringLiteral("WIDE"));
    // Blank has the guid B1A0 in the list, yet choosing it leaves the section with nullopt and not
    // with that guid. Unlike the colour changes, the two choices in a row stay two undo steps.
    panel->outline()->setCurrentItem(panel->outline()->topLevelItem(0)->child(0));
    EXPECT_EQ(section->defaultTemplateGuid(), std::nullopt);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Default Template"));
}

// Building the panel is enough to select the section's template. Its group is opened so that the
// selected row can be seen, and the open state is also kept in the preferences under the group's
// name.
TEST_F(TemplatePanelTest, TheSectionsTemplateIsShownSelected)
{
    section->setDefaultTemplateGuid(QStringLiteral("NARROW"));
    const auto panel = makePanel<NBFormatSectionTemplateVC>();
    QTreeWidgetItem *current = panel->outline()->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(0), QStringLiteral("Narrow"));
    EXPECT_TRUE(current->parent()->isExpanded());
    EXPECT_TRUE(TestPreferences().templateOpenFlags().value(QStringLiteral("Lines")).toBool());
}

// The lock is written at once, although the locked notebook refuses saves.
class CommittingStorage : public TestStorage
{
public:
    // Notes whether the notebook was already locked when the commit came and reports success
    // without writing anything. The order of lock and commit can be read from the list afterwards.
    bool commit(NBNotebook &notebook, bool) override
    {
        lockedAtCommit.append(notebook.userLocked());
        return true;
    }
    // One entry per commit, so its length also tells how many commits were made.
    QList<bool> lockedAtCommit;
};

// A single click has to set the lock, give its reason, commit once with the lock in place and add
// one undo step.
TEST_F(ContainerPanelTest, LockingTheNotebookSavesItLocked)
{
    CommittingStorage store;
    notebook->setStorage(&store);
    const auto panel = makePanel<NBFormatNotebookVC>();
    const uint32_t before = steps();
    panel->lockButton()->click();
    EXPECT_TRUE(notebook->userLocked());
    EXPECT_TRUE(notebook->isLocked());
    EXPECT_EQ(notebook->lockReason(), kLockReasonUserLocked);
    EXPECT_EQ(store.lockedAtCommit, QList<bool>{true});
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Lock Notebook"));

    panel->lockButton()->click();
    EXPECT_FALSE(notebook->isLocked());
    // Unlocking through the button makes no commit of its own: the list still holds the one entry
    // from locking.
    EXPECT_EQ(store.lockedAtCommit, QList<bool>{true});
    // The store is a local object and the notebook was given its address, so the fixture's storage
    // must be back in place before the test returns.
    notebook->setStorage(&storage);
}

// A notebook without a master locator can be renamed. With one set it is a local copy, and the
// name field is disabled. The locator is read by a second panel, built after it was set.
TEST_F(ContainerPanelTest, ALocalCopyOfASharedNotebookShowsItsNameDisabled)
{
    notebook->setName(QStringLiteral("Team"));
    {
        const auto panel = makePanel<NBFormatNotebookVC>();
        EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Team"));
        EXPECT_TRUE(panel->nameField()->isEnabled());
        // With no backup place and no save place known, the two fields differ: the first is empty
        // and the second shows a placeholder.
        EXPECT_EQ(panel->backupField()->text(), QString());
        EXPECT_EQ(panel->saveField()->text(), QStringLiteral("<Unknown>"));
    }
    notebook->setMasterLocator(BWFileLocator(QStringLiteral("/shared/Team.HFquilo3")));
    const auto panel = makePanel<NBFormatNotebookVC>();
    EXPECT_FALSE(panel->nameField()->isEnabled());
    notebook->setMasterLocator(std::nullopt);
}

// The box is the inverse of the stored flag: checked means the cover page is not suppressed. One
// click unchecks it, which sets suppressCoverPage and also requests a cover page.
TEST_F(ContainerPanelTest, ThePreviewBoxAsksForANewPreview)
{
    const auto panel = makePanel<NBFormatNotebookVC>();
    EXPECT_TRUE(panel->previewButton()->isChecked());
    panel->previewButton()->click();
    EXPECT_TRUE(notebook->suppressCoverPage());
    EXPECT_TRUE(notebook->needCoverPage());
    EXPECT_EQ(currentUndoName(), UndoName(kUndoNameNotebookPreview));
}

// Changes of the sync style do not merge as colour changes do. Going from merge to simple and back
// gives two steps, although the final value equals the first.
TEST_F(ContainerPanelTest, SwitchingTheSyncStyleTwiceIsTwoSteps)
{
    // The local copy of a shared notebook, whose record keeps the style.
    notebook->setMasterLocator(BWFileLocator(QStringLiteral("/shared/Team.HFquilo3")));
    const auto panel = makePanel<NBFormatNotebookSyncVC>();
    EXPECT_EQ(panel->syncStyleMatrix()->checkedId(), NBFormatNotebookSyncVC::kMergeSync);
    const uint32_t before = steps();
    panel->syncStyleMatrix()->button(NBFormatNotebookSyncVC::kSimpleSync)->click();
    EXPECT_TRUE(notebook->simpleSync());
    panel->syncStyleMatrix()->button(NBFormatNotebookSyncVC::kMergeSync)->click();
    EXPECT_FALSE(notebook->simpleSync());
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Sync Style"));
    // Takes back just the second switch, so the style returns to simple and not to the merge style
    // the test began with.
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_TRUE(notebook->simpleSync());
    notebook->setMasterLocator(std::nullopt);
}

// After a deletion the word in the deleted one's place is selected, or the
// new last word; an emptied list has nothing to delete.
TEST_F(ContainerPanelTest, DeletingAcceptedWordsSelectsTheNextOrTheLast)
{
    // The expected row is the smaller of the deleted row and the new last row. Deleting row 2 of
    // three words leaves two, so row 1 is selected; deleting row 0 keeps row 0; deleting the sole
    // word gives -1, which is Qt's value for no current row.
    const struct
    {
        QStringList words;
        int deleted;
        QStringList left;
        int selected;
    } cases[] = {
        {{"alpha", "beta", "gamma"}, 2, {"alpha", "beta"}, 1},
        {{"alpha", "beta", "gamma"}, 0, {"beta", "gamma"}, 0},
        {{"alpha"}, 0, {}, -1},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.deleted);
        notebook->setLocalDictionary(entry.words);
        // Setting the words may itself mark the notebook as changed. The flag is reset so that the
        // check at the end of the loop shows the effect of the deletion.
        notebook->setDirty(false);
        const auto panel = makePanel<NBFormatNotebookSpellingVC>();
        ASSERT_EQ(panel->wordListTable()->count(), entry.words.size());
        // A new panel has no word selected, so there is nothing to delete until a row becomes
        // current.
        EXPECT_FALSE(panel->deleteButton()->isEnabled());
        panel->wordListTable()->setCurrentRow(entry.deleted);
        ASSERT_TRUE(panel->deleteButton()->isEnabled());
        panel->deleteButton()->click();
        EXPECT_EQ(notebook->localDictionary(), entry.left);
        EXPECT_EQ(panel->wordListTable()->count(), entry.left.size());
        EXPECT_EQ(panel->wordListTable()->currentRow(), entry.selected);
        EXPECT_EQ(panel->deleteButton()->isEnabled(), entry.selected >= 0);
        EXPECT_TRUE(notebook->dirty());
    }
}

// The search options start at the opposite of what is expected, so that each later check proves a
// change: the scope goes from 0 to 1, ignoring case is switched on, and whole words and tags are
// switched off.
TEST_F(ContainerPanelTest, ADoubleClickedWordIsSearchedInThisNotebookIgnoringCase)
{
    NBPrefController &preferences = TestPreferences();
    preferences.setSearchScope(0);
    preferences.setIgnoreCase(false);
    preferences.setWholeWords(true);
    preferences.setSearchTags(true);
    notebook->setLocalDictionary({QStringLiteral("Quux"), QStringLiteral("zyzzyva")});
    const auto panel = makePanel<NBFormatNotebookSpellingVC>();
    // Must exist before the search is started, as it can record no notice posted earlier.
    NoticeRecorder search(QStringLiteral("hfquilo.updateSearch"));
    // Rows count from zero, so row 1 is the second word, "zyzzyva".
    panel->findWord(1);
    EXPECT_EQ(preferences.searchString(), QStringLiteral("zyzzyva"));
    EXPECT_EQ(preferences.searchScope(), 1);
    EXPECT_TRUE(preferences.ignoreCase());
    EXPECT_FALSE(preferences.wholeWords());
    EXPECT_FALSE(preferences.searchTags());
    EXPECT_EQ(search.notices.size(), 1);
}

// The elements of the selection from the notebook down, a note's picture
// file under it.
TEST_F(ContainerPanelTest, TheAdvancedPanelListsTheSelectionsElements)
{
    const auto image = addNote(page, {10, 10, 40, 40}, kNoteTypeImage);
    QImage pixels(QSize(4, 4), QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    // The shared_ptr takes ownership of the bare pointer that initWithCGImage returns.
    const auto picture = NBFileRef::fileRefWithImage(std::shared_ptr<BWImage>(BWImage::initWithCGImage(pixels, QSizeF(4, 4))),
                                                     *notebook, QString());
    image->setFileRef(picture);
    const auto panel = makePanel<NBFormatNotebookAdvancedVC>();
    // Selecting after the panel is built shows that the list follows the selection and is not
    // fixed at construction.
    select({image});
    QStringList rows;
    for (const NBFormatNotebookAdvancedVC::ElementRow &row : panel->hierarchy())
        rows.append(row.kind + u'=' + row.guid);
    // The order runs from the outermost element inwards. The file reference has no level of its
    // own in the selection, so its kind is indented by three spaces to place it under the image.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Notebook=") + notebook->guid(), QStringLiteral("Section=") + section->guid(),
                                 QStringLiteral("Page=") + page->guid(), QStringLiteral("Image=") + image->guid(),
                                 QStringLiteral("   FileRef=") + picture->guid()}));
    EXPECT_GT(panel->subviewTable()->rowCount(), 0);
}

// The installed copy is replaced whole or not at all.
TEST(HelpInstallation, AFailedCopyKeepsTheInstalledHelp)
{
    QTemporaryDir folder;
    const QString master = folder.filePath(QStringLiteral("master"));
    const QString installed = folder.filePath(QStringLiteral("installed"));
    // Both files are written with different bytes, so the content alone tells which of them is in
    // place later. The QFile is closed at the end of each round, which flushes it before anything
    // is copied.
    for (const auto &[path, bytes] : {std::pair{installed, QByteArray("old help")}, std::pair{master, QByteArray("new help")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, so a lost installation fails the comparison
    // with "old help".
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The source does not exist, so the call must return false and leave the installed file as it
    // was.
    EXPECT_FALSE(ReplaceWithCopy(folder.filePath(QStringLiteral("gone")), installed, nullptr));
    EXPECT_EQ(contents(installed), QByteArray("old help"));
    EXPECT_TRUE(ReplaceWithCopy(master, installed, nullptr));
    EXPECT_EQ(contents(installed), QByteArray("new help"));
    // The master is kept and no temporary file stays behind: the folder holds just the master and
    // the installed copy.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

} // namespace test_NBSectionNotebookPanelsTests
