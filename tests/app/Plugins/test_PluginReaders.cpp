/*
 * Builds small notebook files in memory, damages a chosen field or byte, writes them to the
 * fixture's folder and compares what the readers return with a table row. Version-3 files go from
 * fixture::Build through ReadQ3DBDirectoryAux to single entries; version-2 files go from
 * compound::Build through OpenCompoundFile to a walk over node indices. CopyQuicklookImageData
 * covers either path, from a file name to the picture. A wrong index from the caller is asserted
 * in the log, while wrong values inside a file are refused without an assertion.
 */
#include "BWFileReader.h"
#include "CompoundFileReader.h"
#include "CompoundFixture.h"
#include "ContainerFixture.h"
#include "Core/Q3DB.h"
#include "PluginFilesTest.h"
#include "Q3DBDirectoryReader.h"
#include "QuickLookImage.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The plug-ins' readers of version-3 directories and version-2 compound
// files on files made here: their checks, their texts, their walks, and
// damaged files.

namespace PluginReadersTests {

namespace {

using PluginReadersTest = PluginFilesTest;

// Gives one notebook element and count - 1 notes, so a count below 1 still yields one element. The
// number that ends the GUID starts at 11 and must keep two digits to fill the last group of
// twelve, which holds for counts up to 90.
std::vector<fixture::Element> Elements(int count)
{
    std::vector<fixture::Element> elements{{"NTBK", "XML ", fixture::kNotebookGuid, "<notebook/>"}};
    for (int i = 1; i < count; ++i)
        elements.push_back(
            {"NOTE", "XML ", "0A1B2C3D-0000-4000-8000-0000000001" + QByteArray::number(i + 10), "<note/>"});
    return elements;
}

} // namespace

// Each refusal of the directory reader, with its text; a refused read
// leaves the caller's places as they were.
TEST_F(PluginReadersTest, DirectoryRefusalsSayWhy)
{
    struct Case {
        const char *what;
        std::function<void(fixture::Container &)> damage;
        const char *text;  // null: read
    };
    // Puts an 8-byte number at an offset from the start of the file. The inner lambda captures by
    // value because offset and value are gone by the time it runs.
    const auto prefixInteger = [](int offset, uint64_t value) {
        return [=](fixture::Container &file) { fixture::PutInteger(file.bytes, offset, value, 8); };
    };
    // Counts its offset from the directory element instead: the tag is at 0, the type at 4, the
    // data format at 8 and the 8-byte data length at 12.
    const auto elementInteger = [](int offset, uint64_t value, int width) {
        return [=](fixture::Container &file) {
            fixture::PutInteger(file.bytes, qsizetype(file.directoryOffset) + offset, value, width);
        };
    };
    // The rows near the largest number guard against sums that wrap: a directory offset of 2^64 -
    // 101 plus 256 comes to 155, and a length of 2^64 - 64 plus a 64-byte element prefix comes to
    // 0. That length and 64 * 40 are multiples of 64, so neither can be refused as an uneven
    // number of entries; 650 can, being ten entries and 10 bytes over.
    const Case cases[] = {
        {"a whole file", [](fixture::Container &) {}, nullptr},
        {"shorter than its prefix", [](fixture::Container &file) { file.bytes.truncate(63); },
         "I can't read the file prefix"},
        {"another magic", [](fixture::Container &file) { file.bytes[3] = 'C'; }, "The file signature is incorrect"},
        {"a recorded length past the file's end",
         [](fixture::Container &file) { fixture::PutInteger(file.bytes, 8, uint64_t(file.bytes.size()) + 1, 8); },
         "The file length recorded in the prefix is incorrect"},
        {"a recorded length below the directory offset + 256, the directory readable",
         [](fixture::Container &file) {
             // The added zeros leave plenty of file behind the directory, so the refusal has to
             // come from the recorded length and not from the file's real end.
             file.bytes += QByteArray(400, '\0');
             fixture::PutInteger(file.bytes, 8, file.directoryOffset + 255, 8);
         },
         "The file length recorded in the prefix is incorrect"},
        {"a directory offset near the largest number", prefixInteger(16, ~uint64_t(0) - 100),
         "The file length recorded in the prefix is incorrect"},
        {"another element tag", [](fixture::Container &file) { file.bytes[qsizetype(file.directoryOffset)] = 'X'; },
         "The file directory element is incorrect"},
        {"another element type", elementInteger(4, 0x45455246, 4), "The file directory element is incorrect"},
        {"another data format", elementInteger(8, 0x45455246, 4), "The file directory element is incorrect"},
        {"a directory of 650 bytes", elementInteger(12, 650, 8), "The file directory element is incorrect"},
        {"a directory ending past the recorded length", elementInteger(12, 64 * 40, 8),
         "The file directory element is incorrect"},
        {"a directory length near the largest number", elementInteger(12, ~uint64_t(63), 8),
         "The file directory element is incorrect"},
    };
    for (const Case &row : cases) {
        // Built anew for each row, so damage does not add up. Ten entries of 64 bytes make a
        // directory of 640 bytes.
        fixture::Container file = fixture::Build(Elements(10));
        row.damage(file);
        const std::unique_ptr<BWFileReader> reader =
            BWFileReader::create(write(QStringLiteral("N.HFquilo3"), file.bytes));
        ASSERT_TRUE(reader);
        Q3DBDirectoryData entries;
        std::array<uint8_t, 64> prefix;
        // 0xEE, 7 and "untouched" show which of the caller's places were written. On success the
        // prefix and the length change and the text stays; on refusal only the text changes.
        prefix.fill(0xEE);
        uint64_t length = 7;
        QString text = QStringLiteral("untouched");
        const uint64_t count = ReadQ3DBDirectoryAux(*reader, entries, &prefix, &length, &text);
        if (!row.text) {
            EXPECT_EQ(count, 10u) << row.what;
            EXPECT_EQ(entries.length, 640u);
            EXPECT_EQ(length, file.logicalSize);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(prefix.data()), 64), file.bytes.left(64));
            EXPECT_EQ(Q3DBEntryAt(entries, 9).location, file.locations[9]);
            // A caller's index past the directory is asserted, not read.
            EXPECT_EQ(Q3DBEntryAt(entries, 10).location, 0u);
            EXPECT_EQ(log.assertions(), QStringList(QStringLiteral("Bad entry index")));
            // This assertion was provoked on purpose; left in the log it would fail the check
            // after the loop.
            log.clear();
            EXPECT_EQ(text, QStringLiteral("untouched"));
            continue;
        }
        // A count of zero is how a refusal is reported; the reason is in the text alone.
        EXPECT_EQ(count, 0u) << row.what;
        EXPECT_EQ(text, QLatin1String(row.text)) << row.what;
        EXPECT_EQ(length, 7u) << row.what;
        EXPECT_EQ(prefix[0], 0xEE) << row.what;
        EXPECT_FALSE(entries.entries) << row.what;
    }
    EXPECT_TRUE(log.assertions().isEmpty()) << log.records().join(u'\n').toStdString();
}

