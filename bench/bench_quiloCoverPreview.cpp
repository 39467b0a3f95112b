// The cover preview a notebook file keeps of its first page: a page of 200
// text zidir drawn through the print view as the picture of its PDF limited
// to 1200 points, written as the JPEG a commit stores. The peer lays out the
// same texts in a QTextDocument, draws the same first 1200 points of it into
// a QPdfWriter, makes that PDF into a picture and writes the same JPEG. Both
// run offscreen in the same program, one after the other.

#include "benchPage.h"

#include "BWImage.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBEngineHost.h"
#include "Model/NBTextNote.h"
#include "OtherSources/pageRendering.h"
#include "bwLog.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace QuiloCoverPreviewBench {

namespace {

constexpr int kNotes = 200;
constexpr int kColumns = 4;
constexpr QSizeF kNoteSize(250, 40);
constexpr double kSpacing = 20;
// The JPEG quality a commit writes the preview with.
constexpr int kJpegQuality = 70;

QRectF NoteFrame(int i)
{
    return QRectF(QPointF(kSpacing + (i % kColumns) * (kNoteSize.width() + kSpacing),
                          kSpacing + (i / kColumns) * (kNoteSize.height() + kSpacing)),
                  kNoteSize);
}

QString NoteText(int i)
{
    return QStringLiteral("Note %1: a line of text on the cover").arg(i);
}

// The step both sides end with: the picture written as a JPEG.
QByteArray Jpeg(const QImage &picture)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !writer.write(picture))
        return QByteArray();
    return jpeg;
}

// The first page of a notebook with the text engine running on the model's
// host, as in the program.
struct CoverPage {
    QTemporaryDir home;
    NBEngineHost host;
    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBPage> page;
    QSizeF sheet;

    CoverPage()
    {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        NBPrefController::sharedInstance();
        SetLumaretHost(&host);
        if (!g_documentKeyDecoder)
            CreateLumaretXmlDecoder();
        if (!FinitLumaret())
            LogString("bench_quilo_ui: the text engine did not start");
        InstallCoverPictures();
        notebook = std::make_shared<NBNotebook>();
        page = AddBenchPage(notebook, QSizeF(1200, 1600));
        QRectF extent;
        for (int i = 0; i < kNotes; ++i) {
            auto note = std::static_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
            note->setFrame(NoteFrame(i));
            note->setLumx(NBTextNote::lumxFromString(NoteText(i)).value_or(QString()));
            extent = extent.united(note->adjustedFrame());
        }
        // The part the cover shows: the zidir's extent and its room, at most
        // 1200 points either way.
        sheet = QSizeF(std::min(extent.right() + 16, kPagePdfLimit), std::min(extent.bottom() + 16, kPagePdfLimit));
    }
};

CoverPage &TheCoverPage()
{
    static CoverPage *const cover = new CoverPage;
    return *cover;
}

// The peer's PDF: the texts, one paragraph each, laid out whole and drawn as
// far as the sheet reaches.
QByteArray TextDocumentPdf(const QSizeF &sheet)
{
    QTextDocument document;
    QString text;
    for (int i = 0; i < kNotes; ++i)
        text += NoteText(i) + u'\n';
    document.setPlainText(text);
    document.setTextWidth(sheet.width());
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(sheet, QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        document.drawContents(&painter, QRectF(QPointF(0, 0), sheet));
    }
    return pdf;
}

void BM_CoverPreviewThroughThePrintView(benchmark::State &state)
{
    CoverPage &cover = TheCoverPage();
    int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray jpeg = Jpeg(cover.notebook->copyCoverPagePreview());
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["jpeg bytes"] = double(bytes);
}

void BM_TextDocumentToPdfWriter(benchmark::State &state)
{
    const QSizeF sheet = TheCoverPage().sheet;
    int64_t bytes = 0;
    for (auto _ : state) {
        const std::unique_ptr<BWImage> picture = BWImage::initWithData(TextDocumentPdf(sheet));
        const QByteArray jpeg = Jpeg(picture ? picture->bitmap() : QImage());
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["jpeg bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_CoverPreviewThroughThePrintView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDocumentToPdfWriter)->Unit(benchmark::kMillisecond);

} // namespace QuiloCoverPreviewBench
