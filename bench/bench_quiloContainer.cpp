// The notebook container beside its peer SQLite (one table GUID -> blob, in
// WAL mode with one synchronisation per commit for the writes unless said):
// - opening 100,000 elements (prefix, directory, every entry checked and
//   entered in the directory in memory) against opening the database and
//   reading every key into memory;
// - committing one changed element of 1 KB in notebooks of 1,000, 10,000
//   and 100,000 elements, each commit followed by its peer's change: the
//   bare two synchronisations that a commit's durability order takes, one
//   UPDATE transaction with the rollback journal or in WAL mode, and on
//   tmpfs, where only the CPU's work counts, the UPDATE in WAL mode;
// - a full save of a notebook of 100 MB against writing the same rows into a
//   new database;
// - the file's growth over 10,000 commits of small edits (reported as the
//   counters "growth" in bytes), against the database and its WAL file.

#include "BWArray.h"
#include "BWFileReaderWriter.h"
#include "BWFileWriter.h"
#include "Controllers/Q3FileController.h"
#include "Core/Q3DB.h"
#include "StoredNotebookFixture.h"
#include "TestNotebookMaker.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace QuiloContainerBench {

namespace {

constexpr int kElementCount = 100000;
constexpr int kBlobSize = 200;

// The same elements in both stores: the notebook record, then data blobs.
struct Stores {
    QTemporaryDir folder;
    QString container;
    QString database;
    std::vector<QString> guids;
};

void Fail(const char *what)
{
    LogString("bench_quilo_model: %s", what);
    std::abort();
}

// A container of one notebook record and data elements of blobSize bytes
// under the given GUIDs, with its directory and prefix, synchronised.
void WriteContainer(const QString &path, const std::vector<QString> &guids, int blobSize, uint32_t format)
{
    auto writer = BWFileWriter::create(path);
    // Three records at least, as every notebook has (notebook, section, page).
    auto directory = BWArray::create(64, uint64_t(guids.size()) + 3);
    if (!writer || !directory)
        Fail("can't create the container");
    const QByteArray blob(blobSize, 'b');
    uint64_t offset = kQ3RecordSize;
    for (size_t index = 0; index < guids.size(); ++index) {
        const FileErrorCode code =
            index == 0 ? WriteQ3DBStringElement(QStringLiteral("<notebook><name>Bench</name></notebook>"),
                                                guids[0], kQ3TypeNotebook, kQ3FormatXml, *directory, *writer, offset)
                       : WriteQ3DBDataElement(blob, guids[index], kQ3TypeData, format, QString(), 0, *directory,
                                              *writer, offset);
        if (code != 0)
            Fail("can't write an element");
    }
    Q3DBElementPrefix element;
    element.type = kQ3TypeDirectory;
    element.format = kQ3FormatDirectory;
    element.dataLength = directory->count() * kQ3RecordSize;
    element.guid = guids[0].toLatin1();
    uint8_t record[kQ3RecordSize];
    element.pack(record);
    Q3DBFilePrefix prefix;
    prefix.directoryOffset = offset;
    prefix.logicalSize = offset + kQ3RecordSize + element.dataLength;
    prefix.guid = element.guid;
    if (!writer->writeData(record, kQ3RecordSize, offset) ||
        !writer->writeData(directory->firstEntry(), element.dataLength, offset + kQ3RecordSize))
        Fail("can't write the directory");
    prefix.pack(record);
    if (!writer->writeData(record, kQ3RecordSize, 0) || !writer->sync())
        Fail("can't write the prefix");
}

// The same GUIDs and blobs as rows of one table, committed in one
// transaction; settings, when given, run first.
void WriteDatabase(const QString &path, const std::vector<QString> &guids, int blobSize, const char *settings)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &database) != SQLITE_OK)
        Fail("can't create the database");
    if (settings)
        sqlite3_exec(database, settings, nullptr, nullptr, nullptr);
    sqlite3_exec(database, "CREATE TABLE elements (guid TEXT PRIMARY KEY, data BLOB); BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO elements VALUES (?, ?)", -1, &insert, nullptr);
    const QByteArray blob(blobSize, 'b');
    for (const QString &guid : guids) {
        const QByteArray key = guid.toLatin1();
        sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, blob.constData(), int(blob.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            Fail("can't insert a row");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail("can't commit the rows");
    sqlite3_close(database);
}

Stores &SharedStores()
{
    static Stores stores = [] {
        Stores made;
        made.container = made.folder.filePath(QStringLiteral("Bench.HFquilo3"));
        made.database = made.folder.filePath(QStringLiteral("Bench.sqlite"));
        for (int index = 0; index < kElementCount; ++index)
            made.guids.push_back(guidString());
        return made;
    }();
    static const bool written = [] {
        WriteContainer(stores.container, stores.guids, kBlobSize, kQ3FormatPng);
        WriteDatabase(stores.database, stores.guids, kBlobSize, nullptr);
        return true;
    }();
    (void)written;
    return stores;
}

void BM_OpenContainer(benchmark::State &state)
{
    Stores &stores = SharedStores();
    TestNotebookMaker maker;
    Q3NotebookMaker *const saved = Q3NotebookMakerInstalled();
    SetQ3NotebookMaker(&maker);
    for (auto _ : state) {
        QString guid;
        int32_t type = kNotebookTypeNone;
        auto controller = Q3FileController::controllerWithOldFile(stores.container, nullptr, guid, type, false);
        if (!controller || controller->directory().size() != kElementCount)
            Fail("the container did not open");
        maker.notebooks.clear();
        maker.calls.clear();
        benchmark::DoNotOptimize(controller);
    }
    SetQ3NotebookMaker(saved);
    state.SetItemsProcessed(state.iterations() * kElementCount);
}
BENCHMARK(BM_OpenContainer)->Unit(benchmark::kMillisecond);

void BM_OpenSqliteAndReadKeys(benchmark::State &state)
{
    Stores &stores = SharedStores();
    for (auto _ : state) {
        sqlite3 *database = nullptr;
        if (sqlite3_open_v2(stores.database.toUtf8().constData(), &database, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            Fail("the database did not open");
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(database, "SELECT rowid, guid FROM elements", -1, &select, nullptr);
        QHash<QString, int64_t> keys;
        while (sqlite3_step(select) == SQLITE_ROW)
            keys.insert(QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(select, 1)),
                                            sqlite3_column_bytes(select, 1)),
                        sqlite3_column_int64(select, 0));
        sqlite3_finalize(select);
        sqlite3_close(database);
        if (keys.size() != kElementCount)
            Fail("the keys were not all read");
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * kElementCount);
}
BENCHMARK(BM_OpenSqliteAndReadKeys)->Unit(benchmark::kMillisecond);

// Where the stores lie: in the temporary folder on the disk, or on tmpfs,
// where a synchronisation writes nothing and only the CPU's work counts.
enum class Medium { Disk, Memory };

// The journal of the database: the log of WAL mode, or the rollback journal
// that SQLite makes by default. Both with synchronous=FULL, which
// synchronises the log once per commit, and the journal and the database
// each once per commit.
enum class Journal { Wal, Rollback };

const char *JournalSettings(Journal journal)
{
    return journal == Journal::Wal ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                                   : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
}

// A container of count elements of the size (the notebook record first) and
// the same rows in a database with the journal.
struct WriteStores {
    explicit WriteStores(Medium medium)
        : folder(medium == Medium::Memory ? QStringLiteral("/dev/shm/bench_quilo_model-XXXXXX") : QString())
    {
    }
    QTemporaryDir folder;
    QString container;
    QString database;
    std::vector<QString> guids;
};

std::unique_ptr<WriteStores> MakeWriteStores(int count, int size, Medium medium = Medium::Disk,
                                             Journal journal = Journal::Wal)
{
    auto stores = std::make_unique<WriteStores>(medium);
    if (!stores->folder.isValid())
        Fail("can't make the stores' folder");
    stores->container = stores->folder.filePath(QStringLiteral("Write.HFquilo3"));
    stores->database = stores->folder.filePath(QStringLiteral("Write.sqlite"));
    for (int index = 0; index < count; ++index)
        stores->guids.push_back(guidString());
    WriteContainer(stores->container, stores->guids, size, kQ3FormatPdf);
    WriteDatabase(stores->database, stores->guids, size, JournalSettings(journal));
    return stores;
}

// The open notebook of a container, with a file reference for every data element.
struct OpenNotebook {
    StoredNotebookMaker maker;
    // The makers installed before, put back after: the notebook manager's, when
    // another benchmark of the program made one.
    Q3NotebookMaker *savedMaker = Q3NotebookMakerInstalled();
    Q3NewNotebookMaker *savedNewMaker = Q3NewNotebookMakerInstalled();
    std::shared_ptr<Q3FileController> controller;
    StoredNotebook *notebook = nullptr;
    std::shared_ptr<StoredRecord> note;

    explicit OpenNotebook(const WriteStores &stores)
    {
        SetQ3NotebookMaker(&maker);
        SetQ3NewNotebookMaker(&maker);
        QString guid;
        int32_t type = kNotebookTypeNone;
        controller = Q3FileController::controllerWithOldFile(stores.container, nullptr, guid, type, false);
        if (!controller)
            Fail("the container did not open");
        notebook = maker.notebooks.back().get();
        const auto section = notebook->add(kElementSection, QStringLiteral("S"));
        const auto page = notebook->add(kElementPage, QStringLiteral("P"), section.get());
        note = notebook->add(kElementNote, QStringLiteral("N"), page.get());
        for (size_t index = 1; index < stores.guids.size(); ++index)
            note->useFileRef(
                notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray(1, 'b'), stores.guids[index]));
    }
    ~OpenNotebook()
    {
        controller.reset();
        maker.notebooks.clear();
        SetQ3NewNotebookMaker(savedNewMaker);
        SetQ3NotebookMaker(savedMaker);
    }
};

