#include "SkipReport.h"
#include "Controllers/NBAppController_HandOverReader.h"
#include "Controllers/NBAppController_Instance.h"
#include "Controllers/NBAppController_TerminateWatch.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// The hand-over between a later process and the running one, attacked as
// another process of the same or of another user would.

namespace NBAppControllerHandOverTests {

// These bound waits; they time nothing.
constexpr int kWaitMilliseconds = 10'000;

QByteArray MessageOf(const QStringList &arguments)
{
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    return message;
}

// What a later process sends: its token, then its arguments.
QByteArray HandOverMessage(const QStringList &arguments, const QString &token = QString())
{
    return MessageOf(QStringList{token} + arguments);
}

QByteArray BigEndian32(uint32_t number)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(number, bytes.data());
    return bytes;
}

// Feeds the message to a reader in pieces of the size given.
NBHandOverReader ReadInPieces(const QByteArray &message, qsizetype piece)
{
    NBHandOverReader reader;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    for (qsizetype at = 0; at < message.size() && reader.state() == NBHandOverReader::State::Reading; at += piece) {
        const qint64 position = buffer.pos();
        buffer.seek(buffer.size());
        buffer.write(message.mid(at, piece));
        buffer.seek(position);
        reader.take(buffer);
    }
    return reader;
}

// What QDataStream writes comes back whole however it is cut, and a message
// beyond the bounds is refused from its first numbers, before its text.
TEST(HandOverReader, ReadsWhatTheSenderWritesAndRefusesWhatIsTooLarge)
{
    const QStringList arguments = {QStringLiteral("/home/user/Notes.HFquilo3"), QString(), QStringLiteral(""),
                                   QStringLiteral("hfquilo:page?guid=X"), QStringLiteral("/tmp/\u00e9t\u00e9 \U0001F600.txt")};
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096)}) {
        SCOPED_TRACE(piece);
        const NBHandOverReader reader = ReadInPieces(MessageOf(arguments), piece);
        ASSERT_EQ(reader.state(), NBHandOverReader::State::Complete);
        EXPECT_EQ(reader.arguments(), arguments);
    }
    EXPECT_EQ(ReadInPieces(MessageOf({}), 1).state(), NBHandOverReader::State::Complete);
    EXPECT_EQ(ReadInPieces(MessageOf({QStringLiteral("/x")}).chopped(1), 1).state(),
              NBHandOverReader::State::Reading);

    struct Case {
        const char *name;
        QByteArray message;
    };
    const Case refused[] = {
        {"too many arguments", BigEndian32(NBHandOverReader::kMaxArguments + 1)},
        {"a string of 4 GiB less one", BigEndian32(1) + BigEndian32(0xFFFFFFFE)},
        {"an odd length", BigEndian32(1) + BigEndian32(3) + "abc"},
        {"strings too long together",
         BigEndian32(2) + BigEndian32(NBHandOverReader::kMaxTextBytes) + QByteArray(NBHandOverReader::kMaxTextBytes, 'a') +
             BigEndian32(2)},
    };
    for (const Case &test : refused) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ReadInPieces(test.message, 7).state(), NBHandOverReader::State::Refused);
    }
}

// A guard holding the instance in a folder of its own, and raw connections
// to it as another process would make them.
class HandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        holder = std::make_unique<NBInstanceGuard>(folder.path());
        holder->setReceiver([this](const NBInstanceGuard::HandOver &handOver) {
            received.append(handOver.arguments);
            tokens.append(handOver.activationToken);
        });
        ASSERT_TRUE(holder->claimOrHandOver({}, kWaitMilliseconds));
        ASSERT_TRUE(holder->listening());
    }

    std::unique_ptr<QLocalSocket> connectToHolder() const
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(holder->socketPath());
        EXPECT_TRUE(socket->waitForConnected(kWaitMilliseconds));
        return socket;
    }

    // Sends the message; true when the holder answered that it took it.
    static bool send(QLocalSocket &socket, const QByteArray &message)
    {
        socket.write(message);
        socket.flush();
        while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState)
            if (!socket.waitForReadyRead(kWaitMilliseconds))
                break;
        return socket.bytesAvailable() > 0 && socket.read(1) == "k";
    }

    bool handOver(const QStringList &arguments) const
    {
        const std::unique_ptr<QLocalSocket> socket = connectToHolder();
        return send(*socket, HandOverMessage(arguments));
    }

    // Lets what the holder received reach the receiver on this thread.
    void deliver() { QCoreApplication::processEvents(); }

    QTemporaryDir folder;
    std::unique_ptr<NBInstanceGuard> holder;
    QStringList received;
    QStringList tokens;
};

