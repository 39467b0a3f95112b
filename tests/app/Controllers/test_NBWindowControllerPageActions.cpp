/*
 * Runs a window controller's page and section commands on a notebook built for the test, then
 * reads the outcome back from the model: the children and their names, the GUID or name of the
 * page shown, and the title of the undo step. Tests start with open(), which fills the shared
 * notebook member; section() and pageAt(*notebook, ...) depend on it. Where undo matters, one edit
 * is undone and the earlier state compared, which also shows that the command was a single step.
 * Alerts are answered and recorded by the fixture, so a command that asks first runs without a
 * user.
 */
#include "WindowControllerFixture.h"

#include "ElementNames.h"

#include "Core/fileSupport.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBTemplateStore.h"
#include "Model/NBTitleNote.h"
#include "Model/NBUndo.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>

class PageActionsTest : public WindowControllerTest
{
protected:
    // One notebook shown, its sections of the page counts given, showing the
    // page at (section, page).
    NBWindowController *open(const std::vector<int> &pageCounts, size_t section = 0, size_t page = 0)
    {
        // The vector has one entry per section: {4, 1, 1, 1} makes four sections, the first with
        // four pages.
        notebook = makeNotebookWithPages(QStringLiteral("Actions"), pageCounts);
        // Null is handed on because a gtest ASSERT can't leave a function that returns a value;
        // the callers assert on the controller instead.
        if (!notebook)
            return nullptr;
        NBWindowController *controller = show(*notebook);
        // The page is chosen through the manager, not the controller, and after show(), so the
        // window is already there when the selection changes.
        manager.selectPage(pageAt(*notebook, section, page));
        return controller;
    }
    // The index must name an existing section, as the cast's result is dereferenced unchecked. The
    // notebook owns the section, so the reference must not outlive it, and after a sort or a
    // deletion the same index may mean another section.
    NBSection &section(size_t index) { return *std::dynamic_pointer_cast<NBSection>(notebook->children().at(index)); }

    std::shared_ptr<NBNotebook> notebook;
};

TEST_F(PageActionsTest, DeletingAPageSelectsThePageNowAtItsPlaceOrTheNewLast)
{
    struct Case {
        size_t deleted;
        QStringList remaining;
        const char *shown;
    };
    // With three pages, deleting index 1 moves P0.2 to index 1, so it is shown; deleting index 2
    // leaves nothing at that place, so the new last page, P0.1 at index 1, is shown.
    const Case cases[] = {
        {0, {"P0.1", "P0.2"}, "P0.1"},
        {1, {"P0.0", "P0.2"}, "P0.2"},
        {2, {"P0.0", "P0.1"}, "P0.1"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.deleted);
        NBWindowController *controller = open({3}, 0, test.deleted);
        ASSERT_TRUE(controller);
        // A new notebook names its first page "Untitled".
        pageAt(*notebook, 0, 0)->setName(QStringLiteral("P0.0"));
        // Read before the deletion: afterwards the index means the next page, or no page at all
        // when the last was deleted.
        const QString deletedGuid = pageAt(*notebook, 0, test.deleted)->guid();
        controller->deletePage();
        EXPECT_EQ(ChildNames(section(0)), test.remaining);
        EXPECT_EQ(controller->pageView()->page()->name(), QLatin1String(test.shown));
        EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Delete Page"));
        ASSERT_TRUE(UndoEdit(*notebook));
        EXPECT_EQ(section(0).children().size(), 3u);
        // Finding the old GUID shows that undo brings back the page under its own identity, not as
        // a copy with a new one.
        EXPECT_TRUE(notebook->elementForGuid(deletedGuid, kElementPage));
        // The next round builds a notebook of its own, so this one's window is closed and the last
        // reference of the fixture dropped first.
        controller->close();
        notebook.reset();
    }
}

TEST_F(PageActionsTest, TheOnlyPageOfASectionStays)
{
    NBWindowController *controller = open({1});
    ASSERT_TRUE(controller);
    const QString guid = controller->shownPageGuid();
    controller->deletePage();
    // An ASSERT, since a lost page would make the comparison of the shown page pointless.
    ASSERT_EQ(section(0).children().size(), 1u);
    EXPECT_EQ(controller->shownPageGuid(), guid);
    // A refused deletion must leave no step behind, or Undo would be offered for a command that
    // changed nothing.
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
}

