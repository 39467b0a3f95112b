// Laying out text no benchmark was tuned for: the first megabyte and the first
// ten megabytes of the installed packages' changelogs, the installed licence
// texts, and a megabyte each of two kinds of words of which no two are equal
// (plain letters, and made-up prose with capitals, punctuation and accents),
// in a 500-point column, by the engine's line
// formatter (line metrics only, as the draft layout measures them) and by
// QTextDocument's layout of the same text at the same width, both in the
// same face (Nimbus Sans, then Liberation Sans) of the same size and with tab
// stops on the same grid (the changelogs start many lines with a tab). Each
// side builds its document from the plain text, then lays it out: cold, the first layout in a fresh thread (no kept shapes or glyphs,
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
#include <QFontDatabase>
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
// The documents' default face, whose glyphs advance each on its own, and a
// face whose space kerns with some capitals, so that its words are shaped
// with the text around them.
const char *const kFamilies[] = {"Nimbus Sans", "Liberation Sans"};
constexpr int64_t kLastFamily = 1;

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
    EngineColumn(const QString &text, const QString &family)
        : m_document(NewLumaretDoc(kDocClip)), m_owned(m_document.get())
    {
        LumaretDoc *doc = m_document.get();
        ReplaceRangeSimpleWithString({doc, kBody, kBody}, nullptr, text);
        SetTextFace(doc, family);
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
    QtColumn(const QString &text, const QString &family)
    {
        m_document.setDefaultFont(QtFaceLikeEngine(family));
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
double ColdSeconds(const QString &text, const QString &family, int64_t *lines)
{
    double seconds = 0;
    // A QThread, as the document's layout starts timers.
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        Column column(text, family);
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        *lines = column.layOut();
        seconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }));
    thread->start();
    thread->wait();
    return seconds;
}

// The benchmark's text and face by its arguments; false, with the run
// skipped, where either is not installed.
bool TextAndFace(benchmark::State &state, const QString **text, QString *family)
{
    *text = &Input(state.range(0));
    *family = QString::fromLatin1(kFamilies[state.range(1)]);
    if ((*text)->size() <= 1) {
        state.SkipWithError("the text is not installed");
        return false;
    }
    if (!QFontDatabase::hasFamily(*family)) {
        state.SkipWithError("the face is not installed");
        return false;
    }
    return true;
}

QString RunName(benchmark::State &state)
{
    return QStringLiteral("%1 in %2").arg(QString::fromLatin1(InputName(state.range(0))),
                                          QString::fromLatin1(kFamilies[state.range(1)]));
}

// Each run lays the text out cold with the engine and with QTextDocument, in
// turns, timed by the engine's side, each run's ratio reported.
void BM_LayoutColdBesideQt(benchmark::State &state)
{
    const QString *text = nullptr;
    QString family;
    if (!TextAndFace(state, &text, &family))
        return;
    // The engine's list of font names grows on the main thread only.
    IndexOfFont(family);
    int64_t lines = 0;
    int64_t qtLines = 0;
    // Each side lays the text out once before the runs, so that what a
    // process loads once (the font database) and the memory it first takes
    // from the system are not charged to the first run.
    ColdSeconds<EngineColumn>(*text, family, &lines);
    ColdSeconds<QtColumn>(*text, family, &qtLines);
    RunBesidePeer(
        state, RunName(state), [&] { return ColdSeconds<EngineColumn>(*text, family, &lines); },
        [&] { return ColdSeconds<QtColumn>(*text, family, &qtLines); });
    state.counters["lines"] = double(lines);
    state.counters["qt_lines"] = double(qtLines);
}

template <typename Column>
void BM_LayoutWarm(benchmark::State &state)
{
    const QString *text = nullptr;
    QString family;
    if (!TextAndFace(state, &text, &family))
        return;
    IndexOfFont(family);
    state.SetLabel(RunName(state).toStdString());
    Column column(*text, family);
    int64_t lines = column.layOut();
    for (auto _ : state)
        lines = column.layOut();
    state.counters["lines"] = double(lines);
}

} // namespace

BENCHMARK(BM_LayoutColdBesideQt)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLastInput, 1), benchmark::CreateDenseRange(0, kLastFamily, 1)})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK_TEMPLATE(BM_LayoutWarm, EngineColumn)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLastInput, 1), benchmark::CreateDenseRange(0, kLastFamily, 1)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_LayoutWarm, QtColumn)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLastInput, 1), benchmark::CreateDenseRange(0, kLastFamily, 1)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace LumaretLayoutBench
