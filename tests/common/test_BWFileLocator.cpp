/*
 * Pins down how a file locator is stored, read back, compared and checked against the disk.
 * Locators go through a text form of six dot-separated fields and a binary form with a fixed
 * header, and damaged input must give either no locator or one reduced to what still decodes.
 * Further tests cover the method tables, the method chosen from a path, display text, equality,
 * verification and the trash. Many cases sit in local tables run by one loop body, and a
 * LogCapture made inside such a loop sees the records of a single case.
 */
#include "BWFileLocator.h"
#include "LogCapture.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "Volumes.h"
#include "bwFileSupportCore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

// Bookmark data long enough for Base64 lines, holding every byte value.
QByteArray LongBookmark()
{
    QByteArray data;
    // 7 and 256 share no factor, so the first 256 steps give each byte value once. The 300 bytes
    // make 400 Base64 characters, which is more than one 76-character line.
    for (int i = 0; i < 300; ++i)
        data += char(i * 7);
    return data;
}

// The constructor picks a method from the path, so setMethod has to come after it to put the
// wanted one in place. That allows pairs the path alone would not give, such as kLocatorAlias with
// an ordinary path.
BWFileLocator Locator(int32_t method, const QString &path, const QByteArray &bookmark, bool sandboxed)
{
    BWFileLocator locator(path);
    locator.setMethod(method);
    locator.setBookmark(bookmark);
    locator.setSandboxed(sandboxed);
    return locator;
}

// Compares the four values that both archive forms carry. The folder flag is left out, as it is
// set by verify and not by reading an archive.
void ExpectSameArchivedFields(const BWFileLocator &read, const BWFileLocator &written)
{
    EXPECT_EQ(read.method(), written.method());
    EXPECT_EQ(read.path(), written.path());
    // Qt treats a null and an empty QString as equal, so the comparison above cannot tell a
    // locator without a path from one with an empty path. The null state needs its own check.
    EXPECT_EQ(read.path().isNull(), written.path().isNull());
    EXPECT_EQ(read.bookmark(), written.bookmark());
    EXPECT_EQ(read.isSandboxed(), written.isSandboxed());
}

} // namespace

TEST(BWFileLocator, ArchivesALocalFileInTheHomeFolderAsSixFields)
{
    const QString path = HomeFolderPath() + QStringLiteral("/Documents/A.HFquilo3");
    const BWFileLocator locator(path);
    EXPECT_EQ(locator.method(), kLocatorLocal);
    // The home folder is shortened to ~, and reading puts the current home folder back. Dots
    // separate the fields, so the dot in the file name becomes %2E. The four dots at the end leave
    // the sandbox mark, two further fields and the bookmark empty.
    EXPECT_EQ(locator.archive(false), QStringLiteral("_local_.~%2FDocuments%2FA%2EHFquilo3...."));

    const std::optional<BWFileLocator> read = BWFileLocator::initWithArchive(*locator.archive(false));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->method(), kLocatorLocal);
    EXPECT_EQ(read->path(), path);
    EXPECT_TRUE(read->bookmark().isEmpty());
    EXPECT_FALSE(read->isSandboxed());
}

