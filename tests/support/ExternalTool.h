#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// Runs a program (by its full path, so that no other on the search path
// answers) to its end with the input on its standard input: its standard
// output, or none when it cannot start, fails or takes over a minute.
inline std::optional<QByteArray> RunTool(const QString &program, const QStringList &arguments,
                                         const QByteArray &input = QByteArray())
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return std::nullopt;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}
