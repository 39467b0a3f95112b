#pragma once

#include "BWError.h"
#include "BWFileLocator.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Model/NBElement.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBNotebookRegistry.h"
#include "bwImageFormat.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

class BWImage;
class BWPDFDocument;
class NBNoteMovie;
class NBNotebook;
class Q3FileController;

// Where a file reference's bytes live.
enum NBFileDomain : int32_t {
    kFileDomainResource = 0,  // among the application's own resources
    kFileDomainOutside = 1,   // a file anywhere on disk, found again through its locator
    kFileDomainStore = 2,     // a data element of the notebook's container under the GUID
};

// The failure codes handed out with file reference errors.
inline constexpr int32_t kFileNotFoundStatus = -2114;
inline constexpr int32_t kFileReadStatus = -19;
// The image format of a reference that caches no image.
inline constexpr ImageFormat kImageFormatNone = 11;

// Extensions and names that arrive with notes (pasted archives, shared
// notebooks) end up in file names. An extension is taken only when it is
// short and names no other folder (no "/", NUL or ".."): the extension, or
// empty. A name must be one plain file name (no "/", NUL, "." or "..").
inline constexpr qsizetype kLongestFileExtension = 16;
QString SafeFileExtension(const QString &extension);
// The extension of picture data by its image format: "heic", "jpg", "pdf",
// "png", "bmp", "emf", "gif", "pict", and "tiff" for any other.
QString ExtensionForImageFormat(ImageFormat format);
bool IsSafeFileName(const QString &name);

// What a file reference asks of the application around the model: the
// preferences it reads, the page view and the player that keep its cache,
// and the workspace that opens files. Installed once at launch; without it
// there is no recordings folder, nothing is shown or playing and nothing opens.
class NBFileRefHost
{
public:
    virtual ~NBFileRefHost() = default;
    // The recordings folder of the preferences; empty for none.
    virtual QString recordingPath() const = 0;
    // Where opened store files go; empty for "Opened Note Files" in the notebook folder.
    virtual QString openNoteFilePath() const = 0;
    // Whether some note of the page shown in the notebook's window uses the reference.
    virtual bool isOnShownPage(const NBElement &fileRef) const = 0;
    // Whether the reference's recording is playing.
    virtual bool isPlaying(const NBElement &fileRef) const = 0;
    // Opens the file in its application (the page view gives up the focus
    // first); false when nothing could open it.
    virtual bool openFile(const QString &path) = 0;
    // Shows the file in the file manager and beeps.
    virtual void revealFile(const QString &path) = 0;
};
void SetFileRefHost(NBFileRefHost *host);
NBFileRefHost *FileRefHost();

// What a note tells of the file reference it shows (every note kind
// implements it).
class NBFileRefUser
{
public:
    virtual ~NBFileRefUser() = default;
    virtual QString fileRefGuid() const = 0;
};

// A file that a notebook uses: a note's data, a preview, a picture in text, a
// page background (element type 5, no children). It hides where the bytes are
// (NBFileDomain), caches what was read of them and drops the cache on the
// periodic purge ("hfquilo.purge") once it was not used for two minutes.
// Outside files write a "file" record of their own; store data is written by
// the notebook's file controller.
//
// Only regular files are read: a path naming a folder, a FIFO, a device or a
// link to one, or a resource that leads out of the resources folder, counts
// as a missing file. Made through the factories below (std::shared_ptr).
class NBFileRef : public NBElement, public NBFileReference, public Q3StoredFileRef
{
public:
    // What the cache holds.
    using Cache = std::variant<std::monostate, std::shared_ptr<BWImage>, std::shared_ptr<BWPDFDocument>,
                               std::shared_ptr<NBNoteMovie>, QByteArray, QString>;

    explicit NBFileRef(const QString &guid = QString());
    ~NBFileRef() override;

