#include "BWWriteMutex.h"
#include "Core/Q3DB.h"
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
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <optional>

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

namespace NBNotebookManagerHelpMakingTests {

constexpr qint64 kEpoch = 1700000000;

// Makes the help notebook from the text with the build's maker into the
// folder; its bytes (none when the maker failed), and the maker's exit code.
QByteArray MakeHelpNotebook(const QString &text, const QString &notebook, const QString &epoch, int *exitCode = nullptr)
{
    QProcess maker;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), epoch);
    maker.setProcessEnvironment(environment);
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start(QStringLiteral(QUILO_MAKE_HELP), {text, notebook});
    if (!maker.waitForFinished(60'000) || maker.exitStatus() != QProcess::NormalExit)
        return QByteArray();
    if (exitCode)
        *exitCode = maker.exitCode();
    return maker.exitCode() == 0 ? ReadTestFile(notebook).value_or(QByteArray()) : QByteArray();
}

// The values of every match's first group.
QStringList Captured(const QByteArray &bytes, const QString &pattern)
{
    QStringList values;
    for (const QRegularExpressionMatch &match : QRegularExpression(pattern).globalMatch(QString::fromLatin1(bytes)))
        values.append(match.captured(1));
    return values;
}

// Made twice from the same text, the help notebook's bytes are the same:
// every time it records is SOURCE_DATE_EPOCH, its author is the maker (never
// the building user), and its sections' and pages' GUIDs come from their
// names, so that a change of one page's text leaves them all as they were.
TEST(HelpNotebookMaking, MadeTwiceTheBytesAreEqual)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString epoch = QString::number(kEpoch);
    const QString helpText = QStringLiteral(QUILO_HELP_TEXT);
    const QByteArray first = MakeHelpNotebook(helpText, folder.filePath(QStringLiteral("first.HFquilo3")), epoch);
    const QByteArray second = MakeHelpNotebook(helpText, folder.filePath(QStringLiteral("second.HFquilo3")), epoch);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first == second) << "the makings differ";

    const QStringList times = Captured(first, QStringLiteral("<(?:created|modified|date)>([0-9]+)<"));
    ASSERT_FALSE(times.isEmpty());
    EXPECT_EQ(times.count(epoch), times.size()) << times.join(u' ').toStdString();
    const Q3DBFilePrefix prefix = Q3DBFilePrefix::unpack(reinterpret_cast<const uint8_t *>(first.constData()));
    ASSERT_LE(prefix.directoryOffset + kQ3RecordSize, uint64_t(first.size()));
    EXPECT_EQ(Q3DBElementPrefix::unpack(reinterpret_cast<const uint8_t *>(first.constData()) + prefix.directoryOffset)
                  .modificationTime,
              uint32_t(kEpoch))
        << "the commit took the clock's time";
    const QStringList authors = Captured(first, QStringLiteral("<modifiedBy>([^<]*)<"));
    ASSERT_FALSE(authors.isEmpty());
    EXPECT_EQ(authors.count(QStringLiteral("Harrowfen")), authors.size()) << authors.join(u',').toStdString();

    std::optional<QByteArray> text = ReadTestFile(helpText);
    ASSERT_TRUE(text);
    const QString changedText = folder.filePath(QStringLiteral("help.txt"));
    ASSERT_TRUE(WriteTestFile(changedText, *text + "\nOne more paragraph on the last page.\n"));
    const QByteArray changed =
        MakeHelpNotebook(changedText, folder.filePath(QStringLiteral("changed.HFquilo3")), epoch);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_NE(changed, first);
    const QString containers = QStringLiteral("<(?:section|page)[^>]* id=\"([0-9A-F-]+)\"");
    EXPECT_EQ(Captured(changed, containers), Captured(first, containers));

    int exitCode = 0;
    EXPECT_TRUE(MakeHelpNotebook(helpText, folder.filePath(QStringLiteral("bad.HFquilo3")), QStringLiteral("yesterday"),
                                 &exitCode)
                    .isEmpty());
    EXPECT_EQ(exitCode, 2) << "a date that is no number of seconds was taken";
}

} // namespace NBNotebookManagerHelpMakingTests
