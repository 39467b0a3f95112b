#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class BWImage;
class NBLumaretDocument;
class NBNote;
class NBPage;
class QTextDocument;
struct BorderSpec;

// One rich-text document built from a page's zidir in reading order, and the
// building blocks each kind of note puts its representation in with. "The
// end" of a document is just before its final paragraph mark.

// The page's zidir as one document (borders kept); null when no document can
// be made.
std::unique_ptr<NBLumaretDocument> CreateDocumentForPage(const std::shared_ptr<NBPage> &page, bool withBookmarks);
// The zidir, sorted here into reading order, as one document: with bookmarks
// the page's bookmark first, then for each note its bookmark, its
// representation (with its border as a paragraph border when asked) and one
// empty paragraph when it gave one. Null when no document can be made; a note
// that fails adds nothing but its bookmark.
std::unique_ptr<NBLumaretDocument> CreateDocumentForZidir(const std::shared_ptr<NBPage> &page,
                                                          std::vector<std::shared_ptr<NBNote>> &notes,
                                                          bool withBookmarks, bool preserveBorder);

// Imports the formatted text (its pictures too) at the end; the range it
// takes goes to first and end when given. An empty text adds nothing and
// succeeds.
bool AppendTextToDocument(NBLumaretDocument &document, const QTextDocument &text, int32_t *first = nullptr,
                          int32_t *end = nullptr);
// Puts the picture in a paragraph of its own at the end; no picture adds
// nothing and succeeds.
bool AppendImageToDocument(NBLumaretDocument &document, const BWImage *image, int32_t *first = nullptr,
                           int32_t *end = nullptr);
// Gives the paragraphs of [first, end) the note border as their paragraph
// border; a border of kind 0 changes nothing.
void AddBorderToText(const BorderSpec &border, NBLumaretDocument &document, int32_t first, int32_t end);
