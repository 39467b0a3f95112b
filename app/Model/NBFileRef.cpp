/*
 * Creates references to the files a notebook uses, finds those files again later and writes or
 * reads their record. The factories that take a path or a record meet in makeWithPath, which
 * expands the path, registers the reference and decides between a resource and an outside file.
 * From then on m_domain, m_path and m_locator describe the file together and have to change
 * together, while m_url only remembers the last place found. verify refreshes them when a file has
 * moved, and setPath with an empty path turns the reference into store data. A reference must be
 * registered through finishInit before verify can work.
 */
#include "Model/NBFileRef.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "Model/NBFileRefHold.h"
#include "Model/NBNotebook.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"

#include <QDir>
#include <QFileInfo>

// Making file references, where their files are and their record.

namespace {

// Not owned; it may be null, and code here checks it before use.
NBFileRefHost *g_fileRefHost = nullptr;

// Whether the path lies in the folder (or is it), compared without regard to case.
bool PathIsInFolder(const QString &path, const QString &folder, Qt::CaseSensitivity sensitivity)
{
    if (folder.isEmpty())
        return false;
    // The closing slash keeps siblings apart: "/data/notes" must not contain
    // "/data/notes-old/a.png".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix, sensitivity) || path.compare(folder, sensitivity) == 0;
}

// "." the resources folder, "~" the home folder, "@" dropped; then
// standardised. A path relative to a folder must stay inside it: one that
// leads out of it is none.
QString ExpandedPath(const QString &path)
{
    QString expanded = path;
    const auto join = [](const QString &folder, const QString &rest) {
        // The path is cleaned before the check, so ".." steps are resolved first: "./../x" ends
        // beside the resources folder and yields an empty string, while "./help/a.png" stays
        // inside.
        const QString joined =
            QDir::cleanPath(rest.isEmpty() || rest.startsWith(u'/') ? folder + rest : folder + u'/' + rest);
        return PathIsInFolder(joined, QDir::cleanPath(folder), Qt::CaseSensitive) ? joined : QString();
    };
    if (expanded.startsWith(u'.'))
        expanded = join(PathToAppResources(), expanded.mid(1));
    else if (expanded.startsWith(u'~'))
        expanded = join(HomeFolderPath(), expanded.mid(1));
    else if (expanded.startsWith(u'@'))
        expanded.remove(0, 1);
    // cleanPath is applied here for the "@" and plain paths, which skip join and its folder check.
    return expanded.isEmpty() ? expanded : QDir::cleanPath(expanded);
}

BWError NotFoundError(const QString &reason)
{
    return BWError{BWErrorDomain::OSStatus, kFileNotFoundStatus, reason, QString()};
}

} // namespace

void SetFileRefHost(NBFileRefHost *host)
{
    g_fileRefHost = host;
}

NBFileRefHost *FileRefHost()
{
    return g_fileRefHost;
}

NBFileRef::NBFileRef(const QString &guid) : NBElement(guid)
{
    setElementType(kElementFileRef);
}

NBFileRef::~NBFileRef() = default;

// Accepts null and elements of other kinds, which the cast turns into null. References without a
// notebook, such as after shutDown, report nothing.
void FileRefUseMayHaveChanged(const NBElement *fileRef)
{
    if (const auto *file = dynamic_cast<const NBFileRef *>(fileRef); file && file->notebookElement())
        file->notebookElement()->fileRefUseMayHaveChanged(file->guid());
}

// Setting the mark reports nothing; only clearing it during a collection does, because the
// reference then counts as a use the collection has to see.
void NBFileRef::setLinkOnly(bool linkOnly)
{
    m_linkOnly = linkOnly;
    if (!linkOnly && m_notebook && m_notebook->collectingUsedFileRefs())
        m_notebook->fileRefUseMayHaveChanged(guid());
}

void NBFileRef::setPossiblyDeleted(bool possiblyDeleted)
{
    m_possibleDelete = possiblyDeleted;
    FileRefUseMayHaveChanged(this);
}

void NBFileRef::setEmbeddedInText(bool embedded)
{
    if (embedded != m_embeddedInText)
        FileRefUseMayHaveChanged(this);
    m_embeddedInText = embedded;
}

