#include "Controllers/NBAppController_Instance.h"

#include "Controllers/NBAppController_HandOverReader.h"
#include "UserFolders.h"
#include "bwLog.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFolderName = QStringLiteral("com.harrowfen.quilo");
const QString kLockName = QStringLiteral("instance.lock");
const QString kSocketName = QStringLiteral("instance.socket");
// How long a later process waits for the holder to take its arguments.
constexpr int kHandOverMilliseconds = 1000;
constexpr int kRetryMilliseconds = 20;
// The holder's answer once it has the arguments.
constexpr char kReceived = 'k';

QString PrivateFolderIn(const QString &folder)
{
    QString chosen = folder.isEmpty() ? platform::UserFolderPath(platform::UserFolder::Runtime) : folder;
    QDir().mkpath(chosen);
    return chosen + u'/' + kFolderName;
}

// The user of the process at the other end of a connected local socket, as
// the kernel recorded it when the connection (or the listening) was made.
std::optional<uid_t> PeerUser(qintptr descriptor)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool IsOwnUser(const QLocalSocket &socket)
{
    return PeerUser(socket.socketDescriptor()) == geteuid();
}

} // namespace

NBInstanceGuard::NBInstanceGuard(const QString &folder)
    : m_folder(PrivateFolderIn(folder)), m_lock(m_folder + u'/' + kLockName)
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

QString NBInstanceGuard::socketPath() const
{
    return m_folder + u'/' + kSocketName;
}

bool NBInstanceGuard::ensureFolder()
{
    const QByteArray path = QFile::encodeName(m_folder);
    const auto problem = [this](const QString &what) {
        m_folderProblem = what;
        LogString("Can't use the instance folder %s: %s", qUtf8Printable(m_folder), qUtf8Printable(what));
        return false;
    };
    // Made for this user alone; one that is there already must be this
    // user's folder (not a link to one), and is closed to everyone else.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return problem(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0)
        return problem(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(status.st_mode))
        return problem(QStringLiteral("it is not a folder"));
    if (status.st_uid != geteuid())
        return problem(QStringLiteral("it belongs to another user"));
    if ((status.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return problem(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

bool NBInstanceGuard::claimOrHandOver(const HandOver &request, int milliseconds)
{
    if (!ensureFolder())
        return false;
    // The holder may have taken the lock and not yet listen, or may have died
    // (its stale lock is then taken over): try both until the time is up.
    const QDeadlineTimer deadline(milliseconds);
    do {
        if (m_lock.tryLock(0))
            return listen();
        if (handOver(request)) {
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
            QObject::connect(server, &QLocalServer::newConnection, server, [this, server] { receive(*server); });
            m_sinceRefill.start();
            // Holding the lock, this process alone listens here: a socket
            // left by a holder that crashed goes first.
            QLocalServer::removeServer(socketPath());
            m_listeningOk = server->listen(socketPath());
            if (!m_listeningOk) {
                m_listenProblem = server->errorString();
                LogString("Can't listen for other instances: %s", qUtf8Printable(m_listenProblem));
            }
        },
        Qt::BlockingQueuedConnection);
    // The lock alone keeps a second instance out.
    return true;
}

bool NBInstanceGuard::handOver(const HandOver &request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kRetryMilliseconds))
        return false;
    // Only a holder of this user may have the arguments.
    if (!IsOwnUser(socket)) {
        if (!std::exchange(m_holderRefused, true))
            LogString("Not handed over: the instance socket is held by another user's process");
        return false;
    }
    // The token goes first, then the arguments.
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << (QStringList{request.activationToken} + request.arguments);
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
        if (!admit(*socket)) {
            socket->abort();
            delete socket;
            continue;
        }
        ++m_connections;
        QObject::connect(socket, &QObject::destroyed, &server, [this] { --m_connections; });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kIdleMilliseconds, socket, [socket] { socket->abort(); });
        auto reader = std::make_shared<NBHandOverReader>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader] {
            if (reader->state() != NBHandOverReader::State::Reading)
                return;  // one message per connection
            switch (reader->take(*socket)) {
            case NBHandOverReader::State::Reading:
                return;  // the rest is on its way
            case NBHandOverReader::State::Refused:
                LogString("Hand-over refused: %s", qUtf8Printable(reader->refusal()));
                socket->abort();
                return;
            case NBHandOverReader::State::Complete:
                break;
            }
            // Queued for the main thread before the answer goes out, so a
            // sender that saw the answer knows its arguments are on their way.
            // The token comes first, then the arguments.
            const QStringList &strings = reader->arguments();
            QMetaObject::invokeMethod(
                m_mainContext.get(),
                [this, received = HandOver{strings.mid(1), strings.value(0)}] {
                    if (m_receiver)
                        m_receiver(received);
                },
                Qt::QueuedConnection);
            socket->write(QByteArray(1, kReceived));
            socket->disconnectFromServer();
        });
    }
}

bool NBInstanceGuard::admit(const QLocalSocket &socket)
{
    if (!IsOwnUser(socket)) {
        if (!std::exchange(m_otherUserRefused, true))
            LogString("Hand-over refused: the process is another user's");
        return false;
    }
    if (m_connections >= kMaxConnections)
        return false;
    m_handOverTokens = std::min(kHandOverBurst,
                                m_handOverTokens + double(m_sinceRefill.restart()) / 1000.0 * kHandOversPerSecond);
    if (m_handOverTokens < 1)
        return false;
    m_handOverTokens -= 1;
    return true;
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
