#pragma once

#include "document/LumaretDoc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class LumaretPasteboard;

// The engine's clipboard: what a copy writes and what an import reads. The
// global clip document g_clipboardDoc and the general pasteboard's change
// count g_clipboardCounter (host/engineState.h) go together: while the count
// holds, the pasteboard still offers the engine's own last copy, and a paste
// takes the clip document without reading the pasteboard again.

// The engine's own text, the single-XML form of its text format.
inline constexpr char kLumaretClipboardType[] = "lumaret.v2xml";
// The GUID of a single copied picture, as the host keeps its file.
inline constexpr char g_pictureGuidClipboardType[] = "lmb.pictureGuid";

// What a clip document holds (clipContents).
inline constexpr int32_t kClipNothing = 0;
inline constexpr int32_t kClipPicture = 2;
inline constexpr int32_t kClipText = 3;

// HTML above the size, or nested deeper than kMaxPastedHtmlDepth
// (bwHtmlNesting.h), is read as the plain text beside it, so that a hostile or
// runaway clipboard cannot stall a paste (images have the decoding limits of
// pictures read from files).
inline constexpr int64_t kMaxClipboardHtmlBytes = 4 * 1024 * 1024;

// Writes the clip document's flavours on the copy pasteboard (CopyPasteboard,
// host/pasteboard.h): for text the engine's own,
// HTML when the copyHtml preference is on, and plain text; for one picture a
// TIFF image of it at its scale and its GUID. Declares them (replacing what
// the pasteboard offers unless g_addPasteboardTypes is set) and publishes
// them. A failing flavour is logged and the others are still written.
void StoreClipFlavours(LumaretDoc *clip);

// Fills g_clipboardDoc from the pasteboard (null: the general pasteboard),
// unless it still holds the engine's own copy; sets its clipContents. Answers
// whether it now holds something to paste.
bool ImportClipboard(LumaretPasteboard *pasteboard);

// The pasteboard types a paste reads, in order of preference (g_clipboardTypes):
// file names, a link, the image types given, the engine's own text, RTFD,
// RTF, plain text in its flavours, HTML.
QStringList LumaretClipboardTypes(const QStringList &imageTypes);

// The HTML wrapped into a document: "<!DOCTYPE html>\n<html>\n", the data,
// "\n</html>\n".
QByteArray _CreateFixedHtml(const QByteArray &html);

// Whether the cp (which may lie outside the text) is in a knot of the type;
// the knot's range goes to knot.
bool CpInKnotOfType(LumaretDoc *document, int32_t cp, uint32_t knotType, DocRange *knot);

// Whether the range is exactly one picture.
bool IsSinglePicture(LumaretDoc *document, const DocRange &range);

// The body of a clip document: from the end of its leading knot to before its
// last paragraph mark.
DocRange ClipBody(LumaretDoc *clip);
