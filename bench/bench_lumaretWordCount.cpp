// The background word count of a note of about 1 MB of plain text (short
// sentences, a hundred words a paragraph): the document's count from its
// start to its final report, its copy included, beside QTextBoundaryFinder
// walking the words and then the sentences of the same text, counting the
// words that begin with a letter or digit and the sentences; both in every
// run, timed by the process's processor time, each run's ratio reported. And what each
// background operation of a 5 MB note pays before it starts: its copy (the
// tables copied, the text shared) beside copying the text's units once, which
// is what a copy cost when it took a text of its own.
#include "LBDocument.h"
#include "LBWordCountOperation.h"
#include "benchPairedRuns.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "knots/knot.h"

#include <QEventLoop>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

namespace LumaretWordCountBench {

namespace {

// Paragraphs of sentences of five words, to about the units asked for.
QString NoteText(qsizetype units)
{
    const QStringList words = QStringLiteral(
        "the quick brown fox jumps over a lazy dog while every river runs to open water and "
        "people write notes about their days in small books with pages of paper")
                                  .split(u' ');
    QString text;
    text.reserve(units + 100);
    for (int i = 0; text.size() < units; ++i) {
        text += words.at(i % words.size());
        text += i % 100 == 99 ? QStringLiteral(".\n") : i % 5 == 4 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return text;
}

std::unique_ptr<LBDocument> NoteDocument(qsizetype units)
{
    std::unique_ptr<LBDocument> document = LBDocument::create();
    LumaretDoc *engine = document->lumaretDoc();
    const int32_t body = KnotLimitCp(engine, 0);
    ReplaceRangeSimpleWithString({engine, body, body}, nullptr, NoteText(units));
    document->setLoading(false);
    return document;
}

constexpr qsizetype kCountedUnits = 1000000;
constexpr qsizetype kCopiedUnits = 5000000;

// Our count: its copy and its scan on the worker, while the main thread
// sleeps until the final report, timed by the process's processor time.
double CountSeconds(LBDocument *document, QVariantMap *last)
{
    LumaretDoc *engine = document->lumaretDoc();
    QObject context;
    QEventLoop wait;
    const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    document->startOperation(std::make_unique<LBWordCountOperation>(
        engine, KnotLimitCp(engine, 0), engine->userLength, &context,
        [&](const QVariantMap &report) {
            *last = report;
            wait.quit();
        },
        false));
    wait.exec();
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
}

// The peer: the words that begin with a letter or digit, then the sentences.
double BoundaryFinderSeconds(const QString &text, qsizetype *words, qsizetype *sentences)
{
    const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    *words = 0;
    *sentences = 0;
    QTextBoundaryFinder wordFinder(QTextBoundaryFinder::Word, text);
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = wordFinder.toNextBoundary()) {
        if (text.at(at).isLetterOrNumber())
            ++*words;
    }
    QTextBoundaryFinder sentenceFinder(QTextBoundaryFinder::Sentence, text);
    while (sentenceFinder.toNextBoundary() >= 0)
        ++*sentences;
    benchmark::DoNotOptimize(*words + *sentences);
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
}

void BM_WordCountBesideBoundaryFinder(benchmark::State &state)
{
    std::unique_ptr<LBDocument> document = NoteDocument(kCountedUnits);
    const QString text = NoteText(kCountedUnits);
    QVariantMap last;
    qsizetype words = 0;
    qsizetype sentences = 0;
    // The worker thread is started and the text's classes are met before the runs.
    CountSeconds(document.get(), &last);
    BoundaryFinderSeconds(text, &words, &sentences);
    RunBesidePeer(
        state, QStringLiteral("1 MB note"), [&] { return CountSeconds(document.get(), &last); },
        [&] { return BoundaryFinderSeconds(text, &words, &sentences); });
    state.counters["words"] = last.value(QStringLiteral("word")).toDouble();
    state.counters["sentences"] = last.value(QStringLiteral("sentence")).toDouble();
    state.counters["peer_words"] = double(words);
    state.counters["peer_sentences"] = double(sentences);
}

void BM_CloneDocument(benchmark::State &state)
{
    const std::unique_ptr<LBDocument> document = NoteDocument(kCopiedUnits);
    for (auto _ : state)
        benchmark::DoNotOptimize(CloneDocument(document->lumaretDoc()));
}

void BM_CopyTextUnits(benchmark::State &state)
{
    const std::unique_ptr<LBDocument> document = NoteDocument(kCopiedUnits);
    const LumaretDoc *doc = document->lumaretDoc();
    for (auto _ : state) {
        std::u16string units(size_t(doc->documentLength), u'\0');
        for (int32_t cp = 0; cp < doc->documentLength;) {
            int32_t limit = 0;
            const char16_t *text = DocumentTextPtr(doc, cp, &limit);
            limit = std::min(limit, doc->documentLength);
            std::copy(text, text + (limit - cp), units.begin() + cp);
            cp = limit;
        }
        benchmark::DoNotOptimize(units.data());
    }
}

} // namespace

BENCHMARK(BM_WordCountBesideBoundaryFinder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CloneDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextUnits)->Unit(benchmark::kMillisecond);

} // namespace LumaretWordCountBench
