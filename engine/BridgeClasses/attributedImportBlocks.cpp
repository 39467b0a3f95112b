#include "attributedImportBlocks.h"

#include "bwKolor.h"
#include "bwMeasure.h"
#include "bwQtColor.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "import/imageServices.h"
#include "knots/knot.h"
#include "knots/picture.h"
#include "links/link.h"
#include "lists/listEdit.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBlockFormat>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <utility>

Kolor KolorOf(const QBrush &brush)
{
    const QColor colour = brush.color();
    return brush.style() == Qt::NoBrush || colour.alpha() == 0 ? kNoKolor : KolorFromColorCore(ColorFromQColor(colour));
}

int32_t Emu(double points)
{
    return int32_t(float(points) * float(kEmuPerPoint));
}

namespace {

// Where an offset of the imported text stands once list knots wrap stretches
// of it: each knot's start kink moves the text inside by one, and the whole
// knot moves what follows it.
class KnotShifts
{
public:
    explicit KnotShifts(int32_t first) : m_first(first) {}

    void Add(int32_t offset, int32_t limit, int32_t growth) { m_shifts.push_back({offset, limit, growth}); }

    int32_t CpOf(int32_t offset) const
    {
        int32_t cp = m_first + offset;
        for (const Shift &shift : m_shifts) {
            if (offset >= shift.limit)
                cp += shift.growth;
            else if (offset >= shift.offset)
                cp += 1;
        }
        return cp;
    }

private:
    struct Shift
    {
        int32_t offset;
        int32_t limit;
        int32_t growth;
    };
    int32_t m_first;
    std::vector<Shift> m_shifts;
};

// A stretch of imported text and the formatting it brings.
struct ImportedRun
{
    int32_t offset;
    int32_t length;
    QTextCharFormat format;
};

// The engine's underline of a rich-text underline style: dotted patterns 4,
// dashes 5, any other line single.
int32_t UnderlineKind(const QTextCharFormat &format)
{
    switch (format.underlineStyle()) {
    case QTextCharFormat::NoUnderline:
    case QTextCharFormat::SpellCheckUnderline:
        return 0;
    case QTextCharFormat::DotLine:
    case QTextCharFormat::DashDotDotLine:
        return 4;
    case QTextCharFormat::DashUnderline:
        return 5;
    default:
        return 1;
    }
}

constexpr int32_t kScriptShiftPoints = 3;  // one level of super- or subscript

// The formatting a fragment states, over the properties the new text took
// from where it was inserted.
void ApplyCharFormat(const QTextCharFormat &format, CharProperties &properties)
{
    properties.bold = format.fontWeight() >= QFont::DemiBold;
    properties.italic = format.fontItalic();
    properties.underline = UnderlineKind(format);
    properties.strikeThrough = format.fontStrikeOut();
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty())
        properties.fontIndex = uint16_t(IndexOfFont(families.front()));
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        properties.quarto = int16_t(std::clamp(format.fontPointSize() * 4, 16.0, 8000.0));
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        properties.textKolor = KolorOf(format.foreground());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        properties.backgroundKolor = KolorOf(format.background());
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        properties.subscript = -kScriptShiftPoints * kEmuPerPoint;
        break;
    case QTextCharFormat::AlignSubScript:
        properties.subscript = kScriptShiftPoints * kEmuPerPoint;
        break;
    default:
        break;
    }
}

// A stretch of imported text that links to the URL.
struct ImportedLink
{
    int32_t offset;
    int32_t length;
    QString url;
};

// Adjacent fragments with one URL are one link.
void AddLink(std::vector<ImportedLink> &links, int32_t offset, int32_t length, const QString &url)
{
    if (url.isEmpty() || length <= 0)
        return;
    if (!links.empty() && links.back().url == url && links.back().offset + links.back().length == offset)
        links.back().length += length;
    else
        links.push_back(ImportedLink{offset, length, url});
}

// Makes link knots of the stretches, from the last so that the cps of those
// before stay where they were.
bool InsertLinks(LumaretDoc *document, Pane *pane, const KnotShifts &shifts, const std::vector<ImportedLink> &links,
                 const QString &plain)
{
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        const int32_t first = shifts.CpOf(link->offset);
        SelectCpsCore(document, pane, first, first + link->length, false, false);
        if (!InsertLink(document, pane, link->url, plain.mid(link->offset, link->length), true))
            return false;
    }
    return true;
}

