/*
 * Builds ZIP archives with Python, many of them deliberately odd or damaged, and checks what the
 * reader makes of them. Opening either yields a reader or nothing; an open reader then gives a
 * count, names and data by index, with empty results for an index out of range or a member it will
 * not hand out. Table tests write their archives in one batch and find them again by index. Other
 * tests cover the largest classic entry count, paths that are not regular files, name encodings
 * and lookup by extension.
 */
#include "BWUnzipper.h"
#include "LogCapture.h"
#include "ZipFixture.h"
#include "ZipTools.h"
#include "bwZipper.h"

#include <QDir>

namespace BWUnzipperTests {

namespace {

using BWUnzipperTest = ZipFixture;

// Python code that writes an archive at sys.argv[1]; raw_zip is at hand.
struct ArchiveCase {
    const char *title;
    const char *python;
    // Opening and having entries are separate results: an archive with no entries is refused,
    // while one whose only local header lies outside the file opens with a count of 0.
    bool opens;
    // Counts the directory records actually found, not the number the end record claims. One case
    // patches that claim to 9 and another to 65,535, and both still expect 1.
    uint64_t files;
    const char *firstName;
    // A withheld member keeps its place and name. The stored member with three bytes but a
    // declared size of 4 is still counted and named; only its data is missing.
    const char *firstData;  // null: the member is not handed out
};

} // namespace

TEST_F(BWUnzipperTest, ReadsWhatTheDirectorySaysAndRefusesWhatDoesNotAddUp)
{
    // The end record is 22 bytes long without a comment, so appending 66,000 - 22 zeros puts its
    // start exactly 66,000 bytes before the end, where it is no longer found; one byte less and it
    // is. In the expansion cases the slice [2:-4] strips the zlib header and checksum to leave raw
    // deflate data. Zeros then pad it to 1,000 or 1,001 bytes, so only the compressed size differs
    // between refusal and success.
    const ArchiveCase cases[] = {
        {"plain", "zipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'alpha')", true, 1, "a.txt", "alpha"},
        {"no PK at the start", "open(sys.argv[1], 'wb').write(b'XX' + bytes(100))", false, 0, nullptr, nullptr},
        {"shorter than 21 bytes", "open(sys.argv[1], 'wb').write(b'PK\\x05\\x06' + bytes(14))", false, 0, nullptr,
         nullptr},
        {"end record 66,000 bytes before the end", R"(
zipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'alpha')
open(sys.argv[1], 'ab').write(bytes(66000 - 22)))",
         false, 0, nullptr, nullptr},
        {"end record 65,999 bytes before the end", R"(
zipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'alpha')
open(sys.argv[1], 'ab').write(bytes(65999 - 22)))",
         true, 1, "a.txt", "alpha"},
        {"no entries", "zipfile.ZipFile(sys.argv[1], 'w').close()", false, 0, nullptr, nullptr},
        {"empty member", "zipfile.ZipFile(sys.argv[1], 'w').writestr('e.txt', '')", true, 1, "e.txt", nullptr},
        {"stored sizes that differ", R"(
raw_zip(sys.argv[1], [dict(name=b's', data=b'abc', method=0, crc=zlib.crc32(b'abc'), size=4)]))",
         true, 1, "s", nullptr},
        {"unknown method", R"(
raw_zip(sys.argv[1], [dict(name=b'm', data=b'abc', method=12, crc=zlib.crc32(b'abc'), size=3)]))",
         true, 1, "m", nullptr},
        // 64,000 >> 6 is 1,000: a member must compress to more than that.
        {"expands 64 times", R"(
packed = zlib.compress(bytes(64000))[2:-4]
raw_zip(sys.argv[1], [dict(name=b'z', data=packed.ljust(1000, b'\0'), method=8, crc=zlib.crc32(bytes(64000)),
                           size=64000)]))",
         true, 1, "z", nullptr},
        {"expands a little less", R"(
packed = zlib.compress(bytes(64000))[2:-4]
raw_zip(sys.argv[1], [dict(name=b'z', data=packed.ljust(1001, b'\0'), method=8, crc=zlib.crc32(bytes(64000)),
                           size=64000)]))",
         true, 1, "z", "zeros"},
        {"count and offset in Zip64 records", R"(
import subprocess
os.chdir(os.path.dirname(sys.argv[1]))
open('doc', 'w').write('alpha')
subprocess.run(['zip', '-q', '-fz', sys.argv[1], 'doc'], check=True)
data = bytearray(open(sys.argv[1], 'rb').read())
end = data.rfind(b'PK\x05\x06')
data[end + 8:end + 12] = b'\xff\xff\xff\xff'
open(sys.argv[1], 'wb').write(data))",
         true, 1, "doc", "alpha"},
        // Without a Zip64 record the classic maximum is a count like any other.
        {"count 65,535 without a Zip64 record", R"(
zipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'alpha')
data = bytearray(open(sys.argv[1], 'rb').read())
data[-22 + 8:-22 + 12] = b'\xff\xff\xff\xff'
open(sys.argv[1], 'wb').write(data))",
         true, 1, "a.txt", "alpha"},
        {"directory count larger than the records", R"(
zipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'alpha')
data = bytearray(open(sys.argv[1], 'rb').read())
data[-22 + 8:-22 + 12] = b'\x09\x00\x09\x00'
open(sys.argv[1], 'wb').write(data))",
         true, 1, "a.txt", "alpha"},
        {"local header out of the file", R"(
raw_zip(sys.argv[1], [dict(name=b'a', data=b'x', method=0, crc=zlib.crc32(b'x'), size=1)])
data = bytearray(open(sys.argv[1], 'rb').read())
central = data.find(b'PK\x01\x02')
data[central + 42:central + 46] = struct.pack('<I', central)
open(sys.argv[1], 'wb').write(data))",
         true, 0, nullptr, nullptr},
    };
    // The pieces must stay in the order of the cases, since piece 0 writes 0.zip, piece 1 writes
    // 1.zip, and the loop below pairs them by that number.
    QStringList pieces;
    for (const ArchiveCase &test : cases)
        pieces.append(QString::fromLatin1(test.python));
    const ToolRun written = RunPythonPieces(pieces, m_folder.path());
    ASSERT_EQ(written.exitCode, 0) << written.output.toStdString();
    for (size_t index = 0; index < std::size(cases); ++index) {
        const ArchiveCase &test = cases[index];
        SCOPED_TRACE(test.title);
        const QString archive = path(QStringLiteral("%1.zip").arg(index));
        const std::unique_ptr<BWUnzipper> reader = BWUnzipper::initWithFile(archive);
        // Stops the test on a mismatch, because the lines after it either use the reader or skip a
        // refusal that was expected.
        ASSERT_EQ(reader != nullptr, test.opens);
        if (!reader)
            continue;
        EXPECT_EQ(reader->numberOfFiles(), test.files);
        // The count itself is the first index out of range, so this catches an off-by-one bound,
        // also for an open archive with no entries.
        EXPECT_FALSE(reader->filePathAtIndex(test.files));
        EXPECT_FALSE(reader->copyDataOfFileAtIndex(test.files));
        if (test.files == 0)
            continue;
        EXPECT_EQ(reader->filePathAtIndex(0), QString::fromLatin1(test.firstName));
        const std::optional<QByteArray> data = reader->copyDataOfFileAtIndex(0);
        // "zeros" stands for 64,000 zero bytes, which a C string in the table could not hold;
        // other values are compared literally.
        if (!test.firstData)
            EXPECT_FALSE(data.has_value());
        else if (qstrcmp(test.firstData, "zeros") == 0)
            EXPECT_EQ(data, QByteArray(64000, '\0'));
        else
            EXPECT_EQ(data, QByteArray(test.firstData));
    }
}

