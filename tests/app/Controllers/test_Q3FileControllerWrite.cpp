/*
 * Exercises how a Q3FileController turns saves into a notebook file on disk: element writes,
 * commits, reuse of free space, full saves, failed writes, exports and watched outside files. A
 * typical test calls makeNew(), asks the controller for writes, calls commit(), and compares the
 * container that read() parses from disk with what the controller answers from its own state. A
 * written block counts as part of the notebook only once a commit writes a directory naming it, so
 * the order of save, commit and read() carries meaning. Where the file alone must reproduce the
 * state, reopen() comes before the last checks.
 */
#include "BWError.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Controllers/Q3WorkOrder.h"
#include "ExternalTool.h"
#include "WriteFixture.h"
#include "bwEncryption.h"
#include "bwSafeFileReplace.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace Q3FileControllerWriteTests {

namespace {

// Adds nothing to WriteTestBase. It gives the suite its name, and gtest builds a new fixture
// object for each TEST_F, so no notebook, controller or alert list carries over from one test to
// the next.
class Q3FileControllerWriteTest : public WriteTestBase
{
};

// Makes payloads of one repeated letter. Tests give different elements or versions different
// letters, so a read from the wrong block, or of a stale version of the same length, shows up as
// the wrong letter.
QByteArray Bytes(char fill, int count)
{
    return QByteArray(count, fill);
}

} // namespace

// Checks the layout by adding up offsets: each record must begin exactly where the one before it
// ends, and the directory must follow the last record. The directory lists the notebook first
// although its record lies last in the file.
TEST_F(Q3FileControllerWriteTest, ANewFileIsPackedWithTheNotebookFirst)
{
    makeNew();
    const independent::Container file = read();
    EXPECT_EQ(file.guid, m_notebook->guid().toLatin1());
    EXPECT_EQ(file.version, 4);
    // Must be an ASSERT: the lines below index entries 1 and 2, which do not exist if the
    // directory is shorter. The three entries are the notebook, one section and one page, the
    // elements makeNew() starts with.
    ASSERT_EQ(file.entryOrder.size(), 3u);
    const std::shared_ptr<NBElement> section = m_notebook->children().front();
    const std::shared_ptr<NBElement> page = section->children().front();
    EXPECT_EQ(file.entryOrder[1], Key(section));
    EXPECT_EQ(file.entryOrder[2], Key(page));
    const independent::Element &sectionRecord = file.elements.at(Key(section));
    const independent::Element &pageRecord = file.elements.at(Key(page));
    const independent::Element &record = file.elements.at(file.guid);
    // The first record starts at 64, right after the file's own 64-byte prefix.
    EXPECT_EQ(sectionRecord.location, 64u);
    // 128 is the file prefix plus the section's 64-byte element prefix. With section data of 200
    // bytes, for example, the page would have to start at 328.
    EXPECT_EQ(pageRecord.location, 128u + uint64_t(sectionRecord.data.size()));
    EXPECT_EQ(record.location, pageRecord.location + 64 + uint64_t(pageRecord.data.size()));
    EXPECT_EQ(record.format, "XML ");
    EXPECT_TRUE(record.data.contains("<notebook"));
    EXPECT_TRUE(file.freeBlocks.empty());
    // No gap is allowed between the notebook's record and the directory. Together with the empty
    // free list and the size check below, this shows that a new file has neither holes nor a tail
    // behind its directory.
    EXPECT_EQ(file.directoryOffset, record.location + 64 + uint64_t(record.data.size()));
    EXPECT_EQ(uint64_t(QFileInfo(m_path).size()), file.logicalSize);
    EXPECT_TRUE(m_controller->hasWorkQueue());
    EXPECT_EQ(m_controller->directory().size(), 3);
    EXPECT_EQ(m_notebook->path, m_path);
    EXPECT_TRUE(m_alerts.alerts.empty());
}

