/*
 * Zips and unzips real files in a temporary folder and lets outside tools judge the result.
 * Archives made by ZipFile are examined with zipinfo, unzip and Python's zipfile, and archives
 * made by zip and Python are unpacked with Unzipper and UnzipFile, so both directions are checked
 * against other implementations. Two hooks look inside a running ZipFile call: a replacement for a
 * zlib function that counts its calls, and a file system that notes archive permissions while
 * folders are being listed.
 */
#include "LogCapture.h"
#include "ScopedEnvironment.h"
#include "ZipFixture.h"
#include "ZipTools.h"
#include "bwZipper.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <map>
#include <set>

#include <dlfcn.h>
#include <zlib.h>

// Counts the compression states that are made, passing each call on to zlib.
std::atomic<int> g_deflateStatesMade{0};

// The deflateInit2 macro of zlib expands to this function. A definition in the program itself is
// found before the one in the shared library, so calls arrive here first. The name and signature
// must match zlib's exactly, and this relies on zlib being linked dynamically.
extern "C" int deflateInit2_(z_streamp stream, int level, int method, int windowBits, int memLevel, int strategy,
                             const char *version, int streamSize)
{
    using Init = int (*)(z_streamp, int, int, int, int, int, const char *, int);
    // RTLD_NEXT looks past this definition to the following one, which is zlib's. A plain lookup
    // would find this function again and recurse without end. Being static, the pointer is looked
    // up once.
    static const Init next = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "deflateInit2_"));
    ++g_deflateStatesMade;
    return next(stream, level, method, windowBits, memLevel, strategy, version, streamSize);
}

namespace {

using ZipperTest = ZipFixture;

// One central directory entry as zipinfo -v describes it: its name and the
// "label: value" lines under it.
struct DescribedEntry {
    QString name;
    // Keyed by label. If a label occurs twice in an entry, the first value stays, because emplace
    // does not overwrite.
    std::map<QString, QString> fields;
};

// Parses the long listing of zipinfo in one pass. An entry starts at its header line, takes its
// name from the first line with text after the dashes, and collects fields until the next header
// or the end of the output. A failed zipinfo run is reported as a test failure, but parsing still
// goes on.
std::vector<DescribedEntry> DescribeArchive(const QString &archive)
{
    const ToolRun run = RunToolMerged(QStringLiteral("zipinfo"), {QStringLiteral("-v"), archive});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    std::vector<DescribedEntry> entries;
    const QStringList lines = QString::fromUtf8(run.output).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("Central directory entry #")))
            continue;
        DescribedEntry entry;
        i += 2;  // the dashes, then a blank line or the name
        while (i < lines.size() && lines[i].trimmed().isEmpty())
            ++i;
        entry.name = lines[i].trimmed();
        for (++i; i < lines.size() && !lines[i].startsWith(QLatin1String("Central directory entry #")); ++i) {
            // Splits at the first colon, so a value such as "2021 Jun 15 10:20:30" keeps its own
            // colons. Lines with no colon, or with one at the very start, carry no label and are
            // skipped.
            const qsizetype colon = lines[i].indexOf(QLatin1Char(':'));
            if (colon > 0)
                entry.fields.emplace(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
        }
        // The inner loop stops on the next header. Stepping back lets the outer loop's increment
        // land on it again, otherwise every second entry would be lost.
        --i;
        entries.push_back(entry);
    }
    return entries;
}

// "2021 Jun 15 10:20:30", as zipinfo writes a DOS date and time.
QDateTime ParseZipinfoDate(const QString &text)
{
    // The C locale reads English month names such as "Jun" whatever the user's language is.
    return QLocale::c().toDateTime(text, QStringLiteral("yyyy MMM d HH:mm:ss"));
}

// The default file system that notes, each time a folder is listed, the
// permissions of every archive in the temporary folder.
class ArchiveWatcher : public BWFileSystem
{
public:
    // ZipFile lists folders through this object while it builds the archive, which makes this a
    // view of the unfinished file. The real listing is still returned, so the zipping itself is
    // unaffected.
    std::optional<QStringList> contentsOfFolder(const QString &path, BWError *error) override
    {
        for (const QFileInfo &item : QDir(QDir::tempPath()).entryInfoList({QStringLiteral("*.zip")}, QDir::Files))
            seen.insert(ZipFixture::permissionsOf(item.filePath()));
        return BWFileSystem::contentsOfFolder(path, error);
    }
    // Repeated values collapse, so comparing with a set of just 0600 proves two things: an archive
    // was seen at least once, and it never had other permissions.
    std::set<uint32_t> seen;
};

} // namespace

