#pragma once

#include <QStringList>

#include <cstdint>

struct KnotInfo;
struct LumaretDoc;
class NBNotebook;
class NBPage;
class NBSection;
class QMimeData;
class QString;

// The application's own pasteboard types: archives of zidir, pages and
// sections, and an element's internal link; and the engine's picture type,
// which carries the GUID of a file reference holding a picture.
inline constexpr const char *kZidirPasteboardType = "hfquilo.clipboard.zidir3";
inline constexpr const char *kPagesPasteboardType = "hfquilo.clipboard.pages3";
inline constexpr const char *kSectionsPasteboardType = "hfquilo.clipboard.sections3";
inline constexpr const char *kLinkPasteboardType = "hfquilo.clipboard.link3";
inline constexpr const char *kPictureGuidPasteboardType = "lmb.pictureGuid";

// What a pasteboard's best content is, as the UI kit classifies it.
enum NBPasteClass : int32_t {
    kPasteNothing = 0,
    kPasteFiles = 1,
    kPastePicture = 2,
    kPasteLinkText = 3,
    kPasteText = 4,
};

// Makes zidir of what the pasteboard holds, classified so and to be read as
// type, at the drop destination (see NotebookForDrop): files are opened or
// made into notes, a picture becomes an image note, a link a link or web
// note, text a text note. The interface classifies the pasteboard
// (CreateNoteFromPasteboard, OtherSources/noteClipboard.h).
void CreateNoteFromPasteboardData(NBNotebook *notebook, const QMimeData &pasteboard, int32_t pasteClass,
                                  const QString &type, int32_t dropOption);

// The pasteboard's best content read by the engine into a clip document of
// its own, which lives as long as this; the engine's clipboard (its last
// copy) is set aside meanwhile and comes back after. Main thread only.
class ImportedClip
{
public:
    explicit ImportedClip(const QMimeData &pasteboard);
    ~ImportedClip();
    ImportedClip(const ImportedClip &) = delete;
    ImportedClip &operator=(const ImportedClip &) = delete;
    // Null when nothing could be read.
    LumaretDoc *document() const;

private:
    LumaretDoc *m_kept;
    bool m_imported = false;
};

// The address and the shown text of a link knot.
QString LinkAddress(const KnotInfo &link);
QString LinkText(const KnotInfo &link);

// Copying (NBNoteClipboard.cpp). The general pasteboard is the clipboard.

// Puts the archive of the zidir (GUIDs in their order, all of one notebook)
// on the pasteboard (none: the clipboard) under the zidir type alone, then
// the content of a single note in the standard flavours: a file's URL and
// path, a picture as TIFF with its file reference's GUID, a link's URL and
// name, a PDF's bytes, a text's or title's plain text. False when nothing
// could be put there; with warn the user is told.
bool CopyZidir(const QStringList &guids, QMimeData *pasteboard, bool warn);
// Put the page's or section's archive on the clipboard under its own type
// alone; a section locked by its password has none, and nothing changes.
void CopyPage(NBPage &page);
void CopySection(NBSection &section);
// Add the archived page at the end of the section of the current notebook's
// shown page, or the archived section to the current notebook, with new
// GUIDs, as one undo step; the new page (the section's first page) is shown.
// Nothing remains of a step when the archive cannot be read.
void PastePage(const QString &archive);
void PasteSection(const QString &archive);
