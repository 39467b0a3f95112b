#include "ContainerFixture.h"
#include "LumxDocuments.h"
#include "ManagerFixture.h"
#include "TestFiles.h"
#include "TestPdf.h"

#include "BWFileReader.h"
#include "Core/Q3DB.h"
#include "Model/NBEngineHost.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBPage.h"
#include "Model/NBPasswordScheme.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Q3DBDirectoryReader.h"
#include "QuiloImporter.h"
#include "host/engineState.h"
#include "host/lumaret.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// A notebook as the program writes it, read by the index filter as the
// desktop's indexer starts it, and found by its words with recoll.

namespace NotebookIndexingTests {

const QString kAuthor = QStringLiteral("Ann Orchardist");
// Words of the notebook's own, each in one place of it.
const char *const kFoundWords[] = {"Orchards", "Pruning", "zephyrine", "quinceblossom", "mulberrywood"};
// A word only in a note under a password, stored enciphered.
const char *const kSecretWord = "xylocarpous";

// The filter reads every section the program writes.
static_assert(kNewestSectionVersion == kSectionRecordVersion);

QString NewGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Outside files become file notes whose files are copied into the notebook.
class CopyingSettings : public TestModelSettings
{
public:
    bool importFileIcons() const override { return true; }
};

class NotebookIndexingTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        SetLumaretHost(&host);
        EnsureLumxKeys();
        ASSERT_TRUE(FinitLumaret());
        SetCurrentUserFullName(kAuthor);
    }
    void TearDown() override
    {
        QuitLumaret();
        ResetEngineStateForTests();
        SetLumaretHost(nullptr);
        ManagerTest::TearDown();
    }

    void addTextNote(NBPage &page, const QString &text)
    {
        const auto note = std::dynamic_pointer_cast<NBTextNote>(page.createNote(NewGuid(), kNoteTypeText));
        const std::optional<QString> lumx = NBTextNote::lumxFromString(text);
        ASSERT_TRUE(note && lumx);
        note->setLumx(*lumx);
        note->setFrame(QRectF(40, 40, 300, 60));
    }
    void addFileNote(NBNotebook &notebook, NBPage &page, const QString &name, const QByteArray &bytes)
    {
        const QString path = folders.home.filePath(name);
        ASSERT_TRUE(WriteTestFile(path, bytes));
        NoteSourceInfo info;
        info.path = path;
        ASSERT_TRUE(MakeNoteFromDataOrFile(notebook, page, kNoteTypeFile, info, NIL_UNDO_ID, nullptr)) << qPrintable(name);
    }

    // The notebook of the section "Orchards" with its page "Pruning": a text
    // note, an RTF file and a PDF file; and a section under a password with
    // a text note of its own. Saved whole and closed; its path.
    QString orchardNotebook()
    {
        const QString path = notebookPath(QStringLiteral("Orchard"));
        const std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
        EXPECT_TRUE(notebook);
        if (!notebook)
            return QString();
        const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
        section->setName(QStringLiteral("Orchards"));
        const auto page = std::dynamic_pointer_cast<NBPage>(section->children().front());
        page->setName(QStringLiteral("Pruning"));
        addTextNote(*page, QStringLiteral("zephyrine"));
        addFileNote(*notebook, *page, QStringLiteral("Grafting.rtf"), "{\\rtf1\\ansi quinceblossom\\par}");
        addFileNote(*notebook, *page, QStringLiteral("Yield.pdf"),
                    MinimalPdf({{QStringLiteral("0 0 300 200"), QString(), 0,
                                 "BT /F1 12 Tf 20 100 Td (mulberrywood) Tj ET"}}));

        const std::shared_ptr<NBSection> vault = notebook->createSection(NewGuid(), QStringLiteral("Vault"));
        const std::shared_ptr<NBPage> hidden = vault->createPage(NewGuid(), QStringLiteral("Hidden"), true);
        vault->setPassword(*HashPassword(QStringLiteral("open sesame")));
        vault->setPasswordUnlocked(true);
        addTextNote(*hidden, QString::fromLatin1(kSecretWord));

        EXPECT_TRUE(notebook->saveTo(QString(), false));
        manager.closeNotebookCore(notebook.get());
        return path;
    }

    NBEngineHost host;
    CopyingSettings copying;
};

struct ProgramRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs a program to its end (a minute at most) as another program would.
ProgramRun RunProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted() || !process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The type codes of the notebook's directory, to check what the fixture holds.
std::vector<uint32_t> DirectoryTypes(const QString &path)
{
    std::vector<uint32_t> types;
    std::unique_ptr<BWFileReader> reader = BWFileReader::create(path);
    Q3DBDirectoryData entries;
    const uint64_t count = reader ? ReadQ3DBDirectoryAux(*reader, entries, nullptr, nullptr, nullptr) : 0;
    for (uint64_t index = 0; index < count; ++index)
        types.push_back(Q3DBEntryAt(entries, index).type);
    return types;
}

