// Crash safety of the container: a child process commits random edits of a
// notebook in a loop and is killed (SIGKILL) at random moments and at every
// write, synchronisation and rename step in turn, or runs into writes that
// fail (a file size limit, a full file system). After each run the file must
// open, read back through the independent reader, and hold exactly one of
// the committed states: the last one a commit returned, or the one a killed
// or failing commit had made durable before it ended.
//
// The children are forked from a process of this program started for the
// purpose (DISABLED_ServeChildren, run by the tests below), so that no thread
// of the test runner is ever forked. Edits are drawn from a seeded generator
// that parent and child replay alike; the child only reports how many rounds
// it committed, through shared memory.

#include "SkipReport.h"
#include "BWError.h"
#include "Controllers/Q3FileController.h"
#include "ExternalTool.h"
#include "IndependentQ3Reader.h"
#include "Sanitizers.h"
#include "StoredNotebookFixture.h"
#include "TestFiles.h"
#include "bwSafeFileReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kRoleVariable[] = "QUILO_Q3_CRASH_ROLE";
const char kFolderVariable[] = "QUILO_Q3_CRASH_FOLDER";
// Five rounds, each writing elements and a directory with their synchronisations.
constexpr int kMinimumStepKills = 5;

// The notebook's data elements: GUID -> bytes.
using State = std::map<QString, QByteArray>;

struct Op {
    enum Kind { Add, Write, Delete } kind;
    QString guid;
    QByteArray data;
};

QString NextGuid(std::mt19937_64 &rng)
{
    const QString hex =
        QStringLiteral("%1%2").arg(rng(), 16, 16, QLatin1Char('0')).arg(rng(), 16, 16, QLatin1Char('0')).toUpper();
    return hex.left(8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20, 12);
}

// Sizes from a few bytes to several blocks, so that free blocks are split,
// taken whole and outgrown.
QByteArray NextData(std::mt19937_64 &rng, int round)
{
    const uint64_t kind = rng() % 10;
    const int size = int(kind < 6 ? 1 + rng() % 600 : kind < 9 ? 600 + rng() % 3000 : 4000 + rng() % 20000);
    QByteArray data(size, '\0');
    char *bytes = data.data();
    uint64_t value = rng() ^ uint64_t(round);
    for (int index = 0; index < size; ++index) {
        value = value * 6364136223846793005ULL + 1442695040888963407ULL;
        bytes[index] = char(value >> 56);
    }
    return data;
}

// The edits of one round, applied to the state.
std::vector<Op> NextRound(std::mt19937_64 &rng, State &state, int round)
{
    std::vector<Op> ops;
    const int count = 1 + int(rng() % 4);
    for (int index = 0; index < count; ++index) {
        const uint64_t pick = rng() % 10;
        if (state.size() < 4 || pick < 3) {
            Op op{Op::Add, NextGuid(rng), NextData(rng, round)};
            if (state.count(op.guid))
                continue;
            state[op.guid] = op.data;
            ops.push_back(op);
            continue;
        }
        auto element = state.begin();
        std::advance(element, qsizetype(rng() % state.size()));
        if (pick < 8) {
            Op op{Op::Write, element->first, NextData(rng, round)};
            element->second = op.data;
            ops.push_back(op);
        } else {
            ops.push_back({Op::Delete, element->first, {}});
            state.erase(element);
        }
    }
    return ops;
}

struct Shared {
    std::atomic<int> ready;      // the child has opened the file
    std::atomic<int> committed;  // rounds committed
    std::atomic<int> finished;   // every round was written
};

State DataState(const independent::Container &container)
{
    State state;
    for (const auto &[guid, element] : container.elements)
        if (element.entryType == "DATA")
            state[QString::fromLatin1(guid)] = element.data;
    return state;
}

