#include "SkipReport.h"
#include "BWWriteMutex.h"
#include "ImmutableItems.h"
#include "IndependentQ3Reader.h"
#include "ManagerFixture.h"
#include "NoteKindsOnPage.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBPlaceholderNotes.h"
#include "Model/NBSection.h"
#include "Model/NBTagManager.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <typeinfo>

// The notebook manager over real notebook files: making, saving, closing and
// reopening notebooks, refusing a second copy of an open one, the scratchpad,
// and what it remembers across runs.

namespace {

// The kinds of note the round trip puts on its pages.
const std::vector<int32_t> kRoundTripNoteTypes = {kNoteTypeText};

// A page named so in the section, with one note of each round-trip kind,
// every element handed to the notebook's file.
void AddPage(NBNotebook &notebook, NBSection &section, const QString &name)
{
    const std::shared_ptr<NBPage> page = section.createPage(QString(), name, true);
    page->setDefaultOptions();
    double y = 100;
    for (const int32_t type : kRoundTripNoteTypes) {
        const std::shared_ptr<NBNote> note = page->createNote(QString(), type);
        note->setFrame(QRectF(45, y, 300, 60));
        y += 80;
        notebook.storage()->saveElement(note);
    }
    notebook.storage()->saveElement(page);
    notebook.storage()->saveElement(section.shared_from_this());
}

} // namespace

// Made, filled, saved, closed and opened again, the notebook reads back as it
// was written: every element writes the same record, and the file reads
// through the independent reader with every element in it.
TEST_F(ManagerTest, ANotebookMadeFilledSavedAndReopenedReadsBackTheSame)
{
    const QString path = notebookPath(QStringLiteral("Work"));
    std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
    ASSERT_TRUE(notebook);
    const QString guid = notebook->guid();
    ASSERT_EQ(notebook->children().size(), 1u);
    notebook->makeNewSection();
    ASSERT_EQ(notebook->children().size(), 2u);
    for (const std::shared_ptr<NBElement> &child : notebook->children()) {
        auto &section = dynamic_cast<NBSection &>(*child);
        AddPage(*notebook, section, QStringLiteral("First of ") + section.name());
        AddPage(*notebook, section, QStringLiteral("Second of ") + section.name());
    }
    runIdle();
    manager.saveNotebook(notebook.get());
    EXPECT_FALSE(notebook->dirty());
    const std::map<QString, QString> saved = ElementRecords(*notebook);
    QStringList sectionGuids;
    for (const std::shared_ptr<NBElement> &section : notebook->children())
        sectionGuids.append(section->guid());
    ASSERT_EQ(saved.size(), 2u + 2u * 3u * (1u + kRoundTripNoteTypes.size()));

    manager.closeNotebook(notebook.get(), true);
    EXPECT_TRUE(manager.notebooks().empty());
    notebook.reset();

    const std::optional<QByteArray> bytes = ReadTestFile(path);
    ASSERT_TRUE(bytes);
    QString problem;
    const std::optional<independent::Container> container = independent::Read(*bytes, &problem);
    ASSERT_TRUE(container) << problem.toStdString();
    EXPECT_EQ(QString::fromLatin1(container->guid), guid);
    for (const auto &[elementGuid, record] : saved)
        EXPECT_TRUE(container->elements.count(elementGuid.toLatin1())) << elementGuid.toStdString();

    const std::shared_ptr<NBNotebook> reopened = manager.openNotebook(path, kNotebookTypeUser, true);
    ASSERT_TRUE(reopened) << (alerts.alerts.empty() ? std::string() : alerts.alerts[0].moreInfo.toStdString());
    EXPECT_EQ(reopened->guid(), guid);
    EXPECT_EQ(reopened->name(), QStringLiteral("Work"));
    QStringList reopenedSections;
    for (const std::shared_ptr<NBElement> &section : reopened->children())
        reopenedSections.append(section->guid());
    EXPECT_EQ(reopenedSections, sectionGuids);
    EXPECT_EQ(ElementRecords(*reopened), saved);
    EXPECT_TRUE(alerts.alerts.empty());
}

