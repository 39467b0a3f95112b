// The engine's text format against QTextDocument's HTML: writing and reading a
// note of 2,000,000 units in lines of 80 with 20,000 character runs (plain,
// bold and italic in turn every 100 units). The engine writes and reads its
// single-XML form (LumxFromDoc, ImportLumx); QTextDocument writes toHtml and
// reads setHtml on the same text and runs. Bytes are the note's units.
#include "BWArrayCP.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "host/engineState.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"
#include "properties/property.h"
#include "edit/replaceRange.h"

#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <string>

namespace LumaretLumxBench {

namespace {

constexpr int32_t kNoteUnits = 2000000;
constexpr int32_t kRunUnits = 100;  // 20,000 runs
constexpr int32_t kBody = 14;        // the first cp after a new document's chapter knot

// The text's size serves as the index of the next unit, so units 0 to 78 are letters and unit 79
// is the line end. Unit 80 is 'c' (80 % 26 = 2), so neighbouring lines start with different
// letters.
std::u16string NoteText()
{
    std::u16string text;
    text.reserve(kNoteUnits);
    while (int32_t(text.size()) < kNoteUnits)
        text += (text.size() % 80 == 79) ? u'\n' : char16_t(u'a' + text.size() % 26);
    // At 2,000,000 units the last one, at index 1,999,999, is a line end already (its remainder by
    // 80 is 79); this keeps the text ending in one if the length stops being a multiple of 80.
    text.back() = u'\n';
    return text;
}

LumaretDocPtr EngineNote()
{
    // The decoder is a global shared by the benchmarks, so only the first note built creates it.
    if (!g_documentKeyDecoder)
        CreateLumaretXmlDecoder();
    const std::u16string text = NoteText();
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    ReplaceRangeSimple({doc, kBody, kBody}, nullptr, text.data(), int32_t(text.size()));
    // One record per style, 0 plain, 1 bold and 2 italic, whose index all runs of that style
    // share.
    uint32_t records[3];
    for (uint32_t style = 0; style < 3; ++style) {
        PropertyRecord record;
        SetDefaultProperties(doc, kPropChar, &record);
        record.props.charProps.bold = style == 1;
        record.props.charProps.italic = style == 2;
        records[style] = IndexForProperties(doc, record);
    }
    BWArrayCP *runs = doc->charRuns;
    // This comes after the text went in, so that documentLength counts the note.
    runs->setCount(0, doc->documentLength);
    // The first run starts at cp 0 rather than kBody, so it also covers what precedes the body.
    runs->insertEntry(&records[0], 0, 0);
    // Appending at count() keeps the runs in cp order: run 1 starts at 114 in bold, and the last,
    // 19,999, at 1,999,914.
    for (int32_t i = 1; i * kRunUnits < kNoteUnits; ++i)
        runs->insertEntry(&records[i % 3], runs->count(), kBody + i * kRunUnits);
    return document;
}

void QtNote(QTextDocument *document)
{
    const QString text = QString::fromStdU16String(NoteText());
    QTextCursor cursor(document);
    // The same style by turns as the engine's runs. A run may cross a line end, which insertText
    // turns into a new block.
    for (int32_t at = 0; at < kNoteUnits; at += kRunUnits) {
        QTextCharFormat format;
        format.setFontWeight((at / kRunUnits) % 3 == 1 ? QFont::Bold : QFont::Normal);
        format.setFontItalic((at / kRunUnits) % 3 == 2);
        cursor.insertText(text.mid(at, kRunUnits), format);
    }
}

void SetNoteCounters(benchmark::State &state)
{
    // Both sides divide the same unit count by their time, so their rates compare directly,
    // however long each one's markup is.
    state.SetBytesProcessed(state.iterations() * int64_t(kNoteUnits));
}

void BM_LumxWriteNote(benchmark::State &state)
{
    LumaretDocPtr document = EngineNote();
    for (auto _ : state) {
        QString error;
        std::optional<QString> xml = LumxFromDoc(document.get(), &error);
        benchmark::DoNotOptimize(xml);
    }
    SetNoteCounters(state);
}

void BM_LumxReadNote(benchmark::State &state)
{
    LumaretDocPtr source = EngineNote();
    QString error;
    const QString xml = LumxFromDoc(source.get(), &error).value_or(QString());
    for (auto _ : state) {
        // Each pass reads into a new document, whose making and release are timed too, as in the
        // Qt benchmark.
        LumaretDocPtr document = NewLumaretDoc(kDocClip);
        if (!ImportLumx(document.get(), xml, LumxOrigin::kStored, &error))
            state.SkipWithError("the note was not read");
    }
    SetNoteCounters(state);
    // Measured in UTF-8, since a QString's own size counts UTF-16 units.
    state.counters["xml_MB"] = double(xml.toUtf8().size()) / 1e6;
}

void BM_QTextDocumentWriteHtml(benchmark::State &state)
{
    QTextDocument document;
    QtNote(&document);
    for (auto _ : state) {
        QString html = document.toHtml();
        benchmark::DoNotOptimize(html);
    }
    SetNoteCounters(state);
}

void BM_QTextDocumentReadHtml(benchmark::State &state)
{
    QTextDocument source;
    QtNote(&source);
    const QString html = source.toHtml();
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
    SetNoteCounters(state);
    state.counters["html_MB"] = double(html.toUtf8().size()) / 1e6;
}

} // namespace

BENCHMARK(BM_LumxWriteNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentWriteHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumxReadNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentReadHtml)->Unit(benchmark::kMillisecond);

} // namespace LumaretLumxBench
