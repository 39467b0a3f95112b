#include "LogCapture.h"
#include "ManagerFixture.h"
#include "NotebookFixture.h"
#include "OldNotebookFixture.h"
#include "TestFiles.h"
#include "ZipTools.h"

#include "Core/template.h"
#include "Model/NBContainerElement.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTemplateFiles.h"
#include "Model/NBTemplateStore.h"
#include "Model/NBTitleNote.h"
#include "NotificationCenter.h"
#include "Workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

// Page and notebook templates on disk: saving, finding, applying and
// installing them, with the catalogues read anew from the folders.

namespace NBTemplateStoreTests {

namespace {

class ShownPageWindow : public TestWindow
{
public:
    QString shownPageGuid() const override { return shown; }
    QString shown;
};

class TemplateStoreTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        SetCurrentUserFullName(QStringLiteral("Ann Lee"));
        NBTemplateLists::shared().reset();
        // The program makes the support folder at launch.
        ASSERT_TRUE(QDir().mkpath(SupportFolderPath()));
        InstallPageTemplateGuidFinder();
        // Shared files are shown in their folder: nothing opens here.
        platform::SetDesktopOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        notebook = makeNotebook(notebookPath(QStringLiteral("Work")));
        ASSERT_TRUE(notebook);
        section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
        page = section->pages().front();
        window.shown = page->guid();
        notebook->setWindowController(&window);
    }
    void TearDown() override
    {
        notebook->setWindowController(nullptr);
        NBTemplateLists::shared().reset();
        SetPageTemplateGuidFinder(nullptr);
        platform::SetDesktopOpener(nullptr);
        ManagerTest::TearDown();
    }

    // A line drawn at the point, as a mark to find the note by.
    static std::shared_ptr<NBNote> addDrawing(NBPage &onPage, const QPointF &at)
    {
        std::shared_ptr<NBNote> note = onPage.createNote(QString(), kNoteTypeDrawing);
        auto *drawing = static_cast<NBDrawingNote *>(note.get());
        drawing->setPoint(QPointF(0, 0), 0);
        drawing->setPoint(QPointF(40, 30), 1);
        note->setFrame(QRectF(at, QSizeF(40, 30)));
        return note;
    }
    static QList<QPointF> drawingPlaces(const NBPage &onPage)
    {
        QList<QPointF> places;
        for (const std::shared_ptr<NBNote> &note : onPage.notes())
            if (note->noteType() == kNoteTypeDrawing)
                places.append(note->frame().topLeft());
        return places;
    }
    // A user template named as given from a page with drawings at the points.
    NBTemplate saveTemplate(const QString &name, const QList<QPointF> &drawings, const QString &pageName = {})
    {
        const std::shared_ptr<NBPage> source = section->createPage(QString(), pageName.isEmpty() ? name : pageName, true);
        for (const QPointF &at : drawings)
            addDrawing(*source, at);
        const std::optional<size_t> position = SavePageTemplate(*source->archive(), name, true);
        EXPECT_TRUE(position);
        section->deletePage(source);
        return position ? NBTemplateLists::shared().pageTemplateGroups().front().templates.at(*position) : NBTemplate();
    }
    static QStringList userTemplateNames()
    {
        QStringList names;
        for (const NBTemplate &entry : NBTemplateLists::shared().pageTemplateGroups().front().templates)
            names.append(entry.name());
        return names;
    }
    QString zipped(const QString &name, const QString &member, const QByteArray &bytes)
    {
        const QString folder = folders.home.filePath(QStringLiteral("zips"));
        QDir().mkpath(folder);
        EXPECT_TRUE(WriteTestFile(folder + u'/' + member, bytes));
        const QString archive = folders.home.filePath(name);
        EXPECT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-qj"), archive, folder + u'/' + member}).exitCode, 0);
        QFile::remove(folder + u'/' + member);
        return archive;
    }

    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
    ShownPageWindow window;
    QList<QUrl> opened;
};

} // namespace

// With no template folder the user's group still comes first, named after
// the user, holding only the blank template.
TEST_F(TemplateStoreTest, WithoutTemplatesTheUserGroupHoldsTheBlankTemplate)
{
    const std::vector<NBTemplateGroup> &groups = NBTemplateLists::shared().pageTemplateGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups.front().userTemplates);
    EXPECT_EQ(groups.front().name, QStringLiteral("Ann Lee's Templates"));
    EXPECT_EQ(userTemplateNames(), QStringList{QStringLiteral("(Blank)")});
}

