#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowController.h"
#include "Core/Q3DB.h"
#include "DialogControllers/NBOpenSaveOptionsVC.h"
#include "DialogControllers/NBReturnDialog.h"
#include "BWServiceOptions.h"
#include "ExternalTool.h"
#include "ManagerFixture.h"
#include "Model/NBEngineHost.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTagManager.h"
#include "Views/NBPageView.h"
#include "Model/NBUndo.h"
#include "Views/NBPrintView.h"
#include "Model/NBTextNote.h"
#include "SystemBeep.h"
#include "bwKernelGraphics.h"
#include "TestFiles.h"
#include "NotificationCenter.h"
#include "OldNotebookFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QApplication>
#include <QDirIterator>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

// Files, zips and links handed to the running application, new notebooks
// and Save As, in a temporary home with the application's own controller.

namespace {

QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator found(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (found.hasNext())
        files.append(found.next());
    files.sort();
    return files;
}

} // namespace

class AppOpenTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        platform::SetBeepHandler([this] { ++beeps; });
        outside = folders.home.filePath(QStringLiteral("outside"));
        QDir().mkpath(outside);
    }
    void TearDown() override
    {
        platform::SetBeepHandler({});
        // Launch starts the library's kernel, whose system fonts last as long
        // as the process: the tests that follow find the fonts as they were
        // (the kernel's own stay reachable).
        static auto *kernelFonts = new std::vector<const QFont *>;
        for (const QFont **font : {&g_systemFont, &g_smallSystemFont}) {
            kernelFonts->push_back(*font);
            *font = nullptr;
        }
        g_systemFont = fontsBefore.first;
        g_smallSystemFont = fontsBefore.second;
        ManagerTest::TearDown();
    }

    void launch()
    {
        ASSERT_TRUE(controller.applicationWillFinishLaunching());
        ASSERT_TRUE(controller.applicationDidFinishLaunching());
        // Launch installs the application's alerts: the test answers them.
        BWAlertService::setSharedService(&alerts);
    }

    // A notebook file with a second section holding a page with a text note,
    // closed again; its GUID.
    QString notebookFile(const QString &path)
    {
        std::shared_ptr<NBNotebook> made = manager.createNotebookFile(path, kNotebookTypeUser);
        if (!made)
            return QString();
        const std::shared_ptr<NBSection> section = made->createSection(QString(), QStringLiteral("Second"));
        const std::shared_ptr<NBPage> page = section->createPage(QString(), QStringLiteral("Monday"), true);
        page->createNote(QString(), kNoteTypeText)->setFrame(QRectF(40, 40, 240, 80));
        made->setDirty(true);
        made->saveTo(QString(), false);
        const QString guid = made->guid();
        manager.closeNotebook(made.get(), false);
        return guid;
    }

    // The notebook open from the path, shown in its window.
    std::shared_ptr<NBNotebook> openNotebook(const QString &path)
    {
        return manager.openNotebook(path, kNotebookTypeUser, true);
    }

    static QString lastSectionName(const NBNotebook &notebook)
    {
        const auto section = std::dynamic_pointer_cast<NBSection>(notebook.children().back());
        return section ? section->name() : QString();
    }

    static NBWindowController *windowOf(const NBNotebook &notebook)
    {
        return dynamic_cast<NBWindowController *>(notebook.windowController());
    }

    NBPrefController preferencesController{preferences};
    NBTagManager tags{preferences};
    NBAppController controller{&manager, &preferencesController, &tags};
    QString outside;
    int beeps = 0;
    const std::pair<const QFont *, const QFont *> fontsBefore{g_systemFont, g_smallSystemFont};
};

// A new notebook's file has the one extension "HFquilo3", whatever notebook
// extensions the typed name ended in; it opens in its window, to be written
// by the next save pass.
TEST_F(AppOpenTest, ANewNotebookKeepsASingleNotebookExtension)
{
    const struct {
        const char *typed;
        const char *file;
    } cases[] = {
        {"X.HFquilo2.HFquilo3", "X.HFquilo3"},
        {"Plain", "Plain.HFquilo3"},
        {"Lower.hfquilo3", "Lower.HFquilo3"},
        {"Zipped.HFquilo.zip", "Zipped.HFquilo3"},
        {"Dotted.v2", "Dotted.v2.HFquilo3"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.typed);
        const QString typed = notebookFolder + u'/' + QLatin1String(test.typed);
        const std::shared_ptr<NBNotebook> notebook = controller.createNewNotebook(typed, false);
        ASSERT_TRUE(notebook);
        const QString expected = notebookFolder + u'/' + QLatin1String(test.file);
        EXPECT_EQ(notebook->notebookPath(), expected);
        EXPECT_TRUE(QFileInfo::exists(expected));
        EXPECT_EQ(manager.notebookForGuid(notebook->guid()), notebook.get());
        EXPECT_TRUE(controller.windowForNotebook(*notebook));
        EXPECT_TRUE(notebook->dirty());
    }
    EXPECT_EQ(QDir(notebookFolder).entryList(QDir::Files).size(), std::size(cases));
    EXPECT_TRUE(alerts.alerts.empty());
}

