#include "Model/NBNoteClipboard.h"

#include "Model/NBFileRef.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBTextNote.h"

#include "BWImage.h"
#include "bwImageFormat.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

namespace {

// What a pasteboard holds, in the order of the application's accepted types.
enum class PasteClass { kNone, kFiles, kPicture, kLinkText, kText };

PasteClass ClassOf(const QMimeData &pasteboard)
{
    const QList<QUrl> urls = pasteboard.urls();
    if (!urls.isEmpty() && urls.front().isLocalFile())
        return PasteClass::kFiles;
    if (!urls.isEmpty())
        return PasteClass::kLinkText;
    if (pasteboard.hasImage() || pasteboard.hasFormat(QLatin1String(kPictureGuidPasteboardType)) ||
        pasteboard.hasFormat(QStringLiteral("application/pdf")))
        return PasteClass::kPicture;
    if (pasteboard.hasText() || pasteboard.hasHtml())
        return PasteClass::kText;
    return PasteClass::kNone;
}

// The extension of picture bytes by their format; TIFF for the rest.
QString ExtensionForPicture(const QByteArray &bytes)
{
    switch (ImageFormatFromBuffer(reinterpret_cast<const uint8_t *>(bytes.constData()), uint64_t(bytes.size()))) {
    case kImageFormatHEIC: return QStringLiteral("heic");
    case kImageFormatJPEG: return QStringLiteral("jpg");
    case kImageFormatPDF: return QStringLiteral("pdf");
    case kImageFormatPNG: return QStringLiteral("png");
    case kImageFormatBMP: return QStringLiteral("bmp");
    case kImageFormatEMF: return QStringLiteral("emf");
    case kImageFormatGIF: return QStringLiteral("gif");
    case kImageFormatPICT: return QStringLiteral("pict");
    default: return QStringLiteral("tiff");
    }
}

void PastePicture(NBNotebook *notebook, const QMimeData &pasteboard, int32_t dropOption)
{
    NBNotebook *destination = NotebookForDrop(notebook, dropOption);
    if (!destination)
        return;
    NoteSourceInfo info;
    const QString named = QString::fromUtf8(pasteboard.data(QLatin1String(kPictureGuidPasteboardType)));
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
        flavour = QStringLiteral("application/pdf");
    else if (scale == 1.0)
        flavour = QStringLiteral("image/tiff");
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

void CreateNoteFromPasteboard(NBNotebook *notebook, const QMimeData &pasteboard, int32_t dropOption)
{
    switch (ClassOf(pasteboard)) {
    case PasteClass::kFiles: {
        NBNotebook *destination = NotebookForDrop(notebook, dropOption);
        for (const QUrl &url : pasteboard.urls()) {
            if (url.isLocalFile())
                OpenFileOrCreateNote(destination, url.toLocalFile(), dropOption);
        }
        break;
    }
    case PasteClass::kPicture: PastePicture(notebook, pasteboard, dropOption); break;
    case PasteClass::kLinkText: {
        const QString link = pasteboard.urls().front().toString();
        const int32_t type = NoteTypeForLink(link);
        if (type == kNoteTypeLink || type == kNoteTypeWeb)
            PasteText(notebook, link, dropOption);
        break;
    }
    case PasteClass::kText: PasteText(notebook, pasteboard.text(), dropOption); break;
    case PasteClass::kNone: break;
    }
}
