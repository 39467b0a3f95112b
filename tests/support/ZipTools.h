#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Outside programs the zip tests check our archives with and make archives
// with: Info-ZIP's zip, unzip and zipinfo, and Python's zipfile.

struct ToolRun {
    int exitCode = -1;  // -1 when the program could not be run or crashed
    QByteArray output;  // standard output and standard error, in one
};

ToolRun RunToolMerged(const QString &program, const QStringList &arguments, const QString &workingFolder = QString());

// Runs the Python code after a prelude that imports json, os, struct, sys,
// zipfile and zlib and defines raw_zip, which writes an archive byte by byte so
// that its headers may say what a well-made archive never would:
//   raw_zip(path, entries, comment=b'')
// Each entry is a dict: 'name' (bytes), 'data' (the member's bytes as stored),
// 'method' (0 or 8), 'crc', 'size' (the stated uncompressed size; 2**32 - 1 or
// more is written as Zip64), 'external' (attributes, default 0) and 'system'
// (the host of 'version made by', default 3, Unix). The arguments follow as sys.argv[1:].
ToolRun RunPython(const QString &code, const QStringList &arguments);

// Runs each piece of Python code as above, in one process, with sys.argv[1]
// naming "N.zip" in the folder (N the piece's index, from 0) and the
// arguments after it.
ToolRun RunPythonPieces(const QStringList &pieces, const QString &folder, const QStringList &arguments = {});
