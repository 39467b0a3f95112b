#include "BWImage.h"
#include "BWPDFPage.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "ContainerFixture.h"
#include "ControllerFixture.h"
#include "FileRefTestHost.h"
#include "HostileFiles.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "LogCapture.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBRecordSupport.h"
#include "NotebookOpener.h"
#include "NotificationCenter.h"
#include "ScopedCoreApplication.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "bwFileSupportCore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Takes from the calling thread the superuser's right to read and search
// past file modes (capabilities are the thread's own); true when it no longer
// has them.
bool DropFileModeOverride()
{
    // Version 3 of the capability interface describes 64 capabilities in two 32-bit halves, so the
    // kernel fills two data structs; a single one would be overrun. The 0 means the calling
    // thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // The current sets are read first so that the write below changes nothing but the two bits
    // cleared in between.
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // The capability number picks the struct and the bit: CAP_DAC_READ_SEARCH is 2, so 2 / 32
    // selects data[0] and 1u << 2 is the bit cleared. Only the effective set is touched.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    // Giving up effective capabilities needs no privilege, so this also succeeds for an ordinary
    // user, who never had them.
    return syscall(SYS_capset, &header, data) == 0;
}

// The GUID is also the base name of the file that an export writes, with ".txt" added from the
// datum's extension.
const QByteArray kDataGuid = "0A1B2C3D-0000-4000-8000-0000000000D1";
// Its extension "../../x" would climb out of a folder if it were simply appended to a file name
// there.
const QByteArray kOddExtensionGuid = "0A1B2C3D-0000-4000-8000-0000000000D2";

// A notebook with a file in a temporary home: its store holds kDataGuid
// (the bytes "stored bytes" as a "txt") and a datum whose extension would
// name another folder.
class FileRefTest : public ::testing::Test
{
protected:
    // The environment is redirected and the notebook maker set before the controller opens the
    // file, since opening may already depend on both. The time 1600000000 given to the data comes
    // back later as the references' modification time.
    void SetUp() override
    {
        application.emplace();
        ASSERT_TRUE(folder.isValid());
        environment.set("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")));
        environment.set("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")));
        SetQ3NotebookMaker(&opener);
        const QString path = folder.filePath(QStringLiteral("Tom.HFquilo3"));
        // Both data records carry their type, GUID, bytes, extension and time, so the tests can
        // tell exactly what a reference should answer.
        ASSERT_TRUE(WriteTestFile(path, fixture::Build({
                                                            {"NTBK", "XML ", fixture::kNotebookGuid, "<notebook/>"},
                                                            {"DATA", "UNKN", kDataGuid, "stored bytes", "txt", 0, 0,
                                                             1600000000},
                                                            {"DATA", "UNKN", kOddExtensionGuid, "x", "../../x", 0, 0,
                                                             1600000000},
                                                        })
                                                .bytes));
        QString guid;
        int32_t type = kNotebookTypeNone;
        controller = Q3FileController::controllerWithOldFile(path, nullptr, guid, type, false);
        // On failure the collected log is printed, as the controller pointer alone says nothing
        // about the cause.
        ASSERT_TRUE(controller) << log.records().join(u'\n').toStdString();
    }
    // GoogleTest runs this even when an assertion in SetUp failed: the notebook exists from its
    // member initializer, and resetting an empty controller does nothing. The notebook lets go of
    // the controller before the fixture does, and the application ends last, after the controller
    // is released.
    void TearDown() override
    {
        notebook->setFileController(nullptr);
        controller.reset();
        // The maker is a pointer to the fixture's own opener, which dies with the fixture.
        SetQ3NotebookMaker(nullptr);
        application.reset();
    }
    // Writes the bytes and returns the full path. An existing file gets the new bytes, and a name
    // may contain a folder, as "B/take.mov" does. The check is an EXPECT because a fatal assertion
    // can't be used in a function that returns a value.
    QString file(const QString &name, const QByteArray &bytes = "outside bytes")
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    // The domain follows from the path, not from this helper's name: "./Help/a.png" gives a
    // resource reference. The result is null for a path that is empty.
    std::shared_ptr<NBFileRef> outside(const QString &path)
    {
        return NBFileRef::fileRefWithPath(path, *notebook, QString(), QString());
    }

    // Members are destroyed from the last to the first, so the order matters: the opener holds the
    // notebook by reference and must be declared after it, and the folder outlives everything that
    // may have files open in it. The application is optional so that SetUp and TearDown can decide
    // its lifetime.
    std::optional<ScopedCoreApplication> application;
    QTemporaryDir folder;
    ScopedEnvironment environment;
    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>(QString::fromLatin1(fixture::kNotebookGuid));
    NotebookOpener opener{*notebook};
    std::shared_ptr<Q3FileController> controller;
    LogCapture log;
};

// The record's text of a reference.
QString Record(NBFileRef &fileRef)
{
    BWXmlEncoder encoder;
    SaveInfo saveInfo;
    // The archive form is used because the store form is refused for some references, as
    // RecordsRoundTrip shows. A failed save is reported but still returns what the encoder holds.
    saveInfo.archiveForm = true;
    EXPECT_TRUE(fileRef.saveToXml(encoder, saveInfo));
    return encoder.xml();
}

} // namespace

