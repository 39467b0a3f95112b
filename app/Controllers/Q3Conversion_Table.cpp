#include "Controllers/Q3ConversionContext.h"

#include "BWXmlDecoder.h"
#include "Model/NBTextUndo.h"
#include "bwEncryption.h"
#include "bwHtmlEscaping.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwStrings.h"
#include "bwWholeFile.h"
#include "borders/borderDisplay.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfReader.h"
#include "rtf/rtfWriter.h"
#include "tables/table.h"
#include "tables/tableColumns.h"

#include <QDir>

#include <algorithm>
#include <vector>

// A version-1 table note becomes a text note that holds the same table: the
// old table record is read, the table built in a working document with a
// heading row of the column names, the cells' own formatted text copied in,
// and the document written as RTF.

namespace {

constexpr int32_t kMaxColumns = 25;
// More rows than any table note held: a damaged count makes no huge table.
constexpr int32_t kMaxRows = 10'000;
constexpr int32_t kTextWidthTwips = 9360;  // 6.5 inches
constexpr int64_t kMaxCellFileBytes = 50'000'000;
// A measure per point, and per percent of a table's width.
constexpr int64_t kEmuPerPoint = 12'700;
// Plain RTF without document properties, styles or list geometry, pictures
// by reference: what a text note reads back as it was.
constexpr uint32_t kTableRtfOptions = kRtfNoDocumentProperties | kRtfPictureReferences | kRtfNoStyles | kRtfPlainLists;

enum class ColumnType { kText, kImage, kCheck };

struct Column {
    int64_t width = 0;
    QString name;
    ColumnType type = ColumnType::kText;
};

struct Cell {
    bool checked = false;
    QString rtfBody;      // what goes between the cell's start and its \cell
    LumaretDocPtr text;   // a text cell's own text, formatting and all
};

struct Table {
    QString guid;
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    int64_t spacingX = 0;  // hundredths of a point
    int64_t spacingY = 0;
    bool borders = false;
    Kolor background = kWhiteKolor;
    Kolor grid = kNoKolor;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
};

// Pictures by reference cannot be read into a working document (their data
// is not in a notebook yet): each stands in the text as a plain word of its
// own until the RTF is written, and is put back there.
class PictureStandIns
{
public:
    QString add(const QString &group)
    {
        m_groups.push_back(group);
        return QStringLiteral("%1P%2Q").arg(m_prefix).arg(m_groups.size() - 1);
    }

    // The RTF with each picture reference group replaced by its stand-in.
    QByteArray hide(QByteArray rtf)
    {
        static const QByteArray kStart = QByteArrayLiteral("{\\pict\\lumrrespic\\lumrfitpic{\\*\\lumrref ");
        for (qsizetype at = rtf.indexOf(kStart); at >= 0; at = rtf.indexOf(kStart, at)) {
            const qsizetype end = rtf.indexOf("}}", at + kStart.size());
            if (end < 0)
                break;
            const QByteArray standIn = add(QString::fromUtf8(rtf.mid(at, end + 2 - at))).toUtf8();
            rtf.replace(at, end + 2 - at, standIn);
            at += standIn.size();
        }
        return rtf;
    }

