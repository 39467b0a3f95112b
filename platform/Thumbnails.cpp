#include "Thumbnails.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <optional>

namespace platform {

namespace {

// How long a thumbnailer may take for one file.
constexpr int kThumbnailerTimeoutMs = 30000;

QImage Fitted(const QImage &image, int maxSize)
{
    if (image.isNull() || (image.width() <= maxSize && image.height() <= maxSize))
        return image;
    return image.scaled(maxSize, maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString FolderFromEnvironment(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.startsWith(u'/') ? value : fallback;
}

QImage CachedThumbnail(const QString &uri, const QFileInfo &file, int maxSize)
{
    const QString cache = FolderFromEnvironment("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache"));
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");
    const QString mtime = QString::number(file.lastModified().toSecsSinceEpoch());
    // Larger sizes first: a smaller picture is only taken when nothing better is there.
    for (const char *size : {"x-large", "xx-large", "large", "normal"}) {
        QImage image(cache + QStringLiteral("/thumbnails/") + QLatin1String(size) + u'/' + name);
        if (!image.isNull() && image.text(QStringLiteral("Thumb::URI")) == uri &&
            image.text(QStringLiteral("Thumb::MTime")) == mtime)
            return Fitted(image, maxSize);
    }
    return QImage();
}

// The words of an Exec line: blanks separate them, double quotes group and
// a backslash in quotes takes the next character as it is.
QStringList ExecWords(const QString &line)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < line.size())
                word += line.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

struct ThumbnailerEntry {
    QString tryExec;
    QString exec;
    QStringList mimeTypes;
};

std::optional<ThumbnailerEntry> ReadEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    ThumbnailerEntry entry;
    bool inEntry = false;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Thumbnailer Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntry || line.startsWith(u'#') || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("MimeType"))
            entry.mimeTypes = value.split(u';', Qt::SkipEmptyParts);
    }
    if (entry.exec.isEmpty())
        return std::nullopt;
    return entry;
}

QStringList ThumbnailerFolders()
{
    QStringList folders{FolderFromEnvironment("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts))
        if (dir.startsWith(u'/'))
            folders.append(dir);
    for (QString &folder : folders)
        folder += QStringLiteral("/thumbnailers");
    return folders;
}

QString Executable(const QString &program)
{
    if (program.startsWith(u'/'))
        return QFileInfo(program).isExecutable() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

QImage RunThumbnailer(const ThumbnailerEntry &entry, const QString &path, const QString &uri, int maxSize)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return QImage();
    const QString output = folder.filePath(QStringLiteral("thumbnail.png"));
    QStringList arguments;
    for (const QString &word : ExecWords(entry.exec)) {
        QString argument;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != u'%' || i + 1 == word.size()) {
                argument += word.at(i);
                continue;
            }
            switch (word.at(++i).unicode()) {
            case 's': argument += QString::number(maxSize); break;
            case 'u': argument += uri; break;
            case 'i': argument += path; break;
            case 'o': argument += output; break;
            case '%': argument += u'%'; break;
            default: break;  // field codes thumbnailers do not use are dropped
            }
        }
        arguments.append(argument);
    }
    if (arguments.isEmpty())
        return QImage();
    const QString program = Executable(arguments.takeFirst());
    if (program.isEmpty())
        return QImage();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(kThumbnailerTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QImage();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QImage();
    return Fitted(QImage(output), maxSize);
}

bool EntryTakes(const ThumbnailerEntry &entry, const QMimeType &type)
{
    for (const QString &name : entry.mimeTypes)
        if (type.inherits(name))
            return true;
    return false;
}

} // namespace

QImage DesktopThumbnail(const QString &path, int maxSize)
{
    const QFileInfo file(path);
    if (!file.isFile() || maxSize <= 0)
        return QImage();
    const QString uri = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
    if (QImage cached = CachedThumbnail(uri, file, maxSize); !cached.isNull())
        return cached;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    for (const QString &folder : ThumbnailerFolders()) {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.thumbnailer")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            const std::optional<ThumbnailerEntry> entry = ReadEntry(folder + u'/' + name);
            if (!entry || !EntryTakes(*entry, type))
                continue;
            if (!entry->tryExec.isEmpty() && Executable(entry->tryExec).isEmpty())
                continue;
            if (QImage made = RunThumbnailer(*entry, file.absoluteFilePath(), uri, maxSize); !made.isNull())
                return made;
        }
    }
    return QImage();
}

} // namespace platform
