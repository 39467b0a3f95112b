/*
 * Tests the helpers that decide where a notebook lives and what travels with it when it is saved
 * or unpacked. Path tests are table-driven or point the XDG variables and TMPDIR at a temporary
 * folder, so lookups run against folders the test fills itself. Save tests pass a SaveInfo through
 * SetupSaveInfo, StoreAndRemapGuid and RegisterFileRefForSave; its optional maps switch behaviour
 * on merely by being present. The zip test builds real archives with outside tools and then looks
 * at both the returned path and what was left on disk.
 */
#include "BWXmlDecoder.h"
#include "Core/fileSupport.h"
#include "LogCapture.h"
#include "ModelTestElements.h"
#include "ScopedEnvironment.h"
#include "ZipTools.h"
#include "bwCalendar.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(NotebookPaths, NotebookExtensionsAreRecognisedAndReplaced)
{
    const struct {
        const char *path;
        bool notebook;
        const char *extension;  // asked of FixNotebookPathExtension
        // With an empty extension the path is only stripped, and no trailing dot is left behind.
        const char *fixed;
    } cases[] = {
        {"/n/Work.HFquilo2.zip", true, "HFquilo3", "/n/Work.HFquilo3"},
        {"/n/Work.HFquilo.zip", true, "", "/n/Work"},
        {"/n/Work.hfQUILO3", true, "HFquilo3", "/n/Work.HFquilo3"},
        {"/n/Work.zip", false, "HFquilo3", "/n/Work.HFquilo3"},
        {"/n/Work", false, "HFquilo3", "/n/Work.HFquilo3"},
        {"/n/Work.zip.HFquilo3", true, "", "/n/Work"},
        {"/n/Work.HFquilo3.zip.zip", false, "", "/n/Work"},
        {"/n/Work.v2.HFquilo3", true, "HFquilo3", "/n/Work.v2.HFquilo3"},
        {"/n/Work.txt", false, "", "/n/Work.txt"},
        {"/n/.HFquilo3", false, "HFquilo3", "/n/.HFquilo3.HFquilo3"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.path);
        const QString path = QString::fromLatin1(test.path);
        EXPECT_EQ(IsNotebookPath(path), test.notebook);
        EXPECT_EQ(FixNotebookPathExtension(path, QString::fromLatin1(test.extension)), QString::fromLatin1(test.fixed));
    }
}

TEST(NotebookPaths, FoldersLieUnderTheUsersFolders)
{
    QTemporaryDir home;
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", home.path() + QStringLiteral("/data"));
    environment.set("XDG_CACHE_HOME", home.path() + QStringLiteral("/cache"));
    // The user's template domain is the bare data folder; only SupportFolderPath adds the
    // application's own subfolders.
    EXPECT_EQ(PathToSupportFolder(kTemplateDomainUser), home.path() + QStringLiteral("/data"));
    EXPECT_EQ(SupportFolderPath(), home.path() + QStringLiteral("/data/Harrowfen/Quilo"));
    EXPECT_TRUE(PathToSupportFolder(kTemplateDomainBuiltIn)->endsWith(QStringLiteral("/share/quilo/Templates")));
    EXPECT_EQ(PathToCacheFolder(), home.path() + QStringLiteral("/cache/Harrowfen/Quilo"));
    // Nothing in the test creates this folder, so finding it shows that PathToCacheFolder makes it
    // as well as naming it.
    EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/cache/Harrowfen/Quilo")).isDir());

    // The capture has to exist before the next call, because the assertion is logged while that
    // call runs.
    LogCapture log;
    EXPECT_FALSE(PathToSupportFolder(kTemplateDomainBuiltInThenUser));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Unknown domain")));
}

