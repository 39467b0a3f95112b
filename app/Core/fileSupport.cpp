/*
 * Finds the folders the program reads from and writes to, recognises notebook files by their
 * extension, and unpacks or copies files. Resource lookups search an ordered list of folders and
 * the first hit wins. The notebook folder is the one piece of changing shared state: it is held
 * behind a mutex and must be set before UnzipUnknownFile meets a notebook. Failures come back as
 * an empty optional, a 0, or false with a reason.
 */
#include "Core/fileSupport.h"

#include "BWFileSystem.h"
#include "BWReplacementFile.h"
#include "BWXmlDecoder.h"
#include "UserFolders.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwUniqueName.h"
#include "bwZipper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>

namespace {

// Guards g_notebookFolder, which is empty until SetNotebookFolderPath is called.
std::mutex g_notebookFolderMutex;
QString g_notebookFolder;

// Only builds the path; nothing is created on disk.
QString HarrowfenQuilo(platform::UserFolder folder)
{
    return platform::UserFolderPath(folder) + QStringLiteral("/Harrowfen/Quilo");
}

bool IsNotebookExtension(const QString &extension)
{
    return NotebookExtensions().contains(extension, Qt::CaseInsensitive);
}

bool IsZipExtension(const QString &extension)
{
    return extension.compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Resolves the running program through Linux's /proc, links included, so resources are found
// relative to the real file: a program in /usr/bin gives /usr/share/quilo.
QString PathToAppResources()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(program).path() + QStringLiteral("/../share/quilo"));
}

