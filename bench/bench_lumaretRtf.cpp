// Reading 5 MB of RTF into a note's document, beside unrtf's reading of the
// same file into HTML, in the same run. The RTF is made once from the
// installed packages' changelogs that the layout benchmark lays out: a
// paragraph a line, tabs and the characters RTF escapes written as control
// words, everything outside ASCII as \u with a fallback, as other programs
// write it. Both sides read the file from disk; unrtf runs as a program (its
// start costs about a millisecond) and writes its HTML to /dev/null.
#include "bench_lumaretInputs.h"

#include "document/document.h"
#include "rtf/rtfReader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace LumaretRtfBench {

namespace {

constexpr qsizetype kRtfBytes = 5000000;

QByteArray RtfFromText(const QString &text)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs24\n";
    for (const QChar unit : text) {
        if (rtf.size() >= kRtfBytes)
            break;
        const char16_t code = unit.unicode();
        if (code == u'\n')
            rtf += "\\par\n";
        else if (code == u'\t')
            rtf += "\\tab ";
        else if (code == u'\\' || code == u'{' || code == u'}')
            rtf += QByteArray("\\") + char(code);
        else if (code < 0x80)
            rtf += char(code);
        else
            rtf += "\\u" + QByteArray::number(int16_t(code)) + '?';
    }
    return rtf + "}";
}

// The file both sides read, made once for the run.
const QString &RtfPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("changelogs.rtf"));
        QFile rtf(file);
        if (rtf.open(QIODevice::WriteOnly))
            rtf.write(RtfFromText(ChangelogText(int32_t(kRtfBytes))));
        return file;
    }();
    return path;
}

void BM_ReadRtf_Ours(benchmark::State &state)
{
    const QString &path = RtfPath();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no RTF file");
            break;
        }
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        if (!ImportRtf(document.get(), QString::fromLatin1(file.readAll()), 0, false, QString(), nullptr))
            state.SkipWithError("the RTF was not read");
        benchmark::DoNotOptimize(document->documentLength);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_ReadRtf_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRtf_Unrtf(benchmark::State &state)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty()) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    const QString &path = RtfPath();
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(unrtf, {QStringLiteral("--html"), path});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("unrtf failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_ReadRtf_Unrtf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace LumaretRtfBench
