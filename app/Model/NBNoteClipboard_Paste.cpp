/*
 * Turns the contents of a pasteboard into notes. CreateNoteFromPasteboardData chooses a route by
 * paste class: file names go one by one to OpenFileOrCreateNote, while pictures and text are read
 * here and end in DropNewNote. A picture is first stored as a file reference of the destination
 * notebook, and the note is then made from its GUID. Text is imported into an engine document,
 * which becomes a link or web note or is written out as the engine text of a text note. That
 * document lives in the global g_clipboardDoc, which ImportedClip borrows and gives back, so its
 * pointer must not be kept beyond the ImportedClip.
 */
#include "Model/NBNoteClipboard.h"

#include "Model/NBDateText.h"
#include "Model/NBFileRef.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBTextNote.h"

#include "BWImage.h"
#include "LBClipboard.h"
#include "LBPasteboard.h"
#include "PasteboardTypes.h"
#include "bwImageFormat.h"
#include "bwLog.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/replaceRangeCore.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "links/link.h"
#include "lumx/lumxPictureFiles.h"
#include "lumx/lumxWriter.h"
#include "panes/paneRecords.h"

#include <QFileInfo>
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
    // The GUID has to name a file reference of the destination itself. A picture copied in another
    // notebook fails this test and is read from the pasteboard's picture data below.
    if (!named.isEmpty() && destination->elementForGuid(named, kElementFileRef)) {
        info.guid = named;
        DropNewNote(destination, kNoteTypeImage, dropOption, info);
        return;
    }
    // A flavour read as it is keeps its format; a screen of more device
    // pixels per point takes the picture at its size in points.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the scale counts as 1.0, which leads to the TIFF flavour unless PDF is
    // preferred.
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    QString flavour;
    // PDF wins at every scale. With a scale of 2 and no such preference the flavour stays empty,
    // and the picture is read by initWithPasteboard at that scale.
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
    // The reference must belong to the notebook that will hold the note, since
    // MakeNoteFromDataOrFile looks the GUID up there.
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
    // The cheap tests come first: a host and path without a scheme has no colon and is turned down
    // here. 0x2029 is the Unicode paragraph separator.
    if (!text.contains(u':') || text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0x2029)))
        return false;
    // Strict mode refuses malformed text that QUrl's tolerant mode would repair into a URL.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

// NoteTypeForLink decides between a link and a web note. The text matters for a link note alone;
// FinishNote gives a web note just its URL.
void DropLink(NBNotebook &destination, const QString &link, const QString &text, int32_t dropOption)
{
    NoteSourceInfo info;
    info.link = link;
    info.text = text;
    DropNewNote(&destination, NoteTypeForLink(link), dropOption, info);
}

// Pictures of the clip that the notebook does not hold get file references
// of their own, named by new GUIDs, so that the note's text finds them.
void StorePictures(LumaretDoc *clip, NBNotebook &notebook)
{
    const TableOf<PictureEntry, BWArray> pictures = clip->pictureInfos;
    for (uint64_t i = 0; i < pictures->count(); ++i) {
        PictureEntry *entry = pictures.entryAt(i);
        const LumaretImage *image = ObjectImage(entry->image);
        // An entry that has been through this loop is named GUID, dot, extension, so taking off
        // the extension gives back a GUID to look up.
        const QString named = QFileInfo(ObjectText(entry->name)).completeBaseName();
        if (!image || (!named.isEmpty() && notebook.elementForGuid(named, kElementFileRef)))
            continue;
        const QString guid = NewGuidString();
        const QString path = ObjectText(entry->path);
        std::shared_ptr<NBFileRef> fileRef;
        // A picture whose file is still on disk is taken from that file; otherwise the image in
        // the clip supplies the bytes.
        if (QFileInfo(path).isAbsolute() && QFileInfo::exists(path)) {
            fileRef = NBFileRef::fileRefWithPath(path, notebook, guid, QString());
            if (fileRef) {
                fileRef->setImageFormat(ImageFormatFromExtension(QFileInfo(path).suffix()));
                fileRef->scheduleWorkOrder();
            }
        } else {
            QString type = image->type();
            QByteArray bytes = image->data();
            // The image's own bytes are preferred, as they keep its format. Only an image without
            // any is encoded, and EncodedImageData then sets the type to match.
            if (bytes.isEmpty())
                bytes = EncodedImageData(*image, &type);
            fileRef = NBFileRef::fileRefWithData(bytes, notebook, guid, type);
        }
        // An entry whose reference can't be made keeps its old name, and the remaining pictures
        // are still handled.
        if (!fileRef)
            continue;
        const QString extension = fileRef->extension().isEmpty() ? QStringLiteral("tiff") : fileRef->extension();
        // The entry owns its name object, so the old one is released before the new one takes its
        // place.
        ReleaseObject(entry->name);
        entry->name = NewTextObject(guid + u'.' + extension);
    }
}

