#pragma once

#include "document/LumaretDoc.h"

#include <QByteArrayView>
#include <QString>

// Reads a Word 97-2003 document (the whole file, in memory) into the
// document's body: its main text with its fonts, styles, paragraph and
// character formatting, its tables, fields (results, links and check
// boxes), lists and pictures. Headers, footers, notes, comments
// and text boxes are not read. On failure the document keeps what was already
// inserted and the log holds "Word import failed - code"; a refusal the user
// should read (an encrypted file) goes to errorText.
bool ReadWord6Document(LumaretDoc *document, QByteArrayView file, QString *errorText);
