#pragma once

#include <QString>
#include <QStringList>

// The program's command line: the usage or the version, or what to open:
// files of this computer (paths, or "file:" URLs as launchers give them) and
// "hfquilo:" links, or with --print the notebook files to print. Anything
// else refuses the whole line, so that nothing of it is opened.
struct CommandLine {
    // Print: the files are to be printed, not opened.
    enum class Request { Run, Print, Help, Version, Refused };
    Request request = Request::Run;
    // Run and Print: the files and links in the order given.
    QStringList items;
    // Help: the usage; Version: the version line; Refused: why, and where
    // the usage is told. Each ends with a line end.
    QString text;
};

// Reads the arguments, the program's name first.
CommandLine ReadCommandLine(const QStringList &arguments, const QString &version);

// Heads the arguments of a print request as the running program receives
// them (the files follow as absolute paths, which never look like it).
inline constexpr char kPrintRequestArgument[] = "--print";