// The domain is read from the path: a leading "." means the resources folder, a leading "@" is
// dropped, and the rest lies outside unless it leads into the resources. Paths are normalized on
// the way, so "/srv/share/../share/y.pdf" becomes "/srv/share/y.pdf". None of the files needs to
// exist.
TEST_F(FileRefTest, DomainsAndRelativePaths)
{
    const QString home = HomeFolderPath();
    const QString resources = PathToAppResources();
    // An empty relative path means that only the domain is compared. That is the last row, which
    // spells the resources folder in the other case to show that the match ignores case.
    const struct {
        QString path;
        int32_t domain;
        QString relative;
        QString absolute;
    } cases[] = {
        {home + QStringLiteral("/Pictures/x.png"), kFileDomainOutside, QStringLiteral("~/Pictures/x.png"),
         home + QStringLiteral("/Pictures/x.png")},
        {QStringLiteral("~/Pictures/x.png"), kFileDomainOutside, QStringLiteral("~/Pictures/x.png"),
         home + QStringLiteral("/Pictures/x.png")},
        {QStringLiteral("/srv/share/../share/y.pdf"), kFileDomainOutside, QStringLiteral("/srv/share/y.pdf"),
         QStringLiteral("/srv/share/y.pdf")},
        {QStringLiteral("@/srv/z.mov"), kFileDomainOutside, QStringLiteral("/srv/z.mov"), QStringLiteral("/srv/z.mov")},
        {QStringLiteral("./Help/a.png"), kFileDomainResource, QStringLiteral("./Help/a.png"),
         resources + QStringLiteral("/Help/a.png")},
        {QStringLiteral(".b.png"), kFileDomainResource, QStringLiteral("./b.png"), resources + QStringLiteral("/b.png")},
        {resources.toUpper() == resources ? resources.toLower() + QStringLiteral("/c.png")
                                          : resources.toUpper() + QStringLiteral("/c.png"),
         kFileDomainResource, QString(), QString()},
    };
    for (const auto &c : cases) {
        const std::shared_ptr<NBFileRef> fileRef = outside(c.path);
        ASSERT_TRUE(fileRef) << c.path.toStdString();
        EXPECT_EQ(fileRef->domain(), c.domain) << c.path.toStdString();
        if (!c.relative.isEmpty()) {
            EXPECT_EQ(fileRef->relativePath(), c.relative) << c.path.toStdString();
            EXPECT_EQ(fileRef->path(), c.absolute) << c.path.toStdString();
        }
        // Only outside files can move on their own, and only they carry a locator here.
        EXPECT_EQ(fileRef->hasLocator(), c.domain == kFileDomainOutside) << c.path.toStdString();
        // A reference is registered with its notebook as soon as it is made, and the lookup yields
        // the same object.
        EXPECT_EQ(notebook->elementForGuid(fileRef->guid(), kElementFileRef), fileRef);
    }
    // An empty path and a lone "@", which is empty once the prefix is dropped, both give no
    // reference.
    EXPECT_FALSE(outside(QString()));
    EXPECT_FALSE(outside(QStringLiteral("@")));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("No file path specified")));
    // A store reference can be made without a GUID. It has no path, and it names no data until
    // some is set.
    const std::shared_ptr<NBFileRef> store = NBFileRef::fileRefWithNotebook(*notebook, QString());
    EXPECT_EQ(store->domain(), kFileDomainStore);
    EXPECT_TRUE(store->relativePath().isEmpty());
}

// "~" is written for the home folder and read as the home folder of whoever
// reads the record, wherever that lies.
TEST_F(FileRefTest, RecordsRoundTrip)
{
    const std::shared_ptr<NBFileRef> pictures = outside(HomeFolderPath() + QStringLiteral("/Pictures/x.png"));
    const QString record = Record(*pictures);
    EXPECT_TRUE(record.contains(QStringLiteral("path=\"~/Pictures/x.png\""))) << record.toStdString();
    // The locator travels in the alias element next to the path, which is why the reference read
    // back below has an equal locator.
    EXPECT_TRUE(record.contains(QStringLiteral("<alias>"))) << record.toStdString();

    const std::shared_ptr<NBFileRef> read = NBFileRef::fileRefWithXml(record, *notebook, QString());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->path(), pictures->path());
    EXPECT_EQ(read->locator(), pictures->locator());

    // As another computer writes it, without alias.
    BWXmlEncoder written;
    written.addAttribute(QStringLiteral("id"), QStringLiteral("A"));
    written.addAttribute(QStringLiteral("path"), QStringLiteral("~/Pictures/x.png"));
    // The explicit int64_t settles which overload of addAttribute takes the number.
    written.addAttribute(QStringLiteral("recording"), int64_t{1});
    written.openAndCloseTag(QStringLiteral("file"));
    const std::shared_ptr<NBFileRef> elsewhere = NBFileRef::fileRefWithXml(written.xml(), *notebook, QString());
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->path(), HomeFolderPath() + QStringLiteral("/Pictures/x.png"));
    // The flag comes from the record's attribute, as nothing in the path marks the file as a
    // recording, and it is written out again on saving.
    EXPECT_TRUE(elsewhere->inRecordings());
    EXPECT_TRUE(Record(*elsewhere).contains(QStringLiteral("recording=\"1\"")));

    // A well-formed record with another root tag is refused just like text that is no XML at all.
    BWXmlEncoder note;
    note.openAndCloseTag(QStringLiteral("note"));
    EXPECT_FALSE(NBFileRef::fileRefWithXml(note.xml(), *notebook, QString()));
    EXPECT_FALSE(NBFileRef::fileRefWithXml(QStringLiteral("not xml"), *notebook, QString()));

    // Store data has no record of its own.
    BWXmlEncoder encoder;
    // This refusal belongs to the store form. In the archive form a note's store data is written
    // inline, which ArchivedNoteDataIsStoredAgain relies on.
    SaveInfo storeInfo;
    storeInfo.storeForm = true;
    EXPECT_FALSE(NBFileRef::fileRefWithNotebook(*notebook, QString())->saveToXml(encoder, storeInfo));
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Saving internal file ref for Q3DB")));
}

