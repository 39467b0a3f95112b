/*
 * Packs notebook files in memory, writes them to disk and opens them through Q3FileController,
 * then checks what the open left behind: the controller, its directory and free space, the calls
 * to the notebook maker, the alerts and the log. The base fixture holds the shared state. m_path
 * is where open() writes its bytes, while m_guid and m_type are passed by reference, so an open
 * changes them and a direct second call needs m_type set again. Tests that open more than once
 * also clear the recorded notebooks or alerts in between, so that one open is not judged by the
 * leftovers of another.
 */
#include "SkipReport.h"
#include "BWFileReaderWriter.h"
#include "BWWriteMutex.h"
#include "ControllerFixture.h"
#include "Core/fileSupport.h"
#include "ImmutableItems.h"
#include "bwSafeFileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <sys/file.h>
#include <sys/mount.h>

namespace {

using fixture::Container;

// Adds nothing to the base fixture; it gives these tests their own suite name.
class Q3FileControllerOpenTest : public ControllerTestBase
{
};

// Builds the GUIDs of the packed elements: the number is written in hexadecimal, padded with zeros
// to twelve digits and put in upper case. Guid(0xE) ends in 00000000000E and Guid(0x11) in
// 000000000011, so the argument is best written in hex too.
QString Guid(int last)
{
    return QStringLiteral("0A1B2C3D-0000-4000-8000-%1").arg(last, 12, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Checks a successful open from end to end. The expected offsets come from the container that the
// builder returns, so the test follows the layout instead of repeating fixed positions.
TEST_F(Q3FileControllerOpenTest, OpensAFixturePackedFromTheLayout)
{
    const Container container = fixture::Build(fixture::NotebookElements());
    const auto controller = open(container.bytes);
    ASSERT_TRUE(controller) << m_log.records().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_guid, QString::fromLatin1(fixture::kNotebookGuid));
    EXPECT_EQ(m_type, kNotebookTypeUser);
    EXPECT_FALSE(controller->readOnly());
    EXPECT_TRUE(m_alerts.alerts.empty());

    // The maker got the GUID, the type and the outside file references.
    ASSERT_EQ(m_maker.calls.size(), 1u);
    EXPECT_EQ(m_maker.calls[0].guid, m_guid);
    // Only the element with GUID 0xE is an outside file reference; it is the fifth entry in the
    // types listed below.
    EXPECT_EQ(m_maker.calls[0].fileRefGuids, QStringList{Guid(0xE)});
    ASSERT_EQ(m_maker.notebooks.size(), 1u);
    EXPECT_EQ(m_maker.notebooks[0]->controller, controller);
    EXPECT_EQ(m_maker.notebooks[0]->name, QStringLiteral("Tom"));
    EXPECT_EQ(m_maker.notebooks[0]->path, m_path);

    // The first six elements carry consecutive GUIDs from 0xA to 0xF in this order, so one index
    // picks the type, the GUID and the packed location alike: index 2 is the page, GUID 0xC.
    const uint32_t types[] = {kQ3TypeNotebook, kQ3TypeSection, kQ3TypePage, kQ3TypeNote, kQ3TypeFileRef, kQ3TypeData};
    // Seven, although eight blocks are packed: the free block is kept in freeSpace() and has no
    // place in the GUID directory. The seventh element is the preview, GUID 0x11.
    EXPECT_EQ(controller->directory().size(), 7);
    for (int index = 0; index < 6; ++index) {
        const Q3ElementLocator *locator = controller->locatorForGuid(Guid(0xA + index));
        ASSERT_TRUE(locator) << index;
        EXPECT_EQ(locator->type, types[index]);
        EXPECT_EQ(locator->location, container.locations[size_t(index)]);
    }
    // The data element is the one that has extension bytes and slack, so it shows that the three
    // sizes are read from separate fields: 5 bytes of data, 7 of extension and 20 wasted.
    Q3ElementLocator *data = controller->locatorForGuid(Guid(0xF));
    EXPECT_EQ(data->length, 5u);
    EXPECT_EQ(data->extensionLength, 7u);
    EXPECT_EQ(data->wastedBytes, 20u);
    EXPECT_TRUE(data->embeddedInText);
    EXPECT_EQ(controller->formatFromLocator(*data), kQ3FormatUnknown);
    EXPECT_EQ(controller->formatFromLocator(*controller->locatorForGuid(Guid(0xA))), kQ3FormatXml);

    EXPECT_EQ(controller->previewGuid(), Guid(0x11));
    ASSERT_EQ(controller->freeSpace().size(), 1u);
    EXPECT_EQ(controller->freeSpace()[0].location, container.locations[6]);
    EXPECT_EQ(controller->freeSpace()[0].length, 400u);
    EXPECT_EQ(controller->directoryLocator().location, container.directoryOffset);
    // Eight entries of 64 bytes make 512. The free block's entry counts here, unlike in
    // directory().size(), and the directory's own 64-byte prefix does not.
    EXPECT_EQ(controller->directoryLocator().length, 8u * 64);
    EXPECT_EQ(controller->directoryLocator().type, kQ3TypeDirectory);
    EXPECT_EQ(controller->logicalFileSize(), container.logicalSize);
}

// Each kind of damage must give one log message and exactly one alert whose details match the
// error code, and must stop the open before a notebook is made.
TEST_F(Q3FileControllerOpenTest, RefusesDamagedFilesWithTheirCodeAndMessage)
{
    struct Case {
        const char *name;
        std::function<void(Container &)> damage;
        FileErrorCode code;
        const char *message;
    };
    // The first case writes 5 into the two-byte version field at offset 4, one above the highest
    // version opened in these tests. The second leaves 40 bytes, fewer than the 64 of a file
    // prefix. The third changes the first character of the GUID in the notebook's directory entry,
    // which starts 26 bytes into the entry, so it no longer agrees with the GUID stored elsewhere
    // in the file.
    const Case cases[] = {
        {"a later version", [](Container &c) { fixture::PutInteger(c.bytes, 4, 5, 2); }, kFileErrorNewerVersion,
         "Newer database version"},
        {"a 40-byte file", [](Container &c) { c.bytes.truncate(40); }, kFileErrorCantRead, "Can't read file prefix"},
        {"an NTBK GUID mismatch", [](Container &c) { c.bytes[c.entryOffset(0) + 26] = 'F'; }, kFileErrorDamaged,
         "Notebook GUID mismatch"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The log and the alerts belong to the fixture and live through the whole loop. Without
        // clearing them, a message from an earlier case could satisfy this one and the count of
        // one alert would fail.
        m_log.clear();
        m_alerts.alerts.clear();
        Container container = fixture::Build(fixture::NotebookElements());
        test.damage(container);
        EXPECT_FALSE(open(container.bytes));
        EXPECT_TRUE(loggedFailure(QString::fromLatin1(test.message))) << m_log.records().join('\n').toStdString();
        ASSERT_EQ(m_alerts.alerts.size(), 1u);
        EXPECT_EQ(m_alerts.alerts[0].message, QStringLiteral("Can't open notebook."));
        EXPECT_EQ(m_alerts.alerts[0].moreInfo, OpenFailureText(test.code, QStringLiteral("Tom"), QString()));
    }
    EXPECT_TRUE(m_maker.notebooks.empty());
}

// A file that does not begin as a container is logged as an invalid prefix
// and the user is told it is no notebook at all.
TEST_F(Q3FileControllerOpenTest, AFileOfOtherContentIsToldToBeNoNotebook)
{
    // One wrong byte at the very start is enough; the rest of the container is still whole.
    Container container = fixture::Build(fixture::NotebookElements());
    container.bytes[0] = 'X';
    EXPECT_FALSE(open(container.bytes));
    EXPECT_TRUE(loggedFailure(QStringLiteral("Invalid file prefix")));
    ASSERT_EQ(m_alerts.alerts.size(), 1u);
    // This text names the file with its extension, while the texts for the other failures use the
    // bare notebook name.
    EXPECT_EQ(m_alerts.alerts[0].moreInfo,
              QStringLiteral("The file \"Tom.HFquilo3\" is not a Quilo notebook, so it can't be opened."));
    EXPECT_TRUE(m_maker.notebooks.empty());
}

TEST_F(Q3FileControllerOpenTest, OpenFailureTextsFollowTheCode)
{
    EXPECT_EQ(OpenFailureText(kFileErrorNewerVersion, QStringLiteral("Tom"), QString()),
              QStringLiteral("The notebook you're trying to open, \"Tom\", was created by a later version of Quilo, so "
                             "it can't be opened.\n\nPlease go to our website and download the latest version."));
    EXPECT_EQ(OpenFailureText(kFileErrorDamaged, QStringLiteral("Tom"), QString()),
              QStringLiteral("The notebook \"Tom\" can't be opened. The file appears to be damaged; its contents can't "
                             "be identified.\n\nPlease contact Harrowfen so we can help you resolve this issue."));
    EXPECT_EQ(OpenFailureText(kFileErrorInUse, QStringLiteral("Tom"), QString()),
              QStringLiteral("The notebook \"Tom\" can't be opened. The file is currently being used by an unknown "
                             "person."));
    EXPECT_EQ(OpenFailureText(kFileErrorNoPermission, QStringLiteral("Tom"), QString()),
              QStringLiteral("The notebook \"Tom\" can't be opened. You don't have permission to access the file or "
                             "its folder."));
    EXPECT_EQ(OpenFailureText(kFileErrorCantRead, QStringLiteral("Tom"), QString()),
              QStringLiteral("The notebook \"Tom\" can't be opened. The file can't be read.\n\nPlease contact "
                             "Harrowfen so we can help you resolve this issue."));
    // A code without a text of its own must fall back to the text for an unknown error, so the
    // user still gets an explanation.
    EXPECT_EQ(OpenFailureText(40, QStringLiteral("Tom"), QString()),
              OpenFailureText(kFileErrorUnknown, QStringLiteral("Tom"), QString()));
}

// The type passed in is a request that the open may change. Without the master flag, no type at
// all becomes a user notebook. With the flag, a user request turns into a master, but the more
// specific requests for sync and template are kept.
TEST_F(Q3FileControllerOpenTest, OlderVersionsOpenAndTheMasterFlagDecidesTheType)
{
    struct Case {
        uint16_t version;
        uint8_t master;
        int32_t asked;
        int32_t expected;
    };
    const Case cases[] = {
        {4, 0, kNotebookTypeNone, kNotebookTypeUser},
        {3, 0, kNotebookTypeUser, kNotebookTypeUser},
        {4, 1, kNotebookTypeUser, kNotebookTypeMaster},
        {4, 1, kNotebookTypeMasterForSync, kNotebookTypeMasterForSync},
        {4, 1, kNotebookTypeTemplate, kNotebookTypeTemplate},
    };
    for (const Case &test : cases) {
        // The flag is converted to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << test.version << " " << int(test.master) << " " << test.asked);
        // Lets go of the notebook from the previous pass. All cases share one GUID, and a notebook
        // that is still open is answered with its existing controller instead of a fresh open.
        m_maker.notebooks.clear();
        const Container container =
            fixture::Build(fixture::NotebookElements(), fixture::kNotebookGuid, test.version, test.master);
        EXPECT_TRUE(open(container.bytes, test.asked));
        EXPECT_EQ(m_type, test.expected);
    }
}

TEST_F(Q3FileControllerOpenTest, ReadOnlyFilesAndHelpNotebooksOpenWithoutWriteAccess)
{
    const Container container = fixture::Build(fixture::NotebookElements());
    auto help = open(container.bytes, kNotebookTypeHelp);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->readOnly());
    // A help notebook is read-only by its type alone: the file itself could be written, yet it
    // gets an accessor that is not the writing kind.
    EXPECT_FALSE(dynamic_cast<BWFileReaderWriter *>(help->accessor()));
    m_maker.notebooks.clear();
    help.reset();

    ASSERT_TRUE(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup));
    // The help open left its own type in m_type. Asking for a user notebook again makes sure that
    // the read-only result below comes from the file's permissions. The call goes straight to the
    // controller because open() would first write to the file that has just been locked.
    m_type = kNotebookTypeUser;
    const auto locked = Q3FileController::controllerWithOldFile(m_path, nullptr, m_guid, m_type, true);
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->readOnly());
    EXPECT_FALSE(QFile::exists(BWWriteMutex::mutexPathForFile(m_path)));
}