// Saves six elements by the three routes, saveElement, saveNoteData and saveNoteFile, commits
// once, and then checks each both in the parsed file and through the controller. The two views
// must agree before and after the file is opened again.
TEST_F(Q3FileControllerWriteTest, CommittedElementsReadBackByteForByte)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("Work"));
    auto page = m_notebook->add(kElementPage, QStringLiteral("Monday"), section.get());
    auto note = m_notebook->add(kElementNote, QStringLiteral("Buy milk & <eggs>"), page.get());
    // The three references differ in how their type is kept: png is a known format given with the
    // save, numbers is an extension with no known format, and JPG is a known one in upper case.
    auto picture = m_notebook->addFileRef(2, QStringLiteral("png"), QByteArray());
    auto numbers = m_notebook->addFileRef(2, QStringLiteral("numbers"), QByteArray());
    auto photo = m_notebook->addFileRef(2, QStringLiteral("JPG"), QByteArray());
    const QString numbersPath = m_folder.filePath(QStringLiteral("sheet.numbers"));
    const QString photoPath = m_folder.filePath(QStringLiteral("PHOTO.JPG"));
    ASSERT_TRUE(WriteTestFile(numbersPath, Bytes('n', 10000)));
    ASSERT_TRUE(WriteTestFile(photoPath, Bytes('j', 3)));
    // Read before the first save, because the sums below need the packed file's size and directory
    // position, and the commit replaces that directory.
    const independent::Container packed = read();
    for (const auto &element : {section, page, note})
        m_controller->saveElement(*element);
    // The last argument is the modification time to store. It comes back unchanged from the parsed
    // record and from modificationTimeForFile() further down.
    m_controller->saveNoteData(Bytes('p', 500), picture->guid(), kQ3FormatPng, QString(), 1600000000);
    m_controller->saveNoteFile(numbersPath, numbers->guid(), false);
    m_controller->saveNoteFile(photoPath, photo->guid(), false);
    ASSERT_TRUE(commit());

    // The elements follow the packed file, then the directory; the packed
    // file's directory is free.
    const independent::Container file = read();
    // Adds up what the commit appends: six 64-byte prefixes (384 bytes), the three payloads, 7
    // bytes for the stored extension "numbers", the three XML records, and then the notebook's own
    // record with its prefix. The photo adds no extension bytes, because its format already tells
    // its type.
    const uint64_t elementsEnd = packed.logicalSize + 6 * 64 + 500 + 10000 + 7 + 3 +
                                 uint64_t(m_controller->copyData(section->guid())->size() +
                                          m_controller->copyData(page->guid())->size() +
                                          m_controller->copyData(note->guid())->size()) +
                                 64 + uint64_t(file.elements.at(file.guid).data.size());
    EXPECT_EQ(file.directoryOffset, elementsEnd);
    bool oldDirectoryFree = false;
    // Looks for one free block that covers the whole old directory, from its offset to the end of
    // the packed file. The block may be larger, since neighbouring free space can belong to the
    // same block.
    for (const independent::Block &block : file.freeBlocks)
        oldDirectoryFree = oldDirectoryFree || (block.start <= packed.directoryOffset && block.end >= packed.logicalSize);
    EXPECT_TRUE(oldDirectoryFree);
    EXPECT_EQ(file.logicalSize, uint64_t(QFileInfo(m_path).size()));
    struct Expected {
        std::shared_ptr<NBElement> element;
        QByteArray type, format, extension, data;
    };
    // The XML rows leave data empty because their text is not known beforehand; for them the loop
    // skips the payload check and compares only the controller's copy with the file. An unknown
    // format is stored as UNKN and needs its extension, while PNG and JPEG rows have none.
    const Expected expected[] = {
        {section, "SECT", "XML ", "", ""},
        {page, "PAGE", "XML ", "", ""},
        {note, "NOTE", "XML ", "", ""},
        {picture, "DATA", "PNG ", "", Bytes('p', 500)},
        {numbers, "DATA", "UNKN", "numbers", Bytes('n', 10000)},
        {photo, "DATA", "JPEG", "", Bytes('j', 3)},
    };
    for (const Expected &row : expected) {
        SCOPED_TRACE(row.type.toStdString() + " " + row.format.toStdString());
        // An ASSERT, so that a missing element ends the test with the row's trace instead of
        // reaching the lookup by key on the next line.
        ASSERT_EQ(file.elements.count(Key(row.element)), 1u);
        const independent::Element &element = file.elements.at(Key(row.element));
        EXPECT_EQ(element.entryType, row.type);
        EXPECT_EQ(element.format, row.format);
        EXPECT_EQ(element.extension, row.extension);
        if (!row.data.isEmpty()) {
            EXPECT_EQ(element.data, row.data);
        }
        EXPECT_EQ(m_controller->copyData(row.element->guid()), element.data);
    }
    // The text was given with a bare & and angle brackets, so finding the escaped form shows that
    // the record is valid XML.
    EXPECT_TRUE(file.elements.at(Key(note)).data.contains("Buy milk &amp; &lt;eggs&gt;"));
    EXPECT_EQ(file.elements.at(Key(picture)).time, 1600000000u);
    EXPECT_EQ(*m_controller->copyString(note->guid()), QString::fromUtf8(file.elements.at(Key(note)).data));
    // copyString() answers for text records such as the note; for PNG data it gives no string at
    // all, not an empty one.
    EXPECT_FALSE(m_controller->copyString(picture->guid()));
    EXPECT_EQ(m_controller->extensionForFile(numbers->guid()), QStringLiteral("numbers"));
    // The file was named PHOTO.JPG and its record stores no extension, so the lower-case answer
    // has to come from the stored format JPEG.
    EXPECT_EQ(m_controller->extensionForFile(photo->guid()), QStringLiteral("jpg"));
    EXPECT_EQ(m_controller->elementType(page->guid()), kQ3TypePage);
    EXPECT_EQ(m_controller->elementFormat(numbers->guid()), kQ3FormatUnknown);
    EXPECT_EQ(m_controller->modificationTimeForFile(picture->guid()), 1600000000u);
    // A GUID that no element has gives the error type, so callers can ask about an element without
    // first checking that it is present.
    EXPECT_EQ(m_controller->elementType(QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000FF")), kQ3TypeError);
    EXPECT_FALSE(m_controller->needCommit());
    EXPECT_FALSE(m_notebook->dirty());

    // Opened again, the file holds the same.
    reopen();
    // Compares with the container parsed before reopening. The new controller has no cached data
    // from the saves, so its answers have to come from the file.
    for (const Expected &row : expected)
        EXPECT_EQ(m_controller->copyData(row.element->guid()), file.elements.at(Key(row.element)).data);
}

// Follows cachedData through a write: copyData() must return the newest bytes whether the write is
// still queued, finished but uncommitted, or committed, and the cache must be gone once the
// finished write has been processed.
TEST_F(Q3FileControllerWriteTest, NoteDataIsReadFromMemoryUntilItsWriteCompletes)
{
    makeNew();
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    m_controller->saveNoteData("first", fileRef->guid(), kQ3FormatPdf, QString(), 0);
    EXPECT_EQ(m_controller->copyData(fileRef->guid()), QByteArray("first"));
    ASSERT_TRUE(commit());
    m_controller->saveNoteData("second", fileRef->guid(), kQ3FormatPdf, QString(), 0);
    EXPECT_EQ(m_controller->copyData(fileRef->guid()), QByteArray("second"));
    // Two steps are needed: waiting lets the queued writes end, and processing the finished orders
    // is what updates the locator. No commit follows, so the last read shows that a finished write
    // can be read back before a directory on disk names it.
    m_controller->waitForWorkOrders();
    m_controller->processFinishedWorkOrders();
    EXPECT_EQ(m_controller->copyData(fileRef->guid()), QByteArray("second"));
    EXPECT_FALSE(m_controller->locatorForGuid(fileRef->guid())->cachedData);
}

// A file copied in enters no directory entry while it is written; a later
// write of the same element from memory enters one naming its own block.
// The earlier write finishing must free its own block, not the later one's.
TEST_F(Q3FileControllerWriteTest, AnEarlierWriteFinishingFreesOnlyItsOwnBlock)
{
    makeNew();
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    const QString copiedIn = m_folder.filePath(QStringLiteral("in.pdf"));
    ASSERT_TRUE(WriteTestFile(copiedIn, Bytes('f', 1000)));
    m_controller->saveNoteFile(copiedIn, fileRef->guid(), false);
    // Asked for while the copy of the outside file may still be under way. Both payloads are 1000
    // bytes, so the two blocks have the same size and only the letter tells whose data is read
    // back.
    m_controller->saveNoteData(Bytes('m', 1000), fileRef->guid(), kQ3FormatPdf, QString(), 0);
    EXPECT_EQ(m_controller->copyData(fileRef->guid()), Bytes('m', 1000));
    ASSERT_TRUE(commit());
    EXPECT_EQ(m_controller->copyData(fileRef->guid()), Bytes('m', 1000));

    // Two commits on, whatever the first listed free is reused.
    auto other = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    // Two rounds of the same size as the disputed block. If the live block had been listed free by
    // mistake, one of these writes could land on it and fileRef would read back as 'o' or 'p'
    // instead of 'm'.
    for (const char fill : {'o', 'p'}) {
        m_controller->saveNoteData(Bytes(fill, 1000), other->guid(), kQ3FormatPdf, QString(), 0);
        ASSERT_TRUE(commit());
    }
    const independent::Container file = read();
    ASSERT_TRUE(file.elements.contains(Key(fileRef)));
    EXPECT_EQ(file.elements.at(Key(fileRef)).data, Bytes('m', 1000));
    EXPECT_EQ(file.elements.at(Key(other)).data, Bytes('p', 1000));
    reopen();
    EXPECT_EQ(m_controller->copyData(fileRef->guid()), Bytes('m', 1000));
}

// Counts work orders to tell which saves are written at once and which are put off. Three saves in
// a row of one section cost one order now and one at idle time, so the count goes from start to
// start + 1 and then to start + 2.
TEST_F(Q3FileControllerWriteTest, RepeatedSavesInOneUndoStepAreWrittenOnceWhenIdle)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("S"));
    auto other = m_notebook->add(kElementSection, QStringLiteral("T"));
    const uint64_t start = m_controller->workOrderCount();
    m_controller->saveElement(*section);
    m_controller->saveElement(*section);
    m_controller->saveElement(*section);
    EXPECT_EQ(m_controller->workOrderCount(), start + 1);
    // Runs the event loop so that the idle-time save can fire. The loop is turned twice, so the
    // save may take a second pass to arrive, and the count must still rise by exactly one.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_controller->workOrderCount(), start + 2);

    // Another element in between, or a new undo step, writes at once.
    m_controller->saveElement(*other);
    // The section was saved before, but the other section came in between, so this is no repeat:
    // both saves are written at once and the count rises by two, to start + 4.
    m_controller->saveElement(*section);
    EXPECT_EQ(m_controller->workOrderCount(), start + 4);
    // undoId marks the undo step. Raising it makes the next save of the same section count as new,
    // so that the state at the end of the earlier step is not merged with it.
    ++m_notebook->undoId;
    m_controller->saveElement(*section);
    EXPECT_EQ(m_controller->workOrderCount(), start + 5);
    // The notebook's own record is never put off.
    m_controller->saveElement(*m_notebook);
    m_controller->saveElement(*m_notebook);
    EXPECT_EQ(m_controller->workOrderCount(), start + 7);

    // An explicitly deferred element is written before any other write.
    m_controller->setDeferredElementGuid(other->guid());
    EXPECT_EQ(m_controller->workOrderCount(), start + 7);
    m_controller->saveNoteData("x", m_notebook->addFileRef(2, QStringLiteral("pdf"), {})->guid(), kQ3FormatPdf,
                               QString(), 0);
    EXPECT_EQ(m_controller->workOrderCount(), start + 9);
    EXPECT_TRUE(m_controller->deferredElementGuid().isEmpty());
}