// Whatever stands at an outside path that is not a readable regular file, the
// reference answers a missing file at once and reads nothing.
TEST_F(FileRefTest, WhatIsNoFileShowsAsMissing)
{
    // Opening a pipe for reading normally blocks until a writer comes, so a reference that simply
    // opened this path would hang the test. The mode 0600 makes sure that permissions are not what
    // turns it down.
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The folder and the links end in ".png" so that the extension looks like a picture and only
    // the kind of file can be the reason for refusal.
    const QString subfolder = folder.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(subfolder));
    const QString linkToFolder = folder.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(subfolder, linkToFolder));
    const QString linkToFifo = folder.filePath(QStringLiteral("fifo.png"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString dangling = folder.filePath(QStringLiteral("dangling.png"));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("gone")), dangling));
    // The list covers a name with nothing behind it, a pipe, a folder, links to both, and a link
    // whose target is gone. All must give the same error and the same empty answers.
    for (const QString &path : {folder.filePath(QStringLiteral("missing.png")), fifo, subfolder, linkToFolder,
                                linkToFifo, dangling}) {
        const std::shared_ptr<NBFileRef> fileRef = outside(path);
        BWError error;
        EXPECT_FALSE(fileRef->verify(nullptr, &error)) << path.toStdString();
        EXPECT_EQ(error.code, kFileNotFoundStatus);
        EXPECT_EQ(error.failureReason, QStringLiteral("The file can't be located."));
        EXPECT_TRUE(fileRef->url().isEmpty());
        EXPECT_FALSE(fileRef->image());
        EXPECT_FALSE(fileRef->copyFileContents(nullptr));
        EXPECT_FALSE(fileRef->canExport());
        EXPECT_FALSE(fileRef->saveToFile(folder.filePath(QStringLiteral("copy")), nullptr));
        // A refused save must not leave an empty destination behind.
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("copy"))));
    }
    // The missing file is logged once per reference.
    const std::shared_ptr<NBFileRef> missing = outside(folder.filePath(QStringLiteral("missing.png")));
    // Clearing drops the messages of the loop, which has already met the same path through another
    // reference. The two calls that follow must then leave one record between them.
    log.clear();
    missing->url();
    missing->url();
    EXPECT_EQ(log.records().filter(QStringLiteral("not found")).size(), 1);

    const QString locked = file(QStringLiteral("locked.png"));
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Two references are used so that the failed read of the bytes can't influence the attempt to
    // make an image.
    const std::shared_ptr<NBFileRef> forBytes = outside(locked);
    const std::shared_ptr<NBFileRef> forImage = outside(locked);
    // The superuser reads a file whatever its mode: the reads go on a thread
    // without that right.
    bool dropped = false;
    bool bytesRead = false;
    bool imageMade = false;
    BWError error;
    // The results are captured by reference and looked at only after join, which makes the
    // thread's writes visible here. Dropping the right in a thread of its own leaves the test's
    // main thread as it was.
    std::thread reader([&] {
        dropped = DropFileModeOverride();
        bytesRead = forBytes->copyFileContents(&error).has_value();
        imageMade = forImage->image() != nullptr;
    });
    reader.join();
    ASSERT_TRUE(dropped) << std::strerror(errno);
    EXPECT_FALSE(bytesRead);
    // The file does exist, so the reason is a failed read and not "The file can't be located."
    EXPECT_EQ(error.failureReason, QStringLiteral("Unknown error reading the file."));
    EXPECT_FALSE(imageMade);
}

// A link among the application's resources that leads out of them is no resource.
TEST_F(FileRefTest, ResourcesStayInsideTheResourcesFolder)
{
    const QString resources = PathToAppResources();
    // This has to be asked before the next write creates the folder, because the cleanup at the
    // end removes the whole folder only if the test made it.
    const bool made = !QFileInfo::exists(resources);
    const QString inside = resources + QStringLiteral("/FileRefTest/inside.txt");
    ASSERT_TRUE(WriteTestFile(inside, "resource bytes"));
    const QString secret = file(QStringLiteral("secret.txt"), "secret");
    const QString link = resources + QStringLiteral("/FileRefTest/out.txt");
    ASSERT_TRUE(QFile::link(secret, link));

    const std::shared_ptr<NBFileRef> resource = outside(QStringLiteral("./FileRefTest/inside.txt"));
    EXPECT_EQ(resource->domain(), kFileDomainResource);
    EXPECT_TRUE(resource->verify(nullptr, nullptr));
    EXPECT_EQ(resource->copyFileContents(nullptr), QByteArray("resource bytes"));
    // A resource can be read but not exported, unlike store data with an extension.
    EXPECT_FALSE(resource->canExport());

    // The domain is settled by the path's spelling, so the link still counts as a resource
    // reference. It is turned down when the file is looked up, since its target lies in the
    // temporary folder.
    const std::shared_ptr<NBFileRef> escaping = outside(QStringLiteral("./FileRefTest/out.txt"));
    EXPECT_EQ(escaping->domain(), kFileDomainResource);
    EXPECT_FALSE(escaping->verify(nullptr, nullptr));
    EXPECT_FALSE(escaping->copyFileContents(nullptr));
    EXPECT_TRUE(escaping->url().isEmpty());

    // The resources folder isn't part of the temporary folder and would keep these files. If it
    // was there before, only the test's subfolder goes.
    if (made)
        QDir(resources).removeRecursively();
    else
        QDir(resources + QStringLiteral("/FileRefTest")).removeRecursively();
}