// What a child does: opens the file, rebuilds its notebook from the data
// elements (a note that uses them all, so that full saves keep them), and
// commits rounds of edits; a full save after every fullSaveEvery rounds. A
// child that is to be killed waits for its kill after its last round, so that
// a kill that comes late still ends it by its signal (the parent counts those).
[[noreturn]] void RunChild(const QString &path, uint64_t seed, int rounds, int fullSaveEvery, bool awaitKill,
                           Shared *shared)
{
    StoredNotebookMaker maker;
    SetQ3NotebookMaker(&maker);
    QString guid;
    int32_t type = kNotebookTypeNone;
    std::shared_ptr<Q3FileController> controller =
        Q3FileController::controllerWithOldFile(path, nullptr, guid, type, false);
    if (!controller)
        _exit(3);
    StoredNotebook &notebook = *maker.notebooks.back();
    const auto section = notebook.add(kElementSection, QStringLiteral("S"));
    const auto page = notebook.add(kElementPage, QStringLiteral("P"), section.get());
    const auto note = notebook.add(kElementNote, QStringLiteral("N"), page.get());
    State state;
    std::map<QString, std::shared_ptr<StoredFileRef>> refs;
    for (auto it = controller->directory().cbegin(); it != controller->directory().cend(); ++it) {
        if (it->type != kQ3TypeData)
            continue;
        const std::optional<QByteArray> data = controller->copyData(it.key());
        if (!data)
            _exit(4);
        auto ref = notebook.addFileRef(2, QStringLiteral("pdf"), *data, it.key());
        note->useFileRef(ref);
        refs[it.key()] = ref;
        state[it.key()] = *data;
    }
    std::mt19937_64 rng(seed);
    shared->ready = 1;
    for (int round = 1; round <= rounds; ++round) {
        for (const Op &op : NextRound(rng, state, round)) {
            if (op.kind == Op::Delete) {
                // As when a note goes: its reference may be freed, and the
                // dirty mark climbs to the notebook.
                refs[op.guid]->setPossiblyDeleted(true);
                note->dropFileRef(refs[op.guid]);
                notebook.setDirty(true);
                continue;
            }
            if (op.kind == Op::Add) {
                refs[op.guid] = notebook.addFileRef(2, QStringLiteral("pdf"), op.data, op.guid);
                note->useFileRef(refs[op.guid]);
            }
            refs[op.guid]->bytes = op.data;
            controller->saveNoteData(op.data, op.guid, kQ3FormatPdf, QString(), 0);
        }
        ++notebook.undoId;
        BWError error;
        if (controller->commit(true, &error))
            shared->committed = round;
        if (fullSaveEvery > 0 && round % fullSaveEvery == 0 && shared->committed == round) {
            QString inPlace;
            controller->saveNotebookTo(inPlace);
        }
    }
    shared->finished = 1;
    while (awaitKill)
        pause();
    _exit(0);
}

// The states after 0, 1 ... rounds from the start state.
std::vector<State> States(const State &start, uint64_t seed, int rounds)
{
    std::vector<State> states{start};
    std::mt19937_64 rng(seed);
    for (int round = 1; round <= rounds; ++round) {
        states.push_back(states.back());
        NextRound(rng, states.back(), round);
    }
    return states;
}