TEST_F(ZipperTest, ArchivesAreOwnerOnlyWhileWrittenThenTakeTheAskedPermissions)
{
    // A private folder, under the usual mask 022.
    makeFile(QStringLiteral("private/a/secret"), "secret");
    ASSERT_EQ(chmod(QFile::encodeName(path(QStringLiteral("private/a/secret"))).constData(), 0600), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path(QStringLiteral("private"))).constData(), 0700), 0);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("tmp"))));
    ScopedEnvironment environment;
    // Moves the temporary folder into the test's own, so the watcher does not pick up archives
    // that belong to other programs.
    environment.set("TMPDIR", path(QStringLiteral("tmp")));
    const QString target = path(QStringLiteral("target.zip"));
    // The rows depend on their order. The third creates the target with 0640, and the fourth,
    // which asks for nothing, has to find that file and take over its permissions.
    const struct {
        std::optional<uint32_t> asked;
        bool withTarget;
        uint32_t finished;
    } cases[] = {
        {std::nullopt, false, 0600},
        {0644, false, 0644},
        {0640, true, 0640},
        {std::nullopt, true, 0640},  // the replaced target's own
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(testing::Message() << test.asked.value_or(0) << " " << test.withTarget);
        ArchiveWatcher watcher;
        const std::optional<QString> archive =
            ZipFile(watcher, path(QStringLiteral("private")), test.withTarget ? target : QString(), test.asked);
        ASSERT_TRUE(archive.has_value());
        EXPECT_EQ(watcher.seen, std::set<uint32_t>{0600});
        EXPECT_EQ(permissionsOf(*archive), test.finished);
        // A finished archive left in the temporary folder would be seen by the next row's watcher.
        // The second row's, for instance, would add 0644 to the expected 0600.
        if (!test.withTarget)
            QFile::remove(*archive);
    }
}

TEST_F(ZipperTest, AFolderIsZippedAsInfoZipExpectsIt)
{
    // The odd second is deliberate: DOS times count in steps of two seconds, so 31 cannot be
    // stored exactly.
    const QDateTime date(QDate(2021, 6, 15), QTime(10, 20, 31));
    makeFile(QStringLiteral("src/x"), "x holds some text, x holds some text\n", date);
    makeFile(QStringLiteral("src/s/y"), QByteArray(5000, 'y'), date.addSecs(3600));
    ASSERT_EQ(symlink("x", QFile::encodeName(path(QStringLiteral("src/link"))).constData()), 0);

    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_EQ(ZipFile(m_files, path(QStringLiteral("src")), archive), archive);

    const ToolRun test = RunToolMerged(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    EXPECT_EQ(test.exitCode, 0);
    EXPECT_TRUE(test.output.contains("No errors detected")) << test.output.toStdString();

    const std::vector<DescribedEntry> entries = DescribeArchive(archive);
    QStringList names;
    for (const DescribedEntry &entry : entries)
        names.append(entry.name);
    // The link is left out; a folder comes before what it holds.
    ASSERT_EQ(names.size(), 3) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("x")));
    // Unpacking tools create items in archive order, so the folder entry has to precede the file
    // in it.
    EXPECT_LT(names.indexOf(QStringLiteral("s/")), names.indexOf(QStringLiteral("s/y")));
    for (const DescribedEntry &entry : entries) {
        SCOPED_TRACE(entry.name.toStdString());
        const bool folder = entry.name.endsWith(QLatin1Char('/'));
        // Throws when zipinfo printed no such label, so a missing field fails the test instead of
        // comparing as empty.
        auto field = [&](const char *label) { return entry.fields.at(QString::fromLatin1(label)); };
        EXPECT_EQ(field("compression method"), QStringLiteral("deflated"));
        EXPECT_EQ(field("minimum software version required to extract"), QStringLiteral("2.0"));
        EXPECT_EQ(field("file system or operating system of origin"), QStringLiteral("Unix"));
        EXPECT_EQ(field("file security status"), QStringLiteral("not encrypted"));
        // "no" means that sizes and checksum stand in the header before the data, not in a record
        // after it.
        EXPECT_EQ(field("extended local header"), QStringLiteral("no"));
        // Folders carry the regular-file type bit too; the final "/" makes them folders.
        EXPECT_EQ(entry.fields.count(folder ? QStringLiteral("Unix file attributes (100755 octal)")
                                            : QStringLiteral("Unix file attributes (100644 octal)")),
                  1u);
        const QDateTime modified = QFileInfo(path(QStringLiteral("src/") + entry.name)).lastModified();
        const QDateTime stored = ParseZipinfoDate(field("file last modified on (DOS date/time)"));
        ASSERT_TRUE(stored.isValid());
        // Allows for the two-second steps of the stored time.
        EXPECT_LE(std::abs(stored.secsTo(modified)), 2);
    }
    // Every general-purpose flag bit clear.
    const ToolRun flags = RunPython(
        QStringLiteral("print(sorted({i.flag_bits for i in zipfile.ZipFile(sys.argv[1]).infolist()}))"), {archive});
    // Python collects the flag values of the entries into a set, so a single 0 means that no entry
    // has a flag.
    EXPECT_EQ(flags.output.trimmed(), "[0]");
}