// A reference with a known GUID answers from the notebook's file, one with an empty GUID finds
// nothing, and copying data adds exactly one work order for the write.
TEST_F(FileRefTest, StoreData)
{
    const std::shared_ptr<NBFileRef> stored = NBFileRef::fileRefWithNotebook(*notebook, QString::fromLatin1(kDataGuid));
    EXPECT_TRUE(stored->verify(nullptr, nullptr));
    EXPECT_EQ(stored->copyFileContents(nullptr), QByteArray("stored bytes"));
    EXPECT_EQ(stored->extension(), QStringLiteral("txt"));
    EXPECT_EQ(stored->fileModificationTime(), 1600000000u);
    EXPECT_TRUE(stored->canExport());

    // A copy into a notebook is new store data of the same kind and time.
    const uint64_t ordersBefore = controller->workOrderCount();
    const std::shared_ptr<NBFileRef> copy = stored->fileRefWithCopiedData(*notebook);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->guid(), stored->guid());
    EXPECT_EQ(copy->domain(), kFileDomainStore);
    EXPECT_EQ(copy->extension(), QStringLiteral("txt"));
    EXPECT_EQ(copy->fileModificationTime(), 1600000000u);
    EXPECT_EQ(controller->workOrderCount(), ordersBefore + 1);
    // Waiting lets the queued write finish, and processing then takes over its result. The order
    // can't be swapped, as only finished orders are processed.
    controller->waitForWorkOrders();
    controller->processFinishedWorkOrders();

    // Without data, verify and the read fail with different reasons: the first says the data can't
    // be located, the second reports a read error. The modification time is then 0.
    const std::shared_ptr<NBFileRef> gone = NBFileRef::fileRefWithNotebook(*notebook, QString());
    BWError error;
    EXPECT_FALSE(gone->verify(nullptr, &error));
    EXPECT_EQ(error.failureReason, QStringLiteral("The data can't be located."));
    EXPECT_FALSE(gone->copyFileContents(&error));
    EXPECT_EQ(error.code, kFileReadStatus);
    EXPECT_EQ(error.failureReason, QStringLiteral("Unknown error reading the file."));
    EXPECT_EQ(gone->fileModificationTime(), 0u);

    // An extension that would lead out of the cache folder is none.
    const std::shared_ptr<NBFileRef> odd =
        NBFileRef::fileRefWithNotebook(*notebook, QString::fromLatin1(kOddExtensionGuid));
    EXPECT_TRUE(odd->extension().isEmpty());
    // The datum itself exists and differs from the exportable one above in having no usable
    // extension, which is enough to rule out an export.
    EXPECT_FALSE(odd->canExport());
}

// Store data goes out to the cache folder once, and again when its time
// differs; a link put in its place is replaced, never written through.
TEST_F(FileRefTest, ExportsToTheCacheFolder)
{
    const std::shared_ptr<NBFileRef> stored = NBFileRef::fileRefWithNotebook(*notebook, QString::fromLatin1(kDataGuid));
    // The cached file is named by the datum's GUID and extension, so the test can put something in
    // its place before the first export.
    const QString cached = *PathToCacheFolder() + u'/' + QString::fromLatin1(kDataGuid) + QStringLiteral(".txt");
    const QString outsideFile = file(QStringLiteral("victim.txt"), "keep me");
    ASSERT_TRUE(QFile::link(outsideFile, cached));

    QString path;
    // Despite its name, this call writes the file when there is no current one and hands back its
    // path. It returns true once a usable file stands there.
    ASSERT_TRUE(stored->isFileCached(false, &path));
    EXPECT_EQ(path, cached);
    EXPECT_FALSE(QFileInfo(cached).isSymLink());
    EXPECT_EQ(ReadTestFile(cached), QByteArray("stored bytes"));
    EXPECT_EQ(ReadTestFile(outsideFile), QByteArray("keep me"));
    // The exported file gets the datum's own time, and that time is what later decides whether the
    // file is current.
    EXPECT_EQ(QFileInfo(cached).lastModified().toSecsSinceEpoch(), 1600000000);

    // Taken as it is while its time matches.
    ASSERT_TRUE(WriteTestFile(cached, "edited"));
    // Writing "edited" set the file's time to now. Setting it back to 1600000000 makes it match
    // the datum again, so the different bytes are left alone: the time is compared, not the
    // content.
    const struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(cached).constData(), times, 0);
    ASSERT_TRUE(stored->isFileCached(false, &path));
    EXPECT_EQ(ReadTestFile(cached), QByteArray("edited"));
    // This time the file keeps the time of writing, which differs from 1600000000, so the next
    // call exports the stored bytes again.
    ASSERT_TRUE(WriteTestFile(cached, "edited later"));
    ASSERT_TRUE(stored->isFileCached(false, &path));
    EXPECT_EQ(ReadTestFile(cached), QByteArray("stored bytes"));
}

// Store data has no path another program could open, so it is first written to the host's folder
// as GUID plus extension. The controller then holds one observer on that exported file.
TEST_F(FileRefTest, OpeningStoreDataExportsAndWatchesIt)
{
    FileRefTestHost host;
    host.openFolder = folder.filePath(QStringLiteral("opened"));
    const std::shared_ptr<NBFileRef> stored = NBFileRef::fileRefWithNotebook(*notebook, QString::fromLatin1(kDataGuid));
    // A plain element marked as a note is enough here, so no page or section is needed.
    NBElement note;
    note.setElementType(kElementNote);
    stored->openFileForNote(note);
    const QString exported = host.openFolder + u'/' + QString::fromLatin1(kDataGuid) + QStringLiteral(".txt");
    EXPECT_EQ(host.opened, QStringList{exported});
    EXPECT_TRUE(stored->openedExternally());
    ASSERT_EQ(controller->fileObservers().size(), 1u);
    EXPECT_EQ(controller->fileObservers()[0].path, exported);
}