    QString restore(QString rtf) const
    {
        for (size_t index = m_groups.size(); index-- > 0;)
            rtf.replace(QStringLiteral("%1P%2Q").arg(m_prefix).arg(index), m_groups[index]);
        return rtf;
    }

private:
    const QString m_prefix = QStringLiteral("Q") + guidString().remove(u'-');
    std::vector<QString> m_groups;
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

// A cell's own RTF read into a working document; none (logged) when it
// cannot be read.
LumaretDocPtr CellDocument(const QByteArray &rtf, const QString &noteGuid)
{
    LumaretDocPtr scratch = NewLumaretDoc(kDocMove);
    QString error;
    if (!scratch || !ImportRtf(scratch.get(), QString::fromLatin1(rtf), 0, false, QString(), &error)) {
        LogString(QStringLiteral("RTF import failed in note %1: %2").arg(noteGuid, error));
        return nullptr;
    }
    return scratch;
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
    else if (tag == QLatin1String("color"))
        table.background = KolorFromString(decoder.value());
    else if (tag == QLatin1String("gridColor"))
        table.grid = KolorFromString(decoder.value());
    else if (tag != QLatin1String("type"))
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

bool ReadRows(ConversionContext &context, BWXmlDecoder &decoder, Table &table, PictureStandIns &pictures,
              const QString &noteGuid)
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
                cell.rtfBody = pictures.add(QStringLiteral("{\\pict\\lumrrespic\\lumrfitpic{\\*\\lumrref %1/%1.%2}}")
                                                .arg(dataId, pathExtension(dataFile)));
        } else if (!dataId.isEmpty()) {
            if (const std::optional<QByteArray> rtf = CellRtf(context, inlineRtf, dataFile))
                cell.text = CellDocument(pictures.hide(ConvertV1Rtf(context, *rtf)), noteGuid);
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

// The table's rows and cells, headings, check boxes and pictures: the
// properties and the text cells' own text follow in the document.
QString TableRtf(const Table &table)
{
    QString row = QStringLiteral("\\trowd");
    for (size_t column = 1; column <= table.columns.size(); ++column)
        row += QStringLiteral("\\cellx%1").arg(int64_t(column) * kTextWidthTwips / int64_t(table.columns.size()));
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

// The old table's look: column widths, cell margins, the border and its
// colours.
void SetOldTableProperties(const KnotInfo &, TableProperties *properties, void *context)
{
    const Table &table = *static_cast<const Table *>(context);
    int64_t sum = 0;
    for (const Column &column : table.columns)
        sum += column.width;
    for (size_t column = 0; column < table.columns.size(); ++column) {
        const int64_t share = sum > 0 ? table.columns[column].width * 100 * kEmuPerPoint / sum
                                      : kWholeTableShare / int64_t(table.columns.size());
        properties->columnWidths[column] = int32_t(std::max<int64_t>(share, 1));
    }
    // The widths are shares of the whole, which the table keeps fitted to
    // its note's width.
    properties->autoFit = 1;
    properties->cellLeft = properties->cellRight = int32_t(table.spacingX * kEmuPerPoint / 100);
    properties->cellBefore = properties->cellAfter = int32_t(table.spacingY * kEmuPerPoint / 100);
    properties->border.borderKind = table.borders ? kBorderRow1BoxBetween : 0;
    properties->border.lineKolor = table.grid;
    properties->border.backgroundKolor = table.background;
}

// The body text of a cell's own document up to its last paragraph mark,
// which the cell has of its own.
DocRange CellTextRange(LumaretDoc *text)
{
    const int32_t first = KnotLimitCp(text, 0);
    int32_t limit = text->userLength;
    while (limit > first && CharacterAtCp(text, limit - 1) == u'\n')
        --limit;
    return DocRange{text, first, limit};
}

// The paragraph format of the first text cell becomes the whole table's; then
// each text cell takes its own text, from the last, so that the rows found
// first keep their places.
bool FillTextCells(LumaretDoc *document, Pane *pane, const KnotInfo &tableKnot, const Table &table)
{
    const std::vector<KnotInfo> rows = TableRows(document, tableKnot);
    if (rows.size() != table.rows.size() + 1)
        return false;
    for (const std::vector<Cell> &cells : table.rows) {
        const auto first = std::find_if(cells.begin(), cells.end(), [](const Cell &cell) { return cell.text != nullptr; });
        if (first == cells.end())
            continue;
        PropertyRecord paragraph{};
        DocRange firstParagraph;
        FetchMainTextParaProps(first->text.get(), KnotLimitCp(first->text.get(), 0), &firstParagraph, &paragraph);
        paragraph.tableIndex = 0xFFFFFFFFu;
        DocRange whole{document, tableKnot.firstCp, tableKnot.limitCp};
        if (!ApplyPropsToRange(&whole, pane, paragraph))
            return false;
        break;
    }
    for (size_t row = table.rows.size(); row-- > 0;) {
        const std::vector<Cell> &cells = table.rows[row];
        for (size_t column = cells.size(); column-- > 0;) {
            if (!cells[column].text)
                continue;
            DocRange cell;
            if (IndexAndRangeForCell(nullptr, &rows[row + 1], kNoCp, int32_t(column), &cell) < 0)
                return false;
            // Text cells start empty: the text goes before the mark that closes the cell.
            DocRange destination{document, cell.limitCp - 1, cell.limitCp - 1};
            const DocRange source = CellTextRange(cells[column].text.get());
            if (source.limitCp > source.firstCp && !ReplaceRangeCore(&destination, pane, &source, nullptr, 0, false))
                return false;
        }
    }
    return true;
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
    PictureStandIns pictures;
    const int64_t level = decoder->level();
    while (decoder->getNextTag() && decoder->level() >= level) {
        const QString &tag = decoder->xmlTag();
        bool read = true;
        if (tag == QLatin1String("columns") && decoder->startTag() && !decoder->endTag())
            read = ReadColumns(*decoder, table, noteGuid);
        else if (tag == QLatin1String("rows") && decoder->startTag() && !decoder->endTag())
            read = ReadRows(context, *decoder, table, pictures, noteGuid);
        else if (!decoder->endTag() || decoder->startTag())
            read = ReadTableSettings(*decoder, table, noteGuid);
        if (!read)
            return std::nullopt;
    }
    // The table has the rows the record announces, filled or not.
    table.rows.resize(size_t(table.rowCount));
    if (table.columns.empty())
        return std::nullopt;

    // A working document of nobody's: its edits record no undo.
    const PreparingDocumentScope unrecorded;
    const LumaretDocPtr document = NewLumaretDoc(kDocMove);
    QString error;
    if (!document || !ImportRtf(document.get(), TableRtf(table), 0, false, QString(), &error)) {
        LogString(QStringLiteral("RTF import failed in note %1: %2").arg(noteGuid, error));
        return std::nullopt;
    }
    Pane *pane = ViewlessPane(document.get());
    // The table is the first thing of the body text.
    const int32_t bodyStart = KnotLimitCp(document.get(), 0);
    KnotInfo tableKnot;
    if (!pane || !FetchKnot(document.get(), bodyStart, &tableKnot, kKnotTable) ||
        !_ChangeTables(DocRange{document.get(), tableKnot.firstCp, tableKnot.limitCp}, pane, SetOldTableProperties, 0,
                       0, &table) ||
        !FetchKnot(document.get(), bodyStart, &tableKnot, kKnotTable) ||
        !FillTextCells(document.get(), pane, tableKnot, table)) {
        LogString(QStringLiteral("The table of note %1 could not be built").arg(noteGuid));
        return std::nullopt;
    }
    // Stored as RTF: the text note reads it, pictures and all, when it first
    // loads, as it reads every converted text.
    const QString rtf = ExportRtf(DocRange{document.get(), 0, document->userLength}, QString(), kTableRtfOptions);
    return pictures.restore(rtf).toUtf8();
}
