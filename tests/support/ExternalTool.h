#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

// The full path of a program on the search path; empty when there is none.
inline QString FindTool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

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

// A field of what pdfinfo tells of the PDF file ("Pages", "Page size"), its
// value trimmed; none when pdfinfo is missing, fails or has no such field.
inline std::optional<QString> PdfInfoField(const QString &path, const QString &field)
{
    const std::optional<QByteArray> info = RunTool(FindTool("pdfinfo"), {path});
    if (!info)
        return std::nullopt;
    const QString prefix = field + u':';
    for (const QString &line : QString::fromUtf8(*info).split(u'\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return std::nullopt;
}
