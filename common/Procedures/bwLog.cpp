/*
 * Turns messages, exceptions, assertions and call stacks into text records and hands them to the
 * installed writer, or to the system log when there is none. Each logging function ends in the
 * QString form of LogString, which alone picks the destination. A failed BW_ASSERT goes through
 * LogAssertInFunction, which shortens the signature, to LogAssert, which writes the message and
 * then the stack as separate records. The state shared between calls is the atomic writer pointer.
 */
#include "bwLog.h"

#include "SystemLog.h"
#include "ThreadIdentity.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <execinfo.h>
#include <optional>

namespace {

// Atomic because it may be replaced while other threads log. A thread that loaded the old writer
// just before can still call it after SetLogRecordWriter returns.
std::atomic<LogRecordWriter> g_logRecordWriter{nullptr};

QString FunctionDisplayName(const char *prettyFunction)
{
    // "void* BWArray::entryAtIndex(uint64_t) const" -> "BWArray::entryAtIndex".
    // Clang names an anonymous namespace "(anonymous namespace)", GCC
    // "{anonymous}": the log reads the same whichever compiler built it, and
    // the parenthesis is not taken for the argument list.
    QString full = QString::fromUtf8(prettyFunction);
    full.replace(QLatin1String("(anonymous namespace)"), QLatin1String("{anonymous}"));
    qsizetype end = full.indexOf(QLatin1Char('('));
    if (end < 0)
        return full;
    qsizetype begin = end;
    // Read backwards, ">" enters a template argument list and "<" leaves it. In "void A<int,
    // long>::f()" the space after the comma is at depth 1 and is passed over; the scan stops at
    // the one after "void".
    int templateDepth = 0;
    while (begin > 0) {
        const QChar c = full.at(begin - 1);
        if (c == QLatin1Char('>'))
            ++templateDepth;
        else if (c == QLatin1Char('<'))
            --templateDepth;
        else if (c == QLatin1Char(' ') && templateDepth == 0)
            break;
        --begin;
    }
    // Pointer and reference return types stick to the name ("void* f()").
    while (begin < end && (full.at(begin) == QLatin1Char('*') || full.at(begin) == QLatin1Char('&')))
        ++begin;
    return full.mid(begin, end - begin);
}

// One line per frame, "   <symbol>\n"; nothing when the symbols cannot be had.
std::optional<QString> BacktraceText()
{
    void *frames[kMaxBacktraceFrames];
    const int count = backtrace(frames, kMaxBacktraceFrames);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return std::nullopt;
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QLatin1String("   ");
        text += QString::fromLocal8Bit(symbols[i]);
        text += QLatin1Char('\n');
    }
    // The array and its strings are one allocation, so a single free releases them all and must
    // wait until the text is built.
    free(symbols);
    return text;
}

} // namespace

void SetLogRecordWriter(LogRecordWriter writer)
{
    g_logRecordWriter.store(writer);
}

LogRecordWriter CurrentLogRecordWriter()
{
    return g_logRecordWriter.load();
}

void LogString(const QString &message)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread changes it
    // in between.
    if (LogRecordWriter writer = g_logRecordWriter.load())
        writer(message);
    else
        platform::WriteToSystemLog(message);
}

void LogString(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const QString message = QString::vasprintf(format, args);
    va_end(args);
    LogString(message);
}

void LogBacktrace()
{
    if (const std::optional<QString> text = BacktraceText())
        LogString(*text);
}

void LogException(const QString &description, const QString &context)
{
    // Both values go into a single arg call, so a "%2" inside the context is not taken for a place
    // marker.
    LogString(QStringLiteral("%1: %2").arg(context, description));
}

void LogException(std::exception_ptr caught, const QString &context)
{
    QString description;
    // An exception_ptr does not expose its object, so it is rethrown here to let the catch clauses
    // sort it by type.
    try {
        if (caught)
            std::rethrow_exception(caught);
        description = QStringLiteral("(no exception)");
    } catch (const std::exception &e) {
        description = QString::fromUtf8(e.what());
    } catch (...) {
        description = QStringLiteral("unknown exception");
    }
    if (!caught) {
        LogException(description, context);
        return;
    }
    // C++ exceptions carry no call stack of their own: the handler's is the nearest.
    LogString(QStringLiteral("%1: %2\n%3").arg(context, description, BacktraceText().value_or(QString())));
}

void LogAssert(const char *message, const char *function, const char *file, int32_t line)
{
    const QString path = QString::fromUtf8(file ? file : "");
    // Without a slash lastIndexOf gives -1, so the copy starts at 0 and keeps the whole path.
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QString threadName;
    if (platform::IsMainThread()) {
        threadName = QStringLiteral("main");
    } else {
        threadName = platform::CurrentThreadName();
        if (threadName.isEmpty())
            threadName = QStringLiteral("?");
    }
    LogString("Assert: %s -- thread=%s, %s line %d in %s", message ? message : "",
              threadName.toUtf8().constData(), function ? function : "", line,
              fileName.toUtf8().constData());
    LogBacktrace();
}

void LogAssertInFunction(const char *message, const char *prettyFunction, const char *file,
                         int32_t line)
{
    LogAssert(message, FunctionDisplayName(prettyFunction).toUtf8().constData(), file, line);
}
