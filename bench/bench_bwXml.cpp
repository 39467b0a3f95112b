// Writing and reading a 20 MB XML file of notebook-like records, beside Qt's
// QXmlStreamWriter and QXmlStreamReader on the same records and the same file,
// and writing 256 KB, the size of a long note's record; skips and extractions
// in a deep nest without end tags, beside Qt's reader on the same text. Our
// text goes to the file in UTF-8 through utf8Bytes, as the savers write it.
// Run: build/bench/bench_bramwick --benchmark_filter=Xml
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "bwStrings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

namespace BwXmlBench {

namespace {

constexpr qsizetype kFileSize = 20 << 20;
constexpr qsizetype kNoteSize = 256 << 10;

// One record: a container with attributes, leaves with numbers and escaped text.
struct Record {
    QString guid;
    QString name;
    QString text;
    int64_t number;
};

Record RecordAt(int64_t index)
{
    return Record{QStringLiteral("5F0C2A9E-%1").arg(index, 12, 10, QLatin1Char('0')),
                  QStringLiteral("Page %1 & \"friends\"").arg(index),
                  QStringLiteral("Notes on <item %1>: the kitchen, the garden and a few "
                                 "words in other scripts: café, 中文, ελληνικά.")
                      .arg(index),
                  index * 12700};
}

// The records that make about as many bytes.
int64_t RecordCount(qsizetype bytes)
{
    static const qsizetype recordBytes = [] {
        BWXmlEncoder sample;
        sample.openTag(QStringLiteral("page"));
        const Record record = RecordAt(0);
        sample.addTag(QStringLiteral("text"), record.text);
        return sample.xml().toUtf8().size() + 120;
    }();
    return bytes / recordBytes;
}

QString WriteWithOurs(qsizetype bytes)
{
    BWXmlEncoder encoder{uint64_t(bytes)};
    encoder.openTag(QStringLiteral("notebook"));
    for (int64_t i = 0; i < RecordCount(bytes); ++i) {
        const Record record = RecordAt(i);
        encoder.addAttribute(QStringLiteral("guid"), record.guid);
        encoder.addAttribute(QStringLiteral("kind"), 3);
        encoder.openTag(QStringLiteral("page"));
        encoder.addTag(QStringLiteral("name"), record.name);
        encoder.addTag(QStringLiteral("width"), record.number);
        encoder.addTag(QStringLiteral("text"), record.text);
        encoder.closeTag(QStringLiteral("page"));
    }
    encoder.closeTag(QStringLiteral("notebook"));
    return std::move(encoder.xml());
}

void WriteWithQt(QIODevice *device, qsizetype bytes)
{
    QXmlStreamWriter writer(device);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(-1);  // one tab per level
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("notebook"));
    for (int64_t i = 0; i < RecordCount(bytes); ++i) {
        const Record record = RecordAt(i);
        writer.writeStartElement(QStringLiteral("page"));
        writer.writeAttribute(QStringLiteral("guid"), record.guid);
        writer.writeAttribute(QStringLiteral("kind"), QStringLiteral("3"));
        writer.writeTextElement(QStringLiteral("name"), record.name);
        writer.writeTextElement(QStringLiteral("width"), QString::number(record.number));
        writer.writeTextElement(QStringLiteral("text"), record.text);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
}

const QString &FilePath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("records.xml"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(utf8Bytes(WriteWithOurs(kFileSize)));
        return file;
    }();
    return path;
}

qint64 FileSize()
{
    return QFile(FilePath()).size();
}

void BM_XmlWriteOurs(benchmark::State &state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        QFile file(folder.filePath(QStringLiteral("ours.xml")));
        file.open(QIODevice::WriteOnly);
        file.write(utf8Bytes(WriteWithOurs(state.range(0))));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_XmlWriteQt(benchmark::State &state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        QFile file(folder.filePath(QStringLiteral("qt.xml")));
        file.open(QIODevice::WriteOnly);
        WriteWithQt(&file, state.range(0));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_XmlReadOurs(benchmark::State &state)
{
    const QString path = FilePath();
    for (auto _ : state) {
        std::optional<BWError> error;
        std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::createWithFile(path, &error);
        int64_t total = 0;
        while (decoder->getNextTag()) {
            total += decoder->key() + decoder->value().size();
            if (decoder->tagHasAttributes())
                total += decoder->stringAttributeForTag(u"guid").size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * FileSize());
}

void BM_XmlReadQt(benchmark::State &state)
{
    const QString path = FilePath();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&file);
        int64_t total = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            total += reader.text().size();
            if (reader.isStartElement())
                total += reader.attributes().value(QStringLiteral("guid")).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * FileSize());
}

// Elements nested as deep as the text allows, none of them closed: each skip
// or extraction looks for an end tag that is not there. Run at two sizes,
// the time grows with the size, not with its square.
QString NestedWithoutEnds(int64_t bytes)
{
    return QStringLiteral("<?xml version=\"1.0\"?>") + QStringLiteral("<a>").repeated(bytes / 3);
}

void BM_XmlNestedSkipsOurs(benchmark::State &state)
{
    const QString text = NestedWithoutEnds(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(text);
        while (decoder->getNextTag()) {
            decoder->unskipTag(decoder->skipTag());
            benchmark::DoNotOptimize(decoder->extractTag());
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_XmlNestedReadQt(benchmark::State &state)
{
    const QString text = NestedWithoutEnds(state.range(0));
    for (auto _ : state) {
        QXmlStreamReader reader(text);
        while (!reader.atEnd())
            reader.readNext();
        benchmark::DoNotOptimize(reader.error());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The first write or read in a process maps its blocks of tens of megabytes
// fresh: run unmeasured first, so that the figures alone are those in order.
constexpr double kWarmUpSeconds = 0.5;

} // namespace

BENCHMARK(BM_XmlNestedSkipsOurs)->Unit(benchmark::kMillisecond)->Arg(60000)->Arg(600000);
BENCHMARK(BM_XmlNestedReadQt)->Unit(benchmark::kMillisecond)->Arg(60000)->Arg(600000);
BENCHMARK(BM_XmlWriteOurs)->Arg(kFileSize)->Arg(kNoteSize)->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_XmlWriteQt)->Arg(kFileSize)->Arg(kNoteSize)->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_XmlReadOurs)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);
BENCHMARK(BM_XmlReadQt)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);

} // namespace BwXmlBench