// Every entry of an archive is deflated with the one compression state that
// the archive keeps, so that no entry gives the heap back and grows it again.
TEST_F(ZipperTest, AllEntriesOfAnArchiveShareOneCompressionState)
{
    // Sizes run from 1003 to 19946 bytes and each file repeats its own letter, so data carried
    // over from one entry to the next would be visible. The closing "end" shows that the last
    // bytes were written too.
    for (int i = 0; i < 20; ++i)
        makeFile(QStringLiteral("src/f%1").arg(i), QByteArray(1000 + 997 * i, char('a' + i % 26)) + "end");
    // An empty file has to go through the same shared state as the others.
    makeFile(QStringLiteral("src/sub/empty"), QByteArray());
    const QString archive = path(QStringLiteral("a.zip"));
    // Earlier tests in the same process have already raised the counter, so it is cleared right
    // before the call being measured.
    g_deflateStatesMade = 0;
    ASSERT_EQ(ZipFile(m_files, path(QStringLiteral("src")), archive), archive);
    EXPECT_EQ(g_deflateStatesMade.load(), 1);

    const ToolRun test = RunToolMerged(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    // The first, a middle and the last entry are compared byte by byte, since a shared state must
    // start each entry without remains of the one before.
    for (int i : {0, 7, 19}) {
        EXPECT_EQ(RunToolMerged(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, QStringLiteral("f%1").arg(i)}).output,
                  QByteArray(1000 + 997 * i, char('a' + i % 26)) + "end");
    }
}

// A name with a byte beyond ASCII is marked as UTF-8 (bit 11), so that readers
// that follow the format show it as it was; ASCII names keep no flag.
TEST_F(ZipperTest, NonAsciiNamesCarryTheUtf8Flag)
{
    struct Entry {
        QString name;
        int flags;
    };
    // The flag is decided for each entry's full path: a file in a folder with a non-ASCII name
    // would carry it even if its own name were ASCII. Names are stored without the leading "src/".
    const Entry entries[] = {
        {QStringLiteral("plain.txt"), 0},
        {QStringLiteral("\u00c4rger.txt"), 0x800},
        {QStringLiteral("\u6587\u4ef6/"), 0x800},
        {QStringLiteral("\u6587\u4ef6/\U0001F600.txt"), 0x800},
        {QStringLiteral("docs/"), 0},
        {QStringLiteral("docs/a b.txt"), 0},
    };
    QStringList expected;
    for (const Entry &entry : entries) {
        // Folder rows need no call of their own, because the files below them bring the folders
        // into being.
        if (!entry.name.endsWith(QLatin1Char('/')))
            makeFile(QStringLiteral("src/") + entry.name, "data");
        // Written in decimal to match the script, so 0x800 appears as "2048 " before the name.
        expected.append(QStringLiteral("%1 %2").arg(entry.flags).arg(entry.name));
    }
    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_EQ(ZipFile(m_files, path(QStringLiteral("src")), archive), archive);
    // The script writes UTF-8 bytes directly, which keeps the output independent of the encoding
    // Python would choose for its text output.
    const ToolRun listed = RunPython(
        QStringLiteral("for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                       "    sys.stdout.buffer.write(('%d %s\\n' % (i.flag_bits, i.filename)).encode('utf-8'))"),
        {archive});
    QStringList lines = QString::fromUtf8(listed.output).trimmed().split(QLatin1Char('\n'));
    // The order of entries follows the folder listing and is not part of this check, so both lists
    // are sorted.
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines, expected) << listed.output.toStdString();
}