// Resources are found beside the program first, then in "quilo" of the data
// folders in their order; only paths inside those folders count as the
// application's own.
TEST(NotebookPaths, ResourcesAreFoundBesideTheProgramThenInTheDataFolders)
{
    QTemporaryDir root;
    ScopedEnvironment environment;
    const QString home = root.filePath(QStringLiteral("home")), first = root.filePath(QStringLiteral("first")),
                  second = root.filePath(QStringLiteral("second"));
    environment.set("XDG_DATA_HOME", home);
    environment.set("XDG_DATA_DIRS", first + u':' + second);
    // None of these three data folders exists yet, so the list is built from the variables without
    // checking the disk. The data home comes before the entries of XDG_DATA_DIRS, which keep their
    // order.
    EXPECT_EQ(AppResourceFolders(), QStringList({PathToAppResources(), home + QStringLiteral("/quilo"),
                                                 first + QStringLiteral("/quilo"), second + QStringLiteral("/quilo")}));

    // Parent folders are made first, since opening a QFile for writing does not create them. The
    // file is closed when the lambda returns, so the lookup that follows sees it complete.
    const auto put = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    EXPECT_FALSE(PathForAppResource(QStringLiteral("Guide.txt")));
    // The lower-ranked folder is filled first. The copy then put in the higher-ranked one must
    // take over, which would not show the other way round.
    ASSERT_TRUE(put(second + QStringLiteral("/quilo/Guide.txt")));
    EXPECT_EQ(PathForAppResource(QStringLiteral("Guide.txt")), second + QStringLiteral("/quilo/Guide.txt"));
    ASSERT_TRUE(put(first + QStringLiteral("/quilo/Guide.txt")));
    EXPECT_EQ(PathForAppResource(QStringLiteral("Guide.txt")), first + QStringLiteral("/quilo/Guide.txt"));
    // A folder is no resource file.
    QDir().mkpath(home + QStringLiteral("/quilo/Guide.txt"));
    // The home folder ranks above the first data folder, so a lookup that tested only for
    // existence would now return the directory.
    EXPECT_EQ(PathForAppResource(QStringLiteral("Guide.txt")), first + QStringLiteral("/quilo/Guide.txt"));

    EXPECT_TRUE(IsAppResourcePath(second + QStringLiteral("/quilo/Guide.txt")));
    EXPECT_TRUE(IsAppResourcePath(PathToAppResources() + QStringLiteral("/Templates/T.HFquilo3")));
    // A plain string prefix test would accept quilo2 as lying inside quilo; the comparison has to
    // end at a path separator.
    EXPECT_FALSE(IsAppResourcePath(second + QStringLiteral("/quilo2/Guide.txt")));
    // The resource folder itself does not count, only what lies below it.
    EXPECT_FALSE(IsAppResourcePath(second + QStringLiteral("/quilo")));
    EXPECT_FALSE(IsAppResourcePath(root.filePath(QStringLiteral("Guide.txt"))));
}

TEST(SaveInfo, GuidsAreRemappedOnceEach)
{
    // A missing map means no remapping at all: the GUID comes back unchanged and the call must not
    // create the map.
    SaveInfo plain;
    EXPECT_EQ(StoreAndRemapGuid(plain, QStringLiteral("A")), QStringLiteral("A"));
    EXPECT_FALSE(plain.guidMap.has_value());

    // Without new GUIDs every GUID maps to itself, and is recorded.
    SaveInfo recording;
    // An empty map differs from a missing one: engaging the optional is what turns recording on.
    recording.guidMap.emplace();
    EXPECT_EQ(StoreAndRemapGuid(recording, QStringLiteral("A")), QStringLiteral("A"));
    EXPECT_EQ(StoreAndRemapGuid(recording, QStringLiteral("B")), QStringLiteral("B"));
    EXPECT_EQ(*recording.guidMap, (GuidMap{{"A", "A"}, {"B", "B"}}));

    // With new GUIDs: fresh and distinct ones, the same one for each repeat,
    // and entries made beforehand (old notebook -> new) kept.
    SaveInfo fresh;
    fresh.newGuids = true;
    fresh.guidMap = GuidMap{{"notebook", "renamed"}};
    const QString a = StoreAndRemapGuid(fresh, QStringLiteral("A"));
    const QString b = StoreAndRemapGuid(fresh, QStringLiteral("B"));
    EXPECT_NE(a, QStringLiteral("A"));
    // 32 hexadecimal digits and 4 hyphens make 36 characters, so the GUID is written without
    // braces.
    EXPECT_EQ(a.size(), 36);
    EXPECT_NE(a, b);
    // Every reference to an element within one save must get the same replacement, otherwise links
    // between the saved records would break.
    EXPECT_EQ(StoreAndRemapGuid(fresh, QStringLiteral("A")), a);
    EXPECT_EQ(StoreAndRemapGuid(fresh, QStringLiteral("notebook")), QStringLiteral("renamed"));
    // The entries are notebook, A and B; asking again for A and for the prepared entry added
    // nothing.
    EXPECT_EQ(fresh.guidMap->size(), 3);
}

