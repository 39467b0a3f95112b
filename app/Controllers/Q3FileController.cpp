/*
 * Builds a controller for a notebook file and manages its hold on that file. A path with another
 * extension is converted first; then readQ3DB yields the notebook, which is tied to the new
 * controller unless it already has one. The file object in m_accessor is a plain reader or a
 * reader-writer, and m_readOnly together with its class decides whether writer() gives anything.
 * Work orders write through that object, so the methods that replace or drop it first wait for
 * them and process the finished ones. Failures to open are logged, and shown to the user when
 * asked for and an alert service exists.
 */
#include "Controllers/Q3FileController.h"

#include "BWAlertService.h"
#include "BWArray.h"
#include "BWFileReader.h"
#include "BWFileReaderWriter.h"
#include "BWFileSystem.h"
#include "BWWriteBuffer.h"
#include "Controllers/Q3Conversion.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Controllers/Q3WorkOrder.h"
#include "Controllers/Q3WorkQueue.h"
#include "Core/fileSupport.h"
#include "NotificationCenter.h"
#include "FileItems.h"
#include "Model/NBElement.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwSafeFileReplace.h"

#include <QFileInfo>
#include <QtEndian>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

// How a controller comes into being for an existing or replaced file, and how
// it gets at the file: read-only or read-write under the write mutex, asking
// the user when someone else holds the mutex.

namespace {

// Both makers are plain pointers, null until installed. Nothing here deletes them, so whoever
// installs one keeps it alive while it is in use.
Q3NotebookMaker *g_notebookMaker = nullptr;
Q3NewNotebookMaker *g_newNotebookMaker = nullptr;

QString Quoted(const char *format, const QString &first, const QString &second = QString())
{
    QString text = QString::fromUtf8(format);
    text.replace(QStringLiteral("%1"), first);
    return text.replace(QStringLiteral("%2"), second);
}

// The notebook's name: the file name without its notebook extensions.
QString NotebookNameForPath(const QString &path)
{
    return QFileInfo(FixNotebookPathExtension(path, QString())).fileName();
}

} // namespace

void SetQ3NotebookMaker(Q3NotebookMaker *maker)
{
    g_notebookMaker = maker;
}

Q3NotebookMaker *Q3NotebookMakerInstalled()
{
    return g_notebookMaker;
}

void SetQ3NewNotebookMaker(Q3NewNotebookMaker *maker)
{
    g_newNotebookMaker = maker;
}

Q3NewNotebookMaker *Q3NewNotebookMakerInstalled()
{
    return g_newNotebookMaker;
}

QString OpenFailureText(FileErrorCode code, const QString &notebookName, const QString &owner)
{
    // The format supplies the full stop after the reason, so the reasons filled in below end
    // without one.
    const char *cantOpen = "The notebook \"%1\" can't be opened. %2.";
    switch (code) {
    // An empty owner becomes "an unknown person"; reportOpenFailure passes none, so its text reads
    // that way.
    case kFileErrorInUse:
        return Quoted(cantOpen, notebookName,
                      QStringLiteral("The file is currently being used by ") +
                          (owner.isEmpty() ? QStringLiteral("an unknown person") : owner));
    case kFileErrorNoPermission:
        return Quoted(cantOpen, notebookName,
                      QStringLiteral("You don't have permission to access the file or its folder"));
    case kFileErrorNewerVersion:
        return Quoted("The notebook you're trying to open, \"%1\", was created by a later version of Quilo, so it "
                      "can't be opened.\n\nPlease go to our website and download the latest version.",
                      notebookName);
    default:
        break;
    }
    // Damage gets a sentence of its own; the codes not handled above fall back on the general
    // description.
    const QString reason = code == kFileErrorDamaged
                               ? QStringLiteral("The file appears to be damaged; its contents can't be identified")
                               : FileErrorDescription(code);
    return Quoted("The notebook \"%1\" can't be opened. %2.\n\nPlease contact Harrowfen so we can help you resolve "
                  "this issue.",
                  notebookName, reason);
}

QString NotANotebookText(const QString &fileName)
{
    return Quoted("The file \"%1\" is not a Quilo notebook, so it can't be opened.", fileName);
}