// The panel asked before replacing the file chosen only: a file its name was
// changed to is left alone, as is the file of an open notebook, and a folder
// that can't be written to is said to be one.
TEST_F(AppOpenTest, ANewNotebookNeverReplacesAnOpenNotebookOrAFileNobodyConfirmed)
{
    const QString openPath = notebookPath(QStringLiteral("Open"));
    ASSERT_FALSE(notebookFile(openPath).isEmpty());
    const std::shared_ptr<NBNotebook> shown = openNotebook(openPath);
    ASSERT_TRUE(shown);
    const QString closedPath = notebookPath(QStringLiteral("Closed"));
    ASSERT_FALSE(notebookFile(closedPath).isEmpty());
    const std::optional<QByteArray> openBytes = ReadTestFile(openPath);
    const std::optional<QByteArray> closedBytes = ReadTestFile(closedPath);

    const QString refused[] = {openPath, notebookFolder + QStringLiteral("/Closed.HFquilo2"),
                               QStringLiteral("/proc/none/New.HFquilo3")};
    for (const QString &path : refused) {
        SCOPED_TRACE(path.toStdString());
        alerts.alerts.clear();
        EXPECT_FALSE(controller.createNewNotebook(path, false));
        ASSERT_FALSE(alerts.alerts.empty());
        EXPECT_TRUE(alerts.alerts.back().message.startsWith(QStringLiteral("Can't create notebook ")));
    }
    EXPECT_EQ(ReadTestFile(openPath), openBytes);
    EXPECT_EQ(ReadTestFile(closedPath), closedBytes);
    EXPECT_EQ(manager.notebookForGuid(shown->guid()), shown.get());
}

// Save As writes a copy under new GUIDs and opens it in its own window; the
// notebook saved keeps its GUID and its file. Scrambled, the copy's names
// are scrambled too, and the notebook's stay. Another open notebook's file is
// never written over.
TEST_F(AppOpenTest, SaveAsGivesTheCopyNewGuidsAndLeavesTheNotebookAsItWas)
{
    const QString path = notebookPath(QStringLiteral("Original"));
    const QString guid = notebookFile(path);
    const std::shared_ptr<NBNotebook> notebook = openNotebook(path);
    ASSERT_TRUE(notebook);
    const QString sectionGuid = notebook->children().back()->guid();

    const QString copyPath = notebookPath(QStringLiteral("Copy"));
    ASSERT_TRUE(controller.saveNotebookAs(*notebook, copyPath, false));
    EXPECT_EQ(notebook->guid(), guid);
    EXPECT_EQ(notebook->notebookPath(), path);
    NBNotebook *copy = manager.notebookAlreadyOpenForPath(copyPath, false);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->guid(), guid);
    EXPECT_FALSE(copy->elementForGuid(sectionGuid, kElementSection));
    EXPECT_EQ(lastSectionName(*copy), QStringLiteral("Second"));
    EXPECT_TRUE(controller.windowForNotebook(*copy));

    const QString scrambledPath = notebookPath(QStringLiteral("Scrambled"));
    ASSERT_TRUE(controller.saveNotebookAs(*notebook, scrambledPath, true));
    NBNotebook *scrambled = manager.notebookAlreadyOpenForPath(scrambledPath, false);
    ASSERT_TRUE(scrambled);
    EXPECT_NE(lastSectionName(*scrambled), QStringLiteral("Second"));
    EXPECT_EQ(lastSectionName(*notebook), QStringLiteral("Second"));

    const std::optional<QByteArray> copyBytes = ReadTestFile(copyPath);
    alerts.alerts.clear();
    EXPECT_FALSE(controller.saveNotebookAs(*notebook, copyPath, false));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Save failed."));
    EXPECT_EQ(ReadTestFile(copyPath), copyBytes);
}