// Saving makes the user's template notebook; the templates are listed in
// name order after the blank one, also when the folders are read again;
// a name taken gets a unique one, while saving without that flag replaces
// the template of that name in any case, in its place, with the new page.
TEST_F(TemplateStoreTest, SavedTemplatesAreListedUniqueOrReplacedInPlace)
{
    const NBTemplate minutes = saveTemplate(QStringLiteral("Minutes"), {{10, 20}});
    saveTemplate(QStringLiteral("Agenda"), {{30, 40}});
    saveTemplate(QStringLiteral("minutes"), {{50, 60}});
    EXPECT_EQ(userTemplateNames(),
              (QStringList{QStringLiteral("(Blank)"), QStringLiteral("Agenda"), QStringLiteral("Minutes"),
                           QStringLiteral("minutes-1")}));
    EXPECT_TRUE(QFileInfo::exists(SupportFolderPath() + QStringLiteral("/Page Templates/Templates.HFquilo3")));

    const std::shared_ptr<NBPage> replacement = section->createPage(QString(), QStringLiteral("Notes"), true);
    addDrawing(*replacement, {70, 80});
    EXPECT_FALSE(SavePageTemplate(*replacement->archive(), QStringLiteral("MINUTES"), false));
    const std::vector<NBTemplate> &listed = NBTemplateLists::shared().pageTemplateGroups().front().templates;
    ASSERT_EQ(listed.size(), 4u);
    NBTemplate replaced = listed[2];
    EXPECT_EQ(replaced.name(), QStringLiteral("MINUTES"));
    EXPECT_NE(replaced.guid(), NBTemplate(minutes).guid());
    EXPECT_EQ(TemplateForGuid(NBTemplate(minutes).guid()), nullptr);

    NBTemplateLists::shared().reset();
    EXPECT_EQ(userTemplateNames(),
              (QStringList{QStringLiteral("(Blank)"), QStringLiteral("Agenda"), QStringLiteral("MINUTES"),
                           QStringLiteral("minutes-1")}));
    NBTemplate reread = NBTemplateLists::shared().pageTemplateGroups().front().templates[2];
    EXPECT_EQ(reread.guid(), replaced.guid());
    // A template known by its name alone finds its page.
    NBTemplate byName(QStringLiteral(" minutes "));
    byName.setDomain(kTemplateDomainUser);
    ASSERT_TRUE(ArchiveFromTemplate(byName));
    EXPECT_EQ(byName.guid(), replaced.guid());
    // So does a stored template path in the user's folder.
    EXPECT_EQ(GuidFromPageTemplatePath(QStringLiteral("~/Agenda.xml")),
              std::optional<QString>(NBTemplateLists::shared().pageTemplateGroups().front().templates[1].guid()));
}