Q3FileController::Q3FileController() : m_context(std::make_unique<QObject>())
{
    observeNotifications();
}

Q3FileController::~Q3FileController()
{
    // The observers' lambdas hold a bare this, so they have to be gone before the controller is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The outside files are checked whenever the application becomes active; a
// deferred element is written at normalisation; the coalesced idle save of
// an element runs on this controller's own notification.
void Q3FileController::observeNotifications()
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("hfquilo.normalize"), nullptr, [this](const platform::Notification &) {
        // Normalisation is announced whether or not this controller has an element waiting; an
        // empty GUID means there is nothing to write.
        if (!m_deferredElementGuid.isEmpty())
            saveDeferredElement();
    });
    center.addObserver(this, QStringLiteral("hfquilo.q3fcdefer"), this, [this](const platform::Notification &note) {
        saveRepeatedElement(note.userInfo.value(QStringLiteral("item")).toString());
    });
    // The cast fails in a process without a GUI application, and then no activation check is set
    // up. m_context is the connection's context object: when it is destroyed with the controller,
    // Qt drops the connection, so the lambda cannot run on a dead controller.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::applicationStateChanged, m_context.get(),
                         [this](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 fileTimerPopped();
                         });
}

Q3StoredNotebook *Q3FileController::stored() const
{
    return m_notebook ? m_notebook->storedNotebook() : nullptr;
}

BWFileReaderWriter *Q3FileController::writer() const
{
    // Null in three cases: the controller is marked read-only, there is no accessor, or the
    // accessor is a plain reader, as updateNotebookPath opens for a locked notebook. Callers have
    // to test the result.
    return m_readOnly ? nullptr : dynamic_cast<BWFileReaderWriter *>(m_accessor.get());
}

void Q3FileController::prepareForWorkOrders()
{
    // Repeated calls keep the first queue, so orders already in it are not lost.
    if (m_workQueue)
        return;
    // The accessor must have been opened for writing before this is called.
    BW_ASSERT(writer(), "Work queue for a read-only file", return);
    const QString name = m_notebookPath.isEmpty() ? QString() : NotebookNameForPath(m_notebookPath);
    m_workQueue = std::make_unique<Q3WorkQueue>(Q3WorkQueueName(name));
}

std::shared_ptr<Q3FileController> Q3FileController::controllerWithOldFile(const QString &path,
                                                                          const BWFileLocator *locator,
                                                                          QString &guid, int32_t &type,
                                                                          bool reportErrors)
{
    auto controller = std::make_shared<Q3FileController>();
    controller->m_notebookPath = path;
    // The extension alone, in any letter case, decides whether the file is converted; its content
    // is looked at later.
    if (pathExtension(path).compare(QLatin1String("HFquilo3"), Qt::CaseInsensitive) != 0) {
        if (!controller->convertOldNotebook(reportErrors))
            return nullptr;
        // The converted file is found by its path alone.
        locator = nullptr;
    }
    // The list serves the call only; controllerWithRedirectedNotebook, by contrast, hands its list
    // to the caller.
    QStringList fileRefGuids;
    // The return value is not used: whether m_notebook is set afterwards decides. The path must be
    // final by now, as it may have been replaced by the conversion.
    controller->readQ3DB(type, locator, guid, fileRefGuids, reportErrors);
    Q3ControlledNotebook *notebook = controller->m_notebook;
    if (!notebook)
        return nullptr;
    // A notebook with this GUID was open already: it keeps its controller.
    if (notebook->fileController() != controller.get())
        return notebook->sharedFileController();
    // A repaired notebook goes on in its copy beside the damaged file.
    notebook->setFileController(controller);
    // The path is taken from the controller and not from the argument, because conversion or
    // repair may have led to another file.
    notebook->setNotebookPath(controller->m_notebookPath);
    notebook->setName(NotebookNameForPath(controller->m_notebookPath));
    return controller;
}

