#include "BWAlertService.h"
#include "BWPreferences.h"
#include "BWWriteMutex.h"
#include "ControllerFixture.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/Q3DB.h"
#include "Core/fileSupport.h"
#include "Core/syncFiles.h"
#include "ImmutableItems.h"
#include "LogCapture.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBSyncPreferences.h"
#include "Model/NBTextNote.h"
#include "ScopedCoreApplication.h"
#include "ScopedEnvironment.h"
#include "SkipReport.h"
#include "TestFiles.h"
#include "TestModelSettings.h"
#include "bwFileSupportCore.h"
#include "TextEngine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QString kName = QStringLiteral("Trip");

// One computer of those that share a notebook: its own home (and so its own
// notebook folder) and its user's name.
struct Computer {
    QString home;
    QString user;
};

// Two computers, Ann's and Ben's, that reach one shared folder. Each step runs
// as one of them with a notebook manager of its own, as each program would,
// and closes what it opened when it ends. The elements' clock is held and
// moved on between steps, so that every change lies after the sync before it.
class SharedNotebookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        shared = root.filePath(QStringLiteral("Shared"));
        ann = {root.filePath(QStringLiteral("ann")), QStringLiteral("Ann")};
        ben = {root.filePath(QStringLiteral("ben")), QStringLiteral("Ben")};
        for (const QString &folder : {shared, ann.home, ben.home})
            ASSERT_TRUE(QDir().mkpath(folder));
        master = shared + u'/' + kName + QStringLiteral(".HFquilo3");
        BWAlertService::setSharedService(&alerts);
        settings.count = 0;  // no backups running beside the syncs
        FixElementTime(clock);
    }
    void TearDown() override
    {
        FixElementTime(std::nullopt);
        SetCurrentUserFullName(QString());
        SyncPreferences().setSuppressSimpleSyncWarning(false);
        BWAlertService::setSharedService(nullptr);
    }

    void tick()
    {
        clock += 60;
        FixElementTime(clock);
    }

    // Runs the work as the computer; the notebooks open at its end are closed.
    void as(const Computer &computer, const std::function<void(NBNotebookManager &)> &work)
    {
        ScopedEnvironment environment;
        environment.set("HOME", computer.home);
        for (const auto &[variable, name] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CACHE_HOME", "cache"},
                                             std::pair{"XDG_CONFIG_HOME", "config"},
                                             std::pair{"XDG_STATE_HOME", "state"}})
            environment.set(variable, computer.home + u'/' + QString::fromLatin1(name));
        SetCurrentUserFullName(computer.user);
        BWPreferences preferences;
        NBNotebookManager manager(preferences);
        ASSERT_TRUE(manager.identifyNotebookFolder());
        work(manager);
        const std::vector<std::shared_ptr<NBNotebook>> open = manager.notebooks();
        for (const std::shared_ptr<NBNotebook> &notebook : open)
            manager.closeNotebook(notebook.get(), false);
    }

    static QString localPath() { return NotebookFolderPath() + u'/' + kName + QStringLiteral(".HFquilo3"); }

    // The local copy of the computer running, open.
    static std::shared_ptr<NBNotebook> openLocal(NBNotebookManager &manager)
    {
        return manager.openNotebook(localPath(), kNotebookTypeUser, true);
    }

    static std::shared_ptr<NBSection> firstSection(NBNotebook &notebook)
    {
        return std::dynamic_pointer_cast<NBSection>(notebook.children().front());
    }

    static QStringList pageNames(NBNotebook &notebook)
    {
        QStringList names;
        for (const std::shared_ptr<NBElement> &section : notebook.children())
            for (const std::shared_ptr<NBPage> &page : std::static_pointer_cast<NBSection>(section)->pages())
                names.append(page->name());
        return names;
    }

    static QStringList sectionNames(NBNotebook &notebook)
    {
        QStringList names;
        for (const std::shared_ptr<NBElement> &section : notebook.children())
            names.append(std::static_pointer_cast<NBSection>(section)->name());
        return names;
    }

    // The page's first text note; none.
    static std::shared_ptr<NBTextNote> textNote(const NBPage &page)
    {
        for (const std::shared_ptr<NBNote> &note : page.notes())
            if (auto text = std::dynamic_pointer_cast<NBTextNote>(note); text && note->noteType() == kNoteTypeText)
                return text;
        return nullptr;
    }

    // Writes the text into the plan note as the page view would.
    static void writePlan(NBNotebook &notebook, const QString &text)
    {
        writeText(notebook, firstSection(notebook)->pages().front(), text);
    }

    // Writes the text into the page's text note, made on first use, as the page view would.
    static void writeText(NBNotebook &notebook, const std::shared_ptr<NBPage> &page, const QString &text)
    {
        page->setReady(true);
        std::shared_ptr<NBTextNote> note = textNote(*page);
        if (!note) {
            note = std::dynamic_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
            note->setFrame(QRectF(45, 100, 300, 60));
        }
        note->setReady(true);
        note->setLumx(NBTextNote::lumxFromString(text).value());
        note->setDirty(true);
        notebook.storage()->saveElement(note);
        notebook.storage()->saveElement(page);
        notebook.storage()->saveElement(page->parent());
        note->setReady(false);
        page->setReady(false);
    }

    static QString planText(NBNotebook &notebook) { return pageText(*firstSection(notebook)->pages().front()); }

    static QString pageText(const NBPage &page)
    {
        const std::shared_ptr<NBTextNote> note = textNote(page);
        return note ? note->plainTextString().trimmed() : QString();
    }

    // Adds the page at the end of the section, the first one unless named.
    static void addPage(NBNotebook &notebook, const QString &name, std::shared_ptr<NBSection> section = nullptr)
    {
        if (!section)
            section = firstSection(notebook);
        const std::shared_ptr<NBPage> page = section->createPage(QString(), name, true);
        page->setDefaultOptions();
        notebook.storage()->saveElement(page);
        notebook.storage()->saveElement(section);
        notebook.setDirty(true);
    }

    // The notebook's writes made durable, those deferred to idle time included.
    void settle(NBNotebook &notebook) const
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        notebook.save(clock);
    }

    int32_t syncOne(NBNotebookManager &manager, NBNotebook &notebook)
    {
        const std::vector<int32_t> results = manager.sync(std::vector<NBNotebook *>{&notebook});
        return results.size() == 1 ? results.front() : -1;
    }

    // Ann makes the notebook in her folder and shares it into the shared folder.
    void annShares(bool simple = false)
    {
        as(ann, [&](NBNotebookManager &manager) {
            const std::shared_ptr<NBNotebook> notebook = manager.createNotebookFile(localPath(), kNotebookTypeUser);
            ASSERT_TRUE(notebook);
            manager.addNotebook(notebook);
            writePlan(*notebook, QStringLiteral("Plan"));
            notebook->save(clock);
            ASSERT_TRUE(notebook->shareTo(shared, simple));
        });
    }

    static std::shared_ptr<NBSection> sectionNamed(NBNotebook &notebook, const QString &name)
    {
        for (const std::shared_ptr<NBElement> &child : notebook.children())
            if (auto section = std::static_pointer_cast<NBSection>(child); section->name() == name)
                return section;
        return nullptr;
    }

    static std::shared_ptr<NBPage> pageNamed(NBNotebook &notebook, const QString &name)
    {
        for (const std::shared_ptr<NBElement> &section : notebook.children())
            for (const std::shared_ptr<NBPage> &page : std::static_pointer_cast<NBSection>(section)->pages())
                if (page->name() == name)
                    return page;
        return nullptr;
    }

    // What both sides must agree on after a merge: the sections, their pages
    // in order and each page's text; conflict copies, which stay local, left out.
    static QStringList outline(NBNotebook &notebook)
    {
        QStringList lines;
        for (const std::shared_ptr<NBElement> &child : notebook.children()) {
            const auto section = std::static_pointer_cast<NBSection>(child);
            if (section->conflict())
                continue;
            lines.append(section->name());
            for (const std::shared_ptr<NBPage> &page : section->pages())
                if (!page->conflict())
                    lines.append(QStringLiteral("  ") + page->name() + QStringLiteral(": ") + pageText(*page));
        }
        return lines;
    }

    // The master as stored: its outline and the record of each section, page
    // and note by GUID.
    struct StoredMaster {
        QStringList outline;
        QHash<QString, QString> records;
    };

    static StoredMaster readMaster(NBNotebookManager &manager, const QString &path)
    {
        StoredMaster stored;
        const std::shared_ptr<NBNotebook> notebook =
            manager.createNotebookFromFile(path, kNotebookTypeTemplate, false);
        if (!notebook)
            return stored;
        stored.outline = outline(*notebook);
        const std::function<void(const NBElement &)> keep = [&](const NBElement &element) {
            for (const std::shared_ptr<NBElement> &child : element.children()) {
                const std::optional<QString> record = notebook->storage()->copyString(child->guid());
                stored.records.insert(child->guid(), record.value_or(QString()));
                keep(*child);
            }
        };
        keep(*notebook);
        notebook->prepareToClose(false);
        return stored;
    }

    // The GUIDs of the page and of its notes.
    static QStringList pageGuids(const NBPage &page)
    {
        QStringList guids{page.guid()};
        for (const std::shared_ptr<NBNote> &note : page.notes())
            guids.append(note->guid());
        return guids;
    }

    // The computer changes its copy, when told how, a moment before it syncs; the sync's result.
    int32_t syncs(const Computer &computer, const std::function<void(NBNotebook &)> &change)
    {
        return changes(computer, change, true);
    }

    // The computer changes its copy; told to, it syncs a moment later: the
    // sync's result, else -1.
    int32_t changes(const Computer &computer, const std::function<void(NBNotebook &)> &change,
                    bool thenSyncs = false)
    {
        int32_t result = -1;
        tick();
        as(computer, [&](NBNotebookManager &manager) {
            const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
            ASSERT_TRUE(notebook);
            change(*notebook);
            settle(*notebook);
            if (!thenSyncs)
                return;
            tick();
            result = syncOne(manager, *notebook);
        });
        return result;
    }

    // The computer opens the master and so gets its local copy.
    void joins(const Computer &computer)
    {
        as(computer, [&](NBNotebookManager &manager) {
            const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(master, kNotebookTypeMaster, true);
            ASSERT_TRUE(notebook);
            EXPECT_EQ(notebook->notebookPath(), localPath());
        });
    }

    QTemporaryDir root;
    QString shared;
    QString master;
    Computer ann;
    Computer ben;
    uint64_t clock = 1'800'000'000;
    ScopedCoreApplication application;
    TestModelSettings settings;
    AlertRecorder alerts;
    LogCapture log;
    TextEngine engine;
};

} // namespace

