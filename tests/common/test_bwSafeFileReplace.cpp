#include "BWFileSystem.h"
#include "BWReplacementFile.h"
#include "TestFiles.h"
#include "bwSafeFileReplace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace {

// The default file system, recording what it is asked to do ("move a -> b",
// "replace a -> b", "exchange a <-> b"), except that the steps a test picks
// fail with the error number it gives.
class ScriptedFileSystem : public BWFileSystem
{
public:
    std::function<int(const QString &step)> failure = [](const QString &) { return 0; };
    QStringList steps;

    bool moveItem(const QString &source, const QString &destination, BWError *error) override
    {
        return record(QStringLiteral("move %1 -> %2").arg(source, destination), error) &&
               BWFileSystem::moveItem(source, destination, error);
    }
    bool replaceItem(const QString &source, const QString &destination, BWError *error) override
    {
        return record(QStringLiteral("replace %1 -> %2").arg(source, destination), error) &&
               BWFileSystem::replaceItem(source, destination, error);
    }
    bool exchangeItems(const QString &first, const QString &second, BWError *error) override
    {
        return record(QStringLiteral("exchange %1 <-> %2").arg(first, second), error) &&
               BWFileSystem::exchangeItems(first, second, error);
    }

private:
    bool record(const QString &step, BWError *error)
    {
        steps.append(step);
        const int errorNumber = failure(step);
        if (errorNumber != 0 && error)
            *error = ErrorForErrno(errorNumber);
        return errorNumber == 0;
    }
};

class SafeFileReplaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_target = m_folder.filePath(QStringLiteral("Work.HFquilo3"));
        m_new = m_folder.filePath(QStringLiteral("new.tmp"));
    }

    // A folder holding one file "page" with the text.
    static bool WriteFolder(const QString &path, const QByteArray &text)
    {
        return WriteTestFile(path + QStringLiteral("/page"), text);
    }
    static QByteArray FolderText(const QString &path) { return ReadTestFile(path + QStringLiteral("/page")).value_or("(none)"); }

    QTemporaryDir m_folder;
    QString m_target;
    QString m_new;
    ScriptedFileSystem m_files;
};

} // namespace

TEST_F(SafeFileReplaceTest, PutsTheNewItemInTheOldOnesPlaceLeavingNothingBeside)
{
    enum Kind { Nothing, File, Folder, Link };
    const struct {
        Kind oldItem;
        Kind newItem;
        const char *firstStep;  // "replace" in one rename, or "move" beside the old to swap with it
    } cases[] = {
        {Nothing, File, "replace"}, {File, File, "replace"},   {Link, File, "replace"},
        {Nothing, Folder, "replace"}, {Folder, Folder, "move"}, {File, Folder, "move"}, {Folder, File, "move"},
    };
    for (const auto &test : cases) {
        m_files.steps.clear();
        QDir(m_folder.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder.path()));
        switch (test.oldItem) {
        case File: ASSERT_TRUE(WriteTestFile(m_target, "old")); break;
        case Folder: ASSERT_TRUE(WriteFolder(m_target, "old")); break;
        case Link: ASSERT_TRUE(QFile::link(m_folder.filePath(QStringLiteral("elsewhere")), m_target)); break;
        case Nothing: break;
        }
        ASSERT_TRUE(test.newItem == File ? WriteTestFile(m_new, "new") : WriteFolder(m_new, "new"));
        QString target = m_target;
        EXPECT_TRUE(SafeFileReplace(m_files, m_new, target)) << test.oldItem << test.newItem;
        EXPECT_EQ(target, m_target);
        EXPECT_EQ(test.newItem == File ? ReadTestFile(m_target).value_or("(none)") : FolderText(m_target),
                  QByteArray("new"));
        EXPECT_EQ(FolderNames(m_folder.path()), QStringList{QStringLiteral("Work.HFquilo3")})
            << test.oldItem << test.newItem;
        ASSERT_FALSE(m_files.steps.isEmpty());
        EXPECT_TRUE(m_files.steps.first().startsWith(QLatin1String(test.firstStep))) << m_files.steps.first().toStdString();
    }
}

TEST_F(SafeFileReplaceTest, KeepsTheOldFilesPermissions)
{
    for (const uint32_t permissions : {0600u, 0640u, 0755u}) {
        ASSERT_TRUE(WriteTestFile(m_target, "old"));
        ASSERT_EQ(chmod(QFile::encodeName(m_target).constData(), permissions), 0);
        ASSERT_TRUE(WriteTestFile(m_new, "new"));
        QString target = m_target;
        ASSERT_TRUE(SafeFileReplace(m_files, m_new, target));
        EXPECT_EQ(FilePermissions(m_target), permissions);
    }
}

