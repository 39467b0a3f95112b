/*
 * Feeds crafted, damaged and borderline zip archives to the unpacker and checks both its answer
 * and what it leaves on disk. Python snippets or the zip tool write the archives into the
 * fixture's folder, and then Unzipper, in some tests joined by the in-memory reader BWUnzipper,
 * takes them one by one. In the table-driven tests the snippet at index n produces n.zip, so the
 * order of the table ties each archive to its expectations. Tests that use one output folder for
 * several archives empty it between them, because a leftover file would spoil the next check.
 */
#include "BWUnzipper.h"
#include "LogCapture.h"
#include "ZipFixture.h"
#include "ZipTools.h"
#include "bwZipper.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

using ZipperRefusalTest = ZipFixture;

// Python code that writes an archive at sys.argv[1].
struct CraftedCase {
    // Shown by SCOPED_TRACE when a check fails, since the archives themselves are only numbered.
    const char *title;
    // Runs between the opening and the closing of a ZipFile named z. A snippet that needs the
    // finished bytes closes z itself first; Python lets the second close pass without effect.
    const char *python;
    // True where the archive as a whole is accepted and only its dangerous entry must lose its
    // effect; false where nothing at all may be unpacked.
    bool unpacks;
    // The defaults apply unless a case lowers a bound so that a small archive can reach it.
    UnzipLimits limits = UnzipLimits();
};

// Every item below the folder, with its permissions.
std::map<QString, uint32_t> ItemsBelow(const QString &folder)
{
    std::map<QString, uint32_t> items;
    // Hidden and System are not part of AllEntries, and without System a link whose target is
    // missing would go unlisted. Linked folders are not entered, so the walk stays below the
    // folder.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString item = walk.next();
        // Cuts off the folder and the slash after it, so "/tmp/x/deep/inside" below "/tmp/x"
        // becomes "deep/inside".
        items.emplace(item.mid(folder.size() + 1), ZipFixture::permissionsOf(item));
    }
    return items;
}

} // namespace

// Archives that try to write outside the destination, to plant links, set-id
// or world-writable files, or to fill the disk: nothing lands outside the
// destination, no entry keeps such rights, and the harmful ones are refused
// whole, leaving the destination as it was.
TEST_F(ZipperRefusalTest, HarmfulArchivesWriteNothingOutsideTheirFolder)
{
    // Numbers behind the binary cases: the twenty shared records replace the first name byte, at
    // offset 46 of a directory record, with 'A' to 'T', and so claim 20 * 65536 = 1310720 bytes
    // from one member. The nested header starts at 30 + 1 + 40 = 71: the fixed local header, the
    // name 'a' and forty filler bytes. Each member under the floor has 1048575 bytes against
    // 1048576, while the four together have 4194300.
    const CraftedCase cases[] = {
        {"parent", "z.writestr('../evil', 'x')", false},
        {"absolute", "z.writestr('/abs/evil', 'x')", false},
        {"backslashes", "z.writestr('a\\\\..\\\\..\\\\evil', 'x')", false},
        {"deep parent", "z.writestr('a/b/../../../evil', 'x')", false},
        {"nul in name",
         "z.close(); raw_zip(sys.argv[1], [dict(name=b'ok\\x00/../../evil', data=b'x', method=0, "
         "crc=zlib.crc32(b'x'), size=1)])",
         false},
        {"link", R"(
i = zipfile.ZipInfo('link'); i.create_system = 3; i.external_attr = 0o120777 << 16
z.writestr(i, '/etc/passwd'); z.writestr('doc.txt', 'doc'))",
         true},
        {"set-id", R"(
i = zipfile.ZipInfo('run'); i.create_system = 3; i.external_attr = 0o104777 << 16
z.writestr(i, 'x'); z.writestr('other', 'y'))",
         true},
        {"too many entries", "[z.writestr('f%d' % n, 'x') for n in range(4)]", false, UnzipLimits{4ull << 30, 3}},
        {"zip bomb by ratio", "z.writestr('zeros', bytes(100 << 20), zipfile.ZIP_DEFLATED)", false},
        // Twenty directory records name one member of 64 KiB under other names.
        {"entries sharing their data", R"(
z.writestr('m', bytes(1 << 16), zipfile.ZIP_DEFLATED); z.close()
data = open(sys.argv[1], 'rb').read()
start = data.find(b'PK\x01\x02'); end = data.rfind(b'PK\x05\x06')
record = data[start:end]
records = b''.join(record[:46] + bytes([65 + n]) + record[47:] for n in range(20))
open(sys.argv[1], 'wb').write(data[:start] + records +
                              struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 20, 20, len(records), start, 0)))",
         false},
        // The second entry's local header lies inside the first one's data.
        {"a local header inside another entry's data", R"(
z.close()
inner = struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 0, 0, 0, zlib.crc32(b'in'), 2, 2, 1, 0) + b'b' + b'in'
outer = b'x' * 40 + inner
raw_zip(sys.argv[1], [dict(name=b'a', data=outer, method=0, crc=zlib.crc32(outer), size=len(outer)),
                      dict(name=b'b', data=b'in', method=0, crc=zlib.crc32(b'in'), size=2)])