// The bytes of a data: URL; empty for anything else.
QByteArray DataUrlBytes(const QString &source)
{
    if (!source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return QByteArray();
    const qsizetype comma = source.indexOf(u',');
    if (comma < 0)
        return QByteArray();
    const QByteArray payload = source.mid(comma + 1).toLatin1();
    if (source.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(QByteArray::fromPercentEncoding(payload));
    return QByteArray::fromPercentEncoding(payload);
}

// The path of a picture in the folder or below it; empty for a picture
// elsewhere, so that a document names no file beyond its own folder.
QString PathInFolder(const QString &source, const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    const QUrl url(source);
    if (!url.isRelative() && !url.isLocalFile())
        return QString();
    const QString relative = url.isLocalFile() ? url.toLocalFile() : url.path();
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString path = QFileInfo(QDir(folder).absoluteFilePath(relative)).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + u'/'))
        return QString();
    return path;
}

// The picture an image fragment names: a data: URL or, with a folder, a file
// in it; nothing is fetched from the network. Null when there is none.
LumaretObject *PictureOf(const QTextImageFormat &format, const QString &folder)
{
    const QString source = format.name();
    QString path;
    if (const QByteArray bytes = DataUrlBytes(source); !bytes.isEmpty())
        return CreateImageFromData(bytes, &path);
    path = PathInFolder(source, folder);
    return path.isEmpty() ? nullptr : CreateImageFromFile(&path, QString());
}

// A picture of imported text and where it goes.
struct ImportedPicture
{
    int32_t offset;
    LumaretObject *image;  // one reference, the import's

    ImportedPicture(int32_t at, LumaretObject *picture) : offset(at), image(picture) {}
    ImportedPicture(ImportedPicture &&other) noexcept : offset(other.offset), image(std::exchange(other.image, nullptr)) {}
    ImportedPicture(const ImportedPicture &) = delete;
    ImportedPicture &operator=(const ImportedPicture &) = delete;
    ~ImportedPicture() { ReleaseObject(image); }
};

// Puts each picture in place of the character that holds its place.
bool InsertPictures(LumaretDoc *document, Pane *pane, const KnotShifts &shifts,
                    const std::vector<ImportedPicture> &pictures)
{
    for (const ImportedPicture &picture : pictures) {
        const uint32_t index = StorePicture(document, picture.image, QString());
        if (index == kNoIndex)
            return false;
        const int32_t cp = shifts.CpOf(picture.offset);
        SelectCpsCore(document, pane, cp, cp + 1, false, false);
        if (!InsertPictureWithIndex(document, pane, index, 0))
            return false;
    }
    return true;
}


// The engine's marker of a list level: bullets keep their character,
// numbers their format and the first character of their prefix and the last
// of their suffix.
ListMarker MarkerOf(const QTextListFormat &format)
{
    const auto numbered = [&format](int32_t numberFormat) {
        const QString prefix = format.numberPrefix();
        // Numbers without a suffix of their own show a full stop.
        const QString suffix =
            format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
        return ListMarker{3, numberFormat, uint16_t(prefix.isEmpty() ? 0 : prefix.front().unicode()),
                          uint16_t(suffix.isEmpty() ? 0 : suffix.back().unicode())};
    };
    switch (format.style()) {
    case QTextListFormat::ListCircle:
        return {1, 0, 0x25CB, 0};
    case QTextListFormat::ListSquare:
        return {1, 0, 0x25A0, 0};
    case QTextListFormat::ListDecimal:
        return numbered(0);
    case QTextListFormat::ListUpperRoman:
        return numbered(1);
    case QTextListFormat::ListLowerRoman:
        return numbered(2);
    case QTextListFormat::ListUpperAlpha:
        return numbered(3);
    case QTextListFormat::ListLowerAlpha:
        return numbered(4);
    default:
        return {1, 0, 0x2022, 0};
    }
}

// The length of the marker that a list item's own text begins with (after
// white space, then with the tabs after it); 0 when it does not.
qsizetype MarkerTextLength(const QTextBlock &block, const ListMarker &marker)
{
    const QString marked = marker.markerType == 1 ? QString(QChar(marker.prefix)) : block.textList()->itemText(block);
    const QString text = block.text();
    const qsizetype at = text.left(marked.size() + 5).indexOf(marked);
    if (marked.isEmpty() || at < 0 || !text.left(at).trimmed().isEmpty())
        return 0;
    qsizetype end = at + marked.size();
    while (end < text.size() && text[end] == u'\t')
        ++end;
    return end;
}

// A run of consecutive list paragraphs, which becomes one list knot.
struct ImportedList
{
    int32_t offset;
    int32_t limit;  // the offset after its last paragraph
    ListProperties properties;
};

// The list record of a run of list paragraphs: the document's normal list
// with the marker of each level from the first list seen at that level.
ListProperties ListPropertiesFor(LumaretDoc *document)
{
    ListProperties properties = StoredRecordAt(document, document->normalListPropIndex).props.listProps;
    properties.styleIndex = 0;
    properties.showAllLevels = 0;
    properties.flushLeft = 0;
    properties.indent = 457200;
    std::fill(std::begin(properties.markers), std::end(properties.markers), ListMarker{});
    return properties;
}