// Needs an owning shared_ptr, since shared_from_this is used; that is why this work is not in the
// constructor. Registration comes first, so a refused reference never gets a notebook pointer and
// is never adopted.
bool NBFileRef::finishInit(NBNotebook &notebook)
{
    // A second reference under a GUID would write its data over the first one's.
    if (!notebook.registerElement(shared_from_this()))
        return false;
    m_notebook = &notebook;
    if (Q3FileController *controller = fileController())
        m_embeddedInText = controller->embeddedInText(guid());
    notebook.adoptFileRef(std::static_pointer_cast<NBFileRef>(shared_from_this()));
    return true;
}

std::shared_ptr<NBFileRef> NBFileRef::fileRefWithNotebook(NBNotebook &notebook, const QString &guid)
{
    auto fileRef = std::make_shared<NBFileRef>(guid);
    return fileRef->finishInit(notebook) ? fileRef : nullptr;
}

std::shared_ptr<NBFileRef> NBFileRef::fileRefWithImage(const std::shared_ptr<BWImage> &image, NBNotebook &notebook,
                                                       const QString &guid)
{
    std::shared_ptr<NBFileRef> fileRef = fileRefWithNotebook(notebook, guid);
    if (fileRef)
        fileRef->setImage(image);
    return fileRef;
}

std::shared_ptr<NBFileRef> NBFileRef::fileRefWithPath(const QString &path, NBNotebook &notebook, const QString &guid,
                                                      const QString &locatorArchive)
{
    return makeWithPath(path, notebook, guid, locatorArchive, false);
}

std::shared_ptr<NBFileRef> NBFileRef::recordingFileRefWithPath(const QString &path, NBNotebook &notebook,
                                                               const QString &guid, const QString &locatorArchive)
{
    return makeWithPath(path, notebook, guid, locatorArchive, true);
}

// Shared by the path, recording and record factories. The order matters: the path is expanded and
// checked before anything is registered, and the domain, locator and extension are all taken from
// m_path after a moved recording has been looked up.
std::shared_ptr<NBFileRef> NBFileRef::makeWithPath(const QString &path, NBNotebook &notebook, const QString &guid,
                                                   const QString &locatorArchive, bool recording)
{
    if (path.isEmpty())
        return nullptr;
    const QString expanded = ExpandedPath(path);
    // An empty result after "." or "~" means the path left its folder. Such paths can come from a
    // record, so they are logged and refused rather than reaching the assertion below.
    if (expanded.isEmpty() && (path.startsWith(u'.') || path.startsWith(u'~'))) {
        LogString(QStringLiteral("File path %1 leads out of its folder").arg(path));
        return nullptr;
    }
    BW_ASSERT(!expanded.isEmpty(), "No file path specified", return nullptr);
    auto fileRef = std::make_shared<NBFileRef>(guid);
    if (!fileRef->finishInit(notebook))
        return nullptr;
    fileRef->m_path = expanded;

    const QString recordings = g_fileRefHost ? QDir::cleanPath(g_fileRefHost->recordingPath()) : QString();
    if (g_fileRefHost && !g_fileRefHost->recordingPath().isEmpty()) {
        // With a recordings folder of "/new/rec", a missing "/old/rec/a.mov" becomes
        // "/new/rec/a.mov" if that exists. Otherwise the old path is kept, and the reference still
        // counts as a recording in the folder.
        if (recording && !QFileInfo::exists(expanded)) {
            // The recordings folder moved: the recording is found there by its name.
            const QString moved = recordings + u'/' + QFileInfo(expanded).fileName();
            if (QFileInfo::exists(moved))
                fileRef->m_path = moved;
            fileRef->m_inRecordings = true;
        } else {
            // Here the location decides, whatever the caller said: a recording that exists
            // elsewhere is not marked, and an ordinary file inside the folder is.
            fileRef->m_inRecordings = PathIsInFolder(expanded, recordings, Qt::CaseInsensitive);
        }
    } else {
        fileRef->m_inRecordings = recording;
    }
    fileRef->m_videoFile = recording;

    if (PathIsInFolder(fileRef->m_path, PathToAppResources(), Qt::CaseInsensitive)) {
        fileRef->m_domain = kFileDomainResource;
    } else {
        fileRef->m_domain = kFileDomainOutside;
        // A missing or unreadable archive is no failure; a fresh locator is then made from the
        // path.
        std::optional<BWFileLocator> locator =
            locatorArchive.isEmpty() ? std::nullopt : BWFileLocator::initWithArchive(locatorArchive);
        fileRef->m_locator = locator ? std::move(locator) : std::optional<BWFileLocator>(BWFileLocator(fileRef->m_path));
    }
    fileRef->m_extension = SafeFileExtension(pathExtension(fileRef->m_path));
    return fileRef;
}