// The save panel takes the name typed and makes the notebook; cancelled, it
// makes nothing.
TEST_F(AppOpenTest, TheSavePanelMakesTheNotebookNamed)
{
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QTimer::singleShot(0, [accept] {
            auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->windowTitle(), QStringLiteral("Save the new notebook as\u2026"));
            if (!accept) {
                panel->reject();
                return;
            }
            auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(QStringLiteral("Typed.HFquilo2.HFquilo3"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        controller.doSavePanelForNew(true, false);
    }
    EXPECT_EQ(QDir(notebookFolder).entryList(QDir::Files), QStringList{QStringLiteral("Typed.HFquilo3")});
}

// Notebook templates: new notebooks made through the save panel, whose
// options row offers "Blank" and the templates.
class NewFromTemplateTest : public AppOpenTest
{
protected:
    // A template file of two sections, its pages dated long ago.
    void writeTemplate(const QString &path)
    {
        const std::shared_ptr<NBNotebook> made = manager.createNotebookFile(path, kNotebookTypeUser);
        ASSERT_TRUE(made);
        const std::shared_ptr<NBSection> section = made->createSection(QString(), QStringLiteral("Itinerary"));
        section->createPage(QString(), QStringLiteral("Day one"), true);
        section->createPage(QString(), QStringLiteral("Day two"), true);
        for (NBPage *page : pagesOf(*made))
            page->setPageTime(kLongAgo);
        made->setDirty(true);
        ASSERT_TRUE(made->saveTo(QString(), false));
        manager.closeNotebook(made.get(), false);
    }
    static std::vector<NBPage *> pagesOf(const NBNotebook &notebook)
    {
        std::vector<NBPage *> pages;
        for (const std::shared_ptr<NBElement> &section : notebook.children())
            for (const std::shared_ptr<NBElement> &child : section->children())
                if (auto *page = dynamic_cast<NBPage *>(child.get()))
                    pages.push_back(page);
        return pages;
    }
    static NBTemplate templateAt(const QString &path)
    {
        NBTemplate made(QFileInfo(path).completeBaseName());
        made.setFilePath(path);
        made.setDomain(2);
        return made;
    }
    // Runs the panel for a new notebook: chooses the template entry, then
    // confirms the name; what the pop-up offered goes to offered.
    void newNotebookFromPanel(const QString &name, int templateIndex, QStringList *offered = nullptr)
    {
        QTimer::singleShot(0, [=] {
            auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(panel);
            QTimer::singleShot(5000, panel, &QFileDialog::reject);
            auto *options = panel->findChild<NBOpenSaveOptionsVC *>();
            ASSERT_TRUE(options);
            QComboBox *popup = options->templatePopup();
            for (int i = 0; offered && i < popup->count(); ++i)
                offered->append(popup->itemText(i));
            popup->setCurrentIndex(templateIndex);
            Q_EMIT popup->activated(templateIndex);
            auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(field);
            field->setText(name);
            QTest::keyClick(field, Qt::Key_Return);
        });
        controller.doSavePanelForNew(true, false);
    }

    static constexpr uint64_t kLongAgo = 1000000000;
};

// "Blank" makes an empty notebook even with templates offered; a template
// makes a notebook of its own from it, every page dated now, and the
// template's file stays as it was.
TEST_F(NewFromTemplateTest, TheChosenEntryMakesTheNotebook)
{
    const QString templatePath = outside + QStringLiteral("/Trip Plan.HFquilo3");
    writeTemplate(templatePath);
    const std::optional<QByteArray> templateBytes = ReadTestFile(templatePath);
    ASSERT_TRUE(templateBytes);
    controller.setNotebookTemplates({templateAt(templatePath)});

    QStringList offered;
    newNotebookFromPanel(QStringLiteral("Plain"), 0, &offered);
    // A template of the user's own brings the item that manages them, after a separator.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Blank"), QStringLiteral("Trip Plan"), QString(),
                                    QStringLiteral("Manage Your Templates\u2026")}));
    NBNotebook *plain = manager.notebookAlreadyOpenForPath(notebookPath(QStringLiteral("Plain")), false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->children().size(), 1u);
    EXPECT_EQ(pagesOf(*plain).size(), 1u);

    const uint64_t before = uint64_t(QDateTime::currentSecsSinceEpoch());
    newNotebookFromPanel(QStringLiteral("Trip"), 1);
    const uint64_t after = uint64_t(QDateTime::currentSecsSinceEpoch());
    NBNotebook *trip = manager.notebookAlreadyOpenForPath(notebookPath(QStringLiteral("Trip")), false);
    ASSERT_TRUE(trip);
    EXPECT_EQ(lastSectionName(*trip), QStringLiteral("Itinerary"));
    const std::vector<NBPage *> pages = pagesOf(*trip);
    ASSERT_EQ(pages.size(), 3u);
    for (const NBPage *page : pages) {
        EXPECT_GE(page->pageTime(), before);
        EXPECT_LE(page->pageTime(), after);
    }
    EXPECT_EQ(trip->notebookType(), kNotebookTypeUser);
    EXPECT_TRUE(controller.windowForNotebook(*trip));
    EXPECT_TRUE(trip->dirty());
    EXPECT_EQ(ReadTestFile(templatePath), templateBytes);
    EXPECT_TRUE(alerts.alerts.empty());
}

