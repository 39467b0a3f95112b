/*
 * Runs RTF bytes through the importer into a document and gathers its answer, its message and the
 * body text that results.
 */
#include "RtfDocuments.h"

#include "document/textFetch.h"
#include "knots/knot.h"
#include "rtf/rtfParseState.h"
#include "rtf/rtfReader.h"

RtfReading ReadRtfInto(LumaretDoc *document, const QByteArray &rtf)
{
    RtfReading reading;
    // Latin-1 turns each byte into the unit of the same value, so bytes above 0x7F reach the
    // reader unchanged.
    reading.ok = ImportRtf(document, QString::fromLatin1(rtf), 0, false, QString(), &reading.message);
    reading.text = BodyText(document);
    return reading;
}

std::u16string BodyText(const LumaretDoc *document)
{
    const QString text = RawTextString(document, KnotLimitCp(document, 0), document->userLength);
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

QString MalformedMessage()
{
    return QString::fromLatin1(kRtfMalformedMessage);
}

QString MemoryMessage()
{
    return QString::fromLatin1(kRtfMemoryMessage);
}
