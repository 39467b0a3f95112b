// Feeds any bytes, as an archive file, to both readers of zip archives: the
// in-memory reader hands out whatever members pass its checks, and the
// unzipper unpacks into a folder of its own. Nothing may land outside that
// folder, no item may be a link or keep set-id or world-write rights, and a
// member handed out must be exactly as long as the directory says.

#include "BWFileSystem.h"
#include "BWUnzipper.h"
#include "FuzzSupport.h"
#include "bwCalendar.h"
#include "bwZipper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

#include <sys/stat.h>

namespace {

// Every item below the folder is a plain file or folder with ordinary rights.
void CheckItemsBelow(const QString &folder)
{
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        struct stat status {};
        Check(lstat(QFile::encodeName(walk.next()).constData(), &status) == 0);
        Check(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
        Check((status.st_mode & 07002) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    EnsureCalendar();
    static QTemporaryDir sandbox;
    const QString archive = sandbox.path() + QStringLiteral("/input.zip");
    const QString destination = sandbox.path() + QStringLiteral("/a/b");
    {
        QFile file(archive);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }

    if (const std::unique_ptr<BWUnzipper> reader = BWUnzipper::initWithFile(archive)) {
        const uint64_t count = reader->numberOfFiles();
        for (uint64_t index = 0; index < count && index < 64; ++index) {
            Check(reader->filePathAtIndex(index).has_value());
            if (const std::optional<QByteArray> member = reader->copyDataOfFileAtIndex(index))
                Check(uint64_t(member->size()) == reader->headerAtIndex(index)->uncompressedSize);
        }
        Check(!reader->filePathAtIndex(count));
        reader->findFileOfType(QStringLiteral("xml"));
    }

    Check(QDir().mkpath(destination));
    UnzipLimits limits;
    limits.maxTotalBytes = 1 << 20;
    limits.maxEntries = 256;
    if (const std::optional<QString> result = Unzipper(BWFileSystem::defaultFileSystem(), archive, destination, limits))
        Check(result->startsWith(destination + QLatin1Char('/')));
    // Only the archive and the destination's folders lie beside what was unpacked.
    const QStringList top = QDir(sandbox.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    Check(top == QStringList({QStringLiteral("a"), QStringLiteral("input.zip")}));
    Check(QDir(sandbox.path() + QStringLiteral("/a")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
          QStringList{QStringLiteral("b")});
    CheckItemsBelow(destination);
    QDir(destination).removeRecursively();
    return 0;
}
