/*
 * Converts notebooks built in the two old layouts and checks the results from two sides: an
 * independent reader takes the new container apart element by element, and the notebook manager
 * opens it as a notebook. The fixture writes the old notebook into the notebook folder and the
 * outside files it names into the home folder. ConvertOldNotebook takes the path by reference and,
 * on success, leaves the new container's path in it. Both layouts convert to the same file name,
 * so tests that loop over them remove the first result before the second pass.
 */
#include "Controllers/Q3Conversion.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "FileRefTestHost.h"
#include "IndependentQ3Reader.h"
#include "LogCapture.h"
#include "ManagerFixture.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBTextNote.h"
#include "OldNotebookFixture.h"
#include "TestFiles.h"
#include "TextEngine.h"
#include "borders/borderDisplay.h"
#include "bwFileSupportCore.h"
#include "document/textFetch.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

// Converting version-2 compound files and version-1 folders into new
// containers beside them: what the new file holds, how it opens, and the
// old notebooks refused without leaving anything behind.

namespace {

using namespace oldnotebook;

// Adds to the manager fixture what a conversion reads and writes outside the notebook folder:
// files under the home folder and a recordings folder. The text engine is a member, so it runs
// before SetUp and until after TearDown.
class ConversionTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // "~" is the home folder the process first saw.
        ASSERT_TRUE(WriteOutsideFiles(HomeFolderPath()));
        // Recordings go to a folder of the test's own, and the host passes it on, so a test can
        // count the files that a conversion copied there.
        recordings = folders.home.filePath(QStringLiteral("Recordings"));
        ASSERT_TRUE(QDir().mkpath(recordings));
        host.recordings = recordings;
    }

    void TearDown() override
    {
        // The home folder is the process's and not the test's, so files left there would reach
        // later tests. The result of the removal is not checked, because one test has already
        // deleted them itself.
        for (const auto &[path, bytes] : OutsideFiles())
            QFile::remove(QDir(HomeFolderPath()).filePath(path));
        ManagerTest::TearDown();
    }

    QString writeCompound(const QByteArray &bytes, const QString &name = QStringLiteral("Old"))
    {
        // A second call with the same name replaces the first file, which the loops over damaged
        // files use. An empty path tells that the write failed.
        const QString path = notebookFolder + u'/' + name + QStringLiteral(".HFquilo2");
        return WriteTestFile(path, bytes) ? path : QString();
    }

    QString writeVersion1()
    {
        // A version-1 notebook is a folder and not a file, so it has no bytes that could be
        // compared as a whole later.
        const QString path = notebookFolder + QStringLiteral("/Old.HFquilo");
        return WriteVersion1Folder(path) ? path : QString();
    }

    // The container files in the notebook folder.
    QStringList containers() const
    {
        // Lists files only, so a version-1 notebook folder does not count here. The refusal tests
        // take an empty list as proof that no new file stayed behind.
        return QDir(notebookFolder).entryList({QStringLiteral("*.HFquilo3")}, QDir::Files);
    }

    static std::optional<independent::Container> ReadContainer(const QString &path)
    {
        const std::optional<QByteArray> bytes = ReadTestFile(path);
        QString error;
        // Uses a reader separate from the program's own, so a mistake shared by the program's
        // writer and reader would still show. A file that can't be read at all also gives nullopt,
        // with an empty error text.
        std::optional<independent::Container> container = bytes ? independent::Read(*bytes, &error) : std::nullopt;
        EXPECT_TRUE(container) << qPrintable(error);
        return container;
    }

    static int Count(const independent::Container &container, const char *type)
    {
        // Counts by the type of the entry, such as NOTE or PAGE, and not by the format of its
        // data.
        return int(std::count_if(container.elements.begin(), container.elements.end(),
                                 [&](const auto &entry) { return entry.second.entryType == type; }));
    }

    // The cp where the text first stands in the document; -1 when it does not.
    static int32_t CpOfText(LumaretDoc *document, std::u16string_view text)
    {
        // Tries each cp as a start and compares character by character. The bound keeps the whole
        // text inside userLength, so the inner loop reads no cp past the end; a text longer than
        // the document gives -1 at once.
        for (int32_t cp = 0; cp + int32_t(text.size()) <= document->userLength; ++cp) {
            int32_t matched = 0;
            while (matched < int32_t(text.size()) && CharacterAtCp(document, cp + matched) == text[size_t(matched)])
                ++matched;
            if (matched == int32_t(text.size()))
                return cp;
        }
        return -1;
    }

    static QString Text(const independent::Container &container, const QString &guid)
    {
        const auto found = container.elements.find(guid.toLatin1());
        // An absent element gives an empty string. A check that something is contained then fails
        // as it should, but a check that something is not contained passes, so pair it with a
        // positive one on the same element.
        return found == container.elements.end() ? QString() : QString::fromUtf8(found->second.data);
    }

    // Its recordings folder is set in SetUp, before a test converts anything.
    FileRefTestHost host;
    TextEngine engine;
    QString recordings;
};

