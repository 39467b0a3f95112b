/*
 * Puts notes, pages and sections on the clipboard as archives and pastes page and section archives
 * back into the current notebook. Copying notes writes the archive first, then fills either the
 * caller's pasteboard or new data for the clipboard, adding flavours other programs can read: the
 * content of a single note, or one combined document for several. Pages and sections share a
 * template that puts down the archive alone. Pasting opens an undo step before it reads the
 * archive, takes that step back when nothing could be read, and otherwise registers the GUIDs of
 * what was added.
 */
#include "Model/NBNoteClipboard.h"

#include "BWAlertService.h"
#include "BWImage.h"
#include "BWXmlEncoder.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/drawingRenderer.h"
#include "Core/fileSupport.h"
#include "Core/pageDocument.h"
#include "Model/NBArchiveRecord.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileRef.h"
#include "LBPaneEditor.h"
#include "LBPasteboard.h"
#include "Model/NBLinkNote.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "PasteboardTypes.h"
#include "bwImageSaving.h"
#include "bwLog.h"
#include "bwStrings.h"
#include "document/LumaretDoc.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// The system clipboard; none in a program without a graphical interface.
QClipboard *GeneralClipboard()
{
    // The cast gives null both for a plain core application and when there is no application
    // object, so the clipboard is asked for only where Qt can provide one.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

NBNotebook *CurrentNotebook()
{
    NBNotebookManager *manager = NBNotebookManager::current();
    // Null when there is no manager, so callers must test the result before they use it.
    return manager ? manager->shell().currentNotebook() : nullptr;
}

// The URL a link note's text makes: a text beginning "file:/" is taken as a
// path, any other as a URL.
QUrl UrlOfLinkText(const QString &text)
{
    return text.startsWith(QLatin1String("file:/")) ? QUrl::fromLocalFile(text) : QUrl(text);
}

// A picture as TIFF and as PNG.
void AddPictureFlavours(const BWImage &image, QMimeData &data)
{
    data.setData(QLatin1String(platform::kPasteboardTypeTiff), TiffFromImage(image));
    ImageSaveInfo png;
    png.format = kImageFormatPNG;
    png.quality = 1.0;
    // The PNG is added only when encoding succeeds; the TIFF set above stays either way.
    if (SaveImageCore(&image, png, 0, 0))
        data.setData(QLatin1String(platform::kPasteboardTypePng), png.data);
}

// The flavours of one note's content beside the archive.
void AddNoteFlavours(NBNote &note, QMimeData &data)
{
    // Null when the note has no file reference or one of another class; the branches that need the
    // reference test it first.
    auto *fileRef = dynamic_cast<NBFileRef *>(note.fileRef().get());
    switch (note.noteType()) {
    case kNoteTypeFile:
        if (fileRef && !fileRef->path().isEmpty()) {
            const QUrl url = QUrl::fromLocalFile(fileRef->path());
            data.setUrls({url});
            data.setText(url.toString());
        }
        break;
    case kNoteTypeDrawing: {
        auto &drawing = static_cast<NBDrawingNote &>(note);
        if (drawing.ensureDrawingLoaded()) {
            if (const std::unique_ptr<BWImage> picture = ImageOfDrawing(drawing))
                AddPictureFlavours(*picture, data);
        }
        break;
    }
    case kNoteTypeImage:
        if (fileRef) {
            if (const std::shared_ptr<BWImage> image = fileRef->image())
                AddPictureFlavours(*image, data);
            // The GUID goes along even when the picture itself could not be had, because it
            // depends only on the reference.
            data.setData(QLatin1String(kPictureGuidPasteboardType), fileRef->guid().toUtf8());
        }
        break;
    case kNoteTypeLink: {
        auto &link = static_cast<NBLinkNote &>(note);
        const QUrl url = UrlOfLinkText(link.url());
        platform::PasteboardSetLink(data, url.toString(), link.displayText());
        data.setText(url.toString());
        break;
    }
    case kNoteTypePDF:
        if (fileRef) {
            if (const std::optional<QByteArray> bytes = fileRef->copyFileContents(nullptr))
                data.setData(QLatin1String(platform::kPasteboardTypePdf), *bytes);
        }
        break;
    case kNoteTypeText:
        // The engine's rich flavours come with the text view; the plain text
        // is given here.
        data.setText(static_cast<NBTextNote &>(note).plainTextString());
        break;
    // A title's text is the name of its page, so a title without a parent adds nothing.
    case kNoteTypeTitle:
        if (const std::shared_ptr<NBElement> page = note.parent())
            data.setText(static_cast<NBPage &>(*page).name());
        break;
    default: break;
    }
}

// Several text zidir copied together give other programs their texts as one
// document in reading order, in the engine's flavours.
void AddDocumentFlavours(const std::vector<std::shared_ptr<NBElement>> &zidir, QMimeData &data)
{
    std::vector<std::shared_ptr<NBNote>> notes;
    size_t texts = 0;
    for (const std::shared_ptr<NBElement> &element : zidir)
        if (auto note = std::dynamic_pointer_cast<NBNote>(element)) {
            // Only text notes are counted, but every note is kept for the document: two texts and
            // a picture count 2 and pass three notes on, while one text and three pictures count 1
            // and add nothing.
            texts += note->noteType() == kNoteTypeText ? 1 : 0;
            notes.push_back(std::move(note));
        }
    if (texts < 2)
        return;
    // At least two texts were counted, so the list is not empty here. The first note's parent
    // stands for the page of all of them.
    const auto page = std::dynamic_pointer_cast<NBPage>(notes.front()->parent());
    const std::unique_ptr<NBLumaretDocument> document = CreateDocumentForZidir(page, notes, false, false);
    LumaretDoc *doc = document ? document->lumaretDoc() : nullptr;
    Pane *pane = doc ? CurrentPane(doc) : nullptr;
    if (!pane)
        return;
    SelectCpsCore(doc, pane, KnotLimitCp(doc, 0), doc->userLength - 1, false, false);
    LBPasteboard pasteboard(&data);
    LBPaneEditor(*document, pane).copyToPasteboard(&pasteboard);
}

// Puts the data on the clipboard, or answers it is the given pasteboard.
QMimeData *Destination(QMimeData *pasteboard, std::unique_ptr<QMimeData> &made)
{
    // Clearing keeps flavours of an earlier copy from lying beside the new ones. On this path made
    // stays null, which is how the caller knows that the clipboard is not to be set.
    if (pasteboard) {
        pasteboard->clear();
        return pasteboard;
    }
    made = std::make_unique<QMimeData>();
    return made.get();
}

// Puts the page's or section's archive on the clipboard under the type
// alone; an element without an archive leaves the clipboard as it was.
template <typename Element>
void CopyArchive(Element &element, const char *type, const char *failure)
{
    // Exceptions end here as a log entry, so whoever asked for the copy gets no sign of the
    // failure.
    try {
        const std::optional<QString> archive = element.archive();
        if (!archive)
            return;
        auto data = std::make_unique<QMimeData>();
        data->setData(QLatin1String(type), archive->toUtf8());
        // The clipboard takes ownership of the data, hence the release; without a clipboard the
        // pointer still owns the data and frees it.
        if (QClipboard *clipboard = GeneralClipboard())
            clipboard->setMimeData(data.release());
    } catch (...) {
        LogException(std::current_exception(), QLatin1String(failure));
    }
}

// Registers the GUIDs of a pasted page and its zidir for undo.
void RegisterPastedPage(NBNotebook &notebook, const NBPage &page)
{
    // The page and its notes are registered one by one, since each has a GUID of its own.
    notebook.registerUndoGuid(page.guid());
    for (const std::shared_ptr<NBNote> &note : page.notes())
        notebook.registerUndoGuid(note->guid());
}

} // namespace