TEST_F(SharedNotebookTest, TwoComputersMergeThroughOneMaster)
{
    ASSERT_TRUE(engine.started);
    annShares();
    const Q3DBNotebookInfo masterInfo = ExtractNotebookInfo(master, false, false);
    ASSERT_TRUE(masterInfo.master.has_value());
    EXPECT_TRUE(*masterInfo.master);

    tick();
    QString guid;
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(master, kNotebookTypeMaster, true);
        ASSERT_TRUE(notebook);
        // Ben works on a copy of his own; the master stays a master.
        EXPECT_EQ(notebook->notebookPath(), localPath());
        EXPECT_EQ(notebook->notebookType(), kNotebookTypeUser);
        ASSERT_TRUE(notebook->masterLocator());
        EXPECT_EQ(notebook->masterLocator()->path(), master);
        EXPECT_EQ(planText(*notebook), QStringLiteral("Plan"));
        guid = notebook->guid();
        EXPECT_EQ(NotebookGuidFromPath(localPath()), guid);
    });
    EXPECT_TRUE(*ExtractNotebookInfo(master, false, false).master);

    // A page added on one side reaches the other.
    tick();
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        addPage(*notebook, QStringLiteral("Day 2"));
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
    });
    tick();
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        EXPECT_TRUE(pageNames(*notebook).contains(QStringLiteral("Day 2")));
        // Nothing changed since: up to date, and said so.
        alerts.alerts.clear();
        EXPECT_EQ(syncOne(manager, *notebook), kSyncUpToDate);
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Up to date."));
    });

    // One note changed on both sides: the later sync keeps its own text on a
    // conflict page and takes the master's; the master never sees the page.
    tick();
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        writePlan(*notebook, QStringLiteral("Ann's plan"));
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
    });
    tick();
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        writePlan(*notebook, QStringLiteral("Ben's plan"));
        alerts.alerts.clear();
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        EXPECT_EQ(planText(*notebook), QStringLiteral("Ann's plan"));
        const QStringList pages = pageNames(*notebook);
        const QString conflictPage = QStringLiteral("Untitled \u2014 Conflict With Ann");
        ASSERT_TRUE(pages.contains(conflictPage)) << pages.join(u',').toStdString();
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Sync conflict."));
        EXPECT_TRUE(alerts.alerts.front().moreInfo.contains(QStringLiteral("with changes made by Ann.")));
        ASSERT_EQ(notebook->pageConflictGuids().size(), 1);
        const auto conflict = std::dynamic_pointer_cast<NBPage>(
            notebook->elementForGuid(notebook->pageConflictGuids().front(), kElementPage));
        ASSERT_TRUE(conflict);
        EXPECT_TRUE(conflict->conflict());
        bool bensTextKept = false;
        for (const std::shared_ptr<NBNote> &note : conflict->notes())
            if (auto text = std::dynamic_pointer_cast<NBTextNote>(note); text && note->noteType() == kNoteTypeText)
                bensTextKept = text->plainTextString().trimmed() == QStringLiteral("Ben's plan");
        EXPECT_TRUE(bensTextKept);

        const std::shared_ptr<NBNotebook> onMaster =
            manager.createNotebookFromFile(master, kNotebookTypeTemplate, false);
        ASSERT_TRUE(onMaster);
        EXPECT_FALSE(pageNames(*onMaster).contains(conflictPage));
        EXPECT_EQ(planText(*onMaster), QStringLiteral("Ann's plan"));
        onMaster->prepareToClose(false);
    });

    // A section deleted on one side disappears on the other.
    tick();
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        notebook->createSection(QString(), QStringLiteral("Extra"))->createPage(QString(), QStringLiteral("X"), true);
        notebook->storage()->saveElement(notebook->children().back()->children().back());
        notebook->storage()->saveElement(notebook->children().back());
        notebook->setDirty(true);
        // Made before the sync, not in its second: a section made in the
        // second of a sync counts as new to it.
        tick();
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
    });
    tick();
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        EXPECT_TRUE(sectionNames(*notebook).contains(QStringLiteral("Extra")));
    });
    tick();
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        notebook->deleteSectionCore(std::static_pointer_cast<NBSection>(notebook->children().back()));
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
    });
    tick();
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        EXPECT_FALSE(sectionNames(*notebook).contains(QStringLiteral("Extra")));
        // The conflict page stays where it was made.
        EXPECT_TRUE(pageNames(*notebook).contains(QStringLiteral("Untitled \u2014 Conflict With Ann")));
    });
    EXPECT_FALSE(QFileInfo::exists(SyncLockPath(master, guid)));
}

