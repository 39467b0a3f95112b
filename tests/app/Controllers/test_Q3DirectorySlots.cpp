// The directory kept encoded between commits and written into two slots in
// turn: the image's bookkeeping of indices and changes, and commits that
// patch a slot, move to fresh slots, survive a crash between the slot write
// and the prefix switch, and go on after the file is opened again.

#include "BWError.h"
#include "Controllers/Q3DirectoryImage.h"
#include "WriteFixture.h"
#include "bwSafeFileReplace.h"

#include <QFile>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <map>
#include <random>

#include <set>
#include <stdexcept>

namespace Q3DirectorySlotsTests {

namespace {

Q3DBDirectoryEntry DataEntry(const QString &guid, uint64_t location)
{
    Q3DBDirectoryEntry entry;
    entry.type = kQ3TypeData;
    entry.location = location;
    entry.dataLength = 10;
    entry.guid = guid.toLatin1();
    return entry;
}

Q3DBDirectoryEntry EntryAt(const Q3DirectoryImage &image, uint64_t index)
{
    return Q3DBDirectoryEntry::unpack(image.entries() + index * kQ3RecordSize);
}

using Runs = std::vector<std::pair<uint64_t, uint64_t>>;

Runs RunsOf(const Q3DirectoryImage &image, int slot)
{
    Runs runs;
    for (const Q3DirectoryImage::Run &run : image.changedRuns(slot))
        runs.emplace_back(run.first, run.count);
    return runs;
}

Q3ElementLocator FreeBlock(uint64_t location, uint64_t length)
{
    Q3ElementLocator block;
    block.type = kQ3TypeFree;
    block.location = location;
    block.length = length;
    return block;
}

} // namespace

TEST(Q3DirectoryImage, ARemovedEntryTakesTheLastAndOnlyChangedIndicesAreWritten)
{
    struct Case {
        const char *name;
        std::function<void(Q3DirectoryImage &)> change;
        std::vector<QString> order;  // GUIDs (FREE entries as "free@location") by index
        Runs changed;                // since slot 0 was written
    };
    const auto keys = [](const Q3DirectoryImage &image) {
        std::vector<QString> order;
        for (uint64_t index = 0; index < image.count(); ++index) {
            const Q3DBDirectoryEntry entry = EntryAt(image, index);
            order.push_back(entry.type == kQ3TypeFree ? QStringLiteral("free@%1").arg(entry.location)
                                                      : QString::fromLatin1(entry.guid));
        }
        return order;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Q3DirectoryImage &) {}, {"N", "A", "B", "C"}, {}},
        {"the same entry again", [](Q3DirectoryImage &image) { image.setElement("B", DataEntry("B", 400)); },
         {"N", "A", "B", "C"}, {}},
        {"one changed", [](Q3DirectoryImage &image) { image.setElement("B", DataEntry("B", 900)); },
         {"N", "A", "B", "C"}, {{2, 1}}},
        {"a middle one removed", [](Q3DirectoryImage &image) { image.removeElement("A"); }, {"N", "C", "B"},
         {{1, 1}}},
        {"the last removed", [](Q3DirectoryImage &image) { image.removeElement("C"); }, {"N", "A", "B"}, {}},
        {"an unknown one removed", [](Q3DirectoryImage &image) { image.removeElement("X"); },
         {"N", "A", "B", "C"}, {}},
        {"added after a removal",
         [](Q3DirectoryImage &image) {
             image.removeElement("A");
             image.setElement("D", DataEntry("D", 500));
         },
         {"N", "C", "B", "D"}, {{1, 1}, {3, 1}}},
        {"free blocks added",
         [](Q3DirectoryImage &image) { image.setFreeBlocks({FreeBlock(1000, 64), FreeBlock(2000, 64)}); },
         {"N", "A", "B", "C", "free@1000", "free@2000"}, {{4, 2}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Q3DirectoryImage image;
        uint64_t location = 100;
        for (const char *guid : {"N", "A", "B", "C"})
            image.setElement(guid, DataEntry(guid, location += 100));
        EXPECT_EQ(RunsOf(image, 0), (Runs{{0, 4}}));
        image.markWritten(0);
        test.change(image);
        EXPECT_EQ(keys(image), test.order);
        EXPECT_EQ(RunsOf(image, 0), test.changed);
        // The other slot was never written: it needs every entry.
        EXPECT_EQ(RunsOf(image, 1), (Runs{{0, image.count()}}));
        EXPECT_EQ(image.firstGuid(), QStringLiteral("N"));
    }
}

TEST(Q3DirectoryImage, EachSlotGetsTheChangesMadeSinceItWasWritten)
{
    Q3DirectoryImage image;
    for (const char *guid : {"N", "A", "B", "C", "D"})
        image.setElement(guid, DataEntry(guid, 100));
    image.markWritten(0);
    image.markAllChanged(1);
    image.setElement("B", DataEntry("B", 300));
    image.markWritten(1);  // commit into slot 1: B
    image.setElement("D", DataEntry("D", 400));
    // Slot 0 lacks both commits' changes, slot 1 only the last one.
    EXPECT_EQ(RunsOf(image, 0), (Runs{{2, 1}, {4, 1}}));
    EXPECT_EQ(RunsOf(image, 1), (Runs{{4, 1}}));
    image.markWritten(0);
    image.removeElement("D");
    // Nothing past the new end is written; the shorter length drops it.
    EXPECT_EQ(RunsOf(image, 0), Runs{});
    EXPECT_EQ(RunsOf(image, 1), Runs{});
    image.setElement("E", DataEntry("E", 500));
    EXPECT_EQ(RunsOf(image, 0), (Runs{{4, 1}}));
    EXPECT_EQ(RunsOf(image, 1), (Runs{{4, 1}}));
}

TEST(Q3DirectoryImage, AFreeBlockKeepsItsIndexAndGuidWhenItsLengthChanges)
{
    Q3DirectoryImage image;
    image.setElement("N", DataEntry("N", 100));
    image.setFreeBlocks({FreeBlock(1000, 64), FreeBlock(2000, 500), FreeBlock(3000, 80)});
    const QByteArray guid = EntryAt(image, 2).guid;
    EXPECT_FALSE(guid.isEmpty());
    image.markWritten(0);
    // The block at 1000 merged with its neighbour, the one at 2000 grew.
    image.setFreeBlocks({FreeBlock(2000, 900), FreeBlock(3000, 80)});
    ASSERT_EQ(image.count(), 3u);
    const Q3DBDirectoryEntry grown = EntryAt(image, 2);
    EXPECT_EQ(grown.location, 2000u);
    EXPECT_EQ(grown.dataLength, 900u);
    EXPECT_EQ(grown.guid, guid);
    EXPECT_EQ(EntryAt(image, 1).location, 3000u);
    EXPECT_EQ(RunsOf(image, 0), (Runs{{1, 2}}));
}

namespace {

// An image of the notebook's entry and count elements "E1" ... at indices 1 ...,
// written into both slots long enough ago that none of them counts as recently changed.
void FillAndAge(Q3DirectoryImage &image, int count)
{
    image.setElement("N", DataEntry("N", 100));
    for (int index = 1; index <= count; ++index)
        image.setElement(QStringLiteral("E%1").arg(index), DataEntry(QStringLiteral("E%1").arg(index), 1000 + index));
    for (int commit = 0; commit < 2; ++commit)
        for (int slot = 0; slot < Q3DirectoryImage::kSlots; ++slot)
            image.markWritten(slot);
}

uint64_t IndexOf(const Q3DirectoryImage &image, const QByteArray &guid)
{
    for (uint64_t index = 0; index < image.count(); ++index)
        if (EntryAt(image, index).guid == guid)
            return index;
    return UINT64_MAX;
}

} // namespace

// Near the prefix are the first 63 entries, which share a slot's first 4 KB
// with it; the notebook's entry stays first.
TEST(Q3DirectoryImage, AnEntryThatChangesFarFromThePrefixTradesPlacesWithAnUnchangedOneNearIt)
{
    struct Case {
        const char *name;
        std::function<void(Q3DirectoryImage &, int)> change;  // the int makes each change new
        const char *moved;  // the entry that changes
        Runs first;         // written by the first commit after the change
        Runs again;         // by a commit after the same change again
    };
    const std::vector<Case> cases = {
        {"a far one", [](Q3DirectoryImage &image, int turn) { image.setElement("E150", DataEntry("E150", 5000 + turn)); },
         "E150", {{1, 1}, {150, 1}}, {{1, 1}}},
        {"a near one", [](Q3DirectoryImage &image, int turn) { image.setElement("E5", DataEntry("E5", 5000 + turn)); },
         "E5", {{5, 1}}, {{5, 1}}},
        {"a new one", [](Q3DirectoryImage &image, int turn) { image.setElement("X", DataEntry("X", 5000 + turn)); },
         "X", {{1, 1}, {200, 1}}, {{1, 1}}},
        {"a free block", [](Q3DirectoryImage &image, int turn) { image.setFreeBlocks({FreeBlock(9000, 64 + turn)}); },
         nullptr, {{1, 1}, {200, 1}}, {{1, 1}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Q3DirectoryImage image;
        FillAndAge(image, 199);
        test.change(image, 0);
        EXPECT_EQ(RunsOf(image, 0), test.first);
        EXPECT_EQ(RunsOf(image, 1), test.first);
        if (test.moved)
            EXPECT_EQ(IndexOf(image, test.moved), test.first.front().first);
        // Whatever went far keeps its entry whole.
        EXPECT_EQ(IndexOf(image, "E1"), test.first.size() == 2 ? test.first.back().first : 1u);
        image.markWritten(0);
        image.markWritten(1);
        test.change(image, 1);
        EXPECT_EQ(RunsOf(image, 0), test.again);
        EXPECT_EQ(image.firstGuid(), QStringLiteral("N"));
    }
}

// A commit that changes more entries than the places near the prefix, and
// changes them again and again, does not shuffle them among themselves.
TEST(Q3DirectoryImage, AWorkingSetLargerThanThePlacesNearThePrefixStaysWhereItIs)
{
    Q3DirectoryImage image;
    FillAndAge(image, 199);
    const auto changeAll = [&](int turn) {
        for (int index = 100; index <= 199; ++index)
            image.setElement(QStringLiteral("E%1").arg(index), DataEntry(QStringLiteral("E%1").arg(index), 7000 + turn));
        const auto places = [&] {
            std::vector<uint64_t> indices;
            for (int index = 100; index <= 199; ++index)
                indices.push_back(IndexOf(image, QStringLiteral("E%1").arg(index).toLatin1()));
            return indices;
        };
        return places();
    };
    const std::vector<uint64_t> first = changeAll(0);
    // The first 62 of them took every place near the prefix.
    EXPECT_EQ(std::count_if(first.begin(), first.end(), [](uint64_t index) { return index < 63; }), 62);
    for (int turn = 1; turn < 4; ++turn) {
        image.markWritten(turn % 2);
        EXPECT_EQ(changeAll(turn), first) << "turn " << turn;
    }
}

// Each slot, written only with its changed runs, holds exactly the directory
// after random changes: elements added, changed and removed, free blocks
// coming and going (the directory shrinking and growing again), and slots
// now and then moved to fresh room.
TEST(Q3DirectoryImage, ASlotWrittenWithItsChangedRunsHoldsTheDirectory)
{
    std::mt19937 random(17);
    Q3DirectoryImage image;
    std::set<QString> live;
    image.setElement("N", DataEntry("N", 100));
    int made = 0;
    const auto add = [&] {
        const QString guid = QStringLiteral("G%1").arg(++made);
        image.setElement(guid, DataEntry(guid, 1000 + made));
        live.insert(guid);
    };
    for (int index = 0; index < 120; ++index)
        add();
    std::vector<QByteArray> slots(Q3DirectoryImage::kSlots);
    std::vector<Q3ElementLocator> free;
    for (int commit = 0; commit < 600; ++commit) {
        for (int change = int(random() % 6); change >= 0; --change) {
            const uint32_t kind = random() % 8;
            auto element = live.begin();
            std::advance(element, random() % live.size());
            if (kind < 2 || live.size() < 80)
                add();
            else if (kind < 4)
                image.setElement(*element, DataEntry(*element, 20000 + random() % 5000));
            else if (kind < 5 && live.size() > 80) {
                image.removeElement(*element);
                live.erase(element);
            } else {
                free.clear();
                for (uint64_t location = 50000; location < 50000 + 14 * 100; location += 100)
                    if (random() % 3 == 0)
                        free.push_back(FreeBlock(location, 1 + random() % 3));
                image.setFreeBlocks(free);
            }
        }
        const int slot = commit % 2;
        if (random() % 40 == 0) {
            image.markAllChanged(slot);
            slots[size_t(slot)].fill('\xEE');
        }
        QByteArray &bytes = slots[size_t(slot)];
        if (uint64_t(bytes.size()) < image.count() * kQ3RecordSize)
            bytes.resize(qsizetype(image.count() * kQ3RecordSize), '\xEE');
        for (const Q3DirectoryImage::Run &run : image.changedRuns(slot))
            std::memcpy(bytes.data() + run.first * kQ3RecordSize, image.entries() + run.first * kQ3RecordSize,
                        run.count * kQ3RecordSize);
        image.markWritten(slot);
        ASSERT_EQ(std::memcmp(bytes.constData(), image.entries(), image.count() * kQ3RecordSize), 0)
            << "commit " << commit;

        // What the directory lists: the notebook first, every element once, the free blocks.
        ASSERT_EQ(image.firstGuid(), QStringLiteral("N"));
        std::set<QString> listed;
        std::set<uint64_t> freeListed;
        for (uint64_t index = 1; index < image.count(); ++index) {
            const Q3DBDirectoryEntry entry = EntryAt(image, index);
            if (entry.type == kQ3TypeFree)
                freeListed.insert(entry.location);
            else
                listed.insert(QString::fromLatin1(entry.guid));
        }
        std::set<uint64_t> freeGiven;
        for (const Q3ElementLocator &block : free)
            freeGiven.insert(block.location);
        ASSERT_EQ(listed, live) << "commit " << commit;
        ASSERT_EQ(freeListed, freeGiven) << "commit " << commit;
        ASSERT_EQ(image.count(), 1 + live.size() + free.size());
    }
}

namespace {

struct ThrowAtStep {
    static inline const char *target = nullptr;
    static void hook(const char *step)
    {
        if (target && std::strcmp(step, target) == 0)
            throw std::runtime_error(step);
    }
};

class Q3DirectorySlotsTest : public WriteTestBase
{
protected:
    // A commit that stops, as a crash would, after its directory is written
    // and synchronised, before the file prefix names it.
    void crashBeforeThePrefixSwitch()
    {
        ThrowAtStep::target = "directory synchronised";
        SetReplacementStepHook(ThrowAtStep::hook);
        EXPECT_THROW(m_controller->commit(true), std::runtime_error);
        SetReplacementStepHook(nullptr);
        ThrowAtStep::target = nullptr;
    }
    // A new notebook with one note, which will use every data element.
    void makeNotebook()
    {
        makeNew();
        const auto section = m_notebook->add(kElementSection, QStringLiteral("S"));
        const auto page = m_notebook->add(kElementPage, QStringLiteral("P"), section.get());
        m_note = m_notebook->add(kElementNote, QStringLiteral("N"), page.get());
    }
    // New data elements, written; their GUIDs.
    std::vector<QString> addData(int count, int size, char fill)
    {
        std::vector<QString> added;
        for (int index = 0; index < count; ++index) {
            const auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
            m_note->useFileRef(fileRef);
            m_fileRefs[fileRef->guid()] = fileRef;
            added.push_back(fileRef->guid());
            write(fileRef->guid(), QByteArray(size, fill));
        }
        return added;
    }
    void edit(const QString &guid, char fill) { write(guid, QByteArray(100, fill)); }
    void write(const QString &guid, const QByteArray &data)
    {
        m_fileRefs[guid]->bytes = data;
        m_controller->saveNoteData(data, guid, kQ3FormatPdf, QString(), 0);
        m_expected[guid.toLatin1()] = data;
    }
    // Opened again, with the committed elements in the notebook.
    void reopenNotebook()
    {
        m_note.reset();
        m_fileRefs.clear();
        reopen();
        for (const auto &[guid, data] : m_expected)
            m_fileRefs[QString::fromLatin1(guid)] =
                m_notebook->addFileRef(2, QStringLiteral("pdf"), data, QString::fromLatin1(guid));
    }
    void closeAndRemove()
    {
        m_note.reset();
        m_fileRefs.clear();
        m_controller.reset();
        m_maker.notebooks.clear();
        m_expected.clear();
        QFile::remove(m_path);
    }
    // Every element expected holds its data, read by the independent reader.
    void expectContents(const independent::Container &file)
    {
        for (const auto &[guid, data] : m_expected) {
            ASSERT_TRUE(file.elements.count(guid)) << guid.constData();
            EXPECT_EQ(file.elements.at(guid).data, data) << guid.constData();
        }
    }

    std::shared_ptr<StoredRecord> m_note;
    std::map<QString, std::shared_ptr<StoredFileRef>> m_fileRefs;
    std::map<QByteArray, QByteArray> m_expected;
};

} // namespace

TEST_F(Q3DirectorySlotsTest, CommitsTakeTheTwoSlotsInTurnAndTheFileStopsGrowing)
{
    makeNotebook();
    const auto elements = addData(20, 100, 'a');
    ASSERT_TRUE(commit());
    const uint64_t first = read().directoryOffset;
    std::set<uint64_t> offsets;
    uint64_t size = 0;
    uint64_t largest = 0;
    for (int round = 0; round < 40; ++round) {
        edit(elements[size_t(round % 20)], char('b' + round % 20));
        ASSERT_TRUE(commit());
        const independent::Container file = read();
        expectContents(file);
        offsets.insert(file.directoryOffset);
        if (round == 4)
            size = uint64_t(QFileInfo(m_path).size());
        largest = std::max(largest, uint64_t(QFileInfo(m_path).size()));
    }
    // Two places only, the first commit's slot one of them; freed blocks are
    // reused, so the file keeps its size but for a directory's length
    // changing by a few free entries at its end.
    EXPECT_EQ(offsets.size(), 2u);
    EXPECT_TRUE(offsets.count(first));
    EXPECT_LE(largest, size + 4 * 64);
}

TEST_F(Q3DirectorySlotsTest, ADirectoryThatOutgrowsItsSlotOrAnElementPastTheSlotsMovesToFreshSlots)
{
    struct Case {
        const char *name;
        int count;  // elements added in one commit
        int size;
    };
    for (const Case &test : {Case{"more entries than the slot holds", 300, 100},
                             Case{"an element larger than the room before the slots", 1, 300000}}) {
        SCOPED_TRACE(test.name);
        makeNotebook();
        const auto elements = addData(3, 100, 'a');
        ASSERT_TRUE(commit());
        edit(elements[0], 'b');
        ASSERT_TRUE(commit());
        // The directory is in the second slot now.
        const independent::Container before = read();

        addData(test.count, test.size, 'c');
        ASSERT_TRUE(commit());
        const independent::Container moved = read();
        expectContents(moved);
        EXPECT_GT(moved.directoryOffset, before.directoryOffset);
        // The old directory's slots are free now.
        bool oldSlotFree = false;
        for (const independent::Block &block : moved.freeBlocks)
            oldSlotFree = oldSlotFree || (block.start < before.directoryOffset && block.end >= before.logicalSize);
        EXPECT_TRUE(oldSlotFree);

        // And the commits go on in the fresh slots.
        for (int round = 0; round < 3; ++round) {
            edit(elements[size_t(round)], char('d' + round));
            ASSERT_TRUE(commit());
            expectContents(read());
        }
        closeAndRemove();
    }
}

TEST_F(Q3DirectorySlotsTest, AFileWhoseDirectoryIsInEitherSlotOpensAndCommitsGoOn)
{
    for (const int commitsAfterMove : {1, 2}) {
        SCOPED_TRACE(commitsAfterMove);
        makeNotebook();
        const auto elements = addData(5, 100, 'a');
        ASSERT_TRUE(commit());
        for (int round = 1; round < commitsAfterMove; ++round) {
            edit(elements[0], 'b');
            ASSERT_TRUE(commit());
        }
        reopenNotebook();
        expectContents(read());
        for (int round = 0; round < 4; ++round) {
            edit(elements[size_t(round)], char('c' + round));
            ASSERT_TRUE(commit());
            expectContents(read());
        }
        reopenNotebook();
        expectContents(read());
        closeAndRemove();
    }
}

// A crash after a slot is written and synchronised but before the prefix
// names it, in a slot commit and in a move to fresh slots: the file holds the
// last commit, and the next session commits over the half-written slot.
TEST_F(Q3DirectorySlotsTest, ACrashBeforeThePrefixSwitchLeavesTheLastCommit)
{
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "moving to fresh slots" : "into the other slot");
        makeNotebook();
        const auto elements = addData(4, 100, 'a');
        ASSERT_TRUE(commit());
        edit(elements[0], 'b');
        ASSERT_TRUE(commit());
        const std::map<QByteArray, QByteArray> committed = m_expected;
        const independent::Container before = read();

        if (moving)
            addData(300, 100, 'x');
        edit(elements[1], 'c');
        crashBeforeThePrefixSwitch();

        // What a crash leaves: the file as it is on the disk.
        m_expected = committed;
        const independent::Container after = read();
        EXPECT_EQ(after.directoryOffset, before.directoryOffset);
        expectContents(after);
        EXPECT_EQ(after.elements.size(), before.elements.size());

        reopenNotebook();
        edit(elements[2], 'd');
        ASSERT_TRUE(commit());
        edit(elements[3], 'e');
        ASSERT_TRUE(commit());
        expectContents(read());
        closeAndRemove();
    }
}

// Commits that change one element of a notebook whose directory is many
// pages long: once its entry has moved near the directory's prefix, each
// changes bytes of its directory within the first 4 KB alone, but for the
// entries by which the directory outgrew what its slot held; the file reads
// back after each commit, after a crash before the prefix switch and in the
// next session.
TEST_F(Q3DirectorySlotsTest, OneElementCommitsChangeOnlyTheFirstPageOfTheirDirectory)
{
    makeNotebook();
    const auto elements = addData(300, 100, 'a');
    ASSERT_TRUE(commit());
    std::map<uint64_t, qsizetype> slotEnds;  // by directory offset
    int checked = 0;
    for (int round = 0; round < 30; ++round) {
        // Elements by turns, so that entries near the prefix also go far again.
        const QString &element = elements[size_t(round % 3 == 2 ? 10 * round : 150)];
        edit(element, char('b' + round % 20));
        const QByteArray before = ReadTestFile(m_path).value_or(QByteArray());
        ASSERT_TRUE(commit());
        const QByteArray after = ReadTestFile(m_path).value_or(QByteArray());
        const independent::Container file = read();
        expectContents(file);
        const qsizetype start = qsizetype(file.directoryOffset);
        const qsizetype end = qsizetype(file.logicalSize);
        const qsizetype heldEnd = slotEnds.count(file.directoryOffset) ? slotEnds[file.directoryOffset] : start;
        slotEnds[file.directoryOffset] = end;
        // The same element's commits, once its entry is near the prefix;
        // not those that move another element's entry there (round % 3 == 2),
        // nor those that follow them: the slot such a commit patches was last
        // written before the move.
        if (round < 3 || round % 3 != 1)
            continue;
        ASSERT_LE(end, std::min(before.size(), after.size()));
        for (qsizetype at = start + 4096; at < std::min(end, heldEnd); ++at)
            ASSERT_EQ(before[at], after[at]) << "round " << round << ", entry " << (at - start) / 64 - 1;
        ++checked;
    }
    EXPECT_EQ(checked, 9);
    edit(elements[150], 'x');
    crashBeforeThePrefixSwitch();
    m_expected[elements[150].toLatin1()] = QByteArray(100, char('b' + 28 % 20));
    expectContents(read());
    reopenNotebook();
    expectContents(read());
    for (int round = 0; round < 4; ++round) {
        edit(elements[size_t(100 + round)], char('p' + round));
        ASSERT_TRUE(commit());
        expectContents(read());
    }
}

TEST_F(Q3DirectorySlotsTest, AFullSaveAfterSlotCommitsIsPackedAndCommitsGoOn)
{
    makeNotebook();
    const auto elements = addData(6, 100, 'a');
    for (int round = 0; round < 3; ++round) {
        edit(elements[size_t(round)], char('b' + round));
        ASSERT_TRUE(commit());
    }
    QString inPlace;
    ASSERT_TRUE(m_controller->saveNotebookTo(inPlace));
    const independent::Container packed = read();
    EXPECT_TRUE(packed.freeBlocks.empty());
    uint64_t lowest = UINT64_MAX;
    for (const auto &[guid, element] : packed.elements)
        lowest = std::min(lowest, element.location);
    EXPECT_EQ(lowest, 64u);
    expectContents(packed);
    for (int round = 0; round < 3; ++round) {
        edit(elements[size_t(round + 3)], char('f' + round));
        ASSERT_TRUE(commit());
        expectContents(read());
    }
}

namespace {

uint64_t DirectoryBytes(const independent::Container &file)
{
    return file.logicalSize - file.directoryOffset;
}

// The bytes the committed state holds: every element's block and the directory.
uint64_t LiveBytes(const independent::Container &file)
{
    uint64_t live = DirectoryBytes(file);
    for (const auto &[guid, element] : file.elements)
        live += kQ3RecordSize + uint64_t(element.extension.size()) + uint64_t(element.data.size()) + element.wasted;
    return live;
}

// The bytes at the offset of the file as it is.
QByteArray BytesAt(const QString &path, uint64_t offset, uint64_t length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(offset)))
        return QByteArray();
    return file.read(qint64(length));
}

