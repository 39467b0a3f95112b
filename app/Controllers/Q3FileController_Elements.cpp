/*
 * Turns changes in the model into work orders on the notebook file and answers reads of stored
 * elements. A save encodes its element, or takes data as given, gives it a locator with type and
 * format, and hands the order to dispatchWorkOrder. Reads look the GUID up in the directory and
 * fetch the bytes with copyDataFrom, which checks each range against the file size. One element
 * can be put off under m_deferredElementGuid; the saves and deleteElement write it out before
 * their own work. An element that could not be encoded stays in m_unrecordedGuids until a later
 * save succeeds or it is deleted or gone.
 */
#include "Controllers/Q3FileController.h"

#include "BWError.h"
#include "BWFileReaderWriter.h"
#include "BWReplacementFile.h"
#include "BWXmlEncoder.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Controllers/Q3WorkOrder.h"
#include "Core/fileSupport.h"
#include "Model/NBElement.h"
#include "NotificationCenter.h"
#include "bwEncryption.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <utility>

// The writes through which the model stores its elements while a notebook is
// open, each a work order (durable at the next commit), and the reads of
// elements through the open file.

namespace {

// Invalid dates and dates before 1970 both give 0, so a negative count never wraps to a huge
// unsigned time.
uint64_t SecondsSince1970(const QDateTime &date)
{
    const qint64 seconds = date.isValid() ? date.toSecsSinceEpoch() : 0;
    return seconds < 1 ? 0 : uint64_t(seconds);
}

} // namespace

// Encodes the element and dispatches its record, unless the same section, page or note was the
// last one saved in the current undo step; then the write is only posted. Without a work queue or
// an open notebook the call does nothing.
void Q3FileController::saveElement(NBElement &element)
{
    Q3StoredNotebook *notebook = stored();
    if (!m_workQueue || !notebook)
        return;
    const int32_t type = element.elementType();
    if (type != kElementFileRef)
        element.setDirty(true);
    // This can call saveElement for another element and so change m_lastElementGuid; it therefore
    // has to come before the repeated-save check below.
    saveDeferredElement();
    if (type != kElementNotebook)
        m_customTags.elementWritten(element);
    const bool deferrable = type == kElementSection || type == kElementPage || type == kElementNote;
    const uint32_t undoId = deferrable ? notebook->currentUndoId() : 0;
    // Example: the first save of a page in undo step 7 is written at once and leaves its GUID and
    // 7 behind. A second save in step 7 matches both and is posted; one in step 8 is written at
    // once again.
    if (deferrable && m_lastElementGuid == element.guid() && undoId == m_lastElementUndoId) {
        postDeferredSave(element.guid());
        return;
    }
    // Other types clear the GUID, so the next section, page or note is written at once, even the
    // one saved just before.
    m_lastElementGuid = deferrable ? element.guid() : QString();
    m_lastElementUndoId = undoId;

    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, &notebook->registry(), kSaveModeElement, false);
    QSet<QString> customTags;
    if (type == kElementNotebook) {
        // The tags are counted from the notebook element once; after that elementWritten and
        // elementDeleted report the changes. The set is copied into a local that has to outlive
        // saveToXml, because saveInfo holds only a pointer to it.
        if (!m_customTags.counted())
            m_customTags.count(element);
        customTags = m_customTags.guids();
        saveInfo.customTagGuids = &customTags;
    }
    saveInfo.storeForm = true;
    saveInfo.path = m_notebookPath;
    saveInfo.password = element.savePassword();
    BWXmlEncoder encoder;
    if (!element.saveToXml(encoder, saveInfo)) {
        // The change is not in the file: the element stays dirty, the user
        // hears of it, and no commit succeeds until its record can be made.
        LogString(QStringLiteral("Element XML save for %1 failed").arg(element.guid()));
        m_unrecordedGuids.insert(element.guid());
        m_orderError = kFileErrorCantEncodeItem;
        if (!m_suppressWarning)
            reportError(kFileErrorCantEncodeItem);
        return;
    }
    m_unrecordedGuids.remove(element.guid());
    Q3ElementLocator locator;
    // The range check guards the table index: types outside 0 to 5 become kQ3TypeError instead of
    // reading past the table.
    locator.type = type >= 0 && type <= 5 ? g_elementTypes[type] : kQ3TypeError;
    locator.format = kQ3FormatXml;
    auto order = std::make_shared<Q3WorkOrder>(element.guid(), locator, 0);
    order->setData(utf8Bytes(encoder.xml()));
    order->setStoreElement(true);
    // A note's order names its parent page and a page's order names itself; sections and the
    // notebook leave the page GUID unset.
    if (type == kElementNote)
        order->setPageGuid(element.parentGuid());
    else if (type == kElementPage)
        order->setPageGuid(element.guid());
    dispatchWorkOrder(order);
}

