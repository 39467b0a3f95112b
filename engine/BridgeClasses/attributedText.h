#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <memory>

class QTextDocument;

// Formatted text as Qt's rich-text document, the form in which the clipboard
// exchanges HTML with other programs. Character formatting that HTML carries
// (font family and size, bold, italic, underline, strike-through, text
// colour) and paragraphs travel; knots travel as their visible text.

// The visible text of [first, limit) with its character formatting; null for
// an empty range.
std::unique_ptr<QTextDocument> ExportAttributedText(LumaretDoc *document, int32_t first, int32_t limit);

// What an import brings beside text: with pictures, the pictures of data:
// URLs and, for a file opened from disk, of the files in pictureFolder (its
// folder) and below it. Nothing is fetched from the network.
struct AttributedImportOptions
{
    bool pictures = false;
    QString pictureFolder;
};

// Replaces the range of a document no view shows (a clip document) by the rich
// text's paragraphs, each fragment with its character formatting (bold, italic,
// underline kind, strike-through, font, size, text and background colour,
// super- and subscript) over the formatting at the range's start, each
// paragraph with its alignment, indents and spacing, and each stretch that
// links to a URL as a link (adjacent fragments with one URL as one); CR LF and
// a lone CR end a paragraph, a line separator breaks a line. Runs of list
// paragraphs become lists with their levels and markers (a marker an item's
// text begins with goes); tables become tables of at most 25 columns, the last
// taking the cells beyond. The range ends after the new text. Answers success;
// a failed import leaves the text as it was.
bool ImportAttributedText(DocRange *range, const QTextDocument &text, const AttributedImportOptions &options = {});
