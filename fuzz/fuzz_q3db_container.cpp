// Feeds any bytes, as a notebook container file, to the file controller's
// opening (checks, repair of a lost end, the directory) and to the readers that
// work without a controller. An opened file must have every element's block
// after the file prefix and within the logical size, and its directory within
// the file.

#include "Controllers/Q3FileController.h"
#include "Core/Q3DB.h"
#include "FuzzSupport.h"
#include "TestNotebookMaker.h"

#include "BWFileReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static QTemporaryDir sandbox;
    static TestNotebookMaker maker;
    SetQ3NotebookMaker(&maker);
    const QString path = sandbox.path() + QStringLiteral("/Input.HFquilo3");
    {
        QFile file(path);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }

    bool master = false;
    QString name;
    GuidForQ3DB(path, &master, &name);
    ExtractNotebookInfo(path, true, true);

    QString guid;
    // Read-only, as a help notebook: the write mutex's lock file would cost
    // most of each run and is tested elsewhere.
    int32_t type = kNotebookTypeHelp;
    if (const std::shared_ptr<Q3FileController> controller =
            Q3FileController::controllerWithOldFile(path, nullptr, guid, type, false)) {
        const uint64_t fileSize = controller->accessor()->fileSize();
        const uint64_t logicalSize = controller->logicalFileSize();
        Check(logicalSize >= fileSize);
        // A repaired file has no directory of its own until its first commit.
        const Q3ElementLocator &directory = controller->directoryLocator();
        Check(directory.location == 0 ||
              (directory.location >= 64 && directory.location + 64 + directory.length <= fileSize));
        std::vector<QString> guids(controller->directory().keyBegin(), controller->directory().keyEnd());
        for (const QString &elementGuid : guids) {
            Q3ElementLocator *locator = controller->locatorForGuid(elementGuid);
            Check(locator->location >= 64);
            Check(locator->location + 64 + locator->extensionLength + locator->length + locator->wastedBytes <=
                  logicalSize);
            controller->formatFromLocator(*locator);
        }
        for (const Q3ElementLocator &free : controller->freeSpace())
            Check(free.location >= 64 && free.location + free.length <= logicalSize);
    }
    maker.notebooks.clear();
    maker.calls.clear();
    return 0;
}
