/*
 * Turns PDFs and pictures that need converting into file references, and PDFs further into notes,
 * one for each page that can be read. ConvertedImageFileRef stops at the file reference and
 * creates no note. ImportPDFPages goes the whole way: it opens an undo step, turns each page into
 * JPEG or one-page PDF bytes, wraps these in a file reference, and puts that into a new note on
 * the given page or on a page added for it. The undo step must be open before the first note
 * registers its GUID with it, and it is popped again when no note was made.
 */
#include "Model/NBNoteMaking.h"
#include "Model/NBNoteMakingParts.h"

#include "Controllers/NBNotebookManager.h"
#include "Model/NBFileRef.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBPDFNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "import/fileType.h"

#include "BWImage.h"
#include "BWPDFPage.h"
#include "bwImageFormat.h"
#include "bwImageSaving.h"
#include "bwLog.h"
#include "bwNamedImages.h"
#include "bwPathStrings.h"
#include "bwQuickdrawImport.h"
#include "bwTextEncoding.h"
#include "bwUniqueName.h"
#include "bwWholeFile.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace {

// Pages imported as pictures are drawn at this many pixels per point, and
// pages copied into PDFs of their own at this resolution.
constexpr double kPageImageScale = 1.0;
constexpr int kSinglePageResolution = 144;

// The GUID has no braces, so it serves as a file name as well as a reference's identity: the SVG
// case below names its temporary PDF with one.
QString FreshGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The page drawn into a picture of its size on white: the picture is kept as
// JPEG, which has no transparency. Null when the picture cannot be made.
QImage PageImage(const BWPDFPage &page, const QSizeF &size)
{
    // Fractional sizes are rounded up so that no part of the page falls outside the picture: 595.3
    // by 841.9 points gives 596 by 842 pixels.
    QImage image(QSize(int(std::ceil(size.width() * kPageImageScale)), int(std::ceil(size.height() * kPageImageScale))),
                 QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    page.drawInRect(painter, QRectF(QPointF(0, 0), image.size()));
    return image;
}

QByteArray JpegBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A PDF of one page of the size holding the page. Poppler reads PDFs but
// writes none, so the page is carried over as its picture at a resolution
// that keeps it sharp on screen and in print.
QByteArray SinglePagePDF(const BWPDFPage &page, const QSizeF &size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(size, QPageSize::Point));
    // With margins the painter's origin would lie inside the sheet, and the page drawn from (0, 0)
    // would be shifted and run over the edge.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kSinglePageResolution);
    {
        // The painter has a scope of its own because its end finishes the PDF; the buffer may be
        // closed, and the bytes returned, only after that.
        QPainter painter(&writer);
        // The writer's units are dots, not points: 144 / 72 is 2, so a page of 612 by 792 points
        // is drawn into 1224 by 1584 units.
        const double scale = kSinglePageResolution / 72.0;
        page.drawInRect(painter, QRectF(0, 0, size.width() * scale, size.height() * scale));
    }
    buffer.close();
    return bytes;
}

BorderSpec PicturePageBorder()
{
    BorderSpec border{};
    border.borderType = kBorderSpecSingle;
    border.lineWidth = 1;
    border.lineKolor = Kolor(0x64808080u);
    border.innerKolor = kNoKolor;
    border.backKolor = kNoKolor;
    return border;
}

} // namespace

// An ordinary ID comes back as it is and leaves the notebook alone, so a caller can pass on an ID
// it has already taken without starting another step. With a current ID of 41, NIL_UNDO_ID gives
// 42 and stores it; passing 42 again just returns 42.
int64_t TakeUndoID(NBNotebook &notebook, int64_t undoID)
{
    if (undoID != NIL_UNDO_ID && undoID != -2)
        return undoID;
    // Kept as an unsigned 32-bit number, the new ID is never negative and so cannot be mistaken
    // for the -2 that asks for one.
    const uint32_t next = notebook.currentUndoID() + 1;
    notebook.setCurrentUndoID(next);
    return next;
}