TEST_F(Q3FileControllerOpenTest, NotebooksAmongTheApplicationsResourcesOpenReadOnly)
{
    // The resources of the test program's installation: made for the test.
    const QString resources = PathToAppResources();
    // Remembers whether the resources folder was there before, so that the cleanup removes the
    // whole folder only if this test created it and otherwise takes away just its own file.
    const bool made = !QFileInfo::exists(resources);
    const QString path = resources + QStringLiteral("/Templates/Help.HFquilo3");
    ASSERT_TRUE(WriteTestFile(path, fixture::Build(fixture::NotebookElements()).bytes));
    int32_t type = kNotebookTypeUser;
    QString guid;
    const auto controller = Q3FileController::controllerWithOldFile(path, nullptr, guid, type, true);
    // An EXPECT that also covers a null controller, instead of an ASSERT, so that the test goes on
    // to the cleanup below even when the open fails.
    EXPECT_TRUE(controller && controller->readOnly());
    EXPECT_FALSE(QFile::exists(BWWriteMutex::mutexPathForFile(path)));
    if (made)
        QDir(resources).removeRecursively();
    else
        QFile::remove(path);
}

// Open notebooks are recognised by the GUID inside the file and not by path. The second open
// therefore returns the same controller, makes no second notebook and leaves the first path in
// place.
TEST_F(Q3FileControllerOpenTest, ANotebookAlreadyOpenKeepsItsController)
{
    const Container container = fixture::Build(fixture::NotebookElements());
    const auto first = open(container.bytes);
    ASSERT_TRUE(first);
    // A copy of the same notebook under another name answers the open one.
    const QString copy = m_folder.filePath(QStringLiteral("Copy.HFquilo3"));
    ASSERT_TRUE(WriteTestFile(copy, container.bytes));
    int32_t type = kNotebookTypeNone;
    QString guid;
    EXPECT_EQ(Q3FileController::controllerWithOldFile(copy, nullptr, guid, type, true), first);
    EXPECT_EQ(m_maker.notebooks.size(), 1u);
    EXPECT_EQ(m_maker.notebooks[0]->path, m_path);
}