    // Factories; each registers the reference in the notebook, and answers
    // null when the notebook holds another reference under the GUID.
    // Store data under the GUID (a new one when empty).
    static std::shared_ptr<NBFileRef> fileRefWithNotebook(NBNotebook &notebook, const QString &guid);
    static std::shared_ptr<NBFileRef> fileRefWithImage(const std::shared_ptr<BWImage> &image, NBNotebook &notebook,
                                                       const QString &guid);
    // A file at the path ("." the resources folder, "~" the home folder and
    // "@" dropped at its start); null for an empty path.
    static std::shared_ptr<NBFileRef> fileRefWithPath(const QString &path, NBNotebook &notebook, const QString &guid,
                                                      const QString &locatorArchive);
    static std::shared_ptr<NBFileRef> recordingFileRefWithPath(const QString &path, NBNotebook &notebook,
                                                               const QString &guid, const QString &locatorArchive);
    // Reads a "file" record; null when the text is not one.
    static std::shared_ptr<NBFileRef> fileRefWithXml(const QString &xml, NBNotebook &notebook, const QString &guid);

    // Finding the file.
    // Found: the path (none for store data) goes to path. Not found: the
    // reason goes to error, except for resources.
    bool verify(QString *path, BWError *error);
    // The path of the file when it is found; empty otherwise (logged once).
    QString url();
    void setUrl(const QString &url) { m_url = url; }
    // The path when it is absolute; empty for store data.
    QString path() const override;
    // Empty turns the reference into store data.
    void setPath(const QString &path);
    const std::optional<BWFileLocator> &locator() const { return m_locator; }
    void setLocator(const std::optional<BWFileLocator> &locator);
    // The user found a missing outside file at the path.
    void externalFileWasFound(const QString &path);
    QString relativePath() const override;
    // Whether a path read from a record names an outside file: from the root,
    // or from the home folder ("~"). Anything else is a resource or data kept
    // beside the notebook.
    static bool IsOutsidePath(const QString &path);

    // The data.
    QString extension() const override;
    // An extension that is not safe (SafeFileExtension) is none.
    void setExtension(const QString &extension) { m_extension = SafeFileExtension(extension); }
    uint64_t fileModificationTime() const override;
    // That time as the user's locale writes a medium date and a short time;
    // "<Unknown>" without one.
    QString modificationDateString() const;
    void setFileModificationTime(uint64_t time) override;
    ImageFormat imageFormat() const { return m_imageFormat; }
    void setImageFormat(ImageFormat format) { m_imageFormat = format; }
    // The cache; reading or setting it stamps cacheLastUsed.
    const Cache &cachedData();
    void setCachedData(Cache data);
    uint64_t cacheLastUsed() const { return m_cacheLastUsed; }
    bool cacheRequired() const { return m_cacheRequired; }
    // The cached image, else the file's image, cached; null when there is none.
    std::shared_ptr<BWImage> image();
    // Caches the image; images are never purged.
    void setImage(const std::shared_ptr<BWImage> &image);
    // The cached PDF document, else the file's, cached; null when there is
    // none or it has no pages.
    std::shared_ptr<BWPDFDocument> pdfDocument();
    std::optional<QByteArray> copyFileContents(BWError *error) override;
    // A new store reference in the other notebook with a copy of the bytes.
    std::shared_ptr<NBFileRef> fileRefWithCopiedData(NBNotebook &other);
    // A new store reference under the GUID whose bytes are queued for the
    // notebook's file; none without a file controller.
    static std::shared_ptr<NBFileRef> fileRefWithData(const QByteArray &bytes, NBNotebook &notebook,
                                                      const QString &guid, const QString &extension);
    // Replaces the store data: the cache is dropped and the bytes queued for
    // the notebook's file, dated now. False without a file controller.
    bool storeData(const QByteArray &bytes);
    bool canExport();
    // Writes the file beside the path, then puts it in the path's place.
    bool saveToFile(const QString &path, BWError *error);
    // Hands the data to the notebook's file controller, once until the path changes.
    void scheduleWorkOrder();
    // Opens the file in its application for the note and watches it.
    void openFileForNote(NBElement &note);
    // Store data exported to the cache folder (or, for opening, the opened
    // files folder) as the GUID with the extension; the path in path.
    bool isFileCached(bool forOpening, QString *path);
    // Whether some note of the page uses the reference as its file.
    bool belongsToPage(const NBElement &page) const;
    // Drops the cache; a cached movie first gives up its player.
    void releaseCache();
    // Drops a cache not used for kCacheLifetime seconds (at once when strong)
    // unless it is required, on the page shown or a movie that plays.
    void purge(uint64_t now, bool strong);
    void shutDown() { m_notebook = nullptr; }