// Both old layouts hold the same notebook: the new file has its elements
// one per record, the notebook record first, and the old one is unchanged.
TEST_F(ConversionTest, AnOldNotebookBecomesAContainerBesideIt)
{
    for (const bool version1 : {false, true}) {
        SCOPED_TRACE(version1 ? "version 1" : "version 2");
        const QString old = version1 ? writeVersion1() : writeCompound(CompoundFile());
        ASSERT_FALSE(old.isEmpty());
        // Only the version-2 file can be compared before and after; for the version-1 folder this
        // stays empty and the comparison below is left out.
        const std::optional<QByteArray> before = version1 ? std::nullopt : ReadTestFile(old);

        // The conversion overwrites its path argument, so it gets a copy and the old path stays at
        // hand for the comparison.
        QString path = old;
        Q3ConversionFailure failure;
        // Has to exist before the conversion starts, since it is asked afterwards what was logged
        // in between.
        const LogCapture log;
        ASSERT_TRUE(ConvertOldNotebook(path, notebookFolder, failure)) << qPrintable(failure.message);
        // The working documents that build a table keep no undo.
        EXPECT_FALSE(log.hasAssertion(QStringLiteral("Undo for internal doc")));
        // Only the extension changes: Old.HFquilo2 and Old.HFquilo both become Old.HFquilo3.
        EXPECT_EQ(path, notebookFolder + QStringLiteral("/Old.HFquilo3"));
        if (before)
            EXPECT_EQ(ReadTestFile(old), before);

        const std::optional<independent::Container> container = ReadContainer(path);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->guid, kNotebookGuid.toLatin1());
        ASSERT_FALSE(container->entryOrder.empty());
        EXPECT_EQ(container->entryOrder.front(), kNotebookGuid.toLatin1());
        EXPECT_EQ(Count(*container, "NTBK"), 1);
        EXPECT_EQ(Count(*container, "SECT"), 2);
        EXPECT_EQ(Count(*container, "PAGE"), 3);
        // The version-1 notebook has one note more. Its table note is looked at further down, for
        // that layout alone.
        EXPECT_EQ(Count(*container, "NOTE"), version1 ? 12 : 11);
        EXPECT_EQ(Count(*container, "PRVW"), 1);

        const QString notebook = Text(*container, kNotebookGuid);
        EXPECT_TRUE(notebook.contains(QStringLiteral("<v1v2>1</v1v2>")));
        EXPECT_TRUE(notebook.contains(QStringLiteral("<name>Old Work</name>")));
        // The protected section is listed in the notebook record like the other one, by its GUID.
        EXPECT_TRUE(notebook.contains(QStringLiteral("<section>%1</section>").arg(kSecretSection)));
        // A key in the old table of contents that the converter does not know is not carried over.
        EXPECT_FALSE(notebook.contains(QStringLiteral("unknownKey")));

        // Containers hold one element per record, so a section names its pages by GUID, in their
        // order, and must not hold them nested as page elements. The same goes for a page and its
        // notes below.
        const QString section = Text(*container, kPlansSection);
        EXPECT_TRUE(section.contains(QStringLiteral("section version=\"5\"")));
        EXPECT_TRUE(section.contains(QStringLiteral("\t\t<child>B0000001-0000-4000-8000-000000000001</child>\n"
                                                    "\t\t<child>B0000002-0000-4000-8000-000000000002</child>\n")));
        EXPECT_FALSE(section.contains(QStringLiteral("<page ")));
        EXPECT_FALSE(section.contains(QStringLiteral("<files>")));
        const QString page = Text(*container, QStringLiteral("B0000001-0000-4000-8000-000000000001"));
        EXPECT_TRUE(page.contains(QStringLiteral("\t\t\t\t<child>A0000001-0000-4000-8000-000000000001</child>\n")));
        EXPECT_FALSE(page.contains(QStringLiteral("<note ")));

        const QString link = Text(*container, QStringLiteral("A0000004-0000-4000-8000-000000000004"));
        // The ampersand of the address has to be escaped in the XML text, or the record could not
        // be parsed again.
        EXPECT_TRUE(link.contains(QStringLiteral("<link>https://example.org/a?b=1&amp;c=2</link>")));
        EXPECT_TRUE(link.contains(QStringLiteral("<size>12</size>")));
        const QString file = Text(*container, QStringLiteral("A0000006-0000-4000-8000-000000000006"));
        EXPECT_TRUE(file.contains(QStringLiteral("<preview id=\"D000000A-0000-4000-8000-00000000000A\"></preview>")));
        EXPECT_TRUE(file.contains(QStringLiteral("<previewMod>1200</previewMod>")));

        const independent::Element &text = container->elements.at(kTextGuid.toLatin1());
        EXPECT_EQ(text.format, "RTF ");
        // The RTF keeps only a reference to its picture. The picture is an element of its own,
        // marked as embedded, while the picture checked after it belongs to no text and is not
        // marked.
        EXPECT_TRUE(text.data.contains("{\\*\\lumrref " + kTextPictureGuid.toLatin1()));
        EXPECT_TRUE(container->elements.at(kTextPictureGuid.toLatin1()).embedded);
        EXPECT_FALSE(container->elements.at(QByteArray("D0000007-0000-4000-8000-000000000007")).embedded);
        const independent::Element &drawing = container->elements.at("D0000008-0000-4000-8000-000000000008");
        EXPECT_EQ(drawing.format, "DRAW");
        EXPECT_TRUE(drawing.data.contains("<drawing version=\"1\" id=\"D0000008-0000-4000-8000-000000000008\">"));

        // The protected text is enciphered again with the section's password.
        const independent::Element &secret = container->elements.at(kSecretTextGuid.toLatin1());
        EXPECT_EQ(secret.entryType, "CRYP");
        // Deciphering with the hash must give the RTF exactly, which shows that the password still
        // opens the section after the conversion.
        EXPECT_EQ(DecipherWithHash(QString::fromLatin1(secret.data), SecretHash()),
                  QStringLiteral("{\\rtf1\\ansi\\f0 Secret words\\par}"));

        // The file note's outside file stays where it is; the audio in the
        // notebook is copied into the recordings folder once.
        EXPECT_TRUE(Text(*container, QStringLiteral("D0000009-0000-4000-8000-000000000009"))
                        .contains(QStringLiteral("path=\"~/Outside/report.txt\"")));
        const QString audio = Text(*container, QStringLiteral("D000000D-0000-4000-8000-00000000000D"));
        EXPECT_TRUE(audio.contains(QStringLiteral("Recordings/Audio ")));
        // Exactly one file, which holds for the second pass only because the folder is emptied at
        // the end of the first.
        EXPECT_EQ(QDir(recordings).entryList(QDir::Files).size(), 1);

        // For the version-1 layout the recording keeps its outside path, and the table note has
        // become a text note whose RTF holds the table.
        if (version1) {
            EXPECT_TRUE(Text(*container, QStringLiteral("D000000E-0000-4000-8000-00000000000E"))
                            .contains(QStringLiteral("path=\"~/Music/talk.wav\"")));
            const QString table = Text(*container, kTableNoteGuid);
            EXPECT_TRUE(table.contains(QStringLiteral("<type>text</type>")));
            const QByteArray tableRtf = container->elements.at(kTableGuid.toLatin1()).data;
            for (const char *expected : {"\\trowd", "Item", "Apples", "Pears", "\\lumrcheck1", "\\lumrcheck0"})
                EXPECT_TRUE(tableRtf.contains(expected)) << expected;
            // The picture in a cell follows the same rule as one in a text: the RTF refers to it
            // by GUID and its bytes are an element of their own.
            EXPECT_TRUE(tableRtf.contains(kCellPictureGuid.toLatin1()));
            EXPECT_EQ(container->elements.at(kCellPictureGuid.toLatin1()).entryType, "DATA");
        }
        // Both passes expect Old.HFquilo3 and a single recording, so nothing of this pass may
        // remain. The recordings folder itself is made again because the host still points to it.
        QFile::remove(path);
        QDir(recordings).removeRecursively();
        QDir().mkpath(recordings);
    }
}

