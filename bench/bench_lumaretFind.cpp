// Finding every match of a word, ignoring case, in a note of ten million
// characters (the system's licence text over and over, one paragraph a line):
// the engine's Find Next from match to match beside QTextDocument::find from
// cursor to cursor over the same text. Building the documents is not timed.
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "edit/replaceRange.h"
#include "find/find.h"
#include "panes/display.h"
#include "panes/select.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace LumaretFindBench {

namespace {

constexpr qsizetype kNoteLength = 10 * 1000 * 1000;
constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
const QString kWord = QStringLiteral("license");

QString NoteText()
{
    QFile file(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    QString licence = file.open(QIODevice::ReadOnly)
                          ? QString::fromUtf8(file.readAll())
                          : QStringLiteral("This License applies to any program or other work.\n");
    QString text;
    text.reserve(kNoteLength + licence.size());
    while (text.size() < kNoteLength)
        text += licence;
    text.truncate(kNoteLength);
    text += u'\n';
    return text;
}

void BM_LumaretFindEveryMatch(benchmark::State &state)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    ReplaceRangeSimpleWithString({document.get(), kBody, kBody}, nullptr, NoteText());
    SetFindStrings(kWord, QString());
    SetFindOptions(kFindIgnoreCase);
    int64_t matches = 0;
    for (auto _ : state) {
        SelectCpsCore(document.get(), CurrentPane(document.get()), kBody, kBody, false, false);
        matches = 0;
        while (FindNext(document.get(), CurrentPane(document.get()), false, nullptr))
            ++matches;
    }
    state.counters["matches"] = double(matches);
    state.SetItemsProcessed(state.iterations() * matches);
}

void BM_QTextDocumentFindEveryMatch(benchmark::State &state)
{
    QTextDocument document;
    document.setPlainText(NoteText());
    int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        QTextCursor cursor(&document);
        while (!(cursor = document.find(kWord, cursor)).isNull())
            ++matches;
    }
    state.counters["matches"] = double(matches);
    state.SetItemsProcessed(state.iterations() * matches);
}

} // namespace

BENCHMARK(BM_LumaretFindEveryMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentFindEveryMatch)->Unit(benchmark::kMillisecond);

} // namespace LumaretFindBench
