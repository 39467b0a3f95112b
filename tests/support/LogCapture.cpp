#include "LogCapture.h"

#include <QRegularExpression>

namespace {
std::mutex g_mutex;
QStringList g_records;
}

LogCapture::LogCapture() : m_previous(CurrentLogRecordWriter())
{
    clear();
    SetLogRecordWriter(&LogCapture::write);
}

LogCapture::~LogCapture()
{
    SetLogRecordWriter(m_previous);
}

void LogCapture::write(const QString &record)
{
    std::lock_guard lock(g_mutex);
    g_records.append(record);
}

QStringList LogCapture::records() const
{
    std::lock_guard lock(g_mutex);
    return g_records;
}

void LogCapture::clear()
{
    std::lock_guard lock(g_mutex);
    g_records.clear();
}

QStringList LogCapture::assertions() const
{
    static const QRegularExpression pattern(QStringLiteral("^Assert: (.*) -- thread="));
    QStringList messages;
    for (const QString &record : records()) {
        const QRegularExpressionMatch match = pattern.match(record);
        if (match.hasMatch())
            messages.append(match.captured(1));
    }
    return messages;
}