TEST_F(ZipperTest, AFileIsZippedUnderItsOwnNameIntoATemporaryArchiveOrOverTheTarget)
{
    const QString source = makeFile(QStringLiteral("Plan.txt"), "plan");
    // An empty target asks for a new archive in the temporary folder. Its removal is left to the
    // caller, as done below.
    const std::optional<QString> temporary = ZipFile(m_files, source, QString());
    ASSERT_TRUE(temporary.has_value());
    EXPECT_TRUE(temporary->startsWith(QDir::tempPath() + QLatin1Char('/')));
    EXPECT_TRUE(temporary->endsWith(QStringLiteral(".zip")));
    EXPECT_EQ(RunToolMerged(QStringLiteral("zipinfo"), {QStringLiteral("-1"), *temporary}).output, "Plan.txt\n");
    QFile::remove(*temporary);

    const QString target = makeFile(QStringLiteral("old.zip"), "an old archive");
    // The old content is not a valid archive, which shows that the target is replaced and not
    // opened or extended.
    EXPECT_EQ(ZipFile(m_files, source, target), target);
    EXPECT_EQ(RunToolMerged(QStringLiteral("unzip"), {QStringLiteral("-p"), target, QStringLiteral("Plan.txt")}).output,
              "plan");
    // Nothing besides the source and the target may remain, so a leftover working file beside the
    // target would fail here.
    EXPECT_EQ(FolderNames(m_folder.path()), QStringList({QStringLiteral("Plan.txt"), QStringLiteral("old.zip")}));
}

TEST_F(ZipperTest, AMissingSourceIsLoggedAndLeavesNoArchive)
{
    LogCapture log;
    EXPECT_FALSE(ZipFile(m_files, path(QStringLiteral("missing")), path(QStringLiteral("a.zip"))));
    ASSERT_EQ(log.records().size(), 1);
    const QString record = log.records().first();
    EXPECT_TRUE(record.contains(QStringLiteral("Zip of ") + path(QStringLiteral("missing")) + QStringLiteral(" to ")));
    // Takes the path between " to " and " failed" out of the log text. That is the working
    // archive, whose name the test cannot know otherwise, and it must be gone after the failure.
    const QString temporary = record.section(QStringLiteral(" to "), 1).section(QStringLiteral(" failed"), 0, 0);
    EXPECT_FALSE(QFileInfo::exists(temporary)) << temporary.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a.zip"))));
}

TEST_F(ZipperTest, ArchivesOfInfoZipUnpackToTheirTopLevelItem)
{
    makeFile(QStringLiteral("in/Work/doc.txt"), "doc");
    // Mac archives keep extra file data under __MACOSX. It must not count as a second top-level
    // item, or the result would be a GUID folder and not "Work".
    makeFile(QStringLiteral("in/__MACOSX/Work/._doc.txt"), "fork");
    makeFile(QStringLiteral("in/a.txt"), "a");
    makeFile(QStringLiteral("in/b.txt"), "b");
    const QString folderArchive = path(QStringLiteral("folder.zip"));
    const QString twoArchive = path(QStringLiteral("two.zip"));
    // zip runs inside the "in" folder, so the stored names start at "Work/" and not at the folder
    // above it.
    ASSERT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-qr"), folderArchive, QStringLiteral("Work"),
                                              QStringLiteral("__MACOSX")},
                      path(QStringLiteral("in")))
                  .exitCode,
              0);
    ASSERT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-q"), twoArchive, QStringLiteral("a.txt"),
                                              QStringLiteral("b.txt")},
                      path(QStringLiteral("in")))
                  .exitCode,
              0);
    const QString out = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));

    // The folder alone, under a free name once its own is taken.
    EXPECT_EQ(Unzipper(m_files, folderArchive, out), out + QStringLiteral("/Work"));
    EXPECT_EQ(Unzipper(m_files, folderArchive, out), out + QStringLiteral("/Work-1"));
    EXPECT_EQ(ReadTestFile(out + QStringLiteral("/Work-1/doc.txt")), QByteArray("doc"));

    // Several top-level items: the work folder itself, named by a GUID.
    const std::optional<QString> several = Unzipper(m_files, twoArchive, out);
    ASSERT_TRUE(several.has_value());
    EXPECT_TRUE(isGuidName(QFileInfo(*several).fileName())) << several->toStdString();
    EXPECT_EQ(FolderNames(*several), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    // Work, Work-1 and the GUID folder make three. The working folders of the first two calls must
    // therefore have been removed.
    EXPECT_EQ(FolderNames(out).size(), 3);
}