// The page-template folder of an older version is converted once into the
// user's template notebook: one section "Templates" whose pages are the old
// sections' first pages, named after their sections (a name taken made
// unique), each keeping its own name as its template title. The old folder
// stays as it was; one that cannot be converted leaves nothing behind.
TEST_F(TemplateStoreTest, TheOlderPageTemplateFolderIsConvertedOnce)
{
    using namespace oldnotebook;
    const QString old = SupportFolderPath() + QStringLiteral("/Page Templates.zidir_templates");
    const QString converted = SupportFolderPath() + QStringLiteral("/Page Templates/Templates.HFquilo3");
    const auto oldSection = [&](const char *guid, const QString &name, const QString &pages) {
        return WriteTestFile(old + u'/' + QLatin1String(guid) + QStringLiteral(".zidir_section"),
                             Section(QLatin1String(guid), name, QString(), pages).toUtf8());
    };
    const QString note = Note(QStringLiteral("A0000001-0000-4000-8000-000000000001"), QStringLiteral("link"),
                              QStringLiteral("\t\t\t\t\t<data link=\"https://example.org\"/>\n"), 20);
    ASSERT_TRUE(oldSection("5EC00001-0000-4000-8000-000000000001", QStringLiteral("Lined"),
                           Page(QStringLiteral("B0000001-0000-4000-8000-000000000001"), QStringLiteral("Lines"), note)));
    ASSERT_TRUE(oldSection("5EC00002-0000-4000-8000-000000000002", QStringLiteral("Grid"),
                           Page(QStringLiteral("B0000002-0000-4000-8000-000000000002"), QStringLiteral("Squares"),
                                QString()) +
                               Page(QStringLiteral("B0000003-0000-4000-8000-000000000003"), QStringLiteral("Dots"),
                                    QString())));
    ASSERT_TRUE(oldSection("5EC00003-0000-4000-8000-000000000003", QStringLiteral("grid"),
                           Page(QStringLiteral("B0000004-0000-4000-8000-000000000004"), QStringLiteral("Small"),
                                QString())));
    const QStringList oldFiles = QDir(old).entryList(QDir::Files);

    // The old sections are taken from the last: "grid" comes before "Grid".
    EXPECT_EQ(userTemplateNames(), (QStringList{QStringLiteral("(Blank)"), QStringLiteral("grid"),
                                                QStringLiteral("Grid-1"), QStringLiteral("Lined")}));
    NBNotebook *templates = NBTemplateLists::shared().templateNotebook(kTemplateDomainUser);
    ASSERT_TRUE(templates);
    ASSERT_EQ(templates->children().size(), 1u);
    const auto &section = dynamic_cast<NBSection &>(*templates->children().front());
    EXPECT_EQ(section.name(), QStringLiteral("Templates"));
    QStringList titles;
    for (const std::shared_ptr<NBPage> &converted : section.pages())
        titles.append(converted->name() + u'|' + converted->templatePageTitle());
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Grid-1|Squares"), QStringLiteral("Lined|Lines"),
                                   QStringLiteral("grid|Small")}));
    EXPECT_EQ(QDir(QFileInfo(converted).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("Templates.HFquilo3")});
    EXPECT_EQ(QDir(old).entryList(QDir::Files), oldFiles);

    // Read again, the converted notebook is what is read.
    const QDateTime written = QFileInfo(converted).lastModified();
    NBTemplateLists::shared().reset();
    EXPECT_EQ(userTemplateNames().size(), 4);
    EXPECT_EQ(QFileInfo(converted).lastModified(), written);

    NBTemplateLists::shared().reset();
    ASSERT_TRUE(QFile::remove(converted));
    ASSERT_TRUE(WriteTestFile(old + QStringLiteral("/5EC00004-0000-4000-8000-000000000004.zidir_section"),
                              QByteArray("<section>no id</section>")));
    EXPECT_EQ(userTemplateNames(), QStringList{QStringLiteral("(Blank)")});
    EXPECT_EQ(QDir(QFileInfo(converted).absolutePath()).entryList(QDir::Files), QStringList());
}

// A page made from template A, with a drawing of the user's, takes template
// B: A's drawings and title go, the user's stays, B's come in front of it,
// the page's dates stay; taking the template away turns a template title
// into a plain "Untitled" one.
TEST_F(TemplateStoreTest, ApplyingATemplateReplacesOnlyTheFormerTemplatesZidir)
{
    NBTemplate a = saveTemplate(QStringLiteral("A"), {{10, 10}, {20, 20}}, QStringLiteral("Plan A"));
    NBTemplate b = saveTemplate(QStringLiteral("B"), {{300, 300}}, QStringLiteral("Plan B"));
    const int64_t index = section->makeNewPageFromTemplate(a);
    ASSERT_GE(index, 0);
    const auto made = std::dynamic_pointer_cast<NBPage>(section->children().at(size_t(index)));
    EXPECT_EQ(made->name(), QStringLiteral("Plan A"));
    EXPECT_EQ(drawingPlaces(*made), (QList<QPointF>{{10, 10}, {20, 20}}));
    addDrawing(*made, {150, 150});
    made->setCreationTime(1000);
    made->setPageTime(2000);

    ASSERT_TRUE(made->applyTemplate(&b));
    EXPECT_EQ(drawingPlaces(*made), (QList<QPointF>{{150, 150}, {300, 300}}));
    EXPECT_EQ(made->name(), QStringLiteral("Plan B"));
    EXPECT_EQ(made->creationTime(), 1000u);
    EXPECT_EQ(made->pageTime(), 2000u);

    std::shared_ptr<NBNote> title = made->createNote(QString(), kNoteTypeTitle);
    title->setFromTemplate(true);
    made->setZoomValue(1.5);
    ASSERT_TRUE(made->applyTemplate(nullptr));
    EXPECT_EQ(drawingPlaces(*made), QList<QPointF>{QPointF(150, 150)});
    ASSERT_TRUE(made->titleNote());
    EXPECT_FALSE(made->titleNote()->fromTemplate());
    EXPECT_EQ(made->name(), QStringLiteral("Untitled"));
    EXPECT_EQ(made->zoomValue(), 1.5);

    // A template whose page is gone changes nothing.
    NBTemplate gone(QStringLiteral("Gone"));
    gone.setGuid(QStringLiteral("0A1E0000-0000-4000-8000-00000000DEAD"));
    gone.setDomain(kTemplateDomainUser);
    EXPECT_FALSE(made->applyTemplate(&gone));
    EXPECT_EQ(section->makeNewPageFromTemplate(gone), -1);
    EXPECT_EQ(drawingPlaces(*made), QList<QPointF>{QPointF(150, 150)});
}

