#include "Core/syncFiles.h"

#include "bwLog.h"

#include <QFile>
#include <QFileInfo>

bool IsQ3Path(const QString &path)
{
    return QFileInfo(path).suffix().compare(kQ3Extension, Qt::CaseInsensitive) == 0;
}

QString SyncLockPath(const QString &masterPath, const QString &notebookGuid)
{
    return QFileInfo(masterPath).absolutePath() + QStringLiteral("/.") + notebookGuid +
           QStringLiteral(".hfquilo_mutex");
}

void WidenFilePermissions(const QString &path)
{
    const QFileDevice::Permissions everybody = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther;
    QFile file(path);
    if (!file.setPermissions(file.permissions() | everybody))
        LogString(QStringLiteral("Permissions of %1 not widened").arg(path));
}