TEST(SaveInfo, TheCommonSetUpAndElementSavesCarryTheTemplateMap)
{
    TestNotebook notebook;
    notebook.map = GuidMap{{"template image", "stored image"}};
    const struct {
        int32_t mode;
        bool remap;
        bool templateMap;
    } cases[] = {{kSaveModeElement, false, true}, {kSaveModePageArchive, true, false}, {kSaveModeUndo, false, false}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.mode);
        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, &notebook, test.mode, test.remap);
        EXPECT_EQ(saveInfo.notebook, &notebook);
        EXPECT_EQ(saveInfo.mode, test.mode);
        EXPECT_EQ(saveInfo.notebookGuid, notebook.guid());
        EXPECT_TRUE(saveInfo.files.empty());
        // With remapping the map must be present but empty, without it absent, because
        // StoreAndRemapGuid treats the two differently.
        EXPECT_EQ(saveInfo.guidMap, test.remap ? std::optional<GuidMap>(GuidMap()) : std::nullopt);
        EXPECT_EQ(saveInfo.templateMap, test.templateMap ? std::optional<GuidMap>(notebook.map) : std::nullopt);
    }
}

TEST(SaveInfo, OnlyOutsideFilesWithLocatorsAreCollectedOnce)
{
    // The three references differ in one respect each: this one has kind 1 and a locator, the next
    // lacks the locator, and the third has a locator but kind 2. Only the first combination may be
    // collected.
    auto outside = std::make_shared<TestFileRef>(QStringLiteral("o"), 1, QByteArray(), QString());
    outside->locator = true;
    auto lost = std::make_shared<TestFileRef>(QStringLiteral("l"), 1, QByteArray(), QString());
    auto stored = std::make_shared<TestFileRef>(QStringLiteral("s"), 2, QByteArray(), QString());
    stored->locator = true;
    auto note = std::make_shared<NBElement>();

    SaveInfo saveInfo;
    // The list also holds an element that is no file reference, a null pointer and the first
    // reference again; all three must pass without adding an entry.
    for (const std::shared_ptr<NBElement> &element :
         std::vector<std::shared_ptr<NBElement>>{outside, lost, stored, note, nullptr, outside})
        RegisterFileRefForSave(element, saveInfo);
    ASSERT_EQ(saveInfo.files.size(), 1u);
    EXPECT_EQ(saveInfo.files.front(), outside);

    // In undo form even a reference that qualified above is left out.
    SaveInfo undo;
    undo.undoForm = true;
    RegisterFileRefForSave(outside, undo);
    EXPECT_TRUE(undo.files.empty());
}

TEST(NoteTypeFromNode, NamesTheNoteTypeOfTheFirstElementOnly)
{
    // Type 0 stands for every failure: an unknown or empty name, wrong case, no child at all, or a
    // type element that is not the first child, as in the row with frame before it.
    const struct {
        const char *record;
        int32_t type;
    } cases[] = {
        {"<note><type>audio</type></note>", 1},  {"<note><type>text</type></note>", 8},
        {"<note><type>web</type></note>", 11},   {"<note><type>Text</type></note>", 0},
        {"<note><type></type></note>", 0},       {"<note><frame>1</frame><type>text</type></note>", 0},
        {"<note><type>sketch</type></note>", 0}, {"<note></note>", 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.record);
        const std::unique_ptr<BWXmlDecoder> decoder =
            BWXmlDecoder::create(QStringLiteral("<?xml version=\"1.0\"?>\n") + QString::fromLatin1(test.record));
        ASSERT_TRUE(decoder);
        // NoteTypeFromNode reads from the decoder's current position, so the decoder must first be
        // moved onto the note tag.
        ASSERT_TRUE(decoder->getNextTag());
        EXPECT_EQ(NoteTypeFromNode(*decoder), test.type);
    }
}

