/*
 * Shows one item in the desktop's file manager by trying two ways in turn: a bus call that asks
 * for the item to be shown, then a detached opener on the folder around it. Both public overloads
 * end in the one that takes a bus, which turns away empty and missing paths before either way is
 * tried.
 */
#include "FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {

bool ShowItemsThroughBus(const QDBusConnection &bus, const QString &path)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

bool OpenContainingFolder(const QString &path)
{
    // An absolute folder path begins with "/", so the opener never reads it as an option.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absolutePath()});
}

} // namespace

bool ShowInFileManager(const QString &path)
{
    return ShowInFileManager(path, QDBusConnection::sessionBus());
}

bool ShowInFileManager(const QString &path, const QDBusConnection &bus)
{
    if (path.isEmpty())
        return false;
    const QFileInfo item(path);
    if (!item.exists())
        return false;
    // Made absolute because a file URL needs a full path and the process that receives it has a
    // working directory of its own.
    const QString absolute = item.absoluteFilePath();
    return ShowItemsThroughBus(bus, absolute) || OpenContainingFolder(absolute);
}

} // namespace platform
