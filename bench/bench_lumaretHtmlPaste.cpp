// Reading pasted HTML: the nesting check and then Qt's HTML reader, on nests of
// each kind (div, table, list, and inline tags left open) that fill 64 KB and
// 4 MB (the most HTML a paste reads). A nest deeper than the limit is refused
// after the check alone; nests at the limit, repeated, go on to the reader.
// Qt's reader on the same bytes as flat siblings is the peer: the time a paste
// of that size takes anyway. Each row should grow with its size, as the peer's.

#include "bwHtmlNesting.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace bench_lumaretHtmlPasteBench {

struct NestKind {
    const char *open;
    const char *close;
    int elements;      // opened by one open piece
    bool leftOpen;     // the hostile form leaves its tags open
};

constexpr NestKind kKinds[] = {
    {"<div>", "</div>", 1, false},
    {"<table><tr><td>", "</td></tr></table>", 3, false},
    {"<ul><li>", "</li></ul>", 2, false},
    {"<b>", "</b>", 1, true},
};

// Nests of the depth in pieces, each around a word, repeated to the size.
QByteArray Nests(const NestKind &kind, int depth, qsizetype bytes)
{
    const QByteArray one = QByteArray(kind.open).repeated(depth) + "word " + QByteArray(kind.close).repeated(depth);
    return one.repeated(std::max<qsizetype>(1, bytes / one.size()));
}

// One nest as deep as the size allows.
QByteArray DeepNest(const NestKind &kind, qsizetype bytes)
{
    if (kind.leftOpen)
        return (QByteArray(kind.open) + "word ").repeated(bytes / qsizetype(qstrlen(kind.open) + 5));
    return Nests(kind, int(bytes / qsizetype(qstrlen(kind.open) + qstrlen(kind.close))), bytes);
}

// Nests as deep as a paste reads, repeated to the size.
QByteArray NestsAtTheLimit(const NestKind &kind, qsizetype bytes)
{
    return Nests(kind, kMaxPastedHtmlDepth / kind.elements, bytes);
}

void ReadPastedHtml(benchmark::State &state, const QByteArray &html)
{
    for (auto _ : state) {
        if (!HtmlNestsDeeperThan(html, kMaxPastedHtmlDepth)) {
            QTextDocument document;
            document.setHtml(QString::fromUtf8(html));
            benchmark::DoNotOptimize(document.characterCount());
        }
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}

void BM_PastedHtmlDeepNest(benchmark::State &state)
{
    ReadPastedHtml(state, DeepNest(kKinds[state.range(0)], state.range(1)));
}

void BM_PastedHtmlNestsAtTheLimit(benchmark::State &state)
{
    ReadPastedHtml(state, NestsAtTheLimit(kKinds[state.range(0)], state.range(1)));
}

void BM_QTextDocumentFlatHtml(benchmark::State &state)
{
    const QByteArray html = Nests(kKinds[state.range(0)], 1, state.range(1));
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(QString::fromUtf8(html));
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}

void Sizes(benchmark::internal::Benchmark *benchmark)
{
    for (int kind = 0; kind < int(std::size(kKinds)); ++kind) {
        for (const int64_t bytes : {int64_t(64) << 10, int64_t(4) << 20})
            benchmark->Args({kind, bytes});
    }
    benchmark->ArgNames({"kind", "bytes"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PastedHtmlDeepNest)->Apply(Sizes);
BENCHMARK(BM_PastedHtmlNestsAtTheLimit)->Apply(Sizes);
BENCHMARK(BM_QTextDocumentFlatHtml)->Apply(Sizes);

} // namespace bench_lumaretHtmlPasteBench
