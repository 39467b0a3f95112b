#include "LogFileFixture.h"

#include <cstring>
#include <optional>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// A process that is killed while it writes to the log must leave a file of
// whole records, except for the one it was writing, and never the bytes of two
// records mixed: also when it is killed while it cuts the file.

namespace {

constexpr int kKills = 50;
constexpr int kRecordsPerRun = 1000000;
// Close enough to the limit that the next writer soon cuts the file.
constexpr qsizetype kPaddedSize = BWLogger::kMaxLogFileSize - 8 * 1024;

// The message of record n: its number and a text of up to 7 KB, mostly
// beyond ASCII, so that a record takes many writes; the text tells records apart.
QByteArray Record(int n)
{
    static const char *const characters[] = {"a", "b", "\u00E9", "\u20AC", "\U0001D11E", "\u05D0"};
    const QByteArray unit = QByteArray(characters[n % 6]) + characters[(n / 6) % 6] + 'x';
    return "R" + QByteArray::number(n) + ':' + unit.repeated(1 + int((uint32_t(n) * 7919u) % 800u));
}

bool IsStampPrefix(QByteArrayView bytes)
{
    static const QByteArray shape = "0000-00-00 00:00:00 com.harrowfen.quilo ";
    if (bytes.size() > shape.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool digitWanted = shape.at(i) == '0';
        if (digitWanted ? !(bytes.at(i) >= '0' && bytes.at(i) <= '9') : bytes.at(i) != shape.at(i))
            return false;
    }
    return true;
}

enum class Line { Whole, Prefix, Mixed };

Line Classify(QByteArrayView line)
{
    if (line.size() <= kStampLength)
        return IsStampPrefix(line) ? Line::Prefix : Line::Mixed;
    if (!IsStampPrefix(line.first(kStampLength)))
        return Line::Mixed;
    const QByteArrayView message = line.sliced(kStampLength);
    if (!message.startsWith("R"))
        return Line::Mixed;
    const qsizetype colon = message.indexOf(':');
    const QByteArrayView number = message.sliced(1, (colon < 0 ? message.size() : colon) - 1);
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Line::Mixed;
    if (colon < 0)
        return Line::Prefix;
    const QByteArray expected = Record(number.toInt());
    if (message == expected)
        return Line::Whole;
    return expected.startsWith(message) ? Line::Prefix : Line::Mixed;
}

// Checks the lines of the bytes; answers how many complete lines hold a record
// cut short, or -1 when a line mixes records.
int CheckLines(const QByteArray &bytes, QString &failure)
{
    int shortRecords = 0;
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype lineFeed = bytes.indexOf('\n', from);
        const qsizetype end = lineFeed < 0 ? bytes.size() : lineFeed;
        const Line line = Classify(QByteArrayView(bytes).sliced(from, end - from));
        if (line == Line::Mixed) {
            failure = QString::fromUtf8(bytes.mid(from, 120));
            return -1;
        }
        if (line == Line::Prefix && lineFeed >= 0)
            ++shortRecords;
        from = end + 1;
    }
    return shortRecords;
}

// The file's bytes from the offset on.
QByteArray ReadFrom(const QString &path, qint64 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return file.readAll();
}

// Where the later part of what is known, which a cut kept, begins: at a line
// start, and the file begins with all of it; -1 when nowhere.
qsizetype KeptFrom(const QByteArray &known, const QByteArray &file)
{
    const size_t keyLength = size_t(std::min<qsizetype>(file.size(), 64));
    for (qsizetype from = 1; from < known.size(); ++from) {
        const void *found = memmem(known.constData() + from, size_t(known.size() - from), file.constData(), keyLength);
        if (!found)
            return -1;
        from = static_cast<const char *>(found) - known.constData();
        if (known.at(from - 1) == '\n' && file.startsWith(QByteArrayView(known).sliced(from)))
            return from;
    }
    return -1;
}

// The bytes that no earlier round has checked: those after what is known, or,
// when the file was cut meanwhile, after the part of what is known that the
// cut kept, which must have been kept exactly.
std::optional<QByteArray> UncheckedBytes(const QString &path, QByteArray &known)
{
    if (QFileInfo(path).size() >= known.size())
        return ReadFrom(path, known.size());
    const QByteArray file = ReadFrom(path, 0);
    const qsizetype kept = KeptFrom(known, file);
    if (kept < 0)
        return std::nullopt;
    known = known.sliced(kept);
    return file.sliced(known.size());
}

// Records written by another process, so that the next runs reach the limit.
void PadTowardsTheLimit(const QString &path, int &nextRecord)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
    QByteArray padding;
    if (file.size() > 0) {
        file.seek(file.size() - 1);
        if (file.read(1) != "\n")
            padding += '\n';
    }
    while (file.size() + padding.size() < kPaddedSize)
        padding += "2024-03-09 14:05:59 com.harrowfen.quilo " + Record(nextRecord++) + '\n';
    ASSERT_EQ(file.write(padding), padding.size());
}

} // namespace

using BWLoggerCrashTest = LogFileTest;

TEST_F(BWLoggerCrashTest, KilledWritersLeaveWholeRecords)
{
    // In memory, where synchronising costs nothing: the writer gets far between two kills.
    QTemporaryDir memory(QStringLiteral("/dev/shm/quilo-log-XXXXXX"));
    if (memory.isValid()) {
        m_environment.set("XDG_STATE_HOME", memory.path());
        m_path = memory.filePath(QStringLiteral("Harrowfen/com.harrowfen.quilo.log"));
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_path).path()));
    std::mt19937 random(20240309);
    int padding = 1000000000;
    // What earlier rounds checked, up to its last line feed, and how many lines
    // of the file were ever found to hold a record cut short.
    QByteArray known;
    int shortRecords = 0;
    for (int kill = 1; kill <= kKills; ++kill) {
        if (kill % 4 == 1) {
            ASSERT_NO_FATAL_FAILURE(PadTowardsTheLimit(m_path, padding));
            const QByteArray padded = ReadFrom(m_path, 0);
            known = padded.left(padded.lastIndexOf('\n') + 1);
        }
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            BWLogger &logger = BWLogger::sharedInstance();
            logger.shutDown();  // the parent's file, if it had one open
            for (int n = 0; n < kRecordsPerRun; ++n) {
                logger.logString(QString::fromUtf8(Record(kill * kRecordsPerRun + n)));
                if (n == 0 && write(started[1], "s", 1) != 1)
                    break;
            }
            _exit(0);
        }
        close(started[1]);
        char byte;
        const bool writing = read(started[0], &byte, 1) == 1;
        close(started[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, 10000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(writing) << "the writer started";

        const std::optional<QByteArray> unchecked = UncheckedBytes(m_path, known);
        ASSERT_TRUE(unchecked) << "kill " << kill << ": the cut did not keep whole lines exactly";
        const QByteArray &bytes = *unchecked;
        QString failure;
        const int newShortRecords = CheckLines(bytes, failure);
        ASSERT_GE(newShortRecords, 0) << "kill " << kill << " mixed: " << failure.toStdString();
        shortRecords += newShortRecords;
        // Each kill may cut one record short; every earlier one was ended since.
        ASSERT_LE(shortRecords, kill) << "kill " << kill;
        known += bytes.left(bytes.lastIndexOf('\n') + 1);
    }
}