sqlite3 *OpenDatabase(const QString &path, Journal journal = Journal::Wal)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Fail("the database did not open");
    sqlite3_exec(database, JournalSettings(journal), nullptr, nullptr, nullptr);
    return database;
}

void UpdateRow(sqlite3 *database, sqlite3_stmt *update, const QByteArray &key, const QByteArray &data)
{
    sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_bind_blob(update, 1, data.constData(), int(data.size()), SQLITE_STATIC);
    sqlite3_bind_text(update, 2, key.constData(), int(key.size()), SQLITE_STATIC);
    if (sqlite3_step(update) != SQLITE_DONE)
        Fail("can't update a row");
    sqlite3_reset(update);
    if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail("can't commit the update");
}

// What a commit is set beside, each doing one durable change of 1 KB on the
// same medium:
// - the bare floor of a commit's durability order on a file of the
//   container's size: the changed block written in place and synchronised,
//   then the 16 bytes of the prefix written and synchronised (the directory
//   must reach the disk before the prefix that names it, so a commit cannot
//   be cheaper);
// - SQLite updating one row of a table of as many rows in one transaction,
//   with the journal.
enum class Peer { TwoFlushFloor, SqliteRollback, SqliteWal };

class PeerStore
{
public:
    PeerStore(Peer peer, const WriteStores &stores) : m_peer(peer), m_key(stores.guids[1].toLatin1())
    {
        if (peer == Peer::TwoFlushFloor) {
            const QString path = stores.folder.filePath(QStringLiteral("Floor"));
            if (!QFile::copy(stores.container, path))
                Fail("can't copy the container");
            m_file = BWFileReaderWriter::create(path, kWriteMutexNone, nullptr, nullptr);
            if (!m_file)
                Fail("can't open the floor's file");
            return;
        }
        m_database = OpenDatabase(stores.database, peer == Peer::SqliteWal ? Journal::Wal : Journal::Rollback);
        sqlite3_prepare_v2(m_database, "UPDATE elements SET data = ? WHERE guid = ?", -1, &m_update, nullptr);
    }
    ~PeerStore()
    {
        sqlite3_finalize(m_update);
        sqlite3_close(m_database);
    }
    PeerStore(const PeerStore &) = delete;
    PeerStore &operator=(const PeerStore &) = delete;

