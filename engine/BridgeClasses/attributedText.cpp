#include "attributedText.h"

#include "bwCharacters.h"
#include "bwKolor.h"
#include "bwQtColor.h"
#include "document/textFetch.h"
#include "draw/drawPrimitives.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "import/imageServices.h"
#include "knots/picture.h"
#include "links/link.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

QTextCharFormat FormatOf(const CharProperties &properties, const FontNameList &fonts)
{
    QTextCharFormat format;
    if (properties.fontIndex < fonts->size())
        format.setFontFamilies({fonts->at(properties.fontIndex)});
    format.setFontPointSize(properties.quarto / 4.0);
    format.setFontWeight(properties.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(properties.italic != 0);
    format.setFontUnderline(properties.underline != 0);
    format.setFontStrikeOut(properties.strikeThrough != 0);
    const QColor colour = QColorFromKolor(properties.textKolor);
    if (colour.isValid() && colour != Qt::black)
        format.setForeground(colour);
    return format;
}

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

// A colour's Kolor; none for a clear one.
Kolor KolorOf(const QBrush &brush)
{
    const QColor colour = brush.color();
    return brush.style() == Qt::NoBrush || colour.alpha() == 0 ? kNoKolor : KolorFromColorCore(ColorFromQColor(colour));
}

constexpr int32_t kEmuPerPoint = 12700;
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
// before stay where they were; the range's limit follows the longer text.
bool InsertLinks(DocRange *range, Pane *pane, int32_t first, const std::vector<ImportedLink> &links, const QString &plain)
{
    LumaretDoc *document = range->lumaretDoc;
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        const int32_t before = document->userLength;
        SelectCpsCore(document, pane, first + link->offset, first + link->offset + link->length, false, false);
        if (!InsertLink(document, pane, link->url, plain.mid(link->offset, link->length), true))
            return false;
        range->limitCp += document->userLength - before;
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
bool InsertPictures(LumaretDoc *document, Pane *pane, int32_t first, const std::vector<ImportedPicture> &pictures)
{
    for (const ImportedPicture &picture : pictures) {
        const uint32_t index = StorePicture(document, picture.image, QString());
        if (index == kNoIndex)
            return false;
        SelectCpsCore(document, pane, first + picture.offset, first + picture.offset + 1, false, false);
        if (!InsertPictureWithIndex(document, pane, index, 0))
            return false;
    }
    return true;
}

// A paragraph of imported text and its layout.
struct ImportedParagraph
{
    int32_t offset;
    QTextBlockFormat format;
};

int32_t Emu(double points)
{
    return int32_t(float(points) * float(kEmuPerPoint));
}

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

} // namespace

std::unique_ptr<QTextDocument> ExportAttributedText(LumaretDoc *document, int32_t first, int32_t limit)
{
    if (!document || first >= limit)
        return nullptr;
    auto text = std::make_unique<QTextDocument>();
    QTextCursor cursor(text.get());
    const FontNameList fonts = FontNamesSnapshot();
    int32_t cp = first;
    while (cp < limit) {
        DocRange run;
        PropertyRecord record;
        FetchCharProps(document, cp, &run, &record);
        const int32_t runLimit = std::clamp(run.limitCp, cp + 1, limit);
        const QTextCharFormat format = FormatOf(record.props.charProps, fonts);
        QString piece;
        for (QChar unit : RawTextString(document, cp, runLimit)) {
            if (unit.unicode() < 2)
                continue;  // kinks: their knots show through their own text
            if (EndsParagraph(unit.unicode()) && unit.unicode() != kLineSeparator) {
                cursor.insertText(piece, format);
                piece.clear();
                cursor.insertBlock();
            } else {
                piece += unit.unicode() == kLineSeparator ? QChar(QChar::LineSeparator) : unit;
            }
        }
        cursor.insertText(piece, format);
        cp = runLimit;
    }
    return text;
}

bool ImportAttributedText(DocRange *range, const QTextDocument &text, const AttributedImportOptions &options)
{
    QString plain;
    std::vector<ImportedRun> runs;
    std::vector<ImportedParagraph> paragraphs;
    std::vector<ImportedLink> links;
    std::vector<ImportedPicture> pictures;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (block != text.begin())
            plain += u'\n';
        const qsizetype blockStart = plain.size();
        const size_t blockRuns = runs.size();
        const size_t blockLinks = links.size();
        paragraphs.push_back(ImportedParagraph{int32_t(blockStart), block.blockFormat()});
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            QString pieceText = piece.text();
            if (piece.charFormat().isImageFormat()) {
                // Each picture holds its place with one character until it goes in.
                for (qsizetype i = pieceText.count(QChar::ObjectReplacementCharacter); i > 0; --i) {
                    LumaretObject *image =
                        options.pictures ? PictureOf(piece.charFormat().toImageFormat(), options.pictureFolder) : nullptr;
                    if (!image)
                        continue;
                    pictures.emplace_back(int32_t(plain.size()), image);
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
    plain.replace(QChar(QChar::LineSeparator), QChar(kLineSeparator)).replace(u'\r', u'\n');
    const int32_t first = range->firstCp;
    Pane *pane = ViewlessPane(range->lumaretDoc);
    if (!pane || !ReplaceRangeWithString(range, pane, WithoutKinkCharacters(plain)))
        return false;
    for (const ImportedRun &run : runs) {
        DocRange target{range->lumaretDoc, first + run.offset, first + run.offset + run.length};
        if (target.limitCp > range->limitCp)
            break;
        if (run.length <= 0)
            continue;
        PropertyRecord record;
        FetchCharProps(range->lumaretDoc, target.firstCp, nullptr, &record);
        const CharProperties inserted = record.props.charProps;
        ApplyCharFormat(run.format, record.props.charProps);
        if (std::memcmp(&inserted, &record.props.charProps, sizeof inserted) == 0)
            continue;
        if (!ApplyPropsToRange(&target, pane, record))
            return false;
    }
    for (const ImportedParagraph &paragraph : paragraphs) {
        DocRange target{range->lumaretDoc, first + paragraph.offset, first + paragraph.offset + 1};
        if (target.firstCp >= range->limitCp && paragraph.offset > 0)
            break;
        PropertyRecord record;
        FetchParaProps(range->lumaretDoc, pane, target.firstCp, nullptr, &record);
        const ParaProperties own = record.props.paraProps;
        ApplyBlockFormat(paragraph.format, record.props.paraProps);
        if (std::memcmp(&own, &record.props.paraProps, sizeof own) == 0)
            continue;
        if (!ApplyPropsToRange(&target, pane, record))
            return false;
    }
    return InsertPictures(range->lumaretDoc, pane, first, pictures) && InsertLinks(range, pane, first, links, plain);
}