// A repeated save still waiting for idle time is written by a commit that
// comes first: a notebook closed right after it (a master after its merge)
// keeps what was saved last. The idle time that follows writes nothing more.
TEST_F(Q3FileControllerWriteTest, ACommitWritesTheRepeatedSaveWaitingForIdleTime)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("first"));
    m_controller->saveElement(*section);
    section->setText(QStringLiteral("second"));
    // A repeat of the save above in the same undo step, so it is put off. At this point the order
    // already made carries the text "first", and "second" has yet to be written.
    m_controller->saveElement(*section);
    ASSERT_TRUE(commit());
    // Taken after the commit and before the event loop runs. If the commit wrote the waiting save
    // but left it marked as deferred, idle time would write it again and the count would move.
    const uint64_t committed = m_controller->workOrderCount();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_controller->workOrderCount(), committed);
    reopen();
    const std::optional<QString> record = m_controller->copyString(section->guid());
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->contains(QStringLiteral("<text>second</text>"))) << record->toStdString();
}

// Follows one block through three commits: named by the first directory, replaced but still
// untouched before the second, listed free by the second, and open to reuse before the third.
// Reusing it earlier would overwrite data that the directory on disk still names, and a crash
// before the next commit would lose it.
TEST_F(Q3FileControllerWriteTest, FreedBlocksAreReusedOnlyOnceACommitListsThemFree)
{
    makeNew();
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    auto other = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    const uint64_t packedDirectory = read().directoryOffset;
    m_controller->saveNoteData(Bytes('a', 1000), fileRef->guid(), kQ3FormatPdf, QString(), 0);
    ASSERT_TRUE(commit());
    const independent::Container first = read();
    const uint64_t firstBlock = first.elements.at(Key(fileRef)).location;

    // Rewritten, the old block is still named by the committed directory:
    // an element of the same size does not take it before the next commit.
    m_controller->saveNoteData(Bytes('b', 1000), fileRef->guid(), kQ3FormatPdf, QString(), 0);
    m_controller->saveNoteData(Bytes('o', 1000), other->guid(), kQ3FormatPdf, QString(), 0);
    ASSERT_TRUE(commit());
    const independent::Container second = read();
    // Both new blocks must lie behind the first one. Either of them would fit it exactly, at 64 +
    // 1000 = 1064 bytes, so a lower or equal location would mean that the old block was taken too
    // soon.
    EXPECT_GT(second.elements.at(Key(fileRef)).location, firstBlock);
    EXPECT_GT(second.elements.at(Key(other)).location, firstBlock);
    // The old block is free in the directory; the packed file's directory
    // was freed by the first commit (whose own directory stays as the slot
    // of the one after next).
    bool oldBlockFree = false, oldDirectoryFree = false;
    // A block counts as covering the old element only if it spans the prefix and the data, 1064
    // bytes from firstBlock. Containment is tested rather than equality, because adjacent free
    // blocks may be joined.
    for (const independent::Block &block : second.freeBlocks)
        oldBlockFree = oldBlockFree || (block.start <= firstBlock && block.end >= firstBlock + 64 + 1000);
    for (const independent::Block &block : first.freeBlocks)
        oldDirectoryFree = oldDirectoryFree || (block.start <= packedDirectory && block.end > packedDirectory);
    EXPECT_TRUE(oldBlockFree);
    EXPECT_TRUE(oldDirectoryFree);

    // Now that a commit lists free space, it is used: the next element goes
    // into a block that the second directory lists free.
    m_controller->saveNoteData(Bytes('c', 1000), other->guid(), kQ3FormatPdf, QString(), 0);
    ASSERT_TRUE(commit());
    const independent::Container third = read();
    const uint64_t thirdBlock = third.elements.at(Key(other)).location;
    bool inFreeBlock = false;
    // Searches the free list of the second commit, not the third: the space must have been free in
    // the directory that was on disk when the element was written.
    for (const independent::Block &block : second.freeBlocks)
        inFreeBlock = inFreeBlock || (block.start <= thirdBlock && block.end >= thirdBlock + 64 + 1000);
    EXPECT_TRUE(inFreeBlock);
    EXPECT_EQ(third.elements.at(Key(fileRef)).data, Bytes('b', 1000));

    // Opened again, the free blocks are used likewise.
    reopen();
    auto another = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    m_controller->saveNoteData(Bytes('d', 1000), another->guid(), kQ3FormatPdf, QString(), 0);
    ASSERT_TRUE(commit());
    const independent::Container reopened = read();
    // A location below the previous directory shows that the element went into a gap listed in the
    // reopened file, and was not appended at its end.
    EXPECT_LT(reopened.elements.at(Key(another)).location, third.directoryOffset);
    EXPECT_EQ(reopened.elements.at(Key(another)).data, Bytes('d', 1000));
}

