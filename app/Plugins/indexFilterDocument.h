#pragma once

#include <QByteArray>

struct NotebookMetadata;

// The document the search index reads for a notebook: UTF-8 HTML whose body
// is the notebook's text, with its authors in the "author" meta data (one
// name after another, separated by ", ") and the creator in "generator",
// HTML's name for the program that made a document (indexers read "creator"
// as one more name for the author).
QByteArray IndexDocumentHtml(const NotebookMetadata &metadata);