// Counterpart of saveToXml. The GUID comes from the caller, not from the record's "id", and the
// "alias" child is optional: without it the archive stays empty and makeWithPath builds a locator
// from the path.
std::shared_ptr<NBFileRef> NBFileRef::fileRefWithXml(const QString &xml, NBNotebook &notebook, const QString &guid)
{
    const std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(xml);
    if (!decoder || !decoder->getNextTag() || decoder->xmlTag() != QStringLiteral("file") || !decoder->startTag())
        return nullptr;
    const QString path = decoder->stringAttributeForTag(u"path");
    const bool recording = decoder->integerAttributeForTag(u"recording") == 1;
    QString archive;
    if (decoder->getNextTag() && decoder->startTag() && decoder->xmlTag() == QStringLiteral("alias"))
        archive = decoder->value();
    return makeWithPath(path, notebook, guid, archive, recording);
}

Q3FileController *NBFileRef::fileController() const
{
    return m_notebook ? m_notebook->fileController() : nullptr;
}

bool NBFileRef::isReadableFile(const QString &path) const
{
    // A folder, a FIFO or a device is no file a note can show; stat never waits on them.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (m_domain != kFileDomainResource)
        return true;
    // The help notebook's pictures stay inside the resources folder, links included.
    const QString resources = QFileInfo(PathToAppResources()).canonicalFilePath();
    return PathIsInFolder(info.canonicalFilePath(), resources, Qt::CaseSensitive);
}

// Takes one of four ways: store data asks the file controller, a locator is followed, a resource
// is tested at its path, and an outside file without a locator is tested and given a new one. A
// reference with a locator relies on it alone; m_path is not tried separately.
bool NBFileRef::verify(QString *path, BWError *error)
{
    BW_ASSERT(m_notebook, "Missing notebook in file ref", return false);
    if (m_path.isEmpty()) {
        Q3FileController *controller = fileController();
        if (controller && controller->isElementPresent(guid()))
            return true;
        if (error)
            *error = NotFoundError(QStringLiteral("The data can't be located."));
        return false;
    }
    if (m_locator) {
        bool changed = false;
        // Works on a copy, so a failed search leaves the stored locator as it was.
        BWFileLocator located = *m_locator;
        if (located.verify(&changed, false, nullptr) && isReadableFile(located.path())) {
            m_locator = located;
            // The path follows the file: if the locator finds "/a/x.pdf" at "/b/x.pdf", m_path
            // changes and m_moveCount goes up by one.
            if (m_path != located.path()) {
                m_path = located.path();
                ++m_moveCount;
            }
            m_url.clear();
            if (path)
                *path = m_path;
            return true;
        }
    } else if (m_domain == kFileDomainResource) {
        if (!isReadableFile(m_path))
            return false;
        if (path)
            *path = m_path;
        return true;
    } else if (m_domain == kFileDomainOutside && isReadableFile(m_path)) {
        m_locator = BWFileLocator(m_path);
        if (path)
            *path = m_path;
        return true;
    }
    if (error)
        *error = NotFoundError(QStringLiteral("The file can't be located."));
    return false;
}

QString NBFileRef::url()
{
    // A remembered location is returned without looking at the disk again; it lasts until verify
    // follows a locator, or setLocator or setPath clears it.
    if (!m_url.isEmpty())
        return m_url;
    // Store data has no file of its own.
    if (m_domain == kFileDomainStore || m_path.isEmpty())
        return QString();
    QString found;
    BWError error;
    if (verify(&found, &error)) {
        m_url = found;
        return m_url;
    }
    // Only the message is limited to once; each later call still searches, so a file that comes
    // back is found.
    if (!m_missingLogged) {
        m_missingLogged = true;
        LogString(QStringLiteral("File reference %1 \"%2\" not found. %3").arg(guid(), m_path, error.failureReason));
    }
    return QString();
}