// A template that cannot be read, or one of an older version, makes nothing:
// the user is told which template failed where, and no file is left behind.
TEST_F(NewFromTemplateTest, ATemplateThatCannotBeUsedIsToldAndLeavesNothing)
{
    const struct {
        const char *file;
        QByteArray bytes;
    } cases[] = {
        {"Damaged.HFquilo3", QByteArray("not a notebook at all")},
        {"Older.HFquilo", QByteArray("an older notebook")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString templatePath = outside + u'/' + QLatin1String(c.file);
        ASSERT_TRUE(WriteTestFile(templatePath, c.bytes));
        controller.setNotebookTemplates({templateAt(templatePath)});
        alerts.alerts.clear();
        newNotebookFromPanel(QStringLiteral("Made"), 1);
        const QString target = notebookPath(QStringLiteral("Made"));
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't create notebook Made."));
        EXPECT_EQ(alerts.alerts[0].moreInfo,
                  QStringLiteral("I can't use the template \"%1\" to make a new notebook at \"%2\". Please try another "
                                 "template, location, or name.")
                      .arg(QFileInfo(templatePath).completeBaseName(), target));
        EXPECT_FALSE(manager.notebookAlreadyOpenForPath(target, false));
        EXPECT_EQ(FilesBelow(notebookFolder), QStringList());
        EXPECT_EQ(ReadTestFile(templatePath), c.bytes);
    }
}

// A template of an older version is converted beside itself and then put
// aside in "Converted Templates" (replacing what had that name there); the
// listed template is the converted file, which makes the new notebook.
TEST_F(NewFromTemplateTest, AnOlderTemplateIsConvertedAndPutAside)
{
    using namespace oldnotebook;
    const QString older = outside + QStringLiteral("/Old Trip.HFquilo");
    const QString plansPage = QStringLiteral("B0000001-0000-4000-8000-000000000001");
    const std::map<QString, QByteArray> items{
        {QStringLiteral("toc.plist"),
         *NewPropertyListData(QVariantMap{{QStringLiteral("id"), kNotebookGuid},
                                          {QStringLiteral("sections"), QVariantList{kPlansSection}}})},
        {kPlansSection + QStringLiteral(".zidir_section"),
         Section(kPlansSection, QStringLiteral("Days"), QString(), Page(plansPage, QStringLiteral("Day one"), QString()))
             .toUtf8()},
    };
    for (const auto &[name, bytes] : items)
        ASSERT_TRUE(WriteTestFile(older + u'/' + name, bytes));
    const QString aside = outside + QStringLiteral("/Converted Templates/Old Trip.HFquilo");
    ASSERT_TRUE(WriteTestFile(aside, QByteArray("an earlier one put aside")));
    controller.setNotebookTemplates({templateAt(older)});

    newNotebookFromPanel(QStringLiteral("Trip"), 1);
    NBNotebook *trip = manager.notebookAlreadyOpenForPath(notebookPath(QStringLiteral("Trip")), false);
    ASSERT_TRUE(trip);
    EXPECT_EQ(lastSectionName(*trip), QStringLiteral("Days"));
    EXPECT_EQ(pagesOf(*trip).size(), 1u);
    EXPECT_TRUE(alerts.alerts.empty());
    const QString converted = outside + QStringLiteral("/Old Trip.HFquilo3");
    EXPECT_TRUE(QFileInfo(converted).isFile());
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_EQ(ReadTestFile(aside + QStringLiteral("/toc.plist")), items.at(QStringLiteral("toc.plist")));
    ASSERT_EQ(controller.notebookTemplates().size(), 1u);
    EXPECT_EQ(controller.notebookTemplates().front().filePath(), converted);
}

// A new shared notebook, blank or from a template, is made where the user
// chose as its master, with the synchronisation of the panel's options; what
// opens is its local copy in the notebook folder, and the template is neither
// copied nor changed. The panel with its options row is drawn for a look.
TEST_F(NewFromTemplateTest, ANewSharedNotebookOpensItsLocalCopy)
{
    const QString templatePath = outside + QStringLiteral("/Trip Plan.HFquilo3");
    writeTemplate(templatePath);
    const std::optional<QByteArray> templateBytes = ReadTestFile(templatePath);
    controller.setNotebookTemplates({templateAt(templatePath)});
    const struct {
        const char *name;
        int templateIndex;
        const char *lastSection;
    } cases[] = {{"Team", 0, "Untitled"}, {"Trip", 1, "Itinerary"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        preferencesController.setSimpleSync(false);
        const QString master = outside + u'/' + QLatin1String(c.name) + QStringLiteral(".HFquilo3");
        QTimer::singleShot(0, [&] {
            auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(panel);
            QTimer::singleShot(5000, panel, &QFileDialog::reject);
            EXPECT_EQ(panel->windowTitle(), QStringLiteral("Save the new shared notebook as\u2026"));
            auto *options = panel->findChild<NBOpenSaveOptionsVC *>();
            ASSERT_TRUE(options);
            ASSERT_TRUE(options->simpleSyncMatrix());
            EXPECT_EQ(options->simpleSyncMatrix()->checkedId(), 0);
            options->simpleSyncMatrix()->button(1)->click();
            options->templatePopup()->setCurrentIndex(c.templateIndex);
            Q_EMIT options->templatePopup()->activated(c.templateIndex);
            if (c.templateIndex == 0) {
                panel->resize(760, 480);
                QTest::qWait(50);
                panel->grab().save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/new-shared-notebook-panel.png"));
            }
            auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(field);
            field->setText(master);
            QTest::keyClick(field, Qt::Key_Return);
        });
        controller.doSavePanelForNew(true, true);
        EXPECT_TRUE(preferencesController.simpleSync());
        EXPECT_FALSE(manager.notebookAlreadyOpenForPath(master, false));
        const QString local = notebookPath(QLatin1String(c.name));
        NBNotebook *made = manager.notebookAlreadyOpenForPath(local, false);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->notebookType(), kNotebookTypeUser);
        EXPECT_FALSE(made->isLocked());
        ASSERT_TRUE(made->masterLocator());
        EXPECT_EQ(made->masterLocator()->path(), master);
        EXPECT_TRUE(made->simpleSync());
        EXPECT_EQ(lastSectionName(*made), QLatin1String(c.lastSection));
        EXPECT_TRUE(controller.windowForNotebook(*made));
        EXPECT_TRUE(*ExtractNotebookInfo(master, false, false).master);
        EXPECT_FALSE(*ExtractNotebookInfo(local, false, false).master);
        EXPECT_EQ(ExtractNotebookInfo(master, false, false).guid, made->guid());
    }
    EXPECT_EQ(QDir(notebookFolder).entryList(QDir::Files),
              (QStringList{QStringLiteral("Team.HFquilo3"), QStringLiteral("Trip.HFquilo3")}));
    EXPECT_EQ(ReadTestFile(templatePath), templateBytes);
    EXPECT_TRUE(alerts.alerts.empty());
}

// A window's notebook is shared into the folder chosen in the folder panel,
// with the sync style of its options; a shared notebook chosen in the open
// panel with the copy box opens as a copy of its own in the notebook folder.
TEST_F(AppOpenTest, TheFolderPanelSharesAndTheCopyBoxOpensACopy)
{
    launch();
    preferencesController.setSimpleSync(false);
    notebookFile(notebookPath(QStringLiteral("Team")));
    const std::shared_ptr<NBNotebook> notebook = openNotebook(notebookPath(QStringLiteral("Team")));
    ASSERT_TRUE(notebook);
    NBWindowController *window = windowOf(*notebook);
    ASSERT_TRUE(window);
    QTimer::singleShot(0, [&] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(panel);
        QTimer::singleShot(5000, panel, &QFileDialog::reject);
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Select a folder from which to share \"Team\""));
        auto *options = panel->findChild<NBOpenSaveOptionsVC *>();
        ASSERT_TRUE(options);
        ASSERT_TRUE(options->simpleSyncMatrix());
        EXPECT_FALSE(options->templatePopup()->isVisibleTo(options));
        options->simpleSyncMatrix()->button(1)->click();
        auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setText(outside);
        QTest::keyClick(field, Qt::Key_Return);
    });
    controller.getPathForFolder(true, true, window);
    const QString master = outside + QStringLiteral("/Team.HFquilo3");
    ASSERT_TRUE(notebook->masterLocator());
    EXPECT_EQ(notebook->masterLocator()->path(), master);
    EXPECT_TRUE(notebook->simpleSync());
    EXPECT_TRUE(*ExtractNotebookInfo(master, false, false).master);

    QTimer::singleShot(0, [&] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(panel);
        QTimer::singleShot(5000, panel, &QFileDialog::reject);
        auto *options = panel->findChild<NBOpenSaveOptionsVC *>();
        ASSERT_TRUE(options);
        ASSERT_TRUE(options->copyBox());
        options->copyBox()->click();
        auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setText(master);
        QTest::keyClick(field, Qt::Key_Return);
    });
    controller.getPathForFolder(false, true, nullptr);
    EXPECT_TRUE(controller.openMasterCopy());
    // The copy is a notebook of its own, open in its window and kept as any other.
    const QString copy = notebookPath(QStringLiteral("Team copy"));
    NBNotebook *opened = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (opened = manager.notebookAlreadyOpenForPath(copy, false)) != nullptr; }));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->notebookType(), kNotebookTypeUser);
    EXPECT_FALSE(opened->isLocked());
    EXPECT_NE(opened->guid(), notebook->guid());
    EXPECT_FALSE(opened->masterLocator());
    EXPECT_TRUE(controller.windowForNotebook(*opened));
    EXPECT_FALSE(*ExtractNotebookInfo(copy, false, false).master);
    EXPECT_EQ(lastSectionName(*opened), QStringLiteral("Second"));
    opened->createSection(QString(), QStringLiteral("Added"));
    opened->setDirty(true);
    EXPECT_TRUE(opened->saveTo(QString(), false));
    EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts.front().message.toStdString();
}

