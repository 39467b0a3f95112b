/*
 * Remembers how a PDF note was last viewed and annotated, and reaches its document through the
 * file reference. Saving skips settings at their defaults, so loading relies on the fields holding
 * those defaults beforehand. The annotation time also steers merging: it can declare a conflict,
 * or switch on the archive override while the base class syncs.
 */
#include "Model/NBPDFNote.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBFileRef.h"
#include "Model/NBRecordSupport.h"

#include <cmath>
#include <variant>

// The size test comes before the cast because converting a double outside the range of int64_t is
// undefined. For example 1.259 gives 125.9, cut to 125, while infinity gives 100.
int64_t ZoomPercent(double zoom)
{
    const double percent = std::trunc(zoom * 100);
    return std::isfinite(percent) && std::abs(percent) < 1e15 ? int64_t(percent) : 100;
}

NBPDFNote::NBPDFNote(const QString &guid) : NBNote(guid, kNoteTypePDF) {}

void NBPDFNote::setDefaults()
{
    NBNote::setDefaults();
    m_annotationTime = 0;
    m_displayMode = 1;
    m_zoomValue = 1.0;
    m_scrollPosition = QPointF();
    m_autoScales = true;
    m_hideAnnotations = false;
    if (auto *file = dynamic_cast<NBFileRef *>(fileRef().get()))
        file->releaseCache();
}

std::shared_ptr<NBElement> NBPDFNote::copy() const
{
    auto note = std::make_shared<NBPDFNote>(guid());
    copyNoteInto(*note);
    note->m_annotationTime = m_annotationTime;
    note->m_displayMode = m_displayMode;
    note->m_zoomValue = m_zoomValue;
    note->m_scrollPosition = m_scrollPosition;
    note->m_autoScales = m_autoScales;
    note->m_hideAnnotations = m_hideAnnotations;
    return note;
}

std::shared_ptr<BWPDFDocument> NBPDFNote::pdfDocument()
{
    auto *file = dynamic_cast<NBFileRef *>(fileRef().get());
    return file ? file->pdfDocument() : nullptr;
}

std::shared_ptr<BWPDFDocument> NBPDFNote::cachedPDFDocument() const
{
    auto *file = dynamic_cast<NBFileRef *>(fileRef().get());
    // get_if yields null when the cache holds another kind of data. The returned pointer shares
    // ownership, so the document outlives a release of the cache.
    const auto *cached = file ? std::get_if<std::shared_ptr<BWPDFDocument>>(&file->cachedData()) : nullptr;
    return cached ? *cached : nullptr;
}

bool NBPDFNote::ensurePDFLoaded()
{
    return pdfDocument() != nullptr;
}

void NBPDFNote::saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &)
{
    if (m_annotationTime != 0)
        encoder.addTagWithLongNumber(QStringLiteral("annotation"), int64_t(m_annotationTime));
    if (m_displayMode != 1)
        encoder.addTag(QStringLiteral("display"), m_displayMode);
    if (m_zoomValue != 1.0)
        encoder.addTag(QStringLiteral("zoom"), ZoomPercent(m_zoomValue));
    if (!m_autoScales)
        encoder.addTag(QStringLiteral("autoScale"), 0);
    if (m_hideAnnotations)
        encoder.addTag(QStringLiteral("hide"), 1);
    // NaN differs from 0 and would pass the test below, so non-finite coordinates are zeroed
    // first, in the note itself.
    if (!std::isfinite(m_scrollPosition.x()))
        m_scrollPosition.setX(0);
    if (!std::isfinite(m_scrollPosition.y()))
        m_scrollPosition.setY(0);
    if (m_scrollPosition.x() != 0)
        encoder.addTag(QStringLiteral("scroll"), PointText(m_scrollPosition));
}

void NBPDFNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    switch (decoder.key()) {
    case kNBKeyAnnotation:
        m_annotationTime = RecordTime(decoder);
        break;
    case kNBKeyAutoScale:
        m_autoScales = decoder.integerValue() != 0;
        break;
    case kNBKeyDisplay:
        m_displayMode = decoder.integerValue();
        break;
    case kNBKeyHide:
        m_hideAnnotations = decoder.integerValue() != 0;
        break;
    case kNBKeyZoom:
        // Dividing by 100.0 keeps the fraction: a stored 125 becomes 1.25, where integer division
        // would give 1.
        m_zoomValue = decoder.integerValue() / 100.0;
        break;
    case kNBKeyScroll: {
        const QPointF position = PointFromText(decoder.value());
        // A position that does not read is none.
        m_scrollPosition = std::isfinite(position.x()) && std::isfinite(position.y()) ? position : QPointF();
        break;
    }
    default:
        NBNote::loadSpecialFromXml(decoder, openInfo);
        break;
    }
}

bool NBPDFNote::seriousConflictWith(NBNote &other, uint64_t lastSync)
{
    auto *theirs = dynamic_cast<NBPDFNote *>(&other);
    // Both times must be strictly later: with lastSync 100, times 120 and 130 conflict, while 120
    // and 100 leave the answer to the base class.
    if (theirs && annotationTime() > lastSync && theirs->annotationTime() > lastSync)
        return true;
    return NBNote::seriousConflictWith(other, lastSync);
}

bool NBPDFNote::sync(NBSyncRecord &mine, NBSyncRecord &other)
{
    const auto *theirs = dynamic_cast<const NBPDFNote *>(other.note ? other.note.get() : other.element.get());
    // The override is cleared after the base sync so that it does not outlast this merge. Equal
    // times, or a counterpart that is not a PDF note, leave it off.
    setArchiveOverride(theirs && theirs->annotationTime() > annotationTime());
    const bool synced = NBNote::sync(mine, other);
    setArchiveOverride(false);
    return synced;
}