// Saving replaces the destination only once the new file is whole: a link
// there is replaced, not followed, and a failure leaves what was there.
TEST_F(FileRefTest, SavingToAFile)
{
    // With no GUID there is nothing in the store to fall back on, so the bytes can come only from
    // the cache.
    const std::shared_ptr<NBFileRef> cachedBytes = NBFileRef::fileRefWithNotebook(*notebook, QString());
    cachedBytes->setCachedData(QByteArray("cached bytes"));
    const struct {
        std::shared_ptr<NBFileRef> fileRef;
        QByteArray bytes;
    } cases[] = {
        {cachedBytes, "cached bytes"},
        {outside(file(QStringLiteral("source.txt"), "outside bytes")), "outside bytes"},
        {NBFileRef::fileRefWithNotebook(*notebook, QString::fromLatin1(kDataGuid)), "stored bytes"},
    };
    // The three sources are the cache, an outside file and the notebook's store. Each must pass
    // the same checks on links and failures.
    for (const auto &c : cases) {
        const QString victim = file(QStringLiteral("victim.txt"), "keep me");
        const QString destination = folder.filePath(QStringLiteral("saved.txt"));
        // Creating a link fails where a file already stands, and the previous round left its saved
        // file there.
        QFile::remove(destination);
        ASSERT_TRUE(QFile::link(victim, destination));
        BWError error;
        ASSERT_TRUE(c.fileRef->saveToFile(destination, &error)) << error.failureReason.toStdString();
        EXPECT_FALSE(QFileInfo(destination).isSymLink());
        EXPECT_EQ(ReadTestFile(destination), c.bytes);
        EXPECT_EQ(ReadTestFile(victim), QByteArray("keep me"));

        // The folder does not exist, so the new file can't even be begun, and the caller gets a
        // reason through the error.
        const QString unreachable = folder.filePath(QStringLiteral("no folder/saved.txt"));
        EXPECT_FALSE(c.fileRef->saveToFile(unreachable, &error));
        EXPECT_NE(error.failureReason, QString());
    }
    log.clear();
    // Without an error object to fill, the failure still shows in the log, exactly once.
    EXPECT_FALSE(cachedBytes->saveToFile(folder.filePath(QStringLiteral("no folder/x")), nullptr));
    EXPECT_EQ(log.records().filter(QStringLiteral("NBFileRef saveToFile:error: failed.")).size(), 1);
}

// The extension follows from what is cached and, for a picture, from its format. A picture with no
// known format answers "tiff" and is a TIFF from then on, while the unlisted value 42 also answers
// "tiff" but stays 42. Text gives "html", and plain bytes have no extension.
TEST_F(FileRefTest, ExtensionsOfCachedData)
{
    const auto picture = std::shared_ptr<BWImage>(BWImage::initWithSize(QSizeF(2, 2)));
    const struct {
        NBFileRef::Cache cache;
        ImageFormat format;
        QString extension;
        ImageFormat formatAfter;
    } cases[] = {
        {picture, kImageFormatUnknown, QStringLiteral("tiff"), kImageFormatTIFF},
        {picture, kImageFormatNone, QStringLiteral("tiff"), kImageFormatTIFF},
        {picture, kImageFormatJPEG, QStringLiteral("jpg"), kImageFormatJPEG},
        {picture, kImageFormatHEIC, QStringLiteral("heic"), kImageFormatHEIC},
        {picture, kImageFormatGIF, QStringLiteral("gif"), kImageFormatGIF},
        {picture, kImageFormatPICT, QStringLiteral("pict"), kImageFormatPICT},
        {picture, 42, QStringLiteral("tiff"), 42},
        {QStringLiteral("<p>text</p>"), kImageFormatNone, QStringLiteral("html"), kImageFormatNone},
        {QByteArray("bytes"), kImageFormatNone, QString(), kImageFormatNone},
    };
    for (const auto &c : cases) {
        const std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithNotebook(*notebook, QString());
        fileRef->setCachedData(c.cache);
        fileRef->setImageFormat(c.format);
        // The extension is asked first on purpose: the table's last column is the format as it
        // stands after that call.
        EXPECT_EQ(fileRef->extension(), c.extension) << c.format;
        EXPECT_EQ(fileRef->imageFormat(), c.formatAfter) << c.format;
    }
}

