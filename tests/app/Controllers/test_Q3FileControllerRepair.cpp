#include "ControllerFixture.h"
#include "IndependentQ3Reader.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <functional>
#include <map>

namespace Q3FileControllerRepairTests {

namespace {

using fixture::Container;
using fixture::Element;

const QByteArray kPadGuid = "0A1B2C3D-0000-4000-8000-0000000000FF";
const QByteArray kLaterGuid = "0A1B2C3D-0000-4000-8000-0000000000EE";
const QByteArray kSectionGuid = "0A1B2C3D-0000-4000-8000-00000000000B";
const QByteArray kPageGuid = "0A1B2C3D-0000-4000-8000-00000000000C";
const QByteArray kNoteGuid = "0A1B2C3D-0000-4000-8000-00000000000D";
const QByteArray kUnknownDataGuid = "0A1B2C3D-0000-4000-8000-00000000000F";
const QByteArray kPreviewGuid = "0A1B2C3D-0000-4000-8000-000000000011";
const int kPageEntry = 2;
const int kFreeEntry = 6;

// The notebook's blocks with a padding block before the directory, so that
// the directory begins at the offset.
Container BuildWithDirectoryAt(uint64_t directoryOffset)
{
    std::vector<Element> elements = fixture::NotebookElements();
    const uint64_t unpadded = fixture::Build(elements).directoryOffset;
    elements.push_back({"DATA", "PDF ", kPadGuid, QByteArray(qsizetype(directoryOffset - unpadded - 64), 'p')});
    Container container = fixture::Build(elements);
    EXPECT_EQ(container.directoryOffset, directoryOffset);
    return container;
}

// The file as a crash leaves it: bytes written after the last commit, and a
// prefix that claims a logical size the file never reached.
QByteArray Truncated(QByteArray bytes, uint64_t claimedLogicalSize)
{
    fixture::PutInteger(bytes, 8, claimedLogicalSize, 8);
    return bytes;
}

// GUID -> data of the fixture's elements (free blocks left out).
using Contents = std::map<QByteArray, QByteArray>;

Contents ContentsOf(const std::vector<Element> &elements)
{
    Contents contents;
    for (const Element &element : elements)
        if (QByteArray(element.type) != "FREE")
            contents[element.guid] = element.data;
    return contents;
}

const QString kCorrected = QStringLiteral(
    "The notebook \"Tom.HFquilo3\" had a problem which I attempted to correct. This is usually caused by an operating "
    "system crash.\n\nYou may have lost a small of amount of data, so please check the notebook contents.");

class Q3FileControllerRepairTest : public ControllerTestBase
{
protected:
    QString repairedPath() const { return m_folder.filePath(QStringLiteral("Tom (repaired).HFquilo3")); }

    // Opens the damaged bytes and checks what every repair promises: the
    // damaged file is left as it was, the notebook goes on in a copy beside
    // it that reads as a whole container of exactly the expected elements,
    // and one alert says where each is.
    std::shared_ptr<Q3FileController> openRepaired(const QByteArray &damaged, const Contents &expected,
                                                   const QString &lost = QString())
    {
        m_alerts.alerts.clear();
        m_maker.notebooks.clear();
        QFile::remove(repairedPath());
        const std::shared_ptr<Q3FileController> controller = open(damaged);
        EXPECT_TRUE(controller) << m_log.records().join(QLatin1Char('\n')).toStdString();
        if (!controller)
            return nullptr;
        EXPECT_EQ(ReadTestFile(m_path), damaged);
        EXPECT_EQ(controller->notebookPath(), repairedPath());
        EXPECT_EQ(m_maker.notebooks.at(0)->path, repairedPath());
        EXPECT_EQ(m_maker.notebooks.at(0)->name, QStringLiteral("Tom (repaired)"));
        Contents recovered;
        for (auto entry = controller->directory().cbegin(); entry != controller->directory().cend(); ++entry)
            recovered[entry.key().toLatin1()] = controller->copyData(entry.key()).value_or("<unreadable>");
        EXPECT_EQ(recovered, expected);

        const std::optional<QByteArray> copy = ReadTestFile(repairedPath());
        QString problem;
        const std::optional<independent::Container> file = copy ? independent::Read(*copy, &problem) : std::nullopt;
        EXPECT_TRUE(file) << problem.toStdString();
        if (file) {
            Contents stored;
            for (const auto &[guid, element] : file->elements)
                stored[guid] = element.data;
            EXPECT_EQ(stored, expected);
        }
        EXPECT_EQ(m_alerts.alerts.size(), 1u);
        if (!m_alerts.alerts.empty()) {
            EXPECT_EQ(m_alerts.alerts[0].message, QStringLiteral("File problem corrected."));
            EXPECT_EQ(m_alerts.alerts[0].moreInfo,
                      kCorrected +
                          QStringLiteral("\n\nThe corrected notebook is \"Tom (repaired).HFquilo3\". The damaged "
                                         "notebook is kept unchanged at \"%1\".")
                              .arg(m_path) +
                          lost);
        }
        return controller;
    }

