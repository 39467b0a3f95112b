#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class NBFileRef;
class NBNote;
class NBNotebook;
class NBPage;
class NBSection;

// The pieces of note making shared between its files.

// The file reference of a picture that is converted before it is kept
// (picture clippings, PICT, SVG): none when the file type is not one of
// those (the file itself is then copied in); a null reference when the
// picture cannot be converted, which makes no note.
std::optional<std::shared_ptr<NBFileRef>> ConvertedImageFileRef(NBNotebook &notebook, const QString &path,
                                                                int32_t fileType);
// Imports the PDF page by page as the preference pdfImportOption (1 to 3)
// says; the first note made, or null.
std::shared_ptr<NBNote> ImportPDFPages(NBNotebook &notebook, NBPage &page, const QString &path, int64_t undoID,
                                       QStringList *guids);
// The RTF texts of a Stickies database, in file order: each "{\rtf1" group
// whose braces close before the file's last 6 bytes, when it is ASCII; none
// in a file under 200 bytes.
QStringList StickiesRtfTexts(const QByteArray &data);
// Makes a text note of each sticky of the database, 144 points apart, the
// first where a new note goes; the first note, or null when none was made.
std::shared_ptr<NBNote> ImportStickies(NBNotebook &notebook, NBPage &page, const QString &path, int64_t undoID,
                                       QStringList *guids);
// Asks the notebook's window, a moment later, to check what it shows.
void EnsureNoteDomainSoon(NBNotebook &notebook);
// The notebook's next undo ID for NIL_UNDO_ID (and -2), stored as its current.
int64_t TakeUndoID(NBNotebook &notebook, int64_t undoID);
// A new page named so at the end of the section, as the undo step "Add
// Page" under the undo ID, with the new-page options; null when the section
// cannot make it.
std::shared_ptr<NBPage> AddPageForDrop(NBNotebook &notebook, NBSection &section, const QString &name, int64_t undoID);
