#include "Thumbnails.h"

#include <QCoreApplication>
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
#include <utility>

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

// A file's entry in the thumbnail cache: its URI, the name of its pictures
// (the MD5 of the URI) and its modification time, which a picture must match.
struct CacheEntry {
    explicit CacheEntry(const QFileInfo &file)
        : uri(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)),
          name(QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
               QStringLiteral(".png")),
          mtime(QString::number(file.lastModified().toSecsSinceEpoch()))
    {
    }
    // Whether the picture at the path is of this file as it is.
    bool matches(const QImage &image) const
    {
        return !image.isNull() && image.text(QStringLiteral("Thumb::URI")) == uri &&
               image.text(QStringLiteral("Thumb::MTime")) == mtime;
    }

    QString uri;
    QString name;
    QString mtime;
};

QString ThumbnailCache()
{
    return FolderFromEnvironment("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache")) +
           QStringLiteral("/thumbnails");
}

QImage CachedThumbnail(const CacheEntry &entry, int maxSize)
{
    // Larger sizes first: a smaller picture is only taken when nothing better is there.
    for (const char *size : {"x-large", "xx-large", "large", "normal"}) {
        QImage image(ThumbnailCache() + u'/' + QLatin1String(size) + u'/' + entry.name);
        if (entry.matches(image))
            return Fitted(image, maxSize);
    }
    return QImage();
}

// Where the failures of this program's thumbnailers are recorded, as the
// cache's rules say: a folder of the program's name and version in "fail".
QString FailRecord(const CacheEntry &entry)
{
    QString program = QCoreApplication::applicationName().toLower();
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        program += u'-' + version;
    return ThumbnailCache() + QStringLiteral("/fail/") + program + u'/' + entry.name;
}

// An empty picture that says the file, as it is, gives no thumbnail.
void RecordFailure(const CacheEntry &entry)
{
    QImage record(1, 1, QImage::Format_ARGB32);
    record.fill(Qt::transparent);
    record.setText(QStringLiteral("Thumb::URI"), entry.uri);
    record.setText(QStringLiteral("Thumb::MTime"), entry.mtime);
    const QString path = FailRecord(entry);
    if (QDir().mkpath(QFileInfo(path).path()))
        record.save(path, "PNG");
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

// Thumbnailers read files from anywhere with decoders of their own. Where
// bubblewrap is installed, each runs in its sandbox, which sees the system's
// folders read-only, the file and the program read-only, its own output
// folder and a /tmp of its own, and has no network, no other process and no
// session. Where bubblewrap is installed but can't make a sandbox (user
// namespaces turned off), no thumbnailer runs.
enum class Sandbox { None, Bubblewrap, Unusable };

const char *const kSystemFolders[] = {"/usr", "/etc", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/opt"};

// bubblewrap's arguments for a sandbox that can read the paths given and
// write the folder given; the command follows.
QStringList SandboxArguments(const QStringList &readable, const QString &writable)
{
    QStringList arguments{QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"),
                          QStringLiteral("--new-session"), QStringLiteral("--proc"), QStringLiteral("/proc"),
                          QStringLiteral("--dev"), QStringLiteral("/dev"), QStringLiteral("--tmpfs"),
                          QStringLiteral("/tmp")};
    for (const char *folder : kSystemFolders)
        arguments << QStringLiteral("--ro-bind-try") << QLatin1String(folder) << QLatin1String(folder);
    for (const QString &path : readable)
        arguments << QStringLiteral("--ro-bind") << path << path;
    arguments << QStringLiteral("--bind") << writable << writable << QStringLiteral("--");
    return arguments;
}

// bubblewrap, when it is installed and makes a sandbox; tried once a session.
std::pair<Sandbox, QString> ThumbnailSandbox()
{
    static const std::pair<Sandbox, QString> sandbox = []() -> std::pair<Sandbox, QString> {
        const QString bubblewrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
        if (bubblewrap.isEmpty())
            return {Sandbox::None, QString()};
        QTemporaryDir folder;
        QProcess trial;
        trial.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        trial.start(bubblewrap, SandboxArguments({}, folder.path()) << QStringLiteral("true"));
        const bool made = folder.isValid() && trial.waitForFinished(kThumbnailerTimeoutMs) &&
                          trial.exitStatus() == QProcess::NormalExit && trial.exitCode() == 0;
        if (!made)
            trial.kill();
        return {made ? Sandbox::Bubblewrap : Sandbox::Unusable, bubblewrap};
    }();
    return sandbox;
}

// Runs the entry's program for the file: its picture, or a null one when
// it failed; none when it could not be run at all.
std::optional<QImage> RunThumbnailer(const ThumbnailerEntry &entry, const QString &path, const QString &uri,
                                     int maxSize)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return std::nullopt;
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
        return std::nullopt;
    QString program = Executable(arguments.takeFirst());
    const auto [sandbox, bubblewrap] = ThumbnailSandbox();
    if (program.isEmpty() || sandbox == Sandbox::Unusable)
        return std::nullopt;
    if (sandbox == Sandbox::Bubblewrap) {
        arguments = SandboxArguments({path, program}, folder.path()) + QStringList(program) + arguments;
        program = bubblewrap;
    }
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
    const CacheEntry cacheEntry(file);
    if (QImage cached = CachedThumbnail(cacheEntry, maxSize); !cached.isNull())
        return cached;
    // A file that failed before, as it is now, is not tried again.
    if (cacheEntry.matches(QImage(FailRecord(cacheEntry))))
        return QImage();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    bool failed = false;
    for (const QString &folder : ThumbnailerFolders()) {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.thumbnailer")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            const std::optional<ThumbnailerEntry> entry = ReadEntry(folder + u'/' + name);
            if (!entry || !EntryTakes(*entry, type))
                continue;
            if (!entry->tryExec.isEmpty() && Executable(entry->tryExec).isEmpty())
                continue;
            const std::optional<QImage> made = RunThumbnailer(*entry, file.absoluteFilePath(), cacheEntry.uri, maxSize);
            if (made && !made->isNull())
                return *made;
            failed = failed || made.has_value();
        }
    }
    if (failed)
        RecordFailure(cacheEntry);
    return QImage();
}

} // namespace platform
