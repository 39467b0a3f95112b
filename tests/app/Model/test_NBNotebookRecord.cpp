/*
 * Tests the XML record of a notebook: writing it in each save form, reading it back, and reading
 * records that are damaged, too new or meant for another notebook. The fixture fills a notebook,
 * writes it through an encoder steered by a SaveInfo, and loads the text into a new notebook. A
 * notebook's record only lists its sections by GUID, so each section's own record must be in the
 * test storage before the notebook's is read. The captured log is part of what is checked, and
 * tests that compare it clear it between cases.
 */
#include "LogCapture.h"
#include "NotebookFixture.h"

#include <gtest/gtest.h>

namespace NBNotebookRecordTests {

namespace {

const QString kNotebookGuid = QStringLiteral("1A2B3C4D-5E6F-4A0B-8C1D-2E3F4A5B6C7D");
// The sections are later added in the order C, A, B, which is sorted neither by GUID nor by name,
// so a reader that sorted them would be caught.
const QString kSectionA = QStringLiteral("1A2B3C4D-5E6F-4A0B-8C1D-00000000000A");
const QString kSectionB = QStringLiteral("1A2B3C4D-5E6F-4A0B-8C1D-00000000000B");
const QString kSectionC = QStringLiteral("1A2B3C4D-5E6F-4A0B-8C1D-00000000000C");

class NotebookRecordTest : public ::testing::Test
{
protected:
    // A notebook with something in every child of its record, its sections
    // in the order C, A, B.
    std::shared_ptr<NBNotebook> filledNotebook()
    {
        auto notebook = std::make_shared<NBNotebook>(kNotebookGuid);
        // The ampersand here and the angle brackets in the hint are markup characters in XML, so
        // they survive only if they are escaped on writing and restored on reading.
        notebook->setNotebookPath(QStringLiteral("/notebooks/Tom & Jerry.HFquilo3"));
        notebook->setSuppressCoverPage(true);
        notebook->setPassword(hash);
        notebook->setPasswordHint(QStringLiteral("the usual <one>"));
        notebook->setRemarks(QStringLiteral("Remarks\nover two lines"));
        notebook->setUserLocked(true);
        notebook->setLastSyncTime(1700000100);
        notebook->setLastElementSaveTime(1700000200);
        notebook->setLastBackupTime(1700000300);
        notebook->setLastPage(QStringLiteral("1A2B3C4D-5E6F-4A0B-8C1D-0000000000FF"));
        notebook->templateMap().insert(QStringLiteral("T1"), QStringLiteral("F1"));
        // The doubled word is deliberate: the dictionary has to come back with it once, in its
        // first place.
        notebook->setLocalDictionary({QStringLiteral("zidir"), QStringLiteral("zidir"), QStringLiteral("quilo")});
        window.visible = true;
        window.zoomed = true;
        window.rect = QRectF(10.5, 20, 800, 600);
        // A fraction that shows how the width is stored: it comes back as 212, cut off and not
        // rounded to 213.
        window.navWidth = 212.7;
        window.workbench = 3;
        notebook->setWindowController(&window);
        for (const auto &[guid, name] : {std::pair{kSectionC, "Cats"}, {kSectionA, "Apes"}, {kSectionB, "Bats"}}) {
            AddSection(*notebook, guid, QString::fromLatin1(name));
            // Each section's record is stored under its own GUID with the notebook's hash, ready
            // for the reader to fetch when it meets that GUID in the notebook's record.
            storage.records.insert(guid, SectionRecord(QString::fromLatin1(name), hash));
        }
        return notebook;
    }

    // A failed write marks the test as failed but does not stop it; the caller still gets whatever
    // the encoder holds.
    QString write(NBNotebook &notebook, SaveInfo &saveInfo)
    {
        BWXmlEncoder encoder;
        const std::optional<QString> written = notebook.saveToXml(encoder, saveInfo);
        EXPECT_TRUE(written.has_value());
        return encoder.xml();
    }