// A master opened as any notebook is worked on through its local copy, and
// the user is told so, and asked nothing.
TEST_F(AppOpenTest, AMasterOpenedAsAnyNotebookOpensItsLocalCopy)
{
    launch();
    const QString local = notebookPath(QStringLiteral("Team"));
    notebookFile(local);
    const std::shared_ptr<NBNotebook> sharing = openNotebook(local);
    ASSERT_TRUE(sharing);
    ASSERT_TRUE(sharing->shareTo(outside, false));
    const QString guid = sharing->guid();
    manager.closeNotebook(sharing.get(), false);
    ASSERT_TRUE(QFile::remove(local));

    const QString master = outside + QStringLiteral("/Team.HFquilo3");
    controller.openUrls({master});
    runIdle();
    NBNotebook *opened = manager.notebookAlreadyOpenForPath(local, false);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->guid(), guid);
    ASSERT_TRUE(opened->masterLocator());
    EXPECT_EQ(opened->masterLocator()->path(), master);
    EXPECT_TRUE(controller.windowForNotebook(*opened));
    EXPECT_TRUE(*ExtractNotebookInfo(master, false, false).master);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("This is a shared notebook."));
}

// A shared notebook that can't be opened whole leaves nothing half made: a
// new one whose local copy can't be made (another notebook has its name in
// the notebook folder) takes its master back, and a damaged master chosen
// with the copy box makes no copy. The user is told why, once.
TEST_F(AppOpenTest, ASharedNotebookThatCannotOpenLeavesNothingBehind)
{
    const QString taken = notebookPath(QStringLiteral("Team"));
    notebookFile(taken);
    const std::optional<QByteArray> takenBytes = ReadTestFile(taken);
    const QString master = outside + QStringLiteral("/Team.HFquilo3");
    EXPECT_FALSE(controller.createNewNotebook(master, true));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't open notebook."));
    EXPECT_TRUE(alerts.alerts[0].moreInfo.contains(QStringLiteral("A file with that name already exists there.")));
    EXPECT_EQ(FilesBelow(outside), QStringList());
    EXPECT_EQ(ReadTestFile(taken), takenBytes);

    ASSERT_TRUE(WriteTestFile(master, QByteArray(4096, 'x')));
    alerts.alerts.clear();
    controller.setOpenMasterCopy(true);
    controller.openUrls({master});
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't open notebook."));
    EXPECT_EQ(FilesBelow(notebookFolder), QStringList{taken});
}