namespace {

// A file reference to a PDF made in the temporary folder for the note: the
// notebook takes the file in and deletes it.
std::shared_ptr<NBFileRef> TemporaryPdfFileRef(NBNotebook &notebook, const QString &pdfPath)
{
    std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithPath(pdfPath, notebook, FreshGuid(), QString());
    // On success the reference takes over the temporary file. Without a reference nobody would be
    // left to remove it, so it goes at once.
    if (fileRef)
        fileRef->setDeleteFileWhenImported(true);
    else
        QFile::remove(pdfPath);
    return fileRef;
}

// The image of a picture file, with or without the file header the format
// gives it; the PDF drawn stays at the conversion's path.
std::unique_ptr<BWImage> ConvertQuickdrawFile(const QString &path, QuickdrawConversion *conversion)
{
    const WholeFileData file = ReadWholeFile(path, kMaxQuickdrawPictureBytes);
    if (!file.ok()) {
        LogString(QStringLiteral("Can't read \"%1\": %2").arg(path, WholeFileFailureReason(file, kMaxQuickdrawPictureBytes)));
        return nullptr;
    }
    const auto *bytes = reinterpret_cast<const uint8_t *>(file.data.constData());
    bool behindHeader = false;
    // Only data recognised as PICT with nothing before it counts as bare. A picture found behind a
    // header, and also data that is not recognised at all, is converted as if it had the header.
    const bool bare = ImageFormatFromBuffer(bytes, uint64_t(file.data.size()), &behindHeader) == kImageFormatPICT &&
                      !behindHeader;
    return CreateImageFromQuickdrawPict(file.data, !bare, conversion);
}

} // namespace

