// A LibreOffice metafile of about 50,000 records (a drawing of 1,500 filled
// and outlined polygons and 400 Bézier curves) made into an image, beside
// LibreOffice converting the same file to PDF in the same run (its figures
// include starting a process: see BM_ProcessStart). LibreOffice is not
// installed by CI: without it both skip, and the comparison is run by hand.

#include "BWImage.h"
#include "bwEmfOpen.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace GraphicsEmfBench {

namespace {

// The drawing, written as a metafile by LibreOffice; empty when it is not
// installed.
struct EmfInput
{
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("drawing.emf"));
    QByteArray bytes;

    EmfInput()
    {
        QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"900\">\n");
        for (int shape = 0; shape < 1500; ++shape) {
            const int x = shape % 60 * 20;
            const int y = shape / 60 * 22;
            svg += QStringLiteral("<polygon points=\"%1,%2 %3,%2 %4,%5\" fill=\"#%6\" stroke=\"#000\"/>\n")
                       .arg(x)
                       .arg(y)
                       .arg(x + 18)
                       .arg(x + 9)
                       .arg(y + 20)
                       .arg(QString::number(0x102030 + shape * 0x3517 % 0xEFCFDF, 16).rightJustified(6, u'0'));
        }
        for (int curve = 0; curve < 400; ++curve) {
            const int y = curve * 2;
            svg += QStringLiteral("<path d=\"M 0 %1 C 300 %2, 900 %3, 1200 %1\" fill=\"none\" stroke=\"#3060c0\"/>\n")
                       .arg(y)
                       .arg(y - 40)
                       .arg(y + 40);
        }
        svg += QStringLiteral("</svg>\n");
        const QString source = folder.filePath(QStringLiteral("drawing.svg"));
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(svg.toUtf8()) < 0)
            return;
        file.close();
        QProcess soffice;
        soffice.setProcessEnvironment(Environment());
        soffice.start(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                  QStringLiteral("emf"), QStringLiteral("--outdir"), folder.path(),
                                                  source});
        if (!soffice.waitForFinished(300000) || soffice.exitCode() != 0)
            return;
        QFile emf(path);
        if (emf.open(QIODevice::ReadOnly))
            bytes = emf.readAll();
    }

    // LibreOffice keeps its profile in a home of its own.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
        return environment;
    }
};

const EmfInput &Emf()
{
    static const EmfInput input;
    return input;
}

} // namespace

void BM_Emf50k_Quilo(benchmark::State &state)
{
    const EmfInput &input = Emf();
    if (input.bytes.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    for (auto _ : state) {
        EmfConversion report;
        const std::unique_ptr<BWImage> image = CreateImageFromEmf(input.bytes, &report);
        if (!image) {
            state.SkipWithError("the metafile was not converted");
            return;
        }
        benchmark::DoNotOptimize(image->size());
        QFile::remove(report.pdfPath);
    }
}
BENCHMARK(BM_Emf50k_Quilo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Emf50k_LibreOffice(benchmark::State &state)
{
    const EmfInput &input = Emf();
    if (input.bytes.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    const QString out = input.folder.filePath(QStringLiteral("pdf"));
    for (auto _ : state) {
        QProcess soffice;
        soffice.setProcessEnvironment(input.Environment());
        soffice.start(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                  QStringLiteral("pdf"), QStringLiteral("--outdir"), out, input.path});
        if (!soffice.waitForFinished(300000) || soffice.exitCode() != 0) {
            state.SkipWithError("LibreOffice failed");
            return;
        }
    }
}
BENCHMARK(BM_Emf50k_LibreOffice)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace GraphicsEmfBench