TEST_F(SafeFileReplaceTest, LeavesTheOldItemWhenTheNewOneCannotMoveIn)
{
    const struct {
        bool folders;
        const char *failingStep;
        int errorNumber;
    } cases[] = {
        {false, "replace", EIO},
        {true, "move", EIO},       // beside the old
        {true, "exchange", EIO},
    };
    for (const auto &test : cases) {
        ASSERT_TRUE(QDir(m_folder.path()).removeRecursively() && QDir().mkpath(m_folder.path()));
        ASSERT_TRUE(test.folders ? WriteFolder(m_target, "old") : WriteTestFile(m_target, "old"));
        ASSERT_TRUE(test.folders ? WriteFolder(m_new, "new") : WriteTestFile(m_new, "new"));
        m_files.failure = [&](const QString &step) { return step.startsWith(QLatin1String(test.failingStep)) ? test.errorNumber : 0; };
        QString target = m_target;
        BWError error;
        EXPECT_FALSE(SafeFileReplace(m_files, m_new, target, &error)) << test.failingStep;
        EXPECT_EQ(target, m_target);
        EXPECT_EQ(error, ErrorForErrno(test.errorNumber));
        EXPECT_EQ(test.folders ? FolderText(m_target) : ReadTestFile(m_target).value_or("(none)"), QByteArray("old"));
        EXPECT_EQ(test.folders ? FolderText(m_new) : ReadTestFile(m_new).value_or("(none)"), QByteArray("new"));
        EXPECT_EQ(FolderNames(m_folder.path()), (QStringList{QStringLiteral("Work.HFquilo3"), QStringLiteral("new.tmp")}))
            << test.failingStep;
    }
}

TEST_F(SafeFileReplaceTest, CopiesANewFileFromAnotherFileSystemBesideTheTargetFirst)
{
    ASSERT_TRUE(WriteTestFile(m_target, "old"));
    ASSERT_TRUE(WriteTestFile(m_new, "new"));
    // The first rename is refused as if the new file were on another disk.
    m_files.failure = [&](const QString &step) { return step.startsWith(QStringLiteral("replace ") + m_new) ? EXDEV : 0; };
    QString target = m_target;
    EXPECT_TRUE(SafeFileReplace(m_files, m_new, target));
    EXPECT_EQ(ReadTestFile(m_target), QByteArray("new"));
    EXPECT_EQ(FolderNames(m_folder.path()), QStringList{QStringLiteral("Work.HFquilo3")});
    ASSERT_EQ(m_files.steps.size(), 3);
    const QString staged = m_files.steps.at(1).section(QStringLiteral(" -> "), 1);
    EXPECT_TRUE(IsTemporaryNameBeside(QFileInfo(staged).fileName(), m_target)) << staged.toStdString();
    EXPECT_EQ(QFileInfo(staged).path(), m_folder.path());
}

TEST_F(SafeFileReplaceTest, SetsAnOldFolderAsideBesideItselfWhereItemsCannotSwap)
{
    ASSERT_TRUE(WriteFolder(m_target, "old"));
    ASSERT_TRUE(WriteFolder(m_new, "new"));
    m_files.failure = [](const QString &step) { return step.startsWith(QLatin1String("exchange")) ? EINVAL : 0; };
    QString target = m_target;
    EXPECT_TRUE(SafeFileReplace(m_files, m_new, target));
    EXPECT_EQ(FolderText(m_target), QByteArray("new"));
    EXPECT_EQ(FolderNames(m_folder.path()), QStringList{QStringLiteral("Work.HFquilo3")});
    // Never in the shared temporary folder.
    for (const QString &step : m_files.steps)
        EXPECT_EQ(QFileInfo(step.section(QLatin1Char(' '), -1)).path(), m_folder.path()) << step.toStdString();
}

TEST_F(SafeFileReplaceTest, TellsWhereTheOldFolderWasLeftWhenItCannotBeRestored)
{
    ASSERT_TRUE(WriteFolder(m_target, "old"));
    ASSERT_TRUE(WriteFolder(m_new, "new"));
    // The items cannot swap, the new one cannot move in, nor the old one back.
    m_files.failure = [&](const QString &step) {
        if (step.startsWith(QLatin1String("exchange")))
            return EINVAL;
        return step.startsWith(QLatin1String("move")) && step.endsWith(QStringLiteral("-> ") + m_target) ? EIO : 0;
    };
    QString target = m_target;
    EXPECT_FALSE(SafeFileReplace(m_files, m_new, target));
    EXPECT_NE(target, m_target);
    EXPECT_TRUE(IsTemporaryNameBeside(QFileInfo(target).fileName(), m_target)) << target.toStdString();
    EXPECT_EQ(FolderText(target), QByteArray("old"));
    EXPECT_EQ(FolderText(m_new), QByteArray("new"));
}

