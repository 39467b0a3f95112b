/*
 * Keeps a web note's address and magnification, and moves them between the note and its record.
 * The address is refreshed for a moved file before it is handed out, saved or compared. A file
 * reference goes with the address, and it alone decides whether a data record is written.
 */
#include "Model/NBWebNote.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Model/NBPDFNote.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBScrambler.h"

NBWebNote::NBWebNote(const QString &guid) : NBNote(guid, kNoteTypeWeb) {}

void NBWebNote::setDefaults()
{
    NBNote::setDefaults();
    m_zoomValue = 1.0;
}

std::shared_ptr<NBElement> NBWebNote::copy() const
{
    // The copy carries the same GUID as the original.
    auto note = std::make_shared<NBWebNote>(guid());
    copyNoteInto(*note);
    note->m_address = m_address;
    note->m_zoomValue = m_zoomValue;
    return note;
}

QString NBWebNote::url()
{
    m_address.updateUrlForMovedFile(*this);
    return m_address.url();
}

void NBWebNote::setUrl(const QString &url)
{
    // Stored first, because assignFileRef isn't given the URL and has only the note's address to
    // work from.
    m_address.setUrlOnly(url);
    m_address.assignFileRef(*this, QString(), dynamic_cast<NBNotebook *>(notebook()), nullptr);
}

void NBWebNote::saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &)
{
    m_address.updateUrlForMovedFile(*this);
    const QString url = LeafText(m_address.url());
    encoder.addTag(QStringLiteral("link"), ScrambleEnabled() ? ScrambleString(url) : url);
    // Saved as a percentage and divided by 100 on loading: 1.5 is written as 150 and read back as
    // 1.5.
    encoder.addTag(QStringLiteral("zoom"), ZoomPercent(m_zoomValue));
}

bool NBWebNote::saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    // Only a file outside the notebook is named in a data record.
    const auto *file = dynamic_cast<const NBFileReference *>(fileRef().get());
    // Leaving the record out is no failure, hence true. A note without a file reference ends here
    // too, as the cast of null gives null.
    if (!file || file->domain() != kFileDomainOutside)
        return true;
    return NBNote::saveDataToXml(encoder, saveInfo);
}

void NBWebNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    switch (decoder.key()) {
    case kNBKeyLink:
        m_address.setUrlOnly(decoder.value());
        break;
    case kNBKeyZoom:
        m_zoomValue = decoder.integerValue() / 100.0;
        break;
    default:
        NBNote::loadSpecialFromXml(decoder, openInfo);
        break;
    }
}

bool NBWebNote::loadData(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    // The id has to be read while the decoder still stands on the element, before SkipElement
    // moves past it.
    m_address.assignFileRef(*this, decoder.stringAttributeForTag(u"id"), NotebookOf(openInfo),
                            openInfo.guidMap ? &*openInfo.guidMap : nullptr);
    SkipElement(decoder);
    return true;
}

bool NBWebNote::seriousConflictWith(NBNote &other, uint64_t lastSync)
{
    auto *theirs = dynamic_cast<NBWebNote *>(&other);
    // Both addresses are refreshed by url() first, so this can update either note. A note of
    // another kind goes straight to the common check.
    if (theirs && url() != theirs->url())
        return true;
    return NBNote::seriousConflictWith(other, lastSync);
}