TEST_F(ZipperTest, UnzipFileTakesTheOneItemWithAnExtensionAsked)
{
    makeFile(QStringLiteral("in/A.HFquilo3"), "notebook");
    makeFile(QStringLiteral("in/B.HFquilo3"), "another");
    const QString one = path(QStringLiteral("one.zip"));
    const QString two = path(QStringLiteral("two.zip"));
    const QString in = path(QStringLiteral("in"));
    ASSERT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-q"), one, QStringLiteral("A.HFquilo3")}, in).exitCode, 0);
    ASSERT_EQ(RunToolMerged(QStringLiteral("zip"), {QStringLiteral("-q"), two, QStringLiteral("A.HFquilo3"),
                                              QStringLiteral("B.HFquilo3")},
                      in)
                  .exitCode,
              0);

    const QString target = path(QStringLiteral("Opened.HFquilo3"));
    // The extension is matched without regard to case: "hfquilo3" accepts "A.HFquilo3".
    EXPECT_EQ(UnzipFile(m_files, one, target, {QStringLiteral("hfquilo3")}), target);
    EXPECT_EQ(ReadTestFile(target), QByteArray("notebook"));
    // Without a target the item keeps its name, in the temporary folder.
    const std::optional<QString> temporary = UnzipFile(m_files, one, QString(), {});
    ASSERT_TRUE(temporary.has_value());
    EXPECT_EQ(QFileInfo(*temporary).path(), QDir::tempPath());
    EXPECT_TRUE(QFileInfo(*temporary).fileName().startsWith(QStringLiteral("A")));
    QFile::remove(*temporary);

    // Two top-level files unpack into the GUID folder, which has no extension.
    LogCapture log;
    // With two items the extension check meets the GUID folder itself and fails, even though both
    // files inside have the extension asked for.
    EXPECT_FALSE(UnzipFile(m_files, two, QString(), {QStringLiteral("HFquilo3")}));
    EXPECT_TRUE(log.records().contains(QStringLiteral("Contents of ") + two + QStringLiteral(" were not as expected")));
}

TEST_F(ZipperTest, EntriesComeOutWithTheirPathsDataDatesAndPermissions)
{
    const QString archive = path(QStringLiteral("made.zip"));
    // The script uses sys and zipfile without importing them, so RunPython has to provide both.
    // The entries are marked as made on Unix (system 3), where the file mode sits in the upper 16
    // bits of the attributes.
    const ToolRun made = RunPython(QStringLiteral(R"(
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    def add(name, data, mode, when=(2019, 3, 4, 5, 6, 8)):
        info = zipfile.ZipInfo(name, when)
        info.create_system = 3
        info.external_attr = mode << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, data)
    add('top/', b'', 0o40500)
    add('top\\sub\\deep.txt', b'deep', 0o100644)
    add('top/same.txt', b'first', 0o100640, (2020, 1, 2, 3, 4, 6))
    add('top/same.txt', b'second', 0o100644)
    add('top/./a/../run.sh', b'#!/bin/sh', 0o100755)
)"),
                                   {archive});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();

    const std::optional<QString> top = Unzipper(m_files, archive, m_folder.path());
    ASSERT_EQ(top, path(QStringLiteral("top")));
    // The entry name used backslashes, which have to be read as folder separators.
    EXPECT_EQ(ReadTestFile(*top + QStringLiteral("/sub/deep.txt")), QByteArray("deep"));
    // Two entries share this name and the first one wins, along with its permissions and date.
    EXPECT_EQ(ReadTestFile(*top + QStringLiteral("/same.txt")), QByteArray("first"));
    // The stored path "top/./a/../run.sh" is reduced to "top/run.sh" before it is written.
    EXPECT_EQ(ReadTestFile(*top + QStringLiteral("/run.sh")), QByteArray("#!/bin/sh"));

    const struct {
        const char *item;
        uint32_t permissions;
    } permissions[] = {{"sub/deep.txt", 0644}, {"same.txt", 0640}, {"run.sh", 0755}, {"", 0700}};
    for (const auto &expected : permissions)
        EXPECT_EQ(permissionsOf(*top + QLatin1Char('/') + QString::fromLatin1(expected.item)), expected.permissions)
            << expected.item;
    // A file takes its entry's date; a folder the latest date of its entries.
    EXPECT_EQ(QFileInfo(*top + QStringLiteral("/same.txt")).lastModified(),
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6)));
    // Adding items to a folder changes its modification time, so this date can hold only if it is
    // set after the contents are in place.
    EXPECT_EQ(QFileInfo(*top).lastModified(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6)));
}
