#include "EngineTest.h"
#include "LogCapture.h"
#include "LumxDocuments.h"
#include "Sanitizers.h"
#include "TestDocuments.h"
#include "TestPdf.h"

#include "BWArray.h"
#include "document/document.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxFiles.h"
#include "lumx/lumxPackageWriter.h"
#include "lumx/lumxPictureFiles.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace LumxPackageSaveTests {

// A package save puts a whole new version in the place of the old one: a
// failure at any write, or a kill at any moment, leaves the old version or the
// new one. It keeps the files of pictures that did not change (and of those
// it could not read) as they are, and drops the files nothing names any more.

namespace {

int g_writesBeforeFault = 0;

int FailAtCountedWrite(const char *)
{
    return --g_writesBeforeFault == 0 ? ENOSPC : 0;
}

struct FaultHookScope
{
    explicit FaultHookScope(LumxWriteFaultHook hook) { SetLumxWriteFaultHook(hook); }
    ~FaultHookScope() { SetLumxWriteFaultHook(nullptr); }
};

struct FileStatus
{
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
};

FileStatus StatusOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, status.st_ino, status.st_size};
}

// A PDF of two pages of 100 × 50 points, the first red, the second blue.
QByteArray TwoPagePdf()
{
    return PdfOfPages({{QSizeF(100, 50), Qt::red}, {QSizeF(100, 50), Qt::blue}});
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LumxPackageSaveTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        EnsureLumxKeys();
        // In memory where it can be: there flushing costs nothing, and a save
        // gets far between two kills.
        if (!folder->isValid())
            folder.emplace();
        ASSERT_TRUE(folder->isValid());
        package = folder->filePath(QStringLiteral("Note.HFscrivo"));
    }

    // A document of the text and one picture per name, each its own colour.
    static LumaretDocPtr version(const std::u16string &text, const std::vector<std::pair<QString, uint32_t>> &pictures)
    {
        std::vector<TestPicture> entries;
        for (const auto &[name, colour] : pictures) {
            const QByteArray png = SmallPng(colour);
            entries.push_back({new LumaretImage(QImage::fromData(png, "png"), png, QStringLiteral("png")), 0,
                               QString(), name});
        }
        return DocumentWithPictures(entries, text);
    }

    bool save(LumaretDoc *document, QString *error = nullptr) const
    {
        QString message;
        const bool saved = SaveToNativeFile(document, package, &message);
        if (error)
            *error = message;
        return saved;
    }

    LumaretDocPtr read(QString *error = nullptr) const
    {
        LumaretDocPtr document = NewLumaretDoc(kDocClip);
        QString message;
        const bool ok = ReadNativeFile(document.get(), package, &message);
        if (error)
            *error = message;
        return ok ? std::move(document) : nullptr;
    }

    // Whether the package reads as one of the documents, whole.
    bool holdsOneOf(std::initializer_list<const LumaretDoc *> documents) const
    {
        const LumaretDocPtr stored = read();
        return stored && std::any_of(documents.begin(), documents.end(), [&](const LumaretDoc *document) {
                   return DocumentDifference(stored.get(), document).isEmpty();
               });
    }
    bool holds(const LumaretDoc *document) const { return holdsOneOf({document}); }

    QStringList besidePackage() const
    {
        QStringList names =
            QDir(QFileInfo(package).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeOne(QFileInfo(package).fileName());
        return names;
    }

    QStringList pictureFiles() const
    {
        return QDir(package + QStringLiteral("/Images")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::optional<QTemporaryDir> folder{std::in_place, QStringLiteral("/dev/shm/quilo-lumx-XXXXXX")};
    QString package;
};

} // namespace

// Every write of a save fails in turn (as on a full disk): each failure leaves
// the old version whole and nothing beside it; the save without a failure
// gives the new version.
TEST_F(LumxPackageSaveTest, AFailureAtAnyWriteLeavesTheOldVersionWhole)
{
    const LumaretDocPtr old = version(u"the old text", {{QStringLiteral("kept"), 0xFF112233},
                                                        {QStringLiteral("dropped"), 0xFF445566}});
    ASSERT_TRUE(save(old.get()));
    ASSERT_TRUE(QFile(package + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly));
    const LumaretDocPtr next = version(u"the new text, longer than the old",
                                       {{QStringLiteral("kept"), 0xFF112233}, {QStringLiteral("added"), 0xFF778899}});
    int failures = 0;
    for (int write = 1;; ++write) {
        SCOPED_TRACE(write);
        g_writesBeforeFault = write;
        bool saved = false;
        {
            const FaultHookScope hook(FailAtCountedWrite);
            saved = save(next.get());
        }
        if (saved) {
            EXPECT_GT(g_writesBeforeFault, 0) << "a save succeeded although a write failed";
            EXPECT_TRUE(holds(next.get()));
            break;
        }
        ++failures;
        EXPECT_TRUE(holds(old.get()));
        EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/notes.txt")));
        EXPECT_EQ(besidePackage(), QStringList());
        ASSERT_LT(write, 100);
    }
    // The new folder, the text, structure and format parts, the pictures
    // folder, two pictures, what else stood in the package, the flush and
    // the replacement.
    EXPECT_GE(failures, 10);
    EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/notes.txt")));
    EXPECT_EQ(besidePackage(), QStringList());
}

// What the file system refuses part way (a folder where a picture file is to
// go) fails the save before anything of the old version is touched, or not at
// all: the package never mixes a new text with an old structure.
TEST_F(LumxPackageSaveTest, AFolderInThePlaceOfAPictureFileLeavesAWholeVersion)
{
    const LumaretDocPtr old = version(u"the old text", {{QStringLiteral("first"), 0xFF112233}});
    ASSERT_TRUE(save(old.get()));
    ASSERT_TRUE(QDir().mkdir(package + QStringLiteral("/Images/second.png")));
    const LumaretDocPtr next =
        version(u"the new text", {{QStringLiteral("first"), 0xFF112233}, {QStringLiteral("second"), 0xFF010203}});
    QString error;
    const bool saved = save(next.get(), &error);
    EXPECT_TRUE(holds(saved ? next.get() : old.get())) << error.toStdString();
}

// Child processes that save two versions over and over are killed at random
// moments: every time the package reads as one of them, whole, and what the
// killed saves left beside it goes with the next save. Three packages, each
// with its own child, take their kills side by side: every kill costs a
// process. A forked child under AddressSanitizer takes a third of a second
// for its first save, so there the run is cut to 60 kills; the optimised
// build takes all 300.
TEST_F(LumxPackageSaveTest, KillsAtRandomMomentsLeaveAWholeVersion)
{
    constexpr int kLanes = 3;
    constexpr int kRounds = kBuiltWithAddressSanitizer ? 20 : 100;
    const LumaretDocPtr versions[] = {
        version(u"version A", {{QStringLiteral("shared"), 0xFF102030}, {QStringLiteral("a"), 0xFF405060}}),
        version(u"version B, with more text", {{QStringLiteral("shared"), 0xFF102030},
                                                {QStringLiteral("b"), 0xFF708090}, {QStringLiteral("c"), 0xFFA0B0C0}}),
    };
    QString packages[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
        const QString laneFolder = folder->filePath(QStringLiteral("lane%1").arg(lane));
        ASSERT_TRUE(QDir().mkdir(laneFolder));
        packages[lane] = laneFolder + QStringLiteral("/Note.HFscrivo");
    }
    // Kills come up to three saves' time after a child's first whole save.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 4; ++i) {
        for (const QString &path : packages) {
            package = path;
            ASSERT_TRUE(save(versions[i % 2].get()));
        }
    }
    const int64_t longestWait = std::max<int64_t>(1000, timer.nsecsElapsed() / 1000 * 3 / (4 * kLanes));
    std::mt19937 random(20261215);
    for (int round = 1; round <= kRounds; ++round) {
        pid_t children[kLanes];
        int startedReaders[kLanes];
        for (int lane = 0; lane < kLanes; ++lane) {
            int started[2];
            ASSERT_EQ(pipe(started), 0);
            package = packages[lane];
            children[lane] = fork();
            if (children[lane] == 0) {
                close(started[0]);
                // Each version twice, so that the second save keeps the files of the first.
                for (int save = 0;; ++save) {
                    if (!this->save(versions[(save / 2) % 2].get()))
                        _exit(3);
                    if (save == 0 && ::write(started[1], "s", 1) != 1)
                        _exit(4);
                }
            }
            ASSERT_GT(children[lane], 0);
            close(started[1]);
            startedReaders[lane] = started[0];
        }
        bool savedOnce[kLanes];
        for (int lane = 0; lane < kLanes; ++lane) {
            char byte = 0;
            savedOnce[lane] = ::read(startedReaders[lane], &byte, 1) == 1;
            close(startedReaders[lane]);
        }
        for (int lane = 0; lane < kLanes; ++lane) {
            usleep(useconds_t(std::uniform_int_distribution<int64_t>(0, longestWait / kLanes)(random)));
            ::kill(children[lane], SIGKILL);
        }
        for (int lane = 0; lane < kLanes; ++lane) {
            const int kill = (round - 1) * kLanes + lane + 1;
            int status = 0;
            ASSERT_EQ(waitpid(children[lane], &status, 0), children[lane]);
            ASSERT_TRUE(savedOnce[lane]) << "kill " << kill << ": the child saved nothing";
            ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << ": the child failed by itself";
            package = packages[lane];
            ASSERT_TRUE(holdsOneOf({versions[0].get(), versions[1].get()})) << "kill " << kill;
            ASSERT_LE(besidePackage().size(), 2) << "kill " << kill;
        }
    }
    for (const QString &path : packages) {
        package = path;
        ASSERT_TRUE(save(versions[0].get()));
        EXPECT_TRUE(holds(versions[0].get()));
        EXPECT_EQ(besidePackage(), QStringList());
    }
}

