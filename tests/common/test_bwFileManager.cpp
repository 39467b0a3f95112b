/*
 * Checks on a real disk that removeItemAtPath deletes a file, a filled folder tree, a link to a
 * folder and a dangling link, and answers false for a missing or null path. The fixture gives each
 * test a fresh temporary folder holding a sibling folder with a marker file. After each removal
 * the marker is looked up again, so a removal that went through a link shows up at once.
 */
#include "bwFileManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A folder outside the removed items, which links point into and which must survive.
class RemoveItem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_outside = path("outside");
        ASSERT_TRUE(QDir().mkpath(m_outside));
        ASSERT_TRUE(makeFile(m_outside + QStringLiteral("/keep.txt")));
    }

    QString path(const char *name) const { return m_folder.filePath(QString::fromUtf8(name)); }

    static bool makeFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    }

    bool outsideIntact() const { return QFile::exists(m_outside + QStringLiteral("/keep.txt")); }

    QTemporaryDir m_folder;
    QString m_outside;
};

bool Exists(const QString &item)
{
    // QFileInfo::exists follows links and answers false for a dangling one, so without the second
    // check a dangling link left on the disk would pass as removed.
    return QFileInfo::exists(item) || QFileInfo(item).isSymLink();
}

} // namespace

TEST_F(RemoveItem, RemovesFilesFoldersAndLinksButNotWhatLinksPointTo)
{
    const QString file = path("file.txt");
    ASSERT_TRUE(makeFile(file));
    const QString tree = path("tree");
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/inner/deeper")));
    ASSERT_TRUE(makeFile(tree + QStringLiteral("/inner/deeper/a.txt")));
    // Puts a link inside the tree, so a recursive removal that followed it would delete keep.txt.
    ASSERT_TRUE(QFile::link(m_outside, tree + QStringLiteral("/inner/to-outside")));
    const QString folderLink = path("folder-link");
    ASSERT_TRUE(QFile::link(m_outside, folderLink));
    const QString dangling = path("dangling");
    ASSERT_TRUE(QFile::link(path("nowhere"), dangling));

    for (const QString &item : {file, tree, folderLink, dangling}) {
        EXPECT_TRUE(removeItemAtPath(item)) << item.toStdString();
        EXPECT_FALSE(Exists(item)) << item.toStdString();
        EXPECT_TRUE(outsideIntact()) << "after " << item.toStdString();
    }
}

TEST_F(RemoveItem, MissingItemsAnswerFalse)
{
    EXPECT_FALSE(removeItemAtPath(path("missing")));
    EXPECT_FALSE(removeItemAtPath(QString()));
}