TEST(BWFileLocator, TextAndBinaryArchivesGiveBackWhatTheyHold)
{
    // The rows aim at what could break the field structure: dots, percent signs, a tilde and a
    // line end inside the path, a zero byte in the bookmark, a null path, and bookmarks long
    // enough to wrap.
    const BWFileLocator locators[] = {
        Locator(kLocatorLocal, QStringLiteral("/tmp/plain"), {}, false),
        Locator(kLocatorAlias, QStringLiteral("/a.b/c..d/e."), QByteArray("\x00\x01", 2), true),
        Locator(kLocatorDropbox, QStringLiteral("/x/Dropbox/Notizbücher %41 ~1/line\nend"),
                LongBookmark(), false),
        Locator(kLocatorOneDrive, HomeFolderPath() + QStringLiteral("/OneDrive/n.HFquilo3"),
                LongBookmark(), true),
        Locator(kLocatorCloud, QString(), QByteArray("bookmark only"), false),
        Locator(kLocatorNone, QString(), {}, true),  // "sb" without bookmark is not read back
        Locator(kLocatorLocal, QStringLiteral("/"), {}, false),
    };
    for (const BWFileLocator &locator : locators) {
        SCOPED_TRACE(locator.path().toStdString());
        for (const bool escapeReturns : {false, true}) {
            const std::optional<QString> archive = locator.archive(escapeReturns);
            ASSERT_TRUE(archive);
            // Six fields mean exactly five dots, whatever the path holds. For "/a.b/c..d/e." this
            // fails as soon as one of its four dots is written unescaped.
            EXPECT_EQ(archive->count(u'.'), 5);
            // Line ends (of the path, or of the Base64 text past 57 bytes) stay
            // as they are unless escaping them was asked for.
            EXPECT_EQ(archive->contains(u'\n'),
                      !escapeReturns &&
                          (locator.path().contains(u'\n') || locator.bookmark().size() > 57));
            const std::optional<BWFileLocator> read = BWFileLocator::initWithArchive(*archive);
            ASSERT_TRUE(read);
            BWFileLocator expected = locator;
            // The text form ties the sandbox mark to a bookmark, so the flag is expected back only
            // where there is one. The binary form below keeps the flag in either case, which is
            // why it is compared with the locator itself.
            expected.setSandboxed(locator.isSandboxed() && !locator.bookmark().isEmpty());
            ExpectSameArchivedFields(*read, expected);
        }
        const std::optional<BWFileLocator> binary =
            BWFileLocator::initWithBinaryArchive(locator.createBinaryArchive());
        ASSERT_TRUE(binary);
        ExpectSameArchivedFields(*binary, locator);
    }
}

TEST(BWFileLocator, WritesTheBinaryLayout)
{
    // The header takes 16 bytes: version 0, method, sandbox flag and a zero byte, then the path
    // length in four bytes with the lowest first, then eight zero bytes. The length counts UTF-8
    // bytes, so "/é" gives 3. Path and bookmark follow without a separator, which makes 16 + 3 + 2
    // = 21.
    const BWFileLocator locator =
        Locator(kLocatorGoogleDrive, QStringLiteral("/é"), QByteArray("BM"), true);
    // The size must be given because the data holds zero bytes, at which a plain C string would
    // end. The literal is split before "BM" because B is a hex digit and would otherwise be taken
    // into the \xA9 escape.
    const QByteArray expected("\x00\x05\x01\x00"
                              "\x03\x00\x00\x00"
                              "\x00\x00\x00\x00\x00\x00\x00\x00"
                              "/\xC3\xA9"
                              "BM",
                              21);
    EXPECT_EQ(locator.createBinaryArchive(), expected);
}

