/*
 * Shared steps for turning notebook elements into XML archives and back. ReadArchive opens the
 * text with RecordDecoder, fills one OpenInfo and hands matching elements to a callback. That
 * OpenInfo carries the GUID map that TakeRecordId and MappedGuid consult, so one old id leads to
 * the same new GUID throughout a read. The decoder is a cursor shared by all the readers here:
 * each works from the event it stands on and moves it forward. WriteElementArchive goes the other
 * way.
 */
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

#include <algorithm>

uint64_t RecordTime(const BWXmlDecoder &decoder)
{
    // Clamped while still signed: -5 gives 0, where a bare cast would wrap to a huge unsigned
    // number.
    return uint64_t(std::max<int64_t>(decoder.longValue(), 0));
}

QString LeafText(const QString &text)
{
    // The literal is empty but not null, which is the difference the writer cares about.
    return text.isNull() ? QStringLiteral("") : text;
}

QString MappedGuid(OpenInfo &openInfo, const QString &id)
{
    if (!openInfo.guidMap)
        return id;
    const auto found = openInfo.guidMap->constFind(id);
    if (found != openInfo.guidMap->cend())
        return found.value();
    // Entered at once, so that a later reference to the same id finds this GUID instead of making
    // another.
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
    // A null at either step, notebook or controller, ends in false: the nested copy is then read.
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
    // The qualified call sets the flag without running an override such as NBSection::setDirty,
    // which would also stamp an edit.
    if (openInfo.guidMap)
        element->NBElement::setDirty(true);
    return true;
}

bool ForEachChild(BWXmlDecoder &decoder, const std::function<bool()> &read)
{
    // On an end event there are no children left, and advancing would run into what follows the
    // element.
    if (decoder.endTag())
        return true;
    const int64_t level = decoder.level();
    while (decoder.getNextTag()) {
        // Tested before read is called, so that an event outside the element never reaches the
        // callback.
        if (decoder.level() < level)
            return true;
        if (decoder.startTag() && !read())
            return false;
    }
    return false;
}

std::unique_ptr<BWXmlDecoder> RecordDecoder(const QString &record)
{
    // An element cut from a larger record has no XML declaration, so one is put in front of it.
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
    // The decoder still has to move past the element, or the caller's loop would meet the tags
    // inside it.
    SkipElement(decoder);
    return true;
}

bool ReconnectUndoChildren(NBContainerElement &element, BWXmlDecoder &decoder, OpenInfo &openInfo, const char *kind)
{
    NBNotebook *owner = NotebookOf(openInfo);
    // Without a notebook element there is nothing to connect to, and that counts as a failure too.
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
                 int32_t key, const std::function<bool(BWXmlDecoder &, OpenInfo &)> &read, GuidMap *pasteGuids)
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
    // Starts true, so an archive that parses but holds no element of the key still answers true.
    bool loaded = true;
    // RecordDecoder has already moved to the first element, so the body runs before the first
    // getNextTag. The continue below jumps to the loop condition and so still advances.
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
    // Also filled when read answered false; the caller has to look at the result before using the
    // map.
    if (pasteGuids && openInfo.guidMap)
        *pasteGuids = *openInfo.guidMap;
    return loaded;
}
