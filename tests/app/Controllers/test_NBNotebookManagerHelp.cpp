#include "BWWriteMutex.h"
#include "LumxDocuments.h"
#include "ManagerFixture.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "TestFiles.h"
#include "TextTyping.h"
#include "host/LumaretHost.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

// The help notebook the build makes from the help text, found among the
// program's resources and opened read-only; and the scratchpad's welcome.

namespace {

// The data folders searched for the program's resources hold the build's
// "share", where the help notebook was made.
class HelpNotebookTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        dataFolders.set("XDG_DATA_DIRS", QStringLiteral(QUILO_BUILD_SHARE_DIR));
        ManagerTest::SetUp();
        ASSERT_TRUE(engine.started);
    }

    // "Section/Page" for every page the help text names, in order.
    static QStringList PagesOfTheHelpText()
    {
        QFile text(QStringLiteral(QUILO_HELP_TEXT));
        EXPECT_TRUE(text.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList pages;
        QString section;
        for (const QString &line : QString::fromUtf8(text.readAll()).split(u'\n')) {
            if (line.startsWith(QLatin1String("== ")))
                pages.append(section + u'/' + line.mid(3).trimmed());
            else if (line.startsWith(QLatin1String("= ")))
                section = line.mid(2).trimmed();
        }
        return pages;
    }

    ScopedEnvironment dataFolders;
    TextEngine engine;
};

// Every page of the notebook, as "Section/Page", and the text of its notes.
QStringList PagesOf(NBNotebook &notebook, QStringList &texts)
{
    QStringList pages;
    for (const std::shared_ptr<NBElement> &child : notebook.children()) {
        auto &section = dynamic_cast<NBSection &>(*child);
        for (const std::shared_ptr<NBPage> &page : section.pages()) {
            pages.append(section.name() + u'/' + page->name());
            for (const std::shared_ptr<NBNote> &note : page->notes())
                if (auto *text = dynamic_cast<NBTextNote *>(note.get()); text && note->noteType() == kNoteTypeText)
                    texts.append(text->instantiateDocument() ? text->plainTextString() : QString());
        }
    }
    return pages;
}

} // namespace

