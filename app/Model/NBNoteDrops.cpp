/*
 * Decides what a file becomes and which notebook and page receive a new note. OpenFileOrCreateNote
 * unpacks zips, opens notebooks and hands archives to the installed shell; for other files it asks
 * TypeOfFile for a note type, NotebookForDrop for a notebook, and leaves the rest to DropNewNote.
 * DropNewNote works either on the page shown or on a new page, which it makes first, fills through
 * MakeNoteFromDataOrFile, and then finishes, saves and selects. A new page and its note share one
 * undo ID. Locked or missing destinations are generally diverted to the scratchpad before a note
 * is made.
 */
#include "Model/NBNoteMaking.h"
#include "Model/NBNoteMakingParts.h"

#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBPDFNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "import/fileType.h"

#include "BWAlertService.h"
#include "BWPDFPage.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwResourceFork.h"
#include "NotificationCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Not owned: nothing here deletes the shell, so whoever installed it must pass null to
// SetFileOpenShell before destroying it.
NBFileOpenShell *g_fileOpenShell = nullptr;

// The extension is given without its dot and case is ignored, so "zip" matches "Plans.ZIP".
bool ExtensionIs(const QString &path, const char *extension)
{
    return pathExtension(path).compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

bool IsArchivePath(const QString &path)
{
    return ExtensionIs(path, "zidir_archive") || ExtensionIs(path, "page_template") ||
           ExtensionIs(path, "notebook_template");
}

void CantOpenFile(const QString &detailFormat, const QString &path)
{
    GiveAlert(QStringLiteral("Can't open file."), detailFormat.arg(QFileInfo(path).fileName()));
}

// The page the notebook's window shows; null without a window.
std::shared_ptr<NBPage> ShownPage(const NBNotebook &notebook)
{
    NBNotebookWindow *window = notebook.windowController();
    if (!window)
        return nullptr;
    // The cast also gives null when the window's GUID names no page of this notebook, so callers
    // have one null case for both.
    return std::dynamic_pointer_cast<NBPage>(notebook.elementForGuid(window->shownPageGuid(), kElementPage));
}

// A missing page counts as locked, so one test tells a caller that the page can't take a note. A
// lock on the page, its section or the notebook is enough.
bool PageOrContainersLocked(const NBNotebook &notebook, const NBPage *page)
{
    if (!page || page->locked())
        return true;
    const NBSection *section = page->section();
    return (section && section->isLocked()) || notebook.isLocked();
}

// The note type of a file the desktop knows by its MIME type: video or audio,
// else a file note. Video is asked first, as movies may hold sound alone.
int32_t NoteTypeForMedia(const QString &path)
{
    // Matching by extension alone leaves the file unread, so a misnamed file gets the type its
    // name suggests.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // An unknown extension yields the default type, application/octet-stream, which says nothing
    // about the medium.
    if (!type.isValid() || type.isDefault())
        return kNoteTypeFile;
    const QString name = type.name();
    if (name.startsWith(QLatin1String("video/")))
        return kNoteTypeVideo;
    if (name.startsWith(QLatin1String("audio/")))
        return kNoteTypeAudio;
    return kNoteTypeFile;
}

} // namespace

void SetFileOpenShell(NBFileOpenShell *shell)
{
    g_fileOpenShell = shell;
}

int32_t NoteTypeForLink(const QString &link)
{
    if (!ModelSettings().preferWebPages())
        return kNoteTypeLink;
    const bool web = link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"));
    const bool page = link.startsWith(QLatin1String("file:/")) && ExtensionIs(link, "html");
    return web || page ? kNoteTypeWeb : kNoteTypeLink;
}

// The description is gathered in a local and copied to info only when a note type is found, so on
// a result of 0 info is untouched. Callers that want just the type may pass null.
int32_t TypeOfFile(const QString &path, NoteSourceInfo *info)
{
    if (path.isEmpty())
        return 0;
    NoteSourceInfo description;
    description.path = path;
    // Dropping as an icon skips detection altogether: the type in info stays 0, and even a web
    // location becomes a file note.
    if (ModelSettings().dropAsIcon()) {
        if (info)
            *info = description;
        return kNoteTypeFile;
    }
    const FileTypeCode code = GetFileType(path);
    description.type = code;
    int32_t noteType = kNoteTypeFile;
    switch (code) {
    case kFileTypeEmail:
    case kFileTypeAttributed:
    case kFileTypeNative:
    case kFileTypeOPML:
    case kFileTypeRTF:
    case kFileTypeRTFD:
    case kFileTypePlainText:
    case kFileTypeStickies:
    case kFileTypeTextClipping:
    case kFileTypeWord97:
    case kFileTypeWord5: noteType = kNoteTypeText; break;
    case kFileTypeFolder: noteType = kNoteTypeFile; break;
    // PDFs arrive under the image type code, so the extension has to tell them apart. They need
    // their own note type for the PDF options in DropNewNote to apply.
    case kFileTypeImage: noteType = ExtensionIs(path, "pdf") ? kNoteTypePDF : kNoteTypeImage; break;
    case kFileTypePictureClipping:
    case kFileTypePICT:
    case kFileTypeSVG: noteType = kNoteTypeImage; break;
    case kFileTypeWebLocation: {
        std::optional<QString> name;
        const std::optional<QString> link = GetLinkFromWebloc(path, &name);
        // Without a link there is nothing to make a note from, so the file is passed over.
        if (!link)
            return 0;
        description.link = *link;
        // A web location without a name leaves the text empty, and FinishNote then derives a link
        // note's display text from the note itself.
        description.text = name.value_or(QString());
        noteType = NoteTypeForLink(*link);
        break;
    }
    // Sound and film have no case above; they are recognized by MIME type, and whatever remains is
    // a file note.
    default: noteType = NoteTypeForMedia(path); break;
    }
    if (info)
        *info = description;
    return noteType;
}