// An element's format and data are read only when the whole element, its
// prefix and its data, ends within the recorded length; sums that overflow
// are no way past the check.
TEST_F(PluginReadersTest, ElementsAreReadOnlyWithinTheRecordedLength)
{
    struct Case {
        const char *what;
        std::function<void(fixture::Container &)> damage;
        bool read;
    };
    // Entry field 4 is the element's location and field 12 its data length, which leaves out the
    // 64-byte prefix. Location + 64 + data length may equal the recorded length but not exceed it:
    // subtracting 64 in the second row meets the limit exactly, subtracting 63 passes it by one.
    // In the last two rows 2^64 - 33 plus 64 wraps to 31, which a plain sum would let through.
    const Case cases[] = {
        {"the element as written", [](fixture::Container &) {}, true},
        {"data ending at the recorded length",
         [](fixture::Container &file) { file.setEntryInteger(0, 12, file.logicalSize - file.locations[0] - 64, 8); },
         true},
        {"data ending one byte past it",
         [](fixture::Container &file) { file.setEntryInteger(0, 12, file.logicalSize - file.locations[0] - 63, 8); },
         false},
        {"a prefix past it", [](fixture::Container &file) { file.setEntryInteger(0, 4, file.logicalSize - 63, 8); },
         false},
        {"a location near the largest number",
         [](fixture::Container &file) { file.setEntryInteger(0, 4, ~uint64_t(0) - 32, 8); }, false},
        {"a data length near the largest number",
         [](fixture::Container &file) { file.setEntryInteger(0, 12, ~uint64_t(0) - 32, 8); }, false},
    };
    // Entry 0 is the element read; those after it give the directory its least room.
    std::vector<fixture::Element> elements = Elements(3);
    // Put at the front so that it becomes entry 0 and locations[0], which the rows above change.
    elements.insert(elements.begin(), {"DATA", "LUMX", "0A1B2C3D-0000-4000-8000-000000000001", "lumx"});
    for (const Case &row : cases) {
        fixture::Container file = fixture::Build(elements);
        row.damage(file);
        const std::unique_ptr<BWFileReader> reader =
            BWFileReader::create(write(QStringLiteral("E.HFquilo3"), file.bytes));
        ASSERT_TRUE(reader);
        Q3DBDirectoryData entries;
        uint64_t length = 0;
        // The directory reader accepts all four entries in each row, wherever entry 0 points. The
        // limit is applied when the element is read, so the length obtained here has to be handed
        // on.
        ASSERT_EQ(ReadQ3DBDirectoryAux(*reader, entries, nullptr, &length, nullptr), 4u) << row.what;
        const Q3DBEntryFields entry = Q3DBEntryAt(entries, 0);
        const std::optional<uint32_t> format = ReadQ3DBElementFormat(*reader, entry, length);
        const std::optional<QByteArray> data = CopyQ3DBData(*reader, entry, length);
        // The format lies in the element's prefix, yet it is refused as well when only the data
        // runs too far.
        EXPECT_EQ(format.has_value(), row.read) << row.what;
        EXPECT_EQ(data.has_value(), row.read) << row.what;
        if (row.read) {
            EXPECT_EQ(format, kQ3FormatLumx) << row.what;
            // The second row stretches the data up to the recorded length, so only its first four
            // bytes are compared.
            EXPECT_EQ(data->left(4), QByteArray("lumx")) << row.what;
        }
    }
    EXPECT_TRUE(log.assertions().isEmpty()) << log.records().join(u'\n').toStdString();
}

