#include "LogCapture.h"
#include "TestFiles.h"
#include "bwPromisedFiles.h"

#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PromisedFiles, NoDropHereCarriesPromises)
{
    QMimeData drop;
    drop.setData(QStringLiteral("image/png"), "png");
    drop.setData(QStringLiteral("image/tiff"), "tiff");
    QStringList paths;
    EXPECT_FALSE(PrepareForPromisedFiles(&drop, paths));
    EXPECT_TRUE(paths.isEmpty());
}

// Arrived files are matched with the promises in listing order and hidden
// under the promised name with their own extension.
TEST(PromisedFiles, ArrivedFilesKeepTheFirstPromisesInTurn)
{
    QTemporaryDir folder;
    const QString drop = folder.path();
    ASSERT_TRUE(WriteTestFile(drop + QStringLiteral("/photo.png"), "png"));
    ASSERT_TRUE(WriteTestFile(drop + QStringLiteral("/.collected.jpg"), "old"));
    QStringList promises = {drop + QStringLiteral("/Dropped.jpg"), drop + QStringLiteral("/Second.tiff")};

    EXPECT_EQ(KeptPromises(promises), QStringList{drop + QStringLiteral("/.Dropped.png")});
    EXPECT_EQ(promises, QStringList{drop + QStringLiteral("/Second.tiff")});
    EXPECT_EQ(ReadTestFile(drop + QStringLiteral("/.Dropped.png")), QByteArray("png"));
    // The next poll sees nothing new.
    EXPECT_TRUE(KeptPromises(promises).isEmpty());
    EXPECT_EQ(promises.size(), 1);

    ASSERT_TRUE(WriteTestFile(drop + QStringLiteral("/noextension"), "raw"));
    EXPECT_EQ(KeptPromises(promises), QStringList{drop + QStringLiteral("/.Second.tiff")});
    EXPECT_TRUE(promises.isEmpty());

    LogCapture log;
    EXPECT_TRUE(KeptPromises(promises).isEmpty());
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("No promises left, cancel the promise timer")));
}