// A note of every kind, with its data and settings, survives a save of the
// notebook file (a commit, or the whole file written again) and a reopening:
// each is read back as its own kind (a note kept only as its record would
// write the same bytes) and every element writes the same record; the
// notebook's data reads back the same bytes.
TEST_F(ManagerTest, ANoteOfEachKindSurvivesSavingAndReopeningTheFile)
{
    for (const bool wholeFile : {false, true}) {
        SCOPED_TRACE(wholeFile ? "whole file" : "commit");
        const QString path = notebookPath(wholeFile ? QStringLiteral("Kinds saved whole") : QStringLiteral("Kinds"));
        std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
        ASSERT_TRUE(notebook);
        auto &section = dynamic_cast<NBSection &>(*notebook->children().front());
        const std::shared_ptr<NBPage> page = section.createPage(QString(), QStringLiteral("Kinds"), true);
        page->setDefaultOptions();
        const NotesOfEachKind notes =
            AddNoteOfEachKind(*notebook, *page, [](NBNotebook &owner, const QString &extension) {
                return NBFileRef::fileRefWithData("bytes of " + extension.toLatin1(), owner, QString(), extension);
            });
        ASSERT_TRUE(notes.image->fileRef() && notes.pdf->fileRef() && notes.file->fileRef() &&
                    notes.file->previewFileRef());
        std::map<QString, const std::type_info *> kinds;
        for (const std::shared_ptr<NBElement> &note : page->children()) {
            const NBElement &element = *note;
            kinds[note->guid()] = &typeid(element);
            notebook->storage()->saveElement(note);
        }
        notebook->storage()->saveElement(page);
        notebook->storage()->saveElement(section.shared_from_this());
        runIdle();
        if (wholeFile)
            ASSERT_TRUE(notebook->saveTo(QString(), true));
        else
            manager.saveNotebook(notebook.get());
        EXPECT_FALSE(notebook->dirty());
        const std::map<QString, QString> saved = ElementRecords(*notebook);
        for (const auto &[guid, kind] : kinds)
            EXPECT_TRUE(saved.count(guid)) << kind->name();
        const QString pictureGuid = notes.image->fileRef()->guid();
        manager.closeNotebook(notebook.get(), true);
        notebook.reset();

        const std::shared_ptr<NBNotebook> reopened = manager.openNotebook(path, kNotebookTypeUser, true);
        ASSERT_TRUE(reopened) << (alerts.alerts.empty() ? std::string() : alerts.alerts[0].moreInfo.toStdString());
        for (const auto &[guid, kind] : kinds) {
            const std::shared_ptr<NBElement> note = reopened->elementForGuid(guid, 0);
            ASSERT_TRUE(note) << kind->name();
            const NBElement &element = *note;
            EXPECT_EQ(typeid(element), *kind) << log.records().join(u'\n').toStdString();
        }
        EXPECT_EQ(ElementRecords(*reopened), saved);
        const auto picture =
            std::dynamic_pointer_cast<NBFileRef>(reopened->elementForGuid(pictureGuid, kElementFileRef));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->copyFileContents(nullptr), QByteArray("bytes of png"));
        EXPECT_TRUE(alerts.alerts.empty());
        manager.closeNotebook(reopened.get(), true);
    }
}