// Opened through the manager, the old notebook converts once: its notebook
// has the sections, pages and notes, the protected section asks for the same
// password, and opening the old file again opens the converted one.
TEST_F(ConversionTest, OpeningAnOldNotebookConvertsItOnce)
{
    for (const bool version1 : {false, true}) {
        SCOPED_TRACE(version1 ? "version 1" : "version 2");
        const QString old = version1 ? writeVersion1() : writeCompound(CompoundFile());
        // The caller passes the old path, but the notebook that opens is the new container, as its
        // path shows.
        std::shared_ptr<NBNotebook> notebook = manager.openNotebook(old, kNotebookTypeUser, true);
        ASSERT_TRUE(notebook);
        EXPECT_EQ(notebook->notebookPath(), notebookFolder + QStringLiteral("/Old.HFquilo3"));
        EXPECT_EQ(notebook->guid(), kNotebookGuid);
        ASSERT_EQ(notebook->children().size(), 2u);
        auto &plans = dynamic_cast<NBSection &>(*notebook->children()[0]);
        auto &secret = dynamic_cast<NBSection &>(*notebook->children()[1]);
        EXPECT_EQ(plans.name(), QStringLiteral("Plans"));
        ASSERT_EQ(plans.children().size(), 2u);
        EXPECT_EQ(plans.children()[0]->children().size(), 6u);
        // The fifth child is what version 1 has in addition, in line with its 12 notes against 11.
        EXPECT_EQ(plans.children()[1]->children().size(), version1 ? 5u : 4u);
        // The section keeps the hash of its password, the same one that enciphers its text in the
        // container.
        EXPECT_EQ(secret.password(), SecretHash());
        // The texts are read from their RTF when they first load.
        const auto plainText = [&](const QString &guid) {
            // Yields an empty string when the GUID is missing or belongs to another kind of note,
            // so the checks fail instead of reading through a null pointer.
            auto *note = dynamic_cast<NBTextNote *>(notebook->elementForGuid(guid, 0).get());
            return note ? note->plainTextString() : QString();
        };
        EXPECT_TRUE(plainText(QStringLiteral("A0000001-0000-4000-8000-000000000001"))
                        .startsWith(QStringLiteral("Plans with bold text")));
        if (version1) {
            const QString table = plainText(kTableNoteGuid);
            for (const char *cell : {"Item", "Picture", "Done", "Apples", "Pears"})
                EXPECT_TRUE(table.contains(QLatin1String(cell))) << cell << " in " << qPrintable(table);
            // The cells keep their own formatting, the table its colours.
            auto *note = dynamic_cast<NBTextNote *>(notebook->elementForGuid(kTableNoteGuid, 0).get());
            LumaretDoc *document = note && note->document() ? note->document()->lumaretDoc() : nullptr;
            ASSERT_TRUE(document);
            // The cell's text serves to find the place in the document: the same cp then answers
            // for the characters and for the table around them.
            const int32_t apples = CpOfText(document, u"Apples");
            ASSERT_GE(apples, 0);
            DocRange run;
            PropertyRecord characters{};
            FetchCharProps(document, apples, &run, &characters);
            EXPECT_TRUE(characters.props.charProps.bold);
            EXPECT_EQ(characters.props.charProps.textKolor, Kolor(200, 0, 0, 100));
            // Pears is the counterpart to Apples: were bold applied to the whole table and not
            // cell by cell, this check would fail.
            FetchCharProps(document, CpOfText(document, u"Pears"), &run, &characters);
            EXPECT_FALSE(characters.props.charProps.bold);
            KnotInfo tableKnot;
            TableProperties properties{};
            // Any cp inside the table finds it, so the one of Apples will do.
            FetchTable(document, apples, &tableKnot, nullptr, &properties);
            EXPECT_EQ(properties.border.backgroundKolor, Kolor(255, 240, 200, 100));
            EXPECT_EQ(properties.border.lineKolor, Kolor(0, 0, 255, 100));
            EXPECT_EQ(properties.border.borderKind, kBorderRow1BoxBetween);
            // Shares of the note's width, as the old table's widths were of its own.
            EXPECT_TRUE(properties.autoFit);
            EXPECT_EQ(properties.columnWidths[0], 50 * 12'700);
        }
        // Closing writes the converted notebook whole, every note's data with it.
        manager.closeNotebook(notebook.get(), false);
        // Gives up the test's own reference, so the first notebook is not kept alive here when the
        // old path is opened again.
        notebook.reset();
        // The streamed text is evaluated only when the check fails, and then the list has a first
        // alert to show.
        EXPECT_TRUE(alerts.alerts.empty()) << qPrintable(alerts.alerts.front().moreInfo);

        notebook = manager.openNotebook(old, kNotebookTypeUser, true);
        ASSERT_TRUE(notebook);
        EXPECT_EQ(notebook->notebookPath(), notebookFolder + QStringLiteral("/Old.HFquilo3"));
        // One container after two openings: the second found the converted file and did not write
        // another beside it.
        EXPECT_EQ(containers(), QStringList{QStringLiteral("Old.HFquilo3")});
        manager.closeNotebook(notebook.get(), false);
        // If this file stayed, the version-1 pass would open the result of version 2 instead of
        // converting its own folder.
        QFile::remove(notebookFolder + QStringLiteral("/Old.HFquilo3"));
    }
}

// The outside files an old notebook names may be gone: its notes convert
// without their data, a version-1 recording still refers to its path, and
// the notebook is written whole without a warning.
TEST_F(ConversionTest, NotesWhoseOutsideFilesAreGoneConvertWithoutThem)
{
    // Removed before either layout is converted; the loop only writes the notebooks and never puts
    // these files back.
    for (const auto &[path, bytes] : OutsideFiles())
        ASSERT_TRUE(QFile::remove(QDir(HomeFolderPath()).filePath(path)));
    const QString web = QStringLiteral("A0000009-0000-4000-8000-000000000009");
    const QString video = QStringLiteral("A000000B-0000-4000-8000-00000000000B");
    for (const bool version1 : {false, true}) {
        SCOPED_TRACE(version1 ? "version 1" : "version 2");
        const QString old = version1 ? writeVersion1() : writeCompound(CompoundFile());
        QString path = old;
        Q3ConversionFailure failure;
        ASSERT_TRUE(ConvertOldNotebook(path, notebookFolder, failure)) << qPrintable(failure.message);
        const std::optional<independent::Container> container = ReadContainer(path);
        ASSERT_TRUE(container);
        // The web note stays a web note but names no data, since its file could not be read.
        EXPECT_FALSE(Text(*container, web).contains(QStringLiteral("<data ")));
        EXPECT_TRUE(Text(*container, web).contains(QStringLiteral("<type>web</type>")));
        // Version 2 kept its recordings inside: an outside path is not followed.
        EXPECT_EQ(Text(*container, video).contains(QStringLiteral("<data id=\"D000000E")), version1);
        EXPECT_EQ(Text(*container, QStringLiteral("D000000E-0000-4000-8000-00000000000E"))
                      .contains(QStringLiteral("path=\"~/Music/talk.wav\"")),
                  version1);

        // The path now names the new container, so this opening converts nothing and shows only
        // whether the manager accepts notes without data.
        std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, true);
        ASSERT_TRUE(notebook);
        EXPECT_TRUE(notebook->elementForGuid(web, 0));
        manager.closeNotebook(notebook.get(), false);
        EXPECT_TRUE(alerts.alerts.empty()) << qPrintable(alerts.alerts.front().moreInfo);
        // Alerts collect over the whole test; clearing them keeps one pass from failing the next.
        alerts.alerts.clear();
        QFile::remove(path);
    }
}

