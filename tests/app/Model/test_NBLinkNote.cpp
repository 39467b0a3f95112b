/*
 * Checks how links to files turn into file references, and which addresses, extensions and file
 * names are accepted on the way. Address and name functions are tried directly on tables of
 * inputs. The note tests build a record as text, read it into a note under the fixture's page, and
 * look at the reference the note ends up with. The notebook is the shared state: a reference made
 * by one read is found again by a later read under the same GUID, so the order of reads within a
 * test matters.
 */
#include "Core/link.h"
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBWebNote.h"
#include "SectionFixture.h"
#include "bwFileSupportCore.h"

namespace NBLinkNoteTests {

namespace {

const QString kSection = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000007A");
const QString kPage = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000007A1");

// Supplies a section with one page, which becomes the parent of the notes read from records.
class LinkNoteTest : public SectionTest
{
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        section = addSection(kSection, QStringLiteral("S"));
        page = section->createPage(kPage, QStringLiteral("P"), true);
    }
    // Returns null when the record can't be decoded or the note refuses it. The note object is
    // made from the type argument before the record is looked at, so callers pass the type that
    // the record names. The open info is taken by value, and its notebook is filled in here, so a
    // caller sets just what differs, such as a GUID map.
    std::shared_ptr<NBNote> read(const QString &record, int32_t type, OpenInfo openInfo = OpenInfo())
    {
        const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(record);
        std::shared_ptr<NBNote> note = NBNote::createNote(QString(), type);
        note->setParent(page);
        openInfo.notebook = notebook.get();
        return decoder && note->loadFromXml(*decoder, openInfo) ? note : nullptr;
    }
    // The attributes go into the element as they stand, so quotes and escapes are the caller's
    // job. An address such as Plan%201.pdf has to arrive as an argument of arg(), as here: were
    // arg() called on text already holding it, its %20 could be taken for a place marker.
    static QString LinkRecord(const QString &dataAttributes)
    {
        return RecordLines({QStringLiteral("<note id=\"L1\">"), QStringLiteral("\t<type>link</type>"),
                            QStringLiteral("\t<data %1/>").arg(dataAttributes), QStringLiteral("</note>")});
    }
    // Gives a borrowed pointer, null both for a note without a reference and for a reference of
    // another type.
    NBFileRef *fileOf(const NBNote &note) const { return dynamic_cast<NBFileRef *>(note.fileRef().get()); }

    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
};

} // namespace

