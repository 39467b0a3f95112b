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
