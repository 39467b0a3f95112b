#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QMimeData;

// What the paste and drop handlers learn of a pasteboard before they read it,
// and links put on one. A pasteboard is the data of the clipboard or of a drag;
// none stands for the general pasteboard (the system clipboard). Its types are
// the names of platform/PasteboardTypes.h. Main thread only.

// The kind of a pasteboard's best content.
enum PasteboardCategory : int32_t {
    kPasteboardNothing = 0,
    kPasteboardFiles = 1,
    kPasteboardImage = 2,
    kPasteboardLink = 3,
    kPasteboardText = 4,
};

// The application's own text type (the engine's text) and link type (internal
// links), which classification honours; set at launch. Either may be empty.
void SetPasteboardExtraTypes(const QString &textType, const QString &linkType);

// An application delegate (BWKernel::appDelegate) that also derives from this
// class decides whether dropped or pasted files count as files.
class BWClipSupporter
{
public:
    virtual ~BWClipSupporter() = default;
    // Whether the application can read any of the files (local paths).
    virtual bool canReadAnyFile(const QStringList &fileNames) const = 0;
};

// Classifies the pasteboard's content by the first of the acceptable types, in
// their order of preference, that it offers; type (when given) receives the
// type to read, empty for nothing usable. A pasteboard offering an image beside
// plain text counts as text; a link with an image preview as an image.
PasteboardCategory PasteboardDataType(const QMimeData *pasteboard, const QStringList &acceptableTypes,
                                      QString *type = nullptr);

// The image types that can be read: JPEG, JPEG 2000, TIFF, GIF, PNG and BMP, then
// every other one the image reader knows; made on the first call.
const QStringList &PasteboardImageTypes();

// Whether the pasteboard holds a message dragged from a mail program: a link and
// the message flavour.
bool PasteboardContainsMailLink(const QMimeData *pasteboard);

// Replaces the pasteboard's contents by a link: its URL (as a URL object, a
// file link from the link text taken as a path), the link text as plain string
// and under the extra type when one is given, the display name beside the URL
// when it is not empty. A failure is logged as "Copy link failed".
void CopyLinkToPasteboard(QMimeData *pasteboard, const QString &link, const QString &displayName,
                          const QString &extraType = {});
