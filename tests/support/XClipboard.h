#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

// What xclip reads of the X clipboard under the target (TARGETS lists the
// types). The event loop runs meanwhile, so that this program can answer the
// X server's requests for data it owns.
inline QByteArray ReadXClipboard(const QString &xclip, const QString &target)
{
    QProcess process;
    process.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                          QStringLiteral("-t"), target});
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    return process.readAllStandardOutput();
}

// Puts the bytes on the X clipboard under the target as another program
// does: xclip takes the clipboard and leaves a copy of itself behind to
// serve it. False when xclip did not start or did not hand over in time.
inline bool WriteXClipboard(const QString &xclip, const QString &target, const QByteArray &bytes,
                            int timeoutMilliseconds = 10000)
{
    QProcess process;
    process.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                          QStringLiteral("-i")});
    if (!process.waitForStarted(timeoutMilliseconds))
        return false;
    process.write(bytes);
    process.closeWriteChannel();
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMilliseconds);
}