    // Whether the free block of the fixture's directory is still known: it
    // is only when that directory was the one used.
    static bool knowsFreeBlock(const Q3FileController &controller, uint64_t location)
    {
        return std::any_of(controller.freeSpace().cbegin(), controller.freeSpace().cend(),
                           [&](const Q3ElementLocator &block) { return block.location == location; });
    }
};

} // namespace

// What a cut or a damaged directory leaves is recovered: the newest whole
// directory, every intact element written after it (the latest copy of
// each), and for a damaged entry the live copy of its element.
TEST_F(Q3FileControllerRepairTest, TruncationsAndDamagedDirectoriesRecoverEveryIntactElement)
{
    const Container base = fixture::Build(fixture::NotebookElements());
    const Contents all = ContentsOf(fixture::NotebookElements());
    // A later session: the page rewritten and a note added, then committed.
    const std::vector<Element> session = {{"PAGE", "XML ", kPageGuid, "<page><title>Tuesday</title></page>"},
                                          {"NOTE", "XML ", kLaterGuid, "<note><type>text</type>later</note>"}};
    const Container later = fixture::AppendCommit(base.bytes, session);
    Contents afterSession = all;
    afterSession[kPageGuid] = session[0].data;
    afterSession[kLaterGuid] = session[1].data;
    Contents withoutPage = all;
    withoutPage.erase(kPageGuid);
    // Without any directory, data of an unknown format cannot be told from
    // its extension bytes: it is the one kind of element a scan leaves.
    Contents withoutUnknownData = all;
    withoutUnknownData.erase(kUnknownDataGuid);

    struct Case {
        const char *name;
        std::function<QByteArray()> damage;
        Contents expected;
        QString lost;
    };
    const QString oneLost = QStringLiteral("\n\nOne damaged element could not be recovered.");
    const Case cases[] = {
        {"cut after the last element, before its directory",
         [&] { return Truncated(later.bytes.left(qsizetype(later.directoryOffset)), later.logicalSize); },
         afterSession},
        {"cut inside the last element", [&] {
             return Truncated(later.bytes.left(qsizetype(later.locations[1]) + 70), later.logicalSize);
         },
         [&] {
             Contents expected = all;
             expected[kPageGuid] = session[0].data;
             return expected;
         }()},
        {"cut inside the first directory", [&] {
             return Truncated(base.bytes.left(qsizetype(base.directoryOffset) + 70), 1 << 20);
         },
         withoutUnknownData},
        {"a directory of length 100",
         [&] {
             QByteArray bytes = base.bytes;
             fixture::PutInteger(bytes, qsizetype(base.directoryOffset) + 12, 100, 8);
             return bytes;
         },
         withoutUnknownData},
        {"a directory offset past the logical size",
         [&] {
             QByteArray bytes = base.bytes;
             fixture::PutInteger(bytes, 16, base.logicalSize - 200, 8);
             return bytes;
         },
         all},
        {"the page's entry one byte off",
         [&] {
             Container copy = base;
             copy.setEntryInteger(kPageEntry, 4, base.locations[kPageEntry] + 1, 8);
             return copy.bytes;
         },
         all},
        {"the page's entry one byte too long",
         [&] {
             Container copy = base;
             copy.setEntryInteger(kPageEntry, 12, uint64_t(all.at(kPageGuid).size()) + 1, 8);
             return copy.bytes;
         },
         all},
        {"the page's entry past the logical size",
         [&] {
             Container copy = base;
             copy.setEntryInteger(kPageEntry, 4, base.logicalSize - 10, 8);
             return copy.bytes;
         },
         all},
        {"the page's entry on the note's block, no other copy of the page",
         [&] {
             Container copy = base;
             copy.setEntryInteger(kPageEntry, 4, base.locations[3], 8);
             copy.bytes.replace(qsizetype(base.locations[kPageEntry]), 4, "XXXX");
             return copy.bytes;
         },
         withoutPage, oneLost},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        openRepaired(test.damage(), test.expected, test.lost);
    }
}

// The first session of a new notebook, cut off before its directory, keeps
// what was typed there; it does not open as the empty notebook it was made.
TEST_F(Q3FileControllerRepairTest, TheRepairedCopyOpensAgainWithoutRepair)
{
    const Container base = fixture::Build(fixture::NotebookElements());
    const Container later =
        fixture::AppendCommit(base.bytes, {{"NOTE", "XML ", kLaterGuid, "<note><type>text</type>typed</note>"}});
    Contents expected = ContentsOf(fixture::NotebookElements());
    expected[kLaterGuid] = "<note><type>text</type>typed</note>";
    ASSERT_TRUE(openRepaired(Truncated(later.bytes.left(qsizetype(later.directoryOffset)), later.logicalSize),
                             expected));
    m_maker.notebooks.clear();
    m_alerts.alerts.clear();
    int32_t type = kNotebookTypeNone;
    QString guid;
    const auto reopened = Q3FileController::controllerWithOldFile(repairedPath(), nullptr, guid, type, true);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->notebookPath(), repairedPath());
    EXPECT_EQ(reopened->copyData(QString::fromLatin1(kLaterGuid)), expected[kLaterGuid]);
    EXPECT_TRUE(m_alerts.alerts.empty());
}