// A file address is taken apart as an address: escapes decoded, the home
// folder's relative form expanded, only local files named.
TEST(Links, PathsOfFileAddresses)
{
    const QString home = HomeFolderPath();
    // An empty path stands for an address that names no local file: another host, another scheme,
    // a relative path without the ~ form, or a broken escape such as %zz. The host name localhost
    // matches in any case, and %C3%A9 is one UTF-8 character, é.
    const struct {
        QString url;
        QString path;
    } rows[] = {
        {QStringLiteral("file:///tmp/a%20b.pdf"), QStringLiteral("/tmp/a b.pdf")},
        {QStringLiteral("file://localhost/tmp/x.pdf"), QStringLiteral("/tmp/x.pdf")},
        {QStringLiteral("file://LOCALHOST/tmp/x.pdf"), QStringLiteral("/tmp/x.pdf")},
        {QStringLiteral("file:/tmp/x.pdf"), QStringLiteral("/tmp/x.pdf")},
        {QStringLiteral("file:~/Documents/R%C3%A9sum%C3%A9.pdf"), home + QStringLiteral("/Documents/Résumé.pdf")},
        {QStringLiteral("file://otherhost/tmp/x.pdf"), QString()},
        {QStringLiteral("https://example.org/x.pdf"), QString()},
        {QStringLiteral("file:relative.pdf"), QString()},
        {QStringLiteral("file:///tmp/%zz"), QString()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(PathFromFileUrl(row.url), row.path) << row.url.toStdString();

    const QString full = FileUrlForPath(home + QStringLiteral("/My Files/a.pdf"));
    EXPECT_TRUE(full.startsWith(QStringLiteral("file://localhost/"))) << full.toStdString();
    EXPECT_EQ(UpdateRelativeFileUrl(full), QStringLiteral("file:~/My%20Files/a.pdf"));
    EXPECT_EQ(ResolveRelativeFileUrl(QStringLiteral("file:~/My%20Files/a.pdf")), full);
    // Addresses outside the home folder, and those that aren't files, pass through both
    // conversions unchanged.
    for (const QString &other : {QStringLiteral("file://localhost/etc/hosts"), QStringLiteral("https://x.org/")}) {
        EXPECT_EQ(UpdateRelativeFileUrl(other), other);
        EXPECT_EQ(ResolveRelativeFileUrl(other), other);
    }
}

// A link to a file gets an outside reference to that file: under the GUID
// its record names, or, pasted, under a new one.
TEST_F(LinkNoteTest, FileLinksTakeAReference)
{
    const QString url = QStringLiteral("file:~/Documents/Plan%201.pdf");
    const QString expected = HomeFolderPath() + QStringLiteral("/Documents/Plan 1.pdf");
    const std::shared_ptr<NBNote> read1 =
        read(LinkRecord(QStringLiteral("id=\"F1\" link=\"%1\" size=\"14\"").arg(url)), kNoteTypeLink);
    ASSERT_TRUE(read1);
    NBFileRef *file = fileOf(*read1);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->guid(), QStringLiteral("F1"));
    EXPECT_EQ(file->domain(), kFileDomainOutside);
    EXPECT_EQ(file->path(), expected);
    EXPECT_EQ(static_cast<NBLinkNote &>(*read1).fontSize(), 14u);
    // Reading a link to a file not yet known also saves the new reference to the storage.
    EXPECT_TRUE(storage.saved.contains(QStringLiteral("F1")));

    // Read again, the notebook's reference is taken.
    const std::shared_ptr<NBNote> read2 =
        read(LinkRecord(QStringLiteral("id=\"F1\" link=\"%1\"").arg(url)), kNoteTypeLink);
    // Compares pointers: the second note must share the very same object, not hold an equal one.
    EXPECT_EQ(fileOf(*read2), file);

    // A GUID map makes the read a paste. F1 is already in the notebook by now, yet the pasted note
    // must get a reference of its own, with the same path.
    OpenInfo paste;
    paste.guidMap = GuidMap();
    const std::shared_ptr<NBNote> pasted =
        read(LinkRecord(QStringLiteral("id=\"F1\" link=\"%1\"").arg(url)), kNoteTypeLink, paste);
    ASSERT_TRUE(pasted && fileOf(*pasted));
    EXPECT_NE(fileOf(*pasted)->guid(), QStringLiteral("F1"));
    EXPECT_EQ(fileOf(*pasted)->path(), expected);

    // A web address has none; a file address from another computer neither.
    for (const QString &other : {QStringLiteral("https://example.org/"), QStringLiteral("file://far/x.pdf")}) {
        const std::shared_ptr<NBNote> note =
            read(LinkRecord(QStringLiteral("id=\"F9\" link=\"%1\"").arg(other)), kNoteTypeLink);
        // The note itself still loads; only the reference is absent.
        ASSERT_TRUE(note);
        EXPECT_FALSE(note->fileRef()) << other.toStdString();
    }
}

// The address decides whether there is a reference: a file address creates one, and changing to a
// web address drops it, along with the data element in the record. The record stores the plain
// path, and reading it back in the same notebook finds the existing reference by its GUID.
TEST_F(LinkNoteTest, WebNotesOfFilesWriteTheirData)
{
    auto web = std::static_pointer_cast<NBWebNote>(page->createNote(QStringLiteral("W1"), kNoteTypeWeb));
    web->setUrl(QStringLiteral("file:///srv/pages/index.html"));
    NBFileRef *file = fileOf(*web);
    ASSERT_TRUE(file);
    const QString record = storeRecord(*web);
    EXPECT_TRUE(record.contains(QStringLiteral("<data id=\"%1\" file=\"/srv/pages/index.html\"/>").arg(file->guid())))
        << record.toStdString();
    const std::shared_ptr<NBNote> back = read(record, kNoteTypeWeb);
    ASSERT_TRUE(back);
    EXPECT_EQ(fileOf(*back), file);
    // Writing the note that was read must reproduce the record exactly, so nothing is lost or
    // added in a round trip.
    EXPECT_EQ(storeRecord(*back), record);

    web->setUrl(QStringLiteral("https://example.org/"));
    EXPECT_FALSE(web->fileRef());
    EXPECT_FALSE(storeRecord(*web).contains(QStringLiteral("<data")));
}

TEST_F(LinkNoteTest, DisplayTexts)
{
    // Internal addresses show the decoded values after each equals sign, joined by slashes.
    // Plans%2F2024 is one value whose own slash appears in the text, and in the last row the part
    // after NO is left out. The scheme is matched in any case, with or without the two slashes.
    const struct {
        QString url;
        QString shown;
    } rows[] = {
        {QStringLiteral("https://example.org/a%20b?q=%C3%A9"), QStringLiteral("https://example.org/a b?q=é")},
        {QStringLiteral("hfquilo://NB=Work%20Log/SE=Plans%2F2024/PG=Monday"),
         QStringLiteral("Work Log/Plans/2024/Monday")},
        {QStringLiteral("HFQUILO:NB=Work/SE=Meetings/PG=Monday/NO=%5Btext%5D/Agenda=%2A"),
         QStringLiteral("Work/Meetings/Monday/[text]")},
    };
    for (const auto &row : rows) {
        // Braces are needed: with parentheses this line would declare a function instead of a
        // note.
        NBLinkNote link{QString()};
        link.setUrlOnly(row.url);
        ASSERT_TRUE(link.ensureDataLoaded());
        EXPECT_EQ(link.displayText(), row.shown) << row.url.toStdString();
    }
    // The capture must exist before the calls, or the logged assertion would be missed. A link
    // that was never given an address fails to load its data, but can still be purged.
    LogCapture capture;
    NBLinkNote empty{QString()};
    EXPECT_FALSE(empty.ensureDataLoaded());
    EXPECT_TRUE(empty.purge());
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Data never set for link")));
}

// Extensions and names that come with records become parts of file names:
// only plain, short ones are taken.
TEST(FileNames, ExtensionsAndNamesAreConfined)
{
    // A refused extension becomes empty as a whole instead of being trimmed. Dots inside are fine,
    // but separators, a lone pair of dots and an embedded null character are not. The length limit
    // is 16: sixteen characters pass and seventeen don't.
    const struct {
        QString extension;
        QString taken;
    } extensions[] = {
        {QStringLiteral("pdf"), QStringLiteral("pdf")},
        {QStringLiteral("tar.gz"), QStringLiteral("tar.gz")},
        {QStringLiteral("HFquilo3"), QStringLiteral("HFquilo3")},
        {QStringLiteral("../../x"), QString()},
        {QStringLiteral("a/b"), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("p") + QChar(0) + QStringLiteral("df"), QString()},
        {QString(17, u'x'), QString()},
        {QString(16, u'x'), QString(16, u'x')},
    };
    for (const auto &row : extensions)
        EXPECT_EQ(SafeFileExtension(row.extension), row.taken) << row.extension.toStdString();
    for (const QString &name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                                QStringLiteral("/x")})
        EXPECT_FALSE(IsSafeFileName(name)) << name.toStdString();
    EXPECT_TRUE(IsSafeFileName(QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000007A1")));
}

TEST_F(LinkNoteTest, RelativePathsStayInTheirFolder)
{
    // Steps are counted along the whole path: in ~/a/../../../b the first .. only undoes a, and
    // the next two climb above the home folder.
    for (const QString &path : {QStringLiteral("~/../../etc/passwd"), QStringLiteral("./../../etc/passwd"),
                                QStringLiteral("~/a/../../../b")}) {
        // Cleared for each path, so that a message left by the previous one can't satisfy the
        // check.
        log.clear();
        EXPECT_FALSE(NBFileRef::fileRefWithPath(path, *notebook, QString(), QString())) << path.toStdString();
        EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("leads out of its folder")));
    }
    // A .. that stays within the folder is allowed and resolved: a is entered and left again,
    // leaving b.txt directly in the home folder.
    const std::shared_ptr<NBFileRef> inside =
        NBFileRef::fileRefWithPath(QStringLiteral("~/a/../b.txt"), *notebook, QString(), QString());
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->path(), HomeFolderPath() + QStringLiteral("/b.txt"));

    // A file note's extension and preview name from a record.
    const QString record = RecordLines(
        {QStringLiteral("<note id=\"F2\">"), QStringLiteral("\t<type>file</type>"),
         QStringLiteral("\t<data id=\"D2\" type=\"../../evil\">"), QStringLiteral("\t\t<preview>../x.jpg</preview>"),
         QStringLiteral("\t</data>"), QStringLiteral("</note>")});
    // Refused names don't stop the note from loading: the data keeps its reference with an empty
    // extension, while the preview gets no reference at all.
    const auto note = std::static_pointer_cast<NBFileNote>(read(record, kNoteTypeFile));
    ASSERT_TRUE(note && fileOf(*note));
    EXPECT_EQ(fileOf(*note)->extension(), QString());
    EXPECT_FALSE(note->previewFileRef());
}

} // namespace NBLinkNoteTests