// Where the committed directory element is, and its bytes.
std::pair<uint64_t, QByteArray> CommittedDirectory(const QString &path)
{
    const QByteArray prefix = BytesAt(path, 0, kQ3RecordSize);
    if (prefix.size() != qsizetype(kQ3RecordSize))
        return {};
    const uint64_t offset = independent::Integer(prefix, 16, 8);
    const uint64_t end = independent::Integer(prefix, 8, 8);
    return {offset, BytesAt(path, offset, end > offset ? end - offset : 0)};
}

} // namespace

// Sessions of five commits of one edited element each, the file opened
// again between them: free space, the directories that earlier sessions and
// commits left included, is reused. With edits that keep each element's
// length, and with edits that grow and shrink elements (which then seldom
// fit the blocks freed before them), the file stays within a tenth of what
// it holds plus one directory (the room of the other slot) and stops
// growing. No commit writes over the directory of the commit before it,
// which a crash before the prefix switch would need whole.
TEST_F(Q3DirectorySlotsTest, SessionsOfCommitsReuseFreeSpaceAndTheFileStopsGrowing)
{
    // Synchronising costs nothing in memory, where there is a memory file system.
    const QTemporaryDir memory(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                   ? QStringLiteral("/dev/shm/quilo-sessions-XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/quilo-sessions-XXXXXX"));
    ASSERT_TRUE(memory.isValid());
    m_path = memory.filePath(QStringLiteral("Sessions.HFquilo3"));
    for (const int change : {0, 64}) {
        SCOPED_TRACE(change);
        makeNotebook();
        const auto elements = addData(1000, 150, 'a');
        ASSERT_TRUE(commit());
        std::mt19937 rng(3);
        uint64_t sizeAtHalf = 0;
        for (int session = 1; session <= 200; ++session) {
            reopenNotebook();
            for (int round = 0; round < 5; ++round) {
                const QString &guid = elements[rng() % elements.size()];
                const int length = int(m_expected[guid.toLatin1()].size()) + int(rng() % (2 * change + 1)) - change;
                write(guid, QByteArray(std::max(1, length), char('b' + round)));
                const auto [offset, directory] = CommittedDirectory(m_path);
                ASSERT_TRUE(commit());
                EXPECT_EQ(BytesAt(m_path, offset, uint64_t(directory.size())), directory)
                    << "session " << session << ", commit " << round;
            }
            if (session % 50 != 0)
                continue;
            const independent::Container file = read();
            expectContents(file);
            const uint64_t size = uint64_t(QFileInfo(m_path).size());
            EXPECT_LE(size, LiveBytes(file) + LiveBytes(file) / 10 + DirectoryBytes(file)) << "session " << session;
            if (session == 100)
                sizeAtHalf = size;
            if (session == 200)
                EXPECT_LE(size, sizeAtHalf + DirectoryBytes(file));
        }
        closeAndRemove();
    }
}

