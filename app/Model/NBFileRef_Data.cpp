/*
 * Moves a file reference's data between an in-memory cache, a file at a path, and the notebook's
 * store, which is reached through the file controller. The cache holds one kind of value at a
 * time, and replacing it goes through releaseCache so that a movie lets go of its player. Data
 * bound for the store is handed to the controller, and m_workOrderScheduled records that, so
 * scheduleWorkOrder does not hand it over again. Extension and modification time are looked up on
 * first need and then remembered.
 */
#include "Model/NBFileRef.h"

#include "BWImage.h"
#include "BWPDFPage.h"
#include "BWReplacementFile.h"
#include "Controllers/Q3FileController.h"
#include "Core/Q3DB.h"
#include "Core/fileSupport.h"
#include "FileItems.h"
#include "Model/NBDateText.h"
#include "Model/NBNoteMovie.h"
#include "Model/NBNotebook.h"
#include "bwFileTransfer.h"
#include "bwImageSaving.h"
#include "bwLog.h"
#include "bwPathStrings.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The data of file references: reading, caching, writing into the store and
// out to files.

namespace {

// The fallback for reads that end without bytes and without a more exact error to report.
BWError ReadError()
{
    return BWError{BWErrorDomain::OSStatus, kFileReadStatus, QStringLiteral("Unknown error reading the file."),
                   QString()};
}

// Opens a regular file for reading; -1 for anything else (never waits on a FIFO).
int OpenFile(const QString &path)
{
    // A path with no file system form counts as a failed open, so callers need only test for a
    // negative descriptor.
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    return name ? OpenRegularFileForReading(name->constData()) : -1;
}

// Sizes the array from fstat and fills it in one go. An empty file gives an engaged but empty
// array; nullopt means the file could not be opened, measured, allocated for or read in full.
std::optional<QByteArray> ReadWholeFile(const QString &path)
{
    const int descriptor = OpenFile(path);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat status {};
    // The allocation is as large as the file and may throw. Catching that here turns it into an
    // ordinary read failure and still reaches the close below.
    try {
        if (fstat(descriptor, &status) == 0 && status.st_size >= 0) {
            bytes.emplace(qsizetype(status.st_size), Qt::Uninitialized);
            if (ReadFully(descriptor, bytes->data(), uint64_t(status.st_size), 0) != 0)
                bytes.reset();
        }
    } catch (const std::bad_alloc &) {
        LogString("Allocation failed for %lu bytes.", static_cast<unsigned long>(status.st_size));
        bytes.reset();
    }
    close(descriptor);
    return bytes;
}

// Copies the regular file at source into the new file, piece by piece.
bool CopyFileInto(const QString &source, BWReplacementFile &file, BWError *error)
{
    const int descriptor = OpenFile(source);
    if (descriptor < 0) {
        if (error)
            *error = ErrorForErrno(errno);
        return false;
    }
    // One buffer of 1,048,576 bytes serves every pass, so memory use does not grow with the file.
    // If each read fills it, a file of 2.5 MiB takes three writes, and a fourth read returning 0
    // ends the loop.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool copied = true;
    for (;;) {
        const ssize_t count = RetryInterrupted([&] { return read(descriptor, buffer.data(), size_t(buffer.size())); });
        if (count < 0) {
            if (error)
                *error = ErrorForErrno(errno);
            copied = false;
        }
        // A count of 0 is the end of the file and leaves copied true; a negative count has already
        // cleared it. Otherwise the result of the write decides whether to go on.
        if (count <= 0 || !(copied = file.write(QByteArrayView(buffer.constData(), count), error)))
            break;
    }
    close(descriptor);
    return copied;
}

} // namespace