// Repeated saves of one element in one undo step are written once, when the
// event loop is idle; several requests before then make one write.
void Q3FileController::postDeferredSave(const QString &guid)
{
    const bool posted = !m_deferredSaveGuid.isEmpty();
    if (posted && m_deferredSaveGuid == guid)
        return;
    m_deferredSaveGuid = guid;
    if (posted)
        return;
    // The timer is bound to m_context: Qt drops the call if that object is destroyed first. The
    // GUID is read when the timer fires, not when it is posted, and is cleared before the
    // notification so that an observer's save can post again.
    QTimer::singleShot(0, m_context.get(), [this] {
        const QString item = std::exchange(m_deferredSaveGuid, QString());
        // Empty when a commit came first and wrote it.
        if (item.isEmpty())
            return;
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("hfquilo.q3fcdefer"), this, {{QStringLiteral("item"), item}});
    });
}

// Writes an element whose save was posted. saveElement stores the current undo step again when it
// writes, so in step 7 the field goes 7, 6, 7 and a further save in that step is posted as before.
// An element no longer in the registry is skipped.
void Q3FileController::saveRepeatedElement(const QString &guid)
{
    // Lowered so that the repeated-save check lets this write through.
    --m_lastElementUndoId;
    Q3StoredNotebook *notebook = stored();
    if (!notebook)
        return;
    if (const std::shared_ptr<NBElement> element = notebook->registry().elementForGuid(guid, 0))
        saveElement(*element);
}

void Q3FileController::saveNoteData(const QByteArray &data, const QString &guid, uint32_t format,
                                    const QString &extension, uint64_t modificationTime)
{
    if (!m_workQueue)
        return;
    saveDeferredElement();
    Q3ElementLocator locator;
    locator.type = kQ3TypeData;
    locator.format = format;
    auto order = std::make_shared<Q3WorkOrder>(guid, locator, modificationTime);
    order->setData(data);
    // Only an unknown format needs its extension stored; for the known ones extensionForFile
    // derives it from the format.
    if (format == kQ3FormatUnknown)
        order->setExtension(extension);
    dispatchWorkOrder(order);
    // Reads answer the new data until the write completes.
    Q3ElementLocator *current = locatorForGuid(guid);
    // A GUID without an entry gets one from the order's locator, so that copyData finds the cached
    // bytes before anything is on the disk. compactElements passes over entries with cached data.
    if (!current)
        current = &enterLocator(guid, order->locator());
    current->cachedData = data;
}

// The order carries the path and not the bytes, so failedOrderData cannot answer for it should it
// fail. The suffix of the path decides the format.
void Q3FileController::saveNoteFile(const QString &path, const QString &guid, bool deleteFile)
{
    if (!m_workQueue)
        return;
    saveDeferredElement();
    const QFileInfo info(path);
    Q3ElementLocator locator;
    locator.type = kQ3TypeData;
    locator.format = DataFormatForExtension(info.suffix());
    auto order = std::make_shared<Q3WorkOrder>(guid, locator, SecondsSince1970(info.lastModified()));
    order->setFilePath(path);
    order->setDeleteFile(deleteFile);
    dispatchWorkOrder(order);
}

// Stores the text under the GUID of the file reference, not that of the note. The format is LUMX
// with or without a password; only the type, kQ3TypeCrypt or kQ3TypeData, tells whether the bytes
// are enciphered.
void Q3FileController::saveTextNoteData(NBElement &note, const QString &fileRefGuid, const QString &lumx,
                                        const QString &savePassword, const QString &pageGuid)
{
    if (!m_workQueue)
        return;
    saveDeferredElement();
    QString text = lumx;
    if (!savePassword.isEmpty()) {
        DesKeySchedule key;
        SetEncryptionPassword(key, savePassword);
        const std::optional<QString> enciphered = EncryptString(key, lumx);
        if (!enciphered) {
            LogString(QStringLiteral("LUMX save for %1 failed").arg(note.guid()));
            reportError(kFileErrorCantEncodeText);
            return;
        }
        text = *enciphered;
    }
    // An empty text counts as a failed save: no order is made, so this call does not replace the
    // text stored before.
    if (text.isEmpty()) {
        LogString(QStringLiteral("LUMX save for %1 failed").arg(note.guid()));
        reportError(kFileErrorCantEncodeText);
        return;
    }
    Q3ElementLocator locator;
    locator.type = savePassword.isEmpty() ? kQ3TypeData : kQ3TypeCrypt;
    locator.format = kQ3FormatLumx;
    auto order = std::make_shared<Q3WorkOrder>(fileRefGuid, locator, CurrentElementTime());
    order->setData(text.toUtf8());
    order->setPageGuid(pageGuid);
    dispatchWorkOrder(order);
}

