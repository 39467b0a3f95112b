#include "../OtherSources/ExportFixture.h"

#include "Core/fileSupport.h"
#include "DialogControllers/NBExportDialog.h"
#include "TestFiles.h"
#include "UserDefaults.h"
#include "bwBundleIdentifier.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

// The export sheet: its first choices, the formats and scopes it keeps
// apart, and a destination that cannot be a folder.

namespace NBExportDialogTests {

namespace {

class ExportDialogTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        NBExportDialog::clearMemory();
        for (const char *key : {"hfquilo.exportFormat", "hfquilo.exportScope", "hfquilo.exportShow"})
            platform::SetUserDefaultsObject(BundleIdentifier(), QString::fromLatin1(key), QVariant());
    }
    void TearDown() override
    {
        NBExportDialog::clearMemory();
        ExportTest::TearDown();
    }
    static void click(QButtonGroup *group, ExportFormat format) { group->button(int(format))->click(); }
    static void click(QButtonGroup *group, ExportScope scope) { group->button(int(scope))->click(); }
};

} // namespace

TEST_F(ExportDialogTest, WithoutStoredChoicesItOpensOnTheFirstOfEach)
{
    NBExportDialog dialog;
    EXPECT_EQ(dialog.exportFormat(), ExportFormat::FilesPicturesInside);
    EXPECT_EQ(dialog.exportScope(), ExportScope::Page);
    EXPECT_TRUE(dialog.showInFinder());
    EXPECT_EQ(dialog.url(), NotebookFolderPath());
}

// An archive is of a page or section, a template of a page or notebook.
TEST_F(ExportDialogTest, FormatAndScopeStayCompatible)
{
    const struct {
        const char *what;
        ExportFormat format;
        ExportScope scope;
        bool formatLast;
        ExportFormat wantedFormat;
        ExportScope wantedScope;
    } cases[] = {
        {"archive chosen for all notebooks", ExportFormat::Archive, ExportScope::AllNotebooks, true,
         ExportFormat::Archive, ExportScope::Page},
        {"template chosen for a section", ExportFormat::Template, ExportScope::Section, true, ExportFormat::Template,
         ExportScope::Page},
        {"template kept for a notebook", ExportFormat::Template, ExportScope::Notebook, true, ExportFormat::Template,
         ExportScope::Notebook},
        {"all notebooks while a template is chosen", ExportFormat::Template, ExportScope::AllNotebooks, false,
         ExportFormat::Html, ExportScope::AllNotebooks},
        {"the notebook while an archive is chosen", ExportFormat::Archive, ExportScope::Notebook, false,
         ExportFormat::Html, ExportScope::Notebook},
        {"a section keeps an archive", ExportFormat::Archive, ExportScope::Section, false, ExportFormat::Archive,
         ExportScope::Section},
    };
    for (const auto &c : cases) {
        NBExportDialog dialog;
        if (c.formatLast) {
            click(dialog.scopeMatrix(), c.scope);
            click(dialog.formatMatrix(), c.format);
        } else {
            click(dialog.formatMatrix(), c.format);
            click(dialog.scopeMatrix(), c.scope);
        }
        EXPECT_EQ(dialog.exportFormat(), c.wantedFormat) << c.what;
        EXPECT_EQ(dialog.exportScope(), c.wantedScope) << c.what;
    }
}

// A destination that names a file: the user is told, the sheet stays, and
// the next sheet starts at that destination.
TEST_F(ExportDialogTest, AFileIsNoDestination)
{
    const QString file = output.filePath(QStringLiteral("a file"));
    ASSERT_TRUE(WriteTestFile(file, "x"));
    NBExportDialog dialog;
    dialog.setUrl(file);
    dialog.show();
    dialog.ok();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Export folder can't be created."));
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("The folder you've chosen, \"%1\", doesn't exist and can't be created. Please choose "
                             "another location for your export.")
                  .arg(file));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(NBExportDialog().url(), file);
}

// A missing destination is made, with its parents, and remembered.
TEST_F(ExportDialogTest, AMissingDestinationIsMade)
{
    const QString folder = output.filePath(QStringLiteral("new/deeper"));
    NBExportDialog dialog;
    dialog.setUrl(folder);
    dialog.show();
    dialog.ok();
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(platform::UserDefaultsObject(BundleIdentifier(), QStringLiteral("hfquilo.exportPath")).toString(), folder);
}

// Every open notebook whose window shows goes whole into the folder; one
// whose window is hidden does not. An archive of all notebooks is refused.
TEST_F(ExportDialogTest, AllOpenNotebooks)
{
    std::shared_ptr<NBNotebook> shown = makeNotebookWithPages(QStringLiteral("Shown"), {1});
    std::shared_ptr<NBNotebook> other = makeNotebookWithPages(QStringLiteral("Other"), {1});
    std::shared_ptr<NBNotebook> hidden = makeNotebookWithPages(QStringLiteral("Hidden"), {1});
    ASSERT_TRUE(shown && other && hidden);
    for (const auto &notebook : {shown, other})
        show(*notebook)->window()->show();
    show(*hidden);
    const std::shared_ptr<NBPage> page = pageAt(*shown, 0, 0);
    NBExportDialog::exportWith(output.path(), ExportFormat::FilesPicturesInside, ExportScope::AllNotebooks, page, false);
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Other"), QStringLiteral("Shown")}));
    EXPECT_EQ(opened, QStringList{output.path()}) << "the folder is shown once, whatever the flag says";

    QTemporaryDir archives;
    NBExportDialog::exportWith(archives.path(), ExportFormat::Archive, ExportScope::AllNotebooks, page, false);
    EXPECT_TRUE(QDir(archives.path()).isEmpty());
    EXPECT_EQ(log.assertions(), QStringList{QStringLiteral("Exporting all notebooks as archive or template")});
    log.clear();
}

// HTML goes to its exporter, which shows where it wrote its folder.
TEST_F(ExportDialogTest, HtmlGoesToItsExporter)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Web"), {2});
    ASSERT_TRUE(notebook);
    show(*notebook);
    std::dynamic_pointer_cast<NBSection>(notebook->children().front())->setName(QStringLiteral("Trip"));
    NBExportDialog::exportWith(output.path(), ExportFormat::Html, ExportScope::Section, pageAt(*notebook, 0, 0), true);
    const QString folder = output.filePath(QStringLiteral("Trip"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/index.html")));
    EXPECT_EQ(opened, QStringList{output.path()});
}

} // namespace NBExportDialogTests