// One message per connection, of bounded size, from a bounded number of
// connections at once; an idle connection is dropped, and afterwards the
// hand-over works as before.
TEST_F(HandOverTest, TheHolderBoundsSizeConnectionsAndIdleTime)
{
    // Too large: the connection is dropped unanswered, nothing is delivered.
    {
        const std::unique_ptr<QLocalSocket> socket = connectToHolder();
        EXPECT_FALSE(send(*socket, BigEndian32(1) + BigEndian32(0x7FFFFFFE) + QByteArray(1 << 16, 'a')));
        EXPECT_NE(socket->state(), QLocalSocket::ConnectedState);
    }
    // A second message on a connection that delivered one is not taken.
    {
        const std::unique_ptr<QLocalSocket> socket = connectToHolder();
        EXPECT_TRUE(send(*socket, HandOverMessage({QStringLiteral("/first")})));
        EXPECT_FALSE(send(*socket, HandOverMessage({QStringLiteral("/second")})));
    }
    deliver();
    EXPECT_EQ(received, QStringList{QStringLiteral("/first")});

    // Connections that send nothing fill the few places there are; one more
    // is refused, and the idle ones are dropped in time.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int index = 0; index < NBInstanceGuard::kMaxConnections; ++index)
        idle.push_back(connectToHolder());
    EXPECT_FALSE(handOver({QStringLiteral("/refused")}));
    for (const std::unique_ptr<QLocalSocket> &socket : idle)
        EXPECT_TRUE(socket->state() == QLocalSocket::UnconnectedState || socket->waitForDisconnected(kWaitMilliseconds));
    EXPECT_TRUE(handOver({QStringLiteral("/after")}));
    deliver();
    EXPECT_EQ(received, (QStringList{QStringLiteral("/first"), QStringLiteral("/after")}));
}

// A flood of hand-overs is taken at a bounded rate: a burst, then a few a second.
TEST_F(HandOverTest, AFloodOfHandOversIsTakenAtABoundedRate)
{
    constexpr int kFlood = 100;
    QElapsedTimer elapsed;
    elapsed.start();
    int answered = 0;
    for (int index = 0; index < kFlood; ++index)
        answered += handOver({QStringLiteral("/missing/%1").arg(index)}) ? 1 : 0;
    const double seconds = double(elapsed.elapsed()) / 1000.0;
    EXPECT_GE(answered, int(NBInstanceGuard::kHandOverBurst));
    EXPECT_LE(answered, int(NBInstanceGuard::kHandOverBurst + seconds * NBInstanceGuard::kHandOversPerSecond) + 1);
    deliver();
    EXPECT_EQ(received.size(), answered);
}

// Starts the body in a child process as the user "nobody" (exit code 100
// when it could not become that user); the child's id, or -1. The child
// makes only system calls: the parent has threads.
pid_t ForkAsNobody(const std::function<int()> &body)
{
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        return -1;
    const uid_t user = nobody->pw_uid;
    const gid_t group = nobody->pw_gid;
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(group) != 0 || setuid(user) != 0 || getuid() != user)
            _exit(100);
        _exit(body());
    }
    return child;
}