// A copy of an open notebook's file carries its GUID. Asked for without
// reports (a link, a remembered notebook), the open notebook answers for it;
// opened by the user, or read on its own, the copy is refused with the
// message naming both files. The open notebook stays as it was.
TEST_F(ManagerTest, ACopyOfAnOpenNotebookIsRefusedWithTheMessage)
{
    const QString path = notebookPath(QStringLiteral("Tom"));
    const std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
    ASSERT_TRUE(notebook);
    const QString copy = notebookPath(QStringLiteral("Tom copy"));
    ASSERT_TRUE(QFile::copy(path, copy));

    EXPECT_EQ(manager.openNotebook(copy, kNotebookTypeUser, false), notebook);
    EXPECT_TRUE(alerts.alerts.empty());

    const std::pair<const char *, std::function<std::shared_ptr<NBNotebook>()>> ways[] = {
        {"opened by the user", [&] { return manager.openNotebook(copy, kNotebookTypeUser, true); }},
        {"read on its own", [&] { return manager.createNotebookFromFile(copy, kNotebookTypeUser, true); }},
    };
    for (const auto &[way, refuse] : ways) {
        SCOPED_TRACE(way);
        alerts.alerts.clear();
        EXPECT_FALSE(refuse());
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't open notebook."));
        EXPECT_EQ(alerts.alerts[0].moreInfo,
                  QStringLiteral("The notebook you're trying to open, \"Tom copy\", has already been opened from the "
                                 "file Tom. Most likely the notebook was duplicated in the file manager. Close "
                                 "the other notebook and try again.\n\nThe safe way to duplicate a notebook is to choose Save As "
                                 "from the File menu."));
    }
    ASSERT_EQ(manager.notebooks().size(), 1u);
    EXPECT_EQ(manager.notebooks()[0], notebook);
    EXPECT_EQ(notebook->fileController()->notebook(), notebook.get());
    // The notebook's own file still opens as itself, without a word.
    alerts.alerts.clear();
    EXPECT_EQ(manager.openNotebook(path, kNotebookTypeUser, true), notebook);
    EXPECT_TRUE(alerts.alerts.empty());
}

// A notebook whose file another computer holds asks first; Cancel opens
// nothing, Open opens it without taking the other's mutex.
TEST_F(ManagerTest, ANotebookAnotherComputerHoldsAsksWhetherItIsInUse)
{
    const QString path = notebookPath(QStringLiteral("Shared"));
    std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
    ASSERT_TRUE(notebook);
    manager.closeNotebook(notebook.get(), false);
    notebook.reset();
    const auto otherComputer = BWWriteMutex::createForComputer(QStringLiteral("T3RoZXI="), path, false);
    ASSERT_TRUE(otherComputer);

    alerts.answers = {1};
    EXPECT_FALSE(manager.openNotebook(path, kNotebookTypeUser, true));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Notebook in use?"));
    EXPECT_TRUE(alerts.alerts[0].moreInfo.startsWith(QStringLiteral("The notebook \"Shared\" appears to be in use by ")));
    EXPECT_TRUE(manager.notebooks().empty());

    alerts.answers = {0};
    EXPECT_TRUE(manager.openNotebook(path, kNotebookTypeUser, true));
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_TRUE(QFile::exists(otherComputer->mutexPath()));
}

// A file that begins as a notebook but is cut short is a damaged notebook; a
// file of other content (a text file given a notebook's name) is told to be
// no notebook, without a call for help. Neither changes the file or what is open.
TEST_F(ManagerTest, DamagedFilesAreRefusedWithAClearMessageAndNothingElseChanges)
{
    const std::shared_ptr<NBNotebook> open = makeNotebook(notebookPath(QStringLiteral("Kept")));
    ASSERT_TRUE(open);
    const QString path = notebookPath(QStringLiteral("Damaged"));
    const QString notANotebook =
        QStringLiteral("The file \"Damaged.HFquilo3\" is not a Quilo notebook, so it can't be opened.");
    const struct {
        const char *name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"an empty file", QByteArray(), notANotebook},
        {"a plain text file", QByteArray("Shopping list\nmilk\nbread\n"), notANotebook},
        {"4096 bytes of x", QByteArray(4096, 'x'), notANotebook},
        {"a notebook cut after its magic", QByteArray("Q3DB"),
         QStringLiteral("The notebook \"Damaged\" can't be opened. The file can't be read.\n\nPlease contact "
                        "Harrowfen so we can help you resolve this issue.")},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(WriteTestFile(path, test.bytes));
        alerts.alerts.clear();
        EXPECT_FALSE(manager.openNotebook(path, kNotebookTypeUser, true));
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't open notebook."));
        EXPECT_EQ(alerts.alerts[0].moreInfo, test.text);
        EXPECT_EQ(ReadTestFile(path), test.bytes);
        ASSERT_EQ(manager.notebooks().size(), 1u);
        EXPECT_EQ(manager.notebooks()[0], open);
    }
}