// A notebook zipped by Info-ZIP opens from the notebook folder, under a name
// of its own beside a notebook of the same name.
TEST_F(AppOpenTest, AZippedNotebookOpensFromTheNotebookFolderUnderAUniqueName)
{
    launch();
    const QString zipped = outside + QStringLiteral("/Trip.HFquilo3");
    const QString guid = notebookFile(zipped);
    ASSERT_FALSE(guid.isEmpty());
    ASSERT_FALSE(notebookFile(notebookPath(QStringLiteral("Trip"))).isEmpty());
    const QString zip = outside + QStringLiteral("/Trip.zip");
    const QString zipTool = QStandardPaths::findExecutable(QStringLiteral("zip"));
    ASSERT_FALSE(zipTool.isEmpty()) << "zip comes with scripts/install-deps.sh";
    ASSERT_TRUE(RunTool(zipTool, {QStringLiteral("-j"), QStringLiteral("-q"), zip, zipped}));
    ASSERT_TRUE(QFile::remove(zipped));

    ASSERT_TRUE(controller.openFile(zip));
    NBNotebook *opened = manager.notebookForGuid(guid);
    ASSERT_TRUE(opened);
    EXPECT_EQ(QFileInfo(opened->notebookPath()).path(), notebookFolder);
    EXPECT_NE(opened->notebookPath(), notebookPath(QStringLiteral("Trip")));
    EXPECT_TRUE(QFileInfo::exists(notebookPath(QStringLiteral("Trip"))));
    EXPECT_TRUE(controller.windowForNotebook(*opened));
    EXPECT_TRUE(alerts.alerts.empty());
}

// An archive naming "../x" is refused: nothing lands beside the folder it
// unpacks into, nothing in the notebook folder, and the user is told.
TEST_F(AppOpenTest, AnArchiveReachingOutsideIsRefused)
{
    const QString temporary = folders.home.filePath(QStringLiteral("tmp/inner"));
    QDir().mkpath(temporary);
    folders.environment.set("TMPDIR", temporary);
    const QString zip = outside + QStringLiteral("/Escape.zip");
    ASSERT_TRUE(RunTool(QStringLiteral(QUILO_PYTHON3),
                        {QStringLiteral("-c"),
                         QStringLiteral("import sys, zipfile\n"
                                        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                        "    z.writestr('../x', b'outside')\n"
                                        "    z.writestr('Inside.HFquilo3', b'inside')\n"),
                         zip}));
    const QStringList before = FilesBelow(folders.home.path());

    controller.openUrls({zip});
    EXPECT_EQ(FilesBelow(folders.home.path()), before);
    EXPECT_FALSE(QFileInfo::exists(folders.home.filePath(QStringLiteral("tmp/x"))));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't open file."));
    EXPECT_EQ(alerts.alerts[0].moreInfo, QStringLiteral("I can't uncompress the file \"Escape.zip\"."));
}

// Damaged and missing files and malformed links each give a clear error (an
// alert for files, a beep for links) and open nothing.
TEST_F(AppOpenTest, BadInputIsReportedAndOpensNothing)
{
    launch();
    ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("/Damaged.HFquilo3"), QByteArray(4096, 'x')));
    ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("/Damaged.zip"), QByteArray("PK\x03\x04 not a zip")));
    const size_t open = manager.notebooks().size();
    // The alert's informative text; empty for a link, which beeps.
    const struct {
        QString argument;
        QString alert;
    } cases[] = {
        {outside + QStringLiteral("/Damaged.HFquilo3"), QStringLiteral("(the store's)")},
        {outside + QStringLiteral("/Damaged.zip"), QStringLiteral("I can't uncompress the file \"Damaged.zip\".")},
        {outside + QStringLiteral("/Missing.HFquilo3"), QStringLiteral("I can't find the file \"Missing.HFquilo3\".")},
        {QStringLiteral("hfquilo://nothing"), QString()},
        {QStringLiteral("hfquilo:"), QString()},
        {QStringLiteral("hfquilo://%ZZ=Bad/x"), QString()},
        {QStringLiteral("HFQUILO://0A1B2C3D-0000-4000-8000-0000000000FF=Fine/a/b/c/d/e"), QString()},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.argument.toStdString());
        alerts.alerts.clear();
        beeps = 0;
        controller.openArguments({test.argument});
        EXPECT_EQ(manager.notebooks().size(), open);
        if (test.alert.isEmpty()) {
            EXPECT_TRUE(alerts.alerts.empty());
            EXPECT_EQ(beeps, 1);
            continue;
        }
        ASSERT_FALSE(alerts.alerts.empty());
        if (!test.alert.startsWith(u'(')) {
            EXPECT_EQ(alerts.alerts.back().moreInfo, test.alert);
        }
    }
}

// Each kind of link, from outside or clicked in a note, shows its target in
// its notebook's window: the notebook's page, a section's first page, the
// page, the note's page with the note asked for.
TEST_F(AppOpenTest, LinksShowTheirTargetsInTheirWindows)
{
    launch();
    const QString path = notebookPath(QStringLiteral("Linked"));
    ASSERT_FALSE(notebookFile(path).isEmpty());
    const std::shared_ptr<NBNotebook> notebook = openNotebook(path);
    ASSERT_TRUE(notebook);
    const auto second = std::dynamic_pointer_cast<NBSection>(notebook->children().back());
    const auto page = std::dynamic_pointer_cast<NBPage>(second->children().front());
    const std::shared_ptr<NBNote> note = page->notes().front();
    const QString firstPage = notebook->firstPageGuid();
    NBWindowController *window = windowOf(*notebook);
    ASSERT_TRUE(window);
    window->window()->hide();

    const auto link = [](const NBElement &element) { return NewLinkToElement(element).value_or(QString()); };
    NBEngineHost host;
    const struct {
        const char *title;
        QString link;
        bool fromOutside;
        QString shownPage;
    } cases[] = {
        {"a page", link(*page), true, page->guid()},
        {"the notebook", link(*notebook), true, firstPage},
        {"a section", link(*second), true, page->guid()},
        {"a note", link(*note), true, page->guid()},
        {"a page, clicked in a note", link(*page), false, page->guid()},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        notebook->setLastPage(QString());
        manager.selectPageByGuid(firstPage == test.shownPage ? page->guid() : firstPage);
        window->window()->hide();
        if (test.fromOutside)
            controller.handleLink(test.link);
        else
            host.FollowLink(test.link, false);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->window()->isVisible());
        EXPECT_EQ(window->shownPageGuid(), test.shownPage);
    }
    // The note's window is asked to select the note.
    QList<QVariantMap> selected;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("hfquilo.selectText"), window->notice(),
        [&selected](const platform::Notification &notice) { selected.append(notice.userInfo); });
    controller.handleLink(link(*note));
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].value(QStringLiteral("text_note")).toString(), note->guid());
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(alerts.alerts.empty());
}

