// A notebook of pages of ten text notes of 200 characters each, at 1,000 and
// 10,000 pages, beside SQLite holding the same records (one table GUID ->
// the element's data, exactly as the notebook's file holds it):
// - its file's size against the sum of the records and texts it holds, and
//   against the database's size;
// - its start: opening it through the notebook manager until its first page
//   stands in the model (no window), against reading every row of the
//   database into memory; and the heap the open model takes, per page;
// - its full save in place, against writing the same rows into a new
//   database (WAL, synchronous=FULL, one transaction).
// Each of ours is followed by the peer's in the same loop, so that both meet
// the same load of the machine; the counter "ratio" is ours over the peer's,
// "cpu_ratio" the same for the process's CPU time: on a loaded machine the
// wall time also holds the waits for a core, which fall unevenly.

#include "Controllers/NBNotebookManager.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "TestModelSettings.h"
#include "benchNotebookManager.h"
#include "benchWords.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace QuiloTextNotebookBench {

namespace {

constexpr int kPagesPerSection = 100;
constexpr int kNotesPerPage = 10;
constexpr int kTextLength = 200;

void Fail(const char *what)
{
    std::fprintf(stderr, "bench_quilo_model: %s\n", what);
    std::abort();
}

// The notebook's file, its elements as the peer's rows (GUID, data), and the
// peer's database of them, made once per size.
struct TextNotebook {
    QString path;
    QString database;
    std::vector<std::pair<QByteArray, QByteArray>> rows;
    uint64_t data = 0;  // bytes of the records and texts the file holds
};

// A new database at the path holding the rows, written in one transaction.
void WriteDatabase(const QString &path, const std::vector<std::pair<QByteArray, QByteArray>> &rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                     "CREATE TABLE elements (guid TEXT PRIMARY KEY, data BLOB); BEGIN",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail("can't make the database");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO elements VALUES (?, ?)", -1, &insert, nullptr);
    for (const auto &[guid, data] : rows) {
        sqlite3_bind_text(insert, 1, guid.constData(), int(guid.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, data.constData(), int(data.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            Fail("can't insert a row");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail("can't commit the rows");
    sqlite3_close(db);
}

const TextNotebook &MadeTextNotebook(int pages)
{
    static std::map<int, TextNotebook> notebooks;
    TextNotebook &notebook = notebooks[pages];
    if (!notebook.path.isEmpty())
        return notebook;
    BenchManager &shared = SharedBenchManager();
    notebook.path = NotebookFolderPath() + QStringLiteral("/Text-%1.HFquilo3").arg(pages);
    notebook.database = shared.folder.filePath(QStringLiteral("text-%1.sqlite").arg(pages));
    const std::shared_ptr<NBNotebook> made = shared.manager->createNotebookFile(notebook.path, kNotebookTypeUser);
    if (!made)
        Fail("can't make the text notebook");
    std::mt19937 random{uint32_t(pages)};
    for (int section = 1; section * kPagesPerSection < pages; ++section)
        made->createSection(QString(), QStringLiteral("Section %1").arg(section));
    for (const std::shared_ptr<NBElement> &child : made->children()) {
        auto &section = dynamic_cast<NBSection &>(*child);
        while (section.children().size() < size_t(kPagesPerSection))
            section.createPage(QString(), QStringLiteral("Page %1").arg(section.children().size()), true)
                ->setDefaultOptions();
        for (const std::shared_ptr<NBElement> &page : section.children())
            for (int index = 0; index < kNotesPerPage; ++index) {
                const auto note = std::dynamic_pointer_cast<NBTextNote>(
                    std::dynamic_pointer_cast<NBPage>(page)->createNote(QString(), kNoteTypeText));
                const std::optional<QString> lumx = NBTextNote::lumxFromString(BenchWords(random, kTextLength));
                if (!note || !lumx)
                    Fail("can't make a text note");
                note->setLumx(*lumx);
                note->setFrame(QRectF(45, 20 + 70 * index, 400, 60));
            }
    }
    if (!made->saveTo(QString(), false))
        Fail("can't save the text notebook");
    Q3FileController &controller = *made->fileController();
    for (auto entry = controller.directory().cbegin(); entry != controller.directory().cend(); ++entry) {
        notebook.rows.emplace_back(entry.key().toLatin1(), controller.copyData(entry.key()).value_or(QByteArray()));
        notebook.data += uint64_t(notebook.rows.back().second.size());
    }
    WriteDatabase(notebook.database, notebook.rows);
    made->prepareToClose(false);
    return notebook;
}

// No backups: a full save in place would make one first.
struct NoBackups : TestModelSettings {
    NoBackups() { count = 0; }
};

using Clock = std::chrono::steady_clock;

// The CPU time of the process, its threads' together, in seconds.
double ProcessCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

// The wall and CPU time that one side took over the iterations.
struct Spent {
    Clock::duration wall{};
    double cpu = 0;
    void add(Clock::time_point start, Clock::time_point end, double cpuStart, double cpuEnd)
    {
        wall += end - start;
        cpu += cpuEnd - cpuStart;
    }
};

void ReportRatio(benchmark::State &state, const Spent &ours, const Spent &theirs)
{
    const double iterations = double(state.iterations());
    state.counters["peer_ms"] = std::chrono::duration<double, std::milli>(theirs.wall).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(ours.wall) / std::chrono::duration<double>(theirs.wall);
    state.counters["cpu_ratio"] = theirs.cpu > 0 ? ours.cpu / theirs.cpu : 0;
}

void BM_TextNotebookFileSize(benchmark::State &state)
{
    const NoBackups settings;
    const TextNotebook &notebook = MadeTextNotebook(int(state.range(0)));
    for (auto _ : state) {
    }
    const double file = double(QFileInfo(notebook.path).size());
    const double database = double(QFileInfo(notebook.database).size());
    const double text = double(state.range(0)) * kNotesPerPage * kTextLength;
    state.counters["file"] = file;
    state.counters["data"] = double(notebook.data);
    state.counters["text"] = text;
    state.counters["database"] = database;
    state.counters["file_per_data"] = file / double(notebook.data);
    state.counters["file_per_database"] = file / database;
    state.counters["file_per_text"] = file / text;
}
BENCHMARK(BM_TextNotebookFileSize)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Bytes in use on the heap.
double HeapInUse()
{
    return double(mallinfo2().uordblks);
}

void BM_TextNotebookStartBesidePeer(benchmark::State &state)
{
    const NoBackups settings;
    const int pages = int(state.range(0));
    const TextNotebook &notebook = MadeTextNotebook(pages);
    NBNotebookManager &manager = *SharedBenchManager().manager;
    Spent ours;
    Spent theirs;
    double modelBytes = 0;
    for (auto _ : state) {
        const double heapBefore = HeapInUse();
        const double cpuStart = ProcessCpuSeconds();
        const Clock::time_point start = Clock::now();
        const std::shared_ptr<NBNotebook> open = manager.openNotebook(notebook.path, kNotebookTypeUser, false);
        if (!open || !open->elementForGuid(open->firstPageGuid(), kElementPage))
            Fail("can't open the text notebook");
        const Clock::time_point opened = Clock::now();
        const double cpuOpened = ProcessCpuSeconds();
        modelBytes = HeapInUse() - heapBefore;
        manager.closeNotebookCore(open.get());

        const double peerCpuStart = ProcessCpuSeconds();
        const Clock::time_point peerStart = Clock::now();
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(notebook.database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            Fail("can't open the database");
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, "SELECT guid, data FROM elements", -1, &select, nullptr);
        QHash<QString, QByteArray> rows;
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.insert(QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))),
                        QByteArray(static_cast<const char *>(sqlite3_column_blob(select, 1)),
                                   sqlite3_column_bytes(select, 1)));
        sqlite3_finalize(select);
        sqlite3_close(db);
        if (size_t(rows.size()) != notebook.rows.size())
            Fail("the peer did not read every row");
        const Clock::time_point peerEnd = Clock::now();
        ours.add(start, opened, cpuStart, cpuOpened);
        theirs.add(peerStart, peerEnd, peerCpuStart, ProcessCpuSeconds());
        state.SetIterationTime(std::chrono::duration<double>(opened - start).count());
    }
    ReportRatio(state, ours, theirs);
    state.counters["model_bytes_per_page"] = modelBytes / pages;
}
BENCHMARK(BM_TextNotebookStartBesidePeer)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TextNotebookFullSaveBesidePeer(benchmark::State &state)
{
    const NoBackups settings;
    const TextNotebook &notebook = MadeTextNotebook(int(state.range(0)));
    NBNotebookManager &manager = *SharedBenchManager().manager;
    const std::shared_ptr<NBNotebook> open = manager.openNotebook(notebook.path, kNotebookTypeUser, false);
    if (!open)
        Fail("can't open the text notebook");
    QTemporaryDir folder;
    Spent ours;
    Spent theirs;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const Clock::time_point start = Clock::now();
        if (!open->saveTo(QString(), false))
            Fail("the full save failed");
        const Clock::time_point saved = Clock::now();
        const double cpuSaved = ProcessCpuSeconds();
        const QString database = folder.filePath(QStringLiteral("Saved.sqlite"));
        WriteDatabase(database, notebook.rows);
        const Clock::time_point written = Clock::now();
        const double cpuWritten = ProcessCpuSeconds();
        QFile::remove(database);
        QFile::remove(database + QStringLiteral("-wal"));
        QFile::remove(database + QStringLiteral("-shm"));
        ours.add(start, saved, cpuStart, cpuSaved);
        theirs.add(saved, written, cpuSaved, cpuWritten);
        state.SetIterationTime(std::chrono::duration<double>(saved - start).count());
    }
    ReportRatio(state, ours, theirs);
    manager.closeNotebookCore(open.get());
}
BENCHMARK(BM_TextNotebookFullSaveBesidePeer)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace QuiloTextNotebookBench