// Wraps each run of list paragraphs in a list knot, from the last so that the
// cps of those before stay where they were. The selection ends before the
// last paragraph mark, which the list takes with its paragraph.
bool InsertLists(LumaretDoc *document, Pane *pane, KnotShifts &shifts, const std::vector<ImportedList> &lists,
                 int32_t first)
{
    for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
        PropertyRecord record;
        SetDefaultProperties(document, kPropList, &record);
        record.props.listProps = list->properties;
        const int32_t before = document->userLength;
        SelectCpsCore(document, pane, first + list->offset, first + list->limit - 1, false, false);
        DocRange knot;
        if (!InsertList(document, pane, &record, false, false, false)
            || !CpIsWithinKnot(document, first + list->offset + 1, kKnotList, &knot, true))
            return false;
        const int32_t growth = document->userLength - before;
        shifts.Add(list->offset, knot.limitCp - growth - first, growth);
    }
    return true;
}

// A paragraph of imported text and its layout.
struct ImportedParagraph
{
    int32_t offset;
    QTextBlockFormat format;
    int32_t listLevel;  // -1 outside a list
};

int32_t AlignmentOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return 3;
    if (alignment & Qt::AlignHCenter)
        return 1;
    if (alignment & Qt::AlignJustify)
        return 2;
    return 0;
}

// The alignment, indents and spacing a block states, over the paragraph's own.
void ApplyBlockFormat(const QTextBlockFormat &format, ParaProperties &properties)
{
    properties.horzAlign = AlignmentOf(format.alignment());
    properties.leftIndent = std::max(0, Emu(format.leftMargin()));
    properties.firstIndent = std::max(-properties.leftIndent, Emu(format.textIndent()));
    properties.rightIndent = std::max(0, Emu(format.rightMargin()));
    properties.spaceBefore = std::max(0, Emu(format.topMargin()));
    properties.spaceAfter = std::max(0, Emu(format.bottomMargin()));
}


// Imported text before it goes in.
struct ImportedText
{
    QString plain;
    std::vector<ImportedRun> runs;
    std::vector<ImportedParagraph> paragraphs;
    std::vector<ImportedLink> links;
    std::vector<ImportedPicture> pictures;
    std::vector<ImportedList> lists;
};

// The list level of a list paragraph, counted from the indent of the run's
// first list; a new run of list paragraphs starts a list record.
int32_t JoinList(LumaretDoc *document, ImportedText &imported, const QTextBlock &block, int32_t offset,
                 int32_t *baseIndent)
{
    const QTextList *list = block.textList();
    const bool opens = imported.paragraphs.empty() || imported.paragraphs.back().listLevel < 0;
    if (opens) {
        *baseIndent = list->format().indent();
        imported.lists.push_back(ImportedList{offset, offset, ListPropertiesFor(document)});
    }
    const int32_t level = std::clamp(list->format().indent() - *baseIndent, 0, kListLevels - 1);
    ListMarker &marker = imported.lists.back().properties.markers[level];
    if (marker.markerType == 0)
        marker = MarkerOf(list->format());
    return level;
}

void CollectBlock(LumaretDoc *document, const QTextBlock &block, const AttributedImportOptions &options,
                  ImportedText &imported, int32_t *baseIndent)
{
    QString &plain = imported.plain;
    std::vector<ImportedRun> &runs = imported.runs;
    std::vector<ImportedLink> &links = imported.links;
    const qsizetype blockStart = plain.size();
    const size_t blockRuns = runs.size();
    const size_t blockLinks = links.size();
    const int32_t level = block.textList() ? JoinList(document, imported, block, int32_t(blockStart), baseIndent) : -1;
    imported.paragraphs.push_back(ImportedParagraph{int32_t(blockStart), block.blockFormat(), level});
    qsizetype skip = level < 0 ? 0 : MarkerTextLength(block, imported.lists.back().properties.markers[level]);
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        const QTextFragment piece = fragment.fragment();
        QString pieceText = piece.text();
        if (skip > 0) {
            const qsizetype skipped = std::min(skip, pieceText.size());
            pieceText.remove(0, skipped);
            skip -= skipped;
        }
        if (piece.charFormat().isImageFormat()) {
            // Each picture holds its place with one character until it goes in.
            for (qsizetype i = pieceText.count(QChar::ObjectReplacementCharacter); i > 0; --i) {
                LumaretObject *image =
                    options.pictures ? PictureOf(piece.charFormat().toImageFormat(), options.pictureFolder) : nullptr;
                if (!image)
                    continue;
                imported.pictures.emplace_back(int32_t(plain.size()), image);
                plain += QChar::ObjectReplacementCharacter;
            }
            continue;
        }
        pieceText.remove(QChar::ObjectReplacementCharacter);
        runs.push_back(ImportedRun{int32_t(plain.size()), int32_t(pieceText.size()), piece.charFormat()});
        AddLink(links, int32_t(plain.size()), int32_t(pieceText.size()), piece.charFormat().anchorHref());
        plain += pieceText;
    }
    // The CR of a CR LF line end; the LF ended the block.
    if (plain.size() > blockStart && plain.back() == u'\r')
        plain.chop(1);
    // White space at a block's end is the HTML's layout, not text.
    while (plain.size() > blockStart && plain.back() == u' ')
        plain.chop(1);
    for (size_t i = blockRuns; i < runs.size(); ++i) {
        ImportedRun &run = runs[i];
        run.length = std::max(0, std::min(run.length, int32_t(plain.size()) - run.offset));
    }
    for (size_t i = blockLinks; i < links.size(); ++i)
        links[i].length = std::max(0, std::min(links[i].length, int32_t(plain.size()) - links[i].offset));
}