void Q3FileController::deleteElement(NBElement &element, const std::vector<std::shared_ptr<NBElement>> &usedFileRefs)
{
    BW_ASSERT(element.elementType() != kElementFileRef, "Don't delete file refs", return);
    saveDeferredElement();
    // A deleted element needs no record any more, so it must not be left among those that hold up
    // commits.
    m_unrecordedGuids.remove(element.guid());
    m_customTags.elementDeleted(element);
    // The locator points into the directory, so its block is put on the pending list before the
    // entry is removed; the other way round the pointer would dangle.
    if (const Q3ElementLocator *locator = locatorForGuid(element.guid())) {
        addLocatorToPending(*locator);
        removeLocator(element.guid());
    }
    // The directory changed: the next commit has something to write.
    m_needCommit = true;
    // The data of these references is not freed here; they are only marked.
    for (const std::shared_ptr<NBElement> &fileRef : usedFileRefs)
        if (auto *stored = dynamic_cast<Q3StoredFileRef *>(fileRef.get()))
            stored->setPossiblyDeleted(true);
    if (Q3StoredNotebook *notebook = stored())
        notebook->setLastElementSaveTime(CurrentElementTime());
}

// The set is emptied before the loop because saveElement puts a GUID back when encoding fails
// again. Elements that have left the registry drop out.
void Q3FileController::retryUnrecordedElements()
{
    Q3StoredNotebook *notebook = stored();
    const QSet<QString> unrecorded = std::exchange(m_unrecordedGuids, {});
    for (const QString &guid : unrecorded) {
        const std::shared_ptr<NBElement> element = notebook ? notebook->registry().elementForGuid(guid, 0) : nullptr;
        if (!element)
            continue;
        // Written now, not put off to idle time as a repeated save would be.
        m_lastElementGuid.clear();
        saveElement(*element);
    }
}

// Only one element is held back at a time, so the earlier one is written before its GUID is
// replaced. An empty GUID just writes out the one held.
void Q3FileController::setDeferredElementGuid(const QString &guid)
{
    saveDeferredElement();
    m_deferredElementGuid = guid;
}

// The GUID is cleared before saveElement runs, because saveElement calls this method first; still
// set, it would recurse without end. This GUID is separate from m_deferredSaveGuid, which waits
// for the idle timer.
void Q3FileController::saveDeferredElement()
{
    if (m_deferredElementGuid.isEmpty())
        return;
    const QString guid = m_deferredElementGuid;
    m_deferredElementGuid.clear();
    Q3StoredNotebook *notebook = stored();
    if (!notebook)
        return;
    if (const std::shared_ptr<NBElement> element = notebook->registry().elementForGuid(guid, 0))
        saveElement(*element);
}

