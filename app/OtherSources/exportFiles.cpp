/*
 * Writes a page, a section or a whole notebook as separate files, one per page or one per note, in
 * folders that follow the notebook's structure. ExportToFiles picks the scope, ExportSection makes
 * a folder and runs through the pages, and ExportPage picks the format. In the two note formats
 * each page gets a folder, and WriteNoteFile chooses the writer by the note's type, with numbered
 * names drawn from the page's PageFolder. A page that fails stops the export, and what has been
 * written stays; a note that fails is passed over.
 */
#include "OtherSources/exportFiles.h"

#include "BWError.h"
#include "BWImage.h"
#include "Controllers/NBPrefController.h"
#include "Core/drawingRenderer.h"
#include "Core/pageDocument.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Model/NBWebNote.h"
#include "OtherSources/exportDocuments.h"
#include "OtherSources/pageRendering.h"
#include "bwFileSupportCore.h"
#include "bwImageSaving.h"
#include "bwLog.h"
#include "bwPropertyList.h"
#include "bwUniqueName.h"
#include "document/LumaretDoc.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "panes/paneRecords.h"
#include "rtf/rtfWriter.h"
#include "rtf/rtfdArchive.h"
#include "text/visibleText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <exception>

namespace {

// A note file's RTF and an RTFD page: no document properties or chapter
// details, no styles but Normal and the list-level ones.
constexpr uint32_t kNoteRtfOptions = kRtfNoDocumentProperties | kRtfNoStyles;

const QString &PictureFileName()
{
    static const QString name = QStringLiteral("Embedded Picture");
    return name;
}

// The folder of one page's note files and the running number of their
// names.
struct PageFolder {
    NBNotebook &notebook;
    QString path;
    QString name;  // the folder's own name, which numbered files take
    bool numbered;
    bool picturesApart;
    // Goes up with each numbered name, so one PageFolder has to serve the whole page. In the
    // folder "Trip" the third name is "Trip_3".
    int32_t number = 1;

    // The next note's name: numbered, or the note's own.
    QString nextName(const QString &ownName)
    {
        return numbered ? QStringLiteral("%1_%2").arg(name).arg(number++) : ownName;
    }
};

// Links the outside file, or writes the file from the notebook, into the
// folder: a link named like the outside file, or a file of the name with the
// reference's extension. The written name, without extension, goes to
// writtenName.
bool CopyOrLinkFile(NBFileRef &file, const QString &folder, const QString &name, QString *writtenName)
{
    const QString outside = file.path();
    QString target;
    if (!outside.isEmpty()) {
        const QFileInfo info(outside);
        // A name such as "scan.old.pdf" is split at its last dot into "scan.old" and "pdf", as
        // UniqueFileName takes name and extension apart.
        target = UniqueFileName(folder, info.completeBaseName(), info.suffix());
        if (!QFile::link(outside, target)) {
            LogString(QStringLiteral("Alias creation failed for \"%1\". %2")
                          .arg(outside, QStringLiteral("the link can't be made")));
            return false;
        }
    } else {
        target = UniqueFileName(folder, name, file.extension());
        BWError error;
        if (!file.saveToFile(target, &error)) {
            LogString(QStringLiteral("Copy failed for %1. %2").arg(file.guid(), error.failureReason));
            return false;
        }
    }
    // Read back from the target, since the unique name can differ from the one asked for.
    if (writtenName)
        *writtenName = QFileInfo(target).completeBaseName();
    return true;
}

bool CopyOrLinkNoteFile(const NBNote &note, const QString &folder, const QString &name)
{
    const auto file = std::dynamic_pointer_cast<NBFileRef>(note.fileRef());
    return file && CopyOrLinkFile(*file, folder, name, nullptr);
}

// The address as it goes into a shortcut file: one line, so that nothing
// in it can add entries of its own.
QString OneLine(QString address)
{
    // Runs from the end, because each replacement turns one character into three and would shift
    // the places not yet looked at. A line feed becomes "%0A", a tab "%09".
    for (qsizetype i = address.size(); i-- > 0;)
        if (address.at(i).category() == QChar::Other_Control)
            address.replace(i, 1, QStringLiteral("%%1").arg(address.at(i).unicode(), 2, 16, QLatin1Char('0')).toUpper());
    return address;
}

// A web location file for the address: a "webloc" property list for web
// addresses, an Internet shortcut for the rest; internal links write none.
void WriteWebLocation(const QString &folder, const QString &name, const QString &rawAddress, const QString &noteGuid)
{
    // Decoded first, so that the scheme is tested on plain text. A "%0A" in the address becomes a
    // real line feed here, which OneLine encodes again for the shortcut file.
    QString address = QUrl::fromPercentEncoding(rawAddress.toUtf8());
    if (address.startsWith(QLatin1String("hfquilo:"), Qt::CaseInsensitive))
        return;
    QByteArray bytes;
    QString path;
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        bytes = NewPropertyListData(QVariantMap{{QStringLiteral("URL"), address}}).value_or(QByteArray());
        path = UniqueFileName(folder, name, QStringLiteral("webloc"));
    } else {
        // A place in the home folder becomes an absolute file address.
        if (address.startsWith(QLatin1String("file:~")))
            address = QStringLiteral("file:") + HomeFolderPath() + address.mid(6);
        // By now "file:~/a.txt" has lost its first six characters to mid(6) and become "file:",
        // the home folder and "/a.txt". Each line of this format is an entry of its own, hence
        // OneLine.
        bytes = QStringLiteral("[InternetShortcut]\nURL=%1\n").arg(OneLine(address)).toUtf8();
        path = UniqueFileName(folder, name, QStringLiteral("url"));
    }
    QString error;
    if (bytes.isEmpty() || !WriteExportFile(path, bytes, &error))
        LogString(QStringLiteral("Link write for %1 failed. %2").arg(noteGuid, error));
}

