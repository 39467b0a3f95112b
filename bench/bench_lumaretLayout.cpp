// Laying out text no benchmark was tuned for: the first megabyte and the first
// ten megabytes of the installed packages' changelogs, the installed licence
// texts, and a megabyte each of two kinds of words of which no two are equal
// (plain letters, and made-up prose with capitals, punctuation and accents),
// in a 500-point column, by the engine's line
// formatter (line metrics only, as the draft layout measures them) and by
// QTextDocument's layout of the same text at the same width, both in Nimbus
// Sans of the same size and with tab stops on the same grid (the changelogs
// start many lines with a tab). Each side builds its document from the plain text, then lays
// it out: cold, the first layout in a fresh thread (no kept shapes or glyphs,
// timed by the thread's processor time, the engine and QTextDocument in turn
// so that each run gives a ratio of its own), and warm, the same document laid
// out again.
#include "benchPairedRuns.h"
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

#include <algorithm>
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
    static const QString texts[] = {ChangelogText(1000000), ChangelogText(10000000), UniqueWordsText(1000000),
                                    MadeUpProseText(1000000), InstalledLicencesText()};
    return texts[which];
}

const char *InputName(int64_t which)
{
    static const char *const names[] = {"changelogs 1 MB", "changelogs 10 MB", "unique words 1 MB",
                                        "made-up prose 1 MB", "installed licences"};
    return names[which];
}

constexpr int64_t kLastInput = 4;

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

// Seconds of one layout of the column, built and laid out in a thread of its own.
template <typename Column>
double ColdSeconds(const QString &text, int64_t *lines)
{
    double seconds = 0;
    // A QThread, as the document's layout starts timers.
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        Column column(text);
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        *lines = column.layOut();
        seconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }));
    thread->start();
    thread->wait();
    return seconds;
}

// Each run lays the text out cold with the engine and with QTextDocument, in
// turns, timed by the engine's side, each run's ratio reported.
void BM_LayoutColdBesideQt(benchmark::State &state)
{
    const QString &text = Input(state.range(0));
    if (text.size() <= 1) {
        state.SkipWithError("the text is not installed");
        return;
    }
    // The engine's list of font names grows on the main thread only.
    IndexOfFont(QString::fromLatin1(kFamily));
    int64_t lines = 0;
    int64_t qtLines = 0;
    // Each side lays the text out once before the runs, so that what a
    // process loads once (the font database) and the memory it first takes
    // from the system are not charged to the first run.
    ColdSeconds<EngineColumn>(text, &lines);
    ColdSeconds<QtColumn>(text, &qtLines);
    RunBesidePeer(
        state, QString::fromLatin1(InputName(state.range(0))),
        [&] { return ColdSeconds<EngineColumn>(text, &lines); }, [&] { return ColdSeconds<QtColumn>(text, &qtLines); });
    state.counters["lines"] = double(lines);
    state.counters["qt_lines"] = double(qtLines);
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

BENCHMARK(BM_LayoutColdBesideQt)
    ->DenseRange(0, kLastInput)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK_TEMPLATE(BM_LayoutWarm, EngineColumn)->DenseRange(0, kLastInput)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_LayoutWarm, QtColumn)->DenseRange(0, kLastInput)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace LumaretLayoutBench