// Separates the two kinds of commit: commit(false) returns true without writing a directory while
// a large write is outstanding, and an explicit commit waits for that write and includes it.
TEST_F(Q3FileControllerWriteTest, AutomaticCommitsDoNotWaitForLargeWrites)
{
    makeNew();
    auto small = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    auto large = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    // 64 + 999,936 bytes is not large; one byte more is.
    m_controller->saveNoteData(Bytes('s', 999936), small->guid(), kQ3FormatPdf, QString(), 0);
    EXPECT_EQ(m_controller->largeWorkOrderCount(), 0u);
    m_controller->saveNoteData(Bytes('l', 999937), large->guid(), kQ3FormatPdf, QString(), 0);
    EXPECT_EQ(m_controller->largeWorkOrderCount(), 1u);
    const uint64_t directory = read().directoryOffset;
    EXPECT_TRUE(m_controller->commit(false));
    // An unchanged directory offset is the evidence that the automatic commit wrote nothing, since
    // its return value of true alone would not tell a skipped commit from a finished one.
    EXPECT_EQ(read().directoryOffset, directory);
    ASSERT_TRUE(commit());
    EXPECT_EQ(m_controller->largeWorkOrderCount(), 0u);
    EXPECT_EQ(read().elements.at(Key(large)).data.size(), 999937);
}

TEST_F(Q3FileControllerWriteTest, ACommitWithNothingNewWritesNothing)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("S"));
    m_controller->saveElement(*section);
    ASSERT_TRUE(commit());
    // Clears the notebook's own change mark, so that neither queued elements nor the notebook's
    // record give the commits below a reason to write.
    m_notebook->setDirty(false);
    const std::optional<QByteArray> before = ReadTestFile(m_path);
    ASSERT_TRUE(commit());
    EXPECT_TRUE(m_controller->commit(false));
    // Compares the whole file byte for byte, so even a rewritten prefix or an identical directory
    // at another offset would show.
    EXPECT_EQ(ReadTestFile(m_path), before);
}

TEST_F(Q3FileControllerWriteTest, DeletedZidirFreeTheirUnusedFileRefsAtTheNextCommit)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("S"));
    auto page = m_notebook->add(kElementPage, QStringLiteral("P"), section.get());
    auto note = m_notebook->add(kElementNote, QStringLiteral("N"), page.get());
    auto kept = m_notebook->add(kElementNote, QStringLiteral("K"), page.get());
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    auto shared = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    // One reference belongs to this note alone and the other is also used by the kept note.
    // Deleting the note may therefore free the first but must leave the second in the file.
    note->setFileRefs({fileRef, shared});
    kept->setFileRefs({shared});
    for (const auto &element : {section, page, note, kept})
        m_controller->saveElement(*element);
    m_controller->saveNoteData(Bytes('f', 700), fileRef->guid(), kQ3FormatPdf, QString(), 0);
    m_controller->saveNoteData(Bytes('s', 700), shared->guid(), kQ3FormatPdf, QString(), 0);
    ASSERT_TRUE(commit());
    // Read while the element is still in the directory; after the deletion is committed, the file
    // no longer tells where its block was.
    const uint64_t fileRefBlock = read().elements.at(Key(fileRef)).location;

    // Passes the note's references along so that the controller can mark them as possibly deleted.
    // The note leaves the controller at once, but its references stay present until the commit,
    // which finds out whether another element still uses them.
    m_controller->deleteElement(*note, {fileRef, shared});
    m_notebook->remove(note->guid());
    EXPECT_FALSE(m_controller->isElementPresent(note->guid()));
    EXPECT_TRUE(fileRef->possiblyDeleted());
    EXPECT_TRUE(m_controller->isElementPresent(fileRef->guid()));
    ASSERT_TRUE(commit());

    const independent::Container file = read();
    EXPECT_EQ(file.elements.count(Key(note)), 0u);
    EXPECT_EQ(file.elements.count(Key(fileRef)), 0u);
    EXPECT_EQ(file.elements.count(Key(shared)), 1u);
    bool freed = false;
    // The freed block must cover the prefix and the 700 bytes of data, 764 bytes in all.
    for (const independent::Block &block : file.freeBlocks)
        freed = freed || (block.start <= fileRefBlock && block.end >= fileRefBlock + 64 + 700);
    EXPECT_TRUE(freed);
    // The reference may come back by undo: its locator stays in memory.
    EXPECT_TRUE(m_controller->locatorForGuid(fileRef->guid())->pendingFree);
}

