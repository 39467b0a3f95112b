#include "ZipTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

constexpr char kPrelude[] = R"(
import json, os, struct, sys, zipfile, zlib

def raw_zip(path, entries, comment=b''):
    out = bytearray()
    central = bytearray()
    for e in entries:
        name, data, size = e['name'], e['data'], e['size']
        zip64 = size >= 0xFFFFFFFF
        extra = struct.pack('<HHQQ', 1, 16, size, len(data)) if zip64 else b''
        size32 = 0xFFFFFFFF if zip64 else size
        csize32 = 0xFFFFFFFF if zip64 else len(data)
        needed = 45 if zip64 else 20
        offset = len(out)
        out += struct.pack('<IHHHHHIIIHH', 0x04034b50, needed, 0, e['method'], 0, 0x5021,
                           e['crc'], csize32, size32, len(name), len(extra)) + name + extra + data
        made_by = (e.get('system', 3) << 8) | 20
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, made_by, needed, 0, e['method'], 0,
                               0x5021, e['crc'], csize32, size32, len(name), len(extra), 0, 0, 0,
                               e.get('external', 0), offset) + name + extra
    start = len(out)
    out += central
    out += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries), len(central),
                       start, len(comment)) + comment
    with open(path, 'wb') as f:
        f.write(out)
)";

} // namespace

ToolRun RunToolMerged(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = process.readAll();
    return run;
}

ToolRun RunPython(const QString &code, const QStringList &arguments)
{
    return RunToolMerged(QStringLiteral(QUILO_PYTHON3),
                   QStringList{QStringLiteral("-c"), QString::fromLatin1(kPrelude) + code} + arguments);
}

ToolRun RunPythonPieces(const QStringList &pieces, const QString &folder, const QStringList &arguments)
{
    const QString loop = QStringLiteral(R"(
folder, pieces, rest = sys.argv[1], json.loads(sys.argv[2]), sys.argv[3:]
for index, piece in enumerate(pieces):
    sys.argv[1:] = [os.path.join(folder, '%d.zip' % index)] + rest
    exec(piece)
)");
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(pieces)).toJson(QJsonDocument::Compact);
    return RunPython(loop, QStringList{folder, QString::fromUtf8(json)} + arguments);
}
