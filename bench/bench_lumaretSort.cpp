// Sorting 10,000 paragraphs of random words, alphabetically without regard to
// case: the engine's sort of a whole document (keys, the sorted copy and the
// one replacement) beside GNU sort -f on the same lines, run as a process.
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "edit/replaceRange.h"
#include "sort/sort.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

namespace LumaretSortBench {

namespace {

constexpr int32_t kParagraphs = 10000;
constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot

// Lines of one to four words of three to nine letters, some capitalised.
QString Lines()
{
    std::mt19937 random(13);
    QString text;
    for (int32_t i = 0; i < kParagraphs; ++i) {
        const int words = 1 + int(random() % 4);
        for (int w = 0; w < words; ++w) {
            if (w)
                text += u' ';
            const int letters = 3 + int(random() % 7);
            for (int l = 0; l < letters; ++l)
                text += QChar((l == 0 && random() % 3 == 0 ? u'A' : u'a') + int(random() % 26));
        }
        text += u'\n';
    }
    return text;
}

void BM_LumaretSortParagraphs(benchmark::State &state)
{
    const QString lines = Lines();
    for (auto _ : state) {
        state.PauseTiming();
        LumaretDocPtr document = NewLumaretDoc(kDocClip);
        ReplaceRangeSimpleWithString({document.get(), kBody, kBody}, nullptr, lines);
        state.ResumeTiming();
        if (!Sort(document.get(), CurrentPane(document.get()), kSortWholeDoc))
            state.SkipWithError("nothing was sorted");
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kParagraphs);
}

void BM_GnuSortFold(benchmark::State &state)
{
    const QByteArray input = Lines().toUtf8();
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/sort"), {QStringLiteral("-f")});
        if (!process.waitForStarted()) {
            state.SkipWithError("sort cannot start");
            break;
        }
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        benchmark::DoNotOptimize(process.readAllStandardOutput().size());
    }
    state.SetItemsProcessed(state.iterations() * kParagraphs);
}

} // namespace

BENCHMARK(BM_LumaretSortParagraphs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GnuSortFold)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace LumaretSortBench