// Can return null when there is no manager or no scratchpad, so callers must check. kDropNowhere
// isn't treated specially here; DropNewNote is what stops it.
NBNotebook *NotebookForDrop(NBNotebook *notebook, int32_t dropOption)
{
    NBNotebookManager *manager = NBNotebookManager::current();
    NBNotebook *scratchpad = manager ? manager->scratchpadNotebook() : nullptr;
    if (!notebook || dropOption == kDropScratchpad)
        return scratchpad;
    // The scratchpad is the last resort, so it is returned without a look at its locks.
    if (notebook->notebookType() == kNotebookTypeScratchpad)
        return notebook;
    const std::shared_ptr<NBPage> shown = ShownPage(*notebook);
    if (dropOption == kDropNewPage) {
        const NBSection *section = shown ? shown->section() : nullptr;
        // A new page is added to the section, so the locks of section and notebook count but that
        // of the shown page does not. With no page shown there is no section to add to.
        if (!section || section->isLocked() || notebook->isLocked())
            return scratchpad;
    } else if (dropOption == kDropCurrentPage && PageOrContainersLocked(*notebook, shown.get())) {
        return scratchpad;
    }
    return notebook;
}

std::shared_ptr<NBPage> AddPageForDrop(NBNotebook &notebook, NBSection &section, const QString &name, int64_t undoID)
{
    // The undo step is opened on the section before the page exists, so that it covers the page's
    // creation; the new GUID is registered with it afterwards.
    notebook.setUndo(undoID, kUndoWithChildren, kUndoNameAddPage, {section.guid()});
    const std::shared_ptr<NBPage> page = section.createPage(QString(), name, true);
    if (!page)
        return nullptr;
    page->setDefaultOptions();
    notebook.registerUndoGuid(page->guid());
    platform::NotificationCenter::defaultCenter().enqueueNotification(
        QStringLiteral("hfquilo.updateNavigator"), notebook.windowController(), {{QStringLiteral("strong"), true}});
    return page;
}

// Both undoID and notebook are changed for the caller: undoID becomes the ID the page was made
// under, and for kDropScratchpad notebook is replaced by the scratchpad whatever was passed in.
// The caller must go on with these values.
std::shared_ptr<NBPage> _MakePageForDrop(int32_t dropOption, const QString &name, int64_t &undoID,
                                         NBNotebook *&notebook, NBSection **section)
{
    NBSection *into = nullptr;
    if (dropOption == kDropScratchpad) {
        NBNotebookManager *manager = NBNotebookManager::current();
        notebook = manager ? manager->scratchpadNotebook() : nullptr;
        if (notebook && !notebook->children().empty())
            into = dynamic_cast<NBSection *>(notebook->children().front().get());
    } else if (notebook) {
        const std::shared_ptr<NBPage> shown = ShownPage(*notebook);
        into = shown ? shown->section() : nullptr;
    }
    if (!notebook || !into)
        return nullptr;
    // Taken only once a section is known, so a drop with no place to go uses up no undo ID.
    undoID = TakeUndoID(*notebook, undoID);
    // An absolute path such as "/tmp/Plan.txt" names the page "Plan", an empty name gives
    // "Untitled", and any other string is used unchanged.
    QString pageName = name;
    if (name.isEmpty())
        pageName = QStringLiteral("Untitled");
    else if (QDir::isAbsolutePath(name))
        pageName = fileNameMinusExtension(name);
    const std::shared_ptr<NBPage> page = AddPageForDrop(*notebook, *into, pageName, undoID);
    if (page && section)
        *section = into;
    return page;
}

void _FinishPageForDrop(NBSection &section, NBPage &page)
{
    NBNotebook *notebook = dynamic_cast<NBNotebook *>(page.notebook());
    NBNotebookStorage *storage = notebook ? notebook->storage() : nullptr;
    // A page that already has a title note keeps it and gets no second one.
    const std::shared_ptr<NBNote> title =
        NewPageOptions().showTitle && !page.titleNote() ? page.createNote(QString(), kNoteTypeTitle) : nullptr;
    if (!storage)
        return;
    // A new title note is listed in the page's record: the page is saved
    // with it, or the next start finds the page without its title.
    if (title)
        storage->saveElement(title);
    storage->saveElement(page.shared_from_this());
    storage->saveElement(section.shared_from_this());
}

