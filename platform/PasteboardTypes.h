#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace platform {

// The pasteboard's types on this system: the MIME types of the clipboard and of
// drags. Two kinds of content share one MIME type and are told apart here: a
// URI list that names only local files is the file-name type, one that names
// anything else offers the link type as well.

inline constexpr char kPasteboardTypeString[] = "text/plain";
// Further plain-text flavours some programs add beside the plain string.
inline constexpr char kPasteboardTypeUtf8Text[] = "text/plain;charset=utf-8";
inline constexpr char kPasteboardTypeUtf16Text[] = "text/plain;charset=utf-16";
inline constexpr char kPasteboardTypeHtml[] = "text/html";
inline constexpr char kPasteboardTypeRtf[] = "text/rtf";
// RTF with its pictures, as a serialized package; only this program writes it.
inline constexpr char kPasteboardTypeRtfd[] = "application/x-rtfd";
inline constexpr char kPasteboardTypeTiff[] = "image/tiff";
// Pictures go out as PNG beside their TIFF: what Linux programs paste.
inline constexpr char kPasteboardTypePng[] = "image/png";
inline constexpr char kPasteboardTypePdf[] = "application/pdf";
// Enhanced metafiles, under the desktop's type and its older alias.
inline constexpr char kPasteboardTypeEmf[] = "image/emf";
inline constexpr char kPasteboardTypeEmfAlias[] = "image/x-emf";
// A URI list of local files.
inline constexpr char kPasteboardTypeFileNames[] = "text/uri-list";
// A link: a URL with an optional title on its second line, or a URI list that
// names something other than local files.
inline constexpr char kPasteboardTypeUrl[] = "text/x-moz-url";
// The title of the link.
inline constexpr char kPasteboardTypeUrlName[] = "text/x-moz-url-desc";
// A message dragged from a mail program.
inline constexpr char kPasteboardTypeMailMessage[] = "text/x-moz-message";

// Whether the data offers the type, by the rules above for files and links.
bool PasteboardOffersType(const QMimeData &data, const QString &type);

// The text of the type: for the plain string the text, for a link its URL, for
// the link title the title (from the title type or the link's second line), for
// other types the bytes as UTF-8 (or UTF-16 when they start with a byte-order
// mark or hold a zero byte after each character, as some browsers write links).
// Null when the type is not offered.
QString PasteboardString(const QMimeData &data, const QString &type);

// The local paths of the file-name type, in order; empty when it is not offered.
QStringList PasteboardFileNames(const QMimeData &data);

// Writes a link: its URL as a URI list, and the URL with the title when there
// is one.
void PasteboardSetLink(QMimeData &data, const QString &url, const QString &title);

} // namespace platform