// A master opened by hand, as a shared notebook or as any other file, is
// worked on through the local copy, made on first opening and found after:
// nothing asks whether the notebook is in use (the master is this process's
// own file while it is copied), and the master stays a master, held by no
// one once the copy is open.
TEST_F(SharedNotebookTest, OpeningTheMasterWorksOnTheLocalCopyWithoutAsking)
{
    annShares();
    const struct {
        const char *what;
        const Computer &computer;
        int32_t requested;
    } cases[] = {
        {"Ben, by hand, no copy yet", ben, kNotebookTypeUser},
        {"Ben, as shared, his copy made before", ben, kNotebookTypeMaster},
        {"Ann, by hand, her copy made by sharing", ann, kNotebookTypeUser},
    };
    for (const auto &openCase : cases) {
        SCOPED_TRACE(openCase.what);
        tick();
        alerts.alerts.clear();
        as(openCase.computer, [&](NBNotebookManager &manager) {
            const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(master, openCase.requested, true);
            ASSERT_TRUE(notebook);
            EXPECT_EQ(notebook->notebookPath(), localPath());
            EXPECT_EQ(notebook->notebookType(), kNotebookTypeUser);
            EXPECT_FALSE(notebook->isLocked());
            ASSERT_TRUE(notebook->masterLocator());
            EXPECT_EQ(notebook->masterLocator()->path(), master);
            EXPECT_EQ(planText(*notebook), QStringLiteral("Plan"));
            EXPECT_FALSE(QFileInfo::exists(BWWriteMutex::mutexPathForFile(master)));
            QStringList messages;
            for (const AlertRecorder::Alert &alert : alerts.alerts)
                messages.append(alert.message);
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u',').toStdString();
            // The copy is the one synchronised.
            tick();
            writePlan(*notebook, QStringLiteral("Plan"));
            EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        });
        EXPECT_TRUE(*ExtractNotebookInfo(master, false, false).master);
        EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList{kName + QStringLiteral(".HFquilo3")});
    }
}

// The master's lock file, aged with touch -d as another computer would have
// left it: until 299 seconds it keeps this computer out, from 300 it is
// broken (and logged); whatever the answer, no lock of ours stays behind.
TEST_F(SharedNotebookTest, LockFileAgeDecidesBetweenBusyAndBroken)
{
    annShares();
    const struct {
        qint64 age;
        bool broken;  // else busy
    } cases[] = {{0, false}, {299, false}, {300, true}, {3600, true}};
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        const QString lock = SyncLockPath(master, notebook->guid());
        for (const auto &lockCase : cases) {
            SCOPED_TRACE(lockCase.age);
            // The age is counted in whole seconds: a try during which the
            // clock passed into the next second is made again.
            QString taken;
            int32_t result = -1;
            for (int attempt = 0; attempt < 10; ++attempt) {
                ASSERT_TRUE(WriteTestFile(lock, QByteArrayLiteral("Ben")));
                const qint64 now = QDateTime::currentSecsSinceEpoch();
                const QString stamp = u'@' + QString::number(now - lockCase.age);
                ASSERT_EQ(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), stamp, lock}), 0);
                log.clear();
                taken = notebook->mutexPath(master, result);
                if (QDateTime::currentSecsSinceEpoch() == now)
                    break;
            }
            if (lockCase.broken) {
                EXPECT_EQ(taken, lock);
                EXPECT_EQ(result, kSyncSynchronized);
                EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Deleting expired mutex ") + lock));
                EXPECT_EQ(ReadTestFile(lock), CurrentUserFullName().toUtf8());
                EXPECT_EQ(QFileInfo(lock).permissions() & QFileDevice::WriteOther, QFileDevice::WriteOther);
            } else {
                EXPECT_TRUE(taken.isEmpty());
                EXPECT_EQ(result, kSyncBusy);
                EXPECT_EQ(ReadTestFile(lock), QByteArrayLiteral("Ben"));
                // A sync meets the same lock and says the master is busy.
                alerts.alerts.clear();
                tick();
                writePlan(*notebook, QStringLiteral("Busy %1").arg(lockCase.age));
                EXPECT_EQ(syncOne(manager, *notebook), kSyncBusy);
                ASSERT_FALSE(alerts.alerts.empty());
                EXPECT_EQ(alerts.alerts.back().message, QStringLiteral("Shared notebook is busy."));
                EXPECT_EQ(ReadTestFile(lock), QByteArrayLiteral("Ben"));
            }
            QFile::remove(lock);
        }
        // A sync that takes the lock leaves none behind, one that fails neither.
        tick();
        writePlan(*notebook, QStringLiteral("Locked and unlocked"));
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        EXPECT_FALSE(QFileInfo::exists(lock));
        tick();
        writePlan(*notebook, QStringLiteral("Damaged master"));
        ASSERT_TRUE(WriteTestFile(master, QByteArray(4096, 'x')));
        EXPECT_EQ(syncOne(manager, *notebook), kSyncFailed);
        EXPECT_FALSE(QFileInfo::exists(lock));
    });
}