void WriteDrawing(const NBDrawingNote &note, const QString &folder, const QString &name)
{
    const std::unique_ptr<BWImage> image = ImageOfDrawing(note);
    if (!image)
        return;
    ImageSaveInfo info;
    info.path = UniqueFileName(folder, name, QStringLiteral("jpg"));
    info.format = kImageFormatJPEG;
    info.quality = 1.0;
    if (!SaveImageCore(image.get(), info, 0, 0))
        LogString(QStringLiteral("Export for %1 failed. %2").arg(note.guid(), QStringLiteral("the picture can't be written")));
}

// Each picture of the text written beside it as a file, "<name>" in its
// place; a picture without a file goes. False when the text can't be changed.
bool PutPicturesApart(PageFolder &page, LumaretDoc *document)
{
    Pane *pane = CurrentPane(document);
    // The body moves cp itself, and the search starts at cp and not behind it, so a picture that
    // directly follows a replaced one is still found. A pass that left cp where it was, with the
    // kink still there, would never end.
    for (int32_t cp = NextKnotCp(document, 0); cp != kNoCp; cp = NextKnotCp(document, cp)) {
        KinkEntry kink{};
        if (!KinkEntryAtCp(document, cp, &kink) || kink.knotType != kKnotPicture) {
            ++cp;
            continue;
        }
        std::shared_ptr<NBFileRef> file;
        // The kink's value is an index into the picture list. One past its end, or a name that is
        // no file of the notebook, leaves file empty, and the picture is taken out.
        if (kink.value < document->pictureInfos->count()) {
            const auto *entry = static_cast<const PictureEntry *>(document->pictureInfos->entryAtIndex(kink.value));
            file = std::dynamic_pointer_cast<NBFileRef>(
                page.notebook.elementForGuid(ObjectText(entry->name), kElementFileRef));
        }
        QString written;
        const bool copied = file && CopyOrLinkFile(*file, page.path, PictureFileName(), &written);
        // A picture takes one character. When "<Embedded Picture>" with its 18 characters replaces
        // one at cp 40, the search goes on at 58; after an empty replacement it goes on at 40.
        DocRange picture{document, cp, cp + 1};
        const QString replacement = copied ? QStringLiteral("<%1>").arg(written) : QString();
        if (!ReplaceRangeWithString(&picture, pane, replacement))
            return false;
        cp = picture.limitCp;
    }
    return true;
}

void WriteTextNote(PageFolder &page, NBTextNote &note, const QString &numberedName)
{
    const std::unique_ptr<NBLumaretDocument> document = NBTextNote::lumaretDocumentFromNote(note);
    LumaretDoc *engine = document ? document->lumaretDoc() : nullptr;
    if (!engine)
        return;
    // Has to come before the RTF is made. When it fails, the note writes nothing, so no file holds
    // a text with only some of its pictures replaced.
    if (page.picturesApart && !PutPicturesApart(page, engine))
        return;
    // Measured after the pictures are replaced, because that changes the length of the text. The
    // knot at cp 0 is left out.
    const int32_t start = KnotLimitCp(engine, 0);
    // Without numbers the note is named after its own text, read after the pictures went, so a
    // "<name>" put in their place can be part of it.
    const QString name = page.numbered
        ? numberedName
        : ExportName(ExtractStringFromCp(engine, start, engine->userLength, false), QStringLiteral("Text"));
    const QString rtf = ExportRtf(DocRange{engine, start, engine->userLength}, QString(), kNoteRtfOptions);
    QString error;
    if (!WriteRtfFile(UniqueFileName(page.path, name, QStringLiteral("rtf")), rtf, &error))
        LogString(QStringLiteral("RTF write for %1 failed. %2").arg(note.guid(), error));
}

