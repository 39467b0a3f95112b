// Zipping and unzipping 20 MB of mixed files (text, pictures-like random
// bytes, runs of zeros, many small files) with our zipper beside Info-ZIP's
// zip and unzip on the same files, in the same run. Both deflate at zlib's
// default level. The peers run as programs; starting one costs about a
// millisecond, next to the hundreds the work takes. The system time of each
// zip (ours in this process, the peer's in its child) is counted beside.

#include "BWFileSystem.h"
#include "bwCalendar.h"
#include "bwZipper.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

#include <sys/resource.h>

namespace BwZipperBench {

namespace {

constexpr qint64 kTotalBytes = 20 << 20;

QByteArray MixedBytes(int kind, qint64 size, std::mt19937 &random)
{
    QByteArray bytes;
    bytes.reserve(size);
    switch (kind) {
    case 0:  // text
        while (bytes.size() < size)
            bytes += "Line " + QByteArray::number(uint32_t(random()) % 100000) +
                     ": the notebook keeps its pages in sections, and its notes on pages.\n";
        break;
    case 1:  // compressed data, as pictures and recordings hold
        while (bytes.size() < size) {
            const uint32_t word = uint32_t(random());
            bytes.append(reinterpret_cast<const char *>(&word), sizeof word);
        }
        break;
    default:  // zeros with some structure, as in documents and databases
        bytes = QByteArray(size, '\0');
        for (qint64 i = 0; i < size; i += 4096)
            bytes[i] = char(random());
        break;
    }
    bytes.truncate(size);
    return bytes;
}

// The folder of files, made once for the run.
const QString &Corpus()
{
    static QTemporaryDir folder;
    static const QString corpus = [] {
        const QString root = folder.path() + QStringLiteral("/corpus");
        std::mt19937 random(7);
        qint64 written = 0;
        for (int index = 0; written < kTotalBytes; ++index) {
            const QString sub = root + QStringLiteral("/folder%1").arg(index % 7);
            QDir().mkpath(sub);
            // Mostly small files, now and then a large one.
            const qint64 size = index % 10 == 0 ? (1 << 20) + qint64(random() % (1 << 20)) : qint64(random() % 60000);
            QFile file(sub + QStringLiteral("/file%1.dat").arg(index));
            if (file.open(QIODevice::WriteOnly))
                written += file.write(MixedBytes(index % 3, std::min(size, kTotalBytes - written), random));
        }
        return root;
    }();
    return corpus;
}

const QString &Scratch()
{
    static QTemporaryDir folder;
    static const QString path = folder.path();
    return path;
}

// An empty folder at the path, made outside the timing.
void EmptyFolder(benchmark::State &state, const QString &path)
{
    state.PauseTiming();
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    state.ResumeTiming();
}

// The system time, in seconds, of this process or of its finished children.
double SystemSeconds(int who)
{
    struct rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

bool Run(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An archive of the corpus made by Info-ZIP: what both unzippers unpack.
const QString &PeerArchive()
{
    static const QString archive = [] {
        const QString path = Scratch() + QStringLiteral("/peer.zip");
        Run(QStringLiteral("zip"), {QStringLiteral("-qr"), path, QStringLiteral("corpus")}, Corpus() + QStringLiteral("/.."));
        return path;
    }();
    return archive;
}

void BM_ZipFolder_Ours(benchmark::State &state)
{
    EnsureCalendar();
    const QString target = Scratch() + QStringLiteral("/ours.zip");
    Corpus();
    const double systemBefore = SystemSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        if (!ZipFile(BWFileSystem::defaultFileSystem(), Corpus(), target))
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
    state.counters["sys_s"] = benchmark::Counter(SystemSeconds(RUSAGE_SELF) - systemBefore,
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ZipFolder_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZipFolder_InfoZip(benchmark::State &state)
{
    const QString target = Scratch() + QStringLiteral("/infozip.zip");
    Corpus();
    const double systemBefore = SystemSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        QFile::remove(target);
        if (!Run(QStringLiteral("zip"), {QStringLiteral("-qr"), target, QStringLiteral(".")}, Corpus()))
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
    state.counters["sys_s"] = benchmark::Counter(SystemSeconds(RUSAGE_CHILDREN) - systemBefore,
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ZipFolder_InfoZip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Unzip_Ours(benchmark::State &state)
{
    EnsureCalendar();
    const QString destination = Scratch() + QStringLiteral("/ours");
    for (auto _ : state) {
        EmptyFolder(state, destination);
        if (!Unzipper(BWFileSystem::defaultFileSystem(), PeerArchive(), destination))
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(BM_Unzip_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Unzip_InfoZip(benchmark::State &state)
{
    const QString destination = Scratch() + QStringLiteral("/infozip");
    for (auto _ : state) {
        EmptyFolder(state, destination);
        if (!Run(QStringLiteral("unzip"), {QStringLiteral("-qo"), PeerArchive(), QStringLiteral("-d"), destination},
                 Scratch()))
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(BM_Unzip_InfoZip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace BwZipperBench
