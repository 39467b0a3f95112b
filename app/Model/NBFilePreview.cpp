/*
 * Makes a small picture of a file in the background and hands it to the note that shows the file.
 * NBMakePreviewOperation runs on a queue thread, where MakeFilePreview tries an image decoder,
 * then a PDF renderer, then the desktop's thumbnailer. The outcome travels as a self-contained
 * NBFilePreviewResult to the application's thread, where FilePreviewCreated looks the note up by
 * its GUID. The worker never touches the note itself, so the note may vanish while the picture is
 * being made.
 */
#include "Model/NBFilePreview.h"

#include "BWAlertService.h"
#include "BWPDFPage.h"
#include "Model/NBElement.h"
#include "Model/NBFileNote.h"
#include "Model/NBNotebookRegistry.h"
#include "Thumbnails.h"
#include "bwThread.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QThreadPool>

#include <cmath>

namespace {

// Borrowed pointer: whoever installs a queue keeps it alive until another, or null, is installed.
QThreadPool *g_previewQueue = nullptr;

QImage PictureFromImageReader(const QString &path)
{
    QImageReader reader(path);
    // The bytes decide the format, so a picture with a wrong or missing extension still decodes.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return QImage();
    const QSize size = reader.size();
    // Decoders that can scale while reading never make the whole picture.
    if (size.isValid() && (size.width() > kFilePreviewSize || size.height() > kFilePreviewSize))
        reader.setScaledSize(size.scaled(kFilePreviewSize, kFilePreviewSize, Qt::KeepAspectRatio));
    return reader.read();
}

QImage PictureOfFirstPage(const QString &path)
{
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::openFile(path);
    const std::unique_ptr<BWPDFPage> page = document ? BWPDFPage::initWithPage(document, 0) : nullptr;
    if (!page)
        return QImage();
    // The comparison is negated so that NaN bounds are rejected along with zero and negative ones.
    const QSizeF bounds = page->bounds().size();
    if (!(bounds.width() > 0 && bounds.height() > 0))
        return QImage();
    // Small pages are enlarged too: 612 x 792 points become 396 x 512 pixels. A page of 1 x 2000
    // would round to a width of 0, which expandedTo lifts to 1.
    const QSize size = bounds.scaled(kFilePreviewSize, kFilePreviewSize, Qt::KeepAspectRatio).toSize();
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and a PDF page need not paint its own background.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    page->drawInRect(painter, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    return picture;
}

} // namespace

QImage MakeFilePreview(const QString &path)
{
    QImage picture = PictureFromImageReader(path);
    if (picture.isNull() && QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("application/pdf")))
        picture = PictureOfFirstPage(path);
    if (picture.isNull())
        return platform::DesktopThumbnail(path, kFilePreviewSize);
    // Catches pictures whose size the reader could not tell before decoding, which therefore came
    // whole.
    if (picture.width() > kFilePreviewSize || picture.height() > kFilePreviewSize)
        picture = picture.scaled(kFilePreviewSize, kFilePreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

NBMakePreviewOperation::NBMakePreviewOperation(const QString &filePath, const QString &fileRefGuid,
                                               const QString &noteGuid, bool undo, bool warnOnErrror)
    : m_filePath(filePath), m_fileRefGuid(fileRefGuid), m_noteGuid(noteGuid), m_undo(undo),
      m_warnOnErrror(warnOnErrror)
{
}

bool NBMakePreviewOperation::performOperation()
{
    SetThreadName(QStringLiteral("quilo.preview"));
    NBFilePreviewResult result;
    result.name = m_filePath.section(u'/', -1);
    result.noteGuid = m_noteGuid;
    result.undo = m_undo;
    result.image = MakeFilePreview(m_filePath);
    // Only a real picture gets a time and a reference GUID; a failure sent for the warning keeps 0
    // and an empty string.
    const bool made = !result.image.isNull();
    if (made) {
        result.lastSave = CurrentElementTime();
        result.ref = m_fileRefGuid;
    } else if (!m_warnOnErrror) {
        return false;
    }
    // The lambda holds its own copy of the result, so the queued call does not depend on this
    // operation still existing.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [result] { FilePreviewCreated(result); }, Qt::QueuedConnection);
    return made;
}

void FilePreviewCreated(const NBFilePreviewResult &result)
{
    NBOpenNotebooks *open = OpenNotebooks();
    NBNotebookRegistry *notebook = open ? open->notebookForElementGuid(result.noteGuid) : nullptr;
    const auto note = notebook ? std::dynamic_pointer_cast<NBFileNote>(
                                     notebook->elementForGuid(result.noteGuid, kElementNote))
                               : nullptr;
    if (!note)
        return;
    // A null picture arrives here only from an operation that was asked to warn.
    if (result.image.isNull()) {
        GiveAlert(QStringLiteral("Can't use preview for file."),
                  QStringLiteral("I was not able to retrieve the preview for the file \"%1\", so I can't use it in "
                                 "place of the icon.")
                      .arg(result.name));
        return;
    }
    note->previewCreated(result.image, result.ref, result.undo, result.lastSave);
}

QThreadPool &PreviewOperationQueue()
{
    return g_previewQueue ? *g_previewQueue : *QThreadPool::globalInstance();
}

void SetPreviewOperationQueue(QThreadPool *queue)
{
    g_previewQueue = queue;
}
