#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>

// Reads a Macintosh Word 3, 4 or 5 document (the whole file's bytes) into the
// body of an empty document, from the limit of its first knot on. Word 4-5
// documents come with their formatting, styles, tables, special characters
// and pictures; Word 3 documents, and Word 4-5 ones of nFib 24 or less, with
// their text only. Main thread only: one Word import runs at a time.
//
// On failure message may hold the reader's text for the user: the one for a
// file that is no Word 3-5 document, or the one for a damaged structure; it is
// left empty for any other failure. The document then keeps what was already
// stored; the pane's display options are restored whatever the outcome.
bool ReadWord5Document(LumaretDoc *document, const uint8_t *bytes, uint32_t length, QString *message);

inline const QString kWord5NotSupportedMessage =
    QStringLiteral("It is not a document from Mac Word 3 to 5. Earlier versions are not supported.");
inline const QString kWordWrongStructureMessage =
    QStringLiteral("It looks like a Word document, but its structure is wrong.");
