#pragma once

#include <QString>
#include <QStringList>

// The program's command line: the usage or the version, or what to open:
// files of this computer (paths, or "file:" URLs as launchers give them) and
// "hfquilo:" links. Anything else refuses the whole line, so that nothing of
// it is opened.
struct CommandLine {
    enum class Request { Run, Help, Version, Refused };
    Request request = Request::Run;
    // Run: the files and links in the order given.
    QStringList items;
    // Help: the usage; Version: the version line; Refused: why, and where
    // the usage is told. Each ends with a line end.
    QString text;
};

// Reads the arguments, the program's name first.
CommandLine ReadCommandLine(const QStringList &arguments, const QString &version);
