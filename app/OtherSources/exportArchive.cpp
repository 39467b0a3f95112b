/*
 * Exports a page, or its whole section, as one zipped archive file and returns the file's path.
 * The archive text is written to a temporary folder and zipped from there into the target folder;
 * only then is the size checked, so an archive that is too large exists for a moment before it is
 * removed. A step that fails ends the export with an empty string.
 */
#include "OtherSources/exportArchive.h"

#include "BWAlertService.h"
#include "BWFileSystem.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "bwFileSizes.h"
#include "bwLog.h"
#include "bwUniqueName.h"
#include "bwZipper.h"

#include <QFileInfo>
#include <QTemporaryDir>

QString ExportToArchive(const QString &folder, ExportScope scope, const std::shared_ptr<NBPage> &page, bool show)
{
    const std::shared_ptr<NBSection> section = page ? SectionOfPage(*page) : nullptr;
    if (!section || RefuseLockedSection(*section, scope != ExportScope::Section))
        return QString();
    const bool wholeSection = scope == ExportScope::Section;
    const std::optional<QString> text = wholeSection ? section->archive() : page->archive();
    if (!text)
        return QString();
    const QString name = wholeSection ? ExportName(section->name(), QStringLiteral("Section"))
                                      : ExportName(page->name(), QStringLiteral("Page"));
    const QString target = UniqueFileName(folder, name, QStringLiteral("zidir_archive"));

    // The text is zipped from a folder of our own, so that nobody else can
    // put a file of their choosing in its place.
    const QTemporaryDir scratch;
    // The scratch file bears the target's file name and goes with its folder when scratch leaves
    // scope.
    const QString written = scratch.filePath(QFileInfo(target).fileName());
    // This text stands when the folder check fails; otherwise WriteExportFile gets error to fill.
    QString error = QStringLiteral("the temporary folder can't be made");
    if (!scratch.isValid() || !WriteExportFile(written, text->toUtf8(), &error)) {
        LogString(QStringLiteral("Archive write to %1 failed. %2").arg(written, error));
        return QString();
    }
    BWFileSystem &fileSystem = BWFileSystem::defaultFileSystem();
    const std::optional<QString> zipped = ZipFile(fileSystem, written, target);
    if (!zipped) {
        LogString(QStringLiteral("Archive write to %1 failed. %2").arg(target, QStringLiteral("it can't be zipped")));
        return QString();
    }
    const uint64_t size = uint64_t(QFileInfo(*zipped).size());
    // The limit itself is already too large: 4294967279 bytes pass, 4294967280 do not.
    if (size >= kExportArchiveLimit) {
        fileSystem.removeItem(*zipped);
        GiveAlert(QStringLiteral("Archive too large."),
                  QStringLiteral("%1 can't be exported, because the archive is too large (%2).")
                      .arg(name, FileSizeString(size)));
        return QString();
    }
    if (show)
        ShowExportResult(*zipped);
    return *zipped;
}
