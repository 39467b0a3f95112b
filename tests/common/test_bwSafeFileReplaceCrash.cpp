#include "BWFileSystem.h"
#include "BWPreferences.h"
#include "BWReplacementFile.h"
#include "PreferencesFixture.h"
#include "Sanitizers.h"
#include "bwPropertyList.h"
#include "bwSafeFileReplace.h"

#include <functional>
#include <ostream>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// A process killed (SIGKILL) while it rewrites a file, at any moment and at
// every boundary between two steps, leaves the whole old version or the whole
// new one, never nothing; what it leaves beside the file the next write removes.

namespace {

// Kills come this long at most after the writer's first whole version: long
// enough for a few more versions.
constexpr useconds_t kLongestWait = 4000;
// Each writer's versions lie above every earlier writer's.
constexpr int kVersionsPerWriter = 1000000;

// Version n's content: its number over and over, 8 KB, so that a file cut
// short or mixed from two versions shows.
QByteArray Payload(int version)
{
    const QByteArray unit = 'v' + QByteArray::number(version) + ',';
    return unit.repeated(8192 / unit.size());
}

// Writes version n as the target; false when it could not.
using VersionWriter = std::function<bool(int version)>;

struct Writer {
    const char *name;
    // Begins writing the target, in the process that writes.
    std::function<VersionWriter(const QString &target)> start;
    // The version the target holds when it holds a whole one.
    std::function<std::optional<int>(const QString &target)> wholeVersion;
};

void PrintTo(const Writer &writer, std::ostream *stream)
{
    *stream << writer.name;
}

const Writer kWriters[] = {
    {"PreferencesFile",
     [](const QString &) {
         auto store = std::make_shared<BWPreferences>();
         return [store](int version) {
             store->setInteger(version, QStringLiteral("version"));
             store->setObject(QString::fromLatin1(Payload(version)), QStringLiteral("payload"));
             store->finishWriting();
             return true;
         };
     },
     [](const QString &target) -> std::optional<int> {
         const std::optional<QByteArray> data = ReadTestFile(target);
         const std::optional<QVariant> value = data ? PropertyListFromData(*data, nullptr) : std::nullopt;
         const QVariantMap dictionary = value ? value->toMap() : QVariantMap();
         const int version = dictionary.value(QStringLiteral("version"), -1).toInt();
         if (version < 0 || dictionary.value(QStringLiteral("payload")).toString().toLatin1() != Payload(version))
             return std::nullopt;
         return version;
     }},
    {"File",
     [](const QString &target) {
         return [target](int version) {
             const std::unique_ptr<BWReplacementFile> file = BWReplacementFile::create(target);
             return file && file->write(Payload(version)) && file->replaceTarget();
         };
     },
     [](const QString &target) -> std::optional<int> {
         const std::optional<QByteArray> data = ReadTestFile(target);
         const int version = data ? data->mid(1, data->indexOf(',') - 1).toInt() : -1;
         return data && version >= 0 && *data == Payload(version) ? std::optional<int>(version) : std::nullopt;
     }},
    {"Folder",
     [](const QString &target) {
         return [target](int version) {
             // Made under a temporary name, which a later replacement removes when this one is killed.
             const QString made = TemporaryPathBeside(target);
             QString replaced = target;
             return WriteTestFile(made + QStringLiteral("/payload"), Payload(version)) &&
                    WriteTestFile(made + QStringLiteral("/version"), QByteArray::number(version)) &&
                    SafeFileReplace(BWFileSystem::defaultFileSystem(), made, replaced);
         };
     },
     [](const QString &target) -> std::optional<int> {
         const std::optional<QByteArray> number = ReadTestFile(target + QStringLiteral("/version"));
         const int version = number ? number->toInt() : -1;
         if (version < 0 || ReadTestFile(target + QStringLiteral("/payload")) != Payload(version))
             return std::nullopt;
         return version;
     }},
};

// The random kills come in runs of 100: every kill costs a process. The
// preferences file and a file get 300 each; a folder's replacement differs
// from a file's only in steps that the kills at every boundary cover, and gets
// 100. A child under AddressSanitizer starts several times slower: there a
// fifth of the kills, the optimised build takes them all.
constexpr int kKillsPerRun = kBuiltWithAddressSanitizer ? 20 : 100;

struct KillRun {
    const Writer *writer;
    int run;
};

void PrintTo(const KillRun &run, std::ostream *stream)
{
    *stream << run.writer->name << run.run;
}

const KillRun kKillRuns[] = {{&kWriters[0], 0}, {&kWriters[0], 1}, {&kWriters[0], 2}, {&kWriters[1], 0},
                             {&kWriters[1], 1}, {&kWriters[1], 2}, {&kWriters[2], 0}};

QStringList g_steps;
int g_stepsBeforeKill = 0;

void RecordStep(const char *step)
{
    g_steps.append(QString::fromLatin1(step));
}

void KillAtStep(const char *)
{
    if (--g_stepsBeforeKill == 0)
        kill(getpid(), SIGKILL);
}

class CrashFixture : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        // In memory where it can be: there synchronising costs nothing, and
        // the writer gets far between two kills.
        if (m_memory.isValid())
            m_environment.set("XDG_CONFIG_HOME", m_memory.path());
        m_folder = m_memory.isValid() ? m_memory.path() : configFolder();
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_target = m_folder + QStringLiteral("/com.harrowfen.quilo.prefs.plist");
    }

    // What stands beside the target; anything but temporary items of the
    // target is a fault.
    QStringList leftovers() const
    {
        QStringList names = FolderNames(m_folder);
        names.removeOne(QFileInfo(m_target).fileName());
        for (const QString &name : names)
            EXPECT_TRUE(IsTemporaryNameBeside(name, m_target)) << name.toStdString();
        return names;
    }

    // Runs the body in a child process, which is to be killed before it ends: the child's id.
    static pid_t forkWriter(const std::function<void()> &body)
    {
        const pid_t child = fork();
        if (child == 0) {
            body();
            _exit(3);
        }
        return child;
    }

    QTemporaryDir m_memory{QStringLiteral("/dev/shm/quilo-replace-XXXXXX")};
    ScopedEnvironment m_environment;
    QString m_folder;
    QString m_target;
};

