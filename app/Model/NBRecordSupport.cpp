#include "Model/NBRecordSupport.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBArchiveRecord.h"
#include "NotificationCenter.h"
#include "Model/NBNotebook.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

QString Number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The length of the number at the start of the text: an optional sign,
// digits with an optional point (or a point and digits), an optional
// exponent; "nan" and "inf" too. 0 when none begins there.
qsizetype NumberLength(QStringView text)
{
    for (const QLatin1String word : {QLatin1String("nan"), QLatin1String("inf")})
        if (text.startsWith(word))
            return word.size();
    const auto digitsFrom = [&](qsizetype at) {
        while (at < text.size() && text[at].unicode() >= '0' && text[at].unicode() <= '9')
            ++at;
        return at;
    };
    qsizetype at = !text.isEmpty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    const qsizetype integerEnd = digitsFrom(at);
    const bool point = integerEnd < text.size() && text[integerEnd] == u'.';
    const qsizetype fractionEnd = point ? digitsFrom(integerEnd + 1) : integerEnd;
    // Digits before the point, or after it.
    if (integerEnd == at && fractionEnd == integerEnd + 1)
        return 0;
    if (integerEnd == at && !point)
        return 0;
    at = fractionEnd;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == u'-' || text[exponent] == u'+'))
            ++exponent;
        const qsizetype exponentEnd = digitsFrom(exponent);
        if (exponentEnd > exponent)
            at = exponentEnd;
    }
    return at;
}

// The first count numbers of the text; NaN for those missing. Records hold
// every note's frame as such a text, so it is read by hand rather than by a
// regular expression.
std::array<double, 4> Numbers(const QString &text, int count)
{
    std::array<double, 4> values;
    values.fill(std::numeric_limits<double>::quiet_NaN());
    int found = 0;
    for (qsizetype at = 0; at < text.size() && found < count;) {
        const qsizetype length = NumberLength(QStringView(text).mid(at));
        if (length == 0) {
            ++at;
            continue;
        }
        // Every character of a number is ASCII.
        char ascii[64];
        const qsizetype kept = std::min<qsizetype>(length, qsizetype(sizeof ascii));
        for (qsizetype index = 0; index < kept; ++index)
            ascii[index] = char(text[at + index].unicode());
        const char *first = ascii[0] == '+' ? ascii + 1 : ascii;
        double value = std::numeric_limits<double>::quiet_NaN();
        if (std::strncmp(ascii, "inf", 3) == 0)
            value = std::numeric_limits<double>::infinity();
        else if (std::strncmp(ascii, "nan", 3) != 0 && std::from_chars(first, ascii + kept, value).ec != std::errc())
            value = std::numeric_limits<double>::quiet_NaN();
        values[size_t(found++)] = value;
        at += length;
    }
    return values;
}

} // namespace

uint64_t RecordTime(const BWXmlDecoder &decoder)
{
    return uint64_t(std::max<int64_t>(decoder.longValue(), 0));
}

QString LeafText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString PointText(const QPointF &point)
{
    return QStringLiteral("{%1, %2}").arg(Number(point.x()), Number(point.y()));
}

QString SizeText(const QSizeF &size)
{
    return QStringLiteral("{%1, %2}").arg(Number(size.width()), Number(size.height()));
}

QString RectText(const QRectF &rect)
{
    return QStringLiteral("{%1, %2}").arg(PointText(rect.topLeft()), SizeText(rect.size()));
}

QPointF PointFromText(const QString &text)
{
    const auto values = Numbers(text, 2);
    return QPointF(values[0], values[1]);
}

QSizeF SizeFromText(const QString &text)
{
    const auto values = Numbers(text, 2);
    return QSizeF(values[0], values[1]);
}

QRectF RectFromText(const QString &text)
{
    const auto values = Numbers(text, 4);
    return QRectF(values[0], values[1], values[2], values[3]);
}

QString MappedGuid(OpenInfo &openInfo, const QString &id)
{
    if (!openInfo.guidMap)
        return id;
    const auto found = openInfo.guidMap->constFind(id);
    if (found != openInfo.guidMap->cend())
        return found.value();
    const QString fresh = guidString();
    openInfo.guidMap->insert(id, fresh);
    return fresh;
}

