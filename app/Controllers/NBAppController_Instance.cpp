#include "Controllers/NBAppController_Instance.h"

#include "UserFolders.h"
#include "bwLog.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>

namespace {

const QString kLockName = QStringLiteral("quilo.lock");
// How long a later process waits for the holder to take its arguments.
constexpr int kHandOverMilliseconds = 1000;
constexpr int kRetryMilliseconds = 20;
// The holder's answer once it has the arguments.
constexpr char kReceived = 'k';

QString FolderOrRuntime(const QString &folder)
{
    QString chosen = folder.isEmpty() ? platform::UserFolderPath(platform::UserFolder::Runtime) : folder;
    QDir().mkpath(chosen);
    return chosen;
}

// The socket belongs to the lock: another runtime folder is another user's
// (or another test's) instance.
QString ServerNameFor(const QString &lockPath)
{
    const QByteArray digest = QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("quilo-") + QString::fromLatin1(digest.left(24));
}

} // namespace

NBInstanceGuard::NBInstanceGuard(const QString &folder)
    : m_serverName(ServerNameFor(FolderOrRuntime(folder) + u'/' + kLockName)),
      m_lock(FolderOrRuntime(folder) + u'/' + kLockName)
{
    // Only a dead holder makes the lock stale, never its age.
    m_lock.setStaleLockTime(0);
}

NBInstanceGuard::~NBInstanceGuard()
{
    if (m_listening) {
        QMetaObject::invokeMethod(m_listening, [listening = m_listening] { delete listening; },
                                  Qt::BlockingQueuedConnection);
        m_listener.quit();
        m_listener.wait();
    }
    if (m_lock.isLocked())
        m_lock.unlock();
}

bool NBInstanceGuard::claimOrHandOver(const QStringList &arguments, int milliseconds)
{
    // The holder may have taken the lock and not yet listen, or may have died
    // (its stale lock is then taken over): try both until the time is up.
    const QDeadlineTimer deadline(milliseconds);
    do {
        if (m_lock.tryLock(0))
            return listen();
        if (handOver(arguments)) {
            m_handedOver = true;
            return false;
        }
        QThread::msleep(kRetryMilliseconds);
    } while (!deadline.hasExpired());
    return false;
}

bool NBInstanceGuard::listen()
{
    m_mainContext = std::make_unique<QObject>();
    m_listener.setObjectName(QStringLiteral("quilo.instance"));
    m_listener.start();
    m_listening = new QObject;
    m_listening->moveToThread(&m_listener);
    QMetaObject::invokeMethod(
        m_listening,
        [this] {
            auto *server = new QLocalServer(m_listening);
            server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
            QObject::connect(server, &QLocalServer::newConnection, server, [this, server] { receive(*server); });
            if (!server->listen(m_serverName))
                LogString("Can't listen for other instances: %s", qUtf8Printable(server->errorString()));
        },
        Qt::BlockingQueuedConnection);
    // The lock alone keeps a second instance out.
    return true;
}

bool NBInstanceGuard::handOver(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kRetryMilliseconds))
        return false;
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(kHandOverMilliseconds))
        return false;
    const bool answered = socket.waitForReadyRead(kHandOverMilliseconds) && socket.read(1) == QByteArray(1, kReceived);
    socket.disconnectFromServer();
    return answered;
}

void NBInstanceGuard::receive(QLocalServer &server)
{
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            QDataStream stream(socket);
            stream.startTransaction();
            QStringList arguments;
            stream >> arguments;
            if (!stream.commitTransaction())
                return;  // the rest is on its way
            // Queued for the main thread before the answer goes out, so a
            // sender that saw the answer knows its arguments are on their way.
            QMetaObject::invokeMethod(
                m_mainContext.get(),
                [this, arguments] {
                    if (m_receiver)
                        m_receiver(arguments);
                },
                Qt::QueuedConnection);
            socket->write(QByteArray(1, kReceived));
            socket->flush();
        });
    }
}

QStringList NBInstanceGuard::absoluteArguments(const QStringList &arguments, const QString &workingFolder)
{
    QStringList absolute;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("hfquilo:"), Qt::CaseInsensitive))
            absolute.append(argument);
        else if (const QUrl url(argument); url.isLocalFile() && argument.startsWith(QLatin1String("file:")))
            absolute.append(QDir::cleanPath(url.toLocalFile()));  // the desktop's launcher hands files as URLs
        else if (!argument.isEmpty())
            absolute.append(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument)));
    }
    return absolute;
}
