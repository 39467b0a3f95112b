/*
 * Checks the helpers that take paths apart, rebuild them and shorten them for display. Most cases
 * work on the text of a path alone, with no file behind it. The abbreviation test instead builds
 * its paths from the home folder and boot volume name of the machine it runs on.
 */
#include "Volumes.h"
#include "bwFileSupportCore.h"
#include "bwPathStrings.h"

#include <gtest/gtest.h>

// Only the last period of the last component starts an extension, so "archive.tar" keeps its first
// one and the period in the folder "a.b" does not count. A period that begins a name, as in
// ".profile", is part of the name. A trailing slash is dropped before the name is taken.
TEST(PathStrings, FileNameMinusExtension)
{
    struct Case {
        QString path;
        QString name;
    };
    const Case cases[] = {
        {QStringLiteral("/tmp/scratch.tiff"), QStringLiteral("scratch")},
        {QStringLiteral("/tmp/archive.tar.gz"), QStringLiteral("archive.tar")},
        {QStringLiteral("/tmp/notes/"), QStringLiteral("notes")},
        {QStringLiteral("/a.b/readme"), QStringLiteral("readme")},
        {QStringLiteral("/home/ann/.profile"), QStringLiteral(".profile")},
        {QStringLiteral("report.pdf"), QStringLiteral("report")},
        {QStringLiteral("/"), QStringLiteral("/")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileNameMinusExtension(c.path), c.name) << c.path.toStdString();
}

// Each row goes through all three functions. Appending treats the path as a folder even when it
// looks like a file, as with "/x.log". A trailing slash does not make an empty last component:
// replacing the file in "/tmp/" replaces "tmp" and gives "/b". Without an extension no period is
// added, and joining "/" with "/n" leaves a single slash.
TEST(PathStrings, AppendAndReplace)
{
    struct Case {
        QString path;
        QString name;
        QString extension;
        QString appended;
        QString extensionReplaced;
        QString fileReplaced;
    };
    const Case cases[] = {
        {QStringLiteral("/tmp/a.txt"), QStringLiteral("b"), QStringLiteral("pdf"),
         QStringLiteral("/tmp/a.txt/b.pdf"), QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.pdf")},
        {QStringLiteral("/tmp/"), QStringLiteral("b"), QString(),
         QStringLiteral("/tmp/b"), QStringLiteral("/tmp"), QStringLiteral("/b")},
        {QStringLiteral("/x.log"), QStringLiteral("Retired"), QStringLiteral("zip"),
         QStringLiteral("/x.log/Retired.zip"), QStringLiteral("/x.zip"), QStringLiteral("/Retired.zip")},
        {QStringLiteral("a.b/c"), QStringLiteral("d"), QStringLiteral("e"),
         QStringLiteral("a.b/c/d.e"), QStringLiteral("a.b/c.e"), QStringLiteral("a.b/d.e")},
        {QStringLiteral("/"), QStringLiteral("/n"), QString(),
         QStringLiteral("/n"), QStringLiteral("/"), QStringLiteral("/n")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(stringByAppendingFile(c.path, c.name, c.extension), c.appended) << c.path.toStdString();
        EXPECT_EQ(stringByReplacingExtension(c.path, c.extension), c.extensionReplaced) << c.path.toStdString();
        EXPECT_EQ(stringByReplacingFile(c.path, c.name, c.extension), c.fileReplaced) << c.path.toStdString();
    }
}

TEST(PathStrings, AbbreviateHomeFolderPath)
{
    const QString home = HomeFolderPath();
    // Stops here if the home folder is empty or the root, because the expected texts below are
    // built by joining onto it and would then mean something else.
    ASSERT_FALSE(home.isEmpty());
    ASSERT_NE(home, QStringLiteral("/"));
    // The home folder can also be reached through the boot volume's entry under /Volumes, and that
    // spelling is to shorten to the same tilde. The prefix is matched without regard to case, as
    // the row with toUpper shows.
    const QString volume = QStringLiteral("/Volumes/") + platform::BootVolumeName();
    struct Case {
        QString path;
        QString abbreviated;
    };
    const Case cases[] = {
        {home + QStringLiteral("/Notes/a.HFquilo3"), QStringLiteral("~/Notes/a.HFquilo3")},
        {home + QStringLiteral("/"), QStringLiteral("~/")},
        {volume + home + QStringLiteral("/x"), QStringLiteral("~/x")},
        {volume.toUpper() + home + QStringLiteral("/x"), QStringLiteral("~/x")},
        // The home folder itself, at the very end: unchanged.
        {home, home},
        {volume + home, volume + home},
        // A longer name that begins with the home folder's name is another folder.
        {home + QStringLiteral("2/x"), home + QStringLiteral("2/x")},
        {QStringLiteral("/srv") + home + QStringLiteral("/x"), QStringLiteral("/srv") + home + QStringLiteral("/x")},
        {QStringLiteral("/Volumes/Other") + home + QStringLiteral("/x"),
         QStringLiteral("/Volumes/Other") + home + QStringLiteral("/x")},
        {QStringLiteral("relative/path"), QStringLiteral("relative/path")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(abbreviateHomeFolderPath(c.path), c.abbreviated) << c.path.toStdString();
}