// The program's own folder comes first and so wins over the data folders in PathForAppResource. A
// data folder that cleans to the same path is not listed twice.
QStringList AppResourceFolders()
{
    QStringList folders{PathToAppResources()};
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = QDir::cleanPath(data + QStringLiteral("/quilo"));
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

std::optional<QString> PathForAppResource(const QString &fileName)
{
    for (const QString &folder : AppResourceFolders()) {
        const QString path = folder + u'/' + fileName;
        // A folder of the same name does not count, and the search goes on.
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

bool IsAppResourcePath(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QStringList folders = AppResourceFolders();
    return std::any_of(folders.cbegin(), folders.cend(), [&absolute](const QString &folder) {
        // The added slash keeps a sibling such as /usr/share/quilo2 from matching
        // /usr/share/quilo. The test is on the path's text, so the file need not exist.
        return absolute.startsWith(QFileInfo(folder).absoluteFilePath() + u'/');
    });
}

// For the user domain this answers the platform's folder itself, without the subfolders that
// SupportFolderPath adds.
std::optional<QString> PathToSupportFolder(int32_t domain)
{
    if (domain == kTemplateDomainBuiltIn)
        return PathToAppResources() + QStringLiteral("/Templates");
    if (domain == kTemplateDomainUser)
        return platform::UserFolderPath(platform::UserFolder::ApplicationSupport);
    BW_ASSERT_FAILED("Unknown domain");
    return std::nullopt;
}

QString SupportFolderPath()
{
    return HarrowfenQuilo(platform::UserFolder::ApplicationSupport);
}

// Asks for the folder to be created on each call, so a caller that gets a path can write there at
// once.
std::optional<QString> PathToCacheFolder()
{
    const QString folder = HarrowfenQuilo(platform::UserFolder::Caches);
    if (!BWFileSystem::defaultFileSystem().createFolder(folder, true))
        return std::nullopt;
    return folder;
}

// Answers a copy made under the lock, so a later change of the folder does not affect it.
QString NotebookFolderPath()
{
    std::lock_guard lock(g_notebookFolderMutex);
    return g_notebookFolder;
}

void SetNotebookFolderPath(const QString &folder)
{
    std::lock_guard lock(g_notebookFolderMutex);
    g_notebookFolder = folder;
}

const QStringList &NotebookExtensions()
{
    static const QStringList extensions = {QStringLiteral("HFquilo3"), QStringLiteral("HFquilo2"),
                                           QStringLiteral("HFquilo")};
    return extensions;
}

// Answers 0 both for a missing file and for a time before 1970, which would wrap round as an
// unsigned number.
uint64_t FileModificationSeconds(const QString &path)
{
    const QFileInfo info(path);
    const qint64 seconds = info.exists() ? info.lastModified().toSecsSinceEpoch() : 0;
    return seconds > 0 ? uint64_t(seconds) : 0;
}

// A zip counts only when the name inside its extension is a notebook's: "Plans.HFquilo3.zip" does,
// "Plans.zip" does not.
bool IsNotebookPath(const QString &path)
{
    const QString extension = pathExtension(path);
    if (IsZipExtension(extension))
        return IsNotebookExtension(pathExtension(stringByReplacingExtension(path, QString())));
    return IsNotebookExtension(extension);
}

// Strips notebook and zip extensions until another or none is left, so "Plans.HFquilo2.zip" with
// "HFquilo3" becomes "Plans.HFquilo3". An empty extension answers the bare "Plans".
QString FixNotebookPathExtension(const QString &path, const QString &extension)
{
    QString fixed = path;
    for (QString last = pathExtension(fixed); IsNotebookExtension(last) || IsZipExtension(last);
         last = pathExtension(fixed))
        fixed = stringByReplacingExtension(fixed, QString());
    return extension.isEmpty() ? fixed : fixed + QLatin1Char('.') + extension;
}

std::optional<QString> UnzipUnknownFile(const QString &zipPath)
{
    BWFileSystem &fileSystem = BWFileSystem::defaultFileSystem();
    const std::optional<QString> unpacked = Unzipper(fileSystem, zipPath, QDir::tempPath());
    bool isFolder = false;
    if (!unpacked || !fileSystem.fileExists(*unpacked, &isFolder))
        return std::nullopt;
    QString item = *unpacked;
    if (isFolder) {
        const QStringList names = fileSystem.contentsOfFolder(*unpacked).value_or(QStringList());
        // Takes the first entry that is not hidden and has an extension, which passes over helper
        // folders such as "__MACOSX". Other entries are ignored.
        const auto found = std::find_if(names.cbegin(), names.cend(), [](const QString &name) {
            return !name.startsWith(QLatin1Char('.')) && !pathExtension(name).isEmpty();
        });
        if (found == names.cend())
            return std::nullopt;
        item = *unpacked + QLatin1Char('/') + *found;
    }
    // A notebook, also one zipped alone, is kept with the user's notebooks:
    // opened from the temporary folder its changes would go where nothing lasts.
    const QString name = QFileInfo(item).fileName();
    const QString extension = pathExtension(name);
    // Anything else stays in the temporary folder, and the caller gets its path there.
    if (!IsNotebookExtension(extension))
        return item;
    const QString notebooks = NotebookFolderPath();
    BW_ASSERT(!notebooks.isEmpty(), "No notebook folder yet", return std::nullopt);
    // A unique name keeps a notebook already in the folder from being overwritten by one of the
    // same name.
    const QString moved = UniqueFileNameCore(fileSystem, notebooks, fileNameMinusExtension(name), extension);
    if (!fileSystem.moveItem(item, moved))
        return std::nullopt;
    return moved;
}

// A name's index is its type number, with the empty name holding 0 for unknown. Inserting or
// reordering names would change the numbers NoteTypeFromNode answers.
const QStringList &NoteTypeNames()
{
    static const QStringList names = {QString(),
                                      QStringLiteral("audio"),
                                      QStringLiteral("drawing"),
                                      QStringLiteral("file"),
                                      QStringLiteral("image"),
                                      QStringLiteral("link"),
                                      QStringLiteral("pdf"),
                                      QStringLiteral("table"),
                                      QStringLiteral("text"),
                                      QStringLiteral("title"),
                                      QStringLiteral("video"),
                                      QStringLiteral("web")};
    return names;
}

// Moves the decoder on to its next tag, which stays consumed even when it is not "type". The value
// "pdf" gives 6.
int32_t NoteTypeFromNode(BWXmlDecoder &decoder)
{
    if (!decoder.getNextTag() || decoder.xmlTag() != QLatin1String("type"))
        return 0;
    const qsizetype type = NoteTypeNames().indexOf(decoder.value());
    // An unknown name is not found and gives -1, an empty value finds index 0; both answer 0.
    return type > 0 ? int32_t(type) : 0;
}

// Writes to a replacement file and puts it in the target's place only after the last chunk, so an
// error on the way returns before the target is replaced. An empty source gives an empty target.
// The reason is set only on failure.
bool CopyWholeFile(const QString &from, const QString &to, QString &reason)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = source.errorString();
        return false;
    }
    BWError error;
    std::unique_ptr<BWReplacementFile> copy = BWReplacementFile::create(to, 0666, &error);
    if (!copy) {
        reason = error.failureReason;
        return false;
    }
    while (!source.atEnd()) {
        // Reads at most 1 MiB at a time, so memory use does not grow with the file.
        const QByteArray chunk = source.read(qint64(1) << 20);
        // An empty chunk alone does not prove a failure, so the source's error state decides.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            reason = source.errorString();
            return false;
        }
        if (!copy->write(chunk, &error)) {
            reason = error.failureReason;
            return false;
        }
    }
    if (!copy->replaceTarget(&error)) {
        reason = error.failureReason;
        return false;
    }
    return true;
}