bool CopyZidir(const QStringList &guids, QMimeData *pasteboard, bool warn)
{
    if (guids.isEmpty())
        return false;
    bool copied = false;
    try {
        NBOpenNotebooks *open = OpenNotebooks();
        // The first GUID decides the notebook, and the others are looked up in that one alone. The
        // list was found not empty above, so front() is valid.
        auto *notebook = dynamic_cast<NBNotebook *>(open ? open->notebookForElementGuid(guids.front()) : nullptr);
        if (!notebook)
            return false;
        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, notebook, kSaveModeZidirArchive, true);
        saveInfo.archiveForm = true;
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.saveScroll"), notebook);
        std::vector<std::shared_ptr<NBElement>> zidir;
        for (const QString &guid : guids) {
            // A GUID that names no note there is skipped: of three GUIDs with one unknown, two
            // notes are copied and the copy still counts as one of several.
            if (std::shared_ptr<NBElement> note = notebook->elementForGuid(guid, kElementNote))
                zidir.push_back(std::move(note));
        }
        BWXmlEncoder encoder;
        // The archive is written before the destination is touched, so a failure here leaves the
        // given pasteboard's contents as they were.
        if (!zidir.empty() && WriteArchiveRecord(encoder, saveInfo, zidir)) {
            std::unique_ptr<QMimeData> made;
            QMimeData *data = Destination(pasteboard, made);
            // The engine declares its flavours anew: the archive comes after them.
            if (zidir.size() > 1)
                AddDocumentFlavours(zidir, *data);
            data->setData(QLatin1String(kZidirPasteboardType), utf8Bytes(encoder.xml()));
            // The lookup asked for notes only, which is what the static cast relies on.
            if (zidir.size() == 1)
                AddNoteFlavours(static_cast<NBNote &>(*zidir.front()), *data);
            QClipboard *clipboard = GeneralClipboard();
            // With a given pasteboard nothing was made and the clipboard is left alone. Otherwise
            // ownership passes to the clipboard.
            if (made && clipboard)
                clipboard->setMimeData(made.release());
            // Success is judged by reading the archive back from where it should now lie. With
            // neither a pasteboard nor a clipboard there is nothing to read, and the copy counts
            // as failed.
            const QMimeData *written = pasteboard ? pasteboard : clipboard ? clipboard->mimeData() : nullptr;
            copied = written && !written->data(QLatin1String(kZidirPasteboardType)).isEmpty();
        }
    } catch (...) {
        // This path returns before the alert below, so an exception is logged but not shown to the
        // user, even with warn.
        LogException(std::current_exception(), QStringLiteral("Copy zidir failed"));
        return false;
    }
    if (!copied && warn)
        GiveAlert(QStringLiteral("Copy failed."),
                  QStringLiteral("I could not copy the selected zidir, The data may be too large. Try copying one note "
                                 "at a time."));
    return copied;
}