TEST_F(Q3FileControllerWriteTest, AFullSavePacksTheFileAndTheControllerGoesOn)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("S"));
    auto page = m_notebook->add(kElementPage, QStringLiteral("P"), section.get());
    auto note = m_notebook->add(kElementNote, QStringLiteral("N"), page.get());
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), Bytes('d', 3000));
    note->setFileRefs({fileRef});
    // Each round writes the same four elements again and commits, leaving the blocks of the round
    // before unused. The assertion after the loop makes sure that there is free space, without
    // which the packing checks would prove nothing.
    for (int round = 0; round < 3; ++round) {
        for (const auto &element : {section, page, note})
            m_controller->saveElement(*element);
        ++m_notebook->undoId;
        m_controller->saveNoteData(Bytes('d', 3000), fileRef->guid(), kQ3FormatPdf, QString(), 0);
        ASSERT_TRUE(commit());
    }
    ASSERT_FALSE(read().freeBlocks.empty());

    // Passed by reference: the path is filled in by the call. Here the notebook is saved over its
    // own file, so the returned GUID is the notebook's own and the path comes back as m_path.
    QString inPlace;
    const std::optional<QString> guid = m_controller->saveNotebookTo(inPlace);
    ASSERT_TRUE(guid);
    EXPECT_EQ(*guid, m_notebook->guid());
    EXPECT_EQ(inPlace, m_path);
    const independent::Container file = read();
    EXPECT_TRUE(file.freeBlocks.empty());
    // Packed from offset 64: each section with its pages and zidir, file data, notebook.
    const std::shared_ptr<NBElement> first = m_notebook->children().front();
    // The first section and page are those from makeNew(). The array gives the order of the
    // records in the file, with the notebook last, whereas the directory checked below names the
    // notebook first.
    const QByteArray order[] = {Key(first),  Key(first->children().front()), Key(section), Key(page), Key(note),
                                Key(fileRef), file.guid};
    uint64_t expected = 64;
    for (const QByteArray &key : order) {
        ASSERT_EQ(file.elements.count(key), 1u);
        const independent::Element &element = file.elements.at(key);
        EXPECT_EQ(element.location, expected) << element.entryType.toStdString();
        // Carries the end of this record over as the required start of the next. A 3000-byte
        // payload at offset 2000 with no stored extension, for example, would put the next record
        // at 5064, and any gap or overlap fails at the record where it occurs.
        expected = element.location + 64 + uint64_t(element.extension.size() + element.data.size());
    }
    EXPECT_EQ(file.directoryOffset, expected);
    EXPECT_EQ(file.entryOrder.front(), file.guid);
    EXPECT_EQ(file.elements.at(Key(fileRef)).data, Bytes('d', 3000));
    // The space lists held in memory describe the old layout and must be emptied with the full
    // save. An entry left over would let a later write land on live data in the packed file.
    EXPECT_TRUE(m_controller->pendingSpace().empty());
    EXPECT_TRUE(m_controller->freeSpace().empty());
    EXPECT_TRUE(FolderNames(m_folder.path()).filter(QStringLiteral(".tmp")).isEmpty());

    // Later writes go on in the new file.
    section->setText(QStringLiteral("S2"));
    m_controller->saveElement(*section);
    ASSERT_TRUE(commit());
    EXPECT_TRUE(read().elements.at(Key(section)).data.contains("S2"));
}

TEST_F(Q3FileControllerWriteTest, SaveAsWritesANewNotebookGuidAndKeepsTheOpenFile)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("S"));
    auto page = m_notebook->add(kElementPage, QStringLiteral("P"), section.get());
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("png"), Bytes('i', 100));
    page->setFileRefs({fileRef});
    m_controller->saveElement(*section);
    m_controller->saveElement(*page);
    ASSERT_TRUE(commit());
    // The whole file is kept for comparison, because saving a copy must not change a single byte
    // of the notebook that stays open.
    const std::optional<QByteArray> before = ReadTestFile(m_path);

    QString other = m_folder.filePath(QStringLiteral("Copy.HFquilo3"));
    const std::optional<QString> guid = m_controller->saveNotebookTo(other);
    ASSERT_TRUE(guid);
    EXPECT_NE(*guid, m_notebook->guid());
    const independent::Container copy = read(other);
    EXPECT_EQ(copy.guid, guid->toLatin1());
    EXPECT_EQ(copy.entryOrder.front(), guid->toLatin1());
    // Six elements: the notebook, the section and page from makeNew(), the two added here and the
    // file reference. The next two checks show that the section and page are in the copy under
    // other GUIDs than in the open notebook.
    EXPECT_EQ(copy.elements.size(), 6u);
    EXPECT_EQ(copy.elements.count(Key(section)), 0u);
    EXPECT_EQ(copy.elements.count(Key(page)), 0u);
    EXPECT_TRUE(copy.freeBlocks.empty());
    // The open notebook keeps its GUID and file.
    EXPECT_EQ(m_controller->notebookPath(), m_path);
    EXPECT_EQ(ReadTestFile(m_path), before);
    // A save and commit after the copy was made show that the controller still writes to its own
    // file and under its own GUID.
    m_controller->saveElement(*section);
    EXPECT_TRUE(commit());
    EXPECT_EQ(read().guid, m_notebook->guid().toLatin1());
}

// Takes the preview through three states: written by a full save, written by an ordinary commit,
// and dropped once the first section has a password, so that no picture of a protected page is
// left readable in the file.
TEST_F(Q3FileControllerWriteTest, APreviewIsScaledInFullSavesAndDroppedUnderASectionPassword)
{
    makeNew();
    auto section = std::static_pointer_cast<StoredRecord>(m_notebook->children().front());
    struct Case {
        QSize cover;
        QSize stored;
    };
    // The width is limited to 1024 and the proportions are kept: 3000 by 2000 becomes 1024 by
    // 682.67, so 683. A cover of 800 by 600 is already within the limit and is not enlarged.
    const Case cases[] = {{{3000, 2000}, {1024, 683}}, {{800, 600}, {800, 600}}};
    for (const Case &row : cases) {
        m_notebook->cover = QImage(row.cover, QImage::Format_RGB32);
        m_notebook->cover.fill(Qt::darkCyan);
        QString inPlace;
        ASSERT_TRUE(m_controller->saveNotebookTo(inPlace));
        const independent::Container file = read();
        const QByteArray preview = m_controller->previewGuid().toLatin1();
        ASSERT_EQ(file.elements.count(preview), 1u);
        EXPECT_EQ(file.elements.at(preview).prefixType, "PRVW");
        // Scaled, the height is rounded either way.
        const QSize stored = QImage::fromData(file.elements.at(preview).data, "JPEG").size();
        EXPECT_EQ(stored.width(), row.stored.width());
        EXPECT_LE(std::abs(stored.height() - row.stored.height()), 1);
    }
    // A commit that must rebuild the cover writes it as data under the preview's entry.
    m_notebook->coverNeeded = true;
    m_notebook->setDirty(true);
    ASSERT_TRUE(commit());
    const QByteArray preview = m_controller->previewGuid().toLatin1();
    // An element's type is held twice, in the prefix before its data and in its directory entry.
    // After an ordinary commit the two differ here, so code that looks for the preview has to go
    // by the entry.
    EXPECT_EQ(read().elements.at(preview).prefixType, "DATA");
    EXPECT_EQ(read().elements.at(preview).entryType, "PRVW");
    // A first section with a password keeps no preview.
    section->password = QStringLiteral("_J9..ABCDefghijk");
    m_notebook->setDirty(true);
    ASSERT_TRUE(commit());
    EXPECT_EQ(read().elements.count(preview), 0u);
}