TEST(BWFileLocator, ReadsTextArchivesOfEveryForm)
{
    const QString home = HomeFolderPath();
    // One archive text and what reading it must give. When method is empty no locator is expected,
    // and the path, bookmark and sandbox columns are not looked at.
    struct Case {
        QString archive;
        std::optional<int32_t> method;  // none: no locator
        QString path;
        QByteArray bookmark;
        bool sandboxed;
        QString log;  // the one record written, if any
    };
    // The rows accept a method name between two underscores or two dashes, but not a mixture, and
    // not in capitals. Field count matters as well: four dots make five fields and six dots make
    // seven, and both are refused. A bad path is dropped without a record, while a bad bookmark is
    // dropped with one, and the sandbox mark goes with it.
    const Case cases[] = {
        {QStringLiteral("-dropbox-.%2Fd...."), kLocatorDropbox, QStringLiteral("/d"), {}, false, {}},
        {QStringLiteral("-1drive-.%2Fd...."), kLocatorOneDrive, QStringLiteral("/d"), {}, false, {}},
        {QStringLiteral("_local_.~%2Fn.sb..."), kLocatorLocal, home + QStringLiteral("/n"), {}, false, {}},
        {QStringLiteral("_alias_.%2Fn.sb...QUJD"), kLocatorAlias, QStringLiteral("/n"), "ABC", true, {}},
        {QStringLiteral("_alias_.%2Fn....QUJD"), kLocatorAlias, QStringLiteral("/n"), "ABC", false, {}},
        {QStringLiteral("_alias_.%2Fn....QUJ%0AD"), kLocatorAlias, QStringLiteral("/n"), "ABC", false, {}},
        {QStringLiteral("_nil_....."), kLocatorNone, QString(), {}, false, {}},
        // A path that is not valid escaping: a locator that only its bookmark can find.
        {QStringLiteral("_local_.%2Fa%ZZ....QUJD"), kLocatorLocal, QString(), "ABC", false, {}},
        {QStringLiteral("_local_.%C3....QUJD"), kLocatorLocal, QString(), "ABC", false, {}},
        // A damaged bookmark field leaves the locator to its path.
        {QStringLiteral("_local_.%2Fn.sb...QU*D"), kLocatorLocal, QStringLiteral("/n"), {}, false,
         QStringLiteral("Malformed locator _local_.%2Fn.sb...QU*D")},
        {QStringLiteral("_local_.%2Fn....Q%G1"), kLocatorLocal, QStringLiteral("/n"), {}, false,
         QStringLiteral("Malformed locator _local_.%2Fn....Q%G1")},
        {QStringLiteral("_local_.%2Fn....QU=JD"), kLocatorLocal, QStringLiteral("/n"), {}, false,
         QStringLiteral("Malformed locator _local_.%2Fn....QU=JD")},
        // Refused.
        {QStringLiteral("_local_.%2Fn..."), std::nullopt, {}, {}, false,
         QStringLiteral("Malformed locator _local_.%2Fn...")},
        {QStringLiteral("_local_.a.b.c.d.e.f"), std::nullopt, {}, {}, false,
         QStringLiteral("Malformed locator _local_.a.b.c.d.e.f")},
        {QStringLiteral("_box_.%2Fn...."), std::nullopt, {}, {}, false,
         QStringLiteral("Unknown locator _box_.%2Fn....")},
        {QStringLiteral("_LOCAL_.%2Fn...."), std::nullopt, {}, {}, false,
         QStringLiteral("Unknown locator _LOCAL_.%2Fn....")},
        {QStringLiteral("_dropbox-.%2Fn...."), std::nullopt, {}, {}, false,
         QStringLiteral("Unknown locator _dropbox-.%2Fn....")},
        // Not a locator archive at all: nothing, silently.
        {QStringLiteral("local.%2Fn...."), std::nullopt, {}, {}, false, {}},
        {QStringLiteral("/home/ann/file"), std::nullopt, {}, {}, false, {}},
        {QStringLiteral("_a_."), std::nullopt, {}, {}, false, {}},
        {QString(), std::nullopt, {}, {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.archive.toStdString());
        LogCapture capture;
        const std::optional<BWFileLocator> read = BWFileLocator::initWithArchive(c.archive);
        // A null log column stands for no record at all. Comparing the whole list also catches a
        // second, unexpected record.
        EXPECT_EQ(capture.records(), c.log.isNull() ? QStringList() : QStringList{c.log});
        ASSERT_EQ(read.has_value(), c.method.has_value());
        if (!read)
            continue;
        EXPECT_EQ(read->method(), *c.method);
        EXPECT_EQ(read->path(), c.path);
        EXPECT_EQ(read->path().isNull(), c.path.isNull());
        EXPECT_EQ(read->bookmark(), c.bookmark);
        EXPECT_EQ(read->isSandboxed(), c.sandboxed);
    }
}

// A QVariant holding a QByteArray could be converted to a string, yet it is refused even when its
// bytes spell a valid archive. The stored type has to be a string, and being convertible is not
// enough.
TEST(BWFileLocator, ReadsOnlyStringsAsStoredObjects)
{
    EXPECT_TRUE(BWFileLocator::initWithObject(QStringLiteral("_local_.%2Fn....")));
    EXPECT_FALSE(BWFileLocator::initWithObject(QVariant(42)));
    EXPECT_FALSE(BWFileLocator::initWithObject(QVariant(QByteArray("_local_.%2Fn...."))));
    EXPECT_FALSE(BWFileLocator::initWithObject(QVariant()));
}

TEST(BWFileLocator, RefusesDamagedBinaryArchives)
{
    // The block has 21 bytes: 16 of header, the path "/ab" at 16 to 18 and the bookmark at 19 and
    // 20. The offsets and lengths in the cases below rest on this layout and must follow it if it
    // changes.
    const QByteArray good = Locator(kLocatorLocal, QStringLiteral("/ab"), "BM", false).createBinaryArchive();
    auto changed = [&](int index, char byte) {
        // Writing to the copy detaches it from the shared data, so good stays whole for the next
        // case.
        QByteArray block = good;
        block[index] = byte;
        return block;
    };
    // After the header 5 bytes remain, so a path length of 6 is one too many. Byte 7 is the top
    // byte of the length, and 0x80 there gives a value that would be negative as a signed 32-bit
    // number. Byte 17 is the "a" of the path: 0xC3 opens a two-byte UTF-8 sequence that the
    // following "b" cannot complete.
    const QByteArray cases[] = {
        changed(0, 1),                             // another version
        changed(1, 8),                             // an unknown method
        changed(4, 6),                             // a path running past the end
        changed(7, char(0x80)),                    // a length beyond any block
        changed(17, char(0xC3)),                   // a path that is not UTF-8
        good.left(15),                             // shorter than the header
        good.left(17),                             // shorter than the path
        QByteArray(),
    };
    for (const QByteArray &block : cases) {
        SCOPED_TRACE(block.toHex().toStdString());
        LogCapture capture;
        EXPECT_FALSE(BWFileLocator::initWithBinaryArchive(block));
        // This has to be an ASSERT, since front() on the next line needs a record to exist.
        ASSERT_EQ(capture.records().size(), 1);
        EXPECT_TRUE(capture.records().front().startsWith(QStringLiteral("Malformed locator ")));
    }
    // The path may take the whole block behind the header: no bookmark.
    const std::optional<BWFileLocator> exact = BWFileLocator::initWithBinaryArchive(good.left(19));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->path(), QStringLiteral("/ab"));
    EXPECT_TRUE(exact->bookmark().isEmpty());
}