    // The notebook comes back whether or not the load worked, and the outcome is left in loaded,
    // so callers check that before relying on the contents. The GUID has to match the id in the
    // record, or the load is refused.
    std::shared_ptr<NBNotebook> read(const QString &record, const QString &guid = kNotebookGuid,
                                     int32_t type = kNotebookTypeUser)
    {
        auto notebook = std::make_shared<NBNotebook>(guid);
        // Set before loading because the type affects what is taken from the record, as the hidden
        // window shows.
        notebook->setNotebookType(type);
        notebook->setStorage(&storage);
        loaded = LoadNotebookRecord(*notebook, record);
        return notebook;
    }

    static QStringList childGuids(const NBElement &element)
    {
        QStringList guids;
        for (const auto &child : element.children())
            guids.append(child->guid());
        return guids;
    }

    // Worked out once per test, so that the notebook, the section records and the comparisons all
    // use the same value.
    const QString hash = HashPassword(QStringLiteral("secret")).value();
    TestStorage storage;
    // No test hands this reader to the loading code, yet it records the passwords the sections are
    // read with, so it takes effect simply by existing in the fixture.
    TestSectionReader sections;
    TestWindow window;
    LogCapture log;
    bool loaded = false;
};

} // namespace

// Element saves, full saves and Save As write the same record; each reads
// back with every field and the sections in their order.
TEST_F(NotebookRecordTest, RoundTripInEverySaveForm)
{
    const struct {
        const char *title;
        int32_t mode;
    } forms[] = {{"element save", kSaveModeElement}, {"full save", kSaveModeFull}, {"Save As", kSaveModeSaveAs}};
    for (const auto &form : forms) {
        SCOPED_TRACE(form.title);
        const auto original = filledNotebook();
        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, original.get(), form.mode, form.mode != kSaveModeElement);
        saveInfo.storeForm = true;
        // Save As gives the notebook a new GUID, and the reader must then be built with that one,
        // since a record with a different id is refused.
        QString readGuid = kNotebookGuid;
        if (form.mode == kSaveModeFull)
            saveInfo.templateMap = original->templateMap();
        if (form.mode == kSaveModeSaveAs) {
            saveInfo.newGuids = true;
            saveInfo.notebookGuid = readGuid = QStringLiteral("9F8E7D6C-5B4A-4392-8170-6F5E4D3C2B1A");
            // The notebook's old and new GUIDs go into the same map as those of its sections, so
            // one lookup serves for both.
            saveInfo.guidMap->insert(kNotebookGuid, readGuid);
            saveInfo.templateMap = original->templateMap();
            // The sections are saved under their new GUIDs too.
            for (const QString &guid : {kSectionA, kSectionB, kSectionC})
                storage.records.insert(StoreAndRemapGuid(saveInfo, guid), storage.records.value(guid));
        }
        const QString record = write(*original, saveInfo);
        // The SaveInfo carries the hash as it is, while the record may hold it only in enciphered
        // form.
        EXPECT_EQ(saveInfo.password, hash);
        EXPECT_FALSE(record.contains(hash)) << "the hash is stored enciphered";
        EXPECT_FALSE(record.contains(QStringLiteral("Cats"))) << "no section record is nested";

        const auto copy = read(record, readGuid);
        ASSERT_TRUE(loaded) << log.records().join(u'\n').toStdString();
        EXPECT_EQ(copy->name(), QStringLiteral("Tom & Jerry"));
        EXPECT_EQ(copy->password(), hash);
        EXPECT_EQ(copy->passwordHint(), QStringLiteral("the usual <one>"));
        // Reading restores the password but does not count as entering it, so the copy starts out
        // not unlocked.
        EXPECT_FALSE(copy->passwordUnlocked());
        EXPECT_EQ(copy->remarks(), QStringLiteral("Remarks\nover two lines"));
        EXPECT_TRUE(copy->userLocked());
        EXPECT_TRUE(copy->suppressCoverPage());
        EXPECT_EQ(copy->lastSyncTime(), 1700000100u);
        EXPECT_EQ(copy->modificationTime(), original->modificationTime());
        EXPECT_EQ(copy->lastElementSaveTime(), 1700000200u);
        EXPECT_EQ(copy->lastBackupTime(), 1700000300u);
        // The filled notebook is never given a modifier, so the name that comes back is that of
        // the current user.
        EXPECT_EQ(copy->modifier(), CurrentUserFullName());
        EXPECT_EQ(copy->lastPage(), original->lastPage());
        EXPECT_EQ(copy->windowFrame(), QRectF(10.5, 20, 800, 600));
        EXPECT_TRUE(copy->zoomed());
        EXPECT_EQ(copy->navigatorWidth(), 212);
        EXPECT_EQ(copy->workbenchFunction(), 3);
        EXPECT_EQ(copy->localDictionary(), (QStringList{QStringLiteral("zidir"), QStringLiteral("quilo")}));
        EXPECT_EQ(copy->templateMap(), original->templateMap());
        // The sections come back in their order, named, deciphered with the notebook's hash.
        QStringList names;
        for (const auto &section : copy->children()) {
            names.append(std::static_pointer_cast<NBContainerElement>(section)->name());
            EXPECT_EQ(section->parent(), copy);
            // Besides being in the list of children, each section must be found through the
            // notebook's lookup by GUID, and the lookup must give the same object.
            EXPECT_EQ(copy->elementForGuid(section->guid(), kElementSection), section);
        }
        EXPECT_EQ(names, (QStringList{QStringLiteral("Cats"), QStringLiteral("Apes"), QStringLiteral("Bats")}));
        EXPECT_EQ(sections.passwords.last(), hash);
        if (form.mode == kSaveModeSaveAs) {
            // The new GUIDs were handed out in the order A, B, C, but the copy must list them as
            // C, A, B, so the order has to follow the notebook and not the map.
            EXPECT_EQ(childGuids(*copy), (QStringList{saveInfo.guidMap->value(kSectionC),
                                                       saveInfo.guidMap->value(kSectionA),
                                                       saveInfo.guidMap->value(kSectionB)}));
            EXPECT_FALSE(childGuids(*copy).contains(kSectionA));
        } else {
            EXPECT_EQ(childGuids(*copy), (QStringList{kSectionC, kSectionA, kSectionB}));
        }
        EXPECT_TRUE(log.assertions().isEmpty()) << log.assertions().join(u'\n').toStdString();
    }
}