class Server
{
public:
    explicit Server(const QString &folder) : m_path(QDir(folder).filePath(QStringLiteral("Crash.HFquilo3")))
    {
        m_shared = static_cast<Shared *>(
            mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        SetQ3NotebookMaker(&m_maker);
        SetQ3NewNotebookMaker(&m_maker);
    }
    ~Server()
    {
        SetQ3NewNotebookMaker(nullptr);
        SetQ3NotebookMaker(nullptr);
        munmap(m_shared, sizeof(Shared));
    }

    bool makeNotebook()
    {
        {
            auto controller = Q3FileController::controllerWithNewFile(m_path, kNotebookTypeUser);
            if (!controller)
                return false;
        }
        m_maker.notebooks.clear();
        return true;
    }

    // Commits count data elements into the file, so that its directory is
    // longer than the entries that share a page with its prefix.
    bool addElements(int count)
    {
        {
            QString guid;
            int32_t type = kNotebookTypeNone;
            auto controller = Q3FileController::controllerWithOldFile(m_path, nullptr, guid, type, false);
            if (!controller)
                return false;
            std::mt19937_64 rng{uint64_t(count)};
            for (int index = 0; index < count; ++index)
                controller->saveNoteData(NextData(rng, index), NextGuid(rng), kQ3FormatPdf, QString(), 0);
            if (!controller->commit(true))
                return false;
        }
        m_maker.notebooks.clear();
        return true;
    }

    // When a child is killed: the given microseconds after it has committed
    // so many rounds (none: after it has opened the file).
    struct Kill {
        int afterCommits;
        int microseconds;
    };

    // Forks a child that runs until it ends or is killed (when given); its
    // exit status. When it is not killed, the moments of its commits, counted
    // from when it opened the file, are kept.
    int runChild(uint64_t seed, int rounds, int fullSaveEvery, std::optional<Kill> killAt,
                 const std::function<void()> &inChild = {})
    {
        m_shared->ready = 0;
        m_shared->committed = 0;
        m_shared->finished = 0;
        const pid_t child = fork();
        if (child == 0) {
            if (inChild)
                inChild();
            RunChild(m_path, seed, rounds, fullSaveEvery, killAt.has_value(), m_shared);
        }
        int status = 0;
        bool ended = false;
        while (!m_shared->ready && !ended) {
            ended = waitpid(child, &status, WNOHANG) == child;
            usleep(100);
        }
        QElapsedTimer sinceReady;
        sinceReady.start();
        m_commitMicroseconds.clear();
        if (killAt) {
            // Counted from the commit the phase starts with, not from the
            // start: a busy machine stretches the phases before it unevenly.
            while (!ended && m_shared->committed < killAt->afterCommits) {
                ended = waitpid(child, &status, WNOHANG) == child;
                usleep(50);
            }
            if (!ended) {
                usleep(useconds_t(killAt->microseconds));
                kill(child, SIGKILL);
            }
        }
        while (!ended) {
            ended = waitpid(child, &status, killAt ? 0 : WNOHANG) == child;
            while (!killAt && int(m_commitMicroseconds.size()) < m_shared->committed)
                m_commitMicroseconds.push_back(sinceReady.nsecsElapsed() / 1000);
            if (!ended)
                usleep(100);
        }
        return status;
    }
    const std::vector<qint64> &commitMicroseconds() const { return m_commitMicroseconds; }

    // The file opens through the controller and the independent reader,
    // and both read the same data elements.
    std::optional<State> check(QString &problem)
    {
        // Opened as the help notebook is: read-only, without a write mutex.
        QString guid;
        int32_t type = kNotebookTypeHelp;
        State projectState;
        {
            auto controller = Q3FileController::controllerWithOldFile(m_path, nullptr, guid, type, false);
            if (!controller) {
                problem = QStringLiteral("the file does not open");
                return std::nullopt;
            }
            for (auto it = controller->directory().cbegin(); it != controller->directory().cend(); ++it)
                if (it->type == kQ3TypeData)
                    projectState[it.key()] = controller->copyData(it.key()).value_or("unreadable");
        }
        m_maker.notebooks.clear();
        const std::optional<QByteArray> bytes = ReadTestFile(m_path);
        const std::optional<independent::Container> container =
            bytes ? independent::Read(*bytes, &problem) : std::nullopt;
        if (!container)
            return std::nullopt;
        const State state = DataState(*container);
        if (state != projectState) {
            problem = QStringLiteral("the two readers disagree");
            return std::nullopt;
        }
        return state;
    }

    const QString &path() const { return m_path; }
    Shared &shared() { return *m_shared; }

private:
    QString m_path;
    Shared *m_shared = nullptr;
    StoredNotebookMaker m_maker;
    std::vector<qint64> m_commitMicroseconds;
};

// Exactly the last committed state or the one being committed.
bool EqualsACommittedState(const State &found, const std::vector<State> &states, int committed)
{
    return found == states[size_t(committed)] ||
           (size_t(committed) + 1 < states.size() && found == states[size_t(committed) + 1]);
}

// The bytes that the file system of the folder still takes.
int64_t FreeBytes(const QString &folder)
{
    struct statvfs status = {};
    if (statvfs(QFile::encodeName(folder).constData(), &status) != 0)
        return 0;
    return int64_t(status.f_bavail) * int64_t(status.f_frsize);
}

int g_stepTarget = 0;
std::atomic<int> g_steps{0};

void KillAtStep(const char *)
{
    if (++g_steps == g_stepTarget)
        raise(SIGKILL);
}

// Runs the server role of this program in a process of its own.
void RunServer(const QString &role, const QString &folder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRoleVariable), role);
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                      QStringLiteral("--gtest_filter=Q3CrashSafety.DISABLED_ServeChildren")});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(process.waitForFinished(1800000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    // The figures of the run.
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("crash: ")))
            std::printf("%s\n", qPrintable(line));
}

} // namespace

