#pragma once

#include "document/LumaretDoc.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

class QTextDocument;

// Formatted text as Qt's rich-text document, the form in which the clipboard
// exchanges HTML with other programs and the text handed to the system.

// The rich text of [first, limit): characters with their font (its size
// times fontScale), colours and effects; paragraphs with their alignment,
// indents, spacing, line height and tab stops (none of these with plain);
// lists as text lists, one per level, with their markers; tables as text
// tables with their column widths, cell colours and paddings; links as
// anchors over their display text. An empty range gives an empty document.
// A failure inside is logged ("Export failed") and what was made so far is
// answered.
std::unique_ptr<QTextDocument> ExportAttributedText(LumaretDoc *document, int32_t first, int32_t limit,
                                                    bool plain = false, double fontScale = 1.0);

// The page that a reader of formatted files keeps beside the text: its
// background colour, margins and default tab interval, measures in points.
// What is absent leaves the document's own.
struct DocumentAttributes
{
    std::optional<QColor> background;
    std::optional<double> leftMargin;
    std::optional<double> topMargin;
    std::optional<double> rightMargin;
    std::optional<double> bottomMargin;
    std::optional<double> defaultTabInterval;
};

// What Qt's reader keeps of the page of an HTML file: the background colour of
// its body (its margins become those of paragraphs, and it states no tabs).
DocumentAttributes DocumentAttributesOf(const QTextDocument &text);

// What an import brings beside text: with pictures, the pictures of data:
// URLs and, for a file opened from disk, of the files in pictureFolder (its
// folder) and below it; nothing is fetched from the network. With document
// attributes, the page of a file opened from disk: a background fills the
// page (a clear one clears the document's).
struct AttributedImportOptions
{
    bool pictures = false;
    QString pictureFolder;
    DocumentAttributes attributes;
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
// taking the cells beyond, with their cells' colours and spacing; a table
// inside a cell gives that cell its paragraphs. The range ends after the new
// text, and the document takes the options' attributes. Answers success; a
// failed import leaves the document as it was.
bool ImportAttributedText(DocRange *range, const QTextDocument &text, const AttributedImportOptions &options = {});