// A cache that is not required goes two minutes after its last use, at once
// on a strong purge; never while its note is shown or its recording plays.
TEST_F(FileRefTest, PurgeDropsUnusedCaches)
{
    FileRefTestHost host;
    // The column "after" is the number of seconds since the last use. The limit is inclusive: 60
    // seconds keep the cache and exactly 120 drop it. The rows that are kept after 600 seconds
    // show which conditions outweigh both age and a strong purge.
    const struct {
        const char *what;
        bool image, strong, shown, playing;
        uint64_t after;
        bool kept;
    } cases[] = {
        {"used a minute ago", false, false, false, false, 60, true},
        {"used two minutes ago", false, false, false, false, 120, false},
        {"a strong purge", false, true, false, false, 0, false},
        {"on the page shown", false, true, true, false, 600, true},
        {"playing", false, true, false, true, 600, true},
        {"an image", true, true, false, false, 600, true},
    };
    for (const auto &c : cases) {
        host.shown = c.shown;
        host.playing = c.playing;
        const std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithNotebook(*notebook, QString());
        // A picture set as the image counts as required and survives, whereas plain cached bytes
        // are free to go.
        if (c.image)
            fileRef->setImage(std::shared_ptr<BWImage>(BWImage::initWithSize(QSizeF(2, 2))));
        else
            fileRef->setCachedData(QByteArray("bytes"));
        // The time passed in is counted from the reference's own last use, so the outcome doesn't
        // depend on the clock or on how fast the test runs.
        fileRef->purge(fileRef->cacheLastUsed() + c.after, c.strong);
        // An empty cache is the monostate alternative of the variant.
        EXPECT_EQ(!std::holds_alternative<std::monostate>(fileRef->cachedData()), c.kept) << c.what;
    }

    // The application's purge notification reaches every reference, also
    // after many made for the notebook were freed on the way.
    host.shown = false;
    // The returned pointer is not kept, so each reference is freed at once while the notebook
    // lives on.
    for (int freed = 0; freed < 300; ++freed)
        NBFileRef::fileRefWithNotebook(*notebook, QString());
    const std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithNotebook(*notebook, QString());
    fileRef->setCachedData(QByteArray("bytes"));
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.purge"), nullptr);
    // The bytes were set a moment ago, so the ordinary purge keeps them. The same notification
    // with "strong" drops them and sets the time of last use to 0.
    EXPECT_FALSE(std::holds_alternative<std::monostate>(fileRef->cachedData()));
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.purge"), nullptr,
                                                                   {{QStringLiteral("strong"), true}});
    EXPECT_EQ(fileRef->cacheLastUsed(), 0u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(fileRef->cachedData()));

    // Closing the notebook detaches its references, and only its own.
    auto other = std::make_shared<NBNotebook>(QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000E1"));
    // The second notebook is there to show that the notification's object selects whose references
    // are detached.
    const std::shared_ptr<NBFileRef> othersRef = NBFileRef::fileRefWithNotebook(*other, QString());
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.detach"), notebook.get());
    EXPECT_FALSE(fileRef->notebookElement());
    EXPECT_EQ(othersRef->notebookElement(), other.get());

    // A reference that outlives its notebook no longer names it.
    other.reset();
    // The reference doesn't keep its notebook alive, and it answers null instead of a stale
    // pointer.
    EXPECT_FALSE(othersRef->notebookElement());
}

// A recording whose folder moved is found in the recordings folder by name.
TEST_F(FileRefTest, RecordingsFollowTheirFolder)
{
    FileRefTestHost host;
    // The host names folder B as the place for recordings, while the reference below is made with
    // a path in A, where no file was ever written.
    host.recordings = folder.filePath(QStringLiteral("B"));
    const QString moved = file(QStringLiteral("B/take.mov"));
    const std::shared_ptr<NBFileRef> recording = NBFileRef::recordingFileRefWithPath(
        folder.filePath(QStringLiteral("A/take.mov")), *notebook, QString(), QString());
    EXPECT_EQ(recording->path(), moved);
    EXPECT_TRUE(recording->inRecordings());
    EXPECT_TRUE(recording->isVideoFile());

    // Compared without regard to case.
    const std::shared_ptr<NBFileRef> inFolder = outside(folder.filePath(QStringLiteral("b/other.png")));
    EXPECT_TRUE(inFolder->inRecordings());
    EXPECT_FALSE(outside(folder.filePath(QStringLiteral("elsewhere.png")))->inRecordings());
}

// An outside file found again where its locator now points counts a move.
TEST_F(FileRefTest, VerifyFollowsTheLocator)
{
    const QString first = file(QStringLiteral("first.txt"));
    const std::shared_ptr<NBFileRef> fileRef = outside(first);
    QString found;
    ASSERT_TRUE(fileRef->verify(&found, nullptr));
    EXPECT_EQ(found, first);
    const QString second = file(QStringLiteral("second.txt"));
    // The first file still exists, so this shows that the locator wins over the remembered path,
    // and not just that it serves when the path is dead.
    fileRef->setLocator(BWFileLocator(second));
    ASSERT_TRUE(fileRef->verify(&found, nullptr));
    EXPECT_EQ(found, second);
    EXPECT_EQ(fileRef->path(), second);
    // The first verify found the file in its old place and did not count, so the total is 1.
    EXPECT_EQ(fileRef->moveCount(), 1u);
}

// Pictures met in text become store references queued for writing.
TEST_F(FileRefTest, NotebookPicturesBecomeStoreReferences)
{
    // The maker lets the notebook create full file references itself. It is global and is taken
    // back once the calls that need it are done.
    SetFileRefMaker(&FileRefElementMaker());
    const QString guid = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000E1");
    const uint64_t ordersBefore = controller->workOrderCount();
    ASSERT_TRUE(notebook->addImageFileRef(guid, "picture bytes", QStringLiteral("png")));
    // A second reference under a registered GUID is refused.
    EXPECT_FALSE(notebook->addImageFileRef(guid, "other bytes", QStringLiteral("png")));
    SetFileRefMaker(nullptr);
    auto *fileRef = dynamic_cast<NBFileRef *>(notebook->elementForGuid(guid, kElementFileRef).get());
    ASSERT_TRUE(fileRef);
    EXPECT_EQ(fileRef->domain(), kFileDomainStore);
    EXPECT_EQ(fileRef->extension(), QStringLiteral("png"));
    EXPECT_EQ(fileRef->imageFormat(), kImageFormatPNG);
    EXPECT_TRUE(fileRef->workOrderScheduled());
    // The refused second call must not have queued its bytes: two calls add one order, and the
    // content stays "picture bytes".
    EXPECT_EQ(controller->workOrderCount(), ordersBefore + 1);
    // The bytes can be read before the queued write has been waited for.
    EXPECT_EQ(fileRef->copyFileContents(nullptr), QByteArray("picture bytes"));
    controller->waitForWorkOrders();
    controller->processFinishedWorkOrders();
}

