#include "bwFileTransfer.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void IgnoreSignal(int) {}

} // namespace

// A pipe takes a large write in pieces, and a signal may interrupt a write
// before any byte moved: every byte must still arrive, once and in order.
TEST(FileTransfer, WritesEverythingThroughPartialAndInterruptedWrites)
{
    struct sigaction action = {}, previous = {};
    action.sa_handler = IgnoreSignal;  // and no SA_RESTART: calls return EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);

    QByteArray sent(1 << 20, '\0');
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = char(i % 253);
    std::atomic<bool> writing{true};
    const pthread_t writerThread = pthread_self();
    QByteArray received;
    std::thread reader([&] {
        char buffer[1000];
        int signals = 0;
        for (;;) {
            // Interrupt the writer now and then while it waits for room.
            if (writing && ++signals % 3 == 0)
                pthread_kill(writerThread, SIGUSR1);
            const ssize_t count = RetryInterrupted([&] { return read(ends[0], buffer, sizeof buffer); });
            if (count <= 0)
                break;
            received.append(buffer, count);
        }
    });
    EXPECT_EQ(WriteSequentially(ends[1], sent.constData(), uint64_t(sent.size())), 0);
    writing = false;
    close(ends[1]);  // the reader sees the end
    reader.join();
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
    close(ends[0]);
    sigaction(SIGUSR1, &previous, nullptr);
}

// The system takes at most IOV_MAX pieces a call: a gathered write of more
// goes on from the first piece not yet written, empty pieces among them.
TEST(FileTransfer, AGatheredWriteOfMorePiecesThanACallTakesLandsInOrder)
{
    char name[] = "/tmp/transfer-XXXXXX";
    const int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    unlink(name);
    std::vector<QByteArray> texts;
    QByteArray expected(7, '\0');
    for (int index = 0; index < 3 * IOV_MAX + 5; ++index) {
        texts.push_back(QByteArray(index % 4, char('a' + index % 26)));
        expected += texts.back();
    }
    std::vector<iovec> pieces;
    for (QByteArray &text : texts)
        pieces.push_back({text.data(), size_t(text.size())});
    ASSERT_EQ(WriteFullyGathered(descriptor, pieces, 7), 0);
    QByteArray written(expected.size(), '\0');
    ASSERT_EQ(ReadFully(descriptor, written.data(), uint64_t(written.size()), 0), 0);
    EXPECT_TRUE(written == expected);
    close(descriptor);
}

TEST(FileTransfer, AReadThatEndsShortIsAReadError)
{
    char name[] = "/tmp/transfer-XXXXXX";
    const int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    unlink(name);
    ASSERT_EQ(WriteFully(descriptor, "0123456789", 10, 0), 0);
    char buffer[20];
    EXPECT_EQ(ReadFully(descriptor, buffer, 10, 0), 0);
    EXPECT_EQ(ReadFully(descriptor, buffer, 20, 0), kFileErrorCantRead);
    EXPECT_EQ(WriteCallOutcome(0), 0);
    close(descriptor);
    EXPECT_EQ(ReadFully(descriptor, buffer, 1, 0), kFileErrorCantRead) << "a closed descriptor (EBADF)";
    EXPECT_EQ(WriteFully(descriptor, buffer, 1, 0), kFileErrorCantWrite);
}
