#include "ControllerFixture.h"

#include <QCoreApplication>

namespace {

using fixture::Container;
using fixture::Element;

const QByteArray kPadGuid = "0A1B2C3D-0000-4000-8000-0000000000FF";
const QByteArray kLaterGuid = "0A1B2C3D-0000-4000-8000-0000000000EE";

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

class Q3FileControllerRepairTest : public ControllerTestBase
{
protected:
    void expectRepaired(const std::shared_ptr<Q3FileController> &controller, uint64_t directoryOffset)
    {
        ASSERT_TRUE(controller) << m_log.records().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(controller->directoryLocator().location, directoryOffset);
        EXPECT_TRUE(m_log.records().contains(
            QStringLiteral("Logical size from file prefix larger than file size, attempting to fix -- ") + m_path));
        ASSERT_EQ(m_alerts.alerts.size(), 1u);
        EXPECT_EQ(m_alerts.alerts[0].message, QStringLiteral("File problem corrected."));
        EXPECT_EQ(m_alerts.alerts[0].moreInfo,
                  QStringLiteral("The notebook \"Tom.HFquilo3\" had a problem which I attempted to correct. This is "
                                 "usually caused by an operating system crash.\n\nYou may have lost a small of amount "
                                 "of data, so please check the notebook contents."));
    }
};

} // namespace

TEST_F(Q3FileControllerRepairTest, ATruncatedFileOpensFromItsLastDirectory)
{
    // Logical size 10,000, file 9,000, the directory ending at 8,800.
    const uint64_t directoryOffset = 8800 - 64 - 9 * 64;
    Container container = BuildWithDirectoryAt(directoryOffset);
    ASSERT_EQ(container.logicalSize, 8800u);
    const QByteArray bytes = Truncated(container.bytes + QByteArray(200, 'w'), 10000);
    ASSERT_EQ(bytes.size(), 9000);
    const auto controller = open(bytes);
    ASSERT_NO_FATAL_FAILURE(expectRepaired(controller, directoryOffset));
    EXPECT_EQ(controller->logicalFileSize(), 9000u);
    EXPECT_EQ(controller->directory().size(), 8);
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
    expectRepaired(controller, container.directoryOffset);
}

// Of two directories that fit, the newer commit is used; of equal commit
// times, the later in the file. Directories written in turn into two slots
// leave the newer one before the older one in the file.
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
        m_alerts.alerts.clear();
        m_maker.notebooks.clear();
        const Container first = fixture::AppendCommit(fixture::FilePrefix(4, 0, 0, 0, fixture::kNotebookGuid),
                                                      fixture::NotebookElements(), fixture::kNotebookGuid,
                                                      test.firstTime);
        std::vector<Element> later = fixture::NotebookElements();
        later.push_back({"NOTE", "XML ", kLaterGuid, "<note/>"});
        // The second commit rewrites every block after the first directory.
        const Container second = fixture::AppendCommit(first.bytes, later, fixture::kNotebookGuid, test.secondTime);
        const auto controller = open(Truncated(second.bytes + QByteArray(300, 'w'), 1 << 20));
        ASSERT_NO_FATAL_FAILURE(
            expectRepaired(controller, test.secondUsed ? second.directoryOffset : first.directoryOffset));
        EXPECT_EQ(controller->locatorForGuid(QString::fromLatin1(kLaterGuid)) != nullptr, test.secondUsed);
    }
}

TEST_F(Q3FileControllerRepairTest, ADirectoryTagAcrossAChunkBoundaryIsFound)
{
    // The scan reads 4,096-byte chunks from offset 64: the tag starts six
    // bytes before the first chunk's end.
    const uint64_t directoryOffset = 64 + 4096 - 6;
    const Container container = BuildWithDirectoryAt(directoryOffset);
    const auto controller = open(Truncated(container.bytes + QByteArray(500, 'w'), 1 << 20));
    expectRepaired(controller, directoryOffset);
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
        m_alerts.alerts.clear();
        m_maker.notebooks.clear();
        // A picture written after the commit that happens to hold the bytes.
        const Container crashed = fixture::AppendCommit(
            container.bytes, {{"DATA", "PNG ", kPadGuid, QByteArray(100, 'x') + decoy.bytes + QByteArray(300, 'y')}});
        QByteArray bytes = crashed.bytes.left(qsizetype(crashed.directoryOffset));
        fixture::PutInteger(bytes, 8, container.logicalSize, 8);
        fixture::PutInteger(bytes, 16, container.directoryOffset, 8);
        const auto controller = open(Truncated(bytes, 1 << 20));
        expectRepaired(controller, container.directoryOffset);
        if (controller) {
            EXPECT_EQ(controller->logicalFileSize(), uint64_t(bytes.size()));
        }
    }
}

TEST_F(Q3FileControllerRepairTest, WithoutAValidDirectoryTheOpenFails)
{
    const Container container = fixture::Build(fixture::NotebookElements());
    const QByteArray cut = Truncated(container.bytes.left(qsizetype(container.directoryOffset) + 70), 1 << 20);
    EXPECT_FALSE(open(cut));
    EXPECT_TRUE(loggedFailure(QStringLiteral("Logical file size error 1")));
    ASSERT_EQ(m_alerts.alerts.size(), 1u);
    EXPECT_EQ(m_alerts.alerts[0].message, QStringLiteral("Can't open notebook."));
    EXPECT_FALSE(open(Truncated(container.bytes.left(64), 1 << 20)));
    EXPECT_TRUE(loggedFailure(QStringLiteral("Logical file size error 1")));
}
