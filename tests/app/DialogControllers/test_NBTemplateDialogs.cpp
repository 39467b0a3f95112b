/*
 * Drives the two template dialogs against real files in a support folder and against the shared
 * template lists. The new-template dialog takes the page shown in the current notebook's window,
 * or the whole notebook, and stores it under a cleaned name; the manage dialog then renames and
 * deletes stored notebook templates. Results are read back from the shared lists and the disk, not
 * from the dialogs alone. The lists outlive a test and are therefore reset on both sides of it.
 * Questions to the user are answered beforehand through the alerts recorder.
 */
#include "DialogControllers/NBManageTemplateDialog.h"
#include "DialogControllers/NBNewTemplateDialog.h"

#include "ManagerFixture.h"
#include "NotebookFixture.h"

#include "Core/template.h"
#include "Model/NBContainerElement.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTemplateStore.h"
#include "Workspace.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

// The new-template and manage-templates dialogs as a user works them: the
// name cleaned, clashes asked about, templates saved, shared, renamed and
// deleted.

namespace NBTemplateDialogsTests {

namespace {

// Stands in for a notebook window and reports whatever page GUID the test puts into shown, so that
// a page can count as the one on screen without a real window.
class ShownPageWindow : public TestWindow
{
public:
    QString shownPageGuid() const override { return shown; }
    QString shown;
};

class TemplateDialogTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        SetCurrentUserFullName(QStringLiteral("Ann Lee"));
        // Drops lists left by an earlier test, so that they are built again for this one.
        NBTemplateLists::shared().reset();
        // The program makes the support folder at launch.
        ASSERT_TRUE(QDir().mkpath(SupportFolderPath()));
        // Keeps a test from opening anything on the real desktop while reporting success to the
        // caller.
        platform::SetDesktopOpener([](const QUrl &) { return true; });
        notebook = makeNotebook(notebookPath(QStringLiteral("Work")));
        ASSERT_TRUE(notebook);
        section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
        page = section->pages().front();
        // The dot and the slash give the cleaning something to do: the template is saved as
        // "Weekly Plan 2026".
        page->setName(QStringLiteral("Weekly.Plan/2026"));
        for (const QPointF at : {QPointF(10, 10), QPointF(60, 60)}) {
            const std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeDrawing);
            // The cast is sound because the note was created as a drawing just above.
            auto *line = static_cast<NBDrawingNote *>(note.get());
            line->setPoint(QPointF(0, 0), 0);
            line->setPoint(QPointF(30, 30), 1);
            note->setFrame(QRectF(at, QSizeF(30, 30)));
        }
        window.shown = page->guid();
        // The notebook gets a plain pointer to a fixture member, so TearDown has to take it back
        // before the window is destroyed.
        notebook->setWindowController(&window);
        // The shell makes this notebook the current one. It comes last, when page and window are
        // in place, and is the first thing to go in TearDown.
        shell.emplace(manager, notebook.get());
    }
    void TearDown() override
    {
        shell.reset();
        notebook->setWindowController(nullptr);
        NBTemplateLists::shared().reset();
        platform::SetDesktopOpener(nullptr);
        ManagerTest::TearDown();
    }

    static QStringList userTemplateNames()
    {
        QStringList names;
        // The first group holds the user's own page templates, with the "(Blank)" entry at its
        // head.
        for (const NBTemplate &entry : NBTemplateLists::shared().pageTemplateGroups().front().templates)
            names.append(entry.name());
        return names;
    }
    static QStringList notebookTemplateNames()
    {
        QStringList names;
        for (const NBTemplate &entry : NBTemplateLists::shared().notebookTemplates())
            names.append(entry.name());
        return names;
    }

    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
    ShownPageWindow window;
    std::optional<CurrentNotebookShell> shell;
};

} // namespace