NBNotebook *NotebookOf(const OpenInfo &openInfo)
{
    return dynamic_cast<NBNotebook *>(openInfo.notebook);
}

bool ReadsOwnRecord(const OpenInfo &openInfo, const QString &guid)
{
    // The directory answers without reading the record, which is read once,
    // when its placeholder is loaded.
    const NBNotebook *notebook = openInfo.ownRecords ? NotebookOf(openInfo) : nullptr;
    const Q3FileController *controller = notebook ? notebook->fileController() : nullptr;
    return controller && !guid.isEmpty() && controller->isElementPresent(guid);
}

bool TakeRecordId(const std::shared_ptr<NBElement> &element, BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    const QString id = decoder.stringAttributeForTag(u"id");
    if (id.isEmpty())
        return false;
    const QString guid = MappedGuid(openInfo, id);
    if (NBNotebook *notebook = NotebookOf(openInfo))
        notebook->replaceGuid(element->guid(), guid, element);
    else
        element->setGuid(guid);
    if (openInfo.guidMap)
        element->NBElement::setDirty(true);
    return true;
}

bool ForEachChild(BWXmlDecoder &decoder, const std::function<bool()> &read)
{
    if (decoder.endTag())
        return true;
    const int64_t level = decoder.level();
    while (decoder.getNextTag()) {
        if (decoder.level() < level)
            return true;
        if (decoder.startTag() && !read())
            return false;
    }
    return false;
}

std::unique_ptr<BWXmlDecoder> RecordDecoder(const QString &record)
{
    std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(
        record.startsWith(QLatin1String("<?")) ? record
                                               : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + record);
    if (!decoder)
        return nullptr;
    decoder->setKeyDecoder(NotebookKeyTable());
    if (!decoder->getNextTag())
        return nullptr;
    return decoder;
}

std::optional<QString> WriteElementArchive(const std::shared_ptr<NBElement> &element, int32_t mode)
{
    NBNotebookRegistry *notebook = element->notebook();
    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, notebook, mode, true);
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("hfquilo.saveScroll"), dynamic_cast<NBNotebook *>(notebook));
    saveInfo.archiveForm = true;
    BWXmlEncoder encoder;
    if (!WriteArchiveRecord(encoder, saveInfo, {element}))
        return std::nullopt;
    return encoder.xml();
}

bool ReadCustomTags(BWXmlDecoder &decoder)
{
    if (TagRecords())
        return TagRecords()->readTags(decoder);
    SkipElement(decoder);
    return true;
}

bool ReconnectUndoChildren(NBContainerElement &element, BWXmlDecoder &decoder, OpenInfo &openInfo, const char *kind)
{
    NBNotebook *owner = NotebookOf(openInfo);
    if (owner && element.connectUnarchivedChilden(decoder, *owner, openInfo.archiveSource == kArchiveSourceUndo))
        return true;
    LogString(QStringLiteral("connectUnarchivedChilden: failed for %1 %2").arg(QLatin1String(kind), element.guid()));
    return false;
}

void SkipElement(BWXmlDecoder &decoder)
{
    if (!decoder.endTag())
        decoder.skipTag();
}

bool ReadArchive(const QString &archive, NBElement &receiver, NBNotebookRegistry *notebook, int32_t archiveSource,
                 int32_t key, const std::function<bool(BWXmlDecoder &, OpenInfo &)> &read)
{
    const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(archive);
    if (!decoder)
        return false;
    OpenInfo openInfo;
    openInfo.notebook = notebook ? notebook : receiver.notebook();
    if (!notebook) {
        openInfo.guidMap = GuidMap();
        openInfo.loadTime = CurrentElementTime();
    }
    openInfo.archiveSource = archiveSource;
    bool loaded = true;
    do {
        if (!decoder->startTag())
            continue;
        if (decoder->key() == key)
            loaded = read(*decoder, openInfo);
        else if (decoder->key() == kNBKeyImages)
            loaded = ProcessArchiveImages(*decoder, openInfo);
    } while (loaded && decoder->getNextTag());
    // An archive that stops parsing part way is damaged, whatever was read.
    if (loaded && !decoder->error().isEmpty()) {
        LogString(QStringLiteral("XML parse failure in archive: %1").arg(decoder->error()));
        return false;
    }
    return loaded;
}
