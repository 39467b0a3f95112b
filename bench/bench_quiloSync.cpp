// A merge sync of the notebook of 1,000 pages with its shared master after
// 10 of its pages changed (a note added to each): the master read, both trees
// compared, the changes written to the master and the local copy; beside it
// coreutils' cp copying the same notebook file into the master's folder,
// which is what a whole-file copy to the shared folder costs at the least.
// Each run starts from the same two files.

#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "benchLargeNotebook.h"
#include "benchNotebookManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace QuiloSyncBench {

namespace {

constexpr int kChangedPages = 10;
// The elements' clock: shared at the first time, changed at the second,
// synchronised at the third, so that each step lies after the one before.
constexpr uint64_t kSharedTime = 1'800'000'000;

void Fail(const char *what)
{
    std::fprintf(stderr, "bench_quilo_model: %s\n", what);
    std::abort();
}

// The local copy and the master as they were after sharing, kept aside.
struct SharedPair {
    SharedPair()
    {
        BenchManager &bench = SharedBenchManager();
        sharedFolder = bench.folder.filePath(QStringLiteral("Shared"));
        QDir().mkpath(sharedFolder);
        local = NotebookFolderPath() + QStringLiteral("/Synced.HFquilo3");
        master = sharedFolder + QStringLiteral("/Synced.HFquilo3");
        FixElementTime(kSharedTime);
        const std::shared_ptr<NBNotebook> notebook = MakeLargeNotebook(*bench.manager, local);
        if (!notebook)
            Fail("can't make the notebook");
        bench.manager->addNotebook(notebook);
        if (!notebook->shareTo(sharedFolder, false))
            Fail("can't share the notebook");
        bench.manager->closeNotebook(notebook.get(), false);
        FixElementTime(std::nullopt);
        keptLocal = bench.folder.filePath(QStringLiteral("kept-local.HFquilo3"));
        keptMaster = bench.folder.filePath(QStringLiteral("kept-master.HFquilo3"));
        if (!QFile::copy(local, keptLocal) || !QFile::copy(master, keptMaster))
            Fail("can't keep the shared pair");
    }

    void restore() const
    {
        QFile::remove(local);
        QFile::remove(master);
        if (!QFile::copy(keptLocal, local) || !QFile::copy(keptMaster, master))
            Fail("can't restore the shared pair");
    }

    QString sharedFolder;
    QString local;
    QString master;
    QString keptLocal;
    QString keptMaster;
};

const SharedPair &Pair()
{
    static SharedPair pair;
    return pair;
}

// The local copy opened, with a note added to 10 pages spread over it.
std::shared_ptr<NBNotebook> OpenChanged(NBNotebookManager &manager, const SharedPair &pair)
{
    FixElementTime(kSharedTime + 10);
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(pair.local, kNotebookTypeUser, false);
    if (!notebook)
        Fail("can't open the local copy");
    for (int change = 0; change < kChangedPages; ++change) {
        auto section = std::static_pointer_cast<NBSection>(notebook->children().at(size_t(change % kSectionCount)));
        const std::shared_ptr<NBPage> page = section->pages().at(size_t(change * 7 % kPagesPerSection));
        page->setReady(true);
        const std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeText);
        note->setFrame(QRectF(45, 760, 300, 40));
        note->setReady(true);
        note->setDirty(true);
        notebook->storage()->saveElement(note);
        notebook->storage()->saveElement(page);
        note->setReady(false);
        page->setReady(false);
    }
    notebook->save(kSharedTime + 10);
    FixElementTime(kSharedTime + 20);
    return notebook;
}

void BM_MergeSync1000PagesWith10Changed(benchmark::State &state)
{
    const SharedPair &pair = Pair();
    NBNotebookManager &manager = *SharedBenchManager().manager;
    for (auto _ : state) {
        state.PauseTiming();
        pair.restore();
        const std::shared_ptr<NBNotebook> notebook = OpenChanged(manager, pair);
        state.ResumeTiming();
        QString reason;
        bool masterSaved = false;
        if (notebook->sync(reason, &masterSaved) != kSyncSynchronized || !masterSaved)
            Fail("the sync did not synchronise");
        state.PauseTiming();
        manager.closeNotebook(notebook.get(), false);
        FixElementTime(std::nullopt);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(pair.local).size());
}
BENCHMARK(BM_MergeSync1000PagesWith10Changed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpNotebookIntoSharedFolder(benchmark::State &state)
{
    const SharedPair &pair = Pair();
    const QString target = pair.sharedFolder + QStringLiteral("/Copied.HFquilo3");
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("cp"), {pair.keptLocal, target}) != 0)
            Fail("cp failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(pair.keptLocal).size());
}
BENCHMARK(BM_CpNotebookIntoSharedFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace QuiloSyncBench