// The undo form lists the sections as children; reading it back reconnects
// the notebook's own sections in the recorded order.
TEST_F(NotebookRecordTest, UndoFormReconnectsTheSections)
{
    const auto notebook = filledNotebook();
    notebook->setStorage(&storage);
    const std::optional<QString> record = notebook->archiveForUndo();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->contains(QStringLiteral("<children>")));
    EXPECT_FALSE(record->contains(QStringLiteral("<sections>")));

    // Turns C, A, B into B, A, C, so the order expected afterwards can come only from the record.
    std::reverse(notebook->children().begin(), notebook->children().end());
    // Loads into the same notebook and not a new one, because the undo form names sections that
    // the notebook must already hold. With an empty notebook this load fails, as the last row of
    // DamagedRecords shows.
    ASSERT_TRUE(LoadNotebookRecord(*notebook, *record)) << log.records().join(u'\n').toStdString();
    EXPECT_EQ(childGuids(*notebook), (QStringList{kSectionC, kSectionA, kSectionB}));
    // Reconnecting must not treat any section as removed, which would cost its stored record.
    EXPECT_TRUE(storage.deleted.isEmpty());
}

TEST_F(NotebookRecordTest, RecordVersions)
{
    const auto record = [](int version) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<notebook version=\"%1\" id=\"%2\">"
                              "<name>Tom</name><sections/></notebook>")
            .arg(version)
            .arg(kNotebookGuid);
    };
    // Versions up to 5 load, older ones included, and the notebook keeps the version it was read
    // with. Version 6 is refused below.
    for (int version : {1, 4, 5}) {
        const auto notebook = read(record(version));
        EXPECT_TRUE(loaded) << version;
        EXPECT_EQ(notebook->notebookVersion(), uint64_t(version));
    }
    // The log is compared as a whole further down, so lines from the loads above have to go first.
    log.clear();
    auto later = std::make_shared<NBNotebook>(kNotebookGuid);
    // The refusal is logged with the notebook's name, so the name is set by hand instead of
    // relying on the record that is turned down.
    later->setName(QStringLiteral("Tom"));
    EXPECT_FALSE(LoadNotebookRecord(*later, record(6)));
    EXPECT_EQ(log.records(), QStringList{QStringLiteral("Notebook Tom version (6) is newer than app")});
}