// A notebook in a folder that takes no new file (no lock file can be made
// there) opens locked for want of permission, and the user is told so at once
// instead of finding that typing changes nothing.
TEST_F(ManagerTest, ANotebookInAFolderThatCantBeWrittenOpensLockedAndSaysSo)
{
    const QString folder = notebookFolder + QStringLiteral("/Locked away");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Tom.HFquilo3");
    ASSERT_FALSE(madeAndClosed(path).isEmpty());
    const std::optional<QByteArray> bytes = ReadTestFile(path);
    const ScopedImmutable locked(folder);
    if (!locked.isSet())
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "the file system does not let this process make a folder immutable";

    alerts.alerts.clear();
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, true);
    ASSERT_TRUE(notebook);
    EXPECT_EQ(notebook->lockReason(), kLockReasonNoPermission);
    EXPECT_TRUE(notebook->isLocked());
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Notebook opened read-only."));
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("This notebook is locked because you don't have permission to change the file.\n\nYou "
                             "can't change the notebook, but File\u2192Save As will create an editable copy."));
    manager.closeNotebook(notebook.get(), true);
    EXPECT_EQ(ReadTestFile(path), bytes);
}

// A notebook whose committed directory was lost opens with what it held at
// its last commit, from a copy beside the damaged file, which stays as it was.
TEST_F(ManagerTest, ANotebookWhoseDirectoryWasLostOpensWhole)
{
    const QString path = notebookPath(QStringLiteral("Work"));
    std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
    ASSERT_TRUE(notebook);
    auto &section = dynamic_cast<NBSection &>(*notebook->children().front());
    AddPage(*notebook, section, QStringLiteral("Typed later"));
    runIdle();
    manager.saveNotebook(notebook.get());
    const std::map<QString, QString> saved = ElementRecords(*notebook);
    manager.closeNotebook(notebook.get(), true);
    notebook.reset();

    std::optional<QByteArray> bytes = ReadTestFile(path);
    ASSERT_TRUE(bytes);
    const qsizetype directoryOffset = qsizetype(fixture::GetInteger(*bytes, 16, 8));
    bytes->replace(directoryOffset, 4, "XXXX");
    ASSERT_TRUE(WriteTestFile(path, *bytes));

    alerts.alerts.clear();
    notebook = manager.openNotebook(path, kNotebookTypeUser, true);
    ASSERT_TRUE(notebook);
    runIdle();
    EXPECT_EQ(notebook->notebookPath(), notebookPath(QStringLiteral("Work (repaired)")));
    EXPECT_EQ(ElementRecords(*notebook), saved);
    EXPECT_EQ(ReadTestFile(path), bytes);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("File problem corrected."));
    EXPECT_TRUE(alerts.alerts[0].moreInfo.endsWith(
        QStringLiteral("The damaged notebook is kept unchanged at \"%1\".").arg(path)));
}

// The look-ups pass over a hidden notebook; the registry finds elements by GUID.
TEST_F(ManagerTest, LookUpsFindElementsAndPassOverHiddenNotebooks)
{
    const std::shared_ptr<NBNotebook> first = makeNotebook(notebookPath(QStringLiteral("First")));
    const std::shared_ptr<NBNotebook> second = makeNotebook(notebookPath(QStringLiteral("Second")));
    ASSERT_TRUE(first && second);
    const QString pageGuid = second->firstPageGuid();
    NBSection *section = nullptr;
    NBNotebook *owner = nullptr;
    ASSERT_TRUE(manager.findPage(pageGuid, &section, &owner));
    EXPECT_EQ(owner, second.get());
    EXPECT_EQ(section, second->children().front().get());
    EXPECT_EQ(manager.parentGuid(pageGuid), section->guid());
    EXPECT_EQ(manager.notebookForElementGuid(pageGuid), second.get());
    EXPECT_EQ(manager.notebookAlreadyOpenForPath(second->notebookPath(), false), second.get());

    second->setHidden(true);
    EXPECT_FALSE(manager.notebookForGuid(second->guid()));
    EXPECT_FALSE(manager.elementForGuid(pageGuid, 0));
    EXPECT_EQ(manager.nextNotebook(nullptr), first.get());
    EXPECT_EQ(manager.nextNotebook(first.get()), nullptr);
}

