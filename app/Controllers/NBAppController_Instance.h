#pragma once

#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QThread>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running instance per user: the first process takes a lock file in a
// folder of the user's runtime folder that only the user can reach (mode
// 0700; atomic, and left stale by a crash, which the next process notices
// through the dead process's id) and listens on a local socket beside it.
// A later process hands its arguments to the holder over that socket, with
// the token its launcher gave it, so that the holder's window may come
// forward, and ends.
// The holder listens on a thread of its own, so that it answers at once even
// while its main thread is busy (launching, saving); what it receives waits
// in the main thread's event queue.
//
// The folder keeps other users out: it must be a folder of this user that
// only this user can enter, or neither end uses it. Both ends still check
// who is at the other end, as the kernel recorded it: the holder takes
// hand-overs only from processes of its own user, and a later process hands
// over only to a holder of its own user. From that user too the holder takes
// one bounded message per connection, from a few connections at a time, at a
// bounded rate, and drops a connection that stays idle.
class NBInstanceGuard
{
public:
    // A connection is one hand-over; at most this many at once.
    static constexpr int kMaxConnections = 8;
    // A later process sends at once and waits a second for the answer.
    static constexpr int kIdleMilliseconds = 3000;
    // Hand-overs taken at once, and taken again per second after a burst.
    static constexpr double kHandOverBurst = 20;
    static constexpr double kHandOversPerSecond = 10;

    // What a later process hands over: its arguments, and the token by which
    // the holder's window may come forward (empty for none).
    struct HandOver {
        QStringList arguments;
        QString activationToken;
    };

    // The lock and socket in the folder "com.harrowfen.quilo" of the folder
    // given (the user's runtime folder by default).
    explicit NBInstanceGuard(const QString &folder = QString());
    ~NBInstanceGuard();
    NBInstanceGuard(const NBInstanceGuard &) = delete;
    NBInstanceGuard &operator=(const NBInstanceGuard &) = delete;

    // Takes the lock, or hands the arguments to the process holding it;
    // waits at most the milliseconds given for the holder to listen. True
    // when this process is the one instance (it listens from now on).
    bool claimOrHandOver(const HandOver &request, int milliseconds);
    // Whether the arguments reached the holder (after claimOrHandOver refused).
    bool handedOver() const { return m_handedOver; }
    // Why the private folder can't be used, when it can't (claimOrHandOver
    // then neither claims nor hands over); empty otherwise.
    const QString &folderProblem() const { return m_folderProblem; }
    // Whether the holder listens for later processes (after claimOrHandOver
    // claimed), and why not when it doesn't.
    bool listening() const { return m_listeningOk; }
    const QString &listenProblem() const { return m_listenProblem; }
    // The private folder, and the socket in it by which later processes reach the holder.
    const QString &folder() const { return m_folder; }
    QString socketPath() const;
    // What later processes hand over goes to the receiver, on the main thread.
    void setReceiver(std::function<void(const HandOver &)> receiver) { m_receiver = std::move(receiver); }

    // The arguments as the holder can use them: files (also "file:" URLs) as
    // absolute paths (from the folder given), "hfquilo:" links as they are.
    static QStringList absoluteArguments(const QStringList &arguments, const QString &workingFolder);

private:
    // The private folder made or checked; false, with the problem kept, when it can't be used.
    bool ensureFolder();
    bool listen();
    bool handOver(const HandOver &request);
    void receive(QLocalServer &server);
    // Listener thread: whether a new connection is taken.
    bool admit(const QLocalSocket &socket);

    QString m_folder;
    QLockFile m_lock;
    QThread m_listener;
    QObject *m_listening = nullptr;              // the server's parent, on the listener thread
    std::unique_ptr<QObject> m_mainContext;      // where received arguments are handed on
    std::function<void(const HandOver &)> m_receiver;
    QString m_folderProblem;
    bool m_handedOver = false;
    bool m_listeningOk = false;
    QString m_listenProblem;
    bool m_holderRefused = false;                // a holder of another user was met (logged once)
    // Listener thread only.
    bool m_otherUserRefused = false;             // logged once
    int m_connections = 0;
    double m_handOverTokens = kHandOverBurst;
    QElapsedTimer m_sinceRefill;
};
