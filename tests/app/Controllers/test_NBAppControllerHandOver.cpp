#include "SkipReport.h"
#include "Controllers/NBAppController_HandOverReader.h"
#include "Controllers/NBAppController_Instance.h"
#include "Controllers/NBAppController_TerminateWatch.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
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
        holder->setReceiver([this](const QStringList &arguments) { received.append(arguments); });
        ASSERT_TRUE(holder->claimOrHandOver({}, kWaitMilliseconds));
        ASSERT_TRUE(holder->listening());
    }

    std::unique_ptr<QLocalSocket> connectToHolder() const
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket->connectToServer(holder->serverName());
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
        return send(*socket, MessageOf(arguments));
    }

    // Lets what the holder received reach the receiver on this thread.
    void deliver() { QCoreApplication::processEvents(); }

    QTemporaryDir folder;
    std::unique_ptr<NBInstanceGuard> holder;
    QStringList received;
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
        EXPECT_TRUE(send(*socket, MessageOf({QStringLiteral("/first")})));
        EXPECT_FALSE(send(*socket, MessageOf({QStringLiteral("/second")})));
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

// The address of a name in the abstract namespace, as QLocalSocket makes it.
socklen_t AbstractAddress(const QByteArray &name, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// Waits for a byte on the descriptor; true when one came.
bool ReadByte(int descriptor, char &byte)
{
    pollfd waiting = {descriptor, POLLIN, 0};
    return poll(&waiting, 1, kWaitMilliseconds) == 1 && read(descriptor, &byte, 1) == 1;
}

enum ChildResult : int { kAnswered = 0, kNotAnswered = 1, kNoConnection = 2 };

// Another user can't hand anything over: the holder drops the connection unread.
TEST_F(HandOverTest, AnotherUserCannotHandOver)
{
    if (geteuid() != 0)
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "becoming another user needs root";
    const QByteArray name = holder->serverName().toUtf8();
    const QByteArray message = MessageOf({QStringLiteral("/tmp/from-another-user.txt")});
    const int result = RunAsNobody([&] {
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address;
        const socklen_t size = AbstractAddress(name, address);
        if (descriptor < 0 || connect(descriptor, reinterpret_cast<sockaddr *>(&address), size) != 0)
            return kNoConnection;
        [[maybe_unused]] const ssize_t written = write(descriptor, message.constData(), size_t(message.size()));
        char answer = 0;
        return ReadByte(descriptor, answer) && answer == 'k' ? kAnswered : kNotAnswered;
    });
    EXPECT_EQ(result, kNotAnswered);
    deliver();
    EXPECT_TRUE(received.isEmpty());
    // The holder's own user still hands over.
    EXPECT_TRUE(handOver({QStringLiteral("/tmp/mine.txt")}));
}

// A name taken before the holder listens: the holder knows it does not
// listen, and a later process gives nothing to another user's listener.
TEST(HandOverSquatting, ANameTakenFirstIsNoticedAndGetsNothingOfAnotherUser)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        NBInstanceGuard holder(folder.path());
        QLocalServer squatter;
        squatter.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        ASSERT_TRUE(squatter.listen(holder.serverName()));
        ASSERT_TRUE(holder.claimOrHandOver({}, kWaitMilliseconds));
        EXPECT_FALSE(holder.listening());
    }
    if (geteuid() != 0)
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "becoming another user needs root";

    NBInstanceGuard holder(folder.path());
    const QByteArray name = holder.serverName().toUtf8();
    int ready[2];
    int heard[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(heard), 0);
    const pid_t squatter = ForkAsNobody([&] {
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address;
        const socklen_t size = AbstractAddress(name, address);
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
    const bool claimed = holder.claimOrHandOver({}, kWaitMilliseconds);
    NBInstanceGuard later(folder.path());
    const bool laterClaimed = later.claimOrHandOver({QStringLiteral("/tmp/secret.txt")}, 1000);
    pollfd heardAnything = {heard[0], POLLIN, 0};
    const int heardCount = poll(&heardAnything, 1, 0);
    ASSERT_EQ(kill(squatter, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(squatter, &status, 0), squatter);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the squatter ended on its own";
    for (const int descriptor : {ready[0], ready[1], heard[0], heard[1]})
        close(descriptor);

    ASSERT_TRUE(squatting) << "the squatter could not take the name";
    ASSERT_TRUE(claimed);
    EXPECT_FALSE(holder.listening());
    EXPECT_FALSE(laterClaimed);
    EXPECT_FALSE(later.handedOver());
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