// The compound file opens only with its header's minimums met.
TEST_F(PluginReadersTest, CompoundFilesOpenOnlyWithTheirMinimums)
{
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> change;
        bool opens;
    };
    // Field 4 holds the version, 8 and 12 the counts of strings and nodes, 16 and 24 the offsets
    // of their tables. At least four strings and five nodes are needed, so 3 and 4 fall just
    // short. The counts of 0xFFFFFFFF would wrap if a table's end were worked out in 32 bits.
    const Case cases[] = {
        {"328 bytes", [](QByteArray &) {}, true},
        {"327 bytes", [](QByteArray &bytes) { bytes.chop(1); }, false},
        {"version 3", [](QByteArray &bytes) { compound::Put(bytes, 4, 3, 2); }, true},
        {"version 4", [](QByteArray &bytes) { compound::Put(bytes, 4, 4, 2); }, false},
        {"3 strings", [](QByteArray &bytes) { compound::Put(bytes, 8, 3, 4); }, false},
        {"4 nodes", [](QByteArray &bytes) { compound::Put(bytes, 12, 4, 4); }, false},
        {"another magic", [](QByteArray &bytes) { bytes[0] = '3'; }, false},
        {"the string table past the end", [](QByteArray &bytes) { compound::Put(bytes, 16, 328, 8); }, false},
        {"the node table past the end", [](QByteArray &bytes) { compound::Put(bytes, 24, 328, 8); }, false},
        {"a node table ending past the end", [](QByteArray &bytes) { compound::Put(bytes, 12, 6, 4); }, false},
        {"a string count near the largest", [](QByteArray &bytes) { compound::Put(bytes, 8, 0xFFFFFFFF, 4); }, false},
        {"a node count near the largest", [](QByteArray &bytes) { compound::Put(bytes, 12, 0xFFFFFFFF, 4); }, false},
    };
    // The smallest file: the header, 4 strings, the root and four spare
    // folders, and no name.
    const compound::Item root{"", std::nullopt};
    for (const Case &row : cases) {
        QByteArray bytes = compound::Build(root, 2, 0).bytes;
        // The rows rely on this size: an offset of 328 is the first byte past the end, and
        // chopping one byte goes below the minimum.
        ASSERT_EQ(bytes.size(), 328);
        row.change(bytes);
        EXPECT_EQ(OpenCompoundFile(write(QStringLiteral("Old.HFquilo2"), bytes)) != nullptr, row.opens) << row.what;
    }
    EXPECT_FALSE(OpenCompoundFile(folder.filePath(QStringLiteral("missing.HFquilo2"))));
    EXPECT_TRUE(log.assertions().isEmpty()) << log.records().join(u'\n').toStdString();
}

