#include "Model/NBFileRef.h"
#include "Model/NBPlaceholderNotes.h"
#include "SectionFixture.h"

namespace NBFileRefUseTests {

namespace {

const QString kSection = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000002A");
const QString kPage = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000002A1");

// A page whose record names the files its picture and zidir use: the
// notebook holds one file reference per file, shared and marked in use.
class FileRefUseTest : public SectionTest
{
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        section = addSection(kSection, QStringLiteral("S"));
    }

    std::shared_ptr<NBPage> readPage(const QString &record, OpenInfo &openInfo)
    {
        const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(record);
        auto page = std::make_shared<NBPage>();
        page->setParent(section);
        openInfo.notebook = notebook.get();
        EXPECT_TRUE(decoder && page->loadFromXml(*decoder, openInfo));
        return page;
    }
    std::shared_ptr<NBFileRef> fileRef(const QString &guid) const
    {
        return std::dynamic_pointer_cast<NBFileRef>(notebook->elementForGuid(guid, 0));
    }
    static QString PageRecord()
    {
        return RecordLines({QStringLiteral("<page id=\"%1\">").arg(kPage),
                            QStringLiteral("\t<title>Files</title>"),
                            QStringLiteral("\t<background id=\"BG1\" file=\"BG1.jpg\"/>"),
                            QStringLiteral("\t<zidir>"),
                            QStringLiteral("\t\t<note id=\"N1\"><type>image</type><frame>{{1, 2}, {30, 40}}</frame>"
                                           "<data id=\"D1\"/></note>"),
                            QStringLiteral("\t\t<note id=\"N2\"><type>audio</type><frame>{{5, 6}, {30, 40}}</frame>"
                                           "<data id=\"D2\" file=\"/music/take.m4a\"/></note>"),
                            QStringLiteral("\t\t<note id=\"N3\"><type>image</type><frame>{{9, 9}, {30, 40}}</frame>"
                                           "<data id=\"D1\"/></note>"),
                            QStringLiteral("\t\t<note id=\"N4\"><type>link</type><frame>{{9, 90}, {30, 40}}</frame>"
                                           "<data id=\"D4\" link=\"file:///docs/d4.pdf\"/></note>"),
                            QStringLiteral("\t</zidir>"),
                            QStringLiteral("</page>")});
    }
    static const NBElement *NoteData(const NBPage &page, size_t index)
    {
        return static_cast<const NBNote &>(*page.children().at(index)).fileRef().get();
    }

    std::shared_ptr<NBSection> section;
};

} // namespace

