/*
 * Sorts a path into a FileTypeCode, by content for old Word documents and by extension for the
 * rest. GetFileType rules out missing paths, lets IsWord5File look at the first two bytes, and
 * then hands the extension to _FileTypeFromExtension. CodeFromExtension tries its fixed rules in
 * order and asks the MIME database last, so the first match decides and moving a rule can change
 * the result.
 */
#include "import/fileType.h"

#include "BWImage.h"
#include "bwFileSupportCore.h"
#include "bwPathStrings.h"
#include "word/word5Format.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

bool Is(const QString &extension, const char *name)
{
    return extension.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool Lists(const QStringList &list, const QString &extension)
{
    return list.contains(extension, Qt::CaseInsensitive);
}

// Works on the extension alone and never opens a file. Case does not matter in the fixed rules.
FileTypeCode CodeFromExtension(const QString &extension)
{
    struct Rule {
        const char *extension;
        FileTypeCode code;
    };
    // Checked before the plain text types, so that "HFscrivo2" is the engine's own.
    static const Rule kLeading[] = {{"HFscrivo", kFileTypeNative}, {"HFscrivo2", kFileTypeNative},
                                    {"rtf", kFileTypeRTF},         {"rtfd", kFileTypeRTFD},
                                    {"doc", kFileTypeWord97}};
    // Checked after the plain text and image lists, so an extension that those lists hold never
    // gets here.
    static const Rule kTrailing[] = {{"textClipping", kFileTypeTextClipping}, {"pictClipping", kFileTypePictureClipping},
                                     {"webloc", kFileTypeWebLocation},        {"opml", kFileTypeOPML},
                                     {"stickies", kFileTypeStickies},         {"html", kFileTypeAttributed}};
    if (extension.isEmpty())
        return kFileTypeUnknown;
    for (const Rule &rule : kLeading) {
        if (Is(extension, rule.extension))
            return rule.code;
    }
    if (Lists(PlainTextTypes(), extension))
        return kFileTypePlainText;
    if (Is(extension, "eml"))
        return kFileTypeEmail;
    if (Is(extension, "pict") || Is(extension, "pic"))
        return kFileTypePICT;
    if (Is(extension, "svg"))
        return kFileTypeSVG;
    // Fetched once, on the first call that gets this far, and kept for the life of the program.
    static const QStringList images = BWImage::fileExtensions();
    if (Lists(images, extension))
        return kFileTypeImage;
    for (const Rule &rule : kTrailing) {
        if (Is(extension, rule.extension))
            return rule.code;
    }
    // The desktop's type for the extension: plain text by its MIME type,
    // unless rich text reads it (HTML and Markdown are plain text too).
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    // The default type is the database's answer for an extension it does not know.
    if (!type.isValid() || type.isDefault())
        return kFileTypeUnknown;
    // The list holds both extensions and MIME names, so either may match.
    const bool rich = Lists(g_openFileTypes, extension) || g_openFileTypes.contains(type.name());
    if (!rich && type.inherits(QStringLiteral("text/plain")) && !type.inherits(QStringLiteral("text/html")))
        return kFileTypePlainText;
    return rich ? kFileTypeAttributed : kFileTypeUnknown;
}

// Linux keeps no classic file types: a Mac Word 3-5 document, whose type was
// 'WDBN', is known by the first word of its file information block. Only a
// regular file is read, so that a pipe cannot hold the caller up.
bool IsWord5File(const QFileInfo &info)
{
    if (!info.isFile())
        return false;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(2);
    if (head.size() < 2)
        return false;
    // The high byte comes first: 0x12 and 0x34 give 0x1234. The casts to uint8_t keep bytes above
    // 0x7F from becoming negative.
    const uint16_t ident = uint16_t(uint8_t(head[0]) << 8 | uint8_t(head[1]));
    return ident == kWord45Ident || ident == kWord3Ident;
}

} // namespace

const QStringList g_openFileTypes = {QStringLiteral("htm"),       QStringLiteral("xhtml"),
                                     QStringLiteral("md"),        QStringLiteral("markdown"),
                                     QStringLiteral("text/html"), QStringLiteral("application/xhtml+xml"),
                                     QStringLiteral("text/markdown")};

// Built on the first call, so it is ready whenever it is asked for, and the same list is returned
// each time.
const QStringList &PlainTextTypes()
{
    static const QStringList types = [] {
        QStringList list = {QStringLiteral("txt"), QStringLiteral("text"), QStringLiteral("HFscrivo2")};
        list += TechnicalTextTypes();
        return list;
    }();
    return types;
}

// A folder outranks its extension: a directory named "a.rtfd" gives kFileTypeFolder, not
// kFileTypeRTFD.
FileTypeCode _FileTypeFromExtension(const QString &extension, bool isFolder)
{
    const FileTypeCode code = CodeFromExtension(extension);
    return isFolder ? kFileTypeFolder : code;
}

FileTypeCode GetFileType(const QString &path)
{
    if (path.isEmpty())
        return kFileTypeUnknown;
    const QFileInfo info(path);
    if (!info.exists())
        return kFileTypeUnknown;
    // Comes before the extension, so that such a document is recognised with a wrong extension or
    // none.
    if (IsWord5File(info))
        return kFileTypeWord5;
    return _FileTypeFromExtension(pathExtension(path), info.isDir());
}