TEST_F(PageActionsTest, ConvertingAConflictPageCutsItsNameBeforeTheMarker)
{
    struct Case {
        const char *name;
        const char *converted;
    };
    // The name is cut only if a real name remains. The first case leaves "Minutes"; cutting the
    // second or third would leave nothing or a lone space, so they stay whole, and a name without
    // the marker is untouched. The literals are read with fromUtf8 because the dash takes several
    // bytes.
    const Case cases[] = {
        {"Minutes \u2014 Conflict With Ann's laptop", "Minutes"},
        {"\u2014 Conflict With Ann", "\u2014 Conflict With Ann"},
        {" \u2014 Conflict With Ann", " \u2014 Conflict With Ann"},
        {"Plain name", "Plain name"},
    };
    NBWindowController *controller = open({1});
    ASSERT_TRUE(controller);
    const std::shared_ptr<NBPage> page = controller->pageView()->page();
    // Page and note each carry a conflict flag, and converting the page has to clear both.
    const std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeText);
    // Created before the first conversion, so that it is listening when the rename notices are
    // posted.
    NoticeRecorder renames(QStringLiteral("hfquilo.externalRename"));
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        page->setName(QString::fromUtf8(test.name));
        // Both flags are set anew in each round, as the conversion before has cleared them.
        page->setConflict(true);
        note->setConflict(true);
        controller->convertConflict();
        EXPECT_EQ(page->name(), QString::fromUtf8(test.converted));
        EXPECT_FALSE(page->conflict());
        EXPECT_FALSE(note->conflict());
        // Expected even where the name stays the same: clearing the flags is a change of its own.
        EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Convert Conflict Page"));
    }
    // The navigator renames from the model, not from the notice.
    ASSERT_FALSE(renames.notices.isEmpty());
    EXPECT_TRUE(renames.notices.last().userInfo.value(QStringLiteral("block")).toBool());

    page->setName(QStringLiteral("Minutes \u2014 Conflict With Bob"));
    page->setConflict(true);
    controller->convertConflict();
    // One undo must bring back name and flag together; a second step for either would leave the
    // page half converted.
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(page->name(), QStringLiteral("Minutes \u2014 Conflict With Bob"));
    EXPECT_TRUE(page->conflict());
}

TEST_F(PageActionsTest, SortingOrdersNamesByLettersAndNumbersAsOneStep)
{
    NBWindowController *controller = open({4, 1, 1, 1});
    ASSERT_TRUE(controller);
    // Letter case is ignored and runs of digits count as numbers: 9 comes before 10, and "Page
    // 009b" follows "page 9" because 009 equals 9 and the "b" is left over. A plain character
    // comparison would give Alpha, Page 009b, Page 10, page 9.
    const QStringList pageNames = {"Page 10", "page 9", "Alpha", "Page 009b"};
    for (size_t index = 0; index < 4; ++index)
        pageAt(*notebook, 0, index)->setName(pageNames.at(qsizetype(index)));
    controller->sortSectionPages();
    EXPECT_EQ(ChildNames(section(0)), (QStringList{"Alpha", "page 9", "Page 009b", "Page 10"}));
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Sort Pages"));
    // A single undo restores the whole order, so the moves of the sort are grouped as one step.
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(ChildNames(section(0)), pageNames);

    // The indexes are those before the sort; afterwards section(0) is the one named "a".
    section(0).setName(QStringLiteral("b2"));
    section(1).setName(QStringLiteral("B10"));
    section(2).setName(QStringLiteral("a"));
    section(3).setName(QStringLiteral("b1"));
    // The shown page belongs to the section now named "b2", which the sort moves from index 0 to
    // index 2. The GUID is compared because the position changes.
    const QString shown = controller->shownPageGuid();
    controller->sortNotebookSections();
    EXPECT_EQ(ChildNames(*notebook), (QStringList{"a", "b1", "b2", "B10"}));
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Sort Sections"));
    // The page shown stays shown.
    EXPECT_EQ(controller->shownPageGuid(), shown);
}

