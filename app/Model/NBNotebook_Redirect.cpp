#include "Model/NBNotebook.h"

#include "BWAlertService.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "Core/syncFiles.h"
#include "bwLog.h"
#include "bwPathStrings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

// A shared master opened by hand is not edited in place: the user works on a
// local copy in the notebook folder, which the sync keeps in step with the
// master. The copy is found by name there, or made.

namespace {

void RefuseOpen(bool reportErrors, const QString &text)
{
    if (reportErrors)
        GiveAlert(QStringLiteral("Can't open notebook."), text);
}

} // namespace

bool NBNotebook::redirectMaster(const QStringList &fileRefGuids, bool reportErrors)
{
    const QString masterPath = m_notebookPath;
    const QString name = fileNameMinusExtension(masterPath);
    const QString folder = NotebookFolderPath();
    if (PathIsInFolder(masterPath, folder)) {
        RefuseOpen(reportErrors, QStringLiteral("The notebook you're trying to open, \"%1\", is the master copy of a "
                                                "shared notebook and it's in your notebook folder. It must be moved "
                                                "elsewhere before opening it.")
                                     .arg(name));
        return false;
    }
    m_redirectedMaster = RedirectedMaster{masterPath, false};
    const QString localPath = QDir(folder).absoluteFilePath(name + u'.' + kQ3Extension);
    for (const QString &extension : {QStringLiteral("HFquilo2"), QStringLiteral("HFquilo")}) {
        const QString older = QDir(folder).absoluteFilePath(name + u'.' + extension);
        if (!QFileInfo::exists(localPath) && QFileInfo::exists(older) && NotebookGuidFromPath(older) == guid()) {
            // Waiting hook: a local copy of an older format is converted in
            // place once conversion of older notebooks is built.
            RefuseOpen(reportErrors, QStringLiteral("I can't open \"%1\" because it can't be converted to version 3 "
                                                    "format in place. %2")
                                         .arg(name, QStringLiteral("Older notebooks can't be converted yet.")));
            return false;
        }
    }
    if (QFileInfo::exists(localPath) && NotebookGuidFromPath(localPath) != guid()) {
        RefuseOpen(reportErrors, QStringLiteral("The notebook you're trying to open, \"%1\", can't be copied to your "
                                                "default notebook folder. A file with that name already exists there.")
                                     .arg(name));
        return false;
    }
    if (!QFileInfo::exists(localPath)) {
        NBNotebookManager *manager = NBNotebookManager::current();
        if (manager) {
            manager->shell().startProgress(QStringLiteral("Share Notebook"), name);
            manager->shell().setProgressStatus(QStringLiteral("Copying master notebook to your notebooks folder"));
        }
        QString reason;
        const bool copied =
            CopyWholeFile(masterPath, localPath, reason) && setNotebookStatus(localPath, masterPath, reason);
        if (manager)
            manager->shell().stopProgress();
        if (!copied) {
            QFile::remove(localPath);
            RefuseOpen(reportErrors,
                       QStringLiteral("I can't make a local copy of the shared notebook %1. %2").arg(name, reason));
            return false;
        }
        m_redirectedMaster->copied = true;
    }

    m_notebookType = kNotebookTypeUser;
    m_notebookPath = localPath;
    const std::shared_ptr<Q3FileController> masterController = m_fileController;
    QStringList localFileRefGuids;
    if (!Q3FileController::controllerWithRedirectedNotebook(*this, localFileRefGuids, reportErrors)) {
        // A copy that can't be opened is of no use to anyone.
        if (m_redirectedMaster->copied)
            QFile::remove(localPath);
        return false;
    }
    // Held by the controller that opened it, the master would be in use by
    // this very process when its status is renewed below.
    if (masterController)
        masterController->releaseFile();
    m_localLocator = BWFileLocator(localPath);
    setName(name);
    for (const QString &fileRef : fileRefGuids)
        unregisterGuid(fileRef);
    loadExternalFileRefs(localFileRefGuids);
    QString reason;
    if (!setNotebookStatus(masterPath, QString(), reason))
        LogString(QStringLiteral("Master %1 not renewed: %2").arg(masterPath, reason));
    return true;
}

bool NBNotebook::handleSharedNotebook(const QStringList &fileRefGuids, bool reportErrors)
{
    m_redirectedMaster.reset();
    return m_notebookType != kNotebookTypeMaster || redirectMaster(fileRefGuids, reportErrors);
}

void NBNotebook::finishSharedOpen()
{
    if (m_redirectedMaster) {
        // Read from the copy's record, but the copy answers for the master now.
        m_masterLocator = BWFileLocator(m_redirectedMaster->path);
        m_lastSyncTime = m_redirectedMaster->copied ? CurrentElementTime()
                                                    : 0;
        if (m_redirectedMaster->copied)
            m_needCoverPage = true;
        addMessageMask(kMessageShared);
        setDirty(true);
    }
    if (m_masterLocator) {
        bool changed = false;
        BWFileLocator master = *m_masterLocator;
        m_lastKnownPath = master.verify(&changed)  ? master.path()
                          : m_redirectedMaster     ? m_redirectedMaster->path
                                                   : QString();
    }
    m_redirectedMaster.reset();
}