QString LinkFileName(const QString &displayText, const QString &address)
{
    return ExportName(displayText.isEmpty() ? address : displayText, QStringLiteral("Link"));
}

// Writes one note with the writer for its type. The casts rely on noteType telling the note's true
// class. Nothing is returned, so a note that fails does not stop the page.
void WriteNoteFile(PageFolder &page, NBNote &note)
{
    const int32_t type = note.noteType();
    if (type == kNoteTypeTitle)
        return;
    // Every note but the title takes a number, whether it writes or not.
    const QString numbered = page.numbered ? page.nextName(QString()) : QString();
    // In the numbered mode this is the number drawn above, even if the note then writes nothing:
    // in the folder "Trip" a title, a drawing without an image and a text note leave just
    // "Trip_2".
    const auto nameOr = [&](const QString &own) { return page.numbered ? numbered : own; };
    switch (type) {
    case kNoteTypeAudio: CopyOrLinkNoteFile(note, page.path, nameOr(QStringLiteral("Audio"))); break;
    case kNoteTypeFile: CopyOrLinkNoteFile(note, page.path, nameOr(QStringLiteral("File"))); break;
    case kNoteTypeImage: CopyOrLinkNoteFile(note, page.path, nameOr(QStringLiteral("Picture"))); break;
    case kNoteTypePDF: CopyOrLinkNoteFile(note, page.path, nameOr(QStringLiteral("PDF"))); break;
    case kNoteTypeDrawing:
        WriteDrawing(static_cast<NBDrawingNote &>(note), page.path, nameOr(QStringLiteral("Drawing")));
        break;
    case kNoteTypeLink: {
        auto &link = static_cast<NBLinkNote &>(note);
        const QString address = link.url();
        WriteWebLocation(page.path, nameOr(LinkFileName(link.displayText(), address)), address, note.guid());
        break;
    }
    case kNoteTypeWeb: {
        const QString address = static_cast<NBWebNote &>(note).url();
        WriteWebLocation(page.path, nameOr(LinkFileName(QString(), address)), address, note.guid());
        break;
    }
    // Gets the bare number, because the note's own name has to be read from its text first.
    case kNoteTypeText: WriteTextNote(page, static_cast<NBTextNote &>(note), numbered); break;
    default: BW_ASSERT_FAILED("Unknown note type"); break;
    }
}

// False only when the folder can't be made; how the single notes fare does not count.
bool ExportPageFolder(NBNotebook &notebook, NBPage &page, const QString &pagePath, bool picturesApart)
{
    if (!CreateExportFolder(pagePath))
        return false;
    // The name is read back from the path, so that numbered files match the folder even when its
    // name was changed to be unique.
    PageFolder folder{notebook, pagePath, QFileInfo(pagePath).fileName(),
                      NBPrefController::sharedInstance().sequenceExportFiles(), picturesApart};
    for (const std::shared_ptr<NBNote> &note : page.notes())
        WriteNoteFile(folder, *note);
    return true;
}

// The page as one RTFD package or plain-text file; a page without text
// writes nothing.
bool ExportPageText(const std::shared_ptr<NBPage> &page, ExportFormat format, const QString &folder,
                    const QString &name, QString *written, QString *error)
{
    const std::unique_ptr<NBLumaretDocument> document = CreateDocumentForPage(page, false);
    LumaretDoc *engine = document ? document->lumaretDoc() : nullptr;
    if (!engine) {
        *error = QStringLiteral("the page's text can't be made");
        return false;
    }
    const DocRange text{engine, KnotLimitCp(engine, 0), engine->userLength};
    // Only the final paragraph mark is left, so there is no text. True with written still empty
    // tells ExportPage that nothing failed and nothing is to be shown.
    if (text.firstCp >= engine->userLength - 1)
        return true;
    if (format == ExportFormat::RtfdPerPage) {
        *written = UniqueFileName(folder, name, QStringLiteral("rtfd"));
        // mkdir makes a single level and fails when the folder exists, so a package is written
        // only into a new folder.
        if (!QDir().mkdir(*written)) {
            *error = QStringLiteral("the package folder can't be created");
            return false;
        }
        return WriteRtfdPackage(text, *written, kNoteRtfOptions, error);
    }
    *written = UniqueFileName(folder, name, QStringLiteral("txt"));
    return WriteExportFile(*written, ExtractPlainText(text, false).toUtf8(), error);
}