// The scratchpad is made in the notebook folder when there is none, and a
// scratchpad that can't be opened is moved aside, never deleted. Its file
// name sets it apart from the older version's; the user sees "Scratchpad",
// when it is made and when it is opened again.
TEST_F(ManagerTest, TheScratchpadIsMadeOnceAndADamagedOneIsKept)
{
    const QString path = notebookPath(QStringLiteral("Scratchpad3"));
    std::shared_ptr<NBNotebook> scratchpad = manager.openScratchpad();
    ASSERT_TRUE(scratchpad);
    EXPECT_EQ(scratchpad->name(), QStringLiteral("Scratchpad"));
    EXPECT_EQ(manager.scratchpadNotebook(), scratchpad.get());
    EXPECT_EQ(scratchpad->notebookType(), kNotebookTypeScratchpad);
    EXPECT_EQ(dynamic_cast<NBSection &>(*scratchpad->children().front()).name(), QStringLiteral("Scratchpad"));
    EXPECT_TRUE(QFile::exists(path));
    const QString guid = scratchpad->guid();
    manager.closeNotebookCore(scratchpad.get());
    scratchpad.reset();

    // Its window is made with that name too (the record holds the file's).
    struct WindowNames : NBNotebookManagerShell {
        bool createWindow(NBNotebook &notebook) override
        {
            names.append(notebook.name());
            return true;
        }
        QStringList names;
    } windows;
    manager.setShell(&windows);
    scratchpad = manager.openScratchpad();
    manager.setShell(nullptr);
    ASSERT_TRUE(scratchpad);
    EXPECT_EQ(scratchpad->guid(), guid);
    EXPECT_EQ(scratchpad->name(), QStringLiteral("Scratchpad"));
    EXPECT_EQ(windows.names, QStringList{QStringLiteral("Scratchpad")});
    manager.closeNotebookCore(scratchpad.get());
    scratchpad.reset();

    const QByteArray damaged(1000, 'd');
    ASSERT_TRUE(WriteTestFile(path, damaged));
    scratchpad = manager.openScratchpad();
    ASSERT_TRUE(scratchpad);
    EXPECT_NE(scratchpad->guid(), guid);
    EXPECT_EQ(ReadTestFile(notebookPath(QStringLiteral("Old Scratchpad"))), damaged);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Scratchpad can't be opened")));
}

// A scratchpad that can be neither opened nor moved aside stays untouched; the
// new one takes a free name and the user is told.
TEST_F(ManagerTest, AScratchpadThatCantBeMovedAsideStaysAndTheNewOneTakesAFreeName)
{
    const QString path = notebookPath(QStringLiteral("Scratchpad3"));
    const QByteArray damaged(1000, 'd');
    ASSERT_TRUE(WriteTestFile(path, damaged));
    const ScopedImmutable unmovable(path);
    if (!unmovable.isSet())
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "the file system does not let this process make a file immutable";

    const std::shared_ptr<NBNotebook> scratchpad = manager.openScratchpad();
    ASSERT_TRUE(scratchpad);
    EXPECT_EQ(scratchpad->notebookPath(), notebookPath(QStringLiteral("Scratchpad3-1")));
    EXPECT_EQ(ReadTestFile(path), damaged);
    ASSERT_FALSE(alerts.alerts.empty());
    EXPECT_EQ(alerts.alerts.back().message, QStringLiteral("Scratchpad can't be opened."));
    EXPECT_TRUE(alerts.alerts.back().moreInfo.contains(QStringLiteral("Scratchpad3-1.HFquilo3")));
}

