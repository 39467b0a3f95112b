/*
 * Sends change notices and reads the notebook back out of them, as an untyped pointer under a key
 * that both functions must spell alike.
 */
#include "Model/NBNotebookNotices.h"

#include "NotificationCenter.h"

void NotifyNotebookChange(NBNotebook *notebook, void *object, const QString &name, bool idle)
{
    QVariantMap userInfo;
    if (notebook)
        userInfo.insert(QStringLiteral("notebook"), QVariant::fromValue(static_cast<void *>(notebook)));
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    if (idle)
        center.enqueueNotification(name, object, userInfo);
    else
        center.postNotification(name, object, userInfo);
}

NBNotebook *NotebookOfNotice(const QVariantMap &userInfo)
{
    // A missing key gives an invalid QVariant, whose pointer value is null.
    return static_cast<NBNotebook *>(userInfo.value(QStringLiteral("notebook")).value<void *>());
}
