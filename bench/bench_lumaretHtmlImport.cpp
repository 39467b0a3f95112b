// Importing 2 MB of HTML (the fixture LibreOffice saved, its body repeated:
// formatted paragraphs, lists three levels deep, a table and a link) into a
// clip document, beside Qt's reading of the same bytes into a QTextDocument,
// which a paste does first anyway. Goal: the import takes no longer than the
// reading.
#include "attributedText.h"
#include "document/LumaretDoc.h"
#include "document/document.h"

#include <QFile>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace LumaretHtmlImportBench {

namespace {

constexpr qsizetype kBytes = 2 * 1024 * 1024;

// The fixture's body, repeated to the size, in one page.
QString LargeHtml()
{
    QFile file(QStringLiteral(QUILO_FIXTURES_DIR "/html/rich-libreoffice.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString page = QString::fromUtf8(file.readAll());
    const qsizetype open = page.indexOf(u'>', page.indexOf(QStringLiteral("<body"))) + 1;
    const QString body = page.mid(open, page.indexOf(QStringLiteral("</body>")) - open);
    QString html = page.left(open);
    while (html.size() < kBytes)
        html += body;
    return html + QStringLiteral("</body></html>");
}

const QString &Html()
{
    static const QString html = LargeHtml();
    return html;
}

void BM_QtReadsTheHtml(benchmark::State &state)
{
    for (auto _ : state) {
        QTextDocument text;
        text.setHtml(Html());
        benchmark::DoNotOptimize(text.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * Html().size() * 2);
}
BENCHMARK(BM_QtReadsTheHtml)->Unit(benchmark::kMillisecond);

void BM_ImportTheReadHtml(benchmark::State &state)
{
    QTextDocument text;
    text.setHtml(Html());
    if (text.characterCount() < 1000)
        state.SkipWithError("the fixture was not found");
    for (auto _ : state) {
        LumaretDocPtr document = NewLumaretDoc(kDocClip);
        DocRange range{document.get(), document->userLength - 1, document->userLength - 1};
        if (!ImportAttributedText(&range, text))
            state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(range.limitCp);
    }
    state.SetBytesProcessed(state.iterations() * Html().size() * 2);
}
BENCHMARK(BM_ImportTheReadHtml)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace LumaretHtmlImportBench