// What zip writes for a folder of 65,534 files: the classic end record's
// greatest count, and no Zip64 record. Empty stored members, written directly.
TEST_F(BWUnzipperTest, ReadsAnArchiveOfExactly65535Entries)
{
    const QString archive = path(QStringLiteral("full.zip"));
    // Each local header takes 30 bytes plus a five-character name, 35 in all. The central record
    // is built first, while len(local) is still the offset of the header about to be added: entry
    // 2 gets 70. Swapping the two statements would make every offset point one entry too far. The
    // closing assertion has Python's own reader confirm the count before the tested one is tried.
    const ToolRun made = RunPython(QStringLiteral(R"(
local, central = bytearray(), bytearray()
for n in range(65535):
    name = b'%05d' % n
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0x314, 20, 0, 0, 0, 0x21, 0, 0, 0, len(name),
                           0, 0, 0, 0, 0, len(local)) + name
    local += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 0, 0, 0x21, 0, 0, 0, len(name), 0) + name
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 65535, 65535, len(central), len(local), 0)
open(sys.argv[1], 'wb').write(local + central + end)
assert len(zipfile.ZipFile(sys.argv[1]).namelist()) == 65535
)"),
                                   {archive});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    const std::unique_ptr<BWUnzipper> reader = BWUnzipper::initWithFile(archive);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->numberOfFiles(), 65535u);
    // Names count from 00000, so the last of the 65,535 entries is 65534.
    EXPECT_EQ(reader->filePathAtIndex(65534), QStringLiteral("65534"));
}