class SafeFileReplaceCrashTest : public CrashFixture, public ::testing::WithParamInterface<Writer>
{
};

class SafeFileReplaceRandomKillTest : public CrashFixture, public ::testing::WithParamInterface<KillRun>
{
};

} // namespace

TEST_P(SafeFileReplaceCrashTest, AKillAtEveryStepLeavesTheOldOrTheNewVersionWhole)
{
    const Writer &writer = GetParam();
    ASSERT_TRUE(writer.start(m_target)(1));
    // The steps of one write, seen in this process.
    g_steps.clear();
    SetReplacementStepHook(RecordStep);
    const bool written = writer.start(m_target)(2);
    SetReplacementStepHook(nullptr);
    ASSERT_TRUE(written);
    const QStringList steps = g_steps;
    const qsizetype replaced = steps.indexOf(QStringLiteral("replaced"));
    ASSERT_GE(replaced, 0) << steps.join(QStringLiteral(", ")).toStdString();

    int version = 2;
    for (qsizetype step = 0; step < steps.size(); ++step) {
        const pid_t child = forkWriter([&] {
            g_stepsBeforeKill = int(step + 1);
            SetReplacementStepHook(KillAtStep);
            writer.start(m_target)(version + 1);
        });
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string killedAfter = steps.at(step).toStdString();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed after " << killedAfter;
        EXPECT_EQ(writer.wholeVersion(m_target), step >= replaced ? version + 1 : version)
            << "killed after " << killedAfter;
        EXPECT_LE(leftovers().size(), 1) << "killed after " << killedAfter;
        // The next write removes what the killed one left.
        version += 2;
        ASSERT_TRUE(writer.start(m_target)(version));
        EXPECT_EQ(leftovers(), QStringList()) << "after the write that followed a kill after " << killedAfter;
    }
}

TEST_P(SafeFileReplaceRandomKillTest, KillsAtRandomMomentsLeaveAWholeVersionAndNoPileOfLeftovers)
{
    const Writer &writer = *GetParam().writer;
    std::mt19937 random(20240917 + GetParam().run);
    ASSERT_TRUE(writer.start(m_target)(1));
    for (int kill = 1; kill <= kKillsPerRun; ++kill) {
        const int first = kill * kVersionsPerWriter;
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = forkWriter([&] {
            close(started[0]);
            const VersionWriter write = writer.start(m_target);
            for (int version = first; write(version); ++version) {
                if (version == first && ::write(started[1], "w", 1) != 1)
                    break;
            }
        });
        ASSERT_GT(child, 0);
        close(started[1]);
        char byte = 0;
        const bool wroteOnce = read(started[0], &byte, 1) == 1;
        close(started[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, kLongestWait)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(wroteOnce) << "kill " << kill << ": the writer wrote no version";
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << ": the writer failed by itself";
        const std::optional<int> whole = writer.wholeVersion(m_target);
        ASSERT_TRUE(whole) << "kill " << kill << ": the target is missing or not whole";
        // Its first version was whole: the file holds it or a later one.
        ASSERT_GE(*whole, first) << "kill " << kill;
        ASSERT_LE(leftovers().size(), 1) << "kill " << kill;
    }
    ASSERT_TRUE(writer.start(m_target)(2));
    EXPECT_EQ(leftovers(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Writers, SafeFileReplaceCrashTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer> &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Runs, SafeFileReplaceRandomKillTest, ::testing::ValuesIn(kKillRuns),
                         [](const ::testing::TestParamInfo<KillRun> &info) {
                             return std::string(info.param.writer->name) + std::to_string(info.param.run);
                         });