TEST_F(PageActionsTest, DuplicateAndPasteAddCopiesUnderNewGuids)
{
    NBWindowController *controller = open({2});
    ASSERT_TRUE(controller);
    const std::shared_ptr<NBPage> original = pageAt(*notebook, 0, 0);
    original->setName(QStringLiteral("Original"));
    original->createNote(QString(), kNoteTypeText);

    controller->duplicatePage();
    ASSERT_EQ(section(0).children().size(), 3u);
    // The copy stands directly after its original, at index 1, and pushes the second page to index
    // 2.
    const std::shared_ptr<NBPage> duplicate = pageAt(*notebook, 0, 1);
    EXPECT_EQ(duplicate->name(), QStringLiteral("Original"));
    EXPECT_NE(duplicate->guid(), original->guid());
    // The shown page has its title besides the text note: the copy has both,
    // each under a GUID of its own.
    const auto kindsAndGuids = [](const NBPage &page) {
        // Kinds go into a vector, so that order and repeats count; GUIDs go into a set, so that
        // the overlap of two pages can be tested.
        std::vector<int32_t> kinds;
        QSet<QString> guids;
        for (const std::shared_ptr<NBNote> &note : page.notes()) {
            kinds.push_back(note->noteType());
            guids.insert(note->guid());
        }
        return std::make_pair(kinds, guids);
    };
    const auto [originalKinds, originalGuids] = kindsAndGuids(*original);
    const auto [copiedKinds, copiedGuids] = kindsAndGuids(*duplicate);
    EXPECT_EQ(copiedKinds, originalKinds);
    // Equal set sizes rule out two copied notes sharing one GUID, which the set would have merged.
    EXPECT_EQ(copiedGuids.size(), originalGuids.size());
    EXPECT_FALSE(copiedGuids.intersects(originalGuids));
    EXPECT_EQ(controller->shownPageGuid(), duplicate->guid());
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Add Page"));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(section(0).children().size(), 2u);
    // The local pointer still keeps the undone page alive, so its GUID can be asked for, but the
    // notebook must no longer find it.
    EXPECT_FALSE(notebook->elementForGuid(duplicate->guid(), 0));

    // Pasting adds to the application's current notebook: this window's.
    const CurrentNotebookShell shell(manager, notebook.get());
    // Chosen again because the duplicate was the shown page until its creation was undone, and
    // copyPage takes no page as argument.
    manager.selectPage(original);
    controller->copyPage();
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QLatin1String(kPagesPasteboardType)));
    ASSERT_TRUE(controller->paste());
    ASSERT_EQ(section(0).children().size(), 3u);
    // Unlike a duplicate, the pasted page goes to the end of the section: index 2, although the
    // original at index 0 was selected.
    EXPECT_EQ(pageAt(*notebook, 0, 2)->name(), QStringLiteral("Original"));
    EXPECT_EQ(controller->shownPageGuid(), pageAt(*notebook, 0, 2)->guid());

    controller->copySection();
    ASSERT_TRUE(controller->paste());
    ASSERT_EQ(notebook->children().size(), 2u);
    // The copied section holds the two first pages and the one just pasted, so its copy has three.
    EXPECT_EQ(section(1).children().size(), 3u);
    EXPECT_EQ(controller->shownPageGuid(), pageAt(*notebook, 1, 0)->guid());
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Add Section"));

    // Text replaces the copied section on the clipboard; with nothing there to paste as an
    // element, paste() returns false.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_FALSE(controller->paste());
}

TEST_F(PageActionsTest, DeletingASectionAsksFirstAndSelectsTheSectionNowAtItsPlace)
{
    // Shows the second page of the middle section, "S1", which both deletions below are aimed at.
    NBWindowController *controller = open({1, 2, 1}, 1, 1);
    ASSERT_TRUE(controller);
    // The single answer serves the first alert. The second deletion finds no answer waiting and is
    // expected to go ahead.
    alerts.answers = {1};  // Cancel
    // The argument only shows in the wording here: with true the alert speaks of cutting, without
    // it of deleting.
    controller->deleteSection(true);
    ASSERT_EQ(notebook->children().size(), 3u);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("OK to cut section?"));
    EXPECT_EQ(alerts.alerts.front().moreInfo,
              QStringLiteral("Are you sure you want to cut the section \"S1\"? Click Cancel to keep the section."));

    controller->deleteSection();
    EXPECT_EQ(ChildNames(*notebook), (QStringList{"Untitled", "S2"}));
    EXPECT_EQ(alerts.alerts.back().message, QStringLiteral("OK to delete section?"));
    // "S2" has moved to index 1, the place of the deleted section, and its first page is shown.
    EXPECT_EQ(controller->shownPageGuid(), pageAt(*notebook, 1, 0)->guid());
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Delete Section"));
}