// A zipped notebook from outside, alone or in a folder: the notebook is
// moved into the notebook folder under a free name; entries that climb out
// stay in their folder.
TEST(UnzipUnknownFile, TakesTheNotebookOutOfAZip)
{
    EnsureCalendar();
    QTemporaryDir folder;
    ScopedEnvironment environment;
    // TMPDIR is set one level deeper, to inside, so that anything escaping upwards still lands in
    // a folder the test can examine.
    const QString temporary = folder.path() + QStringLiteral("/tmp");
    const QString notebooks = folder.path() + QStringLiteral("/Notebooks");
    ASSERT_TRUE(QDir().mkpath(temporary + QStringLiteral("/inside")) && QDir().mkpath(notebooks));
    environment.set("TMPDIR", temporary + QStringLiteral("/inside"));
    SetNotebookFolderPath(notebooks);

    const QString source = folder.path() + QStringLiteral("/source");
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/Shared")));
    // The hidden file and the one without an extension lie beside the notebook to show that
    // neither is mistaken for it.
    ASSERT_TRUE(WriteWholeFile(source + QStringLiteral("/Shared/.x"), "hidden"));
    ASSERT_TRUE(WriteWholeFile(source + QStringLiteral("/Shared/A.HFquilo3"), "notebook"));
    ASSERT_TRUE(WriteWholeFile(source + QStringLiteral("/Shared/readme"), "no extension"));
    ASSERT_TRUE(WriteWholeFile(source + QStringLiteral("/Plain.txt"), "plain"));
    ASSERT_TRUE(WriteWholeFile(source + QStringLiteral("/Alone.HFquilo3"), "alone"));
    const QString alone = folder.path() + QStringLiteral("/alone.zip");
    ASSERT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-q"), alone, QStringLiteral("Alone.HFquilo3")}, source).exitCode, 0);
    const QString zipped = folder.path() + QStringLiteral("/shared.zip");
    const QString single = folder.path() + QStringLiteral("/single.zip");
    ASSERT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-qr"), zipped, QStringLiteral("Shared")}, source).exitCode, 0);
    ASSERT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-q"), single, QStringLiteral("Plain.txt")}, source).exitCode, 0);

    EXPECT_EQ(UnzipUnknownFile(zipped), notebooks + QStringLiteral("/A.HFquilo3"));
    // The first call already took the name A.HFquilo3, so the second copy gets the suffix -1 and
    // the existing notebook is not overwritten.
    EXPECT_EQ(UnzipUnknownFile(zipped), notebooks + QStringLiteral("/A-1.HFquilo3"));
    EXPECT_EQ(ReadWholeFile(notebooks + QStringLiteral("/A-1.HFquilo3")), QByteArray("notebook"));
    // A notebook zipped alone is kept with the notebooks too.
    EXPECT_EQ(UnzipUnknownFile(alone), notebooks + QStringLiteral("/Alone.HFquilo3"));
    // An archive without a notebook yields its file directly in the temporary folder, not in the
    // notebook folder.
    const std::optional<QString> plain = UnzipUnknownFile(single);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(QFileInfo(*plain).path(), temporary + QStringLiteral("/inside"));
    EXPECT_EQ(ReadWholeFile(*plain), QByteArray("plain"));

    const QString evil = folder.path() + QStringLiteral("/evil.zip");
    // Python's zipfile stores the name ../evil as given. The second entry is a proper notebook, so
    // the refusal below shows that one bad entry rejects the whole archive.
    ASSERT_EQ(RunPython(QStringLiteral("z = zipfile.ZipFile(sys.argv[1], 'w'); z.writestr('../evil', 'x'); "
                                       "z.writestr('A.HFquilo3', 'n'); z.close()"),
                        {evil})
                  .exitCode,
              0);
    EXPECT_FALSE(UnzipUnknownFile(evil));
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"inside"});
    // The walk covers hidden entries and all subfolders, and compares only the last path
    // component, so evil.zip itself does not match.
    QDirIterator walk(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext())
        EXPECT_NE(walk.next().section(QLatin1Char('/'), -1), QStringLiteral("evil"));
    // The notebook folder is set outside this test's own objects, so it is cleared here before the
    // temporary folder disappears.
    SetNotebookFolderPath(QString());
}