// Opened at launch (as the help notebook) or by a link to its GUID (as a user
// notebook, which its GUID turns into the help notebook), it is read-only and
// holds the help text's sections, pages and notes; browsing every page,
// asking it to save and closing it leave its file as it was, byte for byte,
// with no lock file beside it.
TEST_F(HelpNotebookTest, TheHelpNotebookOpensReadOnlyAndIsNeverWritten)
{
    const std::optional<QString> path = PathForAppResource(QStringLiteral("Help.HFquilo3"));
    ASSERT_TRUE(path) << "the build makes the help notebook in " << QUILO_BUILD_SHARE_DIR;
    const std::optional<QByteArray> before = ReadTestFile(*path);
    ASSERT_TRUE(before);
    const QDateTime modified = QFileInfo(*path).lastModified();
    const QStringList folder = QDir(QFileInfo(*path).path()).entryList(QDir::AllEntries | QDir::Hidden);
    const QString helpGuid = QString::fromLatin1(kHelpNotebookGuid);

    const struct {
        const char *way;
        std::function<std::shared_ptr<NBNotebook>()> open;
    } ways[] = {
        {"at launch", [&] { return manager.openHelpNotebook(QString(), kNotebookTypeHelp); }},
        {"by a link", [&] { return manager.findNotebook(helpGuid, QString()); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        std::shared_ptr<NBNotebook> help = way.open();
        ASSERT_TRUE(help) << log.records().join(u'\n').toStdString();
        EXPECT_EQ(help->guid(), helpGuid);
        EXPECT_EQ(help->notebookType(), kNotebookTypeHelp);
        EXPECT_EQ(help->lockReason(), kLockReasonHelpNotebook);
        EXPECT_EQ(manager.helpNotebook(), help.get());
        ASSERT_TRUE(help->fileController());
        EXPECT_TRUE(help->fileController()->readOnly());
        EXPECT_FALSE(QFile::exists(BWWriteMutex::mutexPathForFile(*path)));

        QStringList texts;
        EXPECT_EQ(PagesOf(*help, texts), PagesOfTheHelpText());
        ASSERT_FALSE(texts.isEmpty());
        for (const QString &text : texts)
            EXPECT_FALSE(text.trimmed().isEmpty());

        help->setDirty(true);
        manager.saveNotebook(help.get());
        manager.saveStartingWith(nullptr, false);
        manager.closeNotebook(help.get(), true);
        EXPECT_EQ(manager.helpNotebook(), nullptr);
        help.reset();

        EXPECT_EQ(ReadTestFile(*path), before);
        EXPECT_EQ(QFileInfo(*path).lastModified(), modified);
        EXPECT_EQ(QDir(QFileInfo(*path).path()).entryList(QDir::AllEntries | QDir::Hidden), folder);
    }
    EXPECT_TRUE(alerts.alerts.empty());
}

// Reinstated with the help notebook open at the last quit, the run opens it
// again beside the scratchpad, and remembers it open at the next quit.
TEST_F(HelpNotebookTest, TheHelpNotebookOpenAtQuitIsOpenedAgain)
{
    const QString openHelp = QStringLiteral("hfquilo.openHelp");
    preferences.setOpenDict(QVariantMap{{openHelp, true}});
    ASSERT_TRUE(manager.reinstateNotebooks());
    ASSERT_NE(manager.helpNotebook(), nullptr);
    EXPECT_EQ(manager.helpNotebook()->guid(), QString::fromLatin1(kHelpNotebookGuid));
    EXPECT_NE(manager.scratchpadNotebook(), nullptr);

    manager.rememberNotebooks();
    EXPECT_TRUE(preferences.writingDict().value(openHelp).toBool());
    manager.closeNotebookCore(manager.helpNotebook());
    manager.rememberHelpState();
    EXPECT_FALSE(preferences.writingDict().value(openHelp).toBool());
}

// Without the help notebook among the resources nothing opens, and the
// launch goes on with the scratchpad.
TEST_F(ManagerTest, AMissingHelpNotebookOpensNothing)
{
    ScopedEnvironment nowhere;
    nowhere.set("XDG_DATA_DIRS", folders.home.filePath(QStringLiteral("nowhere")));
    if (PathForAppResource(QStringLiteral("Help.HFquilo3")))
        GTEST_SKIP() << "a help notebook is installed beside the test program";
    EXPECT_FALSE(manager.openHelpNotebook(QString(), kNotebookTypeHelp));
    EXPECT_FALSE(manager.findNotebook(QString::fromLatin1(kHelpNotebookGuid), QString()));
    preferences.setOpenDict(QVariantMap{{QStringLiteral("hfquilo.openHelp"), true}});
    EXPECT_TRUE(manager.reinstateNotebooks());
    EXPECT_EQ(manager.helpNotebook(), nullptr);
    EXPECT_NE(manager.scratchpadNotebook(), nullptr);
}

// A new scratchpad's first page welcomes the user with the introduction, in
// a text note at its fixed place, which the scratchpad's file keeps.
TEST_F(ManagerTest, ANewScratchpadWelcomesWithItsIntroduction)
{
    const TextEngine engine;
    ASSERT_TRUE(engine.started);
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "reopened" : "new");
        const std::shared_ptr<NBNotebook> scratchpad = manager.openScratchpad();
        ASSERT_TRUE(scratchpad);
        const auto &section = dynamic_cast<NBSection &>(*scratchpad->children().front());
        ASSERT_EQ(section.pages().size(), 1u);
        const std::shared_ptr<NBPage> page = section.pages().front();
        EXPECT_EQ(page->name(), QStringLiteral("Welcome to the Scratchpad"));
        std::shared_ptr<NBTextNote> intro;
        for (const std::shared_ptr<NBNote> &note : page->notes())
            if (note->noteType() == kNoteTypeText)
                intro = std::dynamic_pointer_cast<NBTextNote>(note);
        ASSERT_TRUE(intro);
        EXPECT_EQ(intro->frame(), QRectF(45, 144, 500, 72));
        ASSERT_TRUE(intro->instantiateDocument());
        const QString text = intro->plainTextString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("This is your Scratchpad"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nTo write, click anywhere"))) << text.toStdString();
        manager.closeNotebook(scratchpad.get(), true);
    }
}