// Notes take the notebook's reference for their data (one for all that name
// it), a new store reference when there is none, or a reference to the
// outside file their record names; the page's picture is found the same way.
TEST_F(FileRefUseTest, DataAndPicturesTakeTheNotebooksReferences)
{
    OpenInfo openInfo;
    const std::shared_ptr<NBPage> page = readPage(PageRecord(), openInfo);
    ASSERT_EQ(page->children().size(), 4u);

    const std::shared_ptr<NBFileRef> stored = fileRef(QStringLiteral("D1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->domain(), kFileDomainStore);
    EXPECT_EQ(NoteData(*page, 0), stored.get());
    EXPECT_EQ(NoteData(*page, 2), stored.get());

    const std::shared_ptr<NBFileRef> outside = fileRef(QStringLiteral("D2"));
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->domain(), kFileDomainOutside);
    EXPECT_EQ(outside->path(), QStringLiteral("/music/take.m4a"));
    EXPECT_EQ(NoteData(*page, 1), outside.get());

    const std::shared_ptr<NBFileRef> picture = fileRef(QStringLiteral("BG1"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->extension(), QStringLiteral("jpg"));
    EXPECT_EQ(page->backgroundFileRef(), picture);

    // Read again (an undo, a reload), the same references are taken.
    OpenInfo again;
    const std::shared_ptr<NBPage> reread = readPage(PageRecord(), again);
    EXPECT_EQ(NoteData(*reread, 0), stored.get());
    EXPECT_EQ(NoteData(*reread, 1), outside.get());
    EXPECT_EQ(reread->backgroundFileRef(), picture);
}

// A whole-file save, in place or as a new file with fresh GUIDs, names the
// data under the GUID that the save copies it under.
TEST_F(FileRefUseTest, AWholeFileSaveCopiesTheKeptDataUnderItsGuid)
{
    OpenInfo openInfo;
    const std::shared_ptr<NBPage> page = readPage(PageRecord(), openInfo);
    for (const bool newGuids : {false, true}) {
        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, notebook.get(), newGuids ? kSaveModeSaveAs : kSaveModeFull, true);
        saveInfo.newGuids = newGuids;
        BWXmlEncoder encoder;
        ASSERT_TRUE(page->saveToXml(encoder, saveInfo));
        const QString copied = saveInfo.guidMap->value(QStringLiteral("D1"));
        EXPECT_EQ(copied == QStringLiteral("D1"), !newGuids);
        EXPECT_TRUE(encoder.xml().contains(QStringLiteral("<data id=\"%1\"").arg(copied))) << newGuids;
    }
}

// The data of a record from another notebook takes new references under
// new GUIDs, shared as in the record, never this notebook's own.
TEST_F(FileRefUseTest, ForeignDataTakesNewReferences)
{
    OpenInfo openInfo;
    openInfo.guidMap = GuidMap();
    const std::shared_ptr<NBPage> page = readPage(PageRecord(), openInfo);
    ASSERT_EQ(page->children().size(), 4u);
    for (size_t index = 0; index < 4; ++index) {
        ASSERT_TRUE(NoteData(*page, index)) << index;
        EXPECT_FALSE(QStringList({"D1", "D2", "D4"}).contains(NoteData(*page, index)->guid())) << index;
    }
    EXPECT_EQ(NoteData(*page, 0), NoteData(*page, 2));
    EXPECT_FALSE(fileRef(QStringLiteral("D1")));
    EXPECT_FALSE(fileRef(QStringLiteral("D2")));
}

// Marking what is in use clears the mark of every reference a note or a
// page's picture uses, and only theirs; a link leaves its reference marked
// and a conflict copy's zidir mark nothing.
TEST_F(FileRefUseTest, UsedReferencesAreMarked)
{
    struct Case {
        const char *name;
        bool conflict;
        QStringList used;
    };
    const Case cases[] = {
        {"page", false, {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("BG1")}},
        {"conflict copy", true, {QStringLiteral("BG1")}},
    };
    OpenInfo openInfo;
    const std::shared_ptr<NBPage> page = readPage(PageRecord(), openInfo);
    section->children().push_back(page);
    ASSERT_TRUE(NBFileRef::fileRefWithNotebook(*notebook, QStringLiteral("U1")));
    const QStringList all{QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D4"), QStringLiteral("BG1"),
                          QStringLiteral("U1")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page->setConflict(c.conflict);
        for (const QString &guid : all)
            fileRef(guid)->setLinkOnly(true);
        notebook->markUsedFileRefs();
        for (const QString &guid : all)
            EXPECT_EQ(fileRef(guid)->linkOnly(), !c.used.contains(guid)) << guid.toStdString();
    }
}

// A section's outside files are made before its pages are read; a file
// listed twice is made once, and one without its locator is passed over.
TEST_F(FileRefUseTest, SectionFilesBecomeReferences)
{
    section->createPage(kPage, QStringLiteral("P"), true);
    store(*section);
    const QString files = QStringLiteral("\t<files>\n"
                                         "\t\t<file id=\"F1\" path=\"/docs/report.pdf\"><alias/></file>\n"
                                         "\t\t<file id=\"F2\" path=\"/rec/take.m4a\" recording=\"1\"><alias/></file>\n"
                                         "\t\t<file id=\"F1\" path=\"/docs/other.pdf\"><alias/></file>\n"
                                         "\t\t<file id=\"F3\" path=\"/docs/lost.pdf\"/>\n"
                                         "\t</files>\n");
    QString &record = storage.records[kSection];
    ASSERT_TRUE(record.contains(QStringLiteral("\t<pages>")));
    record.replace(QStringLiteral("\t<pages>"), files + QStringLiteral("\t<pages>"));

    std::shared_ptr<NBNotebook> into;
    ASSERT_TRUE(readBack(kSection, into));
    const auto read = [&](const QString &guid) {
        return std::dynamic_pointer_cast<NBFileRef>(into->elementForGuid(guid, 0));
    };
    ASSERT_TRUE(read(QStringLiteral("F1")));
    EXPECT_EQ(read(QStringLiteral("F1"))->path(), QStringLiteral("/docs/report.pdf"));
    ASSERT_TRUE(read(QStringLiteral("F2")));
    EXPECT_EQ(read(QStringLiteral("F2"))->path(), QStringLiteral("/rec/take.m4a"));
    EXPECT_FALSE(read(QStringLiteral("F3")));
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Unknown alias node")));
}

} // namespace NBFileRefUseTests
