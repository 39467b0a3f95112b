#pragma once

#include <QString>

#include <cstdint>
#include <exception>

// Every record the library writes passes through LogString. Until the log file
// writer is installed (when the library kernel starts) records go to the system log.

// Formats a printf-style message (Qt's rules: %s takes UTF-8) and writes it as one record.
void LogString(const char *format, ...) __attribute__((format(printf, 1, 2)));
void LogString(const QString &message);

// Writes the current call stack, at most kMaxBacktraceFrames frames, as one record.
void LogBacktrace();
inline constexpr int kMaxBacktraceFrames = 50;

// Writes "<context>: <description>" for a caught object; for an exception the
// record also carries the call stack of the handler that caught it.
void LogException(std::exception_ptr caught, const QString &context);
void LogException(const QString &description, const QString &context);

// The non-fatal assertion: writes "Assert: ..." and a backtrace, then returns.
void LogAssert(const char *message, const char *function, const char *file, int32_t line);

// Receives each finished record once the log file exists.
using LogRecordWriter = void (*)(const QString &record);

// Installs the log file writer (null returns to the system log). The library
// kernel installs it when it starts; tests install a writer of their own.
void SetLogRecordWriter(LogRecordWriter writer);
LogRecordWriter CurrentLogRecordWriter();

// Called by BW_ASSERT: reduces a compiler's full function signature to
// "Class::function" before handing it to LogAssert.
void LogAssertInFunction(const char *message, const char *prettyFunction, const char *file,
                         int32_t line);

// Checks a condition; when it fails, writes the assertion record and runs the
// fallback given after the message ("return false;", "index = count - 1"...).
//     BW_ASSERT(index < count, "index >= usedCount", return nullptr);
#define BW_ASSERT(condition, message, ...)                                                       \
    if (condition) {                                                                             \
    } else {                                                                                     \
        LogAssertInFunction(message, __PRETTY_FUNCTION__, __FILE__, __LINE__);                   \
        __VA_ARGS__;                                                                             \
    }                                                                                            \
    static_assert(true, "")

// An unconditional assertion record, for paths that must never be taken.
#define BW_ASSERT_FAILED(message) LogAssertInFunction(message, __PRETTY_FUNCTION__, __FILE__, __LINE__)
