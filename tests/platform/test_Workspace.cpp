#include "SystemBeep.h"
#include "TestFiles.h"
#include "Workspace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the desktop was asked to open, and opens nothing.
class WorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        platform::SetDesktopOpener([this](const QUrl &url) {
            opened.push_back(url);
            // Read at each call, so a test can turn to refusals halfway through.
            return accept;
        });
        platform::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        // Both handlers capture the fixture and must be gone before it is destroyed.
        platform::SetDesktopOpener(nullptr);
        platform::SetBeepHandler(nullptr);
    }

    QString MakeFile(const QString &name, const QByteArray &bytes, bool executable)
    {
        const QString path = folder.filePath(name);
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_TRUE(WriteTestFile(path, bytes));
        if (executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }

    QTemporaryDir folder;
    std::vector<QUrl> opened;
    bool accept = true;
    int beeps = 0;
};

} // namespace

// A linked program or desktop entry would run if the desktop opened it: the
// folder that holds it opens instead.
TEST_F(WorkspaceTest, ProgramsAndDesktopEntriesOnlyShowTheirFolder)
{
    // Running either the script or the entry would create this file.
    const QString marker = folder.filePath(QStringLiteral("ran"));
    const QByteArray script = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=x\nExec=touch " + marker.toUtf8() + "\n";
    const QString program = MakeFile(QStringLiteral("tool.sh"), script, true);
    const QString launcher = MakeFile(QStringLiteral("app.desktop"), entry, false);
    // Neither the name nor the permissions give this one away; only its content shows that it is a
    // desktop entry.
    const QString unnamed = MakeFile(QStringLiteral("start"), entry, false);
    // A harmless name on a link to the program: the target has to decide, not the link's name.
    const QString link = folder.filePath(QStringLiteral("readme.txt"));
    ASSERT_TRUE(QFile::link(program, link));
    const QUrl folderUrl = QUrl::fromLocalFile(folder.path());
    for (const QString &path : {program, launcher, unnamed, link}) {
        opened.clear();
        // Showing the folder instead counts as success.
        EXPECT_TRUE(platform::OpenWithDesktop(QUrl::fromLocalFile(path))) << path.toStdString();
        ASSERT_EQ(opened.size(), 1u) << path.toStdString();
        EXPECT_EQ(opened[0], folderUrl) << path.toStdString();
        opened.clear();
        // The same rule by the other way in, with the URL as text and opening asked for.
        EXPECT_TRUE(platform::FollowExternalUrl(QUrl::fromLocalFile(path).toString(), true)) << path.toStdString();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], folderUrl) << path.toStdString();
    }
    // The recording opener can't run anything, so this catches a start that went round it.
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(WorkspaceTest, DocumentsFoldersAndUrlsOpenWithTheDesktop)
{
    const QString text = MakeFile(QStringLiteral("letter.txt"), "Dear reader\n", false);
    const QString sub = folder.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    // Plain documents, folders, web and mail addresses have to arrive unchanged.
    for (const QUrl &url : {QUrl::fromLocalFile(text), QUrl::fromLocalFile(sub),
                            QUrl(QStringLiteral("https://example.org/a?b=c")), QUrl(QStringLiteral("mailto:a@b.org"))}) {
        opened.clear();
        EXPECT_TRUE(platform::OpenWithDesktop(url)) << url.toString().toStdString();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], url);
    }
}

TEST_F(WorkspaceTest, FileLinksAreShownUnlessOpened)
{
    const QString text = MakeFile(QStringLiteral("letter.txt"), "Dear reader\n", false);
    const QString url = QUrl::fromLocalFile(text).toString();
    // With false the file's folder is shown, with true the file itself opens; opened[0] and
    // opened[1] below are in that order.
    EXPECT_TRUE(platform::FollowExternalUrl(url, false));
    EXPECT_TRUE(platform::FollowExternalUrl(url, true));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder.path()));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(text));
    EXPECT_EQ(beeps, 0);

    // From here on the desktop refuses, which has to come back as false along with a beep.
    accept = false;
    EXPECT_FALSE(platform::FollowExternalUrl(QStringLiteral("https://example.org"), true));
    EXPECT_EQ(beeps, 1) << "a refusal beeps";
    opened.clear();
    // An empty address fails before the opener is called, yet still beeps; the count runs on from
    // the refusal above, hence 2.
    EXPECT_FALSE(platform::FollowExternalUrl(QString(), true));
    EXPECT_TRUE(opened.empty()) << "nothing to open";
    EXPECT_EQ(beeps, 2);
}