std::shared_ptr<NBNote> DropNewNote(NBNotebook *notebook, int32_t noteType, int32_t dropOption,
                                    const NoteSourceInfo &info)
{
    if (dropOption == kDropNowhere || !notebook)
        return nullptr;
    NoteSourceInfo source = info;
    bool onShownPage = dropOption == kDropCurrentPage;
    // A note made from an existing file reference skips the PDF options, which concern files being
    // imported.
    if (noteType == kNoteTypePDF && info.guid.isEmpty()) {
        const NBModelSettings &settings = ModelSettings();
        if (settings.singlePagePDFAsImage()) {
            // The document is opened only to count its pages. One that can't be opened ends the
            // drop before any page or note exists.
            const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::openFile(info.path);
            if (!document) {
                LogString(QStringLiteral("PDF document couldn't be loaded: %1").arg(info.path));
                return nullptr;
            }
            if (document->pageCount() == 1)
                noteType = kNoteTypeImage;
        }
        // Option 3 makes a page for each PDF page during the import, so no page is prepared here.
        // A single-page PDF already turned into an image doesn't come this way.
        if (noteType == kNoteTypePDF && settings.pdfImportOption() == 3)
            onShownPage = true;
    }

    if (onShownPage) {
        const std::shared_ptr<NBPage> page = ShownPage(*notebook);
        if (!page)
            return nullptr;
        QStringList guids;
        std::shared_ptr<NBNote> note = MakeNoteFromDataOrFile(*notebook, *page, noteType, source, NIL_UNDO_ID, &guids);
        // The window is already showing this page, so it has to be told which notes to install.
        if (note && notebook->windowController() && !guids.isEmpty())
            notebook->windowController()->installZidir(guids);
        return note;
    }

    int64_t undoID = NIL_UNDO_ID;
    NBSection *section = nullptr;
    NBNotebook *destination = notebook;
    // The path serves as the page's name, so pasted data, which has none, lands on a page called
    // "Untitled". The undo ID returned here is passed on, making page and note one step for the
    // user.
    const std::shared_ptr<NBPage> page = _MakePageForDrop(dropOption, info.path, undoID, destination, &section);
    if (!page)
        return nullptr;
    std::shared_ptr<NBNote> note = MakeNoteFromDataOrFile(*destination, *page, noteType, source, undoID, nullptr);
    if (!note)
        return nullptr;
    destination->registerUndoGuid(note->guid());
    // Floating is honoured only for text notes on a new page; on the shown page the flag has no
    // effect.
    if (noteType == kNoteTypeText && info.floater) {
        auto &text = static_cast<NBTextNote &>(*note);
        text.setFloatingNote(true);
        text.setAllowEmpty(true);
    }
    _FinishPageForDrop(*section, *page);
    destination->updateNavigator();
    if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->selectPage(page);
    return note;
}

void OpenFileOrCreateNote(NBNotebook *notebook, const QString &path, int32_t dropOption)
{
    // Checked before anything else, so kDropNowhere also keeps notebooks from opening and archives
    // from installing.
    if (dropOption == kDropNowhere)
        return;
    QString file = path;
    if (ExtensionIs(path, "zip")) {
        const std::optional<QString> unpacked = UnzipUnknownFile(path);
        if (!unpacked) {
            CantOpenFile(QStringLiteral("I can't uncompress the file \"%1\"."), path);
            return;
        }
        file = *unpacked;
    }
    NBNotebookManager *manager = NBNotebookManager::current();
    // Opening a notebook needs no destination, which is why NotebookForDrop is asked only further
    // down.
    if (IsNotebookPath(file)) {
        if (!manager)
            return;
        const std::shared_ptr<NBNotebook> opened = manager->openNotebook(file, kNotebookTypeUser, true);
        if (opened && g_fileOpenShell)
            g_fileOpenShell->notebookOpened(opened->guid());
        return;
    }
    if (IsArchivePath(path)) {
        if (g_fileOpenShell)
            g_fileOpenShell->installTemplatesAndArchives({path});
        return;
    }
    NoteSourceInfo info;
    const int32_t noteType = TypeOfFile(file, &info);
    // No alert here: a file that yields no note type is skipped quietly, unlike a note that fails
    // to be made below.
    if (noteType == 0)
        return;
    NBNotebook *destination = NotebookForDrop(notebook, dropOption);
    if (!destination)
        return;
    if (!DropNewNote(destination, noteType, dropOption, info)) {
        CantOpenFile(QStringLiteral("I can't create a note from the file \"%1\". The file could not be opened or copied."),
                     file);
        return;
    }
    if (manager)
        manager->shell().bringToFront(*destination);
}