    // Elements.
    void setDirty(bool dirty) override;
    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    QString openPassword() const override { return QString(); }
    QString savePassword() const override { return QString(); }
    void markUsedFileRefs() override {}

    NBNotebook *notebookElement() const { return m_notebook; }
    int32_t domain() const override { return m_domain; }
    bool hasLocator() const override { return m_locator.has_value(); }
    uint64_t moveCount() const { return m_moveCount; }
    bool inRecordings() const { return m_inRecordings; }
    bool openedExternally() const { return m_openedExternally; }
    bool deleteFileWhenImported() const { return m_deleteFileWhenImported; }
    void setDeleteFileWhenImported(bool value) { m_deleteFileWhenImported = value; }
    bool workOrderScheduled() const { return m_workOrderScheduled; }
    void setVideoFile(bool value) { m_videoFile = value; }
    bool embeddedInTextSave() const { return m_embeddedInTextSave; }
    void setEmbeddedInTextSave(bool value) { m_embeddedInTextSave = value; }

    // Q3StoredFileRef.
    bool linkOnly() const override { return m_linkOnly; }
    // Clearing the mark while the notebook collects the references an
    // element uses reports the reference (NBNotebook::fileRefsUseMayHaveChanged).
    void setLinkOnly(bool linkOnly) override;
    bool possiblyDeleted() const override { return m_possibleDelete; }
    // Marking the reference possibly deleted, and a change of its embedding,
    // reports it to its notebook: the next commit checks its use.
    void setPossiblyDeleted(bool possiblyDeleted) override;
    bool embeddedInText() const override { return m_embeddedInText; }
    void setEmbeddedInText(bool embedded) override;
    bool isVideoFile() const override { return m_videoFile; }
    QString pendingPath() const override { return m_pendingPath; }
    void setPendingPath(const QString &path) override { m_pendingPath = path; }
    // An outside file copied in at its own path: the reference becomes store data.
    void fileWasCopiedIn(const QString &path) override;
    void dropCachedData() override { releaseCache(); }
    void scheduleDataWrite() override;

    // Seconds a cache that is not required survives without use.
    static constexpr uint64_t kCacheLifetime = 120;

private:
    static std::shared_ptr<NBFileRef> makeWithPath(const QString &path, NBNotebook &notebook, const QString &guid,
                                                   const QString &locatorArchive, bool recording);
    // Registers the reference; false when the notebook has one under its GUID.
    bool finishInit(NBNotebook &notebook);
    Q3FileController *fileController() const;
    // Whether the file at the path may be read as this reference's file.
    bool isReadableFile(const QString &path) const;
    std::optional<QByteArray> encodedCache() const;
    // The bytes of the outside file or the store data, without the cache.
    std::optional<QByteArray> readData();
    bool writeFile(const QString &path, BWError *error);

    QString m_path;
    QString m_url;
    NBNotebook *m_notebook = nullptr;
    std::optional<BWFileLocator> m_locator;
    mutable QString m_extension;
    mutable uint64_t m_fileModificationTime = 0;
    uint64_t m_moveCount = 0;
    int32_t m_domain = kFileDomainStore;
    QString m_pendingPath;
    bool m_linkOnly = false;
    bool m_videoFile = false;
    bool m_inRecordings = false;
    bool m_missingLogged = false;
    bool m_possibleDelete = false;
    bool m_workOrderScheduled = false;
    bool m_openedExternally = false;
    bool m_deleteFileWhenImported = false;
    mutable bool m_hasNoModificationTime = false;
    bool m_embeddedInText = false;
    bool m_embeddedInTextSave = false;
    bool m_cacheRequired = false;
    mutable ImageFormat m_imageFormat = kImageFormatNone;
    Cache m_cachedData;
    uint64_t m_cacheLastUsed = 0;
};

// The file reference maker that the notebook uses for pictures met in text.
NBFileRefMaker &FileRefElementMaker();
