#include "SkipReport.h"
#include "ImmutableItems.h"
#include "ManagerFixture.h"
#include "TestFiles.h"

#include <QFileInfo>

#include <deque>

// Where notebooks live: the notebook folder found, made or asked for, and
// the remembered entries and older paths the manager refuses or redirects.

namespace {

// Answers the folder panel from a list and records what it was asked.
class FolderPanel : public NBNotebookManagerShell
{
public:
    std::optional<QString> askForFolder(const QString &message, const QString &start) override
    {
        asked.append(message + QStringLiteral(" in ") + start);
        if (answers.empty())
            return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<QString> answers;
    QStringList asked;
};

} // namespace

class NotebookFolderTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        manager.setShell(&panel);
        documents = folders.home.filePath(QStringLiteral("Documents"));
        quiloFolder = documents + QStringLiteral("/Quilo");
        ASSERT_EQ(notebookFolder, quiloFolder);
        ASSERT_TRUE(QDir(quiloFolder).removeRecursively());
    }
    void TearDown() override
    {
        manager.setShell(nullptr);
        ManagerTest::TearDown();
    }

    QString askedIn(const QString &start) const
    {
        return QStringLiteral("Where do you want to save your notebooks? in ") + start;
    }

    FolderPanel panel;
    QString documents;
    QString quiloFolder;
};

// With no folder chosen, "Quilo" in the documents folder is made and used,
// and nobody is asked.
TEST_F(NotebookFolderTest, TheDocumentsFoldersQuiloIsMadeAndUsed)
{
    ASSERT_TRUE(manager.identifyNotebookFolder());
    EXPECT_TRUE(QFileInfo(quiloFolder).isDir());
    EXPECT_EQ(NotebookFolderPath(), quiloFolder);
    EXPECT_TRUE(panel.asked.isEmpty());
}

// A file the user has named "Quilo" in the documents folder is never touched:
// the user is asked for a folder instead, and cancelling gives up.
TEST_F(NotebookFolderTest, AFileNamedQuiloStaysAndTheUserIsAsked)
{
    ASSERT_TRUE(WriteTestFile(quiloFolder, "the user's own"));
    const QString chosen = folders.home.filePath(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(QDir().mkpath(chosen));

    panel.answers = {chosen};
    ASSERT_TRUE(manager.identifyNotebookFolder());
    EXPECT_EQ(NotebookFolderPath(), chosen);
    EXPECT_EQ(preferences.writingDict().value(QStringLiteral("hfquilo.notebookFolder")).toString(), chosen);
    // The panel starts in the documents folder: "Quilo" there is no folder.
    EXPECT_EQ(panel.asked, QStringList{askedIn(documents)});

    EXPECT_FALSE(manager.identifyNotebookFolder());
    EXPECT_EQ(ReadTestFile(quiloFolder), QByteArray("the user's own"));
}

// A chosen folder that can be written is used; one that can't is passed over
// for the documents folder's "Quilo"; a folder picked in the panel that can't
// be written is refused with the alert, and the panel comes back.
TEST_F(NotebookFolderTest, UnwritableFoldersArePassedOverOrRefused)
{
    const QString chosen = folders.home.filePath(QStringLiteral("Chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    preferences.useDictionary({{QStringLiteral("hfquilo.notebookFolder"), chosen}});
    ASSERT_TRUE(manager.identifyNotebookFolder());
    EXPECT_EQ(NotebookFolderPath(), chosen);
    EXPECT_FALSE(QFileInfo::exists(quiloFolder));

    const ScopedImmutable locked(chosen);
    if (!locked.isSet())
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "the file system can't make a folder unwritable";
    ASSERT_TRUE(manager.identifyNotebookFolder());
    EXPECT_EQ(NotebookFolderPath(), quiloFolder);
    EXPECT_TRUE(panel.asked.isEmpty());

    const QString good = folders.home.filePath(QStringLiteral("Good"));
    ASSERT_TRUE(QDir().mkpath(good));
    panel.answers = {chosen, good};
    ASSERT_TRUE(manager.askForNotebookFolder());
    EXPECT_EQ(NotebookFolderPath(), good);
    EXPECT_EQ(panel.asked, (QStringList{askedIn(quiloFolder), askedIn(quiloFolder)}));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("I can't use that folder."));
    EXPECT_EQ(alerts.alerts[0].moreInfo, QStringLiteral("The folder you selected to store your notebooks, Chosen, "
                                                        "can't be modified. Please choose another folder."));
}

// With no notebook folder to be had and the user cancelling, reinstating
// gives up, and the user's file stays.
TEST_F(NotebookFolderTest, NoNotebookFolderMeansNoStart)
{
    ASSERT_TRUE(WriteTestFile(quiloFolder, QByteArray()));
    EXPECT_FALSE(manager.reinstateNotebooks());
    EXPECT_TRUE(QFileInfo(quiloFolder).isFile());
    EXPECT_EQ(panel.asked, QStringList{askedIn(documents)});
}

// A remembered entry whose kind doesn't match its extension is refused: a
// folder named like a version-3 file, a file named like a version-1 folder.
TEST_F(ManagerTest, RememberedEntriesOfTheWrongKindAreRefused)
{
    const QString folder = notebookPath(QStringLiteral("Folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString oldFile = notebookFolder + QStringLiteral("/Old.HFquilo");
    ASSERT_TRUE(WriteTestFile(oldFile, QByteArray()));
    for (const QString &path : {folder, oldFile}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_FALSE(manager.openRememberedNotebook({{QStringLiteral("path"), path}}));
    }
    EXPECT_TRUE(manager.notebooks().empty());
    EXPECT_TRUE(alerts.alerts.empty());
}

// An older notebook's path with a version-3 file of the same name beside it
// opens that file; without one it is converted, and one that cannot be is
// refused with the message.
TEST_F(ManagerTest, AnOlderPathOpensTheVersion3FileBesideIt)
{
    const QString converted = notebookPath(QStringLiteral("Beside"));
    const QString guid = madeAndClosed(converted);
    ASSERT_FALSE(guid.isEmpty());

    const std::shared_ptr<NBNotebook> opened =
        manager.openNotebook(notebookFolder + QStringLiteral("/Beside.HFquilo2"), kNotebookTypeUser, true);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->guid(), guid);
    EXPECT_EQ(opened->notebookPath(), converted);
    EXPECT_TRUE(alerts.alerts.empty());

    const QString alone = notebookFolder + QStringLiteral("/Alone.HFquilo2");
    ASSERT_TRUE(WriteTestFile(alone, QByteArray()));
    EXPECT_FALSE(manager.openNotebook(alone, kNotebookTypeUser, true));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't convert old notebook."));
    EXPECT_TRUE(QFileInfo::exists(alone));
}