bool Q3FileController::convertOldNotebook(bool reportErrors)
{
    // The conversion is handed m_notebookPath itself, so the old path is kept for messages that
    // must name the file the user chose.
    const QString oldPath = m_notebookPath;
    Q3ConversionFailure failure;
    if (ConvertOldNotebook(m_notebookPath, QFileInfo(oldPath).absolutePath(), failure))
        return true;
    LogString(QStringLiteral("Can't convert old notebook %1: %2").arg(oldPath, failure.message));
    if (reportErrors)
        GiveAlert(QStringLiteral("Can't convert old notebook."),
                  QStringLiteral("I couldn't open the file \"%1\" because it can't be converted to the new file "
                                 "format.%2\n\n%3")
                      .arg(QFileInfo(oldPath).fileName(),
                           failure.contact ? QStringLiteral(" Please contact Harrowfen for help.") : QString(),
                           failure.message));
    return false;
}

std::shared_ptr<Q3FileController> Q3FileController::controllerWithRedirectedNotebook(Q3ControlledNotebook &notebook,
                                                                                     QStringList &fileRefGuids,
                                                                                     bool reportErrors)
{
    auto controller = std::make_shared<Q3FileController>();
    // Here the notebook exists before the read, the reverse of controllerWithOldFile: it is tied
    // to the new controller first, and its own path says which file to read.
    controller->m_notebook = &notebook;
    controller->m_notebookPath = notebook.notebookPath();
    notebook.setFileController(controller);
    int32_t type = kNotebookTypeNone;
    QString guid;
    // A successful read is not enough: if the notebook has ended up with another controller, this
    // one is of no use to the caller.
    if (!controller->readQ3DB(type, nullptr, guid, fileRefGuids, reportErrors) ||
        notebook.fileController() != controller.get())
        return nullptr;
    return controller;
}

bool Q3FileController::updateNotebookPath(const QString &path)
{
    // Orders running write through the old file object.
    waitForWorkOrders();
    // Waiting alone does not handle the results; finished orders are processed while the old file
    // object is still in place.
    processFinishedWorkOrders();
    FileErrorCode code = 0;
    std::unique_ptr<BWFileReader> accessor;
    // A notebook with a lock reason is not to be written, so it gets a plain reader and no write
    // mutex is asked for.
    if (m_notebook && m_notebook->hasLockReason())
        accessor = BWFileReader::create(path, nullptr, &code);
    else
        accessor = BWFileReaderWriter::create(path, nullptr, &code);
    // The new file object is held in a local until now, so on failure the old accessor, path and
    // size remain as they were.
    if (!accessor)
        return false;
    // The size is taken afresh from the file at the new path, before the accessor is moved into
    // the member.
    m_logicalFileSize = accessor->actualFileSize();
    m_notebookPath = path;
    if (m_notebook)
        m_notebook->setNotebookPath(path);
    m_accessor = std::move(accessor);
    return true;
}

void Q3FileController::releaseFile()
{
    // The same order as in updateNotebookPath: the orders need the accessor until they are done.
    // Marking the controller read-only afterwards makes writer() give null.
    waitForWorkOrders();
    processFinishedWorkOrders();
    m_accessor.reset();
    m_readOnly = true;
}

Q3ElementLocator *Q3FileController::locatorForGuid(const QString &guid)
{
    // The pointer leads into m_directory, so a change made through it changes the directory. Do
    // not keep it across insertions or removals.
    const auto found = m_directory.find(guid);
    return found == m_directory.end() ? nullptr : &found.value();
}

bool Q3FileController::opensReadOnly(int32_t type) const
{
    if (type == kNotebookTypeHelp || !IsFileMutable(m_notebookPath))
        return true;
    const std::optional<platform::ItemAttributes> attributes = platform::ReadItemAttributes(m_notebookPath);
    // Attributes that cannot be read do not make the notebook read-only; only a set immutable flag
    // does.
    if (attributes && attributes->immutable)
        return true;
    // Notebooks that come with the application (help, templates) are never written.
    return IsAppResourcePath(m_notebookPath);
}