// A picture file too large to read shows the caution image, and a save keeps
// the file itself and names it as before, whatever its type.
TEST_F(LumxPackageSaveTest, PicturesTooLargeToReadKeepTheirFiles)
{
    for (const QString fileName : {QStringLiteral("big.png"), QStringLiteral("big.pdf")}) {
        SCOPED_TRACE(fileName.toStdString());
        const LumaretDocPtr document = version(u"text", {{QStringLiteral("big"), 0xFF112233}});
        ASSERT_TRUE(save(document.get()));
        QString structure = QString::fromUtf8(Contents(package + QStringLiteral("/structure.xml")));
        structure.replace(QStringLiteral("big.png"), fileName);
        QFile structureFile(package + QStringLiteral("/structure.xml"));
        ASSERT_TRUE(structureFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        structureFile.write(structure.toUtf8());
        structureFile.close();
        // Sparse: over the limit without taking the room.
        const QString big = package + QStringLiteral("/Images/") + fileName;
        QFile::remove(package + QStringLiteral("/Images/big.png"));
        QFile bigFile(big);
        ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
        ASSERT_TRUE(bigFile.resize(kMaxLumxPictureBytes + 1));
        bigFile.close();
        const FileStatus before = StatusOf(big);

        LogCapture capture;
        const LumaretDocPtr stored = read();
        ASSERT_TRUE(stored);
        ASSERT_TRUE(save(stored.get()));
        const FileStatus after = StatusOf(big);
        EXPECT_TRUE(after.exists);
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(after.size, before.size);
        EXPECT_EQ(pictureFiles(), QStringList{fileName});
        EXPECT_TRUE(QString::fromUtf8(Contents(package + QStringLiteral("/structure.xml")))
                        .contains(u'>' + fileName + QStringLiteral("</image>")));
        QDir(package).removeRecursively();
    }
}

// A save writes only the pictures that are new or changed; the files of the
// others stay as they are (the same files, not copies).
TEST_F(LumxPackageSaveTest, OnlyNewOrChangedPicturesAreWritten)
{
    const LumaretDocPtr first = version(u"text", {{QStringLiteral("one"), 0xFF000001}, {QStringLiteral("two"), 0xFF000002},
                                                  {QStringLiteral("three"), 0xFF000003}});
    ASSERT_TRUE(save(first.get()));
    const QString images = package + QStringLiteral("/Images/");
    const FileStatus one = StatusOf(images + QStringLiteral("one.png"));
    const FileStatus two = StatusOf(images + QStringLiteral("two.png"));
    const FileStatus three = StatusOf(images + QStringLiteral("three.png"));

    // Read again, one picture changed.
    const LumaretDocPtr stored = read();
    ASSERT_TRUE(stored);
    auto *entry = static_cast<PictureEntry *>(stored->pictureInfos->entryAtIndex(1));
    const QByteArray changed = SmallPng(0xFF0000FF);
    ReleaseObject(entry->image);
    entry->image = new LumaretImage(QImage::fromData(changed, "png"), changed, QStringLiteral("png"));
    ASSERT_TRUE(save(stored.get()));
    EXPECT_EQ(StatusOf(images + QStringLiteral("one.png")).inode, one.inode);
    EXPECT_EQ(StatusOf(images + QStringLiteral("three.png")).inode, three.inode);
    EXPECT_NE(StatusOf(images + QStringLiteral("two.png")).inode, two.inode);
    EXPECT_EQ(Contents(images + QStringLiteral("two.png")), changed);

    // The document that wrote its pictures keeps them on its next save.
    const FileStatus written = StatusOf(images + QStringLiteral("two.png"));
    ASSERT_TRUE(save(stored.get()));
    EXPECT_EQ(StatusOf(images + QStringLiteral("two.png")).inode, written.inode);
    EXPECT_EQ(StatusOf(images + QStringLiteral("one.png")).inode, one.inode);
    EXPECT_TRUE(holds(stored.get()));
}

// After a save "Images" holds only the pictures the package names: a stray
// file and the file of a picture the document no longer holds are gone. What
// else stood in the package stays.
TEST_F(LumxPackageSaveTest, FilesNothingNamesAreRemovedFromImages)
{
    const LumaretDocPtr first =
        version(u"text", {{QStringLiteral("stays"), 0xFF000001}, {QStringLiteral("goes"), 0xFF000002}});
    ASSERT_TRUE(save(first.get()));
    ASSERT_TRUE(QFile(package + QStringLiteral("/Images/stray.png")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir().mkdir(package + QStringLiteral("/Extras")));
    ASSERT_TRUE(QFile(package + QStringLiteral("/Extras/note.txt")).open(QIODevice::WriteOnly));
    EXPECT_EQ(pictureFiles().size(), 3);

    const LumaretDocPtr next = version(u"text", {{QStringLiteral("stays"), 0xFF000001}});
    ASSERT_TRUE(save(next.get()));
    EXPECT_EQ(pictureFiles(), QStringList{QStringLiteral("stays.png")});
    EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/Extras/note.txt")));
    EXPECT_TRUE(holds(next.get()));
}

// A package named through a link gets the new version where it stands; the
// link stays a link.
TEST_F(LumxPackageSaveTest, APackageNamedByALinkIsSavedWhereItStands)
{
    const LumaretDocPtr old = version(u"old", {});
    ASSERT_TRUE(save(old.get()));
    const QString real = package;
    package = folder->filePath(QStringLiteral("Link.HFscrivo"));
    ASSERT_TRUE(QFile::link(real, package));
    const LumaretDocPtr next = version(u"new", {});
    ASSERT_TRUE(save(next.get()));
    EXPECT_TRUE(QFileInfo(package).isSymLink());
    package = real;
    EXPECT_TRUE(holds(next.get()));
}

// A PDF picture shows its first page and keeps its bytes, in the package too.
TEST_F(LumxPackageSaveTest, APdfPictureShowsItsFirstPage)
{
    const QByteArray pdf = TwoPagePdf();
    const auto expectFirstPage = [&](const LumaretImage *image) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->data(), pdf);
        EXPECT_EQ(image->type(), QStringLiteral("pdf"));
        EXPECT_EQ(image->image().size(), QSize(100, 50));
        EXPECT_EQ(QColor(image->image().pixel(50, 25)), QColor(Qt::red));
    };
    LumaretImage *image = NewImageFromData(pdf, QStringLiteral("PDF"));
    expectFirstPage(image);
    if (!image)
        return;
    const LumaretDocPtr document = DocumentWithPictures({{image, 0, QString(), QStringLiteral("page")}});
    ASSERT_TRUE(save(document.get()));
    EXPECT_EQ(Contents(package + QStringLiteral("/Images/page.pdf")), pdf);
    LogCapture capture;
    const LumaretDocPtr stored = read();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(capture.assertions().isEmpty()) << capture.records().join(u'\n').toStdString();
    expectFirstPage(PictureImage(stored.get(), 0));
}

} // namespace LumxPackageSaveTests
