// Feeds any bytes, as a version-2 notebook (a compound file), to the
// conversion into a new container in a folder of its own. A converted file
// must be a committed container (its directory inside the file, the notebook
// record first); a refused one leaves no file behind.

#include "Controllers/Q3Conversion.h"
#include "Core/Q3DB.h"
#include "FileRefTestHost.h"
#include "FuzzSupport.h"

#include "BWFileReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static QTemporaryDir sandbox;
    // Recordings in the input are copied here, never into the user's folders.
    static FileRefTestHost host;
    host.recordings = sandbox.filePath(QStringLiteral("Recordings"));
    const QString output = sandbox.filePath(QStringLiteral("Converted"));
    Check(QDir().mkpath(output) && QDir().mkpath(host.recordings));
    QString path = sandbox.filePath(QStringLiteral("Input.HFquilo2"));
    {
        QFile file(path);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    GuidForV2File(path);

    Q3ConversionFailure failure;
    if (!ConvertOldNotebook(path, output, failure)) {
        Check(!failure.message.isEmpty());
        Check(QDir(output).isEmpty());
        return 0;
    }
    Check(path.startsWith(output));
    const std::unique_ptr<BWFileReader> reader = BWFileReader::create(path);
    Check(reader != nullptr);
    uint8_t record[kQ3RecordSize];
    Check(reader->readDataTo(record, kQ3RecordSize, 0));
    const Q3DBFilePrefix prefix = Q3DBFilePrefix::unpack(record);
    Check(prefix.magic == kQ3DBMagic && prefix.logicalSize == reader->fileSize());
    FileErrorCode error = 0;
    const std::optional<Q3DBDirectoryData> directory = ReadQ3DBDirectory(*reader, prefix, error);
    Check(directory && directory->count() > 0);
    Check(Q3DBDirectoryEntry::unpack(directory->entries.get()).type == kQ3TypeNotebook);
    QFile::remove(path);
    QDir(host.recordings).removeRecursively();
    return 0;
}