TEST(BWFileLocator, FindsTheCloudServiceFromTheDeepestFolderName)
{
    struct Case {
        const char *path;
        int32_t method;
    };
    // A folder name must match as a whole but in any letter case, so "google drive" counts while
    // "Dropboxes" and "My Dropbox" do not. With several matches the last one in the path wins. The
    // final component counts too, with or without a slash behind it.
    const Case cases[] = {
        {"/home/u/google drive/n.HFquilo3", kLocatorGoogleDrive},
        {"/home/u/Dropbox/team/OneDrive/n", kLocatorOneDrive},
        {"/home/u/OneDrive/team/Dropbox/", kLocatorDropbox},
        {"/home/u/WUALA", kLocatorWuala},
        {"/home/u/Dropboxes/n", kLocatorLocal},
        {"/home/u/My Dropbox/n", kLocatorLocal},
        {"relative/Dropbox", kLocatorDropbox},
        {"/", kLocatorLocal},
        {"", kLocatorLocal},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(BWFileLocator::methodFromPath(path), c.method) << c.path;
        EXPECT_EQ(BWFileLocator::isPathCloudBased(path), c.method != kLocatorLocal) << c.path;
        EXPECT_EQ(BWFileLocator(path).method(), c.method) << c.path;
    }
    // A method given by the owner is kept.
    EXPECT_EQ(BWFileLocator(QStringLiteral("/u/Dropbox/n"), kLocatorAlias).method(), kLocatorAlias);
}