// Only the scratchpad keeps its window hidden.
TEST_F(NotebookRecordTest, HideOnlyForTheScratchpad)
{
    const QString record = QStringLiteral("<?xml version=\"1.0\"?>\n<notebook version=\"5\" id=\"%1\"><hide>1</hide>"
                                          "<sections/></notebook>")
                               .arg(kNotebookGuid);
    for (int32_t type : {kNotebookTypeHelp, kNotebookTypeTemplate, kNotebookTypeMaster, kNotebookTypeUser,
                         kNotebookTypeScratchpad, kNotebookTypeMasterForSync}) {
        const auto notebook = read(record, kNotebookGuid, type);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(notebook->hideWindow(), type == kNotebookTypeScratchpad) << type;
    }
    // A closed window writes none of the window's state.
    const auto notebook = std::make_shared<NBNotebook>(kNotebookGuid);
    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, notebook.get(), kSaveModeElement, false);
    const QString written = write(*notebook, saveInfo);
    // The list includes the password and the lock, which this notebook does not have: values that
    // are not set leave no element behind.
    for (const char *tag : {"<hide>", "<zoom>", "<frame>", "<navWidth>", "<workbench>", "<password>", "<lock>"})
        EXPECT_FALSE(written.contains(QLatin1String(tag))) << tag;
    window.visible = false;
    notebook->setWindowController(&window);
    // This notebook was never made a scratchpad and still writes the element, so it is on reading
    // that the other types ignore it.
    EXPECT_TRUE(write(*notebook, saveInfo).contains(QStringLiteral("<hide>1</hide>")));
}

TEST_F(NotebookRecordTest, MastersNameThemselves)
{
    const auto notebook = std::make_shared<NBNotebook>(kNotebookGuid);
    notebook->setNotebookType(kNotebookTypeMasterForSync);
    notebook->setSimpleSync(true);
    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, notebook.get(), kSaveModeElement, false);
    const QString record = write(*notebook, saveInfo);
    EXPECT_TRUE(record.contains(QStringLiteral("<master>%1</master>").arg(kNotebookGuid)));
    // The copy starts as a user notebook, so its type can come only from the master element. It
    // becomes a plain master, not one for syncing, while the simple sync setting is kept.
    const auto copy = read(record);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(copy->notebookType(), kNotebookTypeMaster);
    EXPECT_TRUE(copy->simpleSync());
}

