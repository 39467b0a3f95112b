#include "BWFileSystem.h"
#include "TestFiles.h"
#include "bwSafeFileReplace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

// The default file system, except that the moves a test picks fail.
class FailingMoves : public BWFileSystem
{
public:
    std::function<bool(const QString &source, const QString &destination)> fails;
    QStringList moves;

    bool moveItem(const QString &source, const QString &destination, BWError *error) override
    {
        moves.append(source + QStringLiteral(" -> ") + destination);
        if (fails && fails(source, destination)) {
            if (error)
                *error = ErrorForErrno(EIO);
            return false;
        }
        return BWFileSystem::moveItem(source, destination, error);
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
        ASSERT_TRUE(WriteTestFile(m_new, "new version"));
    }

    QTemporaryDir m_folder;
    QString m_target;
    QString m_new;
    FailingMoves m_files;
};

} // namespace

TEST_F(SafeFileReplaceTest, MovesTheNewFileOntoAFreePath)
{
    QString target = m_target;
    EXPECT_TRUE(SafeFileReplace(m_files, m_new, target));
    EXPECT_EQ(target, m_target);
    EXPECT_EQ(ReadTestFile(m_target), QByteArray("new version"));
    EXPECT_EQ(FolderNames(m_folder.path()), QStringList{QStringLiteral("Work.HFquilo3")});
}

TEST_F(SafeFileReplaceTest, ReplacesAnOldFileLeavingNothingAside)
{
    ASSERT_TRUE(WriteTestFile(m_target, "old version"));
    QString target = m_target;
    EXPECT_TRUE(SafeFileReplace(m_files, m_new, target));
    EXPECT_EQ(ReadTestFile(m_target), QByteArray("new version"));
    EXPECT_EQ(FolderNames(m_folder.path()), QStringList{QStringLiteral("Work.HFquilo3")});
    // The old file went aside under a free name of its folder.
    ASSERT_FALSE(m_files.moves.isEmpty());
    EXPECT_EQ(m_files.moves.first(), m_target + QStringLiteral(" -> ") +
                                         m_folder.filePath(QStringLiteral("Work-1.HFquilo3")));
}

TEST_F(SafeFileReplaceTest, SetsTheOldFileAsideInTheTemporaryFolderWhenItsOwnFolderRefuses)
{
    ASSERT_TRUE(WriteTestFile(m_target, "old version"));
    const QString asideInFolder = m_folder.filePath(QStringLiteral("Work-1.HFquilo3"));
    m_files.fails = [&](const QString &, const QString &destination) { return destination == asideInFolder; };
    QString target = m_target;
    EXPECT_TRUE(SafeFileReplace(m_files, m_new, target));
    EXPECT_EQ(ReadTestFile(m_target), QByteArray("new version"));
    ASSERT_EQ(m_files.moves.size(), 3);
    const QString aside = m_files.moves.at(1).section(QStringLiteral(" -> "), 1);
    EXPECT_TRUE(aside.startsWith(QDir::tempPath() + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(aside).path())) << "the temporary folder is removed";
}

TEST_F(SafeFileReplaceTest, RestoresTheOldFileWhenTheNewOneCannotMoveIn)
{
    ASSERT_TRUE(WriteTestFile(m_target, "old version"));
    m_files.fails = [&](const QString &source, const QString &) { return source == m_new; };
    QString target = m_target;
    BWError error;
    EXPECT_FALSE(SafeFileReplace(m_files, m_new, target, &error));
    EXPECT_EQ(target, m_target);
    EXPECT_EQ(ReadTestFile(m_target), QByteArray("old version"));
    EXPECT_EQ(ReadTestFile(m_new), QByteArray("new version"));
    EXPECT_EQ(FolderNames(m_folder.path()), (QStringList{QStringLiteral("Work.HFquilo3"), QStringLiteral("new.tmp")}));
    EXPECT_EQ(error, ErrorForErrno(EIO));
}

TEST_F(SafeFileReplaceTest, TellsWhereTheOldFileWasLeftWhenItCannotBeRestored)
{
    ASSERT_TRUE(WriteTestFile(m_target, "old version"));
    m_files.fails = [&](const QString &source, const QString &destination) {
        return source == m_new || (destination == m_target && source != m_new);
    };
    QString target = m_target;
    EXPECT_FALSE(SafeFileReplace(m_files, m_new, target));
    EXPECT_EQ(target, m_folder.filePath(QStringLiteral("Work-1.HFquilo3")));
    EXPECT_EQ(ReadTestFile(target), QByteArray("old version"));
    EXPECT_EQ(ReadTestFile(m_new), QByteArray("new version"));
}

TEST_F(SafeFileReplaceTest, LeavesTheOldFileWhenNoPlaceAsideCanBeFound)
{
    ASSERT_TRUE(WriteTestFile(m_target, "old version"));
    m_files.fails = [&](const QString &source, const QString &) { return source == m_target; };
    QString target = m_target;
    EXPECT_FALSE(SafeFileReplace(m_files, m_new, target));
    EXPECT_EQ(target, m_target);
    EXPECT_EQ(ReadTestFile(m_target), QByteArray("old version"));
    EXPECT_EQ(ReadTestFile(m_new), QByteArray("new version"));
}

TEST_F(SafeFileReplaceTest, FailsWithoutTouchingAnythingWhenTheNewFileIsMissing)
{
    ASSERT_TRUE(WriteTestFile(m_target, "old version"));
    QString target = m_target;
    BWError error;
    EXPECT_FALSE(SafeFileReplace(m_files, m_folder.filePath(QStringLiteral("missing")), target, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(ReadTestFile(m_target), QByteArray("old version"));
    EXPECT_TRUE(m_files.moves.isEmpty());
}