// Pictures and PDF documents are read from the file and kept; a picture is
// never purged, a document is.
TEST_F(FileRefTest, PicturesAndDocumentsAreCached)
{
    QImage pixels(4, 3, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    const QString png = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(pixels.save(png));
    const std::shared_ptr<NBFileRef> picture = outside(png);
    const std::shared_ptr<BWImage> image = picture->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap().size(), QSize(4, 3));
    EXPECT_EQ(picture->imageFormat(), kImageFormatPNG);
    EXPECT_TRUE(picture->cacheRequired());
    // With the file gone, getting the very same image object back proves that it came from the
    // cache.
    ASSERT_TRUE(QFile::remove(png));
    EXPECT_EQ(picture->image(), image);
    // Text is no picture.
    const std::shared_ptr<NBFileRef> text = NBFileRef::fileRefWithNotebook(*notebook, QString());
    text->setCachedData(QStringLiteral("<p/>"));
    EXPECT_FALSE(text->image());
    // The text is matched as it is logged, spelling included.
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Cached image niot an image")));

    // The document checks need a real PDF from the system. Without one the test ends as skipped at
    // this point, and the check on the false PDF is not reached either.
    const QString manual = DebianManualPdf();
    if (manual.isEmpty())
        GTEST_SKIP() << "no PDF manual installed";
    const std::shared_ptr<NBFileRef> pdf = outside(manual);
    ASSERT_TRUE(pdf->pdfDocument());
    EXPECT_GT(pdf->pdfDocument()->pageCount(), 0);
    EXPECT_FALSE(pdf->cacheRequired());
    // A weak purge exactly one lifetime after the last use is enough, since a document can be read
    // again and isn't marked as required.
    pdf->purge(pdf->cacheLastUsed() + NBFileRef::kCacheLifetime, false);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(pdf->cachedData()));

    log.clear();
    EXPECT_FALSE(outside(file(QStringLiteral("fake.pdf"), "not a pdf"))->pdfDocument());
    EXPECT_EQ(log.records().filter(QStringLiteral("PDF document not found or couldn't be loaded")).size(), 1);
}

// A note copied through an archive brings its stored data along inline: read
// into another place it gets new store data under a new GUID, queued for the
// notebook's file. Undo records of this notebook keep the reference they
// name; bytes that do not decode fail the note's data and store nothing.
TEST_F(FileRefTest, ArchivedNoteDataIsStoredAgain)
{
    const std::shared_ptr<NBFileRef> stored = NBFileRef::fileRefWithNotebook(*notebook, QString::fromLatin1(kDataGuid));
    // The note is made on its own, outside any page, and is saved only to obtain its record.
    auto original = std::make_shared<NBNote>(QString(), kNoteTypePDF);
    original->setFileRef(stored);
    SaveInfo saveInfo;
    saveInfo.archiveForm = true;
    BWXmlEncoder encoder;
    ASSERT_TRUE(original->saveToXml(encoder, saveInfo));
    const QString archived = encoder.xml();
    // The archive carries the bytes as base64, which gives the loop a known piece of text to
    // damage.
    const QString bytes = QString::fromLatin1(QByteArray("stored bytes").toBase64());
    ASSERT_TRUE(archived.contains(bytes));

    // The rows differ in whether the record comes from undo and whether its bytes decode. Only the
    // pasted, intact record may lead to new store data.
    const struct {
        const char *name;
        bool fromUndo;
        bool damaged;
        bool newData;
    } rows[] = {
        {"pasted", false, false, true},
        {"undone in its notebook", true, false, false},
        {"damaged bytes", false, true, false},
    };
    for (const auto &[name, fromUndo, damaged, newData] : rows) {
        SCOPED_TRACE(name);
        // The record is copied first because replace changes the string in place and later rows
        // need the intact text. The "@" is not part of the base64 alphabet.
        const QString record = damaged ? QString(archived).replace(bytes, QStringLiteral("@@not base64@@")) : archived;
        const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(record);
        ASSERT_TRUE(decoder);
        OpenInfo openInfo;
        openInfo.notebook = notebook.get();
        // Each row gets an empty map, the undo row too, so fromUndo is what separates the first
        // two rows.
        openInfo.guidMap = GuidMap();
        openInfo.fromUndo = fromUndo;
        auto note = std::make_shared<NBNote>(QString(), kNoteTypePDF);
        const uint64_t ordersBefore = controller->workOrderCount();
        note->loadFromXml(*decoder, openInfo);
        EXPECT_EQ(controller->workOrderCount(), ordersBefore + (newData ? 1 : 0));
        if (damaged) {
            // Damaged bytes leave the note without a reference and queue nothing, so this row has
            // no work orders to wait for.
            EXPECT_FALSE(note->fileRef());
            EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Can't create data for note")));
            continue;
        }
        const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(note->fileRef());
        ASSERT_TRUE(fileRef);
        // Shared pointers compare by object: undo must find the very reference registered in the
        // notebook, and pasting must not.
        EXPECT_EQ(fileRef == stored, !newData);
        EXPECT_EQ(fileRef->domain(), kFileDomainStore);
        EXPECT_EQ(fileRef->extension(), QStringLiteral("txt"));
        // Queued bytes are read from memory until their write completes.
        EXPECT_EQ(fileRef->copyFileContents(nullptr), QByteArray("stored bytes"));
        // The write is finished before the next row takes its own count of work orders.
        controller->waitForWorkOrders();
        controller->processFinishedWorkOrders();
    }
}