TEST_F(Q3FileControllerRepairTest, ATruncatedFileOpensFromItsLastDirectory)
{
    // Logical size 10,000, file 9,000, the directory ending at 8,800.
    const uint64_t directoryOffset = 8800 - 64 - 9 * 64;
    const Container container = BuildWithDirectoryAt(directoryOffset);
    ASSERT_EQ(container.logicalSize, 8800u);
    const QByteArray bytes = Truncated(container.bytes + QByteArray(200, 'w'), 10000);
    ASSERT_EQ(bytes.size(), 9000);
    Contents expected = ContentsOf(fixture::NotebookElements());
    expected[kPadGuid] = QByteArray(qsizetype(directoryOffset - container.locations.back() - 64), 'p');
    const auto controller = openRepaired(bytes, expected);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(m_log.records().contains(
        QStringLiteral("Logical size from file prefix larger than file size, attempting to fix -- ") + m_path));
    EXPECT_TRUE(knowsFreeBlock(*controller, container.locations[kFreeEntry]));
}

TEST_F(Q3FileControllerRepairTest, TheRepairAlertWaitsForTheNextTurnOfTheEventLoop)
{
    int argc = 1;
    char name[] = "quilo_model_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    const Container container = fixture::Build(fixture::NotebookElements());
    const auto controller = open(Truncated(container.bytes + QByteArray(300, 'w'), 1 << 20));
    ASSERT_TRUE(controller);
    EXPECT_TRUE(m_alerts.alerts.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(m_alerts.alerts.size(), 1u);
    EXPECT_EQ(m_alerts.alerts[0].message, QStringLiteral("File problem corrected."));
}

// Of two directories that fit, the newer commit is used; of equal commit
// times, the later in the file. Directories written in turn into two slots
// leave the newer one before the older one in the file. The directory used
// shows in the free blocks: only the second lists one.
TEST_F(Q3FileControllerRepairTest, OfTwoDirectoriesThatFitTheNewerIsUsed)
{
    struct Case {
        const char *name;
        uint32_t firstTime;
        uint32_t secondTime;
        bool secondUsed;
    };
    for (const Case &test : {Case{"the later commit later in the file", 1700000000, 1700000001, true},
                             Case{"equal commit times", 1700000000, 1700000000, true},
                             Case{"the later commit earlier in the file", 1700000009, 1700000001, false}}) {
        SCOPED_TRACE(test.name);
        std::vector<Element> first = fixture::NotebookElements();
        first.erase(first.begin() + kFreeEntry);
        const Container older =
            fixture::AppendCommit(fixture::FilePrefix(4, 0, 0, 0, fixture::kNotebookGuid), first,
                                  fixture::kNotebookGuid, test.firstTime);
        std::vector<Element> later = first;
        later.push_back({"NOTE", "XML ", kLaterGuid, "<note/>"});
        later.push_back({"FREE", "", kPadGuid, QByteArray(400, '\0')});
        // The second commit rewrites every block after the first directory.
        const Container newer = fixture::AppendCommit(older.bytes, later, fixture::kNotebookGuid, test.secondTime);
        const auto controller =
            openRepaired(Truncated(newer.bytes + QByteArray(300, 'w'), 1 << 20), ContentsOf(later));
        ASSERT_TRUE(controller);
        EXPECT_EQ(knowsFreeBlock(*controller, newer.locations.back()), test.secondUsed);
    }
}

TEST_F(Q3FileControllerRepairTest, ADirectoryTagAcrossAChunkBoundaryIsFound)
{
    // The scan reads 4,096-byte chunks from offset 64: the tag starts six
    // bytes before the first chunk's end.
    const uint64_t directoryOffset = 64 + 4096 - 6;
    const Container container = BuildWithDirectoryAt(directoryOffset);
    Contents expected = ContentsOf(fixture::NotebookElements());
    expected[kPadGuid] = QByteArray(qsizetype(directoryOffset - container.locations.back() - 64), 'p');
    const auto controller = openRepaired(Truncated(container.bytes + QByteArray(500, 'w'), 1 << 20), expected);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(knowsFreeBlock(*controller, container.locations[kFreeEntry]));
}

TEST_F(Q3FileControllerRepairTest, DirectoryTagsInsideLaterDataDoNotFoolTheRepair)
{
    const Container container = fixture::Build(fixture::NotebookElements());
    const uint64_t sectionAt = container.locations[1];
    struct Decoy {
        const char *name;
        QByteArray bytes;
    };
    // The committed directory with one field of one entry changed: every entry
    // still names a real block and its GUID.
    const auto changedDirectory = [&](int index, int fieldOffset, uint64_t value, int width) {
        Container copy = container;
        copy.setEntryInteger(index, fieldOffset, value, width);
        return copy.bytes.mid(qsizetype(copy.directoryOffset));
    };
    const Decoy decoys[] = {
        {"a directory whose section entry is one byte longer than the section", changedDirectory(1, 12, 37, 8)},
        {"a directory whose page entry is shorter than the page", changedDirectory(2, 12, 3, 8)},
        {"a directory with extension bytes for an XML element", changedDirectory(3, 20, 2, 2)},
        {"a directory whose element keeps more slack than a block can", changedDirectory(4, 22, 364, 2)},
        {"an empty directory", fixture::ElementPrefix("DIRE", "DIRE", 0, 0, fixture::kNotebookGuid)},
        {"a directory whose notebook entry names another block",
         fixture::ElementPrefix("DIRE", "DIRE", 64, 0, fixture::kNotebookGuid) +
             fixture::Entry("NTBK", sectionAt, 10, 0, 0, 0, fixture::kNotebookGuid)},
        {"a directory whose notebook is another",
         fixture::ElementPrefix("DIRE", "DIRE", 64, 0, fixture::kNotebookGuid) +
             fixture::Entry("NTBK", sectionAt, 10, 0, 0, 0, "0A1B2C3D-0000-4000-8000-00000000000B")},
        {"a directory with an entry past its end",
         fixture::ElementPrefix("DIRE", "DIRE", 128, 0, fixture::kNotebookGuid) +
             fixture::Entry("NTBK", container.locations[0], 10, 0, 0, 0, fixture::kNotebookGuid) +
             fixture::Entry("PAGE", uint64_t(1) << 40, 10, 0, 0, 0, "0A1B2C3D-0000-4000-8000-00000000000C")},
        {"a directory longer than the file",
         fixture::ElementPrefix("DIRE", "DIRE", 64 * 1000, 0, fixture::kNotebookGuid)},
    };
    for (const Decoy &decoy : decoys) {
        SCOPED_TRACE(decoy.name);
        // A picture written after the commit that happens to hold the bytes.
        const QByteArray picture = QByteArray(100, 'x') + decoy.bytes + QByteArray(300, 'y');
        const Container crashed = fixture::AppendCommit(container.bytes, {{"DATA", "PNG ", kPadGuid, picture}});
        QByteArray bytes = crashed.bytes.left(qsizetype(crashed.directoryOffset));
        fixture::PutInteger(bytes, 8, container.logicalSize, 8);
        fixture::PutInteger(bytes, 16, container.directoryOffset, 8);
        Contents expected = ContentsOf(fixture::NotebookElements());
        expected[kPadGuid] = picture;
        const auto controller = openRepaired(Truncated(bytes, 1 << 20), expected);
        ASSERT_TRUE(controller);
        EXPECT_TRUE(knowsFreeBlock(*controller, container.locations[kFreeEntry]));
    }
}

TEST_F(Q3FileControllerRepairTest, WithoutTheNotebookRecordTheOpenFails)
{
    const Container container = fixture::Build(fixture::NotebookElements());
    QByteArray cut = Truncated(container.bytes.left(qsizetype(container.directoryOffset) + 70), 1 << 20);
    cut.replace(qsizetype(container.locations[0]), 4, "XXXX");
    EXPECT_FALSE(open(cut));
    EXPECT_TRUE(loggedFailure(QStringLiteral("Logical file size error 1")));
    ASSERT_EQ(m_alerts.alerts.size(), 1u);
    EXPECT_EQ(m_alerts.alerts[0].message, QStringLiteral("Can't open notebook."));
    EXPECT_EQ(ReadTestFile(m_path), cut);
    EXPECT_FALSE(QFileInfo::exists(repairedPath()));
    EXPECT_FALSE(open(Truncated(container.bytes.left(64), 1 << 20)));
    EXPECT_TRUE(loggedFailure(QStringLiteral("Logical file size error 1")));
}

// A free block over a live element is never handed out: new data would
// overwrite the element. Nothing is lost, so the file is used as it is.
TEST_F(Q3FileControllerRepairTest, AFreeEntryOverALivePictureIsNotReused)
{
    Container container = fixture::Build(fixture::NotebookElements());
    container.setEntryInteger(kFreeEntry, 4, container.locations[7], 8);
    const auto controller = open(container.bytes);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->notebookPath(), m_path);
    EXPECT_TRUE(controller->freeSpace().empty());
    EXPECT_TRUE(m_alerts.alerts.empty());
    EXPECT_EQ(controller->copyData(QString::fromLatin1(kPreviewGuid)), fixture::NotebookElements()[7].data);
}

} // namespace Q3FileControllerRepairTests
