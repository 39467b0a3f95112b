// Reading a Word 97-2003 document of about 300 pages (LibreOffice saved it
// from 750 copies of the Word reader's fixture: styles, formats, tabs, a
// table and a footnote each) into a note's document, beside antiword's
// reading of the same file into text, in the same run. Both read the file
// from disk; antiword runs as a program (its start costs about a
// millisecond) and writes its text to /dev/null. The file is made by hand:
//   tests/fixtures/word/make-fixtures.sh long build-rel/bench-data
#include "document/document.h"
#include "word/word97Reader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace LumaretWordBench {

namespace {

QString LongDocumentPath()
{
    return QStringLiteral(QUILO_BENCH_DATA_DIR "/long.doc");
}

void BM_ReadWord97_Ours(benchmark::State &state)
{
    if (!QFile::exists(LongDocumentPath())) {
        state.SkipWithError("no long.doc (tests/fixtures/word/make-fixtures.sh long build-rel/bench-data)");
        return;
    }
    for (auto _ : state) {
        QFile file(LongDocumentPath());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("long.doc cannot be read");
            break;
        }
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        QString error;
        if (!ReadWord6Document(document.get(), file.readAll(), &error))
            state.SkipWithError("the document was not read");
        benchmark::DoNotOptimize(document->documentLength);
    }
    state.SetBytesProcessed(state.iterations() * QFile(LongDocumentPath()).size());
}
BENCHMARK(BM_ReadWord97_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadWord97_Antiword(benchmark::State &state)
{
    const QString antiword = QStandardPaths::findExecutable(QStringLiteral("antiword"));
    if (antiword.isEmpty() || !QFile::exists(LongDocumentPath())) {
        state.SkipWithError("antiword or long.doc missing");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(antiword, {LongDocumentPath()});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("antiword failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(LongDocumentPath()).size());
}
BENCHMARK(BM_ReadWord97_Antiword)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace LumaretWordBench
