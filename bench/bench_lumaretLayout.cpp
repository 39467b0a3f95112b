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
#include <vector>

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

// Each run lays the text out cold with the engine and with QTextDocument, in
// turns so that neither always goes first, and is timed by the engine's
// side; the counters give QTextDocument's time and the ratio over all runs
// and the best and worst run's, and the label every run's ratio.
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
    double engineTotal = 0;
    double qtTotal = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double engine = 0;
        double qt = 0;
        if (ratios.size() % 2 == 0) {
            engine = ColdSeconds<EngineColumn>(text, &lines);
            qt = ColdSeconds<QtColumn>(text, &qtLines);
        } else {
            qt = ColdSeconds<QtColumn>(text, &qtLines);
            engine = ColdSeconds<EngineColumn>(text, &lines);
        }
        state.SetIterationTime(engine);
        engineTotal += engine;
        qtTotal += qt;
        ratios.push_back(engine / qt);
    }
    QString label = QString::fromLatin1(InputName(state.range(0))) + QStringLiteral(", runs");
    for (const double ratio : ratios)
        label += QStringLiteral(" %1").arg(ratio, 0, 'f', 2);
    state.SetLabel(label.toStdString());
    state.counters["qt_ms"] = qtTotal * 1000 / double(ratios.size());
    state.counters["ratio"] = engineTotal / qtTotal;
    state.counters["best"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["worst"] = *std::max_element(ratios.begin(), ratios.end());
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