// Damaged records: a clear error, or the default for what is damaged, and
// what is sound still loads.
TEST_F(NotebookRecordTest, DamagedRecords)
{
    storage.records.insert(kSectionA, SectionRecord(QStringLiteral("Apes")));
    storage.records.insert(kSectionB, SectionRecord(QStringLiteral("Bats")));
    // This section has a record, but one that breaks off. That is treated more strictly than a
    // section without a record: it fails the whole notebook, while a missing one is skipped as
    // long as another section loads.
    storage.records.insert(kSectionC, QStringLiteral("<?xml version=\"1.0\"?>\n<section><name>Cut"));
    const auto notebookWith = [](const QString &children, const QString &id = kNotebookGuid) {
        // Both texts go in with a single call, so a percent sign followed by a digit inside the
        // children would not be taken for a place to fill.
        return QStringLiteral("<?xml version=\"1.0\"?>\n<notebook version=\"5\" id=\"%1\">%2</notebook>")
            .arg(id, children);
    };
    const QString sectionsAB = QStringLiteral("<sections><section>%1</section><section>%2</section></sections>")
                                   .arg(kSectionA, kSectionB);
    const struct {
        const char *title;
        QString record;
        // Bad numbers, unknown elements, malformed section GUIDs and repeated sections do not stop
        // a load. A wrong or absent id, broken XML, an unreadable password and a list with no
        // usable section do.
        bool loads;
        // The sections that remain, in order; a section listed twice appears once. Compared only
        // for records that load.
        QStringList children;
        // A line that has to be among those logged. When it is empty nothing is checked, so the
        // log may still hold something.
        QString logged;
    } cases[] = {
        {"another notebook's record", notebookWith(sectionsAB, kSectionA), false, {},
         QStringLiteral("Notebook identifier (%1) doesn't match XML (%2)").arg(kNotebookGuid, kSectionA)},
        {"no id", QStringLiteral("<?xml version=\"1.0\"?>\n<notebook version=\"5\">%1</notebook>").arg(sectionsAB),
         false, {}, QStringLiteral("Notebook identifier (%1) doesn't match XML ()").arg(kNotebookGuid)},
        {"cut short", notebookWith(sectionsAB).chopped(30), false, {},
         QStringLiteral("XML parse failure in notebook Untitled")},
        {"unknown element", notebookWith(QStringLiteral("<colour><r>1</r></colour><rem>kept</rem>") + sectionsAB),
         true, {kSectionA, kSectionB}, QStringLiteral("Unknown notebook node")},
        {"numbers that are words", notebookWith(QStringLiteral("<lock>yes</lock><lastSave>soon</lastSave>"
                                                               "<frame>wide</frame>") + sectionsAB),
         true, {kSectionA, kSectionB}, QString()},
        {"a section GUID of the wrong form",
         notebookWith(QStringLiteral("<sections><section>../../etc</section><section>%1</section></sections>")
                          .arg(kSectionA)),
         true, {kSectionA}, QStringLiteral("Section ../../etc can't be loaded in Untitled")},
        {"an unknown section", notebookWith(QStringLiteral("<sections><section>%1</section><section>"
                                                            "1A2B3C4D-0000-4000-8000-000000000999</section>"
                                                            "</sections>").arg(kSectionB)),
         true, {kSectionB}, QStringLiteral("Section 1A2B3C4D-0000-4000-8000-000000000999 can't be loaded in Untitled")},
        {"only unknown sections", notebookWith(QStringLiteral("<sections><section>1A2B3C4D-0000-4000-8000-"
                                                               "000000000999</section></sections>")),
         false, {}, QStringLiteral("Section 1A2B3C4D-0000-4000-8000-000000000999 can't be loaded in Untitled")},
        {"a section listed twice", notebookWith(QStringLiteral("<sections><section>%1</section><section>%1"
                                                                "</section></sections>").arg(kSectionA)),
         true, {kSectionA}, QString()},
        {"a section record that does not parse",
         notebookWith(QStringLiteral("<sections><section>%1</section></sections>").arg(kSectionC)), false, {},
         QStringLiteral("Section %1 can't be read in Untitled").arg(kSectionC)},
        {"a password that is not a stored hash", notebookWith(QStringLiteral("<password>%%%</password>") +
                                                              sectionsAB),
         false, {}, QStringLiteral("Password of notebook Untitled can't be read")},
        {"undo children naming an unknown section",
         notebookWith(QStringLiteral("<children><child>1A2B3C4D-0000-4000-8000-000000000999</child></children>")),
         false, {}, QStringLiteral("connectUnarchivedChilden: failed for notebook Untitled")},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        // Without this a message from an earlier row could satisfy the check of a later one.
        log.clear();
        // Reads with the fixture's usual GUID, which is why the row whose id is that of section A
        // fails to match. The notebook gets no name, so the log calls it Untitled.
        const auto notebook = read(test.record);
        EXPECT_EQ(loaded, test.loads) << log.records().join(u'\n').toStdString();
        if (test.loads) {
            EXPECT_EQ(childGuids(*notebook), test.children);
        }
        if (!test.logged.isEmpty()) {
            EXPECT_TRUE(log.records().contains(test.logged)) << log.records().join(u'\n').toStdString();
        }
    }
}

} // namespace NBNotebookRecordTests
