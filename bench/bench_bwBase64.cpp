// Base64 of 50 MB of random bytes in 76-character lines, beside coreutils'
// base64 on the same bytes written to a file (the process started, reading
// the file from the page cache, writing to /dev/null), and beside Qt's own
// encoder and decoder (one line, no line feeds). All times are wall-clock.
// Run: build-rel/bench/bench_bramwick --benchmark_filter=Base64
#include "bwBase64.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace BwBase64Bench {

namespace {

constexpr qsizetype kBytes = 50 << 20;

struct Input
{
    QByteArray data;
    QByteArray text;  // ours, as coreutils writes it but for the final line feed
    QTemporaryDir folder;
    QString dataPath;
    QString textPath;
};

const Input &TheInput()
{
    static const Input *input = [] {
        auto *made = new Input;
        std::mt19937 random(64);
        made->data.resize(kBytes);
        for (char &byte : made->data)
            byte = char(random());
        made->text = *NewBase64BytesFromData(made->data);
        made->dataPath = made->folder.filePath(QStringLiteral("data"));
        made->textPath = made->folder.filePath(QStringLiteral("text"));
        for (const auto &[path, bytes] : {std::pair{made->dataPath, made->data}, {made->textPath, made->text}}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                abort();
        }
        return made;
    }();
    return *input;
}

void RunCoreutils(benchmark::State &state, const QStringList &arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("base64"), arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("coreutils base64 failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Base64EncodeBytes(benchmark::State &state)
{
    const QByteArray &data = TheInput().data;
    for (auto _ : state)
        benchmark::DoNotOptimize(NewBase64BytesFromData(data));
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Base64EncodeString(benchmark::State &state)
{
    const QByteArray &data = TheInput().data;
    for (auto _ : state)
        benchmark::DoNotOptimize(NewBase64StringFromData(data));
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_CoreutilsBase64Encode(benchmark::State &state)
{
    RunCoreutils(state, {QStringLiteral("-w"), QStringLiteral("76"), TheInput().dataPath});
}

void BM_QtBase64Encode(benchmark::State &state)
{
    const QByteArray &data = TheInput().data;
    for (auto _ : state)
        benchmark::DoNotOptimize(data.toBase64());
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Base64DecodeBytes(benchmark::State &state)
{
    const QByteArray &text = TheInput().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(NewDataFromBase64Bytes(text));
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Base64DecodeString(benchmark::State &state)
{
    const QString text = QString::fromLatin1(TheInput().text);
    for (auto _ : state)
        benchmark::DoNotOptimize(NewDataFromBase64String(text));
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_CoreutilsBase64Decode(benchmark::State &state)
{
    RunCoreutils(state, {QStringLiteral("-d"), TheInput().textPath});
}

void BM_QtBase64Decode(benchmark::State &state)
{
    const QByteArray text = TheInput().data.toBase64();
    for (auto _ : state)
        benchmark::DoNotOptimize(QByteArray::fromBase64(text));
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// A process's first run of each is several times slower than the next: its
// blocks of tens of megabytes are the first to be mapped with large pages. Run
// unmeasured first, so that the figures alone are those in order.
constexpr double kWarmUpSeconds = 0.5;

} // namespace

BENCHMARK(BM_Base64EncodeBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_Base64EncodeString)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_CoreutilsBase64Encode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_QtBase64Encode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_Base64DecodeBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_Base64DecodeString)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_CoreutilsBase64Decode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_QtBase64Decode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUpSeconds);

} // namespace BwBase64Bench