// Gives each imported stretch the character formatting it states.
bool ApplyRuns(const DocRange &range, Pane *pane, const std::vector<ImportedRun> &runs)
{
    for (const ImportedRun &run : runs) {
        DocRange target{range.lumaretDoc, range.firstCp + run.offset, range.firstCp + run.offset + run.length};
        if (target.limitCp > range.limitCp)
            break;
        if (run.length <= 0)
            continue;
        PropertyRecord record;
        FetchCharProps(range.lumaretDoc, target.firstCp, nullptr, &record);
        const CharProperties inserted = record.props.charProps;
        ApplyCharFormat(run.format, record.props.charProps);
        if (std::memcmp(&inserted, &record.props.charProps, sizeof inserted) == 0)
            continue;
        if (!ApplyPropsToRange(&target, pane, record))
            return false;
    }
    return true;
}

// Gives each imported paragraph its layout and, in a list, the style of its
// level, which has no tab stops of its own.
bool ApplyParagraphs(const DocRange &range, Pane *pane, const std::vector<ImportedParagraph> &paragraphs)
{
    LumaretDoc *document = range.lumaretDoc;
    for (const ImportedParagraph &paragraph : paragraphs) {
        DocRange target{document, range.firstCp + paragraph.offset, range.firstCp + paragraph.offset + 1};
        if (target.firstCp >= range.limitCp && paragraph.offset > 0)
            break;
        PropertyRecord record;
        FetchParaProps(document, pane, target.firstCp, nullptr, &record);
        const ParaProperties own = record.props.paraProps;
        ParaProperties &properties = record.props.paraProps;
        ApplyBlockFormat(paragraph.format, properties);
        if (paragraph.listLevel >= 0) {
            const uint32_t style = StyleIndexForStyleId(document, kFirstListStyleId + uint32_t(paragraph.listLevel), true);
            if (style == kNoIndex)
                return false;
            properties.styleIndex = uint16_t(style);
            properties.tabCount = 0;
        }
        if (std::memcmp(&own, &properties, sizeof own) == 0)
            continue;
        if (!ApplyPropsToRange(&target, pane, record))
            return false;
    }
    return true;
}

} // namespace

bool ImportBlocks(DocRange *range, Pane *pane, const std::vector<QTextBlock> &blocks,
                  const AttributedImportOptions &options, bool closed)
{
    LumaretDoc *document = range->lumaretDoc;
    ImportedText imported;
    int32_t baseIndent = 0;
    for (const QTextBlock &block : blocks) {
        if (!imported.paragraphs.empty()) {
            imported.plain += u'\n';
            if (imported.paragraphs.back().listLevel >= 0)
                imported.lists.back().limit = int32_t(imported.plain.size());
        }
        CollectBlock(document, block, options, imported, &baseIndent);
    }
    if (closed && !imported.paragraphs.empty())
        imported.plain += u'\n';
    // A list of the last paragraph takes the mark after the new text.
    if (!imported.paragraphs.empty() && imported.paragraphs.back().listLevel >= 0)
        imported.lists.back().limit = int32_t(imported.plain.size()) + (closed ? 0 : 1);
    imported.plain.replace(u'\r', u'\n');
    const int32_t first = range->firstCp;
    if (!ReplaceRangeWithString(range, pane, imported.plain))
        return false;
    if (!ApplyRuns(*range, pane, imported.runs) || !ApplyParagraphs(*range, pane, imported.paragraphs))
        return false;
    KnotShifts shifts(first);
    if (!InsertLists(document, pane, shifts, imported.lists, first))
        return false;
    // Links and pictures lie within the new text: what they add lengthens it.
    const int32_t before = document->userLength;
    if (!InsertPictures(document, pane, shifts, imported.pictures)
        || !InsertLinks(document, pane, shifts, imported.links, imported.plain))
        return false;
    range->limitCp = shifts.CpOf(int32_t(imported.plain.size())) + document->userLength - before;
    return true;
}
