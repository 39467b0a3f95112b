#pragma once

#include <QStringList>

#include <cstdint>

class NBNotebook;
class QMimeData;

// The application's own pasteboard types: archives of zidir, pages and
// sections, and an element's internal link; and the engine's picture type,
// which carries the GUID of a file reference holding a picture.
inline constexpr const char *kZidirPasteboardType = "hfquilo.clipboard.zidir3";
inline constexpr const char *kPagesPasteboardType = "hfquilo.clipboard.pages3";
inline constexpr const char *kSectionsPasteboardType = "hfquilo.clipboard.sections3";
inline constexpr const char *kLinkPasteboardType = "hfquilo.clipboard.link3";
inline constexpr const char *kPictureGuidPasteboardType = "lmb.pictureGuid";

// Makes zidir of what the pasteboard holds at the drop destination (see
// NotebookForDrop): files are opened or made into notes, a picture becomes
// an image note, a link a link or web note, text a text note.
void CreateNoteFromPasteboard(NBNotebook *notebook, const QMimeData &pasteboard, int32_t dropOption);
