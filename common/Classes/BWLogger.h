#pragma once

#include "bwDayIndex.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>


// The process-wide writer of the application's log file, and the collector of
// what it wrote for the user. The file is "<bundle identifier>.log" in the
// folder "Harrowfen" of the user's log folder (a "/" of the identifier made
// "_"): UTF-8 text, each record one line, a stamp ("2024-03-09 14:05:59
// com.harrowfen.quilo "), the message and a line feed. A line break inside a
// message is written as a visible escape ("\n" for a line feed, "\r", "\v",
// "\f", "\u2028"...; a backslash itself as "\\"), so that no message reads back
// as two records and reading turns exactly the "\n" escapes back. The file
// is created owner-only (0600) and never opened through a symbolic link. When
// it reaches 4 MiB its older half is cut away.
//
// Records come from any thread through the log procedures, and from other
// processes of the application into the same file. One record is written at a
// time, under one lock in the process and the file's advisory lock (flock)
// between processes, in one write appended at the file's end (O_APPEND);
// a record raised on a thread while that thread is writing one (an assertion
// inside the writer) is dropped, so that the writer never recurses. A record cut short by a crash is ended with a
// line feed before the next one, so that every record starts on its own line.
class BWLogger final
{
public:
    static constexpr uint64_t kMaxLogFileSize = 4194304;

    // The one logger, made on first use (once, whichever threads ask first) and never freed.
    static BWLogger &sharedInstance();
    // The log procedures' record writer: logString of the one logger.
    static void writeLogRecord(const QString &record);

    BWLogger(const BWLogger &) = delete;
    BWLogger &operator=(const BWLogger &) = delete;

    // Appends one record, opening (and creating) the file first when needed.
    // When the file cannot be opened the record is lost; when it cannot be cut
    // the record goes to the system log. A log file that another process cut or
    // removed since it was opened is opened again by its path first.
    void logString(const QString &message);
    // Cuts the file to its later half, from just after the first line feed
    // within 16 KiB of the middle (from the middle when there is none there).
    // The later half goes to a new file that takes the log's place at once, so
    // that a crash leaves either file whole. False for files below 8 KiB. It
    // takes the file's lock, and holds the new file's after a cut until the
    // next record is written or the file is closed.
    bool shortenFile(uint64_t size);
    // Appends the text's UTF-8 bytes in one write at the file's end.
    bool appendStringToLogFile(const QString &text);
    // Closes the file; the next record opens it again. Runs when the application quits.
    void shutDown();

    // The log file of the bundle identifier.
    static QString logFilePath(const QString &bundleID);

    // The application's own log records, for the user to pass on: the lines of
    // its log file. The application defaults to this process, the identifier
    // to this program's. When there are none, the alert "No log information."
    // says so and nothing is answered.
    std::optional<QString> allLogsForApp(const QString &appName = QString(), const QString &bundleID = QString());
    // The lines of the application's log file, those of the last filterDays
    // days only when it is not 0.
    QString messagesForApp(const QString &bundleID, uint64_t filterDays);
    // Appends the lines of a UTF-8 log file that are dated after the cutoff
    // day (all lines for 0) to the target; an unreadable file adds nothing.
    static void addMessages(QString &target, const QString &path, DayIndex cutoffDay);
    // The line filter: a line that begins with white space continues the record
    // above and is taken with it; any other line is taken when it is dated after
    // the cutoff day (always without one). Each taken line has "\n" (backslash,
    // n) made a line feed and "\\" a backslash, and ends with a line feed.
    static void extractLogLines(const QStringList &lines, DayIndex cutoffDay, QString &messages);
    // The day of a line that starts "yyyy-mm-dd " (as a record's stamp does), else currentDay.
    static DayIndex dateFromLogLine(QStringView line, DayIndex currentDay);

private:
    BWLogger();
    ~BWLogger();

    class LogFile;

    bool openLogFile();
    // Opens the file when needed and takes its lock, on the file that is the
    // log once the lock is held.
    bool lockLogFile();
    void unlockLogFile();
    // Ends a record that a crash or a failed write cut short.
    void endPartialRecord();

    // Held for a whole record, and for opening, cutting and closing the file.
    std::recursive_mutex m_recordLock;
    std::unique_ptr<LogFile> m_logFile;
    QString m_bundleID;
    bool m_mayEndMidRecord = false;
    bool m_quitObserved = false;
};