// Deciphers the stored text with the openssl tool instead of the program's own code, so an error
// shared by its enciphering and deciphering cannot go unnoticed. The text is checked after a
// commit, after a full save, and after the password is removed.
TEST_F(Q3FileControllerWriteTest, TextUnderASectionPasswordIsStoredEnciphered)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("Secret"));
    section->password = QStringLiteral("Xk3.9aQw0Zp");
    auto page = m_notebook->add(kElementPage, QStringLiteral("P"), section.get());
    auto note = m_notebook->add(kElementNote, QStringLiteral("T"), page.get());
    auto fileRef = m_notebook->addFileRef(2, QString(), QByteArray());
    note->setFileRefs({fileRef});
    note->lumx = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lumaret>caf\u00e9 notes</lumaret>");

    // The key: the first 8 bytes of the hash, each byte's last bit unused.
    const QByteArray key = section->password.toUtf8().left(8);
    // The stored form is base64 over one byte with the padding count, followed by the DES blocks.
    // If 72 bytes are deciphered and the count is 3, the text is the first 69. Empty input or a
    // failed tool gives an empty result, which fails the comparison with the text.
    const auto decipher = [&](const QByteArray &stored) -> QByteArray {
        const QByteArray raw = QByteArray::fromBase64(stored);
        if (raw.isEmpty())
            return {};
        const int padding = uint8_t(raw[0]);
        // Single DES belongs to OpenSSL's legacy provider, and once one provider is named the
        // default one has to be named too. With -nopad the tool leaves the padding in place,
        // because its length is given by the first stored byte and not by OpenSSL's own scheme.
        const std::optional<QByteArray> plain = RunTool(
            QStringLiteral("/usr/bin/openssl"),
            {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-des-ecb"), QStringLiteral("-provider"),
             QStringLiteral("legacy"), QStringLiteral("-provider"), QStringLiteral("default"), QStringLiteral("-nopad"),
             QStringLiteral("-K"), QString::fromLatin1(key.toHex())},
            raw.mid(1));
        return plain ? plain->left(plain->size() - padding) : QByteArray();
    };

    m_controller->saveTextNoteData(*note, fileRef->guid(), note->lumx, section->savePassword(), page->guid());
    ASSERT_TRUE(commit());
    independent::Element stored = read().elements.at(Key(fileRef));
    EXPECT_EQ(stored.entryType, "CRYP");
    EXPECT_EQ(stored.format, "LUMX");
    EXPECT_FALSE(stored.data.contains("lumaret"));
    // Compared as UTF-8 bytes. The accented letter takes two bytes there, so a text enciphered in
    // another encoding, or cut by counting characters, would not match.
    EXPECT_EQ(decipher(stored.data), note->lumx.toUtf8());

    QString inPlace;
    ASSERT_TRUE(m_controller->saveNotebookTo(inPlace));
    stored = read().elements.at(Key(fileRef));
    EXPECT_EQ(stored.entryType, "CRYP");
    EXPECT_EQ(decipher(stored.data), note->lumx.toUtf8());

    // Without a password the text is stored as it is. (Saved "as" its own
    // path, the notebook is saved in place.)
    section->password.clear();
    ASSERT_EQ(inPlace, m_path);
    ASSERT_EQ(m_controller->saveNotebookTo(inPlace), m_notebook->guid());
    stored = read().elements.at(Key(fileRef));
    EXPECT_EQ(stored.entryType, "DATA");
    EXPECT_EQ(stored.data, note->lumx.toUtf8());
}

// A whole-file save copies a note's stored data as it is stored: a text kept
// enciphered (one that could not be read) stays enciphered.
TEST_F(Q3FileControllerWriteTest, AWholeFileSaveCopiesStoredDataWithItsTypeAndFormat)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("Secret"));
    section->password = QStringLiteral("Xk3.9aQw0Zp");
    auto page = m_notebook->add(kElementPage, QStringLiteral("P"), section.get());
    auto note = m_notebook->add(kElementNote, QStringLiteral("T"), page.get());
    auto fileRef = m_notebook->addFileRef(2, QString(), QByteArray());
    note->useFileRef(fileRef);
    m_controller->saveTextNoteData(*note, fileRef->guid(), QStringLiteral("<?xml version=\"1.0\"?>\n<lumaret/>"),
                                   section->savePassword(), page->guid());
    ASSERT_TRUE(commit());
    const independent::Element before = read().elements.at(Key(fileRef));
    ASSERT_EQ(before.entryType, "CRYP");
    // The reference reads the bytes as the store holds them.
    fileRef->bytes = before.data;

    QString inPlace;
    ASSERT_TRUE(m_controller->saveNotebookTo(inPlace));
    const independent::Element after = read().elements.at(Key(fileRef));
    EXPECT_EQ(after.entryType, "CRYP");
    EXPECT_EQ(after.format, "LUMX");
    EXPECT_EQ(after.data, before.data);
}

// A write that fails keeps the element's committed version: the directory
// goes on naming the old block, the failed block is never named, the source
// file stays, the user hears once, and the next commit writes it again.
namespace {

// Fails the element write that is the target's in count (1 the first), on
// the work queue, as a full disk would; 0 fails none.
struct FailingWrite {
    // Atomic, because the hook counts on the work queue while the test thread sets and reads the
    // values.
    static inline std::atomic<int> target{0};
    static inline std::atomic<int> count{0};
    static void hook(const char *step)
    {
        // The count rises only for element writes, since other steps stop at the name check. It is
        // 1 at the first write and never comes back to 0, which is why a target of 0 fails none.
        // With a target of 3, two writes pass and the third throws.
        if (std::strcmp(step, "element written") == 0 && ++count == target)
            throw std::runtime_error("disk full");
    }
    explicit FailingWrite(int failing)
    {
        // Both values are set before the hook is installed, so that no write is counted against
        // the figures of an earlier object.
        target = failing;
        count = 0;
        SetReplacementStepHook(hook);
    }
    // Removing the hook when the scope ends lets the retry after it succeed, also when an ASSERT
    // leaves the test early.
    ~FailingWrite() { SetReplacementStepHook(nullptr); }
};

} // namespace