// Damaged old notebooks are refused with their message, and no new file is
// left behind.
TEST_F(ConversionTest, RefusedOldNotebooksLeaveNoNewFile)
{
    const QString unreadable = QStringLiteral("The old notebook could not be read.");
    // The smallest notebook these rows start from: a root named by the notebook's GUID with a
    // table of contents in it. A fresh one is built on each call, so a row can damage its bytes
    // without touching another row's.
    const auto layout = [] { return compound::Build(compound::Item{kNotebookGuid.toUtf8(), std::nullopt,
                                                                    {{"toc.plist", Toc()}}}); };
    // Each row makes its bytes when its turn comes and names the message expected. The contact
    // flag is false only for the undecodable password, where the message itself tells the user
    // what to do.
    struct Case {
        const char *what;
        std::function<QByteArray()> bytes;
        QString message;
        bool contact;
    };
    const Case cases[] = {
        {"300 bytes", [&] { return layout().bytes.left(300); }, unreadable, true},
        {"4 nodes", [&] {
             compound::Layout file = layout();
             compound::Put(file.bytes, 12, 4, 4);
             return file.bytes;
         }, unreadable, true},
        {"name index at the limit", [&] {
             compound::Layout file = layout();
             // Indexes count from 0, so one equal to the count is the first that is not valid. The
             // child index below is set to nodeCount for the same reason.
             file.setNodeField(1, 36, 4, 4);
             return file.bytes;
         }, unreadable, true},
        {"child index at the limit", [&] {
             compound::Layout file = layout();
             file.setNodeField(0, 8, file.nodeCount, 8);
             return file.bytes;
         }, unreadable, true},
        {"a node that is its own sibling", [&] {
             compound::Layout file = layout();
             // Node 1 names itself as its next sibling. A reader that simply followed siblings
             // would never come to an end here.
             file.setNodeField(1, 32, 1, 4);
             return file.bytes;
         }, unreadable, true},
        {"a folder that is its own child", [&] {
             compound::Layout file = compound::Build(
                 compound::Item{kNotebookGuid.toUtf8(), std::nullopt, {{"Sub", std::nullopt, {{"toc.plist", Toc()}}}}});
             // The same field as in the row before, but in node 2 and pointing back to node 1.
             // Walking the folder's children then leads to the folder again, so checking a node
             // against itself is not enough to notice the loop.
             file.setNodeField(2, 32, 1, 4);
             return file.bytes;
         }, unreadable, true},
        {"no table of contents", [&] {
             return compound::Build(compound::Item{kNotebookGuid.toUtf8(), std::nullopt, {{"A.pdf", "pdf"}}}).bytes;
         }, QStringLiteral("The notebook is incomplete: the table of contents is missing."), true},
        {"no id in the table of contents", [&] {
             return compound::Build(compound::Item{
                                        kNotebookGuid.toUtf8(), std::nullopt,
                                        {{"toc.plist", *NewPropertyListData(QVariantMap{{QStringLiteral("name"), 1}})}}})
                 .bytes;
         }, QStringLiteral("The notebook identity could not be determined."), true},
        {"an undecodable section password", [&] {
             // The table of contents is in order here; it is the section file beside it that
             // brings the refusal.
             return compound::Build(compound::Item{kNotebookGuid.toUtf8(), std::nullopt,
                                                   {{"toc.plist", Toc()},
                                                    {"S.zidir_section",
                                                     Section(kSecretSection, QStringLiteral("S"),
                                                             QStringLiteral("<password>!!</password>"), QString())
                                                         .toUtf8()}}})
                 .bytes;
         }, QStringLiteral("The notebook contains one or more password-protected sections and I couldn't decode "
                           "them. You must unprotect all sections with an earlier version (or tell Quilo to "
                           "remember the password) before the notebook can be imported."), false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        const QByteArray bytes = row.bytes();
        QString path = writeCompound(bytes);
        Q3ConversionFailure failure;
        EXPECT_FALSE(ConvertOldNotebook(path, notebookFolder, failure));
        EXPECT_EQ(failure.message, row.message);
        EXPECT_EQ(failure.contact, row.contact);
        EXPECT_TRUE(containers().isEmpty());
        // Checks two things at once: a refusal leaves the path argument at the old notebook, and
        // the old file keeps its bytes.
        EXPECT_EQ(ReadTestFile(path), bytes);
    }
}

// Opening a damaged old notebook alerts why and opens nothing.
TEST_F(ConversionTest, OpeningADamagedOldNotebookAlertsAndOpensNothing)
{
    const QString old = writeCompound(CompoundFile().left(300));
    EXPECT_FALSE(manager.openNotebook(old, kNotebookTypeUser, true));
    // Stops the test unless there is exactly one alert, since the lines below index the first.
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't convert old notebook."));
    // The alert puts the converter's own message after a blank line, below the sentence that names
    // the file.
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("I couldn't open the file \"Old.HFquilo2\" because it can't be converted to the new file "
                             "format. Please contact Harrowfen for help.\n\nThe old notebook could not be read."));
    EXPECT_TRUE(manager.notebooks().empty());
    EXPECT_TRUE(containers().isEmpty());
}