// Walking the tree: names, folder flags, the end of each chain, data; a
// caller's wrong index is asserted.
TEST_F(PluginReadersTest, CompoundWalks)
{
    compound::Item tree = compound::Notebook("thumbnail");
    tree.children.push_back({"Empty", std::nullopt});
    // Node 1 is the section file, 2 "Media", 3 its picture, 4 "QuickLook",
    // 5 and 6 its files, 7 the empty folder.
    const std::unique_ptr<CompoundFileContext> file =
        OpenCompoundFile(write(QStringLiteral("Old.HFquilo2"), compound::Build(tree).bytes));
    ASSERT_TRUE(file);
    // The indices are 0 to 7, with the root at 0. As the root is nobody's child or sibling, the
    // walk returns 0 to say that no node follows.
    ASSERT_EQ(file->nodeCount(), 8u);
    std::optional<QString> name;
    // Starts as the opposite of what the first call must store, so a flag left unwritten shows.
    bool isFolder = true;
    EXPECT_EQ(FirstCompoundChild(*file, 0, &name, &isFolder), 1u);
    EXPECT_EQ(name, QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B.zidir_section"));
    EXPECT_FALSE(isFolder);
    EXPECT_EQ(NextCompoundSibling(*file, 1, &name, &isFolder), 2u);
    EXPECT_EQ(name, QStringLiteral("Media"));
    EXPECT_TRUE(isFolder);
    // The chain goes from 2 to 4 because node 3 is a child of "Media"; siblings need not have
    // neighbouring indices.
    EXPECT_EQ(NextCompoundSibling(*file, 2, &name, &isFolder), 4u);
    EXPECT_EQ(FirstCompoundChild(*file, 4, &name, &isFolder), 5u);
    EXPECT_EQ(name, QStringLiteral("Preview.jpg"));
    EXPECT_EQ(CopyCompoundFileData(*file, 6), QByteArray("thumbnail"));
    // The end of a chain and an empty folder store nothing, and are no fault.
    name = QStringLiteral("kept");
    EXPECT_EQ(NextCompoundSibling(*file, 7, &name, &isFolder), 0u);
    EXPECT_EQ(FirstCompoundChild(*file, 7, &name, &isFolder), 0u);
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_TRUE(log.assertions().isEmpty());

    struct Misuse {
        const char *assertion;
        // Makes the wrong call and returns true when it gives back the empty result, 0 or no data.
        std::function<bool()> refused;
    };
    // Index 8 equals the node count and is the first one out of range. Nodes 0 and 1 exist but are
    // of the wrong kind for the call.
    const Misuse misuses[] = {
        {"Requesting children of file node", [&] { return FirstCompoundChild(*file, 1, &name, &isFolder) == 0; }},
        {"Bad parent index", [&] { return FirstCompoundChild(*file, 8, &name, &isFolder) == 0; }},
        {"Bad sibling index", [&] { return NextCompoundSibling(*file, 99, &name, &isFolder) == 0; }},
        {"Bad node index", [&] { return !CopyCompoundFileData(*file, 8); }},
        {"Requesting data of folder node", [&] { return !CopyCompoundFileData(*file, 0); }},
    };
    for (const Misuse &misuse : misuses) {
        // Cleared before the call, so the one assertion compared below belongs to this misuse.
        log.clear();
        EXPECT_TRUE(misuse.refused()) << misuse.assertion;
        EXPECT_EQ(log.assertions(), QStringList(QLatin1String(misuse.assertion)));
    }
}

// Indices and offsets the file itself holds are checked before use: a
// child or sibling past the table ends the walk, a name that does not fit
// is no name, data past the end is none, a chain that comes back on itself
// ends; none of it is asserted.
TEST_F(PluginReadersTest, CompoundDamageEndsWalks)
{
    struct Case {
        const char *what;
        std::function<void(compound::Layout &)> damage;
        uint32_t firstChild;          // of the root
        std::optional<QString> name;  // of that child
    };
    const compound::Item tree = compound::Notebook("thumbnail");
    // Node field 8 is a folder's first child and field 36 the index of the node's name. The tree
    // has nodes 0 to 6, so child 7 is the first past the table. A name runs from its own entry in
    // the string table to the following one, which is why the last row changes entry 2 to spoil
    // the end of name 1. A bad child gives 0; a bad name still gives child 1, without a name.
    const Case cases[] = {
        {"whole", [](compound::Layout &) {}, 1, QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B.zidir_section")},
        {"a first child past the table", [](compound::Layout &file) { file.setNodeField(0, 8, 7, 8); }, 0, {}},
        {"a name index past the strings", [](compound::Layout &file) { file.setNodeField(1, 36, 7, 4); }, 1, {}},
        {"a name's offsets out of order",
         [](compound::Layout &file) {
             // Moves the start to one past the end, so the name's length would be -1, or huge as
             // an unsigned number.
             const qsizetype first = qsizetype(file.stringTable + 8 * 1);
             compound::Put(file.bytes, first, fixture::GetInteger(file.bytes, first + 8, 8) + 1, 8);
         },
         1, {}},
        {"a name that is not UTF-8",
         [](compound::Layout &file) {
             // The byte 0xFF cannot occur in UTF-8, so changing the first byte spoils the whole
             // name.
             file.bytes[qsizetype(fixture::GetInteger(file.bytes, qsizetype(file.stringTable + 8 * 1), 8))] = '\xFF';
         },
         1, {}},
        {"a name's end past the file",
         [](compound::Layout &file) { compound::Put(file.bytes, qsizetype(file.stringTable + 8 * 2), 100000, 8); }, 1,
         {}},
    };
    for (const Case &row : cases) {
        compound::Layout layout = compound::Build(tree);
        row.damage(layout);
        const std::unique_ptr<CompoundFileContext> file =
            OpenCompoundFile(write(QStringLiteral("Old.HFquilo2"), layout.bytes));
        // The header is intact, so the file must still open; the damaged fields are checked when a
        // walk uses them.
        ASSERT_TRUE(file) << row.what;
        // An unreadable name must clear this value, unlike the end of a chain, which leaves the
        // caller's name alone.
        std::optional<QString> name = QStringLiteral("unset");
        bool isFolder = false;
        EXPECT_EQ(FirstCompoundChild(*file, 0, &name, &isFolder), row.firstChild) << row.what;
        if (row.firstChild != 0)
            EXPECT_EQ(name, row.name) << row.what;
    }

    // The picture's data running past the end of the file; "Media" and a
    // "QuickLook" renamed away following each other for ever.
    compound::Layout pastEnd = compound::Build(tree);
    // Node 6 is the thumbnail, the file whose data is the picture looked for.
    pastEnd.setNodeField(6, 8, 1000, 8);
    compound::Layout loop = compound::Build(tree);
    // Field 32 is the next sibling, so 2 leads to 4 and 4 back to 2. The name has to change too,
    // since finding "QuickLook" at node 4 would end the search before the chain came round.
    loop.setNodeField(4, 32, 2, 4);
    loop.setNodeField(4, 36, 0, 4);
    for (const compound::Layout *layout : {&pastEnd, &loop})
        EXPECT_EQ(CopyQuicklookImageData(write(QStringLiteral("Old.HFquilo2"), layout->bytes)), std::nullopt);
    EXPECT_TRUE(log.assertions().isEmpty()) << log.records().join(u'\n').toStdString();
}

// Damaged files of both versions: cut at every 64-byte step, overwritten
// with random bytes, offsets pointed past the end. No picture, no crash, no
// read outside the tables (the sanitizers watch).
TEST_F(PluginReadersTest, DamagedFilesGiveNoPicture)
{
    // The readers hand the bytes back undecoded, so a pattern will do. As 7 is odd, it repeats
    // only after 256 bytes, and a copy shifted by less than that would differ.
    QByteArray jpeg(600, '\0');
    for (qsizetype i = 0; i < jpeg.size(); ++i)
        jpeg[i] = char(i * 7);
    const QByteArray version3 = fixture::Build({{"NTBK", "XML ", fixture::kNotebookGuid, "<notebook/>"},
                                                {"PAGE", "XML ", "0A1B2C3D-0000-4000-8000-00000000000C", "<page/>"},
                                                {"PRVW", "JPEG", "0A1B2C3D-0000-4000-8000-000000000011", jpeg}})
                                    .bytes;
    const QByteArray version2 = compound::Build(compound::Notebook(jpeg)).bytes;
    // The extension decides which reader is used, so each path keeps to one version.
    const QString path3 = folder.filePath(QStringLiteral("Cut.HFquilo3"));
    const QString path2 = folder.filePath(QStringLiteral("Cut.HFquilo2"));
    for (const auto &[path, whole] : {std::pair{path3, version3}, std::pair{path2, version2}}) {
        ASSERT_TRUE(WriteTestFile(path, whole));
        // The whole file must give its picture first; otherwise getting none from the cut files
        // would prove nothing.
        ASSERT_EQ(CopyQuicklookImageData(path), jpeg);
        // Begins with an empty file and stops short of the full size, which would give the
        // picture.
        for (qsizetype size = 0; size < whole.size(); size += 64) {
            ASSERT_TRUE(WriteTestFile(path, whole.left(size)));
            EXPECT_EQ(CopyQuicklookImageData(path), std::nullopt) << path.toStdString() << " cut at " << size;
        }
    }

    // A fixed seed makes the same files on each run, so the round in a failure message can be
    // reproduced.
    QRandomGenerator random(136);
    for (int round = 0; round < 200; ++round) {
        // Random bytes, half of them behind the right magic.
        for (const auto &[path, magic] : {std::pair{path3, "Q3DB"}, std::pair{path2, "2*FH"}}) {
            // From 0 to 1999 bytes, so empty files and ones shorter than a header can turn up.
            QByteArray noise(qsizetype(random.bounded(2000)), '\0');
            for (char &byte : noise)
                byte = char(random.bounded(256));
            // Noise without the magic is turned away early; the even rounds get past that check to
            // the lengths and offsets.
            if (round % 2 == 0)
                noise.replace(0, 4, magic);
            ASSERT_TRUE(WriteTestFile(path, noise));
            EXPECT_EQ(CopyQuicklookImageData(path), std::nullopt) << round;
        }
        // The valid files with one 8-byte field anywhere pointing far past the end.
        for (const auto &[path, whole] : {std::pair{path3, version3}, std::pair{path2, version2}}) {
            QByteArray bytes = whole;
            // The position is at most the size minus 9, so the eight bytes lie inside the file and
            // its length stays the same.
            const qsizetype at = qsizetype(random.bounded(int(bytes.size() - 8)));
            // At least 2^40 and less than a million above it: far past these files, yet too small
            // to wrap a 64-bit sum.
            fixture::PutInteger(bytes, at, (uint64_t(1) << 40) + random.generate64() % 1000000, 8);
            ASSERT_TRUE(WriteTestFile(path, bytes));
            const std::optional<QByteArray> picture = CopyQuicklookImageData(path);
            // The number may land where it does not matter to the search, such as inside the
            // picture's own bytes, so a picture is allowed here as long as it is no longer than
            // the file.
            EXPECT_TRUE(!picture || picture->size() <= bytes.size()) << round;
        }
    }
}

} // namespace PluginReadersTests
