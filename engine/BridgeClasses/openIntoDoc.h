#pragma once

#include "document/LumaretDoc.h"
#include "import/fileType.h"

#include <QString>

class QTextDocument;

// The one entry that opens a file of any importable kind into an engine
// document: it picks the reader for the file's code (GetFileType), runs it
// and reports the outcome. The document stays the caller's.
//
// On success the bookmark map is rebuilt, "lmb.openDone" is posted at once
// (user info "doc": the document's address) and "lmb.updateList" queued (the
// document as object). On failure "lmb.openFail" is queued with the user's
// text, "I couldn't read the file "<name>". <reason>", in "message". *code
// answers the code used: 13 where the file was read as plain text (codes 0,
// 2, 11 and unknown values, or rich text without characters).

// The most characters rich text may bring; a larger file is refused with
// kTooLargeMessage.
inline constexpr qsizetype kMaxAttributedCharacters = 2'097'152;
inline constexpr char kTooLargeMessage[] =
    "The file is too large, too complex, or contains images that were not converted properly. Please try "
    "simplifying or breaking up the file in the app that created it.";

bool OpenIntoLumaretDoc(LumaretDoc *document, const QString &path, FileTypeCode *code);

// Rich text (HTML, Markdown) read by Qt's rich-text reader and imported with
// its pictures and page; with no characters the file is read as plain text
// and *code becomes 13.
bool _ImportViaAttributedText(LumaretDoc *document, const QString &path, QString *message, FileTypeCode *code);

// A saved e-mail message (emailReader.h) into the document, its pictures
// after the text; plain text when the engine's plainEmail setting is on.
bool _OpenEmail(LumaretDoc *document, const QString &path);

// A text clipping: its richest text, from the property list of its data or
// else from its resource fork.
bool _OpenTextClipping(LumaretDoc *document, const QString &path, QString *message);

// Rich text imported at the document's first visible cp.
bool ImportRichTextAtStart(LumaretDoc *document, const QTextDocument &text, bool pictures,
                           const QString &pictureFolder = QString());