// Converting a large old notebook shows what happens, from 25,000,000 bytes
// on (a version-1 folder counts its files).
TEST_F(ConversionTest, LargeOldNotebooksShowTheirConversion)
{
    // Stands in for the program's shell and notes the title and item of each progress shown,
    // joined by a bar, so one string list holds all that the user would see.
    struct ProgressShell : NBNotebookManagerShell {
        void startProgress(const QString &title, const QString &item) override { shown.append(title + u'|' + item); }
        QStringList shown;
    } shell;
    manager.setShell(&shell);
    struct Case {
        const char *what;
        qint64 bytes;
        bool folder;
        bool shown;
    };
    // The limit itself counts as large: 24,999,999 bytes show nothing and 25,000,000 do.
    const Case cases[] = {
        {"a file just below", 24'999'999, false, false},
        {"a file of the size", 25'000'000, false, true},
        {"a folder of the size", 25'000'000, true, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        shell.shown.clear();
        const QString path = notebookFolder + (row.folder ? QStringLiteral("/Big.HFquilo") : QStringLiteral("/Big.HFquilo2"));
        // The folder's bytes lie one level down in Media, so the size has to be gathered from
        // subfolders too.
        const QString file = row.folder ? path + QStringLiteral("/Media/big.dat") : path;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile sparse(file);
        // Resizing gives the file its size without writing that many bytes. What it holds is no
        // notebook, so the opening below fails, but progress is shown before the content is
        // refused.
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(row.bytes));
        sparse.close();
        EXPECT_FALSE(manager.openNotebook(path, kNotebookTypeUser, false));
        EXPECT_EQ(shell.shown, row.shown ? QStringList{QStringLiteral("Open|Converting Big\u2026")} : QStringList());
        EXPECT_TRUE(containers().isEmpty());
        QFile::remove(file);
    }
    // The shell is a local of this test while the manager belongs to the fixture, so the pointer
    // is withdrawn before the shell goes away.
    manager.setShell(nullptr);
}

