#pragma once

#include "document/LumaretDoc.h"

#include <QString>

class BWXmlDecoder;

// Reading the engine's own text format into a document made for the purpose.
// The reader replaces the document's knots, runs, styles, property records,
// pictures, text and document properties; after a failure the document is
// partly filled and the caller discards it. error (may be null) receives the
// message: "The document has been damaged." or the reason the system gave.

inline constexpr const char *kDocumentDamagedMessage = "The document has been damaged.";
inline constexpr const char *kLaterVersionMessage =
    "This file was created by a later version of Wenlow Scrivo. Please visit our website to "
    "upgrade the app.";

// Where a single-XML text comes from. A text that another program or a web page
// may have put on the pasteboard is not trusted with the files of this
// computer: a picture it names by path is not opened (which would also tell
// whether the file exists) and shows the caution image at once.
enum class LumxOrigin {
    kStored,      // a note's text, a document file
    kPasteboard,  // a "lumaret.v2xml" pasteboard item
};

// A package (extension "HFscrivo" or "HFscrivo_autosave") or a single XML file.
bool ReadNativeFile(LumaretDoc *document, const QString &path, QString *error);

// The single-XML text a text note stores or the pasteboard carries.
bool ImportLumx(LumaretDoc *document, const QString &text, LumxOrigin origin, QString *error);

// Reads the single-XML form from a decoder that holds the document key table.
bool ReadV2Xml(LumaretDoc *document, BWXmlDecoder &decoder, LumxOrigin origin, QString *error);