// At quit the open user notebooks are remembered with their places; the next
// run opens them again, and entries in the trash stay closed.
TEST_F(ManagerTest, RememberedNotebooksAreReopenedButNotFromTheTrash)
{
    const QString path = notebookPath(QStringLiteral("Remembered"));
    std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
    ASSERT_TRUE(notebook);
    const QString guid = notebook->guid();
    manager.rememberNotebooks();
    const QVariantList remembered = preferences.writingDict().value(QStringLiteral("hfquilo.openNotebookList4")).toList();
    ASSERT_EQ(remembered.size(), 1);
    const QVariantMap entry = remembered[0].toMap();
    EXPECT_EQ(entry.value(QStringLiteral("path")).toString(), path);
    EXPECT_EQ(entry.value(QStringLiteral("guid")).toString(), guid);
    EXPECT_TRUE(preferences.writingDict().value(QStringLiteral("hfquilo.notebookHistory")).toMap().contains(guid));
    manager.closeNotebookCore(notebook.get());
    notebook.reset();

    const std::shared_ptr<NBNotebook> reopened = manager.openRememberedNotebook(entry);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->guid(), guid);
    manager.closeNotebookCore(reopened.get());

    const QString trash = folders.home.filePath(QStringLiteral("data/Trash/files"));
    ASSERT_TRUE(QDir().mkpath(trash));
    const QString trashed = trash + QStringLiteral("/Remembered.HFquilo3");
    ASSERT_TRUE(QFile::rename(path, trashed));
    QVariantMap inTrash = entry;
    inTrash.insert(QStringLiteral("path"), trashed);
    inTrash.remove(QStringLiteral("alias"));
    EXPECT_FALSE(manager.openRememberedNotebook(inTrash));
    EXPECT_TRUE(manager.notebooks().empty());
}

// Quitting with no user notebook open leaves the stored list as it was.
TEST_F(ManagerTest, QuittingWithoutUserNotebooksKeepsTheStoredList)
{
    ASSERT_TRUE(manager.openScratchpad());
    manager.rememberNotebooks();
    EXPECT_FALSE(preferences.writingDict().contains(QStringLiteral("hfquilo.openNotebookList4")));
    EXPECT_TRUE(manager.isQuitting());
}

// A link to a notebook that is not open finds it through the history, and
// failing that in the notebook folder.
TEST_F(ManagerTest, FindingANotebookUsesTheHistoryThenTheNotebookFolder)
{
    const QString path = notebookPath(QStringLiteral("Linked"));
    const QString guid = madeAndClosed(path);
    ASSERT_FALSE(guid.isEmpty());

    std::shared_ptr<NBNotebook> found = manager.findNotebook(guid, QString());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->notebookPath(), path);
    manager.closeNotebookCore(found.get());
    found.reset();

    manager.clearNotebookHistory();
    found = manager.findNotebook(guid, QString());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->guid(), guid);
    EXPECT_FALSE(manager.findNotebook(QStringLiteral("00000000-0000-4000-8000-000000000000"), QString()));
}

namespace {

// Records the custom tags each notebook record names.
class TagRecordsRecorder : public NBTagRecords
{
public:
    TagRecordsRecorder() { SetTagRecords(this); }
    ~TagRecordsRecorder() override { SetTagRecords(nullptr); }
    void saveTags(const QSet<QString> &guids, BWXmlEncoder &) override { named = guids; }
    bool readTags(BWXmlDecoder &) override { return true; }
    QSet<QString> named;
};

} // namespace

// The record written on each commit names the custom tags the zidir use then,
// counted as zidir are written and deleted rather than by walking the notebook.
TEST_F(ManagerTest, EachCommitsNotebookRecordNamesTheCustomTagsInUse)
{
    TagRecordsRecorder records;
    const std::shared_ptr<NBNotebook> notebook = makeNotebook(notebookPath(QStringLiteral("Tagged")));
    ASSERT_TRUE(notebook);
    auto &section = dynamic_cast<NBSection &>(*notebook->children().front());
    const QString red = QStringLiteral("0A000000-0000-4000-8000-000000000001");
    const QString blue = QStringLiteral("0A000000-0000-4000-8000-000000000002");
    const std::shared_ptr<NBPage> page = section.createPage(QString(), QStringLiteral("Tagged"), true);
    const auto note = [&](const QString &tag) {
        const std::shared_ptr<NBNote> made = page->createNote(QString(), kNoteTypeText);
        made->setTagGuid(tag);
        notebook->storage()->saveElement(made);
        return made;
    };
    const std::shared_ptr<NBNote> first = note(red);
    const std::shared_ptr<NBNote> second = note(red);
    note(*NBTagManager::defaultTagForIndex(0));  // built-in: never named
    notebook->storage()->saveElement(page);
    const auto commit = [&] {
        records.named.clear();
        runIdle();
        EXPECT_TRUE(notebook->storage()->commit(*notebook, true));
        return records.named;
    };
    EXPECT_EQ(commit(), QSet<QString>{red});

    first->setTagGuid(blue);
    notebook->storage()->saveElement(first);
    EXPECT_EQ(commit(), (QSet<QString>{red, blue}));

    page->deleteNote(second);
    notebook->storage()->saveElement(page);
    EXPECT_EQ(commit(), QSet<QString>{blue});

    section.deletePage(page);
    notebook->storage()->saveElement(section.shared_from_this());
    EXPECT_EQ(commit(), QSet<QString>{});
}