// The GUID of a version-2 file is read from its header and first string;
// every header the format does not allow gives none.
TEST_F(ConversionTest, GuidForV2FileRefusesEachBadHeader)
{
    compound::Layout good = compound::Build(compound::Item{kNotebookGuid.toUtf8(), std::nullopt, {{"toc.plist", Toc()}}});
    // Sets the byte that is read back as the master flag, so the check below sees true come from
    // the file and not from the initial false.
    good.bytes[6] = 1;
    struct Case {
        const char *what;
        int offset;
        uint64_t value;
        int width;
    };
    // Each row overwrites one header field of a good file, given by offset, value and width in
    // bytes. The string table row starts exactly at the file's size; the node table row starts 8
    // bytes before it, inside the file but with too little room left.
    const Case cases[] = {
        {"magic", 0, 0x48462a33, 4},      {"version 4", 4, 4, 2},     {"3 strings", 8, 3, 4},
        {"4 nodes", 12, 4, 4},           {"string table at the end", 16, uint64_t(good.bytes.size()), 8},
        {"node table past the end", 24, uint64_t(good.bytes.size()) - 8, 8},
    };
    bool master = false;
    const QString path = writeCompound(good.bytes);
    EXPECT_EQ(GuidForV2File(path, &master), kNotebookGuid);
    EXPECT_TRUE(master);
    EXPECT_EQ(NotebookGuidFromPath(path), kNotebookGuid);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        // Starts from the good bytes again, so one field alone is responsible for the refusal.
        QByteArray bytes = good.bytes;
        compound::Put(bytes, row.offset, row.value, row.width);
        EXPECT_EQ(GuidForV2File(writeCompound(bytes), nullptr), std::nullopt);
    }
    // The header fields changed above all lie in the first 32 bytes and are whole here, so it is
    // the missing rest that must be noticed.
    EXPECT_EQ(GuidForV2File(writeCompound(good.bytes.left(327)), nullptr), std::nullopt);
}