TEST_F(Q3FileControllerOpenTest, AnotherComputersMutexAsksWhetherToOpenAndCancelSaysNothingMore)
{
    const Container container = fixture::Build(fixture::NotebookElements());
    ASSERT_TRUE(WriteTestFile(m_path, container.bytes));
    const auto otherComputer = BWWriteMutex::createForComputer(QStringLiteral("T3RoZXI="), m_path, false);
    ASSERT_TRUE(otherComputer);
    QString owner;
    FileErrorCode code = 0;
    // Tries the file directly first, to learn the owner text that the mutex reports. The expected
    // question is built from it, so the test does not depend on how the owner is worded.
    EXPECT_FALSE(BWFileReaderWriter::create(m_path, &owner, &code));
    ASSERT_EQ(code, kFileErrorInUse);
    ASSERT_FALSE(owner.isEmpty());
    const QString question =
        QStringLiteral("The notebook \"Tom\" appears to be in use by %1. If you are ABSOLUTELY SURE that person is not "
                       "using the notebook now, click Open.\n\nIf two people work on the same notebook at the same "
                       "time, the notebook WILL be damaged, so please be sure.")
            .arg(owner);

    // Answers are button indexes: 0 is Open and 1 is Cancel. After Cancel the question must remain
    // the only alert, with no "Can't open notebook." following it.
    m_alerts.answers = {1};
    EXPECT_FALSE(open(container.bytes));
    ASSERT_EQ(m_alerts.alerts.size(), 1u);
    EXPECT_EQ(m_alerts.alerts[0].message, QStringLiteral("Notebook in use?"));
    EXPECT_EQ(m_alerts.alerts[0].moreInfo, question);
    EXPECT_EQ(m_alerts.alerts[0].buttons, QStringList({QStringLiteral("Open"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(m_maker.notebooks.empty());

    // Open: the file is opened without taking the mutex, which stays the other's.
    m_alerts.alerts.clear();
    m_alerts.answers = {0};
    const auto controller = open(container.bytes);
    ASSERT_TRUE(controller);
    EXPECT_EQ(m_alerts.alerts.size(), 1u);
    EXPECT_FALSE(controller->readOnly());
    EXPECT_FALSE(controller->accessor()->mutex());
    EXPECT_TRUE(QFile::exists(otherComputer->mutexPath()));
}

// Here the notebook object already exists, so the controller attaches itself to it and the
// notebook maker must not be called. The file reference GUIDs come back through the list argument.
TEST_F(Q3FileControllerOpenTest, ARedirectedNotebookTakesTheNewController)
{
    ASSERT_TRUE(WriteTestFile(m_path, fixture::Build(fixture::NotebookElements()).bytes));
    TestControlledNotebook notebook(QString::fromLatin1(fixture::kNotebookGuid));
    notebook.path = m_path;
    QStringList fileRefGuids;
    const auto controller = Q3FileController::controllerWithRedirectedNotebook(notebook, fileRefGuids, true);
    ASSERT_TRUE(controller);
    EXPECT_EQ(notebook.controller, controller);
    EXPECT_EQ(controller->notebook(), &notebook);
    EXPECT_EQ(fileRefGuids, QStringList{Guid(0xE)});
    EXPECT_TRUE(m_maker.calls.empty());

    // Moved: the file is opened again at its new path.
    const QString moved = m_folder.filePath(QStringLiteral("Moved.HFquilo3"));
    // The file has to be at its new place before the path is updated, because the update opens it
    // there. The last check shows the other side: the old path no longer has a file, so going back
    // to it fails.
    ASSERT_TRUE(QFile::rename(m_path, moved));
    EXPECT_TRUE(controller->updateNotebookPath(moved));
    EXPECT_EQ(notebook.path, moved);
    EXPECT_EQ(controller->notebookPath(), moved);
    EXPECT_FALSE(controller->updateNotebookPath(m_path));
}

// A notebook whose write mutex cannot be made beside it is read as a read-only
// file is: opened, writing nothing, taking no mutex, with no alert here.
TEST_F(Q3FileControllerOpenTest, WhereNoLockFileCanBeMadeTheNotebookOpensReadOnly)
{
    const QByteArray bytes = fixture::Build(fixture::NotebookElements()).bytes;
    const QString folder = m_folder.filePath(QStringLiteral("place"));
    const QString path = folder + QStringLiteral("/Tom.HFquilo3");
    // Run once for each cause. The bytes are compared to prove that nothing was written, and the
    // notebook is released at the end so that the next run really opens its file. An ASSERT in
    // here leaves only the lambda, not the test.
    const auto expectReadOnly = [&] {
        int32_t type = kNotebookTypeUser;
        QString guid;
        const auto controller = Q3FileController::controllerWithOldFile(path, nullptr, guid, type, true);
        ASSERT_TRUE(controller) << m_log.records().join('\n').toStdString();
        EXPECT_TRUE(controller->readOnly());
        EXPECT_FALSE(controller->hasWorkQueue());
        EXPECT_EQ(controller->directory().size(), 7);
        EXPECT_TRUE(m_alerts.alerts.empty());
        EXPECT_FALSE(QFile::exists(BWWriteMutex::mutexPathForFile(path)));
        EXPECT_EQ(ReadTestFile(path), bytes);
        m_maker.notebooks.clear();
    };
    {
        SCOPED_TRACE("a folder no one may add to");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(WriteTestFile(path, bytes));
        // The immutable attribute stops new files from being added to the folder, even by root,
        // but leaves the files in it writable. The check that follows confirms this, so a
        // read-only result can only come from the missing mutex.
        const ScopedImmutable locked(folder);
        if (!locked.isSet())
            QUILO_SKIP_WITHOUT_PRIVILEGE() << "the immutable attribute cannot be set here";
        ASSERT_TRUE(QFileInfo(path).isWritable());
        expectReadOnly();
    }
    {
        SCOPED_TRACE("a full disk");
        const QByteArray mountPoint = QFile::encodeName(folder);
        if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            QUILO_SKIP_WITHOUT_PRIVILEGE() << "no small tmpfs can be mounted here (" << std::strerror(errno) << ")";
        // The mount hides what the folder held, so the notebook is written again, and before the
        // filler takes the remaining space.
        ASSERT_TRUE(WriteTestFile(path, bytes));
        QFile filler(folder + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'f');
        // The flush matters: QFile buffers small writes, so a full disk may show only when the
        // buffer is handed to the system. The loop ends at the first block that fails either way.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        expectReadOnly();
        umount2(mountPoint.constData(), MNT_DETACH);
    }
}

// What a full save killed before its rename left beside the notebook, and
// what an opener killed while making its lock file left beside that, goes
// when the notebook is opened for writing: only temporary files of those
// names that no process holds. A file the user made stays.
TEST_F(Q3FileControllerOpenTest, OpeningRemovesTheTemporaryFilesThatKilledWritersLeft)
{
    ASSERT_TRUE(WriteTestFile(m_path, fixture::Build(fixture::NotebookElements()).bytes));
    const QString mutexPath = BWWriteMutex::mutexPathForFile(m_path);
    const QString killedSave = TemporaryPathBeside(m_path);
    const QString killedLock = TemporaryPathBeside(mutexPath);
    // A second call for the same notebook gives a different name, so a dead and a running save can
    // lie side by side.
    const QString runningSave = TemporaryPathBeside(m_path);
    // Near misses that must survive: one has a plain word in the middle, one lacks the leading dot
    // and one lacks the .tmp ending.
    const QStringList usersFiles = {m_folder.filePath(QStringLiteral(".Tom.HFquilo3.notes.tmp")),
                                    m_folder.filePath(QStringLiteral("Tom.HFquilo3.tmp")),
                                    m_folder.filePath(QStringLiteral(".Tom.HFquilo3.0123456789abcdef"))};
    for (const QString &path : QStringList{killedSave, killedLock, runningSave} + usersFiles)
        ASSERT_TRUE(WriteTestFile(path, "partial"));
    // Plays the process that is still saving. An flock belongs to the open file, not to the
    // process, so a lock taken here also holds against another open of the same file in this test.
    // It lasts only while this QFile stays open.
    QFile running(runningSave);
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    ASSERT_EQ(flock(running.handle(), LOCK_EX | LOCK_NB), 0);

    m_type = kNotebookTypeNone;
    const auto controller = Q3FileController::controllerWithOldFile(m_path, nullptr, m_guid, m_type, true);
    ASSERT_TRUE(controller);
    EXPECT_FALSE(QFile::exists(killedSave));
    EXPECT_FALSE(QFile::exists(killedLock));
    EXPECT_TRUE(QFile::exists(runningSave));
    for (const QString &path : usersFiles)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(mutexPath));
}

namespace {

// A notebook that writes an element while it reads itself: its preview (an
// element that the test notebook, which has no model, keeps).
class WritingNotebookMaker : public TestNotebookMaker
{
public:
    Q3ControlledNotebook *openNotebook(const std::shared_ptr<Q3FileController> &controller, const QString &guid,
                                       const BWFileLocator *locator, int32_t type, const QStringList &fileRefGuids,
                                       bool reportErrors) override
    {
        // Saves before the base class has made the notebook, so the write reaches the controller
        // in the middle of its open. The GUID is that of the packed preview, so an existing
        // element is replaced.
        controller->saveNoteData(QByteArray("written while opening"), writtenGuid, kQ3FormatJpeg, QString(), 0);
        return TestNotebookMaker::openNotebook(controller, guid, locator, type, fileRefGuids, reportErrors);
    }
    QString writtenGuid = Guid(0x11);
};

} // namespace

TEST_F(Q3FileControllerOpenTest, AnElementWrittenWhileTheNotebookOpensIsKept)
{
    WritingNotebookMaker maker;
    SetQ3NotebookMaker(&maker);
    const auto controller = open(fixture::Build(fixture::NotebookElements()).bytes);
    ASSERT_TRUE(controller);
    // The write must be committed to the file, since the check at the end reads it through another
    // open.
    ASSERT_TRUE(controller->commit(true));
    maker.notebooks.clear();

    // The plain maker has to be back before the file is opened again. With the writing one still
    // set, the reopen would save the same bytes once more, and the last check would pass even if
    // the first write had been lost.
    SetQ3NotebookMaker(&m_maker);
    m_type = kNotebookTypeNone;
    const auto reopened = Q3FileController::controllerWithOldFile(m_path, nullptr, m_guid, m_type, true);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->copyData(maker.writtenGuid), QByteArray("written while opening"));
}