// Punctuation and white space go from the ends, "/", "\" and "." inside
// become spaces; a name of nothing else leaves OK and Share disabled.
TEST_F(TemplateDialogTest, NamesAreCleanedAndAnEmptyOneCannotBeSaved)
{
    // In the first case the outer spaces and the "!" are cut off, the colon stays because it is
    // inside the name, and ".", "/" and "\" each turn into a space.
    const std::pair<const char *, const char *> cases[] = {
        {" Plan: A.B/C\\D! ", "Plan: A B C D"}, {"...!?", ""}, {"  \n ", ""}, {"Notes", "Notes"}, {"(Draft)", "Draft"},
    };
    for (const auto &[typed, cleaned] : cases)
        EXPECT_EQ(NBNewTemplateDialog::cleanedUpString(QString::fromUtf8(typed)), QString::fromUtf8(cleaned)) << typed;

    // The arguments are the export folder, here none, whether a page template is made instead of a
    // notebook template, and the notebook to take it from.
    NBNewTemplateDialog dialog(QString(), true, notebook.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Page Template"));
    EXPECT_EQ(dialog.templateName(), page->safeName());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    dialog.nameField()->setText(QStringLiteral(" -.!- "));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_FALSE(dialog.shareButton()->isEnabled());
    // Calling ok directly gets past the disabled button, so the method itself must refuse the
    // empty name; the list still holds only "(Blank)".
    dialog.ok();
    EXPECT_EQ(userTemplateNames(), QStringList{QStringLiteral("(Blank)")});
}

// OK saves the page under the cleaned name; a name differing only in case
// asks first: Cancel keeps the dialog and the template, OK replaces the
// template in its place.
TEST_F(TemplateDialogTest, SavingAPageTemplateAsksBeforeReplacing)
{
    {
        NBNewTemplateDialog dialog(QString(), true, notebook.get());
        dialog.ok();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(userTemplateNames(), (QStringList{QStringLiteral("(Blank)"), QStringLiteral("Weekly Plan 2026")}));
    // Index 1, because "(Blank)" takes index 0.
    NBTemplate saved = NBTemplateLists::shared().pageTemplateGroups().front().templates[1];
    ASSERT_TRUE(ArchiveFromTemplate(saved));
    // The result is the new page's index among the section's children; a negative one means that
    // no page was made.
    const int64_t made = section->makeNewPageFromTemplate(saved);
    ASSERT_GE(made, 0);
    // The page made from it carries the page's title and both drawings.
    EXPECT_EQ(std::dynamic_pointer_cast<NBPage>(section->children()[size_t(made)])->notes().size(), page->notes().size());
    // One title and two drawings. The fixed number keeps the comparison above from passing with
    // two empty pages.
    EXPECT_EQ(page->notes().size(), 3u);

    NBNewTemplateDialog again(QString(), true, notebook.get());
    again.setTemplateName(QStringLiteral("WEEKLY PLAN 2026"));
    // Answer 1 stands for Cancel and 0 for OK.
    alerts.answers = {1};
    again.ok();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message,
              QStringLiteral("The template \"WEEKLY PLAN 2026\" already exists. Do you want to replace it?"));
    EXPECT_NE(again.result(), QDialog::Accepted);
    EXPECT_EQ(userTemplateNames()[1], QStringLiteral("Weekly Plan 2026"));
    alerts.answers = {0};
    again.ok();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // Still two entries: the new spelling has taken the old entry's place instead of being added
    // after it.
    EXPECT_EQ(userTemplateNames(), (QStringList{QStringLiteral("(Blank)"), QStringLiteral("WEEKLY PLAN 2026")}));
}

// With an export folder Share writes the template file there at once.
TEST_F(TemplateDialogTest, ShareWithAnExportFolderAsksNoPanel)
{
    const QString folder = folders.home.filePath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    NBNewTemplateDialog dialog(folder, true, notebook.get());
    EXPECT_EQ(dialog.shareButton()->text(), QStringLiteral("Share"));
    bool asked = false;
    // The panel only records that it was asked and returns no choice. With a folder given to the
    // dialog it must not be reached.
    dialog.setSharePanel([&](const QString &, const QString &) {
        asked = true;
        return std::nullopt;
    });
    dialog.setTemplateName(QStringLiteral("Plan"));
    dialog.share();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Plan.page_template")));
}

// A notebook template saved from the dialog is listed and managed: renamed
// with its file keeping its extension (the same name moves nothing, another
// template's name is refused), then deleted after asking.
TEST_F(TemplateDialogTest, NotebookTemplatesAreSavedRenamedAndDeleted)
{
    // Starts from an empty list, so that the names checked below are just those this test adds.
    NBTemplateLists::shared().setNotebookTemplates({});
    NBNewTemplateDialog dialog(QString(), false, notebook.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Notebook Template"));
    dialog.setTemplateName(QStringLiteral("Journal"));
    dialog.ok();
    const QString journal = SupportFolderPath() + QStringLiteral("/Journal.HFquilo3");
    ASSERT_TRUE(QFileInfo::exists(journal));
    EXPECT_EQ(notebookTemplateNames(), QStringList{QStringLiteral("Journal")});
    const QString other = SupportFolderPath() + QStringLiteral("/Other.HFquilo3");
    // A second template is needed for the name clash further down. A copied file entered in the
    // list by hand serves for it.
    ASSERT_TRUE(QFile::copy(journal, other));
    RecordNotebookTemplate(QStringLiteral("Other"), other);

    NBManageTemplateDialog manage(nullptr);
    ASSERT_EQ(manage.templateList()->count(), 2);
    // Nothing is selected yet, so there is nothing to delete.
    EXPECT_FALSE(manage.deleteButton()->isEnabled());
    manage.renameTemplate(0, QStringLiteral("Diary"));
    const QString diary = SupportFolderPath() + QStringLiteral("/Diary.HFquilo3");
    EXPECT_TRUE(QFileInfo::exists(diary));
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(notebookTemplateNames(), (QStringList{QStringLiteral("Diary"), QStringLiteral("Other")}));
    // Lets posted events be handled before the next rename, as they would be between two actions
    // of a user.
    QCoreApplication::processEvents();
    // Diary's own file already bears this name, so a mere check for an existing file would wrongly
    // report a clash.
    manage.renameTemplate(0, QStringLiteral("Diary"));
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_TRUE(QFileInfo::exists(diary));
    // The refusal must come before anything is moved: the file and both list entries stay as they
    // were.
    manage.renameTemplate(0, QStringLiteral("Other"));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("I can't rename the template."));
    EXPECT_TRUE(QFileInfo::exists(diary));
    EXPECT_EQ(notebookTemplateNames(), (QStringList{QStringLiteral("Diary"), QStringLiteral("Other")}));
    QCoreApplication::processEvents();

    manage.templateList()->setCurrentRow(0);
    EXPECT_TRUE(manage.deleteButton()->isEnabled());
    // The first answer declines, so the file must survive the question; the second one confirms
    // and both file and entry go.
    alerts.answers = {1};
    manage.deleteTemplate();
    EXPECT_TRUE(QFileInfo::exists(diary));
    alerts.answers = {0};
    manage.deleteTemplate();
    // The last alert is read because the refused rename and the declined deletion were recorded
    // before it.
    EXPECT_EQ(alerts.alerts.back().moreInfo, QStringLiteral("Are you sure you want to delete the template Diary?"));
    EXPECT_FALSE(QFileInfo::exists(diary));
    EXPECT_EQ(notebookTemplateNames(), QStringList{QStringLiteral("Other")});
    EXPECT_EQ(manage.templateList()->count(), 1);
}

} // namespace NBTemplateDialogsTests
