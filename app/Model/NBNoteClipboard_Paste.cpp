#include "Model/NBNoteClipboard.h"

#include "Model/NBFileRef.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBTextNote.h"

#include "BWImage.h"
#include "PasteboardTypes.h"
#include "bwImageFormat.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

namespace {

// The extension of picture bytes by their format; TIFF for the rest.
QString ExtensionForPicture(const QByteArray &bytes)
{
    return ExtensionForImageFormat(
        ImageFormatFromBuffer(reinterpret_cast<const uint8_t *>(bytes.constData()), uint64_t(bytes.size())));
}

void PastePicture(NBNotebook *notebook, const QMimeData &pasteboard, int32_t dropOption)
{
    NBNotebook *destination = NotebookForDrop(notebook, dropOption);
    if (!destination)
        return;
    NoteSourceInfo info;
    const QString named = platform::PasteboardString(pasteboard, QLatin1String(kPictureGuidPasteboardType));
    if (!named.isEmpty() && destination->elementForGuid(named, kElementFileRef)) {
        info.guid = named;
        DropNewNote(destination, kNoteTypeImage, dropOption, info);
        return;
    }
    // A flavour read as it is keeps its format; a screen of more device
    // pixels per point takes the picture at its size in points.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    QString flavour;
    if (ModelSettings().preferPDFImages())
        flavour = QLatin1String(platform::kPasteboardTypePdf);
    else if (scale == 1.0)
        flavour = QLatin1String(platform::kPasteboardTypeTiff);
    std::shared_ptr<BWImage> image;
    QString extension;
    if (!flavour.isEmpty() && pasteboard.hasFormat(flavour)) {
        const QByteArray bytes = pasteboard.data(flavour);
        image = BWImage::initWithData(bytes);
        extension = ExtensionForPicture(bytes);
    } else {
        image = BWImage::initWithPasteboard(pasteboard, scale);
    }
    if (!image)
        return;
    const std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithImage(image, *destination, QString());
    if (!fileRef)
        return;
    fileRef->setExtension(extension);
    fileRef->scheduleWorkOrder();
    info.guid = fileRef->guid();
    DropNewNote(destination, kNoteTypeImage, dropOption, info);
}

// A text that is one paragraph, holds ":" and makes a URL: a link.
bool IsLinkText(const QString &text)
{
    if (!text.contains(u':') || text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0x2029)))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

void PasteText(NBNotebook *notebook, const QString &text, int32_t dropOption)
{
    if (text.isEmpty())
        return;
    NBNotebook *destination = NotebookForDrop(notebook, dropOption);
    if (!destination)
        return;
    NoteSourceInfo info;
    const QString trimmed = text.trimmed();
    if (IsLinkText(trimmed)) {
        info.link = trimmed;
        info.text = trimmed;
        DropNewNote(destination, NoteTypeForLink(trimmed), dropOption, info);
        return;
    }
    const std::optional<QString> lumx = NBTextNote::lumxFromString(text);
    if (!lumx)
        return;
    info.lumx = *lumx;
    DropNewNote(destination, kNoteTypeText, dropOption, info);
}

} // namespace

void CreateNoteFromPasteboardData(NBNotebook *notebook, const QMimeData &pasteboard, int32_t pasteClass,
                                  const QString &type, int32_t dropOption)
{
    switch (pasteClass) {
    case kPasteFiles: {
        NBNotebook *destination = NotebookForDrop(notebook, dropOption);
        for (const QString &path : platform::PasteboardFileNames(pasteboard))
            OpenFileOrCreateNote(destination, path, dropOption);
        break;
    }
    case kPastePicture: PastePicture(notebook, pasteboard, dropOption); break;
    case kPasteLinkText: {
        const QString link = platform::PasteboardString(pasteboard, type).trimmed();
        const int32_t noteType = NoteTypeForLink(link);
        if (noteType == kNoteTypeLink || noteType == kNoteTypeWeb)
            PasteText(notebook, link, dropOption);
        break;
    }
    case kPasteText: {
        // The engine reads no rich text from the pasteboard yet: the plain
        // text of the pasteboard is taken.
        const QString plain = platform::PasteboardString(pasteboard, QLatin1String(platform::kPasteboardTypeString));
        PasteText(notebook, plain.isNull() ? pasteboard.text() : plain, dropOption);
        break;
    }
    default: break;
    }
}
