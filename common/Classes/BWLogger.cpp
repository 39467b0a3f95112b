#include "BWLogger.h"

#include "BWFileReaderWriter.h"
#include "BWFileSystem.h"
#include "BWReplacementFile.h"
#include "bwBundleIdentifier.h"
#include "FileItems.h"
#include "SystemLog.h"
#include "UserFolders.h"
#include "bwCalendar.h"
#include "bwFileTransfer.h"
#include "bwLog.h"
#include "bwMemory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t kMinimumCutSize = 8192;
constexpr uint64_t kBlockSize = 4096;
constexpr int kCutSearchBlocks = 4;

// Set while this thread writes a record.
thread_local bool t_logging = false;

class LoggingFlag
{
public:
    LoggingFlag() { t_logging = true; }
    ~LoggingFlag() { t_logging = false; }
};

using Buffer = std::unique_ptr<char, decltype(&free)>;

QString RecordStamp(const QString &bundleID)
{
    const QCalendar *calendar = g_calendar.load();
    BW_ASSERT(calendar, "Call InitializeBramwick or BWKernal to set g_calendar");
    const QDateTime now = QDateTime::currentDateTime();
    const QCalendar::YearMonthDay day = calendar ? calendar->partsFromDate(now.date())
                                                 : QCalendar().partsFromDate(now.date());
    const QTime time = now.time();
    return QString::asprintf("%d-%02d-%02d %02d:%02d:%02d ", day.year, day.month, day.day, time.hour(),
                             time.minute(), time.second()) +
           bundleID + QLatin1Char(' ');
}

// Owner-only, and never through a link: a link in the log's place could send
// the records anywhere, or make a file where it points.
bool CreateFileIfMissing(const QString &path)
{
    const std::optional<QByteArray> name = platform::FileSystemRepresentation(path);
    const int descriptor =
        name ? open(name->constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

} // namespace

// The log file open for reading and appending, never through a link. Other
// processes of the application append to the same file: each record goes out
// in one write at the file's end as the system sees it at that moment, so that
// records of several writers never overwrite or split one another. A writer
// holds the file's advisory lock (flock) while it appends or cuts, so that no
// record goes into a file that a cut is copying and about to replace.
class BWLogger::LogFile final : public BWFileReaderWriter
{
public:
    static std::unique_ptr<LogFile> open(const QString &path)
    {
        return createOpened<LogFile>(path, kWriteMutexNone, nullptr, nullptr);
    }
    int readType() const override { return O_RDWR | O_APPEND | O_NOFOLLOW; }

    bool append(const QByteArray &bytes)
    {
        markSizeChanged();
        const FileErrorCode code = WriteSequentially(fileNumber(), bytes.constData(), uint64_t(bytes.size()));
        if (code != 0)
            setError(code);
        return code == 0;
    }

    // Waits for the file's lock; closing the file lets it go too.
    bool lock() { return RetryInterrupted([&] { return flock(fileNumber(), LOCK_EX); }) == 0; }
    void unlock() { flock(fileNumber(), LOCK_UN); }

    // True when the path no longer names the open file: another writer cut the
    // log (putting a new file in its place) or it was removed.
    bool replacedOnDisk() const
    {
        const std::optional<QByteArray> name = platform::FileSystemRepresentation(filePath());
        struct stat named;
        struct stat opened;
        return !name || lstat(name->constData(), &named) != 0 || fstat(fileNumber(), &opened) != 0 ||
               named.st_dev != opened.st_dev || named.st_ino != opened.st_ino;
    }
};

namespace {

// The text on one line: the reader of the log takes every line break for the
// start of another record, so those inside a record are written as visible
// escapes. A backslash of the text is doubled, so that the reader, which turns
// "\n" back into a line feed, tells it from an escape.
QString OneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'\\': line += QLatin1String("\\\\"); break;
        case u'\n': line += QLatin1String("\\n"); break;
        case u'\r': line += QLatin1String("\\r"); break;
        case u'\v': line += QLatin1String("\\v"); break;
        case u'\f': line += QLatin1String("\\f"); break;
        case 0x85:
        case 0x2028:
        case 0x2029: line += QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0')); break;
        default: line += character;
        }
    }
    return line;
}

} // namespace

BWLogger &BWLogger::sharedInstance()
{
    static BWLogger *const logger = new BWLogger;
    return *logger;
}

void BWLogger::writeLogRecord(const QString &record)
{
    sharedInstance().logString(record);
}

BWLogger::BWLogger() : m_bundleID(BundleIdentifier()) {}
BWLogger::~BWLogger() = default;

QString BWLogger::logFilePath(const QString &bundleID)
{
    return platform::UserFolderPath(platform::UserFolder::Logs) + QStringLiteral("/Harrowfen/") +
           BundleFileName(bundleID) + QStringLiteral(".log");
}