// A change of records and the data they name, with each of its writes
// failing in turn: the commit fails and leaves the file as it was (no record
// names data that was never written), and the next commit writes the failed
// element again and commits the whole change.
TEST_F(Q3FileControllerWriteTest, ACommitWhoseWriteFailedCommitsNothingAndTheNextCommitsTheWholeChange)
{
    int writes = 0;
    // The first pass, with 0, lets all writes succeed and records how many there are. The passes
    // after it fail write 1, 2 and so on up to that number, so with six writes the body runs seven
    // times.
    for (int failing = 0; failing == 0 || failing <= writes; ++failing) {
        SCOPED_TRACE(failing);
        makeNew();
        auto section = m_notebook->add(kElementSection, QStringLiteral("Work"));
        auto page = m_notebook->add(kElementPage, QStringLiteral("Monday"), section.get());
        auto kept = m_notebook->addFileRef(2, QStringLiteral("png"), QByteArray());
        m_controller->saveNoteData(Bytes('k', 300), kept->guid(), kQ3FormatPng, QString(), 0);
        ASSERT_TRUE(commit());
        // Taken after a first commit, so there is a committed state, including an older version of
        // the kept element, to which a failed commit must hold.
        const independent::Container before = read();

        auto note = m_notebook->add(kElementNote, QStringLiteral("See the picture"), page.get());
        auto picture = m_notebook->addFileRef(2, QStringLiteral("png"), QByteArray());
        {
            // Before the writes, which run as soon as they are asked for.
            const FailingWrite failure(failing);
            for (const auto &element : {section, page, note})
                m_controller->saveElement(*element);
            m_controller->saveNoteData(Bytes('p', 500), picture->guid(), kQ3FormatPng, QString(), 0);
            // Replaces committed data, while the other four writes add new elements. The old 300
            // bytes must stay the named version until the whole change is committed.
            m_controller->saveNoteData(Bytes('K', 700), kept->guid(), kQ3FormatPng, QString(), 0);
            BWError error;
            // Expects success in the first pass only; one failed write is enough to refuse the
            // whole commit, whichever it was.
            EXPECT_EQ(m_controller->commit(true, &error), failing == 0);
            if (failing == 0)
                writes = FailingWrite::count;
        }
        if (failing > 0) {
            const independent::Container after = read();
            // The contents being equal shows that no element changed, and the directory offset
            // being equal shows that no new directory was written.
            EXPECT_EQ(independent::Contents(after), independent::Contents(before));
            EXPECT_EQ(after.directoryOffset, before.directoryOffset);
            EXPECT_TRUE(commit());
        }
        const independent::Container file = read();
        ASSERT_TRUE(file.elements.count(Key(note)));
        EXPECT_TRUE(file.elements.at(Key(note)).data.contains("See the picture"));
        ASSERT_TRUE(file.elements.count(Key(picture)));
        EXPECT_EQ(file.elements.at(Key(picture)).data, Bytes('p', 500));
        EXPECT_EQ(file.elements.at(Key(kept)).data, Bytes('K', 700));
        // The next pass begins with makeNew() again, so the controller is let go first, then the
        // notebooks, and the file is removed last, when the controller no longer uses it.
        m_controller.reset();
        m_maker.notebooks.clear();
        QFile::remove(m_path);
    }
    // The three records, the two data elements and the notebook's own record.
    EXPECT_EQ(writes, 6);
}

TEST_F(Q3FileControllerWriteTest, AFailedCopyInKeepsTheCommittedVersionAndIsWrittenAgain)
{
    makeNew();
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    auto other = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    m_controller->saveNoteData("committed", fileRef->guid(), kQ3FormatPdf, QString(), 0);
    ASSERT_TRUE(commit());

    // A folder where the outside file should be: its copy fails when read.
    const QString source = m_folder.filePath(QStringLiteral("Report.pdf"));
    ASSERT_TRUE(QDir().mkpath(source));
    // The last argument asks for the outside file to be deleted after it has been copied in. That
    // must wait until the data is safely committed; here the copy fails, so the source has to be
    // still there afterwards.
    m_controller->saveNoteFile(source, fileRef->guid(), true);
    m_controller->saveNoteData("other", other->guid(), kQ3FormatPdf, QString(), 0);
    BWError error;
    EXPECT_FALSE(m_controller->commit(true, &error));
    EXPECT_FALSE(error.failureReason.isEmpty());
    EXPECT_TRUE(m_alerts.alerts.empty());
    const independent::Container file = read();
    EXPECT_EQ(file.elements.at(Key(fileRef)).data, QByteArray("committed"));
    // The other element was written without trouble, but it belongs to the same change and stays
    // out of the file until the failed one has been written too.
    EXPECT_FALSE(file.elements.count(Key(other)));
    EXPECT_EQ(m_controller->copyData(fileRef->guid()), QByteArray("committed"));
    EXPECT_TRUE(QFileInfo(source).isDir());

    // Without an error asked for, the store keeps the reason for the
    // notebook's alert however often it fails, and shows none itself.
    EXPECT_FALSE(m_controller->commit(true));
    EXPECT_FALSE(m_controller->commit(true));
    EXPECT_TRUE(m_alerts.alerts.empty());
    EXPECT_NE(m_controller->failure(), 0);
    EXPECT_EQ(read().elements.at(Key(fileRef)).data, QByteArray("committed"));

    // Once the file can be read, the next commit writes it, with the rest of
    // the change, deletes it and ends the run of failures.
    ASSERT_TRUE(QDir(source).removeRecursively());
    ASSERT_TRUE(WriteTestFile(source, "new version"));
    ASSERT_TRUE(commit());
    EXPECT_EQ(m_controller->failure(), 0);
    EXPECT_EQ(read().elements.at(Key(fileRef)).data, QByteArray("new version"));
    EXPECT_EQ(read().elements.at(Key(other)).data, QByteArray("other"));
    EXPECT_FALSE(QFileInfo::exists(source));
}

// Two controllers on one file, as two processes are after the user opened a
// notebook in use anyway: the first to commit wins; the other sees a file
// prefix it did not write and refuses to commit, leaving the file as the
// first left it.
TEST_F(Q3FileControllerWriteTest, ACommitRefusesWhenAnotherProcessCommittedSince)
{
    makeNew();
    StoredNotebookMaker otherMaker;
    // The maker is set globally and decides who owns the notebook of the next controller that is
    // opened. It is switched for this one call and set back before the first ASSERT that could
    // leave the test.
    SetQ3NotebookMaker(&otherMaker);
    m_alerts.answers = {0};  // "Open" to "Notebook in use?"
    QString guid;
    int32_t type = kNotebookTypeNone;
    const std::shared_ptr<Q3FileController> other =
        Q3FileController::controllerWithOldFile(m_path, nullptr, guid, type, true);
    SetQ3NotebookMaker(&m_maker);
    ASSERT_TRUE(other);
    ASSERT_NE(other.get(), m_controller.get());
    // The second notebook is owned by otherMaker, which is declared before the controller and
    // therefore destroyed after it.
    StoredNotebook &otherNotebook = *otherMaker.notebooks.back();

    auto theirs = otherNotebook.addFileRef(2, QStringLiteral("pdf"), QByteArray());
    other->saveNoteData("theirs", theirs->guid(), kQ3FormatPdf, QString(), 0);
    BWError error;
    ASSERT_TRUE(other->commit(true, &error)) << error.failureReason.toStdString();

    auto ours = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    m_controller->saveNoteData("ours", ours->guid(), kQ3FormatPdf, QString(), 0);
    // Tried twice, because a refused commit must not take the changed file prefix as its own; if
    // it did, the second attempt would go through and overwrite what the other controller
    // committed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(m_controller->commit(true, &error));
        EXPECT_EQ(error.failureReason, FileErrorDescription(kFileErrorInUse) + u'.');
        const independent::Container file = read();
        EXPECT_EQ(file.elements.at(Key(theirs)).data, QByteArray("theirs"));
        EXPECT_FALSE(file.elements.count(Key(ours)));
    }
    // The other goes on committing.
    other->saveNoteData("theirs again", theirs->guid(), kQ3FormatPdf, QString(), 0);
    EXPECT_TRUE(other->commit(true));
    EXPECT_EQ(read().elements.at(Key(theirs)).data, QByteArray("theirs again"));
}