bool ExportPage(NBNotebook &notebook, const std::shared_ptr<NBPage> &page, ExportFormat format, const QString &folder,
                bool show)
{
    const QString name = ExportName(page->name(), QStringLiteral("Page"));
    switch (format) {
    case ExportFormat::FilesPicturesInside:
    case ExportFormat::FilesPicturesApart: {
        const QString pagePath = UniqueFileName(folder, name, QString());
        if (!ExportPageFolder(notebook, *page, pagePath, format == ExportFormat::FilesPicturesApart))
            return false;
        if (show)
            ShowExportResult(pagePath);
        return true;
    }
    case ExportFormat::PdfPerPage: {
        const QString path = UniqueFileName(folder, name, QStringLiteral("pdf"));
        const QByteArray pdf = PdfDataForPage(page, false);
        // Stands when the drawing gives no data; a failed write gets error to put its own reason
        // in.
        QString error = QStringLiteral("the page can't be drawn");
        if (pdf.isEmpty() || !WriteExportFile(path, pdf, &error)) {
            LogString(QStringLiteral("Export of %1 failed. %2").arg(page->guid(), error));
            return false;
        }
        if (show)
            ShowExportResult(path);
        return true;
    }
    case ExportFormat::RtfdPerPage:
    case ExportFormat::TextPerPage: {
        QString written;
        QString error;
        if (!ExportPageText(page, format, folder, name, &written, &error)) {
            LogString(QStringLiteral("Export for %1 failed. %2").arg(page->guid(), error));
            return false;
        }
        if (show && !written.isEmpty())
            ShowExportResult(written);
        return true;
    }
    case ExportFormat::RtfPerPage: {
        // A record made for this call, as ExportToWord replaces the folder in it with the file's
        // path.
        ExportRecord record{folder};
        return ExportToWord(record, ExportScope::Page, page, show);
    }
    default: BW_ASSERT_FAILED("Unknown format"); return false;
    }
}

// A section whose password was not given counts as done.
bool ExportSection(NBNotebook &notebook, NBSection &section, ExportFormat format, const QString &folder, bool show)
{
    if (RefuseLockedSection(section, false))
        return true;
    const QString sectionPath = UniqueFileName(folder, ExportName(section.safeName(), QStringLiteral("Section")), QString());
    if (!CreateExportFolder(sectionPath))
        return false;
    // Pages are written with show off, as the section's folder is shown once at the end. The first
    // page that fails stops the section, and the files written so far stay.
    for (const std::shared_ptr<NBPage> &page : section.pages())
        if (!ExportPage(notebook, page, format, sectionPath, false))
            return false;
    if (show)
        ShowExportResult(sectionPath);
    return true;
}

} // namespace

// Without a page, its notebook or its section nothing is done. The results of the inner calls end
// here and are not passed to the caller.
void ExportToFiles(const QString &folder, ExportFormat format, ExportScope scope, const std::shared_ptr<NBPage> &page,
                   bool show)
{
    NBNotebook *notebook = page ? NotebookOfPage(*page) : nullptr;
    const std::shared_ptr<NBSection> section = page ? SectionOfPage(*page) : nullptr;
    if (!notebook || !section)
        return;
    try {
        switch (scope) {
        case ExportScope::Section: ExportSection(*notebook, *section, format, folder, show); break;
        case ExportScope::Page:
            if (!RefuseLockedSection(*section, true))
                ExportPage(*notebook, page, format, folder, show);
            break;
        default: {
            const QString notebookPath =
                UniqueFileName(folder, ExportName(notebook->name(), QStringLiteral("Notebook")), QString());
            if (!CreateExportFolder(notebookPath))
                return;
            for (const std::shared_ptr<NBElement> &child : notebook->children()) {
                const auto each = std::dynamic_pointer_cast<NBSection>(child);
                // A failing section ends the export before the folder is shown, while a locked one
                // returns true and the loop goes on to the next.
                if (each && !ExportSection(*notebook, *each, format, notebookPath, false))
                    return;
            }
            if (show)
                ShowExportResult(notebookPath);
            break;
        }
        }
    } catch (...) {
        // An exception from the export ends it here and does not reach the caller; files already
        // written stay.
        LogException(std::current_exception(), QStringLiteral("ExportToFiles failed"));
    }
}