TEST_F(SharedNotebookTest, UnwritableSharedFolderIsPermissionDenied)
{
    annShares();
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        tick();
        writePlan(*notebook, QStringLiteral("Changed"));
        const ScopedImmutable locked(shared);
        if (!locked.isSet())
            QUILO_SKIP_WITHOUT_PRIVILEGE() << "the file system does not let this process make a folder immutable";
        alerts.alerts.clear();
        EXPECT_EQ(syncOne(manager, *notebook), kSyncPermissionDenied);
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Sync permission denied."));
        EXPECT_FALSE(QFileInfo::exists(SyncLockPath(master, notebook->guid())));
    });
}

// Masters that can't be merged are refused with their reason, and the local
// copy stays as it was.
TEST_F(SharedNotebookTest, UnusableMastersAreRefusedAndChangeNothingLocal)
{
    const QString otherMaster = root.filePath(QStringLiteral("other.HFquilo3"));
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> other = manager.createNotebookFile(otherMaster, kNotebookTypeMaster);
        ASSERT_TRUE(other);
        other->prepareToClose(false);
    });
    const struct {
        const char *what;
        std::function<void()> spoil;
        QString reason;
    } cases[] = {
        {"another notebook",
         [&] { ASSERT_TRUE(QFile::remove(master) && QFile::copy(otherMaster, master)); },
         QStringLiteral("The shared version is not the same notebook as the local version")},
        {"damaged", [&] { ASSERT_TRUE(WriteTestFile(master, QByteArray(100'000, '\x07'))); },
         QStringLiteral("The shared version can't be opened")},
    };
    for (const auto &spoilCase : cases) {
        SCOPED_TRACE(spoilCase.what);
        annShares();
        tick();
        spoilCase.spoil();
        as(ann, [&](NBNotebookManager &manager) {
            const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
            ASSERT_TRUE(notebook);
            writePlan(*notebook, QStringLiteral("Local only"));
            settle(*notebook);
            const std::optional<QByteArray> before = ReadTestFile(localPath());
            alerts.alerts.clear();
            EXPECT_EQ(syncOne(manager, *notebook), kSyncFailed);
            ASSERT_EQ(alerts.alerts.size(), 1u);
            EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Sync failed."));
            EXPECT_TRUE(alerts.alerts.front().moreInfo.contains(spoilCase.reason));
            EXPECT_EQ(ReadTestFile(localPath()), before);
            EXPECT_EQ(planText(*notebook), QStringLiteral("Local only"));
        });
        // A fresh notebook and master for the next case.
        as(ann, [&](NBNotebookManager &) { QFile::remove(localPath()); });
        QFile::remove(master);
    }
}

// Sharing never replaces a file of the notebook's name in the shared folder:
// it may be another notebook, which a failed copy would lose.
TEST_F(SharedNotebookTest, SharingIntoAFolderHoldingThatNameIsRefused)
{
    const QByteArray someoneElses = QByteArrayLiteral("someone else's notebook");
    ASSERT_TRUE(WriteTestFile(master, someoneElses));
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = manager.createNotebookFile(localPath(), kNotebookTypeUser);
        ASSERT_TRUE(notebook);
        manager.addNotebook(notebook);
        alerts.alerts.clear();
        EXPECT_FALSE(notebook->shareTo(shared, false));
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Can't share notebook."));
        EXPECT_TRUE(alerts.alerts.front().moreInfo.contains(
            QStringLiteral("A file with the same name already exists in the shared folder.")));
        EXPECT_FALSE(notebook->masterLocator());
        // Nor from inside the notebook folder.
        alerts.alerts.clear();
        EXPECT_FALSE(notebook->shareTo(NotebookFolderPath() + QStringLiteral("/Sub"), false));
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_TRUE(alerts.alerts.front().moreInfo.contains(
            QStringLiteral("You can't share from the default notebook folder.")));
    });
    EXPECT_EQ(ReadTestFile(master), someoneElses);
}

// Simple sync copies the newer whole file over the older: the local file
// over the master (dated as the sync), the master over the local copy, and
// nothing when both carry one date. It asks first, until told not to.
TEST_F(SharedNotebookTest, SimpleSyncCopiesTheNewerFileOverTheOlder)
{
    // Whole files are compared by their dates: the sync dates them by the
    // clock itself, which the elements then follow too.
    FixElementTime(std::nullopt);
    annShares(true);
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        EXPECT_TRUE(notebook->simpleSync());
        // Equal dates: up to date, without a question.
        SetFileModificationDate(master, QFileInfo(localPath()).lastModified());
        alerts.alerts.clear();
        QString reason;
        EXPECT_EQ(notebook->simpleSync(false, reason, nullptr), kSyncUpToDate);
        EXPECT_TRUE(alerts.alerts.empty());

        // A newer local file: the question, then the master replaced.

        addPage(*notebook, QStringLiteral("Upload"));
        settle(*notebook);
        // File dates are the file system's clock, not the elements'.
        SetFileModificationDate(master, QDateTime::currentDateTime().addSecs(-3600));
        SetFileModificationDate(localPath(), QDateTime::currentDateTime());
        alerts.answers = {1};  // Cancel
        EXPECT_EQ(notebook->simpleSync(false, reason, nullptr), kSyncCancelled);
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Update shared copy?"));
        EXPECT_EQ(alerts.alerts.front().buttons, (QStringList{QStringLiteral("Sync"), QStringLiteral("Cancel")}));
        bool written = false;
        alerts.answers = {0};
        EXPECT_EQ(notebook->simpleSync(false, reason, &written), kSyncSynchronized) << reason.toStdString();
        EXPECT_TRUE(written);
        EXPECT_EQ(QFileInfo(master).lastModified().toSecsSinceEpoch(), qint64(notebook->lastSyncTime()));
        EXPECT_TRUE(*ExtractNotebookInfo(master, false, false).master);
        const std::shared_ptr<NBNotebook> onMaster = manager.createNotebookFromFile(master, kNotebookTypeTemplate, false);
        ASSERT_TRUE(onMaster);
        EXPECT_TRUE(pageNames(*onMaster).contains(QStringLiteral("Upload")));
        onMaster->prepareToClose(false);
        EXPECT_EQ(notebook->simpleSync(false, reason, nullptr), kSyncUpToDate);
        // Told not to ask again, it does not.
        SyncPreferences().setSuppressSimpleSyncWarning(true);

        addPage(*notebook, QStringLiteral("Unasked"));
        settle(*notebook);
        SetFileModificationDate(localPath(), QDateTime::currentDateTime().addSecs(7200));
        alerts.alerts.clear();
        EXPECT_EQ(notebook->simpleSync(false, reason, nullptr), kSyncSynchronized);
        EXPECT_TRUE(alerts.alerts.empty());
    });

    // A newer master replaces Ann's local copy: the notebook opened anew.
    joins(ben);
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        addPage(*notebook, QStringLiteral("From Ben"));
        settle(*notebook);
        QString reason;
        EXPECT_EQ(notebook->simpleSyncUpload(master, reason), true) << reason.toStdString();
    });
    SetFileModificationDate(master, QDateTime::currentDateTime().addSecs(3600));
    as(ann, [&](NBNotebookManager &manager) {
        std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        const QString guid = notebook->guid();
        SetFileModificationDate(localPath(), QDateTime::currentDateTime());
        alerts.answers = {0};
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        NBNotebook *replaced = manager.notebookForGuid(guid);
        ASSERT_TRUE(replaced);
        EXPECT_NE(replaced, notebook.get());
        EXPECT_EQ(replaced->notebookPath(), localPath());
        EXPECT_TRUE(pageNames(*replaced).contains(QStringLiteral("From Ben")));
        // The file moved aside while the master was copied in is gone.
        QStringList notebooks = FolderNames(NotebookFolderPath()).filter(QStringLiteral(".HFquilo3"));
        notebooks.removeIf([](const QString &name) { return name.startsWith(u'.'); });
        EXPECT_EQ(notebooks, QStringList{kName + QStringLiteral(".HFquilo3")});
    });
}

