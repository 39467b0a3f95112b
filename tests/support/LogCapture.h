#pragma once

#include "bwLog.h"

#include <QString>
#include <QStringList>

#include <mutex>

// Collects the log records written while it lives (it installs itself as the
// log record writer and restores the previous one when destroyed).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList records() const;
    void clear();
    // The messages of the "Assert: <message> -- ..." records, in order.
    QStringList assertions() const;
    bool hasAssertion(const QString &message) const { return assertions().contains(message); }

private:
    static void write(const QString &record);
    LogRecordWriter m_previous;
};