TEST(BWFileLocator, NamesItsMethods)
{
    struct Case {
        int32_t method;
        const char *name;
        const char *displayName;
        bool cloud;
        bool running;
    };
    // Despite its name, kLocatorCloud does not count as cloud based. Only the four methods with a
    // display name do.
    const Case cases[] = {
        {kLocatorNone, "_nil_", nullptr, false, false},
        {kLocatorAlias, "_alias_", nullptr, false, true},
        {kLocatorLocal, "_local_", nullptr, false, true},
        {kLocatorCloud, "_cloud_", nullptr, false, false},
        {kLocatorDropbox, "_dropbox_", "Dropbox", true, true},
        {kLocatorGoogleDrive, "_google_", "Google Drive", true, true},
        {kLocatorWuala, "_wuala_", "Wuala", true, true},
        {kLocatorOneDrive, "_1drive_", "OneDrive", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BWFileLocator::methodName(c.method), QString::fromLatin1(c.name));
        // fromLatin1(nullptr) gives a null string. A known method without a display name therefore
        // returns an empty string, whereas an unknown method further down returns no value.
        EXPECT_EQ(BWFileLocator::methodDisplayName(c.method), QString::fromLatin1(c.displayName));
        EXPECT_EQ(BWFileLocator::methodFromName(QString::fromLatin1(c.name)), c.method);
        EXPECT_EQ(BWFileLocator::isMethodCloudBased(c.method), c.cloud);
        BWFileLocator locator(QStringLiteral("/n"));
        locator.setMethod(c.method);
        EXPECT_EQ(locator.isServiceRunning(), c.running);
        EXPECT_EQ(locator.runService(), c.running);
    }
    EXPECT_EQ(BWFileLocator::methodFromName(QString()), kLocatorUnknown);
    EXPECT_EQ(BWFileLocator::methodFromName(QStringLiteral("-local-")), kLocatorLocal);
    EXPECT_EQ(BWFileLocator::methodFromName(QStringLiteral("_local")), kLocatorUnknown);
    for (const int32_t bad : {int32_t(kLocatorUnknown), -1, 255}) {
        LogCapture capture;
        EXPECT_FALSE(BWFileLocator::methodName(bad));
        EXPECT_FALSE(BWFileLocator::methodDisplayName(bad));
        // The two records come from methodName and methodDisplayName. The calls on the locator
        // come after this check, so whatever they log is not counted here.
        EXPECT_EQ(capture.assertions(), QStringList(2, QStringLiteral("Bad locator method")));
        BWFileLocator locator(QStringLiteral("/n"), kLocatorLocal);
        // setMethod can leave a locator with a number outside the table. Such a locator yields no
        // archive and answers false to the service and cloud questions.
        locator.setMethod(bad);
        EXPECT_FALSE(locator.archive(false));
        EXPECT_FALSE(locator.isServiceRunning());
        EXPECT_FALSE(locator.isCloudBased());
    }
}

TEST(BWFileLocator, ShowsPathsOnRemovableVolumesFromTheVolumeName)
{
    const QStringList folders = platform::VolumeMountFolders();
    ASSERT_FALSE(folders.isEmpty());
    // The names are appended directly, so each mount folder must end in a slash. Only that prefix
    // is cut from the text, and the mount folder itself is shown whole because nothing would be
    // left of it.
    for (const QString &folder : folders) {
        EXPECT_EQ(BWFileLocator(folder + QStringLiteral("Backup/x")).displayText(),
                  QStringLiteral("Backup/x"));
        EXPECT_EQ(BWFileLocator(folder).displayText(), folder);
    }
    for (const char *path : {"/Volumes/Backup/x", "/media/Backup/x", "/home/u/n"})
        EXPECT_EQ(BWFileLocator(QString::fromUtf8(path)).displayText(), QString::fromUtf8(path));
}