// Formats without a case of their own, the unknown one included, come out as tiff, in step with
// extension(), which treats a cached image of unknown format as TIFF.
QString ExtensionForImageFormat(ImageFormat format)
{
    switch (format) {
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

// The extension becomes part of a file name, so an unsuitable one is dropped whole, not trimmed:
// "p/df" gives an empty string. An empty result therefore means either none or refused.
QString SafeFileExtension(const QString &extension)
{
    const bool safe = extension.size() <= kLongestFileExtension && !extension.contains(u'/') &&
                      !extension.contains(QChar(0)) && !extension.contains(QLatin1String("..")) &&
                      extension != QLatin1String(".");
    return safe ? extension : QString();
}

// The dot entries are compared with the whole name, so "a..b" passes and ".." does not;
// SafeFileExtension refuses two dots anywhere.
bool IsSafeFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// Asks the path first, then the store's record, then goes by the kind of value cached. An empty
// result is not remembered as final: a later call tries again and may succeed once something is
// cached.
QString NBFileRef::extension() const
{
    if (m_extension.isEmpty()) {
        if (!m_path.isEmpty()) {
            m_extension = SafeFileExtension(pathExtension(m_path));
        } else if (Q3FileController *controller = fileController()) {
            const std::optional<QString> stored = controller->extensionForFile(guid());
            m_extension = stored ? SafeFileExtension(*stored) : QString();
        }
    }
    if (m_extension.isEmpty()) {
        if (std::holds_alternative<std::shared_ptr<BWImage>>(m_cachedData)) {
            // The choice is kept in m_imageFormat, so that a later encodedCache encodes in the
            // format the extension names.
            if (m_imageFormat == kImageFormatUnknown || m_imageFormat == kImageFormatNone)
                m_imageFormat = kImageFormatTIFF;
            m_extension = ExtensionForImageFormat(m_imageFormat);
        } else if (std::holds_alternative<std::shared_ptr<BWPDFDocument>>(m_cachedData)) {
            m_extension = QStringLiteral("pdf");
        } else if (std::holds_alternative<std::shared_ptr<NBNoteMovie>>(m_cachedData)) {
            m_extension = QStringLiteral("mov");
        } else if (std::holds_alternative<QString>(m_cachedData)) {
            m_extension = QStringLiteral("html");
        }
    }
    return m_extension.isEmpty() ? QString() : m_extension;
}

// Zero means unknown. m_hasNoModificationTime remembers that a look-up gave zero, so the file or
// the store is not asked again on every call.
uint64_t NBFileRef::fileModificationTime() const
{
    if (m_fileModificationTime == 0 && !m_hasNoModificationTime) {
        if (m_domain != kFileDomainStore && !m_path.isEmpty())
            m_fileModificationTime = FileModificationSeconds(m_path);
        else if (Q3FileController *controller = fileController())
            m_fileModificationTime = controller->modificationTimeForFile(guid());
        m_hasNoModificationTime = m_fileModificationTime == 0;
    }
    return m_fileModificationTime;
}

QString NBFileRef::modificationDateString() const
{
    const uint64_t seconds = fileModificationTime();
    if (seconds == 0)
        return QStringLiteral("<Unknown>");
    return MediumDateShortTimeText(seconds);
}

void NBFileRef::setFileModificationTime(uint64_t time)
{
    m_fileModificationTime = time;
    // With the flag cleared, setting a time of 0 makes the next fileModificationTime look it up
    // again.
    m_hasNoModificationTime = false;
}

// Reading through here counts as a use and puts off purge. Code that must not count as a use, such
// as extension() and purge itself, reads m_cachedData directly.
const NBFileRef::Cache &NBFileRef::cachedData()
{
    m_cacheLastUsed = CurrentElementTime();
    return m_cachedData;
}

// The value is taken as a copy of its own, so it survives releaseCache even when it came from the
// present cache.
void NBFileRef::setCachedData(Cache data)
{
    releaseCache();
    m_cachedData = std::move(data);
    m_cacheLastUsed = CurrentElementTime();
}

void NBFileRef::releaseCache()
{
    // The movie is shared, so dropping this pointer alone need not free its player.
    if (const auto *movie = std::get_if<std::shared_ptr<NBNoteMovie>>(&m_cachedData))
        (*movie)->releasePlayer();
    m_cachedData = std::monostate();
}

// Gives the cached image, or decodes one from cached bytes or, when nothing is cached, from
// readData, and caches the result in place of what was there. A cached PDF, movie or text trips
// the assertion and gives null.
std::shared_ptr<BWImage> NBFileRef::image()
{
    const Cache &cache = cachedData();
    if (const auto *cached = std::get_if<std::shared_ptr<BWImage>>(&cache))
        return *cached;
    // Cached bytes are the picture's own, as a picture met in text arrives.
    const auto *bytes = std::get_if<QByteArray>(&cache);
    BW_ASSERT(bytes || std::holds_alternative<std::monostate>(cache), "Cached image niot an image", return nullptr);
    // The bytes are copied out, which QByteArray does by sharing, because setImage below replaces
    // the cache that the pointer leads into.
    const std::optional<QByteArray> data = bytes ? std::optional<QByteArray>(*bytes) : readData();
    const std::shared_ptr<BWImage> image = data ? BWImage::initWithData(*data) : nullptr;
    if (!image)
        return nullptr;
    // Must come before setImage: with an image cached, extension() would settle on tiff for a
    // store reference that has no extension, and that guess would pass for the real one.
    const QString readExtension = m_domain != kFileDomainStore ? pathExtension(m_path) : extension();
    setImage(image);
    (void)image->bitmap();  // decoded once now, not while drawing
    // Must follow setImage, which resets the format to unknown.
    m_imageFormat = ImageFormatFromExtension(readExtension);
    if (m_extension.isEmpty())
        m_extension = readExtension;
    return image;
}

// While m_cacheRequired is set, purge leaves the cache alone, even a strong purge. image() ends
// here too, so a picture decoded from the store also stays in memory.
void NBFileRef::setImage(const std::shared_ptr<BWImage> &image)
{
    setCachedData(image);
    m_imageFormat = kImageFormatUnknown;
    m_cacheRequired = true;
}

// Bypasses the cache. The domain alone chooses between file and store here, whereas
// copyFileContents and writeFile go by whether the path is absolute.
std::optional<QByteArray> NBFileRef::readData()
{
    if (m_domain != kFileDomainStore) {
        const QString file = url();
        return file.isEmpty() ? std::nullopt : ReadWholeFile(file);
    }
    Q3FileController *controller = fileController();
    return controller ? controller->copyData(guid()) : std::nullopt;
}

std::shared_ptr<BWPDFDocument> NBFileRef::pdfDocument()
{
    if (const auto *cached = std::get_if<std::shared_ptr<BWPDFDocument>>(&cachedData()))
        return *cached;
    const std::optional<QByteArray> data = readData();
    const std::shared_ptr<BWPDFDocument> document = data ? BWPDFDocument::open(*data) : nullptr;
    if (!document) {
        LogString(QStringLiteral("PDF document not found or couldn't be loaded (data %1)").arg(guid()));
        return nullptr;
    }
    // A document without pages counts as none and is not cached, so the next call reads the data
    // again.
    if (document->pageCount() == 0)
        return nullptr;
    setCachedData(document);
    return document;
}

// Only cached raw bytes are used. For a cached image, PDF, movie or text the source is read
// instead, so nothing is encoded anew. An absolute path is read where verify found it; a relative
// or empty one means the store.
std::optional<QByteArray> NBFileRef::copyFileContents(BWError *error)
{
    if (const auto *bytes = std::get_if<QByteArray>(&cachedData()))
        return *bytes;
    std::optional<QByteArray> data;
    if (QDir::isAbsolutePath(m_path)) {
        QString found;
        if (!verify(&found, error))
            return std::nullopt;
        data = ReadWholeFile(found);
    } else if (Q3FileController *controller = fileController()) {
        data = controller->copyData(guid());
    }
    if (!data && error)
        *error = ReadError();
    return data;
}

std::shared_ptr<NBFileRef> NBFileRef::fileRefWithCopiedData(NBNotebook &other)
{
    const std::optional<QByteArray> bytes = copyFileContents(nullptr);
    Q3FileController *destination = other.fileController();
    if (!bytes || !destination)
        return nullptr;
    Q3FileController *source = fileController();
    const QString ext = extension();
    // A store reference keeps the format recorded in its own store; one without a store record
    // gets its format from the extension.
    const uint32_t format = m_domain == kFileDomainStore && source ? source->elementFormat(guid())
                                                                   : DataFormatForExtension(ext);
    std::shared_ptr<NBFileRef> copy = fileRefWithNotebook(other, QString());
    if (!copy)
        return nullptr;
    copy->m_extension = ext;
    copy->setFileModificationTime(fileModificationTime());
    destination->saveNoteData(*bytes, copy->guid(), format, ext, fileModificationTime());
    // The bytes were handed over on the line above, so scheduleWorkOrder must return at once for
    // the copy.
    copy->m_workOrderScheduled = true;
    return copy;
}

std::shared_ptr<NBFileRef> NBFileRef::fileRefWithData(const QByteArray &bytes, NBNotebook &notebook,
                                                      const QString &guid, const QString &extension)
{
    if (!notebook.fileController())
        return nullptr;
    std::shared_ptr<NBFileRef> made = fileRefWithNotebook(notebook, guid);
    if (!made)
        return nullptr;
    // The extension has to be set first, because storeData derives the data format from it.
    made->setExtension(extension);
    made->storeData(bytes);
    return made;
}

bool NBFileRef::storeData(const QByteArray &bytes)
{
    Q3FileController *controller = fileController();
    if (!controller)
        return false;
    // The old cache no longer matches the new bytes, and the new ones are not cached. From here
    // extension() cannot fall back on the kind of cached value, so it has to come from the field,
    // the path or the store.
    releaseCache();
    const uint64_t now = CurrentElementTime();
    setFileModificationTime(now);
    const QString ext = extension();
    controller->saveNoteData(bytes, guid(), DataFormatForExtension(ext), ext, now);
    m_workOrderScheduled = true;
    return true;
}

// A store reference needs only an extension, and its bytes are not looked for; an outside one
// needs a file that verifies. Other domains give false.
bool NBFileRef::canExport()
{
    if (m_domain == kFileDomainStore)
        return !extension().isEmpty();
    return m_domain == kFileDomainOutside && verify(nullptr, nullptr);
}

bool NBFileRef::writeFile(const QString &path, BWError *error)
{
    // Written beside the destination and put in its place only when whole, so
    // that a failure leaves what was there.
    if (const auto *bytes = std::get_if<QByteArray>(&cachedData())) {
        // Each step runs only if the one before succeeded, so replaceTarget is not reached after a
        // failed or partial write.
        const std::unique_ptr<BWReplacementFile> file = BWReplacementFile::create(path, 0666, error);
        return file && file->write(*bytes, error) && file->replaceTarget(error);
    }
    // The sources come in the same order as in copyFileContents, but a file is copied in pieces
    // and never held whole in memory.
    if (QDir::isAbsolutePath(m_path)) {
        QString found;
        if (!verify(&found, error))
            return false;
        const std::unique_ptr<BWReplacementFile> file = BWReplacementFile::create(path, 0666, error);
        return file && CopyFileInto(found, *file, error) && file->replaceTarget(error);
    }
    Q3FileController *controller = fileController();
    if (!controller) {
        if (error)
            *error = ReadError();
        return false;
    }
    return controller->exportData(guid(), path, error);
}

bool NBFileRef::saveToFile(const QString &path, BWError *error)
{
    // A local error is filled in, so that the reason still reaches the log when the caller passed
    // no error.
    BWError failure;
    if (writeFile(path, &failure))
        return true;
    if (error)
        *error = failure;
    else
        LogString(QStringLiteral("NBFileRef saveToFile:error: failed. %1").arg(failure.failureReason));
    return false;
}

// Turns the cache into bytes for the store: an image is encoded in m_imageFormat, raw bytes pass
// unchanged and text becomes UTF-8. A PDF, a movie or an empty cache gives nullopt.
std::optional<QByteArray> NBFileRef::encodedCache() const
{
    if (const auto *image = std::get_if<std::shared_ptr<BWImage>>(&m_cachedData)) {
        if (!*image || m_imageFormat == kImageFormatNone)
            return std::nullopt;
        ImageSaveInfo info;
        info.format = m_imageFormat;
        info.quality = 1.0;
        // An encoder that reports success but leaves no data counts as a failure, so an empty
        // picture is not stored.
        if (!SaveImageCore(image->get(), info, 0, 0) || info.data.isEmpty())
            return std::nullopt;
        return info.data;
    }
    if (const auto *bytes = std::get_if<QByteArray>(&m_cachedData))
        return *bytes;
    if (const auto *text = std::get_if<QString>(&m_cachedData))
        return text->toUtf8();
    return std::nullopt;
}

// Does its work once, until the flag is cleared. A reference with a path hands over the file
// itself; one without hands over its encoded cache. When encoding fails the flag stays clear, so a
// later call tries again.
void NBFileRef::scheduleWorkOrder()
{
    Q3FileController *controller = fileController();
    if (m_workOrderScheduled || !controller)
        return;
    if (!m_path.isEmpty()) {
        controller->saveNoteFile(m_path, guid(), m_deleteFileWhenImported);
        m_workOrderScheduled = true;
        return;
    }
    const std::optional<QByteArray> bytes = encodedCache();
    if (!bytes) {
        BW_ASSERT_FAILED("Can't get file data for work order");
        controller->reportError(kFileErrorInternal);
        return;
    }
    const QString ext = extension();
    m_workOrderScheduled = true;
    uint64_t time = fileModificationTime();
    if (time == 0)
        time = CurrentElementTime();
    controller->saveNoteData(*bytes, guid(), DataFormatForExtension(ext), ext, time);
}

// Does not look at m_workOrderScheduled, so each call hands the pending file over again. The false
// stands where scheduleWorkOrder passes m_deleteFileWhenImported.
void NBFileRef::scheduleDataWrite()
{
    if (Q3FileController *controller = fileController(); controller && !m_pendingPath.isEmpty())
        controller->saveNoteFile(m_pendingPath, guid(), false);
}

// Makes sure that a current copy of the stored file lies in the cache folder or, for opening, in
// the folder the host chose. The copy is stamped with the reference's modification time, and that
// stamp is how the next call knows it is current.
bool NBFileRef::isFileCached(bool forOpening, QString *path)
{
    Q3FileController *controller = fileController();
    if (!controller)
        return false;
    std::optional<QString> folder;
    if (forOpening) {
        const QString chosen = FileRefHost() ? FileRefHost()->openNoteFilePath() : QString();
        folder = chosen.isEmpty() ? NotebookFolderPath() + QStringLiteral("/Opened Note Files") : chosen;
        if (!QDir().mkpath(*folder))
            return false;
    } else {
        folder = PathToCacheFolder();
        if (!folder)
            return false;
    }
    // The GUID and the extension came with the record: neither may lead elsewhere.
    if (!IsSafeFileName(guid()))
        return false;
    const QString exported = stringByAppendingFile(*folder, guid(), extension());
    // Only a regular file of ours is taken as it is; a link put there is replaced.
    struct stat status {};
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(exported);
    const bool present = name && lstat(name->constData(), &status) == 0 && S_ISREG(status.st_mode);
    uint64_t time = fileModificationTime();
    // Any difference, older or newer, exports again. With a reference dated 1000, a copy stamped
    // 1000 is reused; once the reference says 1200, the copy is written anew and stamped 1200.
    if (!present || time == 0 || uint64_t(status.st_mtime) != time) {
        if (!controller->exportData(guid(), exported, nullptr))
            return false;
        if (time == 0) {
            // An undated reference takes the present time as its own; left at 0, it would be
            // exported again on every call.
            setFileModificationTime(time = CurrentElementTime());
            // The base method is called directly, because the override expects cached data, which
            // an export does not need.
            NBElement::setDirty(true);
        }
        // Whole seconds, since the comparison above is in seconds. AT_SYMLINK_NOFOLLOW stamps the
        // entry itself, the same one that lstat examined.
        const struct timespec times[2] = {{time_t(time), 0}, {time_t(time), 0}};
        if (name)
            utimensat(AT_FDCWD, name->constData(), times, AT_SYMLINK_NOFOLLOW);
    }
    BWFileLocator locator(exported);
    locator.verify(nullptr);
    m_locator = locator;
    if (path)
        *path = exported;
    return true;
}

void NBFileRef::openFileForNote(NBElement &note)
{
    QString path;
    // An outside reference stops at the domain test and keeps the path verify found. A store
    // reference goes on to isFileCached, which puts the exported copy's path in its place.
    if (verify(&path, nullptr) && m_domain == kFileDomainStore && isFileCached(true, &path))
        m_openedExternally = true;
    if (path.isEmpty())
        return;
    // The observer is added before the host opens the file, with the time known beforehand, so
    // that a change made straight after opening can be noticed.
    if (Q3FileController *controller = fileController())
        controller->addFileObserver(path, note, guid(), fileModificationTime());
    NBFileRefHost *host = FileRefHost();
    // When the host fails to open a file outside the store, it is asked to reveal it; an exported
    // copy is not revealed.
    if (host && !host->openFile(path) && m_domain == kFileDomainOutside)
        host->revealFile(path);
}

// Drops a cache that is not required. Unless strong, it must have been unused for the whole
// lifetime: last used at 100, it may go once now reaches 100 + kCacheLifetime.
void NBFileRef::purge(uint64_t now, bool strong)
{
    if (m_cacheRequired || std::holds_alternative<std::monostate>(m_cachedData))
        return;
    if (!strong && now < m_cacheLastUsed + kCacheLifetime)
        return;
    // These checks hold for a strong purge as well.
    NBFileRefHost *host = FileRefHost();
    if (host && (host->isOnShownPage(*this) || host->isPlaying(*this)))
        return;
    // A movie that plays keeps playing, whoever started it.
    if (const auto *movie = std::get_if<std::shared_ptr<NBNoteMovie>>(&m_cachedData); movie && (*movie)->isPlaying())
        return;
    releaseCache();
    m_cacheLastUsed = 0;
}

// Setting and clearing both count as a use and put off purge.
void NBFileRef::setDirty(bool dirty)
{
    BW_ASSERT(!dirty || !std::holds_alternative<std::monostate>(m_cachedData), "No cached data when setting dirty");
    NBElement::setDirty(dirty);
    m_cacheLastUsed = CurrentElementTime();
}

namespace {

// Pictures met in text become store references holding their bytes.
class FileRefElementMakerImpl : public NBFileRefMaker
{
public:
    std::shared_ptr<NBElement> makeImageFileRef(NBNotebook &notebook, const QString &guid, const QByteArray &bytes,
                                                const QString &extension) override
    {
        if (bytes.isEmpty())
            return nullptr;
        std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithNotebook(notebook, guid);
        if (!fileRef)
            return nullptr;
        // The extension must be set before the work order, which takes the data format from it,
        // and the bytes must be cached by then, since encodedCache passes them on unchanged.
        fileRef->setExtension(extension);
        fileRef->setImageFormat(ImageFormatFromExtension(extension));
        fileRef->setCachedData(bytes);
        fileRef->scheduleWorkOrder();
        return fileRef;
    }
};

} // namespace

// One maker without state serves all callers; it is created at the first call and lasts until the
// program ends.
NBFileRefMaker &FileRefElementMaker()
{
    static FileRefElementMakerImpl maker;
    return maker;
}