// Makes the note of an imported clip: a link alone, or one paragraph that
// reads as a URL, becomes a link or web note; anything else a text note.
void MakeNoteOfClip(LumaretDoc *clip, NBNotebook &destination, int32_t dropOption)
{
    // This comes before the plain text test because a link knot carries an address and a display
    // text that may differ; for a bare URL both are the same string.
    if (KnotInfo link; DocContainsOnlyLink(clip, &link)) {
        DropLink(destination, LinkAddress(link), LinkText(link), dropOption);
        return;
    }
    const DocRange body = ClipBody(clip);
    const QString plain = RawTextString(clip, body.firstCp, body.limitCp).trimmed();
    // A knot's kink characters are the only ones below 2.
    if (body.limitCp > body.firstCp && CharacterAtCp(clip, body.firstCp) >= 2 && IsLinkText(plain)) {
        DropLink(destination, plain, plain, dropOption);
        return;
    }
    // The pictures need their new names before the document is cloned and written out below, or
    // the note's text would not refer to the stored files.
    StorePictures(clip, destination);
    // Dated text starts with a line of the date, in a copy: the clip stays
    // as it was on the pasteboard.
    LumaretDocPtr dated;
    if (const std::optional<QString> date = ModelSettings().newTextDate() ? CurrentDateText() : std::nullopt) {
        dated = CloneDocument(clip);
        DocRange start = dated ? ClipBody(dated.get()) : DocRange{};
        // Collapsing the range to its start makes the replacement an insertion: nothing of the
        // body is lost.
        start.limitCp = start.firstCp;
        // If cloning or inserting fails, the note is made from the undated clip. The clone is held
        // outside this block because clip points into it until LumxFromDoc has run.
        if (dated && ReplaceRangeWithString(&start, ViewlessPane(dated.get()), *date + u'\n'))
            clip = dated.get();
    }
    QString error;
    const std::optional<QString> lumx = LumxFromDoc(clip, &error);
    if (!lumx) {
        LogString(QStringLiteral("Can't make a note of pasted text: %1").arg(error));
        return;
    }
    NoteSourceInfo info;
    info.lumx = *lumx;
    DropNewNote(&destination, kNoteTypeText, dropOption, info);
}

void PasteText(NBNotebook *notebook, const QMimeData &pasteboard, int32_t dropOption)
{
    NBNotebook *destination = NotebookForDrop(notebook, dropOption);
    if (!destination)
        return;
    // The clip has to stay in scope until the note is made, as its destructor frees the document.
    const ImportedClip clip(pasteboard);
    if (LumaretDoc *document = clip.document())
        MakeNoteOfClip(document, *destination, dropOption);
}

} // namespace

ImportedClip::ImportedClip(const QMimeData &pasteboard) : m_kept(g_clipboardDoc)
{
    // Cleared so that the destructor frees only what the import left here. Otherwise a failed
    // import could lead it to destroy the kept document and then restore a dangling pointer.
    g_clipboardDoc = nullptr;
    // Read only: nothing is published to the data.
    LBPasteboard source(const_cast<QMimeData *>(&pasteboard));
    m_imported = ImportClipboard(&source);
}

// Frees the imported document before putting the kept one back; the other order would destroy the
// kept one. Nested clips unwind correctly because each restores what it found.
ImportedClip::~ImportedClip()
{
    DestroyDocument(g_clipboardDoc);
    g_clipboardDoc = m_kept;
}

// Null when the import failed. The document is lent, not handed over: callers must not destroy it.
LumaretDoc *ImportedClip::document() const
{
    return m_imported ? g_clipboardDoc : nullptr;
}

// A link has three kinks, with the address between the first two and the text between the last
// two. With kinks at 10, 15 and 20 the address is 11 up to but not including 15, and the text 16
// up to 20.
QString LinkAddress(const KnotInfo &link)
{
    return RawTextString(link.document, link.kinkCps[0] + 1, link.kinkCps[1]);
}

QString LinkText(const KnotInfo &link)
{
    return RawTextString(link.document, link.kinkCps[1] + 1, link.kinkCps[2]);
}

// The type names the pasteboard flavour and is read for kPasteLinkText alone.
void CreateNoteFromPasteboardData(NBNotebook *notebook, const QMimeData &pasteboard, int32_t pasteClass,
                                  const QString &type, int32_t dropOption)
{
    switch (pasteClass) {
    case kPasteFiles: {
        // A null destination is still passed on: notebooks and archives among the files need none,
        // and OpenFileOrCreateNote checks again before it makes a note.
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
            PasteText(notebook, pasteboard, dropOption);
        break;
    }
    case kPasteText: PasteText(notebook, pasteboard, dropOption); break;
    default: break;
    }
}