// A FIFO would block the opening until a writer came, a device never ends.
TEST_F(BWUnzipperTest, OnlyARegularFileIsReadAndNeverBlocks)
{
    const QString fifo = path(QStringLiteral("pipe.zip"));
    const QString zero = path(QStringLiteral("zero.zip"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link has an ordinary archive name, so the refusal has to come from the type of its
    // target.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString out = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // The output folder doubles as the third input, since a directory is not a regular file
    // either.
    for (const QString &archive : {fifo, zero, out}) {
        SCOPED_TRACE(archive.toStdString());
        EXPECT_FALSE(BWUnzipper::initWithFile(archive));
        // Created after the direct opening and anew for each path, so the one record expected
        // below belongs to this Unzipper call, which must also leave the folder empty.
        LogCapture log;
        EXPECT_FALSE(Unzipper(m_files, archive, out));
        EXPECT_TRUE(FolderNames(out).isEmpty());
        ASSERT_EQ(log.records().size(), 1);
        EXPECT_TRUE(log.records().first().contains(archive)) << log.records().first().toStdString();
    }
}

TEST_F(BWUnzipperTest, NamesFallBackFromUtf8ToWindowsLatinToMacRoman)
{
    // The rows also fix the order of the attempts. The bytes C3 A9 would be readable as two
    // Windows Latin-1 characters, so UTF-8 must come first. 8E is a lone continuation byte in
    // UTF-8 but has a meaning in both other encodings, so Windows Latin-1 must come before Mac
    // Roman.
    const struct {
        const char *bytes;  // a Python bytes literal
        QString name;
    } names[] = {
        {"b'caf\\xc3\\xa9.txt'", QStringLiteral(u"café.txt")},
        {"b'caf\\x8e.txt'", QStringLiteral(u"cafŽ.txt")},  // 0x8E in Windows Latin-1
        {"b'\\x81rger.txt'", QStringLiteral(u"Årger.txt")}, // 0x81 has no Windows Latin-1 meaning
    };
    QStringList pieces;
    // Each name is pasted in as Python source, which keeps its raw bytes intact; raw_zip writes
    // them without choosing an encoding.
    for (const auto &test : names)
        pieces.append(QStringLiteral("raw_zip(sys.argv[1], [dict(name=%1, data=b'x', method=0, crc=zlib.crc32(b'x'), "
                                     "size=1)])")
                          .arg(QString::fromLatin1(test.bytes)));
    const ToolRun written = RunPythonPieces(pieces, m_folder.path());
    ASSERT_EQ(written.exitCode, 0) << written.output.toStdString();
    for (size_t index = 0; index < std::size(names); ++index) {
        SCOPED_TRACE(names[index].bytes);
        const std::unique_ptr<BWUnzipper> reader = BWUnzipper::initWithFile(path(QStringLiteral("%1.zip").arg(index)));
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->filePathAtIndex(0), names[index].name);
    }
}

TEST_F(BWUnzipperTest, FindsTheFirstEntryOfAnExtensionWithItsCase)
{
    const QString archive = path(QStringLiteral("types.zip"));
    ASSERT_EQ(RunPython(QStringLiteral(R"(
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name in ('A.XML', 'folder/', 'folder/b.xml', 'c.xml', '.xml'):
        z.writestr(name, name)
)"),
                        {archive})
                  .exitCode,
              0);
    const std::unique_ptr<BWUnzipper> reader = BWUnzipper::initWithFile(archive);
    ASSERT_TRUE(reader);
    // A.XML differs in case and folder/ has no extension, so the third entry is the first match;
    // c.xml would match too but comes later.
    EXPECT_EQ(reader->findFileOfType(QStringLiteral("xml")), QStringLiteral("folder/b.xml"));
    EXPECT_EQ(reader->findFileOfType(QStringLiteral("XML")), QStringLiteral("A.XML"));
    EXPECT_FALSE(reader->findFileOfType(QStringLiteral("txt")));
    // Each member contains its own name, so the data proves which entry was read. The folder entry
    // counts as well, which puts folder/b.xml at index 2.
    EXPECT_EQ(reader->copyDataOfFileAtIndex(2), QByteArray("folder/b.xml"));
    // The nine digits are the customary check input for CRC-32; the length leaves out the
    // terminating zero.
    EXPECT_EQ(BWUnzipper::_CrcFromBuffer("123456789", 9), 0xCBF43926u);
}

} // namespace BWUnzipperTests
