// Editing a long text: 200,000 random single-unit insertions and deletions on a
// document of 5 million units (lines of 63 letters), by the engine's range
// replacement and by QTextDocument through QTextCursor, the same positions for
// both. Reports the time per edit and the growth of the process's resident
// memory over building the document and editing it.
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "edit/replaceRange.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr int32_t kTextUnits = 5000000;
constexpr int64_t kEdits = 200000;
constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot

std::u16string LongText()
{
    std::u16string text;
    text.reserve(kTextUnits);
    while (int32_t(text.size()) < kTextUnits)
        text += (text.size() % 64 == 63) ? u'\n' : char16_t(u'a' + text.size() % 26);
    return text;
}

// Resident memory of the process in megabytes.
double ResidentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Edit i: an insertion at an even step, else a deletion; at offsets into the text.
struct Edit
{
    int32_t offset;
    bool insert;
};

std::vector<Edit> RandomEdits()
{
    std::mt19937 random(8);
    std::vector<Edit> edits;
    int32_t length = kTextUnits;
    for (int64_t i = 0; i < kEdits; ++i) {
        const bool insert = random() % 2 == 0;
        edits.push_back({int32_t(random() % uint32_t(length - 1)), insert});
        length += insert ? 1 : -1;
    }
    return edits;
}

void ReportEdits(benchmark::State &state, double megabytes)
{
    state.SetItemsProcessed(state.iterations() * kEdits);
    state.counters["per_edit"] = benchmark::Counter(double(state.iterations() * kEdits),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rss_MB"] = megabytes;
}

void BM_LumaretRandomEdits(benchmark::State &state)
{
    const std::u16string text = LongText();
    const std::vector<Edit> edits = RandomEdits();
    double megabytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ResidentMegabytes();
        LumaretDocPtr document = NewLumaretDoc(kDocClip);
        LumaretDoc *doc = document.get();
        ReplaceRangeSimple({doc, kBody, kBody}, nullptr, text.data(), int32_t(text.size()));
        state.ResumeTiming();
        for (const Edit &edit : edits) {
            const int32_t cp = kBody + edit.offset;
            ReplaceRangeSimple({doc, cp, edit.insert ? cp : cp + 1}, nullptr, u"x", edit.insert ? 1 : 0);
        }
        state.PauseTiming();
        megabytes = ResidentMegabytes() - before;
        document.reset();
        state.ResumeTiming();
    }
    ReportEdits(state, megabytes);
}

void BM_QTextDocumentRandomEdits(benchmark::State &state)
{
    const QString text = QString::fromStdU16String(LongText());
    const std::vector<Edit> edits = RandomEdits();
    double megabytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ResidentMegabytes();
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);  // the engine records no undo here either
        document->setPlainText(text);
        QTextCursor cursor(document.get());
        state.ResumeTiming();
        for (const Edit &edit : edits) {
            cursor.setPosition(edit.offset);
            if (edit.insert)
                cursor.insertText(QStringLiteral("x"));
            else
                cursor.deleteChar();
        }
        state.PauseTiming();
        megabytes = ResidentMegabytes() - before;
        cursor = QTextCursor();
        document.reset();
        state.ResumeTiming();
    }
    ReportEdits(state, megabytes);
}

} // namespace

BENCHMARK(BM_LumaretRandomEdits)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QTextDocumentRandomEdits)->Unit(benchmark::kMillisecond)->Iterations(1);
