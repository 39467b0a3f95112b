// Laying out text no benchmark was tuned for: the first megabyte and the first
// ten megabytes of the installed packages' changelogs, and a megabyte of words
// of which no two are equal, in a 500-point column, by the engine's line
// formatter (line metrics only, as the draft layout measures them) and by
// QTextDocument's layout of the same text at the same width, both in Nimbus
// Sans of the same size and with tab stops on the same grid (the changelogs
// start many lines with a tab). Each side builds its document from the plain text, then lays
// it out: cold, the first layout in a fresh thread (no kept shapes or glyphs,
// timed by the thread's processor time), and warm, the same document laid out
// again.
#include "bench_lumaretInputs.h"
#include "bench_lumaretTexts.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "edit/replaceRange.h"
#include "host/engineState.h"
#include "layout/formatLine.h"
#include "lists/listMarker.h"
#include "panes/display.h"
#include "properties/fontNames.h"
#include "properties/property.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace LumaretLayoutBench {

namespace {

constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
constexpr double kColumn = 500;
const char kFamily[] = "Nimbus Sans";

// The inputs by benchmark argument, each made once.
const QString &Input(int64_t which)
{
    static const QString texts[] = {ChangelogText(1000000), ChangelogText(10000000), UniqueWordsText(1000000)};
    return texts[which];
}

const char *InputName(int64_t which)
{
    static const char *const names[] = {"changelogs 1 MB", "changelogs 10 MB", "unique words 1 MB"};
    return names[which];
}

class EngineColumn
{
public:
    explicit EngineColumn(const QString &text) : m_document(NewLumaretDoc(kDocClip)), m_owned(m_document.get())
    {
        LumaretDoc *doc = m_document.get();
        ReplaceRangeSimpleWithString({doc, kBody, kBody}, nullptr, text);
        SetTextFace(doc, QString::fromLatin1(kFamily));
        InitFormatLine(doc, CurrentPane(doc), &m_line, 0);
    }
    ~EngineColumn() { _ReleaseLineRuns(&m_line); }
    EngineColumn(const EngineColumn &) = delete;
    EngineColumn &operator=(const EngineColumn &) = delete;

    int64_t layOut()
    {
        const ListCountPass pass;
        int64_t lines = 0;
        for (int32_t cp = kBody; cp < m_document->userLength; ++lines) {
            FormatLine(cp, static_cast<int32_t>(kColumn * kEmuPerPoint), &m_line);
            cp = std::max(m_line.limitCp, cp + 1);
        }
        return lines;
    }

private:
    LumaretDocPtr m_document;
    ThreadOwnedDocument m_owned;  // a fresh thread may build it
    FormatLineState m_line;
};

class QtColumn
{
public:
    explicit QtColumn(const QString &text)
    {
        m_document.setDefaultFont(QtFaceLikeEngine(QString::fromLatin1(kFamily)));
        m_document.setDocumentMargin(0);
        // Qt's default tab stops are 80 pixels apart; the engine's grid is its
        // documents' default tab width.
        QTextOption option = m_document.defaultTextOption();
        option.setTabStopDistance(DefaultDocProperties().defaultTabWidth / double(kEmuPerPoint));
        m_document.setDefaultTextOption(option);
        m_document.setPlainText(text);
    }

    int64_t layOut()
    {
        if (m_document.textWidth() == kColumn)
            m_document.markContentsDirty(0, m_document.characterCount());
        else
            m_document.setTextWidth(kColumn);
        // The layout lays out a long document's first part only and the rest
        // from its timer; counting pages finishes it.
        benchmark::DoNotOptimize(m_document.pageCount());
        int64_t lines = 0;
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
            lines += block.layout()->lineCount();
        return lines;
    }

private:
    QTextDocument m_document;
};

// The thread's processor time in seconds: on a shared machine the runs
// compare the work done, not the time others took.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Seconds of one layout of the column, built and laid out in a thread of its own.
template <typename Column>
double ColdSeconds(const QString &text, int64_t *lines)
{
    double seconds = 0;
    // A QThread, as the document's layout starts timers.
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        Column column(text);
        const double start = ThreadSeconds();
        *lines = column.layOut();
        seconds = ThreadSeconds() - start;
    }));
    thread->start();
    thread->wait();
    return seconds;
}

template <typename Column>
void BM_LayoutCold(benchmark::State &state)
{
    const QString &text = Input(state.range(0));
    state.SetLabel(InputName(state.range(0)));
    // The engine's list of font names grows on the main thread only.
    IndexOfFont(QString::fromLatin1(kFamily));
    int64_t lines = 0;
    for (auto _ : state)
        state.SetIterationTime(ColdSeconds<Column>(text, &lines));
    state.counters["lines"] = double(lines);
}

template <typename Column>
void BM_LayoutWarm(benchmark::State &state)
{
    state.SetLabel(InputName(state.range(0)));
    Column column(Input(state.range(0)));
    int64_t lines = column.layOut();
    for (auto _ : state)
        lines = column.layOut();
    state.counters["lines"] = double(lines);
}

} // namespace

#define LAYOUT_BENCHMARKS(Column)                                                                                 \
    BENCHMARK_TEMPLATE(BM_LayoutCold, Column)                                                                     \
        ->DenseRange(0, 2)                                                                                        \
        ->UseManualTime()                                                                                         \
        ->Unit(benchmark::kMillisecond)                                                                           \
        ->Iterations(3);                                                                                          \
    BENCHMARK_TEMPLATE(BM_LayoutWarm, Column)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)

LAYOUT_BENCHMARKS(EngineColumn);
LAYOUT_BENCHMARKS(QtColumn);

} // namespace LumaretLayoutBench