// Both computers change the same notebook between syncs: a note changed on
// both sides, a page deleted on each side, a page put first on one side. The
// master takes only what changed: every element left alone keeps its stored
// record byte for byte, and after each sync the master holds exactly what the
// local copy holds, conflict pages aside.
TEST_F(SharedNotebookTest, MergeWritesOnlyChangesAndBothSidesAgree)
{
    ASSERT_TRUE(engine.started);
    const QStringList home{QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3"), QStringLiteral("H4")};
    const QStringList work{QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")};
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = manager.createNotebookFile(localPath(), kNotebookTypeUser);
        ASSERT_TRUE(notebook);
        manager.addNotebook(notebook);
        writePlan(*notebook, QStringLiteral("Plan"));
        for (const auto &[sectionName, pages] : {std::pair{QStringLiteral("Home"), home},
                                                  std::pair{QStringLiteral("Work"), work}}) {
            const std::shared_ptr<NBSection> section = notebook->createSection(QString(), sectionName);
            for (const QString &name : pages) {
                const std::shared_ptr<NBPage> page = section->createPage(QString(), name, true);
                page->setDefaultOptions();
                writeText(*notebook, page, QStringLiteral("text of ") + name);
            }
            notebook->storage()->saveElement(section);
        }
        notebook->setDirty(true);
        notebook->save(clock);
        // Made before the share, not in its second, which counts them as new.
        tick();
        ASSERT_TRUE(notebook->shareTo(shared, false));
    });
    tick();
    joins(ben);

    // The elements no sync below changes: the first section and its page, and
    // the pages nobody touches, with their notes.
    QStringList untouched;
    StoredMaster before;
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        untouched.append(firstSection(*notebook)->guid());
        for (const QString &name : {QStringLiteral("Untitled"), QStringLiteral("H1"), QStringLiteral("H3"),
                                    QStringLiteral("W1"), QStringLiteral("W2")}) {
            const std::shared_ptr<NBPage> page = pageNamed(*notebook, name);
            ASSERT_TRUE(page) << name.toStdString();
            untouched += pageGuids(*page);
        }
        before = readMaster(manager, master);
    });
    const auto expectUntouched = [&](const StoredMaster &now) {
        for (const QString &guid : untouched) {
            SCOPED_TRACE(guid.toStdString());
            ASSERT_TRUE(before.records.contains(guid));
            EXPECT_FALSE(before.records.value(guid).isEmpty());
            EXPECT_EQ(now.records.value(guid), before.records.value(guid));
        }
    };

    // Ben, offline: deletes H4, puts a new page first in Work.
    tick();
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        sectionNamed(*notebook, QStringLiteral("Home"))->deletePage(pageNamed(*notebook, QStringLiteral("H4")));
        const std::shared_ptr<NBSection> section = sectionNamed(*notebook, QStringLiteral("Work"));
        const std::shared_ptr<NBPage> page = section->createPage(QString(), QStringLiteral("Ben's first"), true);
        page->setDefaultOptions();
        std::vector<std::shared_ptr<NBElement>> pages = section->children();
        std::rotate(pages.begin(), pages.end() - 1, pages.end());
        section->setChildren(pages);
        section->setDirty(true);
        notebook->storage()->saveElement(page);
        notebook->storage()->saveElement(section);
        settle(*notebook);
    });

    // Ann changes H2 too, deletes W3 and syncs first.
    tick();
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        writeText(*notebook, pageNamed(*notebook, QStringLiteral("H2")), QStringLiteral("Ann's H2"));
        sectionNamed(*notebook, QStringLiteral("Work"))->deletePage(pageNamed(*notebook, QStringLiteral("W3")));
        settle(*notebook);
        tick();
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        const StoredMaster now = readMaster(manager, master);
        EXPECT_EQ(now.outline, outline(*notebook));
        EXPECT_FALSE(now.outline.join(u'\n').contains(QStringLiteral("W3")));
        expectUntouched(now);
    });

    // Ben changes H2 after her and syncs: his H2 goes to a conflict page and
    // hers takes its place; her deletion reaches him, his deletion and new
    // page reach the master, whose Work section, changed by her since, is the
    // newer one.
    tick();
    QStringList agreed;
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        writeText(*notebook, pageNamed(*notebook, QStringLiteral("H2")), QStringLiteral("Ben's H2"));
        settle(*notebook);
        tick();
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        agreed = outline(*notebook);
        EXPECT_EQ(agreed, (QStringList{QStringLiteral("Untitled"), QStringLiteral("  Untitled: Plan"),
                                       QStringLiteral("Home"), QStringLiteral("  H1: text of H1"),
                                       QStringLiteral("  H2: Ann's H2"), QStringLiteral("  H3: text of H3"),
                                       QStringLiteral("Work"), QStringLiteral("  Ben's first: "),
                                       QStringLiteral("  W1: text of W1"), QStringLiteral("  W2: text of W2")}));
        const QString conflictName = QStringLiteral("H2 \u2014 Conflict With Ann");
        const std::shared_ptr<NBPage> conflict = pageNamed(*notebook, conflictName);
        ASSERT_TRUE(conflict) << pageNames(*notebook).join(u',').toStdString();
        EXPECT_TRUE(conflict->conflict());
        EXPECT_EQ(conflict->parent(), sectionNamed(*notebook, QStringLiteral("Home")));
        bool bensTextKept = false;
        for (const std::shared_ptr<NBNote> &note : conflict->notes())
            if (auto text = std::dynamic_pointer_cast<NBTextNote>(note))
                bensTextKept = bensTextKept || text->plainTextString().trimmed() == QStringLiteral("Ben's H2");
        EXPECT_TRUE(bensTextKept);
        const StoredMaster now = readMaster(manager, master);
        EXPECT_EQ(now.outline, agreed);
        EXPECT_FALSE(now.records.contains(conflict->guid()));
        expectUntouched(now);
    });

    // Ann syncs again: Ben's deletion in Home, the section he changed last,
    // reaches her; nothing else moves.
    tick();
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        EXPECT_FALSE(pageNamed(*notebook, QStringLiteral("H4")));
        EXPECT_EQ(pageText(*pageNamed(*notebook, QStringLiteral("H2"))), QStringLiteral("Ann's H2"));
        expectUntouched(readMaster(manager, master));
    });
}
// A merge that outlives the lock's age keeps the lock: each status step
// touches it. The shell below sees every step; at each it finds the lock as
// the step before left it, then ages it past what another computer would
// break. Found fresh again at the next step, the lock was touched in between,
// and another computer still finds the master busy.
TEST_F(SharedNotebookTest, EachStatusStepOfAMergeTouchesTheLock)
{
    annShares();
    tick();
    joins(ben);
    struct LockWatch : NBNotebookManagerShell {
        QString lock;
        NBNotebook *notebook = nullptr;
        QStringList seen;
        void setProgressStatus(const QString &status) override
        {
            const QFileInfo file(lock);
            if (!file.exists()) {
                seen.append(status + QStringLiteral(": no lock"));
                return;
            }
            const qint64 age = file.lastModified().secsTo(QDateTime::currentDateTime());
            // What another computer would make of the lock now.
            int32_t result = -1;
            const bool taken = !notebook->mutexPath(master, result).isEmpty();
            seen.append(status + (age < 60 && !taken && result == kSyncBusy ? QStringLiteral(": kept")
                                                                              : QStringLiteral(": broken")));
            SetFileModificationDate(lock, QDateTime::currentDateTime().addSecs(-(kSyncLockMaximumAge + 100)));
        }
        QString master;
    } watch;
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        watch.lock = SyncLockPath(master, notebook->guid());
        watch.master = master;
        watch.notebook = notebook.get();
        writePlan(*notebook, QStringLiteral("Changed while the lock ages"));
        tick();
        manager.setShell(&watch);
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        manager.setShell(nullptr);
    });
    EXPECT_EQ(watch.seen, (QStringList{QStringLiteral("Locating shared notebook: no lock"),
                                       QStringLiteral("Checking shared notebook status: no lock"),
                                       QStringLiteral("Reading shared notebook: kept"),
                                       QStringLiteral("Synchronizing notebooks: kept"),
                                       QStringLiteral("Saving synchronized notebooks: kept"),
                                       QStringLiteral("Synchronization complete: kept")}));
    EXPECT_FALSE(QFileInfo::exists(watch.lock));
}

