// Editing workloads run by the engine's range replacement and by QTextDocument
// through QTextCursor, the same edits at the same positions for both:
// - 100,000 random single-unit insertions and deletions on documents of 10^6,
//   10^7 and 10^8 units (lines of 63 letters), with the time per edit of the
//   first and of the last tenth of the run;
// - a replace-all of 10,000 matches in a text of a million units;
// - typing 1,000 units one at a time at each of 100 random places;
// - the replay of real editing sessions from ../shared/testdata/editing-traces,
//   whose final text is checked.
// Each reports the time per edit and the growth over building the document and
// editing it of the process's resident memory and of the heap bytes in use. The
// resident memory understates a run that reuses pages an earlier run freed; the
// heap bytes do not depend on the order of the runs.
#include "bench_lumaretInputs.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <ctime>
#include <random>
#include <string>

namespace LumaretEditsBench {

namespace {

constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot

// One edit: units deleted at a position, then text inserted there.
struct Edit
{
    int32_t position;
    int32_t deleted;
    std::u16string inserted;
};

struct Workload
{
    std::u16string start;
    std::vector<Edit> edits;
    std::u16string expected;  // the final text when known
};

std::u16string Lines(int32_t units)
{
    std::u16string text;
    text.reserve(size_t(units));
    while (int32_t(text.size()) < units)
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

// Bytes in use on the heap, mapped blocks included, in megabytes.
double HeapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

Workload RandomEdits(int32_t units)
{
    Workload workload{Lines(units), {}, {}};
    std::mt19937 random(8);
    int32_t length = units;
    for (int64_t i = 0; i < 100000; ++i) {
        const bool insert = random() % 2 == 0;
        const int32_t position = int32_t(random() % uint32_t(length - 1));
        workload.edits.push_back({position, insert ? 0 : 1, insert ? u"x" : u""});
        length += insert ? 1 : -1;
    }
    return workload;
}

// "needle" every hundred units, each replaced by "thread" front to back.
Workload ReplaceAll()
{
    Workload workload{Lines(1000000), {}, {}};
    for (int32_t i = 0; i < 10000; ++i)
        workload.start.replace(size_t(i) * 100 + 20, 6, u"needle");
    workload.expected = workload.start;
    for (int32_t i = 0; i < 10000; ++i) {
        workload.edits.push_back({i * 100 + 20, 6, u"thread"});
        workload.expected.replace(size_t(i) * 100 + 20, 6, u"thread");
    }
    return workload;
}

Workload TypingAtPlaces()
{
    Workload workload{Lines(1000000), {}, {}};
    std::mt19937 random(5);
    int32_t length = int32_t(workload.start.size());
    for (int32_t place = 0; place < 100; ++place) {
        const int32_t position = int32_t(random() % uint32_t(length));
        for (int32_t i = 0; i < 1000; ++i)
            workload.edits.push_back({position + i, 0, std::u16string(1, char16_t(u'a' + i % 26))});
        length += 1000;
    }
    return workload;
}

// The traces hold no characters outside the basic plane: their positions are
// UTF-16 offsets. An unreadable trace answers no edits.
Workload Trace(const char *name)
{
    const QJsonObject trace =
        QJsonDocument::fromJson(Gunzipped(QStringLiteral(QUILO_TESTDATA_DIR "/editing-traces/") + QLatin1String(name)))
            .object();
    Workload workload{trace[QLatin1String("startContent")].toString().toStdU16String(), {},
                      trace[QLatin1String("endContent")].toString().toStdU16String()};
    for (const QJsonValue txn : trace[QLatin1String("txns")].toArray()) {
        for (const QJsonValue patch : txn[QLatin1String("patches")].toArray()) {
            const QJsonArray fields = patch.toArray();
            workload.edits.push_back(
                {fields[0].toInt(), fields[1].toInt(), fields[2].toString().toStdU16String()});
        }
    }
    return workload;
}

class EngineEditor
{
public:
    explicit EngineEditor(const std::u16string &text) : m_document(NewLumaretDoc(kDocClip))
    {
        ReplaceRangeSimple({m_document.get(), kBody, kBody}, nullptr, text.data(), int32_t(text.size()));
    }
    void apply(const Edit &edit)
    {
        const int32_t cp = kBody + edit.position;
        ReplaceRangeSimple({m_document.get(), cp, cp + edit.deleted}, nullptr, edit.inserted.data(),
                           int32_t(edit.inserted.size()));
    }
    std::u16string text() const
    {
        // The document's own final paragraph mark follows the body.
        const QString all = RawTextString(m_document.get(), kBody, m_document->userLength - 1);
        return all.toStdU16String();
    }

private:
    LumaretDocPtr m_document;
};

class QtEditor
{
public:
    explicit QtEditor(const std::u16string &text) : m_document(std::make_unique<QTextDocument>())
    {
        m_document->setUndoRedoEnabled(false);  // the engine records no undo here either
        m_document->setPlainText(QString::fromStdU16String(text));
        m_cursor = QTextCursor(m_document.get());
    }
    void apply(const Edit &edit)
    {
        m_cursor.setPosition(edit.position);
        if (edit.deleted)
            m_cursor.setPosition(edit.position + edit.deleted, QTextCursor::KeepAnchor);
        if (edit.inserted.empty())
            m_cursor.removeSelectedText();
        else
            m_cursor.insertText(QString::fromStdU16String(edit.inserted));
    }
    std::u16string text() const { return m_document->toPlainText().toStdU16String(); }

private:
    std::unique_ptr<QTextDocument> m_document;
    QTextCursor m_cursor;
};

// The thread's processor time in microseconds: on a shared machine the tenths
// compare the work done, not the time others took.
double ThreadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

template <typename Editor>
void RunWorkload(benchmark::State &state, const Workload &workload)
{
    const size_t tenth = workload.edits.size() / 10;
    double megabytes = 0;
    double heapMegabytes = 0;
    double firstTenth = 0;
    double lastTenth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ResidentMegabytes();
        const double heapBefore = HeapMegabytes();
        auto editor = std::make_unique<Editor>(workload.start);
        state.ResumeTiming();
        double tenthStart = ThreadMicroseconds();
        for (size_t i = 0; i < workload.edits.size(); ++i) {
            if (i == tenth)
                firstTenth = (ThreadMicroseconds() - tenthStart) / double(tenth);
            if (i == workload.edits.size() - tenth)
                tenthStart = ThreadMicroseconds();
            editor->apply(workload.edits[i]);
        }
        lastTenth = (ThreadMicroseconds() - tenthStart) / double(tenth);
        state.PauseTiming();
        megabytes = ResidentMegabytes() - before;
        heapMegabytes = HeapMegabytes() - heapBefore;
        if (!workload.expected.empty() && editor->text() != workload.expected)
            state.SkipWithError("the final text differs");
        editor.reset();
        state.ResumeTiming();
    }
    const double edits = double(state.iterations()) * double(workload.edits.size());
    state.SetItemsProcessed(int64_t(edits));
    state.counters["per_edit"] = benchmark::Counter(edits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["first_tenth_us"] = firstTenth;
    state.counters["last_tenth_us"] = lastTenth;
    state.counters["rss_MB"] = megabytes;
    state.counters["heap_MB"] = heapMegabytes;
}

template <typename Editor>
void BM_RandomEdits(benchmark::State &state)
{
    RunWorkload<Editor>(state, RandomEdits(int32_t(state.range(0))));
}

template <typename Editor>
void BM_ReplaceAll(benchmark::State &state)
{
    RunWorkload<Editor>(state, ReplaceAll());
}

template <typename Editor>
void BM_TypingAtPlaces(benchmark::State &state)
{
    RunWorkload<Editor>(state, TypingAtPlaces());
}

// By index, so that the template registers like the others; the label names the trace.
const char *const kTraces[] = {"automerge-paper.json.gz", "seph-blog1.json.gz", "rustcode.json.gz"};

template <typename Editor>
void BM_Trace(benchmark::State &state)
{
    const char *name = kTraces[state.range(0)];
    state.SetLabel(name);
    const Workload workload = Trace(name);
    if (workload.edits.empty())
        state.SkipWithError("the trace cannot be read");
    else
        RunWorkload<Editor>(state, workload);
}

} // namespace

#define EDIT_BENCHMARKS(Editor)                                                                    \
    BENCHMARK_TEMPLATE(BM_RandomEdits, Editor)                                                     \
        ->Arg(1000000)                                                                             \
        ->Arg(10000000)                                                                            \
        ->Arg(100000000)                                                                           \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(1);                                                                           \
    BENCHMARK_TEMPLATE(BM_ReplaceAll, Editor)->Unit(benchmark::kMillisecond)->Iterations(1);       \
    BENCHMARK_TEMPLATE(BM_TypingAtPlaces, Editor)->Unit(benchmark::kMillisecond)->Iterations(1);   \
    BENCHMARK_TEMPLATE(BM_Trace, Editor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)

EDIT_BENCHMARKS(EngineEditor);
EDIT_BENCHMARKS(QtEditor);

} // namespace LumaretEditsBench