// The version-2 scratchpad of an earlier version becomes the scratchpad; the
// old file stays as it was.
TEST_F(ConversionTest, TheVersion2ScratchpadIsConverted)
{
    const QByteArray bytes = CompoundFile();
    const QString old = writeCompound(bytes, QStringLiteral("Scratchpad"));
    const std::shared_ptr<NBNotebook> scratchpad = manager.openScratchpad();
    ASSERT_TRUE(scratchpad);
    // The new name differs from the old one by more than its extension: Scratchpad becomes
    // Scratchpad3.
    EXPECT_EQ(scratchpad->notebookPath(), notebookFolder + QStringLiteral("/Scratchpad3.HFquilo3"));
    EXPECT_EQ(scratchpad->children().size(), 2u);
    EXPECT_EQ(ReadTestFile(old), bytes);
}

// Real old notebooks, when some were provided, convert and open.
TEST_F(ConversionTest, RealOldNotebooksConvert)
{
    const QString folder = QStringLiteral(QUILO_FIXTURES_DIR "/../../../shared/testdata");
    QStringList found;
    // Asks for folders as well as files because version-1 notebooks are folders.
    QDirIterator walk(folder, {QStringLiteral("*.HFquilo2"), QStringLiteral("*.HFquilo")},
                      QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext())
        found.append(walk.next());
    // Such notebooks are optional, so their absence skips the test and does not fail it.
    if (found.isEmpty())
        GTEST_SKIP() << "no old notebooks in " << qPrintable(QDir::cleanPath(folder));
    for (const QString &source : found) {
        SCOPED_TRACE(qPrintable(source));
        QString path = source;
        Q3ConversionFailure failure;
        // The new container goes to the test's notebook folder, not beside the source.
        ASSERT_TRUE(ConvertOldNotebook(path, notebookFolder, failure)) << qPrintable(failure.message);
        const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, true);
        ASSERT_TRUE(notebook);
        EXPECT_FALSE(notebook->children().empty());
        manager.closeNotebook(notebook.get(), false);
    }
}