// A file note copies its outside file into the notebook only when there is
// one to copy and nothing is locked. Once the copy is written, the note's
// reference names the stored bytes, which outlive the outside file.
TEST_F(FileRefTest, AFileNoteImportsItsOutsideFileIntoTheStore)
{
    AlertRecorder alerts;
    BWAlertService::setSharedService(&alerts);
    // The service holds a pointer to the local recorder. The guard is declared after it and
    // therefore runs first, also when a failed assertion leaves the test early.
    const auto noAlerts = qScopeGuard([] { BWAlertService::setSharedService(nullptr); });
    const std::shared_ptr<NBSection> section = notebook->createSection(QString(), QStringLiteral("Section"));
    const std::shared_ptr<NBPage> page = section->createPage(QString(), QStringLiteral("Page"), true);
    const auto fileNote = [&](const std::shared_ptr<NBFileRef> &ref) {
        const auto note = std::dynamic_pointer_cast<NBFileNote>(page->createNote(QString(), kNoteTypeFile));
        EXPECT_TRUE(note);
        note->setFileRef(ref);
        return note;
    };
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Folder.d")));
    // Each refused case lacks one thing. "Folder.d" has an extension but is no file, "README" is a
    // file without an extension, and "gone.txt" has an extension but nothing behind it.
    const struct {
        const char *name;
        std::shared_ptr<NBFileRef> ref;
        bool importable;
    } cases[] = {
        {"an outside file", outside(file(QStringLiteral("agenda.txt"))), true},
        {"a folder", outside(folder.filePath(QStringLiteral("Folder.d"))), false},
        {"no extension", outside(file(QStringLiteral("README"))), false},
        {"a missing file", outside(folder.filePath(QStringLiteral("gone.txt"))), false},
        {"store data", NBFileRef::fileRefWithNotebook(*notebook, QString::fromLatin1(kDataGuid)), false},
        {"no reference", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileNote(c.ref)->canImportFile(), c.importable);
    }
    const auto locks = fileNote(outside(file(QStringLiteral("locks.txt"))));
    // Each function locks one level of the containment, from the note up to its notebook. Every
    // lock alone must block the import, and checking again after unlocking shows that nothing else
    // did.
    const std::vector<std::pair<const char *, std::function<void(bool)>>> lockers = {
        {"the note", [&](bool on) { locks->setLocked(on); }},
        {"its page", [&](bool on) { page->setLocked(on); }},
        {"its section", [&](bool on) { section->setUserLocked(on); }},
        {"its notebook", [&](bool on) { notebook->setUserLocked(on); }},
    };
    for (const auto &[name, lock] : lockers) {
        SCOPED_TRACE(name);
        lock(true);
        EXPECT_FALSE(locks->canImportFile());
        lock(false);
        EXPECT_TRUE(locks->canImportFile());
    }

    const QString path = file(QStringLiteral("report.txt"), "report bytes");
    const auto imported = fileNote(outside(path));
    // The reference is fetched before the import to show that the note keeps the same object,
    // whose domain changes from outside to store.
    const auto ref = std::dynamic_pointer_cast<NBFileRef>(imported->fileRef());
    // This only starts the copy. The reference is checked after the work order has finished and
    // been processed, in that order.
    imported->importFile();
    controller->waitForWorkOrders();
    controller->processFinishedWorkOrders();
    EXPECT_EQ(ref->domain(), kFileDomainStore);
    EXPECT_TRUE(ref->path().isEmpty());
    EXPECT_EQ(ref->extension(), QStringLiteral("txt"));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(ref->verify(nullptr, nullptr));
    EXPECT_EQ(ref->copyFileContents(nullptr), QByteArray("report bytes"));
    // The data now lies in the store, so there is nothing left to import.
    EXPECT_FALSE(imported->canImportFile());
    EXPECT_TRUE(alerts.alerts.empty());

    // A file gone since the menu was shown is told, and nothing changes.
    const QString gone = file(QStringLiteral("gone soon.txt"));
    const auto missing = fileNote(outside(gone));
    // The file is removed after the note got its reference, so the import itself has to notice. It
    // alerts the user, queues no work order and leaves the reference pointing outside.
    ASSERT_TRUE(QFile::remove(gone));
    const uint64_t ordersBefore = controller->workOrderCount();
    missing->importFile();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't import file."));
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("I can't import the note's file, %1. The file can't be located.").arg(gone));
    EXPECT_EQ(controller->workOrderCount(), ordersBefore);
    EXPECT_EQ(std::dynamic_pointer_cast<NBFileRef>(missing->fileRef())->domain(), kFileDomainOutside);
}

// A drawing whose record lies in an outside file reads it only from a bounded
// regular file, and at once whatever stands there instead.
TEST_F(FileRefTest, ADrawingReadsItsRecordOnlyFromABoundedRegularFile)
{
    const auto loads = [&](const QString &path) {
        NBDrawingNote drawing{QString()};
        drawing.setFileRef(outside(path));
        // The type is checked besides the return value, so that a load counts only if the record's
        // "oval" really arrived in the drawing.
        return drawing.ensureDrawingLoaded() && drawing.drawingType() == kDrawingOval;
    };
    EXPECT_TRUE(loads(file(QStringLiteral("oval.xml"), "<drawing><type>oval</type><size>{100, 50}</size></drawing>")));

    // The files bear the same name as the readable record above, so a refusal can't come from the
    // name.
    const HostileFiles hostile(folder.filePath(QStringLiteral("hostile")), QStringLiteral("oval.xml"));
    ASSERT_TRUE(hostile.isValid());
    for (const HostileFile &file : hostile.files()) {
        SCOPED_TRACE(file.what);
        // The watch is set up before the load so that it covers the whole attempt. A load that
        // opened the pipe and waited would show as released.
        const FifoWatch watch(hostile.fifo());
        log.clear();
        EXPECT_FALSE(loads(file.path));
        EXPECT_FALSE(watch.released()) << "the read waited for a writer";
        // The log is cleared for each file, so each refusal must report itself exactly once.
        EXPECT_EQ(log.records().filter(QStringLiteral("Can't load XML for drawing")).size(), 1);
    }
}