// A note moved on both computers, its text left alone: no conflict page, the
// later move wins on both sides. Whichever computer moved last, and so
// whichever side the merge takes first, the earlier move never overwrites it.
TEST_F(SharedNotebookTest, LaterMoveOfANoteWinsOnBothSides)
{
    ASSERT_TRUE(engine.started);
    const struct {
        const char *what;
        bool benMovesLast;
    } cases[] = {{"the syncing computer moved last", true}, {"the master's move is the later", false}};
    for (const auto &moveCase : cases) {
        SCOPED_TRACE(moveCase.what);
        annShares();
        tick();
        joins(ben);
        const auto move = [&](const Computer &computer, qreal y, bool sync) {
            tick();
            as(computer, [&](NBNotebookManager &manager) {
                const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
                ASSERT_TRUE(notebook);
                const std::shared_ptr<NBPage> page = firstSection(*notebook)->pages().front();
                page->setReady(true);
                const std::shared_ptr<NBTextNote> note = textNote(*page);
                ASSERT_TRUE(note);
                note->setReady(true);
                note->setFrame(QRectF(45, y, 300, 60));
                note->setDirty(true);
                notebook->storage()->saveElement(note);
                notebook->storage()->saveElement(page);
                note->setReady(false);
                page->setReady(false);
                settle(*notebook);
                if (sync) {
                    tick();
                    EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
                }
            });
        };
        // Ann moves the note and syncs; Ben moved it before her or moves it after.
        if (!moveCase.benMovesLast)
            move(ben, 200, false);
        move(ann, 300, true);
        if (moveCase.benMovesLast)
            move(ben, 400, false);
        const qreal latest = moveCase.benMovesLast ? 400 : 300;
        tick();
        as(ben, [&](NBNotebookManager &manager) {
            const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
            ASSERT_TRUE(notebook);
            EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
            EXPECT_EQ(textNote(*firstSection(*notebook)->pages().front())->frame().top(), latest);
            EXPECT_EQ(planText(*notebook), QStringLiteral("Plan"));
            EXPECT_EQ(pageNames(*notebook), QStringList{QStringLiteral("Untitled")});
            const std::shared_ptr<NBNotebook> onMaster =
                manager.createNotebookFromFile(master, kNotebookTypeTemplate, false);
            ASSERT_TRUE(onMaster);
            EXPECT_EQ(textNote(*firstSection(*onMaster)->pages().front())->frame().top(), latest);
            onMaster->prepareToClose(false);
        });
        // A fresh notebook and master for the next case.
        for (const Computer *computer : {&ann, &ben})
            as(*computer, [&](NBNotebookManager &) { QFile::remove(localPath()); });
        QFile::remove(master);
    }
}