QString NBFileRef::path() const
{
    return QDir::isAbsolutePath(m_path) ? m_path : QString();
}

// A non-empty path leaves the domain and locator alone, so the caller has to set those, as
// externalFileWasFound does.
void NBFileRef::setPath(const QString &path)
{
    m_path = path;
    if (path.isEmpty()) {
        m_domain = kFileDomainStore;
        m_cacheRequired = false;
        // A file opened in another application keeps its location and locator even though its data
        // now lives in the store.
        if (!m_openedExternally) {
            m_url.clear();
            m_locator.reset();
        }
    }
    // A new path allows scheduleWorkOrder to hand the data over again.
    m_workOrderScheduled = false;
}

void NBFileRef::fileWasCopiedIn(const QString &path)
{
    // The reference may have moved on since the copy was requested; a copy of some other path must
    // not turn it into store data.
    if (m_domain != kFileDomainOutside || m_path != path)
        return;
    // The extension came from the path, which is about to go.
    extension();
    setPath(QString());
}

void NBFileRef::setLocator(const std::optional<BWFileLocator> &locator)
{
    m_locator = locator;
    m_url.clear();
}

// The domain has to be set here, because setPath does not change it for a non-empty path.
void NBFileRef::externalFileWasFound(const QString &path)
{
    setLocator(BWFileLocator(path));
    setPath(path);
    m_domain = kFileDomainOutside;
}

// Gives the form written to records, which ExpandedPath undoes. With resources in "/app/res", 8
// characters long, "/app/res/help/a.png" becomes "./help/a.png".
QString NBFileRef::relativePath() const
{
    if (m_path.isEmpty())
        return QString();
    if (m_domain == kFileDomainOutside)
        return abbreviateHomeFolderPath(m_path);
    if (m_domain == kFileDomainResource) {
        // "." stands for the resources folder; the rest of the path follows it.
        return u'.' + m_path.mid(PathToAppResources().size());
    }
    return m_path;
}

// Judges the text as written, before expansion: "/tmp/a.pdf" and "~/a.pdf" are outside,
// "./help/a.png" and "@/tmp/a.pdf" are not.
bool NBFileRef::IsOutsidePath(const QString &path)
{
    return path.startsWith(u'/') || path.startsWith(u'~');
}

// Returns the GUID actually written, which callers need because it can differ from guid():
// archives keep the reference's own, other forms take the one from StoreAndRemapGuid. Store data
// has no path to record, so the store form refuses it.
std::optional<QString> NBFileRef::saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    BW_ASSERT(!(m_path.isEmpty() && saveInfo.storeForm), "Saving internal file ref for Q3DB", return std::nullopt);
    const QString written = saveInfo.archiveForm ? guid() : StoreAndRemapGuid(saveInfo, guid());
    encoder.addAttribute(QStringLiteral("id"), written);
    const QString relative = relativePath();
    if (!relative.isEmpty())
        encoder.addAttribute(QStringLiteral("path"), relative);
    if (m_inRecordings)
        encoder.addAttribute(QStringLiteral("recording"), int64_t{1});
    // Without a locator, or when it yields no archive, the record is an empty "file" tag carrying
    // the same attributes.
    const std::optional<QString> archive = m_locator ? m_locator->archive(true) : std::nullopt;
    if (archive) {
        encoder.openTag(QStringLiteral("file"));
        encoder.addTag(QStringLiteral("alias"), *archive);
        encoder.closeTag(QStringLiteral("file"));
    } else {
        encoder.openAndCloseTag(QStringLiteral("file"));
    }
    return written;
}

// Compares GUIDs rather than pointers, and skips children that do not implement NBFileRefUser.
bool NBFileRef::belongsToPage(const NBElement &page) const
{
    for (const std::shared_ptr<NBElement> &note : page.children())
        if (auto *user = dynamic_cast<const NBFileRefUser *>(note.get()); user && user->fileRefGuid() == guid())
            return true;
    return false;
}