// Ten recent templates at most: an eleventh drops the oldest, one listed
// already becomes the newest; a template without GUID is ignored.
TEST_F(TemplateStoreTest, RecentTemplatesKeepTheTenNewest)
{
    NBTemplateLists &lists = NBTemplateLists::shared();
    const auto recentGuids = [&] {
        QStringList guids;
        for (const NBTemplate &entry : lists.recentTemplates())
            guids.append(NBTemplate(entry).guid());
        return guids;
    };
    QStringList expected;
    for (int index = 0; index < 11; ++index) {
        NBTemplate entry(QStringLiteral("T%1").arg(index));
        entry.setGuid(QStringLiteral("GUID-%1").arg(index));
        lists.noteRecentTemplate(entry);
        expected.append(entry.guid());
    }
    expected.removeFirst();
    EXPECT_EQ(recentGuids(), expected);
    NBTemplate again(QStringLiteral("T3"));
    again.setGuid(QStringLiteral("GUID-3"));
    lists.noteRecentTemplate(again);
    lists.noteRecentTemplate(NBTemplate(QStringLiteral("No GUID")));
    expected.removeAll(QStringLiteral("GUID-3"));
    expected.append(QStringLiteral("GUID-3"));
    EXPECT_EQ(recentGuids(), expected);
}