// A link from outside opens a notebook that is neither open nor remembered
// only once the user agrees: declined, nothing opens and no panel asks where
// it is; agreed, the notebook folder, then the file the link's locator names.
// A remembered notebook opens unasked.
TEST_F(AppOpenTest, ALinkFromOutsideToAnUnknownNotebookAsksFirst)
{
    launch();
    const QString inFolder = notebookPath(QStringLiteral("Folder"));
    const QString folderGuid = notebookFile(inFolder);
    const QString far = outside + QStringLiteral("/Far.HFquilo3");
    const QString farGuid = notebookFile(far);
    ASSERT_FALSE(folderGuid.isEmpty() || farGuid.isEmpty());
    manager.clearNotebookHistory();
    const QString folderLink = QStringLiteral("hfquilo://%1=Folder").arg(folderGuid);
    const QString farArchive = BWFileLocator(far).archive(false).value_or(QString());
    ASSERT_FALSE(farArchive.isEmpty());
    const QString farLink =
        QStringLiteral("hfquilo://!%1:%2=Far").arg(QString(farArchive).replace(u'\n', u'-'), farGuid);

    const struct {
        const char *title;
        QString link;
        QString guid;
        std::deque<int32_t> answers;  // 1 declines
        bool opens;
    } cases[] = {
        {"declined", farLink, farGuid, {1}, false},
        {"agreed, from the notebook folder", folderLink, folderGuid, {0}, true},
        {"agreed, from the locator", farLink, farGuid, {0}, true},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        alerts.alerts.clear();
        alerts.answers = test.answers;
        QTimer::singleShot(0, [] {
            // No open panel may come up.
            if (QWidget *panel = QApplication::activeModalWidget())
                panel->close();
        });
        controller.handleLink(test.link);
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("Open the notebook \"")));
        EXPECT_EQ(bool(manager.notebookForGuid(test.guid)), test.opens);
    }

    // Remembered now: closed and asked for again, it opens without a question.
    NBNotebook *remembered = manager.notebookForGuid(farGuid);
    ASSERT_TRUE(remembered);
    manager.closeNotebook(remembered, true);
    ASSERT_FALSE(manager.notebookForGuid(farGuid));
    alerts.alerts.clear();
    controller.handleLink(farLink);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_TRUE(manager.notebookForGuid(farGuid));
}

// Started again with nothing to open: a notebook window comes to the front;
// with none showing the return dialog offers what to do, and its choice
// closes it.
TEST_F(AppOpenTest, StartingAgainShowsAWindowOrTheReturnDialog)
{
    launch();
    NBNotebook *scratchpad = manager.scratchpadNotebook();
    ASSERT_TRUE(scratchpad);
    NBWindowController *window = windowOf(*scratchpad);
    ASSERT_TRUE(window);
    QCoreApplication::processEvents();
    window->window()->hide();
    for (QWidget *shown : QApplication::topLevelWidgets())
        shown->hide();

    controller.openArguments({});
    auto *dialog = qobject_cast<NBReturnDialog *>(controller.returnDialog());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Escape only closes it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(controller.returnDialog());
    EXPECT_FALSE(window->window()->isVisible());

    // The arrows choose the scratchpad, Return goes on to OK.
    controller.openArguments({});
    dialog = qobject_cast<NBReturnDialog *>(controller.returnDialog());
    ASSERT_TRUE(dialog);
    // Made active here rather than waited for: under load the offscreen
    // platform can take longer than a wait to expose it. The chooser takes
    // the arrows only with the focus.
    ASSERT_TRUE(dialog->isVisible());
    QApplication::setActiveWindow(dialog);
    dialog->actionOptions()->setFocus();
    ASSERT_TRUE(dialog->actionOptions()->hasFocus());
    QTest::keyClick(dialog->actionOptions(), Qt::Key_Right);
    QTest::keyClick(dialog->actionOptions(), Qt::Key_Right);
    // Return on another choice would open a modal file dialog and wait.
    ASSERT_EQ(dialog->returnOption(), NBReturnDialog::Scratchpad);
    QTest::keyClick(dialog->actionOptions(), Qt::Key_Return);
    EXPECT_FALSE(controller.returnDialog());
    EXPECT_TRUE(window->window()->isVisible());

    controller.openArguments({});
    EXPECT_FALSE(controller.returnDialog());
    EXPECT_TRUE(window->window()->isVisible());
}