// The same, waiting for the child: its exit code, or -1.
int RunAsNobody(const std::function<int()> &body)
{
    const pid_t child = ForkAsNobody(body);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The address of the socket at the path.
socklen_t PathAddress(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
    return socklen_t(sizeof address);
}

// Waits for a byte on the descriptor; true when one came.
bool ReadByte(int descriptor, char &byte)
{
    pollfd waiting = {descriptor, POLLIN, 0};
    return poll(&waiting, 1, kWaitMilliseconds) == 1 && read(descriptor, &byte, 1) == 1;
}

enum ChildResult : int { kAnswered = 0, kNotAnswered = 1, kNoConnection = 2 };

// A later process hands over its arguments and its launcher's token.
TEST_F(HandOverTest, ALaterProcessHandsOverItsArgumentsAndItsToken)
{
    NBInstanceGuard later(folder.path());
    const QStringList arguments = {QStringLiteral("/tmp/Notes.HFquilo3"), QStringLiteral("hfquilo://X=Notes")};
    EXPECT_FALSE(later.claimOrHandOver({arguments, QStringLiteral("launcher-7_TIME4242")}, kWaitMilliseconds));
    EXPECT_TRUE(later.handedOver());
    deliver();
    EXPECT_EQ(received, arguments);
    EXPECT_EQ(tokens, QStringList{QStringLiteral("launcher-7_TIME4242")});
}

// The folder of the lock and the socket is the user's alone: made so, and
// closed again when it was opened to others; one that is a link, or not a
// folder, is not used.
TEST(HandOverFolder, IsTheUsersAlone)
{
    const auto mode = [](const QString &path) {
        struct stat status = {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    {
        NBInstanceGuard holder(parent.path());
        ASSERT_TRUE(holder.claimOrHandOver({}, kWaitMilliseconds));
        EXPECT_EQ(mode(holder.folder()), 0700u);
        EXPECT_TRUE(holder.listening());
    }
    NBInstanceGuard reopened(parent.path());
    ASSERT_EQ(::chmod(QFile::encodeName(reopened.folder()).constData(), 0777), 0);
    ASSERT_TRUE(reopened.claimOrHandOver({}, kWaitMilliseconds)) << qPrintable(reopened.folderProblem());
    EXPECT_EQ(mode(reopened.folder()), 0700u);

    struct Case {
        const char *name;
        std::function<bool(const QString &privateFolder)> make;
    };
    const QString elsewhere = parent.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const Case refused[] = {
        {"a link to a folder", [&](const QString &path) { return QFile::link(elsewhere, path); }},
        {"a file", [](const QString &path) { return QFile(path).open(QIODevice::WriteOnly); }},
    };
    for (const Case &test : refused) {
        SCOPED_TRACE(test.name);
        QTemporaryDir other;
        NBInstanceGuard guard(other.path());
        ASSERT_TRUE(test.make(guard.folder()));
        EXPECT_FALSE(guard.claimOrHandOver({{QStringLiteral("/tmp/x")}, QString()}, 200));
        EXPECT_FALSE(guard.handedOver());
        EXPECT_FALSE(guard.folderProblem().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/instance.lock")));
    }
}

// Another user can't hand anything over: the folder keeps them from the
// socket, and were folder and socket opened to everyone, the holder would
// still drop their connection unread.
TEST_F(HandOverTest, AnotherUserCannotHandOver)
{
    if (geteuid() != 0)
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "becoming another user needs root";
    const QByteArray path = QFile::encodeName(holder->socketPath());
    const QByteArray message = HandOverMessage({QStringLiteral("/tmp/from-another-user.txt")});
    const auto attempt = [&] {
        return RunAsNobody([&] {
            const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address;
            const socklen_t size = PathAddress(path, address);
            if (descriptor < 0 || connect(descriptor, reinterpret_cast<sockaddr *>(&address), size) != 0)
                return kNoConnection;
            [[maybe_unused]] const ssize_t written = write(descriptor, message.constData(), size_t(message.size()));
            char answer = 0;
            return ReadByte(descriptor, answer) && answer == 'k' ? kAnswered : kNotAnswered;
        });
    };
    // Only the instance's own folder stands in the way.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0711), 0);
    EXPECT_EQ(attempt(), kNoConnection);
    ASSERT_EQ(::chmod(QFile::encodeName(holder->folder()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(path.constData(), 0777), 0);
    EXPECT_EQ(attempt(), kNotAnswered);
    deliver();
    EXPECT_TRUE(received.isEmpty());
    // The holder's own user still hands over.
    EXPECT_TRUE(handOver({QStringLiteral("/tmp/mine.txt")}));
}

// Something in the socket's place that can't be removed: the holder knows
// it does not listen. A folder of another user's in the folder's place:
// neither end uses it, and another user's listener there gets nothing.
TEST(HandOverSquatting, ATakenPlaceIsNoticedAndAnotherUsersFolderGetsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        NBInstanceGuard holder(folder.path());
        ASSERT_TRUE(QDir().mkpath(holder.socketPath() + QStringLiteral("/inside")));
        ASSERT_TRUE(holder.claimOrHandOver({}, kWaitMilliseconds));
        EXPECT_FALSE(holder.listening());
        EXPECT_FALSE(holder.listenProblem().isEmpty());
    }
    if (geteuid() != 0)
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "becoming another user needs root";

    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0711), 0);
    NBInstanceGuard holder(shared.path());
    const passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QByteArray privateFolder = QFile::encodeName(holder.folder());
    ASSERT_EQ(::mkdir(privateFolder.constData(), 0700), 0);
    ASSERT_EQ(::chown(privateFolder.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const QByteArray path = QFile::encodeName(holder.socketPath());
    int ready[2];
    int heard[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(heard), 0);
    const pid_t squatter = ForkAsNobody([&] {
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address;
        const socklen_t size = PathAddress(path, address);
        if (bind(descriptor, reinterpret_cast<sockaddr *>(&address), size) != 0 || listen(descriptor, 8) != 0)
            return 101;
        [[maybe_unused]] ssize_t written = write(ready[1], "r", 1);
        // Reports every first byte a caller sends, and answers as the holder would.
        for (;;) {
            const int connection = accept(descriptor, nullptr, nullptr);
            char byte = 0;
            if (connection >= 0 && ReadByte(connection, byte)) {
                written = write(heard[1], &byte, 1);
                written = write(connection, "k", 1);
            }
            close(connection);
        }
    });
    ASSERT_GT(squatter, 0);
    char byte = 0;
    const bool squatting = ReadByte(ready[0], byte);
    const bool claimed = holder.claimOrHandOver({{QStringLiteral("/tmp/secret.txt")}, QString()}, 1000);
    pollfd heardAnything = {heard[0], POLLIN, 0};
    const int heardCount = poll(&heardAnything, 1, 0);
    ASSERT_EQ(kill(squatter, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(squatter, &status, 0), squatter);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the squatter ended on its own";
    for (const int descriptor : {ready[0], ready[1], heard[0], heard[1]})
        close(descriptor);

    ASSERT_TRUE(squatting) << "the squatter could not listen";
    EXPECT_FALSE(claimed);
    EXPECT_FALSE(holder.handedOver());
    EXPECT_EQ(holder.folderProblem(), QStringLiteral("it belongs to another user"));
    EXPECT_EQ(heardCount, 0) << "the arguments went to another user's process";
}

// The terminate signal reaches the main thread's request, and ends the
// process when the main thread is stuck and never comes to it.
TEST(TerminateWatch, TheSignalIsHeardWhileTheMainThreadIsStuck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            NBTerminateWatch::start([] { _exit(0); }, 100);
            raise(SIGTERM);
            // Stuck: no event is ever handled.
            for (;;)
                pause();
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            NBTerminateWatch::start([] { _exit(7); }, NBTerminateWatch::kGraceMilliseconds);
            raise(SIGTERM);
            const QDeadlineTimer deadline(kWaitMilliseconds);
            while (!deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            _exit(1);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace NBAppControllerHandOverTests