// Each converting case leaves a reference, an image and an extension, which the lines after the
// switch put together. A clipping gets a reference made without a file path, while PICT and SVG
// hand over a temporary PDF.
std::optional<std::shared_ptr<NBFileRef>> ConvertedImageFileRef(NBNotebook &notebook, const QString &path,
                                                                int32_t fileType)
{
    // The extension counts only when the type is unknown, and in either case of letters:
    // "Plan.SVG" is taken as SVG. PICT is not looked up here, so such a file must come with its
    // type set.
    if (fileType == kFileTypeUnknown) {
        const QString extension = pathExtension(path);
        if (extension.compare(QLatin1String("pictClipping"), Qt::CaseInsensitive) == 0)
            fileType = kFileTypePictureClipping;
        else if (extension.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
            fileType = kFileTypeSVG;
    }
    std::shared_ptr<NBFileRef> fileRef;
    std::shared_ptr<BWImage> image;
    QString extension;
    switch (fileType) {
    case kFileTypePictureClipping: {
        image = CreateImageFromClipping(path);
        if (!image)
            return std::shared_ptr<NBFileRef>();
        fileRef = NBFileRef::fileRefWithNotebook(notebook, FreshGuid());
        extension = QStringLiteral("tiff");
        break;
    }
    case kFileTypePICT: {
        QuickdrawConversion conversion;
        std::unique_ptr<BWImage> picture = ConvertQuickdrawFile(path, &conversion);
        if (!picture) {
            LogString(QStringLiteral("Can't convert the QuickDraw picture \"%1\"").arg(fileNameMinusExtension(path)));
            return std::shared_ptr<NBFileRef>();
        }
        fileRef = TemporaryPdfFileRef(notebook, conversion.pdfPath);
        image = std::move(picture);
        extension = QStringLiteral("pdf");
        break;
    }
    case kFileTypeSVG: {
        std::unique_ptr<BWImage> picture = BWImage::initWithContentsOfFile(path);
        ImageSaveInfo save;
        save.path = UniqueFileName(QDir::tempPath(), FreshGuid(), QStringLiteral("pdf"));
        save.format = kImageFormatPDF;
        // The picture is tested first because saving dereferences it. A failed write is also
        // reported through the save info, so both results are checked.
        if (!picture || !SaveImageCore(picture.get(), save, 0, 0) || save.writeFailed) {
            LogString(QStringLiteral("Can't save SVG \"%1\" as PDF").arg(fileNameMinusExtension(path)));
            return std::shared_ptr<NBFileRef>();
        }
        fileRef = TemporaryPdfFileRef(notebook, save.path);
        image = std::move(picture);
        extension = QStringLiteral("pdf");
        break;
    }
    default: return std::nullopt;
    }
    // A null reference returned here fills the optional, so the caller sees a failed conversion
    // and not the nullopt of a type that needs none.
    if (!fileRef)
        return fileRef;
    // The format must follow the picture, since setting a picture forgets the format. The work
    // order is scheduled last, when the reference is complete.
    fileRef->setImage(image);
    fileRef->setExtension(extension);
    fileRef->setImageFormat(ImageFormatFromExtension(extension));
    fileRef->scheduleWorkOrder();
    return fileRef;
}

std::shared_ptr<NBNote> ImportPDFPages(NBNotebook &notebook, NBPage &page, const QString &path, int64_t undoID,
                                       QStringList *guids)
{
    undoID = TakeUndoID(notebook, undoID);
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::openFile(path);
    if (!document) {
        LogString(QStringLiteral("PDF document couldn't be loaded: %1").arg(path));
        return nullptr;
    }
    // Leaving before setUndo means there is no step to take back.
    if (document->pageCount() == 0)
        return nullptr;
    const NBModelSettings &settings = ModelSettings();
    const int32_t option = settings.pdfImportOption();
    const bool pictures = option == 1;
    const bool newPages = option == 3;
    const int32_t noteType = pictures ? kNoteTypeImage : kNoteTypePDF;
    // The preference is divided by 12700 to get the gap in points: 228600 gives 18.
    const double gap = settings.pdfInterval() / 12700.0;
    QPointF position = newPages ? QPointF(45, 108) : _PositionForNewNote(page, gap);
    const QSizeF defaultSize = settings.defaultSizeForNoteType(noteType);
    const double scale = settings.pdfScale() / 100.0;
    NBSection *section = page.section();
    // New pages change the section, so the undo step covers it with its children; otherwise only
    // the given page changes. A page without a section is refused only when new pages are wanted.
    if (newPages) {
        if (!section)
            return nullptr;
        notebook.setUndo(undoID, kUndoWithChildren, kUndoNameAddPage, {section->guid()});
    } else {
        notebook.setUndo(undoID, kUndoElement, kUndoNameAddNote, {page.guid()});
    }

    std::shared_ptr<NBNote> first;
    std::shared_ptr<NBPage> firstPage;
    for (int index = 0; index < document->pageCount(); ++index) {
        const std::unique_ptr<BWPDFPage> pdfPage = BWPDFPage::initWithPage(document, index);
        if (!pdfPage)
            continue;
        const QSizeF pageSize = pdfPage->bounds().size();
        std::shared_ptr<NBFileRef> fileRef;
        if (pictures) {
            const QImage image = PageImage(*pdfPage, pageSize);
            if (image.isNull())
                continue;
            fileRef = NBFileRef::fileRefWithData(JpegBytes(image), notebook, QString(), QStringLiteral("jpg"));
            if (fileRef) {
                // Setting the picture forgets the format: the JPEG format is set after it.
                fileRef->setImage(BWImage::initWithCGImage(image, image.size()));
                fileRef->setImageFormat(kImageFormatJPEG);
            }
        } else {
            const QByteArray bytes = SinglePagePDF(*pdfPage, pageSize);
            fileRef = NBFileRef::fileRefWithData(bytes, notebook, QString(), QStringLiteral("pdf"));
            if (fileRef)
                fileRef->setCachedData(BWPDFDocument::open(bytes));
        }
        // Checked before a page is added, so a PDF page that gives no file leaves no empty page
        // behind.
        if (!fileRef)
            continue;

        NBPage *target = &page;
        std::shared_ptr<NBPage> newPage;
        if (newPages) {
            // The number is the page's place in the PDF, even when earlier pages were skipped:
            // index 2 of "Report.pdf" gives "Report p. 3".
            const QString name = QStringLiteral("%1 p. %2").arg(fileNameMinusExtension(path)).arg(index + 1);
            newPage = AddPageForDrop(notebook, *section, name, undoID);
            // An unreadable PDF page is merely skipped, but a page or note that cannot be made
            // ends the import; what was made so far stays.
            if (!newPage)
                break;
            if (!firstPage)
                firstPage = newPage;
            target = newPage.get();
        }
        const std::shared_ptr<NBNote> note = _CreateAndRegisterNote(*target, noteType);
        if (!note)
            break;
        note->setFileRef(fileRef);
        // A default width of 0 means that no size is set, and the page's own size is scaled: 612
        // by 792 at 50 percent gives 306 by 396.
        const QSizeF size = defaultSize.width() != 0 ? defaultSize : pageSize * scale;
        note->setFrame(QRectF(position, size));
        if (pictures)
            note->setBorderSpec(PicturePageBorder());
        else
            static_cast<NBPDFNote &>(*note).setDisplayMode(0);
        notebook.registerUndoGuid(note->guid());
        if (notebook.storage())
            notebook.storage()->saveElement(note);
        if (!first)
            first = note;
        // On new pages each note keeps the same starting position and its GUID is not reported to
        // the caller.
        if (newPages) {
            _FinishPageForDrop(*section, *newPage);
        } else {
            if (guids)
                guids->append(note->guid());
            position.ry() += pageSize.height() + gap;
        }
    }

    if (newPages) {
        if (firstPage) {
            const std::weak_ptr<NBPage> weak = firstPage;
            // The page is selected from the event loop, after this import has returned. The weak
            // pointer keeps a page that has gone by then from being held or shown.
            QTimer::singleShot(0, [weak] {
                NBNotebookManager *manager = NBNotebookManager::current();
                if (const std::shared_ptr<NBPage> shown = weak.lock(); shown && manager)
                    manager->selectPage(shown);
            });
        }
    } else if (notebook.storage()) {
        notebook.storage()->saveElement(page.shared_from_this());
    }
    if (!first)
        notebook.popUndo();
    return first;
}