void BWLogger::logString(const QString &message)
{
    if (t_logging)
        return;
    const LoggingFlag logging;
    std::lock_guard lock(m_recordLock);
    m_bundleID = BundleIdentifier();
    if (!lockLogFile())
        return;
    // Other processes append too: the size is the file system's, not the one last written here.
    const uint64_t size = m_logFile->actualFileSize();
    if (size >= kMaxLogFileSize && !shortenFile(size)) {
        unlockLogFile();
        platform::WriteToSystemLog(message);
        return;
    }
    if (m_mayEndMidRecord)
        endPartialRecord();
    // A failure may leave part of the record; the next record ends it first.
    m_mayEndMidRecord = true;
    if (appendStringToLogFile(OneLine(RecordStamp(m_bundleID)) + OneLine(message) + QLatin1Char('\n')))
        m_mayEndMidRecord = !m_logFile->sync();
    unlockLogFile();
}

bool BWLogger::lockLogFile()
{
    for (;;) {
        if (m_logFile && m_logFile->replacedOnDisk())
            m_logFile.reset();
        if (!m_logFile && !openLogFile())
            return false;
        if (!m_logFile->lock())
            return false;
        // Another writer may have cut the log while this one waited.
        if (!m_logFile->replacedOnDisk())
            return true;
        m_logFile.reset();
    }
}

void BWLogger::unlockLogFile()
{
    if (m_logFile)
        m_logFile->unlock();
}

bool BWLogger::openLogFile()
{
    const QString path = logFilePath(m_bundleID);
    if (!BWFileSystem::defaultFileSystem().createFolder(QFileInfo(path).path(), true) || !CreateFileIfMissing(path))
        return false;
    m_logFile = LogFile::open(path);
    if (!m_logFile)
        return false;
    // A crash may have cut the last record short.
    m_mayEndMidRecord = true;
    QCoreApplication *application = QCoreApplication::instance();
    if (application && !m_quitObserved) {
        m_quitObserved = true;
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, [this] { shutDown(); },
                         Qt::DirectConnection);
    }
    return true;
}

void BWLogger::shutDown()
{
    std::lock_guard lock(m_recordLock);
    m_logFile.reset();
}

void BWLogger::endPartialRecord()
{
    const uint64_t size = m_logFile->actualFileSize();
    char last = '\n';
    if (size > 0 && !m_logFile->readDataTo(&last, 1, size - 1))
        return;
    if (last == '\n' || m_logFile->append(QByteArrayLiteral("\n")))
        m_mayEndMidRecord = false;
}

bool BWLogger::appendStringToLogFile(const QString &text)
{
    std::lock_guard lock(m_recordLock);
    if (text.isEmpty())
        return true;
    if (!m_logFile && !openLogFile())
        return false;
    // A character without a UTF-8 form (a lone surrogate) is replaced.
    return m_logFile->append(text.toUtf8());
}

bool BWLogger::shortenFile(uint64_t size)
{
    std::lock_guard lock(m_recordLock);
    if (size < kMinimumCutSize || !lockLogFile())
        return false;
    const Buffer buffer(static_cast<char *>(AllocateMemory(kBlockSize)), &free);
    if (!buffer)
        return false;

    uint64_t cut = size / 2;
    for (uint64_t block = 0, offset = cut; block < kCutSearchBlocks && offset < size; ++block) {
        const uint64_t count = std::min(kBlockSize, size - offset);
        if (!m_logFile->readDataTo(buffer.get(), count, offset))
            return false;
        if (const void *lineFeed = memchr(buffer.get(), '\n', count)) {
            cut = offset + uint64_t(static_cast<const char *>(lineFeed) - buffer.get()) + 1;
            break;
        }
        offset += count;
    }

    // The later half goes into a new version of the log, which replaces it in one step.
    const QString logPath = m_logFile->filePath();
    std::unique_ptr<BWReplacementFile> cutFile = BWReplacementFile::create(logPath, 0600);
    bool copied = bool(cutFile);
    for (uint64_t offset = cut; copied && offset < size;) {
        const uint64_t count = std::min(kBlockSize, size - offset);
        copied = m_logFile->readDataTo(buffer.get(), count, offset) &&
                 cutFile->write(QByteArrayView(buffer.get(), qsizetype(count)));
        offset += count;
    }
    if (!copied || !cutFile->replaceTarget())
        return false;
    // The replacement's own lock goes with it. Closing the old file lets its
    // lock go: a writer waiting there finds the new file in its place. This
    // one goes on holding the new file's lock.
    cutFile.reset();
    m_logFile = LogFile::open(logPath);
    return m_logFile && m_logFile->lock();
}