    void change(const QByteArray &data)
    {
        if (m_peer != Peer::TwoFlushFloor) {
            UpdateRow(m_database, m_update, m_key, data);
            return;
        }
        if (!m_file->writeData(data.constData(), uint64_t(data.size()), 8192) || !m_file->syncData() ||
            !m_file->writeData(data.constData(), 16, 8) || !m_file->syncData())
            Fail("can't write in place");
    }

private:
    Peer m_peer;
    QByteArray m_key;
    std::unique_ptr<BWFileReaderWriter> m_file;
    sqlite3 *m_database = nullptr;
    sqlite3_stmt *m_update = nullptr;
};

// Committing one changed element of 1 KB in a notebook of count elements,
// each commit followed by the peer's change of the same size, so that both
// meet the same load of the machine. The time is the commit's; the counters
// give the peer's time per change ("peer") and the commit's time over it
// ("ratio").
void BM_CommitBesidePeer(benchmark::State &state)
{
    const auto peer = Peer(state.range(1));
    const auto medium = Medium(state.range(2));
    const auto stores = MakeWriteStores(int(state.range(0)), 200, medium,
                                        peer == Peer::SqliteRollback ? Journal::Rollback : Journal::Wal);
    OpenNotebook open(*stores);
    PeerStore peerStore(peer, *stores);
    QByteArray data(1024, 'x');
    const QString guid = stores->guids[1];
    const auto commitOne = [&] {
        data[0] = char(data[0] + 1);
        open.controller->saveNoteData(data, guid, kQ3FormatPdf, QString(), 0);
        if (!open.controller->commit(true))
            Fail("the commit failed");
    };
    // A session's first two commits write the whole directory, once into
    // each of its two slots (the first also checks every file reference the
    // notebook took as it opened); measured are the commits that follow them.
    commitOne();
    commitOne();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        commitOne();
        const Clock::time_point committed = Clock::now();
        peerStore.change(data);
        const Clock::time_point changed = Clock::now();
        ours += committed - start;
        theirs += changed - committed;
        state.SetIterationTime(std::chrono::duration<double>(committed - start).count());
    }
    const double iterations = double(state.iterations());
    state.counters["peer"] = std::chrono::duration<double, std::milli>(theirs).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(ours) / std::chrono::duration<double>(theirs);
    state.counters["file"] = double(QFileInfo(stores->container).size());
}
BENCHMARK(BM_CommitBesidePeer)
    ->ArgNames({"elements", "peer", "medium"})
    ->ArgsProduct({{1000, 10000, 100000},
                   {int(Peer::TwoFlushFloor), int(Peer::SqliteRollback), int(Peer::SqliteWal)},
                   {int(Medium::Disk)}})
    ->ArgsProduct({{1000, 10000, 100000}, {int(Peer::SqliteWal)}, {int(Medium::Memory)}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 100 MB: 1,000 elements of 100 KB.
constexpr int kFullSaveElements = 1000;
constexpr int kFullSaveSize = 100 * 1024;

void BM_FullSave100MB(benchmark::State &state)
{
    const auto stores = MakeWriteStores(kFullSaveElements, kFullSaveSize);
    OpenNotebook open(*stores);
    const QByteArray blob(kFullSaveSize, 'b');
    for (const auto &fileRef : open.note->fileRefs())
        fileRef->bytes = blob;
    for (auto _ : state) {
        QString inPlace;
        if (!open.controller->saveNotebookTo(inPlace))
            Fail("the full save failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFullSaveElements) * kFullSaveSize);
}
BENCHMARK(BM_FullSave100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteWrite100MB(benchmark::State &state)
{
    const QByteArray blob(kFullSaveSize, 'b');
    std::vector<QByteArray> keys;
    for (int index = 0; index < kFullSaveElements; ++index)
        keys.push_back(guidString().toLatin1());
    for (auto _ : state) {
        QTemporaryDir folder;
        sqlite3 *database = nullptr;
        sqlite3_open(folder.filePath(QStringLiteral("New.sqlite")).toUtf8().constData(), &database);
        sqlite3_exec(database, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        sqlite3_exec(database, "CREATE TABLE elements (guid TEXT PRIMARY KEY, data BLOB); BEGIN", nullptr, nullptr,
                     nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(database, "INSERT INTO elements VALUES (?, ?)", -1, &insert, nullptr);
        for (const QByteArray &key : keys) {
            sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_STATIC);
            sqlite3_bind_blob(insert, 2, blob.constData(), int(blob.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail("can't commit the rows");
        sqlite3_close(database);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFullSaveElements) * kFullSaveSize);
}
BENCHMARK(BM_SqliteWrite100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 commits, each of one small element of a 1,000-element notebook
// rewritten: the growth of the file (and of database plus WAL) in bytes.
constexpr int kGrowthCommits = 10000;

void BM_GrowthOf10000SmallCommits(benchmark::State &state)
{
    for (auto _ : state) {
        const auto stores = MakeWriteStores(1000, 200);
        const double before = double(QFileInfo(stores->container).size());
        {
            OpenNotebook open(*stores);
            QByteArray data(100 + 0, 'e');
            for (int commit = 0; commit < kGrowthCommits; ++commit) {
                data.resize(80 + commit % 120);
                data[0] = char(commit);
                open.controller->saveNoteData(data, stores->guids[size_t(1 + commit % 999)], kQ3FormatPdf,
                                              QString(), 0);
                if (!open.controller->commit(true))
                    Fail("the commit failed");
            }
        }
        state.counters["growth"] = double(QFileInfo(stores->container).size()) - before;
    }
}
BENCHMARK(BM_GrowthOf10000SmallCommits)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SqliteGrowthOf10000SmallCommits(benchmark::State &state)
{
    for (auto _ : state) {
        const auto stores = MakeWriteStores(1000, 200);
        const double before = double(QFileInfo(stores->database).size());
        sqlite3 *database = OpenDatabase(stores->database);
        sqlite3_stmt *update = nullptr;
        sqlite3_prepare_v2(database, "UPDATE elements SET data = ? WHERE guid = ?", -1, &update, nullptr);
        QByteArray data(100, 'e');
        for (int commit = 0; commit < kGrowthCommits; ++commit) {
            data.resize(80 + commit % 120);
            data[0] = char(commit);
            UpdateRow(database, update, stores->guids[size_t(1 + commit % 999)].toLatin1(), data);
        }
        const QString wal = stores->database + QStringLiteral("-wal");
        state.counters["growth"] =
            double(QFileInfo(stores->database).size() + QFileInfo(wal).size()) - before;
        sqlite3_finalize(update);
        sqlite3_close(database);
    }
}
BENCHMARK(BM_SqliteGrowthOf10000SmallCommits)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

} // namespace QuiloContainerBench
