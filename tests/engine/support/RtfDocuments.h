#pragma once

#include "document/LumaretDoc.h"

#include <QByteArray>
#include <QString>

#include <string>

// Reading RTF in the tests of the RTF reader.

// What a reading gave: the answer, the message and the user text after the
// initial chapter (kink characters included).
struct RtfReading
{
    bool ok = false;
    QString message;
    std::u16string text;
};

// Reads the bytes into the document, one unit a byte as the reader takes
// them, and answers what it gave.
RtfReading ReadRtfInto(LumaretDoc *document, const QByteArray &rtf);

// The body of the document: from the end of its initial chapter to its user length.
std::u16string BodyText(const LumaretDoc *document);

// The two messages of the reader.
QString MalformedMessage();
QString MemoryMessage();
