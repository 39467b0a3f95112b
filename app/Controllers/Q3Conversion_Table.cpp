#include "Controllers/Q3ConversionContext.h"

#include "BWXmlDecoder.h"
#include "bwEncryption.h"
#include "bwHtmlEscaping.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwWholeFile.h"
#include "document/document.h"
#include "rtf/rtfReader.h"
#include "text/visibleText.h"

#include <QDir>

#include <algorithm>
#include <vector>

// A version-1 table note becomes a text note that holds the same table: the
// old table record is read and the table written as RTF, with a heading row
// of the column names.

namespace {

constexpr int32_t kMaxColumns = 25;
// More rows than any table note held: a damaged count makes no huge table.
constexpr int32_t kMaxRows = 10'000;
constexpr int32_t kTextWidthTwips = 9360;  // 6.5 inches
constexpr int64_t kMaxCellFileBytes = 50'000'000;

enum class ColumnType { kText, kImage, kCheck };

struct Column {
    int64_t width = 0;
    QString name;
    ColumnType type = ColumnType::kText;
};

struct Cell {
    bool checked = false;
    QString rtfBody;  // what goes between the cell's start and its \cell
};

struct Table {
    QString guid;
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    int64_t spacingX = 0;  // hundredths of a point
    int64_t spacingY = 0;
    bool borders = false;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
};

// Text as RTF body text: the markup characters escaped, the rest as Unicode.
QString RtfText(const QString &text)
{
    QString out;
    for (QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}')
            out += u'\\' + character;
        else if (unit == u'\n')
            out += QStringLiteral("\\line ");
        else if (unit < 0x80)
            out += character;
        else
            out += QStringLiteral("\\u%1?").arg(int16_t(unit));
    }
    return out;
}

