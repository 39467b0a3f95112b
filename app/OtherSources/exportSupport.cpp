/*
 * Helpers around an export: a name for the file, a check on the section, the page's owners, the
 * destination folder, then the writing and showing of the result. RefuseLockedSection and
 * CreateExportFolder alert the user themselves, while WriteExportFile hands the reason back for
 * its caller to tell. No state is kept between calls.
 */
#include "OtherSources/exportSupport.h"

#include "BWAlertService.h"
#include "BWError.h"
#include "BWFileSystem.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Workspace.h"
#include "bwSnippets.h"

#include <QSaveFile>

QString ExportName(const QString &name, const QString &fallback)
{
    // Both no result and an empty one lead to the fallback, which is returned as given, without
    // cleaning.
    const std::optional<QString> cleaned = cleanUp(name, false, true);
    return cleaned && !cleaned->isEmpty() ? *cleaned : fallback;
}

bool RefuseLockedSection(const NBSection &section, bool pageExport)
{
    if (section.password().isEmpty() || section.passwordUnlocked())
        return false;
    const QString detail = pageExport
        ? QStringLiteral("The section \"%1\" is password protected and currently locked. The page was not exported.")
        : QStringLiteral("The section \"%1\" is password protected and currently locked. It was not exported.");
    GiveAlert(QStringLiteral("Locked section not exported."), detail.arg(section.safeName()));
    return true;
}

NBNotebook *NotebookOfPage(NBPage &page)
{
    return dynamic_cast<NBNotebook *>(page.notebook());
}

std::shared_ptr<NBSection> SectionOfPage(const NBPage &page)
{
    return std::dynamic_pointer_cast<NBSection>(page.parent());
}

bool CreateExportFolder(const QString &path)
{
    BWError error;
    if (BWFileSystem::defaultFileSystem().createFolder(path, true, &error))
        return true;
    GiveAlert(QStringLiteral("Export failed."),
              QStringLiteral("I can't create the folder %1 because %2.").arg(path, error.failureReason));
    return false;
}

bool WriteExportFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed open, a
    // short write or a failed commit leaves an earlier file at the path as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

void ShowExportResult(const QString &path)
{
    platform::RevealInFolder(path);
}
