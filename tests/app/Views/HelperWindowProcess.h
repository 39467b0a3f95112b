#pragma once

#include <QProcess>
#include <QRect>
#include <QTest>

// Starts one of the small programs with a window of their own that the tests
// under an X server drag to or from (support/HelperWindow.h), and answers
// where its window lies, from the line "ready x y width height" it prints
// once shown; a null rectangle when that does not come within 20 seconds.
inline QRect StartHelperWindow(QProcess &process, const QString &program, const QStringList &arguments = {})
{
    process.start(program, arguments);
    if (!QTest::qWaitFor([&process] { return process.canReadLine(); }, 20000))
        return QRect();
    const QStringList ready = QString::fromUtf8(process.readLine()).trimmed().split(' ');
    if (ready.size() != 5 || ready.first() != QLatin1String("ready"))
        return QRect();
    return QRect(ready[1].toInt(), ready[2].toInt(), ready[3].toInt(), ready[4].toInt());
}
