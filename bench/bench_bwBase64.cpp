// Base64 of 1 MB of random bytes in 76-character lines, beside Qt's own
// encoder and decoder (single line, no line feeds) on the same bytes.
// Run: build/bench/bench_bramwick --benchmark_filter=Base64
#include "bwBase64.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr qsizetype kBytes = 1 << 20;

QByteArray RandomData()
{
    std::mt19937 random(64);
    QByteArray data(kBytes, Qt::Uninitialized);
    for (char &byte : data)
        byte = char(random());
    return data;
}

void BM_Base64Encode(benchmark::State &state)
{
    const QByteArray data = RandomData();
    for (auto _ : state)
        benchmark::DoNotOptimize(NewBase64StringFromData(data));
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_QtBase64Encode(benchmark::State &state)
{
    const QByteArray data = RandomData();
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromLatin1(data.toBase64()));
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Base64Decode(benchmark::State &state)
{
    const QString text = *NewBase64StringFromData(RandomData());
    for (auto _ : state)
        benchmark::DoNotOptimize(NewDataFromBase64String(text));
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_QtBase64Decode(benchmark::State &state)
{
    const QString text = QString::fromLatin1(RandomData().toBase64());
    for (auto _ : state)
        benchmark::DoNotOptimize(QByteArray::fromBase64(text.toLatin1()));
    state.SetBytesProcessed(state.iterations() * kBytes);
}

} // namespace

BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtBase64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtBase64Decode)->Unit(benchmark::kMillisecond);