// Method, bookmark and sandbox flag play no part in equality, while letter case does.
// isEqualToPath also keeps a null path apart from an empty one, which Qt's own string comparison
// would not do.
TEST(BWFileLocator, EqualsByPathAlone)
{
    const BWFileLocator a = Locator(kLocatorLocal, QStringLiteral("/n"), "A", false);
    const BWFileLocator b = Locator(kLocatorAlias, QStringLiteral("/n"), "B", true);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == BWFileLocator(QStringLiteral("/N")));
    EXPECT_TRUE(a.isEqualToPath(QStringLiteral("/n")));
    EXPECT_FALSE(a.isEqualToPath(QString()));
    const BWFileLocator noPath(QString(), kLocatorLocal);
    EXPECT_TRUE(noPath.isEqualToPath(QString()));
    EXPECT_FALSE(noPath.isEqualToPath(QStringLiteral("")));
}

TEST(BWFileLocator, VerifiesByThePathAndLeavesAMissingItemAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("n.HFquilo3"));
    ASSERT_TRUE(WriteTestFile(file, QByteArray()));

    struct Case {
        QString path;
        QByteArray bookmark;
        bool found;
        bool folder;
        // Empty when no error may be reported. A missing item is an error only if the locator has
        // a bookmark; with a path alone, verify just returns false.
        std::optional<int> error;
    };
    const Case cases[] = {
        {file, {}, true, false, {}},
        {folder.path(), "B", true, true, {}},
        {folder.filePath(QStringLiteral("gone")), {}, false, false, {}},
        {folder.filePath(QStringLiteral("gone")), "B", false, false, ENOENT},
        {QString(), "B", false, false, ENOENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        BWFileLocator locator = Locator(kLocatorAlias, c.path, c.bookmark, false);
        // Starts with the opposite of the expected value, so a found item shows that verify really
        // sets the flag. For a missing item the flag must stay as it was.
        locator.setFolder(!c.folder);
        const BWFileLocator before = locator;
        // Starts as true so that the check below proves verify wrote false to it.
        bool changed = true;
        std::optional<BWError> error;
        EXPECT_EQ(locator.verify(&changed, true, &error), c.found);
        EXPECT_FALSE(changed);
        EXPECT_EQ(error ? std::optional<int>(error->code) : std::nullopt, c.error);
        if (error) {
            EXPECT_EQ(error->domain, BWErrorDomain::Posix);
        }
        EXPECT_EQ(locator.isFolder(), c.found ? c.folder : before.isFolder());
        ExpectSameArchivedFields(locator, before);
        EXPECT_EQ(locator.verify(nullptr), c.found);
    }
}

TEST(BWFileLocator, KnowsAnItemInTheUsersTrash)
{
    ScopedEnvironment environment;
    // Must be set before isInTrash runs, because the expected trash folder lies below this
    // directory. None of the paths has to exist.
    environment.set("XDG_DATA_HOME", QStringLiteral("/home/u/.local/share"));
    struct Case {
        const char *path;
        bool inTrash;
    };
    // Anything below the Trash folder counts, even outside its "files" folder, but not the folder
    // itself. The name must match in full and in letter case, and a trash folder on another volume
    // is not taken for the user's own.
    const Case cases[] = {
        {"/home/u/.local/share/Trash/files/n.HFquilo3", true},
        {"/home/u/.local/share/Trash/n", true},
        {"/home/u/.local/share/Trash", false},
        {"/home/u/.local/share/Trashcan/n", false},
        {"/home/u/.local/share/trash/n", false},
        {"/media/u/stick/.Trash-1000/files/n", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BWFileLocator(QString::fromUtf8(c.path)).isInTrash(), c.inTrash) << c.path;
}
