#include "Model/NBArchiveRecord.h"

#include "BWKernel.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Model/NBElement.h"
#include "bwBase64.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwStrings.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>

namespace {

QString ListElementForMode(int32_t mode)
{
    switch (mode) {
    case kSaveModeSectionArchive:
        return QStringLiteral("sections");
    case kSaveModePageArchive:
        return QStringLiteral("pages");
    default:
        return QStringLiteral("zidir");
    }
}

// True when the bytes begin as a picture that Qt reads, of a size it would
// load. Only the header is read: decoding every picture of a pasted page whole
// takes minutes for a page of large ones.
bool IsLoadablePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return false;
    if (!reader.supportsOption(QImageIOHandler::Size))
        return true;
    const QSize size = reader.size();
    if (size.isEmpty())
        return false;
    // The limit loading would refuse the picture at, in 32-bit pixels.
    const int64_t limitBytes = int64_t(QImageReader::allocationLimit()) << 20;
    return limitBytes == 0 || int64_t(size.width()) * size.height() * 4 <= limitBytes;
}

// The picture's bytes when they are Base64 of a loadable picture; none otherwise.
std::optional<QByteArray> PictureBytes(const QString &text)
{
    if (!IsBase64Text(text))
        return std::nullopt;
    std::optional<QByteArray> bytes = NewDataFromBase64String(text);
    if (!bytes || !IsLoadablePicture(*bytes))
        return std::nullopt;
    return bytes;
}

// Reads one "image" element; false when it has to be reported.
bool ProcessImage(const BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    NBNotebookRegistry &notebook = *openInfo.notebook;
    const QString id = decoder.stringAttributeForTag(u"id");
    const QString file = decoder.stringAttributeForTag(u"file");
    if (id.isEmpty() || file.isEmpty()) {
        LogString("Missing image attribute");
        return false;
    }
    // The archive names a picture by its file's name alone: a name with a
    // folder in it was not written by us.
    if (file.contains(u'/') || file.contains(u'\\')) {
        LogString(QStringLiteral("Image name with a folder: %1").arg(file));
        return false;
    }
    if (notebook.elementForGuid(id, kElementFileRef))
        return true;
    QString guid = id;
    if (openInfo.guidMap) {
        auto mapped = openInfo.guidMap->find(id);
        if (mapped == openInfo.guidMap->end())
            mapped = openInfo.guidMap->insert(id, guidString());
        guid = mapped.value();
    }
    // A template applied before brought this picture already: use its file
    // reference rather than storing the picture again.
    GuidMap &templateMap = notebook.templateMap();
    const auto applied = templateMap.constFind(id);
    if (applied != templateMap.cend() && notebook.elementForGuid(applied.value(), kElementFileRef)) {
        if (openInfo.guidMap)
            openInfo.guidMap->insert(id, applied.value());
        return true;
    }
    if (guid != id)
        templateMap.insert(id, guid);
    if (notebook.elementForGuid(guid, kElementFileRef))
        return true;
    const std::optional<QByteArray> bytes = PictureBytes(decoder.value());
    return bytes && notebook.addImageFileRef(guid, *bytes, pathExtension(file));
}

} // namespace

bool WriteArchiveRecord(BWXmlEncoder &encoder, SaveInfo &saveInfo,
                        const std::vector<std::shared_ptr<NBElement>> &elements)
{
    encoder.addAttribute(QStringLiteral("version"), g_appVersionString);
    encoder.openTag(QStringLiteral("archive"));
    encoder.saveInsertionPoint();
    const QString list = ListElementForMode(saveInfo.mode);
    encoder.openTag(list);
    bool success = true;
    for (const std::shared_ptr<NBElement> &element : elements)
        success = element->saveToXml(encoder, saveInfo).has_value() && success;
    encoder.closeTag(list);
    ArchiveEmbeddedImages(encoder, saveInfo);
    encoder.closeTag(QStringLiteral("archive"));
    return success;
}

bool ProcessArchiveImages(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    BW_ASSERT(openInfo.notebook, "No notebook to read images into", return false);
    if (decoder.endTag())
        return true;  // "<images/>"
    // The list ends when the level drops below the one of its children.
    bool success = true;
    const int64_t level = decoder.level();
    while (decoder.getNextTag() && decoder.level() >= level) {
        if (decoder.startTag() && decoder.xmlTag() == QLatin1String("image"))
            success = ProcessImage(decoder, openInfo) && success;
    }
    return success;
}