TEST_F(Q3FileControllerWriteTest, WritesAskedForDuringAFullSaveRunAfterIt)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("S"));
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    // Runs while the section is being saved. The fullSaving() check limits the late write to the
    // full save, and the data it asks for must be held back until that save is over.
    section->duringSave = [&] {
        if (m_controller->fullSaving())
            m_controller->saveNoteData("late", fileRef->guid(), kQ3FormatPdf, QString(), 0);
    };
    QString inPlace;
    ASSERT_TRUE(m_controller->saveNotebookTo(inPlace));
    // The callback refers to local variables and is cleared as soon as it has done its work, so
    // that the commit below does not call it again.
    section->duringSave = nullptr;
    // Shows that the late write was really held back: an order created during the full save would
    // have logged this assertion.
    EXPECT_FALSE(m_log.hasAssertion(QStringLiteral("Work order created during full save")));
    ASSERT_TRUE(commit());
    EXPECT_EQ(read().elements.at(Key(fileRef)).data, QByteArray("late"));
}

TEST_F(Q3FileControllerWriteTest, ExportsReplaceTheDestinationWhole)
{
    makeNew();
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    m_controller->saveNoteData("exported", fileRef->guid(), kQ3FormatPdf, QString(), 0);
    ASSERT_TRUE(commit());
    const QString exportFolder = m_folder.filePath(QStringLiteral("out"));
    const QString destination = exportFolder + QStringLiteral("/Report.pdf");
    ASSERT_TRUE(WriteTestFile(destination, "an older export"));

    BWError error;
    EXPECT_TRUE(m_controller->exportData(fileRef->guid(), destination, &error));
    EXPECT_EQ(ReadTestFile(destination), QByteArray("exported"));
    // The folder must hold the exported file and nothing else, so an unfinished or temporary file
    // left by the replacement would be found here.
    EXPECT_EQ(FolderNames(exportFolder), QStringList{QStringLiteral("Report.pdf")});

    // Nothing to export: the destination stays as it was.
    EXPECT_FALSE(m_controller->exportData(QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000FF"), destination,
                                          &error));
    EXPECT_EQ(ReadTestFile(destination), QByteArray("exported"));
    EXPECT_EQ(FolderNames(exportFolder), QStringList{QStringLiteral("Report.pdf")});
}

// Calls fileTimerPopped() directly instead of waiting for the timer, and takes two watched files
// through three checks: unchanged, changed, and gone from disk.
TEST_F(Q3FileControllerWriteTest, ChangedOutsideFilesComeBackIntoTheNotebook)
{
    makeNew();
    auto section = m_notebook->add(kElementSection, QStringLiteral("S"));
    auto page = m_notebook->add(kElementPage, QStringLiteral("P"), section.get());
    auto note = m_notebook->add(kElementNote, QStringLiteral("N"), page.get());
    auto gone = m_notebook->add(kElementNote, QStringLiteral("G"), page.get());
    auto fileRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    auto goneRef = m_notebook->addFileRef(2, QStringLiteral("pdf"), QByteArray());
    // The changed file belongs to a note on this page. Making it the shown page is what leads to
    // the single reload expected after the file has come back.
    m_notebook->shownPage = page->guid();
    const QString outside = m_folder.filePath(QStringLiteral("opened.pdf"));
    const QString outsideOfGone = m_folder.filePath(QStringLiteral("gone.pdf"));
    ASSERT_TRUE(WriteTestFile(outside, "as exported"));
    ASSERT_TRUE(WriteTestFile(outsideOfGone, "as exported"));
    const uint64_t exported = uint64_t(QFileInfo(outside).lastModified().toSecsSinceEpoch());

    // Registered first under another path for the same reference. The next call replaces it, so
    // that two observers remain and the first has the newer path.
    m_controller->addFileObserver(m_folder.filePath(QStringLiteral("older path.pdf")), *note, fileRef->guid(), 0);
    m_controller->addFileObserver(outside, *note, fileRef->guid(), exported);
    m_controller->addFileObserver(outsideOfGone, *gone, goneRef->guid(), exported);
    ASSERT_EQ(m_controller->fileObservers().size(), 2u);
    EXPECT_EQ(m_controller->fileObservers()[0].path, outside);
    EXPECT_TRUE(m_controller->fileObserverTimerRunning());
    QStringList observed;
    m_controller->addObservedFilesToArray(observed);
    EXPECT_EQ(observed, (QStringList{outside, outsideOfGone}));

    // Unchanged: nothing is written.
    const uint64_t orders = m_controller->workOrderCount();
    m_controller->fileTimerPopped();
    EXPECT_EQ(m_controller->workOrderCount(), orders);

    // Changed by the other program: copied back at the next check.
    m_notebook->remove(gone->guid());
    for (const QString &path : {outside, outsideOfGone}) {
        ASSERT_TRUE(WriteTestFile(path, "edited elsewhere"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Moves the file time 60 seconds past the exported one. The times are compared in whole
        // seconds, so an edit made within the same second as the export could otherwise pass as
        // unchanged. Opening with ReadWrite keeps the new content, as it does not truncate.
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(exported) + 60),
                                     QFileDevice::FileModificationTime));
    }
    m_controller->fileTimerPopped();
    // Only the note that is still in the notebook is reported as edited, although both files
    // changed.
    EXPECT_EQ(m_notebook->editedOutside, QStringList{note->guid()});
    EXPECT_EQ(fileRef->cacheDrops, 1);
    EXPECT_EQ(m_notebook->reloads, 1);
    ASSERT_TRUE(commit());
    EXPECT_EQ(read().elements.at(Key(fileRef)).data, QByteArray("edited elsewhere"));
    // Until the copy is committed, the reference points to the outside file as its pending source;
    // afterwards the data has to come from the notebook.
    EXPECT_TRUE(fileRef->pendingPath().isEmpty());
    // The note of the other file is gone: its file stays watched, untouched.
    EXPECT_EQ(m_controller->fileObservers().size(), 2u);

    // Files that disappear are no longer watched; the timer stops with the last.
    QFile::remove(outside);
    QFile::remove(outsideOfGone);
    m_controller->fileTimerPopped();
    EXPECT_TRUE(m_controller->fileObservers().empty());
    EXPECT_FALSE(m_controller->fileObserverTimerRunning());
}

} // namespace Q3FileControllerWriteTests
