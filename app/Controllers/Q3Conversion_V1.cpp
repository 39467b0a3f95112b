/*
 * Feeds the files of a folder tree to EnterItem in sorted order, and brings in material that lies
 * outside the folder. ConvertV1 sets the version flag and media path in the context before the
 * first item is entered. Outside files are either queued in context.pending under their data GUID
 * or, for pictures, read at once by ImportExternalFile, which ConvertV1Rtf calls for each picture
 * marker it replaces.
 */
#include "Controllers/Q3ConversionContext.h"

#include "Core/Q3DB.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwWholeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

// The version-1 folder: the same items as the compound file, as files of the
// folder and its subfolders, with outside material in its "Media" folder and
// pictures of RTF text named by markers.

namespace {

const QByteArray kPictureMarker = QByteArrayLiteral("::[*=|=.=|=*]::");
constexpr int64_t kMaxPictureBytes = 0x7fffffff;

// An invalid date, or one before 1970, becomes 0, since the unsigned result cannot hold a negative
// time.
uint64_t Seconds(const QDateTime &date)
{
    const qint64 seconds = date.isValid() ? date.toSecsSinceEpoch() : 0;
    return seconds < 1 ? 0 : uint64_t(seconds);
}

Q3ConversionLocator LocatorForFile(const QFileInfo &file)
{
    Q3ConversionLocator locator;
    locator.filePath = file.absoluteFilePath();
    locator.length = uint64_t(std::max<qint64>(0, file.size()));
    // Not every file system records a birth time; the metadata change time stands in for it.
    locator.creationDate = Seconds(file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime());
    locator.modificationDate = Seconds(file.lastModified());
    // The call also fills in the locator's type, which RegisterExternalFile later overrides.
    locator.dataFormat = DataFormatForExtension(file.suffix(), &locator.type);
    return locator;
}

// Relative paths do not count as outside, and the callers leave them alone.
bool IsOutsidePath(const QString &path)
{
    return path.startsWith(u'/') || path.startsWith(u'~');
}

QString ExpandHome(const QString &path)
{
    return path.startsWith(u'~') ? HomeFolderPath() + path.mid(1) : path;
}

} // namespace

bool ConvertV1(ConversionContext &context, const QString &folder)
{
    context.version1 = true;
    context.mediaPath = QDir(folder).filePath(QStringLiteral("Media"));
    QStringList paths;
    // Hidden files are listed because a name such as ".root" must reach the test below, which
    // drops the other dot files.
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext())
        paths.append(walk.next());
    // The folder's own order differs between file systems; the result must not.
    paths.sort();
    for (const QString &path : paths) {
        const QFileInfo file(path);
        const QString name = file.fileName();
        const bool root = file.suffix().compare(QLatin1String("root"), Qt::CaseInsensitive) == 0;
        if ((name.startsWith(u'.') && !root) || !file.isFile())
            continue;
        if (!EnterItem(context, name, LocatorForFile(file)))
            return false;
    }
    return true;
}

// Success for a path that is not outside means only that there was nothing to do. A file note gets
// its reference written now; other data waits in context.pending.
bool RegisterExternalFile(ConversionContext &context, const QString &dataGuid, const QString &path, bool fileNote)
{
    if (!IsOutsidePath(path))
        return true;
    const QString expanded = ExpandHome(path);
    if (fileNote)
        return WriteExternalFileRef(context, dataGuid, expanded, true, false);
    Q3ConversionLocator locator = LocatorForFile(QFileInfo(expanded));
    locator.type = kQ3TypeData;
    locator.sectionGuid = context.currentSection;
    // The new locator replaces the pending one, so the note details already gathered there are
    // carried over first.
    if (const auto registered = context.pending.find(dataGuid); registered != context.pending.end()) {
        locator.noteType = registered->second.noteType;
        locator.noteGuid = registered->second.noteGuid;
        locator.embeddedInText = registered->second.embeddedInText;
    }
    context.pending[dataGuid] = locator;
    return true;
}

// False means that reading or writing failed. True can also mean nothing was imported, because the
// path is not outside or no element was written for this GUID.
bool ImportExternalFile(ConversionContext &context, const QString &path, const QString &guid)
{
    if (!IsOutsidePath(path) || !context.written.contains(guid))
        return true;
    const QString expanded = ExpandHome(path);
    const WholeFileData file = ReadWholeFile(expanded, kMaxPictureBytes);
    // Reading comes before the old entry is dropped, so an unreadable file leaves the existing
    // reference in place.
    if (!file.ok()) {
        LogString(QStringLiteral("Can't read \"%1\". %2").arg(expanded, WholeFileFailureReason(file, kMaxPictureBytes)));
        return false;
    }
    // The picture's data replaces the reference written for it.
    DropDirectoryEntry(context, guid);
    const QString extension = pathExtension(expanded);
    return WriteDataElement(context, file.data, kQ3TypeData, DataFormatForExtension(extension), guid, extension,
                            uint64_t(file.status ? std::max<qint64>(0, file.status->st_mtime) : 0));
}

// A reference is marker, GUID, comma, path, marker. With GUID G and path /p/a.png it becomes a
// picture group naming G/G.png. PictureStandIns::hide searches for the exact opening of this
// group, so the two texts must change together.
QByteArray ConvertV1Rtf(ConversionContext &context, const QByteArray &rtf)
{
    QByteArray result = rtf;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = result.indexOf(kPictureMarker, from);
        if (start < 0)
            break;
        const qsizetype guidStart = start + kPictureMarker.size();
        const qsizetype comma = result.indexOf(',', guidStart);
        const qsizetype nextMarker = result.indexOf(kPictureMarker, guidStart);
        // A marker before the comma means the comma belongs to later text. The loop ends there,
        // keeping the replacements already made and leaving the rest as it is.
        if (comma < 0 || (nextMarker >= 0 && nextMarker < comma)) {
            BW_ASSERT_FAILED("Malformed guid reference (no comma)");
            break;
        }
        const qsizetype end = result.indexOf(kPictureMarker, comma + 1);
        if (end < 0) {
            BW_ASSERT_FAILED("Malformed guid reference (no end sequence)");
            break;
        }
        const QString guid = QString::fromUtf8(result.mid(guidStart, comma - guidStart));
        const QString path = QString::fromUtf8(result.mid(comma + 1, end - comma - 1));
        // Stays empty when the import fails, which removes the whole reference from the text.
        QByteArray replacement;
        if (ImportExternalFile(context, path, guid))
            replacement = QStringLiteral("{\\pict\\lumrrespic\\lumrfitpic{\\*\\lumrref %1/%1.%2}}")
                              .arg(guid, pathExtension(path))
                              .toUtf8();
        result.replace(start, end + kPictureMarker.size() - start, replacement);
        // The search resumes after the inserted group, so its text is not scanned again.
        from = start + replacement.size();
    }
    return result;
}
