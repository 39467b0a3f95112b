#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <optional>

// Writing a document in the engine's own text format.

// The package form of the whole document: a folder (made without intermediate
// folders) holding "document.txt", "structure.xml", "format.xml" and, with
// pictures, "Images". False with the file system's error in error.
bool SaveToNativeFile(LumaretDoc *document, const QString &path, QString *error);

// The single-XML form: the whole document without a range, else the range
// from cp 0 (followed by one extra paragraph mark). None on failure.
std::optional<QString> ExtractV2Xml(LumaretDoc *document, const DocRange *range, QString *error);

// The text a text note stores: the range from cp 0 to the user's length.
std::optional<QString> LumxFromDoc(LumaretDoc *document, QString *error);

// Tidies the run lists before a save: neighbouring runs with one record become
// one, and paragraph runs that end no paragraph go.
void _SimplifyDocument(LumaretDoc *document);
