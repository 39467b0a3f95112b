#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>

// Reading RTF into a document: the one RTF reader of the system, for pasted
// RTF, opened RTF files and text stored as RTF.
//
// The RTF's text replaces the document's user text. RTF that cannot be
// interpreted is read a second time for its text and paragraphs alone, into
// the same document, unless the document is a clip document; whatever a failed
// pass inserted stays. The input's units are its bytes (RTF is 7-bit text;
// other characters come as hexadecimal and Unicode escapes).
//
// textWidth is the width of the text in EMU (0: 6.5 inches); paste says the
// RTF comes from the pasteboard; rtfdFolder is the folder of an RTFD
// package's attachments (empty: none). error (may be null) receives the
// message of the last pass, empty when there is none. Main thread only; the
// document's display is updated once, at the end.
bool ImportRtf(LumaretDoc *document, const QString &rtf, int32_t textWidth, bool paste, const QString &rtfdFolder,
               QString *error);