namespace NBNotebookManagerWindowTabTests {

// A shell that records what the manager asks of the window tabs.
class WindowTabShell : public NBNotebookManagerShell
{
public:
    explicit WindowTabShell(NBNotebookManager &manager) : m_manager(manager) { manager.setShell(this); }
    ~WindowTabShell() override { m_manager.setShell(nullptr); }
    WindowTabShell(const WindowTabShell &) = delete;
    WindowTabShell &operator=(const WindowTabShell &) = delete;
    // The windows of the user's notebooks.
    bool createWindow(NBNotebook &notebook) override
    {
        if (notebook.notebookType() == kNotebookTypeUser)
            calls.append(QStringLiteral("window ") + QFileInfo(notebook.notebookPath()).baseName());
        return true;
    }
    void loadWindowTabs() override { calls.append(QStringLiteral("load")); }
    void restoreWindowTabs() override { calls.append(QStringLiteral("restore")); }
    void prepareToSaveWindowTabs() override { calls.append(QStringLiteral("prepare")); }
    void registerWindowTab(NBNotebook &notebook) override
    {
        calls.append(QStringLiteral("register ") + QFileInfo(notebook.notebookPath()).baseName());
    }

    QStringList calls;

private:
    NBNotebookManager &m_manager;
};

// At quit a shown scratchpad and the remembered notebooks are registered
// with the window tabs, a copy that goes on closing is not.
TEST_F(ManagerTest, AtQuitTheWindowTabsOfShownAndRememberedNotebooksAreRecorded)
{
    std::shared_ptr<NBNotebook> kept = makeNotebook(notebookPath(QStringLiteral("Kept")));
    std::shared_ptr<NBNotebook> copy = makeNotebook(notebookPath(QStringLiteral("Copy")));
    ASSERT_TRUE(kept && copy);
    copy->setDeleteOnClose(true);
    ASSERT_TRUE(manager.openScratchpad());
    WindowTabShell shell(manager);
    manager.rememberNotebooks();
    QStringList registered = shell.calls;
    registered.sort();
    EXPECT_EQ(shell.calls.first(), QStringLiteral("prepare"));
    EXPECT_EQ(registered, (QStringList{QStringLiteral("prepare"), QStringLiteral("register Kept"),
                                       QStringLiteral("register Scratchpad3")}));

    // A scratchpad the user closed is not.
    shell.calls.clear();
    manager.scratchpadNotebook()->setHideWindow(true);
    manager.rememberNotebooks();
    EXPECT_EQ(shell.calls, (QStringList{QStringLiteral("prepare"), QStringLiteral("register Kept")}));
}

// The saved groups are read before remembered notebooks reopen, only when
// there are any, and the front tabs come forward after.
TEST_F(ManagerTest, SavedWindowTabsAreReadOnlyWhenNotebooksReopen)
{
    const QString path = notebookPath(QStringLiteral("Kept"));
    ASSERT_FALSE(madeAndClosed(path).isEmpty());
    struct Case {
        const char *name;
        QVariantMap stored;
        QStringList calls;
    };
    const Case cases[] = {
        {"a remembered notebook",
         {{QStringLiteral("hfquilo.openNotebookList4"), QVariantList{QVariantMap{{QStringLiteral("path"), path}}}}},
         {"load", "window Kept", "restore"}},
        {"none", {}, {"restore"}},
    };
    for (const Case &c : cases) {
        preferences.setOpenDict(c.stored);
        WindowTabShell shell(manager);
        EXPECT_TRUE(manager.reinstateNotebooks()) << c.name;
        EXPECT_EQ(shell.calls, c.calls) << c.name;
        while (!manager.notebooks().empty())
            manager.closeNotebookCore(manager.notebooks().front().get());
    }
}

} // namespace NBNotebookManagerWindowTabTests