// The plain text of a cell's own RTF.
QString CellText(const QByteArray &rtf, const QString &noteGuid)
{
    const LumaretDocPtr scratch = NewLumaretDoc(kDocMove);
    QString error;
    if (!scratch || !ImportRtf(scratch.get(), QString::fromLatin1(rtf), 0, false, QString(), &error)) {
        LogString(QStringLiteral("RTF import failed in note %1: %2").arg(noteGuid, error));
        return QString();
    }
    QString text = ExtractPlainText(DocRange{scratch.get(), 0, scratch->userLength}, false);
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// The RTF of a text cell: inline, or a file in the "Media" folder (enciphered
// unless it is an ".rtf" file).
std::optional<QByteArray> CellRtf(ConversionContext &context, const QString &inlineRtf, const QString &file)
{
    if (!inlineRtf.isNull())
        return inlineRtf.toUtf8();
    if (file.isEmpty())
        return std::nullopt;
    const QString media = QDir::cleanPath(context.mediaPath);
    const QString path = QDir::cleanPath(media + u'/' + file);
    if (!path.startsWith(media + u'/'))
        return std::nullopt;
    const WholeFileData data = ReadWholeFile(path, kMaxCellFileBytes);
    if (!data.ok())
        return std::nullopt;
    if (pathExtension(path).compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0)
        return data.data;
    const QString password = context.sectionPasswords.value(context.currentSection);
    if (password.isEmpty())
        return std::nullopt;
    DesKeySchedule key;
    SetEncryptionPassword(key, password);
    return UnencryptData(key, QString::fromLatin1(data.data));
}

bool ReadTableSettings(BWXmlDecoder &decoder, Table &table, const QString &noteGuid)
{
    const QString &tag = decoder.xmlTag();
    if (tag == QLatin1String("columnCount"))
        table.columnCount = std::min(decoder.integerValue(), kMaxColumns);
    else if (tag == QLatin1String("rowCount"))
        table.rowCount = std::clamp(decoder.integerValue(), 0, kMaxRows);
    else if (tag == QLatin1String("spacingX"))
        table.spacingX = std::clamp<int64_t>(decoder.longValue(), 0, 100'000);
    else if (tag == QLatin1String("spacingY"))
        table.spacingY = std::clamp<int64_t>(decoder.longValue(), 0, 100'000);
    else if (tag == QLatin1String("borders"))
        table.borders = decoder.integerValue() != 0;
    else if (tag != QLatin1String("type") && tag != QLatin1String("color") && tag != QLatin1String("gridColor"))
        LogString(QStringLiteral("Unknown table node \"%1\" in note %2").arg(tag, noteGuid));
    return true;
}

bool ReadColumns(BWXmlDecoder &decoder, Table &table, const QString &noteGuid)
{
    if (table.columnCount <= 0 || table.rowCount <= 0) {
        LogString(QStringLiteral("Note %1 has no columns or rows").arg(noteGuid));
        return false;
    }
    const int64_t level = decoder.level();
    while (decoder.getNextTag() && decoder.level() >= level) {
        const QString &tag = decoder.xmlTag();
        if (tag == QLatin1String("column")) {
            if (decoder.startTag() && !decoder.endTag())
                table.columns.emplace_back();
        } else if (table.columns.empty()) {
            LogString(QStringLiteral("Unknown column node \"%1\" in note %2").arg(tag, noteGuid));
        } else if (tag == QLatin1String("width")) {
            table.columns.back().width = std::clamp<int64_t>(decoder.longValue(), 0, 1'000'000);
        } else if (tag == QLatin1String("name")) {
            table.columns.back().name = decoder.value();
        } else if (tag == QLatin1String("columnType")) {
            const QString &type = decoder.value();
            if (type == QLatin1String("image"))
                table.columns.back().type = ColumnType::kImage;
            else if (type == QLatin1String("check"))
                table.columns.back().type = ColumnType::kCheck;
            else if (type != QLatin1String("text"))
                LogString(QStringLiteral("Unknown column type \"%1\" in note %2").arg(type, noteGuid));
        } else if (!decoder.endTag() || decoder.startTag()) {
            LogString(QStringLiteral("Unknown column node \"%1\" in note %2").arg(tag, noteGuid));
        }
    }
    table.columns.resize(size_t(table.columnCount));
    return true;
}

bool ReadRows(ConversionContext &context, BWXmlDecoder &decoder, Table &table, const QString &noteGuid)
{
    if (table.rowCount <= 0 || table.columns.empty()) {
        LogString(QStringLiteral("Note %1 has no rows").arg(noteGuid));
        return false;
    }
    const int64_t level = decoder.level();
    QString dataId;
    QString dataFile;
    QString inlineRtf;
    bool inCell = false;
    bool checked = false;
    const auto finishCell = [&]() {
        std::vector<Cell> &row = table.rows.back();
        if (row.size() >= table.columns.size())
            return;
        Cell &cell = row.emplace_back();
        cell.checked = checked;
        const ColumnType type = table.columns[row.size() - 1].type;
        if (type == ColumnType::kCheck) {
            cell.rtfBody = QStringLiteral("\\lumrcheck%1 ").arg(cell.checked ? 1 : 0);
        } else if (type == ColumnType::kImage) {
            if (dataId.isEmpty() || dataFile.isEmpty())
                LogString(QStringLiteral("No image file ID in note %1").arg(noteGuid));
            else if (ImportExternalFile(context, dataFile, dataId))
                cell.rtfBody = QStringLiteral("{\\pict\\lumrrespic\\lumrfitpic{\\*\\lumrref %1/%1.%2}}")
                                   .arg(dataId, pathExtension(dataFile));
        } else if (!dataId.isEmpty()) {
            if (const std::optional<QByteArray> rtf = CellRtf(context, inlineRtf, dataFile))
                cell.rtfBody = RtfText(CellText(ConvertV1Rtf(context, *rtf), noteGuid));
        } else if (!dataFile.isEmpty() || !inlineRtf.isNull()) {
            LogString(QStringLiteral("No text data ID in note %1").arg(noteGuid));
        }
    };
    while (decoder.getNextTag() && decoder.level() >= level) {
        const QString &tag = decoder.xmlTag();
        if (tag == QLatin1String("row")) {
            if (decoder.startTag())
                table.rows.emplace_back();
        } else if (tag == QLatin1String("cell") && !table.rows.empty()) {
            if (decoder.startTag()) {
                inCell = true;
                checked = false;
                dataId.clear();
                dataFile.clear();
                inlineRtf = QString();
            }
            if (decoder.endTag()) {
                finishCell();
                inCell = false;
            }
        } else if (inCell && tag == QLatin1String("check")) {
            checked = decoder.integerValue() != 0;
        } else if (inCell && tag == QLatin1String("data")) {
            if (decoder.startTag()) {
                dataId = decoder.stringAttributeForTag(u"id");
                dataFile = createUnescapedStringForHtml(decoder.stringAttributeForTag(u"file"));
            }
        } else if (inCell && tag == QLatin1String("rtf")) {
            inlineRtf = decoder.value().isNull() ? QStringLiteral("") : decoder.value();
        } else if (!decoder.endTag() || decoder.startTag()) {
            LogString(inCell ? QStringLiteral("Unknown cell node \"%1\" in note %2").arg(tag, noteGuid)
                             : QStringLiteral("Unknown row node in note %1").arg(noteGuid));
        }
    }
    return true;
}

QString TableRtf(const Table &table)
{
    int64_t sum = 0;
    for (const Column &column : table.columns)
        sum += column.width;
    const int32_t twipsX = int32_t(table.spacingX / 5);  // hundredths of a point to twips
    const int32_t twipsY = int32_t(table.spacingY / 5);
    QString row = QStringLiteral("\\trowd\\trgaph%1\\trpaddl%1\\trpaddr%1\\trpaddt%2\\trpaddb%2"
                                 "\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3")
                      .arg(twipsX)
                      .arg(twipsY);
    int64_t position = 0;
    for (const Column &column : table.columns) {
        const int64_t share = sum > 0 ? column.width * kTextWidthTwips / sum : kTextWidthTwips / int64_t(table.columns.size());
        position += std::max<int64_t>(share, 1);
        if (table.borders)
            row += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                                  "\\clbrdrr\\brdrs\\brdrw10");
        row += QStringLiteral("\\cellx%1").arg(position);
    }
    row += u'\n';
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\n");
    rtf += row;
    for (const Column &column : table.columns)
        rtf += QStringLiteral("\\pard\\intbl %1\\cell\n").arg(RtfText(column.name));
    rtf += QStringLiteral("\\row\n");
    for (const std::vector<Cell> &cells : table.rows) {
        rtf += row;
        for (size_t index = 0; index < table.columns.size(); ++index)
            rtf += QStringLiteral("\\pard\\intbl %1\\cell\n").arg(index < cells.size() ? cells[index].rtfBody : QString());
        rtf += QStringLiteral("\\row\n");
    }
    return rtf + QStringLiteral("\\pard\\par}");
}

} // namespace

std::optional<QByteArray> ConvertV1Table(ConversionContext &context, const QString &tableXml, const QString &noteGuid)
{
    const std::unique_ptr<BWXmlDecoder> decoder =
        BWXmlDecoder::create(QLatin1String(kXmlDeclaration) + tableXml);
    if (!decoder || !decoder->getNextTag())
        return std::nullopt;
    Table table;
    table.guid = decoder->stringAttributeForTag(u"id");
    if (table.guid.isEmpty()) {
        LogString(QStringLiteral("No table ID in note data %1").arg(noteGuid));
        return std::nullopt;
    }
    const int64_t level = decoder->level();
    while (decoder->getNextTag() && decoder->level() >= level) {
        const QString &tag = decoder->xmlTag();
        bool read = true;
        if (tag == QLatin1String("columns") && decoder->startTag() && !decoder->endTag())
            read = ReadColumns(*decoder, table, noteGuid);
        else if (tag == QLatin1String("rows") && decoder->startTag() && !decoder->endTag())
            read = ReadRows(context, *decoder, table, noteGuid);
        else if (!decoder->endTag() || decoder->startTag())
            read = ReadTableSettings(*decoder, table, noteGuid);
        if (!read)
            return std::nullopt;
    }
    // The table has the rows the record announces, filled or not.
    table.rows.resize(size_t(table.rowCount));
    if (table.columns.empty())
        return std::nullopt;

    // Stored as it is: the text note reads it, pictures and all, when it
    // first loads, as it reads every converted text.
    return TableRtf(table).toUtf8();
}