TEST_F(NotebookIndexingTest, NotebookOfTheProgramGivesItsWordsButNotItsEncipheredText)
{
    const QString path = orchardNotebook();
    // The fixture holds what the test is about: RTF and PDF data, and
    // enciphered text.
    const std::vector<uint32_t> types = DirectoryTypes(path);
    EXPECT_NE(std::count(types.cbegin(), types.cend(), Q3DBCode("CRYP")), 0);
    const std::optional<NotebookMetadata> metadata = GetMetadataForFile(path);
    ASSERT_TRUE(metadata);
    for (const char *word : kFoundWords)
        EXPECT_TRUE(metadata->textContent.contains(QLatin1String(word))) << word;
    EXPECT_FALSE(metadata->textContent.contains(QLatin1String(kSecretWord)));
    EXPECT_EQ(metadata->authors, QStringList{kAuthor});
}

// recoll indexes a folder with the notebook and damaged ones through the
// filter program, configured as the README tells, and finds the notebook by
// each of its words and its author, and not by the enciphered word.
TEST_F(NotebookIndexingTest, RecollFindsTheNotebookByItsWords)
{
    const QString recollindex = QStandardPaths::findExecutable(QStringLiteral("recollindex"));
    const QString recollq = QStandardPaths::findExecutable(QStringLiteral("recollq"));
    if (recollindex.isEmpty() || recollq.isEmpty())
        GTEST_SKIP() << "recoll (recollcmd) is not installed";
    const QString notebook = orchardNotebook();
    QTemporaryDir indexed;
    QTemporaryDir configuration;
    ASSERT_TRUE(indexed.isValid() && configuration.isValid());
    ASSERT_TRUE(QFile::copy(notebook, indexed.filePath(QStringLiteral("Orchard.HFquilo3"))));
    const QByteArray bytes = *ReadTestFile(notebook);
    ASSERT_TRUE(WriteTestFile(indexed.filePath(QStringLiteral("Cut.HFquilo3")), bytes.left(bytes.size() / 2)));
    ASSERT_TRUE(WriteTestFile(indexed.filePath(QStringLiteral("Noise.HFquilo2")), QByteArray(4000, '\x7F')));

    ASSERT_TRUE(WriteTestFile(configuration.filePath(QStringLiteral("recoll.conf")),
                              "topdirs = " + indexed.path().toUtf8() + "\n"));
    ASSERT_TRUE(WriteTestFile(configuration.filePath(QStringLiteral("mimemap")),
                              ".hfquilo3 = application/x-hfquilo-notebook\n"
                              ".hfquilo2 = application/x-hfquilo-notebook\n"));
    ASSERT_TRUE(WriteTestFile(configuration.filePath(QStringLiteral("mimeconf")),
                              "[index]\napplication/x-hfquilo-notebook = exec " QUILO_INDEX_FILTER
                              ";mimetype=text/html;charset=utf-8\n"));
    const ProgramRun indexing = RunProgram(recollindex, {QStringLiteral("-c"), configuration.path()});
    ASSERT_EQ(indexing.exitCode, 0) << qPrintable(indexing.output);

    const auto found = [&](const QString &query) {
        const ProgramRun run = RunProgram(recollq, {QStringLiteral("-c"), configuration.path(), QStringLiteral("-b"), query});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
        return run.output;
    };
    for (const char *word : kFoundWords)
        EXPECT_TRUE(found(QLatin1String(word)).contains(QLatin1String("/Orchard.HFquilo3"))) << word;
    EXPECT_TRUE(found(QStringLiteral("author:Orchardist")).contains(QLatin1String("/Orchard.HFquilo3")));
    EXPECT_FALSE(found(QLatin1String(kSecretWord)).contains(QLatin1String("HFquilo")));
}

// The filter program as the indexer starts it: the document on its standard
// output; a damaged or foreign file a message and exit code 1.
TEST_F(NotebookIndexingTest, FilterProgramAnswersAsTheIndexerExpects)
{
    const QString notebook = orchardNotebook();
    const ProgramRun good = RunProgram(QStringLiteral(QUILO_INDEX_FILTER), {notebook});
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_TRUE(good.output.contains(QLatin1String("<meta name=\"author\" content=\"Ann Orchardist\">")));
    EXPECT_TRUE(good.output.contains(QLatin1String("<meta name=\"generator\" content=\"Wenlow Quilo\">")));
    EXPECT_TRUE(good.output.contains(QLatin1String("zephyrine")));

    const QString cut = folders.home.filePath(QStringLiteral("Cut.HFquilo3"));
    ASSERT_TRUE(WriteTestFile(cut, ReadTestFile(notebook)->left(100)));
    const QString foreign = folders.home.filePath(QStringLiteral("Notes.txt"));
    ASSERT_TRUE(WriteTestFile(foreign, "zephyrine"));
    for (const QString &refused : {cut, foreign, folders.home.filePath(QStringLiteral("Missing.HFquilo3"))}) {
        const ProgramRun run = RunProgram(QStringLiteral(QUILO_INDEX_FILTER), {refused});
        EXPECT_EQ(run.exitCode, 1) << qPrintable(refused);
        EXPECT_TRUE(run.errors.contains(QLatin1String("quilo-index-filter: "))) << qPrintable(run.errors);
        EXPECT_TRUE(run.output.isEmpty());
    }
}

} // namespace NotebookIndexingTests