// A conflict page made in one section stays in the notebook's list while the
// sections after it merge, and in its own section only.
TEST_F(SharedNotebookTest, ConflictPagesOfEarlierSectionsStayListed)
{
    ASSERT_TRUE(engine.started);
    annShares();
    const QString later = QStringLiteral("Later");
    EXPECT_EQ(syncs(ann, [&](NBNotebook &notebook) {
                  addPage(notebook, QStringLiteral("L1"), notebook.createSection(QString(), later));
              }),
              kSyncSynchronized);
    tick();
    joins(ben);
    EXPECT_EQ(syncs(ann, [&](NBNotebook &notebook) {
                  writePlan(notebook, QStringLiteral("Ann's plan"));
                  addPage(notebook, QStringLiteral("L2"), sectionNamed(notebook, later));
              }),
              kSyncSynchronized);
    tick();
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        writePlan(*notebook, QStringLiteral("Ben's plan"));
        settle(*notebook);
        tick();
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
        ASSERT_EQ(notebook->pageConflictGuids().size(), 1);
        const auto conflict = std::dynamic_pointer_cast<NBPage>(
            notebook->elementForGuid(notebook->pageConflictGuids().front(), kElementPage));
        ASSERT_TRUE(conflict);
        EXPECT_TRUE(conflict->conflict());
        EXPECT_EQ(conflict->parent(), firstSection(*notebook));
        const std::shared_ptr<NBSection> laterSection = sectionNamed(*notebook, later);
        ASSERT_TRUE(laterSection);
        QStringList laterPages;
        for (const std::shared_ptr<NBPage> &page : laterSection->pages())
            laterPages.append(page->name());
        EXPECT_EQ(laterPages, (QStringList{QStringLiteral("L1"), QStringLiteral("L2")}));
    });
}

namespace {

// Three computers share one master: besides Ann and Ben, Cat, who joined
// before anything below happened and syncs last.
class ThreeCopiesTest : public SharedNotebookTest
{
protected:
    void SetUp() override
    {
        SharedNotebookTest::SetUp();
        cat = {root.filePath(QStringLiteral("cat")), QStringLiteral("Cat")};
        ASSERT_TRUE(QDir().mkpath(cat.home));
    }

    // The computer's local copy as both sides must agree on it.
    QStringList outlineOf(const Computer &computer)
    {
        QStringList lines;
        as(computer, [&](NBNotebookManager &manager) {
            const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
            ASSERT_TRUE(notebook);
            lines = outline(*notebook);
        });
        return lines;
    }

    // The master read alone, as a computer that joins now would get it.
    QStringList masterOutline()
    {
        QStringList lines;
        as(ann, [&](NBNotebookManager &manager) { lines = readMaster(manager, master).outline; });
        return lines;
    }

    // Ann shares the notebook with the page added; then Ben and Cat join.
    void allHaveThePage(const QString &name)
    {
        annShares();
        EXPECT_EQ(syncs(ann, [&](NBNotebook &notebook) { addPage(notebook, name); }), kSyncSynchronized);
        tick();
        joins(ben);
        tick();
        joins(cat);
    }

    // The computer syncs without a change of its own and then holds what is expected.
    void syncsAndHolds(const Computer &computer, const QStringList &expected)
    {
        SCOPED_TRACE(computer.user.toStdString());
        EXPECT_EQ(syncs(computer, [](NBNotebook &) {}), kSyncSynchronized);
        EXPECT_EQ(outlineOf(computer), expected);
    }

    // Every copy syncs once more, then all of them and the master agree.
    void expectAllAgree(const QStringList &expected)
    {
        for (const Computer *computer : {&ann, &ben, &cat}) {
            const int32_t result = syncs(*computer, [](NBNotebook &) {});
            EXPECT_TRUE(result == kSyncSynchronized || result == kSyncUpToDate) << result;
        }
        EXPECT_EQ(masterOutline(), expected);
        for (const Computer *computer : {&ann, &ben, &cat}) {
            SCOPED_TRACE(computer->user.toStdString());
            EXPECT_EQ(outlineOf(*computer), expected);
        }
    }

    static void deletePage(NBNotebook &notebook, const QString &name)
    {
        const std::shared_ptr<NBPage> page = pageNamed(notebook, name);
        ASSERT_TRUE(page) << name.toStdString();
        std::static_pointer_cast<NBSection>(page->parent())->deletePage(page);
    }

    Computer cat;
};

// What happens between Ann's making a page and her sync: the window in which
// another copy's last sync lies after the page was made, although the page
// reached the master only later.
struct AddCase {
    const char *what;
    bool benJoinsAfterThePage;    // else he joined at the start
    bool benChangesTheSection;    // and syncs before Ann, after she made the page
};

void PrintTo(const AddCase &addCase, std::ostream *out)
{
    *out << addCase.what;
}

class PageAddedTest : public ThreeCopiesTest, public ::testing::WithParamInterface<AddCase>
{
};

} // namespace

// Ann adds a page and syncs, then Ben syncs, then Cat, who last synced before
// Ann made it: every copy and the master end with the page, which sits in
// the master's section list when the master is read alone.
TEST_P(PageAddedTest, APageAddedReachesEveryCopy)
{
    ASSERT_TRUE(engine.started);
    const AddCase &addCase = GetParam();
    annShares();
    tick();
    joins(cat);
    if (!addCase.benJoinsAfterThePage) {
        tick();
        joins(ben);
    }
    changes(ann, [](NBNotebook &notebook) { addPage(notebook, QStringLiteral("New")); });
    if (addCase.benJoinsAfterThePage) {
        tick();
        joins(ben);
    }
    const QString plan = addCase.benChangesTheSection ? QStringLiteral("Ben's plan") : QStringLiteral("Plan");
    if (addCase.benChangesTheSection)
        EXPECT_EQ(syncs(ben, [&](NBNotebook &notebook) { writePlan(notebook, plan); }), kSyncSynchronized);

    EXPECT_EQ(syncs(ann, [](NBNotebook &) {}), kSyncSynchronized);
    const QStringList expected{QStringLiteral("Untitled"), QStringLiteral("  Untitled: ") + plan,
                               QStringLiteral("  New: ")};
    EXPECT_EQ(masterOutline(), expected);
    syncsAndHolds(ben, expected);
    syncsAndHolds(cat, expected);
    expectAllAgree(expected);
}