void CopyPage(NBPage &page)
{
    CopyArchive(page, kPagesPasteboardType, "Copy page failed");
}

void CopySection(NBSection &section)
{
    CopyArchive(section, kSectionsPasteboardType, "Copy section failed");
}

void PastePage(const QString &archive)
{
    NBNotebook *notebook = CurrentNotebook();
    NBNotebookWindow *window = notebook ? notebook->windowController() : nullptr;
    const auto shown =
        window ? std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(window->shownPageGuid(), kElementPage))
               : nullptr;
    // A missing notebook, window or shown page each passes null down to here, so one test covers
    // them all, before any undo step is opened.
    NBSection *section = shown ? shown->section() : nullptr;
    if (!section)
        return;
    // The step must exist before the page is loaded into the section, and it names the section
    // because that is what gains a child.
    notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddPage, {section->guid()});
    const std::shared_ptr<NBPage> page = section->loadPageFromArchive(archive, kArchiveSourceClipboard);
    if (!page) {
        // Without this an empty step would be left behind for a paste that changed nothing.
        notebook->popUndo();
        return;
    }
    // The GUIDs are known only once the page has been loaded, so they join the open step
    // afterwards.
    RegisterPastedPage(*notebook, *page);
    notebook->updateNavigator();
    NBNotebookManager::current()->selectPage(page);
}

void PasteSection(const QString &archive)
{
    NBNotebook *notebook = CurrentNotebook();
    if (!notebook)
        return;
    // Here the notebook gains the child, so the step names the notebook's GUID.
    notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddSection, {notebook->guid()});
    const std::shared_ptr<NBSection> section = notebook->loadSectionFromArchive(archive);
    if (!section) {
        notebook->popUndo();
        return;
    }
    notebook->registerUndoGuid(section->guid());
    std::shared_ptr<NBPage> first;
    for (const std::shared_ptr<NBElement> &child : section->children()) {
        // Children that are not pages are passed over; every page is registered, and the first is
        // remembered to be shown.
        if (auto page = std::dynamic_pointer_cast<NBPage>(child)) {
            RegisterPastedPage(*notebook, *page);
            if (!first)
                first = page;
        }
    }
    notebook->updateNavigator();
    // A section without pages is still added and listed, but the shown page then stays as it was.
    if (first)
        NBNotebookManager::current()->selectPage(first);
}
