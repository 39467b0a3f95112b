// The search across notebooks for one word through a notebook of 1,000 pages
// of ten text notes each (10,000 notes of 200 characters, one in a hundred
// holding the word), beside grep -F -i -w -l -r over a folder holding the
// same notes' stored Lumx, one file a note. Each search of ours is followed by
// grep's in the same loop, so that both meet the same load of the machine;
// "ratio" is ours over grep's over all iterations, "ratio_min" and
// "ratio_max" the spread of the iterations' own ratios. grep's figures
// include starting its process.

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBSearchController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "benchNotebookManager.h"
#include "benchWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

namespace QuiloSearchBench {

namespace {

constexpr int kPages = 1000;
constexpr int kPagesPerSection = 100;
constexpr int kNotesPerPage = 10;
constexpr int kTextLength = 200;
// One note in this many holds the word searched for.
constexpr int kWordEvery = 100;
const QString kWord = QStringLiteral("walrus");

void Fail(const char *what)
{
    std::fprintf(stderr, "bench_quilo_model: %s\n", what);
    std::abort();
}

// The notebook, open in the benchmarks' manager while it lives, and the
// folder of its notes' Lumx.
struct SearchedNotebook {
    SearchedNotebook();
    ~SearchedNotebook() { SharedBenchManager().manager->closeNotebookCore(notebook.get()); }

    std::shared_ptr<NBNotebook> notebook;
    QString lumxFolder;
};

SearchedNotebook::SearchedNotebook()
{
    SearchedNotebook &made = *this;
    BenchManager &shared = SharedBenchManager();
    made.notebook = shared.manager->createNotebookFile(
        NotebookFolderPath() + QStringLiteral("/Searched.HFquilo3"), kNotebookTypeUser);
    made.lumxFolder = shared.folder.filePath(QStringLiteral("lumx"));
    if (!made.notebook || !QDir().mkpath(made.lumxFolder))
        Fail("can't make the searched notebook");
    shared.manager->addNotebook(made.notebook);
    for (int section = 1; section * kPagesPerSection < kPages; ++section)
        made.notebook->createSection(QString(), QStringLiteral("Section %1").arg(section));
    std::mt19937 random{20261217};
    int noteNumber = 0;
    for (const std::shared_ptr<NBElement> &child : made.notebook->children()) {
        auto &section = dynamic_cast<NBSection &>(*child);
        while (section.children().size() < size_t(kPagesPerSection))
            section.createPage(QString(), QStringLiteral("Page %1").arg(section.children().size()), true);
        for (const std::shared_ptr<NBElement> &page : section.children()) {
            for (int index = 0; index < kNotesPerPage; ++index, ++noteNumber) {
                QString text = BenchWords(random, kTextLength);
                if (noteNumber % kWordEvery == 0)
                    text.insert(text.indexOf(u' ', kTextLength / 2), u' ' + kWord);
                const auto note = std::dynamic_pointer_cast<NBTextNote>(
                    std::dynamic_pointer_cast<NBPage>(page)->createNote(QString(), kNoteTypeText));
                const std::optional<QString> lumx = NBTextNote::lumxFromString(text);
                if (!note || !lumx)
                    Fail("can't make a text note");
                note->setLumx(*lumx);
                QFile file(made.lumxFolder + QStringLiteral("/%1.lumx").arg(noteNumber));
                if (!file.open(QIODevice::WriteOnly) || file.write(lumx->toUtf8()) < 0)
                    Fail("can't write a note's Lumx");
            }
        }
    }
}

// The results panel of the benchmark: it counts the pages found.
class CountingPanel : public NBSearchPanel
{
public:
    QString shownPageGuid() const override { return {}; }
    void clearFindResults() override {}
    void setSearchSort(int32_t) override {}
    void setTextSearch(bool) override {}
    void searchWillStart() override { found = 0; }
    void setSearchScope(int32_t) override {}
    void newResultsAvailable(const QList<NBFoundPage> &results) override { found += int(results.size()); }
    void updateStatus(float) override {}
    void searchDidEnd() override {}
    void setSearchController(NBSearchController *) override {}

    int found = 0;
};

using Clock = std::chrono::steady_clock;

void BM_SearchForAWordBesideGrep(benchmark::State &state)
{
    const SearchedNotebook made;
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    if (grep.isEmpty()) {
        state.SkipWithError("grep is not installed");
        return;
    }
    // No events wait in a benchmark: each search runs its passes back to back.
    NBSearchController::setEventPeek([] { return false; });
    CountingPanel panel;
    Clock::duration ours{};
    Clock::duration theirs{};
    double lowest = std::numeric_limits<double>::max();
    double highest = 0;
    for (auto _ : state) {
        NBSearchController search;
        search.setString(kWord);
        search.setWholeWords(true);
        search.setIgnoreCase(true);
        search.setSearchPaneController(&panel);
        const Clock::time_point start = Clock::now();
        search.start();
        search.continueSearch();
        const Clock::time_point searched = Clock::now();
        QProcess process;
        process.start(grep, {QStringLiteral("-F"), QStringLiteral("-i"), QStringLiteral("-w"), QStringLiteral("-l"),
                             QStringLiteral("-r"), kWord, made.lumxFolder});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            Fail("grep failed");
        const Clock::time_point grepped = Clock::now();
        const int files = int(process.readAllStandardOutput().count('\n'));
        if (search.status() != NBSearchController::kStopped || panel.found != files || files == 0)
            Fail("the search and grep disagree");
        ours += searched - start;
        theirs += grepped - searched;
        const double ratio = std::chrono::duration<double>(searched - start) / std::chrono::duration<double>(grepped - searched);
        lowest = std::min(lowest, ratio);
        highest = std::max(highest, ratio);
        state.SetIterationTime(std::chrono::duration<double>(searched - start).count());
        // The search's queued pass finds it stopped.
        QCoreApplication::processEvents();
    }
    NBSearchController::setEventPeek({});
    const double iterations = double(state.iterations());
    state.counters["found"] = panel.found;
    state.counters["grep_ms"] = std::chrono::duration<double, std::milli>(theirs).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(ours) / std::chrono::duration<double>(theirs);
    state.counters["ratio_min"] = lowest;
    state.counters["ratio_max"] = highest;
}
BENCHMARK(BM_SearchForAWordBesideGrep)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

} // namespace QuiloSearchBench