TEST_F(SafeFileReplaceTest, FailsWithoutTouchingAnythingWhenTheNewFileIsMissing)
{
    ASSERT_TRUE(WriteTestFile(m_target, "old version"));
    QString target = m_target;
    BWError error;
    EXPECT_FALSE(SafeFileReplace(m_files, m_folder.filePath(QStringLiteral("missing")), target, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(ReadTestFile(m_target), QByteArray("old version"));
    EXPECT_TRUE(m_files.steps.isEmpty());
}

TEST_F(SafeFileReplaceTest, TemporaryNamesFitBesideTheLongestName)
{
    // 255 bytes: the longest name the file system takes; "é" is two bytes.
    const QString longest = QString(127, QChar(0xE9)) + QLatin1Char('x');
    const struct {
        QString name;
    } cases[] = {{QStringLiteral("Work.HFquilo3")}, {longest}, {QString(255, QLatin1Char('n'))}};
    for (const auto &test : cases) {
        const QString target = m_folder.filePath(test.name);
        ASSERT_TRUE(WriteTestFile(target, "old")) << test.name.size();
        const QString temporary = TemporaryPathBeside(target);
        EXPECT_EQ(QFileInfo(temporary).path(), m_folder.path());
        EXPECT_LE(QFile::encodeName(QFileInfo(temporary).fileName()).size(), 255);
        EXPECT_TRUE(IsTemporaryNameBeside(QFileInfo(temporary).fileName(), target));
        EXPECT_NE(TemporaryPathBeside(target), temporary);
        ASSERT_TRUE(WriteTestFile(temporary, "new"));
        QString replaced = target;
        EXPECT_TRUE(SafeFileReplace(m_files, temporary, replaced));
        EXPECT_EQ(ReadTestFile(target), QByteArray("new"));
        ASSERT_TRUE(QFile::remove(target));
        EXPECT_EQ(FolderNames(m_folder.path()), QStringList());
    }
    EXPECT_FALSE(IsTemporaryNameBeside(QStringLiteral(".Work.HFquilo3.0123456789abcdeg.tmp"), m_target));
    EXPECT_FALSE(IsTemporaryNameBeside(QStringLiteral(".Work.HFquilo3.0123456789abcdef.tm"), m_target));
    EXPECT_FALSE(IsTemporaryNameBeside(QStringLiteral(".Work.0123456789abcdef.tmp"), m_target));
}

TEST_F(SafeFileReplaceTest, RemovesTheLeftoversOfCrashedWritersButNotOfLiveOnes)
{
    const QString otherTarget = m_folder.filePath(QStringLiteral("Other.HFquilo3"));
    const QStringList leftovers = {TemporaryPathBeside(m_target), TemporaryPathBeside(m_target)};
    const QString leftoverFolder = TemporaryPathBeside(m_target);
    const QStringList kept = {m_folder.filePath(QStringLiteral("Work-1.HFquilo3")),
                              m_folder.filePath(QStringLiteral(".Work.HFquilo3.write_mutex")),
                              TemporaryPathBeside(otherTarget)};
    for (const QString &path : leftovers + kept)
        ASSERT_TRUE(WriteTestFile(path, "x"));
    ASSERT_TRUE(WriteFolder(leftoverFolder, "x"));
    // A writer at work in this process.
    const std::unique_ptr<BWReplacementFile> live = BWReplacementFile::create(m_target);
    ASSERT_TRUE(live);
    ASSERT_TRUE(WriteTestFile(m_new, "new"));
    QString target = m_target;
    ASSERT_TRUE(SafeFileReplace(m_files, m_new, target));
    QStringList expected = {QStringLiteral("Work.HFquilo3"), QFileInfo(live->path()).fileName()};
    for (const QString &path : kept)
        expected.append(QFileInfo(path).fileName());
    expected.sort();
    EXPECT_EQ(FolderNames(m_folder.path()), expected);
}

TEST(BWReplacementFileTest, WritesANewVersionThatReplacesItsTarget)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("settings.plist"));
    ASSERT_TRUE(WriteTestFile(target, "old"));
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0644), 0);
    {
        // Given up: the target stays, the new version goes.
        const std::unique_ptr<BWReplacementFile> file = BWReplacementFile::create(target, 0600);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->targetPath(), target);
        EXPECT_TRUE(IsTemporaryNameBeside(QFileInfo(file->path()).fileName(), target));
        EXPECT_EQ(FilePermissions(file->path()), 0600u);
        EXPECT_TRUE(file->write("abandoned"));
    }
    EXPECT_EQ(FolderNames(folder.path()), QStringList{QStringLiteral("settings.plist")});
    const std::unique_ptr<BWReplacementFile> file = BWReplacementFile::create(target, 0600);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->write("new ") && file->write("version"));
    EXPECT_TRUE(file->replaceTarget());
    EXPECT_EQ(ReadTestFile(target), QByteArray("new version"));
    EXPECT_EQ(FilePermissions(target), 0644u);
    EXPECT_EQ(FolderNames(folder.path()), QStringList{QStringLiteral("settings.plist")});

    BWError error;
    EXPECT_FALSE(BWReplacementFile::create(folder.filePath(QStringLiteral("missing/settings.plist")), 0666, &error));
    EXPECT_EQ(error.code, ENOENT);
}