// The first session of a notebook: a new section and a new page log
// nothing, and the first undo after typing on the page takes the typing back
// (the note being typed is saved before the step is looked at).
TEST_F(AppOpenTest, InAFirstSessionNewPagesLogNothingAndTheFirstUndoTakesTheTypingBack)
{
    launch();
    const QString path = notebookPath(QStringLiteral("First"));
    const std::shared_ptr<NBNotebook> notebook = manager.createNotebookFile(path, kNotebookTypeUser);
    ASSERT_TRUE(notebook);
    manager.closeNotebook(notebook.get(), false);
    const std::shared_ptr<NBNotebook> opened = openNotebook(path);
    ASSERT_TRUE(opened);
    NBWindowController *window = windowOf(*opened);
    ASSERT_TRUE(window);
    window->window()->show();
    QApplication::setActiveWindow(window->window());
    // Launch made the program's log the one written: this test reads its own.
    const LogCapture logged;
    window->newSection();
    window->newPage(true);
    ManagerTest::runIdle();
    const QString records = logged.records().join(u'\n');
    EXPECT_FALSE(records.contains(QLatin1String("Wrong element type"))) << records.toStdString();

    NBPageView *pageView = window->pageView();
    // A window shown earlier may still take its activation from the window
    // system's queue (late under load): the keys must reach this page.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QApplication::setActiveWindow(window->window());
            pageView->setFocus(Qt::OtherFocusReason);
            return pageView->hasFocus();
        },
        5000));
    pageView->startInsertionPoint(QPointF(200, 300));
    QTest::keyClick(pageView, Qt::Key_A);
    const std::shared_ptr<NBNote> typed = pageView->typingNote();
    ASSERT_TRUE(typed);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bc"));
    ASSERT_EQ(dynamic_cast<NBTextNote &>(*typed).plainTextString(), QStringLiteral("abc"));

    EXPECT_TRUE(UndoEdit(*opened));
    EXPECT_EQ(beeps, 0);
    const auto afterUndo = std::dynamic_pointer_cast<NBTextNote>(opened->elementForGuid(typed->guid(), 0));
    EXPECT_TRUE(!afterUndo || !afterUndo->plainTextString().contains(QLatin1String("abc")));
}

// The save panel in a real window on an X server, typed into with xdotool as
// a person types: the name field takes the name, Return accepts. The test
// command runs it under xvfb-run (QuiloSavePanelUnderXvfb).
class SavePanelUnderXTest : public AppOpenTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as QuiloSavePanelUnderXvfb";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool comes with scripts/install-deps.sh";
        AppOpenTest::SetUp();
    }
    QString xdotool;
};

TEST_F(SavePanelUnderXTest, TheTypedNameAndReturnMakeTheNotebook)
{
    QString typedInto;
    QTimer::singleShot(0, [&] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        ASSERT_TRUE(RunTool(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                      QStringLiteral("X.HFquilo2.HFquilo3")}));
        QTest::qWait(200);
        if (auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            typedInto = name->text();
        ASSERT_TRUE(RunTool(xdotool, {QStringLiteral("key"), QStringLiteral("Return")}));
        // Should Return not accept, the panel is cancelled and the test fails below.
        QTimer::singleShot(5000, panel, &QFileDialog::reject);
    });
    controller.doSavePanelForNew(true, false);
    EXPECT_EQ(typedInto, QStringLiteral("X.HFquilo2.HFquilo3"));
    EXPECT_EQ(QDir(notebookFolder).entryList(QDir::Files), QStringList{QStringLiteral("X.HFquilo3")});
}

// A print request prints each notebook file whole and unscaled: a notebook
// not open is opened for it alone and closed afterwards; other files are
// skipped, and a request that printed nothing has failed.
TEST_F(AppOpenTest, APrintRequestPrintsNotebooksWholeAndClosesWhatItOpened)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo comes with poppler-utils (scripts/install-deps.sh)";
    launch();
    const QString path = notebookPath(QStringLiteral("Printed"));
    ASSERT_FALSE(notebookFile(path).isEmpty());
    const QString text = outside + QStringLiteral("/plain.txt");
    ASSERT_TRUE(WriteTestFile(text, "not a notebook"));
    preferencesController.setPrintScope(kPrintCurrentPage);
    preferencesController.setScaleToFit(true);
    const auto printer = [this](const QString &name) {
        auto made = std::make_unique<QPrinter>(QPrinter::HighResolution);
        made->setOutputFormat(QPrinter::PdfFormat);
        made->setOutputFileName(outside + u'/' + name);
        return made;
    };

    const std::unique_ptr<QPrinter> both = printer(QStringLiteral("both.pdf"));
    EXPECT_EQ(controller.printFiles({text, path}, *both, false), NBWindowController::PrintReply::Printed);
    EXPECT_EQ(preferencesController.printScope(), kPrintNotebook);
    EXPECT_FALSE(preferencesController.scaleToFit());
    EXPECT_FALSE(manager.notebookAlreadyOpenForPath(path, false));
    const std::optional<QByteArray> info = RunTool(pdfinfo, {outside + QStringLiteral("/both.pdf")});
    ASSERT_TRUE(info);
    // Its two sections' pages: the first's title, and the second's note.
    EXPECT_TRUE(info->contains("Pages:           2")) << info->toStdString();

    const std::unique_ptr<QPrinter> none = printer(QStringLiteral("none.pdf"));
    EXPECT_EQ(controller.printFiles({text}, *none, false), NBWindowController::PrintReply::Failed);
    EXPECT_EQ(controller.printFiles({}, *none, false), NBWindowController::PrintReply::Failed);
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/none.pdf")));
}