data = bytearray(open(sys.argv[1], 'rb').read())
second = data.find(b'PK\x01\x02', data.find(b'PK\x01\x02') + 4)
data[second + 42:second + 46] = struct.pack('<I', 30 + 1 + 40)
open(sys.argv[1], 'wb').write(data))",
         false},
        // Each member is below the ratio floor, together they pass it.
        {"members just below the ratio floor",
         "[z.writestr('z%d' % n, bytes((1 << 20) - 1), zipfile.ZIP_DEFLATED) for n in range(4)]", false,
         UnzipLimits{4ull << 30, 100000, 200, 1 << 20}},
        {"zip bomb by total",
         "z.close(); raw_zip(sys.argv[1], [dict(name=b'bomb', data=zlib.compress(bytes(1 << 20))[2:-4], "
         "method=8, crc=0, size=10 * 10**9)])",
         false},
    };
    QStringList pieces;
    for (const CraftedCase &test : cases)
        pieces.append(QStringLiteral("z = zipfile.ZipFile(sys.argv[1], 'w')\n%1\nz.close()\n")
                          .arg(QString::fromLatin1(test.python)));
    // All archives are made in one run before any is unpacked, so a mistake in a snippet stops the
    // test here instead of passing for a refusal.
    const ToolRun made = RunPythonPieces(pieces, m_folder.path());
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    for (size_t index = 0; index < std::size(cases); ++index) {
        const CraftedCase &test = cases[index];
        SCOPED_TRACE(test.title);
        const QString archive = path(QStringLiteral("%1.zip").arg(index));
        QTemporaryDir sandbox;
        // The destination lies two levels down so that a name climbing out of it still lands where
        // the walk looks: '../evil' would appear as "deep/evil" in the sandbox.
        const QString destination = sandbox.path() + QStringLiteral("/deep/inside");
        ASSERT_TRUE(QDir().mkpath(destination));

        // Made anew for each case, so a message from an earlier archive cannot satisfy the check
        // for a logged refusal.
        LogCapture log;
        const std::optional<QString> result = Unzipper(m_files, archive, destination, test.limits);
        EXPECT_EQ(result.has_value(), test.unpacks);
        const std::map<QString, uint32_t> items = ItemsBelow(sandbox.path());
        for (const auto &[item, permissions] : items) {
            // The walk starts at the sandbox, so "deep", the parent of the destination, is listed
            // too and has to be allowed by name.
            EXPECT_TRUE(item == QLatin1String("deep") || item.startsWith(QLatin1String("deep/inside")))
                << item.toStdString();
            // 07000 covers the set-user-ID, set-group-ID and sticky bits, 0002 the write right of
            // others.
            EXPECT_EQ(permissions & 07002, 0u) << item.toStdString();
            EXPECT_FALSE(QFileInfo(sandbox.path() + QLatin1Char('/') + item).isSymLink()) << item.toStdString();
        }
        // The absolute name points outside the sandbox, where the walk cannot see it, so the root
        // is checked separately.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/abs")));
        if (!test.unpacks) {
            EXPECT_EQ(items.size(), 2u);  // the two folders
            EXPECT_FALSE(log.records().isEmpty());
        }
    }
}

// The stored modes are full Unix modes in the upper half of external_attr: 0104777 is a regular
// file with set-user-ID and 0777. The expected rights are the ordinary bits less the mask.
TEST_F(ZipperRefusalTest, AnEntryWithSetIdBitsKeepsOnlyOrdinaryRights)
{
    const QString archive = path(QStringLiteral("mode.zip"));
    ASSERT_EQ(RunPython(QStringLiteral(R"(
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name, mode in (('suid', 0o104777), ('shared', 0o100664), ('open', 0o100666)):
        i = zipfile.ZipInfo('t/' + name); i.create_system = 3; i.external_attr = mode << 16
        z.writestr(i, name)
)"),
                        {archive})
                  .exitCode,
              0);
    // Under the mask 022 new files are 0644: group and others gain no write right.
    const std::optional<QString> folder = Unzipper(m_files, archive, m_folder.path());
    // All three entries lie under 't/', so the path returned is that folder and the files are
    // looked up in it.
    ASSERT_TRUE(folder.has_value());
    // 04777 loses the set-user-ID bit, and 0777 without 022 is 0755.
    EXPECT_EQ(permissionsOf(*folder + QStringLiteral("/suid")), 0755u);
    EXPECT_EQ(permissionsOf(*folder + QStringLiteral("/shared")), 0644u);
    EXPECT_EQ(permissionsOf(*folder + QStringLiteral("/open")), 0644u);
    // Under the mask 002 the group's write right is the user's own choice.
    umask(002);
    // The mask belongs to the process and has to change before this second run. The checks follow
    // the path this run returns, because the first run's folder is still in the same destination.
    const std::optional<QString> again = Unzipper(m_files, archive, m_folder.path());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(permissionsOf(*again + QStringLiteral("/shared")), 0664u);
    // 0666 without 002 is 0664: the group may write, others still may not.
    EXPECT_EQ(permissionsOf(*again + QStringLiteral("/open")), 0664u);
}