// Notebook templates are recorded in name order, once per name and path;
// a replacing save that fails leaves the old template whole.
TEST_F(TemplateStoreTest, NotebookTemplatesAreRecordedOnceAndReplacedOnlyWhole)
{
    NBTemplateLists::shared().setNotebookTemplates({});
    EXPECT_EQ(RecordNotebookTemplate(QStringLiteral("Trips"), QStringLiteral("/t/Trips.HFquilo3")), 1);
    EXPECT_EQ(RecordNotebookTemplate(QStringLiteral("budget"), QStringLiteral("/t/budget.HFquilo3")), 1);
    EXPECT_EQ(RecordNotebookTemplate(QStringLiteral("TRIPS"), QStringLiteral("/t/Trips.HFquilo3")), 0);
    QStringList names;
    for (const NBTemplate &entry : NBTemplateLists::shared().notebookTemplates())
        names.append(entry.name());
    EXPECT_EQ(names, (QStringList{QStringLiteral("budget"), QStringLiteral("Trips")}));

    const QString path = SupportFolderPath() + QStringLiteral("/Work.HFquilo3");
    ASSERT_TRUE(SaveNotebookTemplate(*notebook, path));
    EXPECT_FALSE(notebook->suppressCoverPage());
    const std::optional<QByteArray> saved = ReadTestFile(path);
    ASSERT_TRUE(saved && !saved->isEmpty());
    // A notebook with no file of its own cannot be saved: the old one stays.
    const auto unsaved = std::make_shared<NBNotebook>();
    EXPECT_FALSE(SaveNotebookTemplate(*unsaved, path));
    EXPECT_EQ(ReadTestFile(path), saved);
    EXPECT_EQ(QDir(SupportFolderPath()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Work.HFquilo3")});

    NBTemplateLists::shared().reset();
    bool listed = false;
    for (const NBTemplate &entry : NBTemplateLists::shared().notebookTemplates())
        listed = listed || (entry.name() == QStringLiteral("Work") && entry.domain() == kTemplateDomainUser);
    EXPECT_TRUE(listed);
}

// Installing files made with Info-ZIP's zip, one table row per case: what
// the user is told, and what is installed.
TEST_F(TemplateStoreTest, InstallingTemplatesAndArchives)
{
    saveTemplate(QStringLiteral("Minutes"), {{10, 10}});
    const std::shared_ptr<NBPage> source = section->createPage(QString(), QStringLiteral("Source"), true);
    addDrawing(*source, {5, 5});
    const QByteArray pageArchive = source->archive()->toUtf8();
    const QString goodTemplate = zipped(QStringLiteral("Minutes.page_template"), QStringLiteral("Minutes.xml"), pageArchive);
    const QString corrupt = folders.home.filePath(QStringLiteral("Broken.page_template"));
    ASSERT_TRUE(WriteTestFile(corrupt, QByteArray("PK\x03\x04 not a zip at all")));
    const QString pageZidir = zipped(QStringLiteral("Page.zidir_archive"), QStringLiteral("Page.zidir_archive"), pageArchive);
    const QString sectionZidir = zipped(QStringLiteral("Part.zidir_archive"), QStringLiteral("Part.zidir_archive"),
                                        section->archive()->toUtf8());

    struct Case {
        const char *what;
        QStringList files;
        int32_t notebookType;
        QStringList messages;
        QString detail;
    };
    const QString failed = QStringLiteral("Template or archive installation failed.");
    const QString installed = QStringLiteral("Templates and/or archives were installed.");
    const Case cases[] = {
        {"a page template whose name is taken", {goodTemplate}, kNotebookTypeUser, {installed},
         QStringLiteral("1 page template\n")},
        {"a section archive in the scratchpad", {sectionZidir}, kNotebookTypeScratchpad, {failed},
         QStringLiteral("The file \"Part\" could not be installed because you can't add sections to the Scratchpad.")},
        {"three files, the second corrupt", {pageZidir, corrupt, goodTemplate}, kNotebookTypeUser, {failed, installed},
         QStringLiteral("1 page archive\n")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        alerts.alerts.clear();
        notebook->setNotebookType(test.notebookType);
        const CurrentNotebookShell shell(manager, notebook.get());
        InstallTemplatesAndArchives(test.files);
        QStringList messages;
        for (const AlertRecorder::Alert &alert : alerts.alerts)
            messages.append(alert.message);
        EXPECT_EQ(messages, test.messages);
        ASSERT_FALSE(alerts.alerts.empty());
        EXPECT_EQ(alerts.alerts.back().moreInfo, test.detail);
    }
    notebook->setNotebookType(kNotebookTypeUser);
    EXPECT_TRUE(userTemplateNames().contains(QStringLiteral("Minutes-1")));
    EXPECT_FALSE(userTemplateNames().contains(QStringLiteral("Minutes-2")));
}

// A zip naming a member outside its folder writes nothing there.
TEST_F(TemplateStoreTest, AZipReachingOutsideItsFolderInstallsNothing)
{
    const QString archive = folders.home.filePath(QStringLiteral("Evil.page_template"));
    const ToolRun made = RunPython(QStringLiteral("data = b'<x/>'\n"
                                                  "raw_zip(sys.argv[1], [{'name': b'../x.xml', 'data': data, "
                                                  "'method': 0, 'crc': zlib.crc32(data), 'size': len(data)}])\n"),
                                   {archive});
    ASSERT_EQ(made.exitCode, 0) << made.output.constData();
    const CurrentNotebookShell shell(manager, notebook.get());
    InstallTemplatesAndArchives({archive});
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts.front().moreInfo,
              QStringLiteral("The file \"Evil\" could not be installed because I could not unpack the archive or "
                             "template."));
    QDirIterator outside(QDir::tempPath(), {QStringLiteral("x.xml")}, QDir::Files);
    EXPECT_FALSE(outside.hasNext());
    EXPECT_FALSE(QFileInfo::exists(folders.home.filePath(QStringLiteral("x.xml"))));
}

// A page shared as a template is one zip holding one XML archive; installed
// under a fresh home it gives a template page with the same zidir.
TEST_F(TemplateStoreTest, ASharedPageTemplateInstallsAsTheSamePage)
{
    addDrawing(*page, {12, 34});
    addDrawing(*page, {56, 78});
    const QString folder = folders.home.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(ShareTemplate(*notebook, folder, QStringLiteral("Plan"), true));
    const QString file = folder + QStringLiteral("/Plan.page_template");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(opened.size(), 1);
    const ToolRun listing = RunToolMerged(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file});
    const QStringList members = QString::fromUtf8(listing.output).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(members.size(), 1);
    EXPECT_TRUE(members.front().endsWith(QStringLiteral(".xml")));

    const CurrentNotebookShell shell(manager, notebook.get());
    InstallTemplatesAndArchives({file});
    NBTemplate *installed = nullptr;
    for (NBTemplate &entry : NBTemplateLists::shared().pageTemplateGroups().front().templates)
        if (entry.name() == QStringLiteral("Plan"))
            installed = &entry;
    ASSERT_TRUE(installed);
    NBNotebook *templates = NBTemplateLists::shared().templateNotebook(kTemplateDomainUser);
    const auto templatePage = std::dynamic_pointer_cast<NBPage>(templates->elementForGuid(installed->guid(), kElementPage));
    ASSERT_TRUE(templatePage);
    EXPECT_EQ(drawingPlaces(*templatePage), drawingPlaces(*page));
    EXPECT_EQ(templatePage->size(), page->size());
}

} // namespace NBTemplateStoreTests
