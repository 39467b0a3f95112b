#include "Model/NBPlaceholderNotes.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"

std::shared_ptr<NBElement> NBKeptNote::copy() const
{
    auto note = std::make_shared<NBKeptNote>(guid(), noteType());
    copyNoteInto(*note);
    note->m_kept = m_kept;
    note->m_keptData = m_keptData;
    return note;
}

void NBKeptNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &)
{
    const QString source = decoder.currentElementSource();
    if (!source.isEmpty())
        m_kept.append(source);
}

bool NBKeptNote::loadData(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    // The data is written back as it was read; its reference is taken only
    // so that the store knows the data is in use.
    takeDataFileRef(decoder, openInfo, false);
    loadSpecialFromXml(decoder, openInfo);
    m_keptData = true;
    return true;
}

void NBKeptNote::markUsedFileRefs()
{
    if (noteType() != kNoteTypeLink)
        NBNote::markUsedFileRefs();
}

void NBKeptNote::saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &)
{
    for (const QString &element : m_kept)
        encoder.addRawElement(element);
}

bool NBKeptNote::saveDataToXml(BWXmlEncoder &, SaveInfo &saveInfo)
{
    // The kept data names its reference by the GUID it was read with: a
    // whole-file save copies the reference's data under that same GUID, or
    // the new file would lose it.
    const std::shared_ptr<NBElement> &data = fileRef();
    if (data && saveInfo.guidMap && !saveInfo.archiveForm && !saveInfo.undoForm
        && !saveInfo.guidMap->contains(data->guid()))
        saveInfo.guidMap->insert(data->guid(), data->guid());
    return true;
}

NBOpaqueNote::NBOpaqueNote(const QString &guid, const QString &record)
    : NBNote(guid, 0), m_record(record)
{
}

std::shared_ptr<NBElement> NBOpaqueNote::copy() const
{
    auto note = std::make_shared<NBOpaqueNote>(guid(), m_record);
    copyNoteInto(*note);
    return note;
}

std::optional<QString> NBOpaqueNote::saveToXml(BWXmlEncoder &encoder, SaveInfo &)
{
    if (m_record.isEmpty())
        return guid();
    // A record of its own replaces the whole output, declaration included,
    // so that it is stored again exactly as it was.
    const bool ownRecord = encoder.isEmpty() && m_record.startsWith(QLatin1String("<?"));
    if (ownRecord) {
        encoder.xml().clear();
        encoder.addRawText(m_record);
    } else {
        encoder.addRawElement(m_record.trimmed());
    }
    return guid();
}