// The committed fixtures are the builder's: the Xvfb check and the fuzz
// target's seeds use them. QUILO_WRITE_OLD_NOTEBOOKS=1 writes them anew.
TEST_F(ConversionTest, TheCommittedOldNotebooksAreTheBuildersOwn)
{
    const QString fixtures = QStringLiteral(QUILO_FIXTURES_DIR "/oldnotebooks");
    // An unset variable or one that is no number reads as 0, so an ordinary run leaves the
    // fixtures alone.
    if (qEnvironmentVariableIntValue("QUILO_WRITE_OLD_NOTEBOOKS") == 1) {
        // Clears the folder first, so files the builder no longer writes do not stay among the
        // fixtures.
        QDir(fixtures).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(fixtures));
        ASSERT_TRUE(WriteTestFile(fixtures + QStringLiteral("/Old.HFquilo2"), CompoundFile()));
        ASSERT_TRUE(WriteVersion1Folder(fixtures + QStringLiteral("/Old.HFquilo")));
    }
    // Pictures are encoded by the installed image libraries: compared as
    // the converter reads them, not byte for byte.
    QString path = fixtures + QStringLiteral("/Old.HFquilo2");
    Q3ConversionFailure failure;
    ASSERT_TRUE(ConvertOldNotebook(path, notebookFolder, failure)) << qPrintable(failure.message);
    const std::optional<independent::Container> container = ReadContainer(path);
    ASSERT_TRUE(container);
    // The same count that the first test expects of a freshly built version-2 file.
    EXPECT_EQ(Count(*container, "NOTE"), 11);
    EXPECT_EQ(GuidForV2File(fixtures + QStringLiteral("/Old.HFquilo2")), kNotebookGuid);
    EXPECT_EQ(NotebookGuidFromPath(fixtures + QStringLiteral("/Old.HFquilo")), kNotebookGuid);
}

} // namespace
