// Opening a notebook container of 100,000 elements (prefix, directory, every
// entry checked and entered in the directory in memory) beside its peer,
// SQLite opening a database with one table of the same 100,000 GUID -> blob
// rows and reading every key into memory.

#include "BWArray.h"
#include "BWFileWriter.h"
#include "Controllers/Q3FileController.h"
#include "Core/Q3DB.h"
#include "TestNotebookMaker.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <vector>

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

void WriteContainer(Stores &stores)
{
    auto writer = BWFileWriter::create(stores.container);
    auto directory = BWArray::create(64, kElementCount);
    if (!writer || !directory)
        Fail("can't create the container");
    const QByteArray blob(kBlobSize, 'b');
    uint64_t offset = kQ3RecordSize;
    for (int index = 0; index < kElementCount; ++index) {
        const FileErrorCode code =
            index == 0 ? WriteQ3DBStringElement(QStringLiteral("<notebook><name>Bench</name></notebook>"),
                                                stores.guids[0], kQ3TypeNotebook, kQ3FormatXml, *directory, *writer,
                                                offset)
                       : WriteQ3DBDataElement(blob, stores.guids[size_t(index)], kQ3TypeData, kQ3FormatPng,
                                              QString(), 0, *directory, *writer, offset);
        if (code != 0)
            Fail("can't write an element");
    }
    Q3DBElementPrefix element;
    element.type = kQ3TypeDirectory;
    element.format = kQ3FormatDirectory;
    element.dataLength = directory->count() * kQ3RecordSize;
    element.guid = stores.guids[0].toLatin1();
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

void WriteDatabase(Stores &stores)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open(stores.database.toUtf8().constData(), &database) != SQLITE_OK)
        Fail("can't create the database");
    sqlite3_exec(database, "CREATE TABLE elements (guid TEXT PRIMARY KEY, data BLOB); BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO elements VALUES (?, ?)", -1, &insert, nullptr);
    const QByteArray blob(kBlobSize, 'b');
    for (const QString &guid : stores.guids) {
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
        WriteContainer(stores);
        WriteDatabase(stores);
        return true;
    }();
    (void)written;
    return stores;
}

void BM_OpenContainer(benchmark::State &state)
{
    Stores &stores = SharedStores();
    TestNotebookMaker maker;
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
    SetQ3NotebookMaker(nullptr);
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

} // namespace

BENCHMARK_MAIN();