std::optional<QByteArray> Q3FileController::copyDataFrom(uint64_t offset, uint64_t length)
{
    const uint64_t size = m_accessor ? m_accessor->fileSize() : 0;
    // The subtraction cannot wrap once offset is within size, while offset + length could. With a
    // size of 1000 and an offset of 900, a length of 200 fails against the 100 bytes left. Without
    // an accessor the size is 0, so only an empty range passes, and that one never touches the
    // accessor.
    if (offset > size || length > size - offset || length > uint64_t(std::numeric_limits<qsizetype>::max() / 2))
        return std::nullopt;
    QByteArray bytes;
    // A length within the file can still exceed the memory at hand; that becomes a failed read
    // instead of an exception for the callers.
    try {
        bytes.resize(qsizetype(length));
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    if (length > 0 && !m_accessor->readDataTo(bytes.data(), length, offset))
        return std::nullopt;
    return bytes;
}

// Tries three sources in turn: a failed order when the directory has no entry, the cached bytes of
// a write under way, then the file.
std::optional<QByteArray> Q3FileController::copyData(const QString &guid)
{
    const Q3ElementLocator *locator = locatorForGuid(guid);
    if (!locator)
        return failedOrderData(guid);
    if (locator->cachedData)
        return locator->cachedData;
    const std::optional<QByteArray> prefix = copyDataFrom(locator->location, kQ3RecordSize);
    if (!prefix) {
        LogString(QStringLiteral("Can't read prefix for element %1").arg(guid));
        return std::nullopt;
    }
    // The data length comes from the element's own prefix; the directory entry gives the place and
    // the extension length. With a location of 6400 and a 3-byte extension, the data starts at
    // 6400 + 64 + 3 = 6467.
    const Q3DBElementPrefix element = Q3DBElementPrefix::unpack(reinterpret_cast<const uint8_t *>(prefix->constData()));
    return copyDataFrom(locator->location + kQ3RecordSize + locator->extensionLength, element.dataLength);
}

// Keeps data readable whose write failed. The first failed order for the GUID that has no file
// path answers.
std::optional<QByteArray> Q3FileController::failedOrderData(const QString &guid) const
{
    for (const std::shared_ptr<Q3WorkOrder> &order : m_failedOrders)
        if (order->guid() == guid && order->filePath().isEmpty())
            return order->data();
    return std::nullopt;
}

// Text stored under a password comes back still enciphered: the format is checked here, the type
// is not. Formats that are not text give no string.
std::optional<QString> Q3FileController::copyString(const QString &guid)
{
    Q3ElementLocator *locator = locatorForGuid(guid);
    if (!locator)
        return std::nullopt;
    const uint32_t format = formatFromLocator(*locator);
    if (format != kQ3FormatRtf && format != kQ3FormatXml && format != kQ3FormatHtml && format != kQ3FormatLumx &&
        format != kQ3FormatDraw)
        return std::nullopt;
    BW_ASSERT(locator->extensionLength == 0, "Non-zero extension for text");
    const std::optional<QByteArray> bytes = copyDataFrom(locator->location + kQ3RecordSize, locator->length);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

uint32_t Q3FileController::elementFormat(const QString &guid)
{
    Q3ElementLocator *locator = locatorForGuid(guid);
    return locator ? formatFromLocator(*locator) : kQ3FormatError;
}

uint32_t Q3FileController::elementType(const QString &guid) const
{
    const auto found = m_directory.find(guid);
    return found == m_directory.end() ? kQ3TypeError : found->type;
}

std::optional<QString> Q3FileController::extensionForFile(const QString &guid)
{
    Q3ElementLocator *locator = locatorForGuid(guid);
    if (!locator)
        return std::nullopt;
    switch (formatFromLocator(*locator)) {
    case kQ3FormatPdf:
        return QStringLiteral("pdf");
    case kQ3FormatRtf:
        return QStringLiteral("rtf");
    case kQ3FormatPng:
        return QStringLiteral("png");
    case kQ3FormatXml:
    case kQ3FormatDraw:
    case kQ3FormatLumx:
        return QStringLiteral("xml");
    case kQ3FormatTiff:
        return QStringLiteral("tiff");
    case kQ3FormatJpeg:
        return QStringLiteral("jpg");
    case kQ3FormatHtml:
        return QStringLiteral("html");
    // The extension lies between the prefix and the data: 3 bytes for an element at 6400 are read
    // from 6464 on.
    case kQ3FormatUnknown: {
        if (locator->extensionLength == 0)
            return std::nullopt;
        const std::optional<QByteArray> bytes =
            copyDataFrom(locator->location + kQ3RecordSize, locator->extensionLength);
        if (!bytes)
            return std::nullopt;
        return QString::fromUtf8(*bytes);
    }
    default:
        return std::nullopt;
    }
}

bool Q3FileController::embeddedInText(const QString &guid) const
{
    const auto found = m_directory.find(guid);
    return found != m_directory.end() && found->embeddedInText;
}

// 0 stands for an absent element and an unreadable prefix as well as for a time stored as 0, so
// callers cannot tell these apart.
uint64_t Q3FileController::modificationTimeForFile(const QString &guid)
{
    const Q3ElementLocator *locator = locatorForGuid(guid);
    if (!locator)
        return 0;
    const std::optional<QByteArray> prefix = copyDataFrom(locator->location, kQ3RecordSize);
    if (!prefix)
        return 0;
    return Q3DBElementPrefix::unpack(reinterpret_cast<const uint8_t *>(prefix->constData())).modificationTime;
}

// The data is written beside the destination and then put in its place, so
// that a failed export never leaves the destination removed or half written.
bool Q3FileController::exportData(const QString &guid, const QString &path, BWError *error)
{
    // The data is read in full before a file is created, so an unreadable element leaves the
    // destination's folder untouched.
    const std::optional<QByteArray> data = copyData(guid);
    if (!data) {
        logError(kFileErrorCantRead, m_notebookPath, error);
        return false;
    }
    const std::unique_ptr<BWReplacementFile> file = BWReplacementFile::create(path, 0666, error);
    // The chain stops at the first failure, so replaceTarget is not reached after an incomplete
    // write.
    return file && file->write(*data, error) && file->replaceTarget(error);
}
