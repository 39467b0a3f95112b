// DES encipherment of 1 MB: our block loop and our whole enciphered form
// (blocks, pad byte and Base64) beside OpenSSL's DES-ECB from its legacy
// provider, what `openssl enc -des-ecb` runs, when OpenSSL was found.
// Run: build/bench/bench_bramwick --benchmark_filter=Des
#include "bwDes.h"
#include "bwEncryption.h"

#ifdef QUILO_BENCH_OPENSSL
#include "OpenSslDes.h"
#endif

#include <benchmark/benchmark.h>

#include <QtEndian>

namespace BwEncryptionBench {

namespace {

// A multiple of 8, so the block loop below ends exactly on the last of its 131,072 blocks and
// never reads past the buffer.
constexpr qsizetype kTextBytes = 1 << 20;
// Eight characters, the length of a DES key.
const QByteArray kKey("benchkey");

QString Text()
{
    return QString(kTextBytes, QLatin1Char('q'));
}

DesKeySchedule Key()
{
    DesKeySchedule key;
    SetEncryptionPassword(key, QString::fromLatin1(kKey));
    return key;
}

void BM_DesBlockLoopEncipher(benchmark::State &state)
{
    // The schedule is built once, before the timed loop, so the figures leave out key setup.
    const DesKeySchedule key = Key();
    QByteArray data(kTextBytes, 'q');
    for (auto _ : state) {
        // Enciphers in place, so each iteration after the first works on the output of the one
        // before. Blocks are read and written big-endian because DES counts bits from the most
        // significant end.
        for (qsizetype at = 0; at < data.size(); at += 8)
            qToBigEndian(DesEncipher(key, qFromBigEndian<uint64_t>(data.constData() + at)), data.data() + at);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kTextBytes);
}

void BM_EncryptString(benchmark::State &state)
{
    const DesKeySchedule key = Key();
    const QString text = Text();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptString(key, text));
    state.SetBytesProcessed(state.iterations() * kTextBytes);
}

void BM_UnencryptData(benchmark::State &state)
{
    const DesKeySchedule key = Key();
    const QString enciphered = *EncryptString(key, Text());
    for (auto _ : state)
        benchmark::DoNotOptimize(UnencryptData(key, enciphered));
    // Counts the characters of the plain text, not the longer Base64 input, so the rate compares
    // with that of BM_EncryptString.
    state.SetBytesProcessed(state.iterations() * kTextBytes);
}

#ifdef QUILO_BENCH_OPENSSL
void BM_OpenSslDesEcb(benchmark::State &state)
{
    // Argument 1 enciphers and 0 deciphers; both directions are given the same bytes.
    const bool encipher = state.range(0) == 1;
    const QByteArray data(kTextBytes, 'q');
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenSslDesEcb(kKey, data, encipher));
    state.SetBytesProcessed(state.iterations() * kTextBytes);
}
// Registered inside the #ifdef because the function exists only there.
BENCHMARK(BM_OpenSslDesEcb)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK(BM_DesBlockLoopEncipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnencryptData)->Unit(benchmark::kMillisecond);

} // namespace BwEncryptionBench