// The lower elements go, leaving room below the higher ones that nothing
// written fills: the highest elements move down into it, the slots sink
// after them and the free end of the file is cut off. A crash before the
// prefix switch of the commit that moves them leaves the commit before,
// whole, and the next session moves them again.
TEST_F(Q3DirectorySlotsTest, TheHighestElementsMoveDownIntoFreedRoomAndTheFileShrinks)
{
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "a crash in the moving commit" : "commits");
        makeNotebook();
        const auto low = addData(600, 1000, 'a');
        const auto high = addData(200, 1000, 'b');
        ASSERT_TRUE(commit());
        for (const QString &guid : low) {
            m_fileRefs[guid]->setPossiblyDeleted(true);
            m_note->dropFileRef(m_fileRefs[guid]);
            m_expected.erase(guid.toLatin1());
        }
        edit(high.back(), 'c');
        ASSERT_TRUE(commit());
        // Their blocks are free to be written once the file is opened again.
        reopenNotebook();
        const uint64_t before = uint64_t(QFileInfo(m_path).size());

        if (crash) {
            const std::map<QByteArray, QByteArray> committed = m_expected;
            edit(high[0], 'c');
            crashBeforeThePrefixSwitch();
            m_expected = committed;
            expectContents(read());
            reopenNotebook();
        }
        for (int round = 0; round < 4; ++round) {
            write(high[size_t(round)], QByteArray(1000, char('d' + round)));
            ASSERT_TRUE(commit());
            expectContents(read());
        }
        const independent::Container file = read();
        const uint64_t size = uint64_t(QFileInfo(m_path).size());
        EXPECT_LE(size, LiveBytes(file) + LiveBytes(file) / 10 + DirectoryBytes(file));
        EXPECT_LT(size, before / 2);
        closeAndRemove();
    }
}

// Commit times are the clock's and never go back, also after the file is
// opened again, so that a repair can tell the newer of two directories.
TEST_F(Q3DirectorySlotsTest, CommitTimesFollowTheClockAndNeverGoBack)
{
    makeNotebook();
    const auto elements = addData(4, 100, 'a');
    ASSERT_TRUE(commit());
    uint32_t last = read().commitTime;
    for (int round = 0; round < 6; ++round) {
        if (round == 3)
            reopenNotebook();
        edit(elements[size_t(round % 4)], char('b' + round));
        ASSERT_TRUE(commit());
        const uint32_t time = read().commitTime;
        EXPECT_GE(time, last) << "round " << round;
        EXPECT_LE(time, uint32_t(QDateTime::currentSecsSinceEpoch())) << "round " << round;
        last = time;
    }
}

} // namespace Q3DirectorySlotsTests