// Damage to a member's data is found by both readers: the unpacking fails and
// leaves nothing, and the in-memory reader answers none.
TEST_F(ZipperRefusalTest, DamagedMemberDataFailsBothReaders)
{
    // Text that deflates only a few times over, so that the in-memory reader
    // believes its size and has to find the damage itself.
    QByteArray text;
    for (int line = 0; line < 600; ++line)
        text += QByteArray::number(line) + ' ' + QByteArray::number(qint64(line) * line * 7919 % 100003, 16) + '\n';
    // Each case breaks one thing. The flipped byte is at 30 + 7 + 40 = 77, forty bytes into the
    // compressed data after the local header and the name. The wrong CRC-32 goes with intact
    // stored data, so only comparing the checksum reveals it. The short stream is valid deflate
    // data, cut free of its zlib header and trailer by [2:-4], but gives ten bytes fewer than the
    // stated size.
    const struct {
        const char *title;
        const char *python;
    } cases[] = {
        {"flipped compressed byte", R"(
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('doc.txt', open(sys.argv[2], 'rb').read())
data = bytearray(open(sys.argv[1], 'rb').read())
data[30 + len('doc.txt') + 40] ^= 0x55
open(sys.argv[1], 'wb').write(data))"},
        {"wrong CRC-32", R"(
data = open(sys.argv[2], 'rb').read()
raw_zip(sys.argv[1], [dict(name=b'doc.txt', data=data, method=0, crc=zlib.crc32(data) ^ 1, size=len(data))]))"},
        {"stream shorter than stated", R"(
data = open(sys.argv[2], 'rb').read()
packed = zlib.compress(data[:-10])[2:-4]
raw_zip(sys.argv[1], [dict(name=b'doc.txt', data=packed, method=8, crc=zlib.crc32(data), size=len(data))]))"},
    };
    const QString source = makeFile(QStringLiteral("doc.txt"), text);
    QStringList pieces;
    for (const auto &test : cases)
        pieces.append(QString::fromLatin1(test.python));
    // The source path reaches every snippet as sys.argv[2], after the archive's own path.
    const ToolRun made = RunPythonPieces(pieces, m_folder.path(), {source});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    for (size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(cases[index].title);
        const QString archive = path(QStringLiteral("%1.zip").arg(index));
        const QString out = path(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));

        EXPECT_FALSE(Unzipper(m_files, archive, out));
        EXPECT_TRUE(FolderNames(out).isEmpty());
        const std::unique_ptr<BWUnzipper> reader = BWUnzipper::initWithFile(archive);
        // Opening must succeed: the directory is intact, and the damage shows only when the
        // member's data is read.
        ASSERT_TRUE(reader);
        EXPECT_FALSE(reader->copyDataOfFileAtIndex(0));
        // The next archive needs an empty folder, or the check that nothing was left would see old
        // files.
        QDir(out).removeRecursively();
    }
}

// Archives at the edges of the format that both readers take: Zip64 records
// written by Info-ZIP, and a comment of the greatest length.
TEST_F(ZipperRefusalTest, Zip64AndLongCommentsAreRead)
{
    const QString source = makeFile(QStringLiteral("in/doc.txt"), "contents of the document");
    const QString zip64 = path(QStringLiteral("zip64.zip"));
    // Run inside "in" so that the entry is named plain doc.txt. The option -fz forces Zip64
    // records even for these 24 bytes.
    ASSERT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-fz"), zip64, QStringLiteral("doc.txt")},
                      path(QStringLiteral("in")))
                  .exitCode,
              0);
    const QString commented = path(QStringLiteral("comment.zip"));
    // 65535 is the most the 16-bit comment length can state. With the 22 bytes of the end record
    // before it, a reader has to search back 65557 bytes from the end of the file.
    ASSERT_EQ(RunPython(QStringLiteral(R"(
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('doc.txt', open(sys.argv[2], 'rb').read())
    z.comment = b'c' * 65535
)"),
                        {commented, source})
                  .exitCode,
              0);

    for (const QString &archive : {zip64, commented}) {
        SCOPED_TRACE(archive.toStdString());
        const std::unique_ptr<BWUnzipper> reader = BWUnzipper::initWithFile(archive);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->copyDataOfFileAtIndex(0), QByteArray("contents of the document"));
        const QString out = path(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        const std::optional<QString> unpacked = Unzipper(m_files, archive, out);
        ASSERT_TRUE(unpacked.has_value());
        // With a single file in the archive, the path returned is that file and not a folder.
        EXPECT_EQ(ReadTestFile(*unpacked), QByteArray("contents of the document"));
        // Both archives hold doc.txt, so the first copy goes before the second is unpacked.
        QDir(out).removeRecursively();
    }
}