bool Q3FileController::askToOpenInUse(const QString &owner) const
{
    BWAlertService *alerts = BWAlertService::sharedService();
    // Nobody to ask: a notebook in use is left alone.
    if (!alerts)
        return false;
    const QString text = Quoted(
        "The notebook \"%1\" appears to be in use by %2. If you are ABSOLUTELY SURE that person is not using the "
        "notebook now, click Open.\n\nIf two people work on the same notebook at the same time, the notebook WILL "
        "be damaged, so please be sure.",
        fileNameMinusExtension(m_notebookPath), owner.isEmpty() ? QStringLiteral("an unknown person") : owner);
    // The answer is the button's index: 0 is Open, and anything else counts as Cancel.
    return alerts->giveAlertMessage(QStringLiteral("Notebook in use?"), text,
                                    {QStringLiteral("Open"), QStringLiteral("Cancel")}) == 0;
}

Q3FileController::AccessOutcome Q3FileController::openAccessor(int32_t type, QString &message)
{
    FileErrorCode code = 0;
    // This is the first choice only; the fallback to a plain reader below can still turn it to
    // true.
    m_readOnly = opensReadOnly(type);
    if (m_readOnly) {
        m_accessor = BWFileReader::create(m_notebookPath, nullptr, &code);
    } else {
        QString owner;
        m_accessor = BWFileReaderWriter::create(m_notebookPath, &owner, &code);
        // Holding the write mutex, this process is the file's only writer:
        // a temporary file beside it that no process holds is what a full
        // save that was killed left.
        if (m_accessor) {
            RemoveLeftoversBeside(BWFileSystem::defaultFileSystem(), m_notebookPath);
        } else if (code == kFileErrorInUse) {
            // A refusal is reported as Cancelled, with message and m_fileError left untouched, so
            // a caller can tell it from a failure.
            if (!askToOpenInUse(owner))
                return AccessOutcome::Cancelled;
            // The user has vouched for the other person, so the file is opened without the mutex.
            // Leftovers are not removed on this path, since a temporary file here may belong to
            // the mutex's holder.
            m_accessor = BWFileReaderWriter::create(m_notebookPath, kWriteMutexNone, nullptr, &code);
        } else {
            // No write mutex where its lock file cannot be made (a folder the
            // user may not write, a full disk): the notebook is read as a
            // read-only file is, and writes nothing.
            m_accessor = BWFileReader::create(m_notebookPath, nullptr, &code);
            // If the plain reader fails too, m_readOnly stays false and code holds that second
            // attempt's error.
            m_readOnly = m_accessor != nullptr;
        }
    }
    if (m_accessor)
        return AccessOutcome::Opened;
    // Kept for reportOpenFailure, which chooses its text by this code.
    m_fileError = code;
    message = QStringLiteral("Can't create accessor");
    return AccessOutcome::Failed;
}

void Q3FileController::reportOpenFailure(const QString &message, bool reportErrors)
{
    // The log gets the technical message in every case; the user sees only the text chosen below.
    LogString(QStringLiteral("%1 -- %2").arg(message, m_notebookPath));
    BWAlertService *alerts = BWAlertService::sharedService();
    if (!reportErrors || !alerts)
        return;
    // A file of other content (a text file given a notebook's name, say) is
    // not damaged: the user is told what it is, not asked to seek help.
    const QString text = holdsOtherContent()
                             ? NotANotebookText(QFileInfo(m_notebookPath).fileName())
                             : OpenFailureText(m_fileError, fileNameMinusExtension(m_notebookPath), QString());
    alerts->giveAlertMessage(QStringLiteral("Can't open notebook."), text);
}

bool Q3FileController::holdsOtherContent() const
{
    uint8_t magic[4];
    // Without an accessor nothing is known of the content, so the error code has to explain the
    // failure.
    if (!m_accessor)
        return false;
    // A file too short for the magic number, an empty one included, cannot be a notebook.
    if (m_accessor->fileSize() < sizeof magic)
        return true;
    // The number is stored little-endian, so it is converted before comparing. A failed read gives
    // false: the content is then unknown, not foreign.
    return m_accessor->readDataTo(magic, sizeof magic, 0) && qFromLittleEndian<uint32_t>(magic) != kQ3DBMagic;
}