INSTANTIATE_TEST_SUITE_P(
    ThreeCopies, PageAddedTest,
    ::testing::Values(AddCase{"nothing in between", false, false},
                      AddCase{"Ben joins after the page was made", true, false},
                      AddCase{"Ben changes the section and syncs after the page was made", false, true},
                      AddCase{"Ben joins, changes the section and syncs after the page was made", true, true}),
    [](const ::testing::TestParamInfo<AddCase> &info) { return "Case" + std::to_string(info.index); });

// A page deleted on one copy ends deleted on every copy and on the master,
// also when another copy changed the section between the deletion and the
// sync that brought it.
TEST_F(ThreeCopiesTest, APageDeletedEndsDeletedEverywhere)
{
    ASSERT_TRUE(engine.started);
    allHaveThePage(QStringLiteral("Doomed"));
    changes(ann, [](NBNotebook &notebook) { deletePage(notebook, QStringLiteral("Doomed")); });
    EXPECT_EQ(syncs(ben, [&](NBNotebook &notebook) { writePlan(notebook, QStringLiteral("Ben's plan")); }),
              kSyncSynchronized);
    const QStringList expected{QStringLiteral("Untitled"), QStringLiteral("  Untitled: Ben's plan")};
    syncsAndHolds(ann, expected);
    EXPECT_EQ(masterOutline(), expected);
    syncsAndHolds(ben, expected);
    syncsAndHolds(cat, expected);
    expectAllAgree(expected);
}

// A page changed on Ann's copy after Ben's last sync and deleted on Ben's is
// a conflict: Ben keeps Ann's page as a conflict page of his own, the master
// and the other copies lose it. Ben's last sync lies after Ann's change
// but before her sync, which alone brought the change into the master.
TEST_F(ThreeCopiesTest, APageChangedOnOneCopyAndDeletedOnAnotherIsAConflict)
{
    ASSERT_TRUE(engine.started);
    allHaveThePage(QStringLiteral("Disputed"));
    changes(ann, [](NBNotebook &notebook) {
        writeText(notebook, pageNamed(notebook, QStringLiteral("Disputed")), QStringLiteral("Ann's words"));
    });
    EXPECT_EQ(syncs(ben, [&](NBNotebook &notebook) { writePlan(notebook, QStringLiteral("Ben's plan")); }),
              kSyncSynchronized);
    EXPECT_EQ(syncs(ann, [](NBNotebook &) {}), kSyncSynchronized);
    alerts.alerts.clear();
    EXPECT_EQ(syncs(ben, [&](NBNotebook &notebook) { deletePage(notebook, QStringLiteral("Disputed")); }),
              kSyncSynchronized);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts.front().message, QStringLiteral("Sync conflict."));
    as(ben, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        EXPECT_FALSE(pageNamed(*notebook, QStringLiteral("Disputed")));
        std::vector<std::shared_ptr<NBPage>> conflicts;
        for (const std::shared_ptr<NBPage> &page : firstSection(*notebook)->pages())
            if (page->conflict())
                conflicts.push_back(page);
        ASSERT_EQ(conflicts.size(), 1u) << pageNames(*notebook).join(u',').toStdString();
        const std::shared_ptr<NBPage> &conflict = conflicts.front();
        EXPECT_TRUE(conflict->name().startsWith(QStringLiteral("Disputed \u2014 Conflict With ")));
        EXPECT_EQ(pageText(*conflict), QStringLiteral("Ann's words"));
    });
    const QStringList expected{QStringLiteral("Untitled"), QStringLiteral("  Untitled: Ben's plan")};
    EXPECT_EQ(masterOutline(), expected);
    expectAllAgree(expected);
}

// A page nobody used since the notebook opened takes part in a merge as
// every page does: while the other pages change, its zidir stay in both
// copies and in the master as they were written.
TEST_F(SharedNotebookTest, APageNeverUsedSinceOpeningSyncsWhole)
{
    ASSERT_TRUE(engine.started);
    annShares();
    tick();
    as(ann, [&](NBNotebookManager &manager) {
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        addPage(*notebook, QStringLiteral("Far"));
        writeText(*notebook, pageNamed(*notebook, QStringLiteral("Far")), QStringLiteral("far away"));
        settle(*notebook);
        tick();
        EXPECT_EQ(syncOne(manager, *notebook), kSyncSynchronized);
    });
    joins(ben);
    QStringList farGuids;
    StoredMaster before;
    as(ben, [&](NBNotebookManager &manager) {
        before = readMaster(manager, master);
        const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
        ASSERT_TRUE(notebook);
        farGuids = pageGuids(*pageNamed(*notebook, QStringLiteral("Far")));
    });
    ASSERT_EQ(farGuids.size(), 2);
    const auto farUnread = [](NBNotebook &notebook) {
        const std::shared_ptr<NBPage> far = pageNamed(notebook, QStringLiteral("Far"));
        ASSERT_TRUE(far);
        EXPECT_TRUE(far->childrenPending());
    };

    EXPECT_EQ(syncs(ben,
                    [&](NBNotebook &notebook) {
                        farUnread(notebook);
                        writePlan(notebook, QStringLiteral("Ben's plan"));
                    }),
              kSyncSynchronized);
    EXPECT_EQ(syncs(ann, farUnread), kSyncSynchronized);

    const QStringList expected{QStringLiteral("Untitled"), QStringLiteral("  Untitled: Ben's plan"),
                               QStringLiteral("  Far: far away")};
    for (const Computer &computer : {ann, ben})
        as(computer, [&](NBNotebookManager &manager) {
            const std::shared_ptr<NBNotebook> notebook = openLocal(manager);
            ASSERT_TRUE(notebook);
            EXPECT_EQ(outline(*notebook), expected) << computer.user.toStdString();
            const StoredMaster after = readMaster(manager, master);
            EXPECT_EQ(after.outline, expected);
            EXPECT_EQ(after.records.value(farGuids[1]), before.records.value(farGuids[1]));
            EXPECT_FALSE(after.records.value(farGuids[1]).isEmpty());
        });
}