TEST_F(PageActionsTest, PageNamesComeFromTitleNotes)
{
    NBWindowController *controller = open({4});
    ASSERT_TRUE(controller);
    struct Case {
        const char *name;
        const char *title;  // none: no title note
        const char *named;
    };
    // A title note's text wins over the old page name. Without a title a real name is kept, while
    // an empty one or "<Locked>" becomes "Untitled".
    const Case cases[] = {
        {"Old", "From the title", "From the title"},
        {"Kept", nullptr, "Kept"},
        {"", nullptr, "Untitled"},
        {"<Locked>", nullptr, "Untitled"},
    };
    for (size_t index = 0; index < std::size(cases); ++index) {
        const std::shared_ptr<NBPage> page = pageAt(*notebook, 0, index);
        // Notes the page came with are removed first, so that a title is present only where the
        // case adds one.
        for (const std::shared_ptr<NBNote> &note : page->notes())
            page->deleteNote(note);
        page->setName(QString::fromUtf8(cases[index].name));
        if (cases[index].title) {
            const auto title = std::dynamic_pointer_cast<NBTitleNote>(page->createNote(QString(), kNoteTypeTitle));
            ASSERT_TRUE(title);
            // Through its text, as the shown page's title view reads it; the
            // page keeps its old name.
            title->externalRename(QString::fromUtf8(cases[index].title));
        }
    }
    controller->updatePageNames();
    for (size_t index = 0; index < std::size(cases); ++index)
        EXPECT_EQ(pageAt(*notebook, 0, index)->name(), QString::fromUtf8(cases[index].named)) << index;
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Page Title"));

    // Nothing left to change: no step.
    const uint32_t steps = notebook->undoManager()->inUseCount();
    controller->updatePageNames();
    EXPECT_EQ(notebook->undoManager()->inUseCount(), steps);
}

TEST_F(PageActionsTest, IndentationGoesUpAndDownButNotBelowZero)
{
    NBWindowController *controller = open({1});
    ASSERT_TRUE(controller);
    const std::shared_ptr<NBPage> page = controller->pageView()->page();
    // Already at zero: the call neither wraps the unsigned value nor records a step.
    controller->decreasePageIndent();
    EXPECT_EQ(page->indent(), 0u);
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
    // The indent goes 0, 1, 2, 1. Undo takes back the decrease alone and gives 2, so each call is
    // a step of its own.
    controller->increasePageIndent();
    controller->increasePageIndent();
    controller->decreasePageIndent();
    EXPECT_EQ(page->indent(), 1u);
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Page Indentation"));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(page->indent(), 2u);
}