TEST(Q3CrashSafety, DISABLED_ServeChildren)
{
    const QString role = qEnvironmentVariable(kRoleVariable);
    const QString folder = qEnvironmentVariable(kFolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    Server server(folder);
    ASSERT_TRUE(server.makeNotebook());
    QString problem;
    std::optional<State> start = server.check(problem);
    ASSERT_TRUE(start) << problem.toStdString();

    if (role == QLatin1String("kill")) {
        // Every step of writing in turn: element writes, the directory, the
        // synchronisations, the prefix, and the rename of a full save. Five
        // rounds take the directory into fresh slots, into the other slot
        // whole, into the first one patched, into the second one patched,
        // and after a full save into fresh slots again. Then the same on a
        // directory of many pages, whose changed entries trade places with
        // those near its prefix.
        int stepKills = 0;
        for (const int added : {0, 150}) {
            if (added > 0) {
                ASSERT_TRUE(server.addElements(added));
                start = server.check(problem);
                ASSERT_TRUE(start) << problem.toStdString();
            }
            int phaseKills = 0;
            for (int target = 1;; ++target) {
                const int status = server.runChild(1000 + uint64_t(target), 5, 4, std::nullopt, [target] {
                    g_stepTarget = target;
                    SetReplacementStepHook(KillAtStep);
                });
                const std::vector<State> states = States(*start, 1000 + uint64_t(target), 5);
                std::optional<State> found = server.check(problem);
                ASSERT_TRUE(found) << added << " added, step " << target << ": " << problem.toStdString();
                ASSERT_TRUE(EqualsACommittedState(*found, states, server.shared().committed))
                    << added << " added, step " << target << " after " << server.shared().committed << " commits";
                start = found;
                if (!WIFSIGNALED(status))
                    break;
                ++phaseKills;
            }
            // Every round passes its steps: a run of five rounds is killed
            // at several steps of each.
            EXPECT_GE(phaseKills, kMinimumStepKills) << added << " added";
            stepKills += phaseKills;
        }
        // Random moments: the trials take turns at the four phases of a run
        // (before its first commit, after one, two and three), each killed at
        // a moment within the time that phase takes on this machine, counted
        // from the phase's start (the file opened, or the commit before),
        // timed again now and then as the file grows. A trial has rounds enough to outlast that time many
        // times over, so that the kill always lands while it writes.
        const int rounds = 40;
        std::vector<qint64> commitMoments;
        std::mt19937 delays(7);
        // A child under AddressSanitizer starts several times slower: there
        // a fifth of the kills, the optimised build takes all 500.
        const int kills = kBuiltWithAddressSanitizer ? 100 : 500;
        int afterCommits[4] = {};
        int afterEveryRound = 0;
        for (int trial = 0; trial < kills; ++trial) {
            if (trial % 20 == 0) {
                server.runChild(900 + uint64_t(trial), 4, 3, std::nullopt);
                start = server.check(problem);
                ASSERT_TRUE(start) << problem.toStdString();
                commitMoments = server.commitMicroseconds();
                ASSERT_EQ(commitMoments.size(), 4u);
            }
            const uint64_t seed = uint64_t(trial) + 1;
            const int phase = trial % 4;
            const qint64 from = phase == 0 ? 0 : commitMoments[size_t(phase) - 1];
            const qint64 length = std::max<qint64>(commitMoments[size_t(phase)] - from, 1);
            const int status =
                server.runChild(seed, rounds, 3, Server::Kill{phase, int(delays() % uint64_t(length))});
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "trial " << trial << " ended by itself, status " << status;
            const int committed = server.shared().committed;
            const std::vector<State> states = States(*start, seed, std::min(rounds, committed + 1));
            std::optional<State> found = server.check(problem);
            ASSERT_TRUE(found) << "trial " << trial << ": " << problem.toStdString();
            ASSERT_TRUE(EqualsACommittedState(*found, states, committed))
                << "trial " << trial << " after " << committed << " commits";
            ++afterCommits[std::min(committed, 3)];
            afterEveryRound += server.shared().finished;
            start = found;
        }
        std::printf("crash: %d kills at steps; %d at random moments, after 0, 1, 2 and more commits: %d %d %d %d; "
                    "%zu elements, file of %lld bytes\n",
                    stepKills, kills, afterCommits[0], afterCommits[1], afterCommits[2], afterCommits[3],
                    start->size(), static_cast<long long>(QFileInfo(server.path()).size()));
        // The kills land in every phase of the run, though a phase may take
        // longer in a trial than it did when it was timed.
        for (int phase = 0; phase < 4; ++phase)
            EXPECT_GE(afterCommits[phase], kills / 50) << "kills after " << phase << " commits";
        // A machine busy with other work may stretch a phase beyond its
        // timing now and then, and a trial may then finish before its kill;
        // nearly all kills land while the child writes.
        EXPECT_LE(afterEveryRound, kills / 20) << "kills that came after every round was written";
        return;
    }

    // Writes that fail: under a file size limit (role "limit") or on a small
    // file system that fills up (role "full"). Each run goes on for a while
    // after its first failure; the next one starts from what it left.
    const bool limited = role == QLatin1String("limit");
    std::mt19937 limits(11);
    int failedRuns = 0;
    for (int trial = 0; trial < (limited ? 30 : 8); ++trial) {
        const uint64_t seed = 5000 + uint64_t(trial);
        const int rounds = 25;
        const uint64_t size = uint64_t(QFileInfo(server.path()).size());
        const uint64_t limit = size + limits() % 30000;
        // Room that the check takes back, so that the file can be opened
        // again (and its write mutex made) once the child has filled the disk.
        const QString ballast = QDir(folder).filePath(QStringLiteral("ballast"));
        // The file no longer grows by a directory per commit: the ballast
        // leaves the child only a little room, so that its writes meet the
        // full disk.
        if (!limited)
            WriteTestFile(ballast, QByteArray(qsizetype(std::max<int64_t>(FreeBytes(folder) - 32 * 1024, 64 * 1024)),
                                              'b'));
        const int status = server.runChild(seed, rounds, 10, std::nullopt, [&] {
            if (!limited)
                return;
            signal(SIGXFSZ, SIG_IGN);
            const struct rlimit rule = {rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_FSIZE, &rule);
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "trial " << trial << " status " << status;
        QFile::remove(ballast);
        const std::vector<State> states = States(*start, seed, rounds);
        std::optional<State> found = server.check(problem);
        ASSERT_TRUE(found) << "trial " << trial << ": " << problem.toStdString();
        // A commit whose writes failed commits nothing of its change.
        ASSERT_TRUE(EqualsACommittedState(*found, states, server.shared().committed))
            << "trial " << trial << " after " << server.shared().committed << " commits";
        failedRuns += server.shared().committed < rounds ? 1 : 0;
        start = found;
        if (!limited && failedRuns > 0 && trial >= 3)
            break;
    }
    std::printf("crash: %s: %d runs met failing writes\n", qPrintable(role), failedRuns);
    EXPECT_GT(failedRuns, 0);
}

// A killed process leaves what it wrote in the page cache, so the kills need
// no disk: in memory (/dev/shm, where there is one), synchronising costs
// nothing and the kills land across many commits.
QString MemoryTemplate()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/quilo-crash-XXXXXX")
                                                               : QDir::tempPath() + QStringLiteral("/quilo-crash-XXXXXX");
}

TEST(Q3CrashSafety, KilledCommitsLeaveOneCommittedState)
{
    QTemporaryDir folder(MemoryTemplate());
    ASSERT_TRUE(folder.isValid());
    RunServer(QStringLiteral("kill"), folder.path());
}

TEST(Q3CrashSafety, FailingWritesKeepEveryCommittedVersion)
{
    QTemporaryDir folder(MemoryTemplate());
    ASSERT_TRUE(folder.isValid());
    RunServer(QStringLiteral("limit"), folder.path());
}

// A file system that is full: a small tmpfs, where this process may mount one.
TEST(Q3CrashSafety, AFullFileSystemKeepsEveryCommittedVersion)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray mountPoint = QFile::encodeName(folder.path());
    if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=256k") != 0)
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "no small tmpfs can be mounted here (" << std::strerror(errno) << ")";
    RunServer(QStringLiteral("full"), folder.path());
    umount2(mountPoint.constData(), MNT_DETACH);
}
