// Reading 5 MB of RTF into a note's document, beside unrtf's reading of the
// same file into HTML, in the same run; and writing the formatted document
// read from it as RTF and as a web page (SaveToHTML, its file written
// too), beside QTextDocument::toHtml of the same text and formatting. The RTF is made once from the
// installed packages' changelogs that the layout benchmark lays out: a
// paragraph a line, tabs and the characters RTF escapes written as control
// words, everything outside ASCII as \u with a fallback, as other programs
// write it. A second file formats every paragraph: styles, a two-level list,
// fonts, colours and highlights by turns, from tables at its start. Both sides read the file from disk; unrtf runs as a program (its
// start costs about a millisecond) and writes its HTML to /dev/null.
#include "bench_lumaretInputs.h"

#include "document/document.h"
#include "document/textFetch.h"
#include "html/htmlWriter.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfReader.h"
#include "rtf/rtfWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

#include <benchmark/benchmark.h>

namespace LumaretRtfBench {

namespace {

constexpr qsizetype kRtfBytes = 5000000;

// What the formatted file declares, and how its paragraphs start by turns.
const QByteArray kFormattedHeader =
    "{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\froman\\fcharset0 Times;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0\\snext0\\fs32\\b Heading;}}"
    "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360}"
    "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-360}\\listid1}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n";
const char *const kParagraphStarts[] = {
    "\\pard\\plain\\s1\\fs32\\b ",
    "\\pard\\plain\\ls1\\ilvl0\\fi-360\\li720\\cf1\\i ",
    "\\pard\\plain\\ls1\\ilvl1\\fi-360\\li1080\\ul ",
    "\\pard\\plain\\qj\\sb120\\sa120\\tx720\\tqc\\tx2880\\f1\\highlight2 ",
};

QByteArray RtfFromText(const QString &text, bool formatted)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0";
    rtf += formatted ? kFormattedHeader : QByteArray("{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs24\n");
    size_t paragraph = 0;
    if (formatted)
        rtf += kParagraphStarts[paragraph++ % std::size(kParagraphStarts)];
    for (const QChar unit : text) {
        if (rtf.size() >= kRtfBytes)
            break;
        const char16_t code = unit.unicode();
        if (code == u'\n') {
            rtf += "\\par\n";
            if (formatted)
                rtf += kParagraphStarts[paragraph++ % std::size(kParagraphStarts)];
        } else if (code == u'\t') {
            rtf += "\\tab ";
        } else if (code == u'\\' || code == u'{' || code == u'}') {
            rtf += QByteArray("\\") + char(code);
        } else if (code < 0x80) {
            rtf += char(code);
        } else {
            rtf += "\\u" + QByteArray::number(int16_t(code)) + '?';
        }
    }
    return rtf + "}";
}

// The files both sides read, made once for the run.
const QString &RtfPath(bool formatted)
{
    static QTemporaryDir folder;
    const auto make = [](const QString &name, bool withFormats) {
        const QString file = folder.filePath(name);
        QFile rtf(file);
        if (rtf.open(QIODevice::WriteOnly))
            rtf.write(RtfFromText(ChangelogText(int32_t(kRtfBytes)), withFormats));
        return file;
    };
    static const QString plain = make(QStringLiteral("changelogs.rtf"), false);
    static const QString withFormats = make(QStringLiteral("formatted.rtf"), true);
    return formatted ? withFormats : plain;
}

// state.range(0): 1 for the formatted file.
void BM_ReadRtf_Ours(benchmark::State &state)
{
    const QString &path = RtfPath(state.range(0) != 0);
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no RTF file");
            break;
        }
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        if (!ImportRtf(document.get(), QString::fromLatin1(file.readAll()), 0, false, QString(), nullptr))
            state.SkipWithError("the RTF was not read");
        benchmark::DoNotOptimize(document->documentLength);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_ReadRtf_Ours)->ArgName("formatted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRtf_Unrtf(benchmark::State &state)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty()) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    const QString &path = RtfPath(state.range(0) != 0);
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(unrtf, {QStringLiteral("--html"), path});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("unrtf failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_ReadRtf_Unrtf)->ArgName("formatted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The formatted file read once, for the writers.
LumaretDoc *FormattedDocument()
{
    static LumaretDocPtr document = [] {
        LumaretDocPtr read = NewLumaretDoc(kDocMove);
        QFile file(RtfPath(true));
        if (!file.open(QIODevice::ReadOnly)
            || !ImportRtf(read.get(), QString::fromLatin1(file.readAll()), 0, false, QString(), nullptr))
            return LumaretDocPtr();
        return read;
    }();
    return document.get();
}

QColor ColourOf(Kolor kolor)
{
    return QColor(kolor.red, kolor.green, kolor.blue);
}

// The same text and formatting in a QTextDocument: a block per paragraph
// with its alignment, indents and spacing, a fragment per run with its font,
// size, styles and colours.
QTextDocument *FormattedQtDocument()
{
    static QTextDocument qt;
    static const bool made = [] {
        LumaretDoc *document = FormattedDocument();
        if (!document)
            return false;
        const FontNameList fonts = FontNamesSnapshot();
        QTextCursor cursor(&qt);
        cursor.beginEditBlock();
        for (int32_t cp = 0; cp < document->userLength;) {
            DocRange paragraph;
            PropertyRecord record;
            FetchMainTextParaProps(document, cp, &paragraph, &record);
            const ParaProperties &p = record.props.paraProps;
            QTextBlockFormat block;
            const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignJustify, Qt::AlignRight};
            block.setAlignment(alignments[p.horzAlign & 3]);
            block.setLeftMargin(p.leftIndent / 12700.0);
            block.setRightMargin(p.rightIndent / 12700.0);
            block.setTextIndent(p.firstIndent / 12700.0);
            block.setTopMargin(p.spaceBefore / 12700.0);
            block.setBottomMargin(p.spaceAfter / 12700.0);
            if (cp > 0)
                cursor.insertBlock(block);
            else
                cursor.setBlockFormat(block);
            const int32_t mark = std::min(paragraph.limitCp - 1, document->userLength);
            for (int32_t at = cp; at < mark;) {
                DocRange run;
                FetchCharProps(document, at, &run, &record);
                const CharProperties &c = record.props.charProps;
                QTextCharFormat format;
                format.setFontFamilies({fonts->value(c.fontIndex)});
                format.setFontPointSize(c.quarto / 4.0);
                format.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
                format.setFontItalic(c.italic);
                format.setFontUnderline(c.underline != 0);
                format.setFontStrikeOut(c.strikeThrough);
                format.setForeground(ColourOf(c.textKolor));
                if (KolorIsValid(c.backgroundKolor))
                    format.setBackground(ColourOf(c.backgroundKolor));
                const int32_t limit = std::min(run.limitCp, mark);
                cursor.insertText(RawTextString(document, at, limit), format);
                at = limit;
            }
            cp = paragraph.limitCp;
        }
        cursor.endEditBlock();
        return true;
    }();
    return made ? &qt : nullptr;
}

void BM_WriteRtf_Ours(benchmark::State &state)
{
    LumaretDoc *document = FormattedDocument();
    if (!document) {
        state.SkipWithError("the RTF was not read");
        return;
    }
    qsizetype written = 0;
    for (auto _ : state) {
        const QString rtf = ExportRtf({document, 0, document->userLength}, QString(), 0);
        written = rtf.size();
        benchmark::DoNotOptimize(written);
    }
    state.counters["output bytes"] = double(written);
    state.SetBytesProcessed(state.iterations() * qint64(document->userLength) * 2);
}
BENCHMARK(BM_WriteRtf_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteHtml_Ours(benchmark::State &state)
{
    LumaretDoc *document = FormattedDocument();
    if (!document) {
        state.SkipWithError("the RTF was not read");
        return;
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.html"));
    for (auto _ : state) {
        QString error;
        if (!SaveToHTML(document, path, QStringLiteral("page"), &error))
            state.SkipWithError("the page was not written");
    }
    state.counters["output bytes"] = double(QFile(path).size());
    state.SetBytesProcessed(state.iterations() * qint64(document->userLength) * 2);
}
BENCHMARK(BM_WriteHtml_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteRtf_QtHtml(benchmark::State &state)
{
    QTextDocument *qt = FormattedQtDocument();
    if (!qt) {
        state.SkipWithError("the RTF was not read");
        return;
    }
    qsizetype written = 0;
    for (auto _ : state) {
        const QString html = qt->toHtml();
        written = html.size();
        benchmark::DoNotOptimize(written);
    }
    state.counters["output bytes"] = double(written);
    state.SetBytesProcessed(state.iterations() * qint64(FormattedDocument()->userLength) * 2);
}
BENCHMARK(BM_WriteRtf_QtHtml)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace LumaretRtfBench