// The two new-page items use, and name, the preferences' global default
// template and the section's default template; each ignores the other's.
// Without its template, or with one whose page is gone, the page is blank,
// and a lost global template is dropped from the preferences with an alert.
TEST_F(PageActionsTest, NewPagesComeFromTheDefaultTemplateTheirItemNames)
{
    // The lists are shared by the whole process; emptied here, they hold no templates from earlier
    // tests.
    NBTemplateLists::shared().reset();
    ASSERT_TRUE(QDir().mkpath(SupportFolderPath()));
    NBWindowController *controller = open({1});
    ASSERT_TRUE(controller);
    const std::shared_ptr<NBPage> first = pageAt(*notebook, 0, 0);
    // These two text notes are archived with the page, and are the 2 expected below wherever
    // "Plan" is used.
    for (const double top : {40.0, 120.0})
        first->createNote(QString(), kNoteTypeText)->setFrame(QRectF(40, top, 200, 60));
    const std::optional<QString> archive = first->archive();
    ASSERT_TRUE(archive);
    SavePageTemplate(*archive, QStringLiteral("Plan"), true);
    // The template just saved is expected last in the first group; the name check guards that
    // assumption.
    NBTemplate plan = NBTemplateLists::shared().pageTemplateGroups().front().templates.back();
    ASSERT_EQ(plan.name(), QStringLiteral("Plan"));
    // A template with a name and a GUID but no page saved for it: the menu item can still name it,
    // yet no page can be made from it.
    NBTemplate lost(QStringLiteral("Lost"));
    lost.setGuid(QStringLiteral("F0000000-0000-0000-0000-00000000000F"));

    NBPrefController &preferences = TestPreferences();
    // The destructor also runs when an ASSERT leaves the test early, so the shared preferences and
    // lists don't carry this test's templates into the next.
    struct Restore {
        NBPrefController &preferences;
        ~Restore()
        {
            preferences.setDefaultTemplate(std::nullopt);
            NBTemplateLists::shared().reset();
        }
    } restore{preferences};
    struct Case {
        const char *action;
        std::optional<NBTemplate> global;
        bool sectionUsesPlan;
        const char *title;
        size_t textNotes;
        const char *alert;
    };
    // The third and sixth cases set only the other item's template, and the title and count must
    // still be those of a blank page.
    const Case cases[] = {
        {"newGlobalTemplatePage", std::nullopt, false, "New Page \u2014 Global Template \"Blank\"", 0, nullptr},
        {"newGlobalTemplatePage", plan, false, "New Page \u2014 Global Template \"Plan\"", 2, nullptr},
        {"newGlobalTemplatePage", std::nullopt, true, "New Page \u2014 Global Template \"Blank\"", 0, nullptr},
        {"newGlobalTemplatePage", lost, false, "New Page \u2014 Global Template \"Lost\"", 0,
         "Global template can't be used."},
        {"newSectionTemplatePage", std::nullopt, false, "New Page \u2014 Section Template \"Blank\"", 0, nullptr},
        {"newSectionTemplatePage", plan, false, "New Page \u2014 Section Template \"Blank\"", 0, nullptr},
        {"newSectionTemplatePage", std::nullopt, true, "New Page \u2014 Section Template \"Plan\"", 2, nullptr},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.title);
        // Both settings are written in each round, so no case depends on the one before, nor on
        // the global template having been dropped.
        preferences.setDefaultTemplate(test.global);
        section(0).setDefaultTemplateGuid(test.sectionUsesPlan ? plan.guid() : QString());
        QAction item;
        item.setData(QLatin1String(test.action));
        // The call does two things: it enables the item and sets its title. An empty optional
        // would not equal true, so the action must be one the controller knows.
        EXPECT_EQ(controller->validateMenuItem(QLatin1String(test.action), &item), std::optional<bool>(true));
        EXPECT_EQ(item.text(), QString::fromUtf8(test.title));

        // New pages stay in the section from case to case, so counts are compared with those just
        // before the command.
        const size_t pagesBefore = section(0).children().size();
        const size_t alertsBefore = alerts.alerts.size();
        if (QLatin1String(test.action) == QLatin1String("newGlobalTemplatePage"))
            controller->newGlobalTemplatePage();
        else
            controller->newSectionTemplatePage();
        ASSERT_EQ(section(0).children().size(), pagesBefore + 1);
        // Looked up by the shown GUID, which also proves that the new page is selected.
        const auto made =
            std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(controller->shownPageGuid(), kElementPage));
        ASSERT_TRUE(made);
        EXPECT_NE(made, first);
        const std::vector<std::shared_ptr<NBNote>> notes = made->notes();
        // Only text notes are counted, since a new page may have a title note as well.
        EXPECT_EQ(size_t(std::count_if(notes.begin(), notes.end(),
                                       [](const auto &note) { return note->noteType() == kNoteTypeText; })),
                  test.textNotes);
        if (test.alert) {
            ASSERT_EQ(alerts.alerts.size(), alertsBefore + 1);
            EXPECT_EQ(alerts.alerts.back().message, QString::fromUtf8(test.alert));
            EXPECT_FALSE(preferences.defaultTemplate()) << "a lost global template is dropped";
        } else {
            EXPECT_EQ(alerts.alerts.size(), alertsBefore);
        }
        // Each case starts from the same shown page, not from the page the last one made.
        manager.selectPage(first);
    }
}
