#include "Model/NBFileNote.h"
#include "Model/NBFilePreview.h"
#include "Model/NBFileRef.h"
#include "ScopedCoreApplication.h"
#include "ScopedEnvironment.h"
#include "SectionFixture.h"
#include "TestFiles.h"
#include "BWImage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

namespace NBFilePreviewTests {

namespace {

const QString kFixtures = QStringLiteral(QUILO_FIXTURES_DIR "/previews/");
const QString kSection = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000008A");
const QString kPage = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000008A1");

// The desktop's folders in a temporary folder: no thumbnailer and no
// thumbnail of the machine's own is ever used.
class ScopedDesktopFolders
{
public:
    ScopedDesktopFolders()
    {
        environment.set("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")));
        environment.set("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")));
        environment.set("XDG_DATA_DIRS", folder.filePath(QStringLiteral("system")));
        // The types of files still come from the system's MIME database.
        QDir().mkpath(folder.filePath(QStringLiteral("system")));
        QFile::link(QStringLiteral("/usr/share/mime"), folder.filePath(QStringLiteral("system/mime")));
    }
    QString path(const QString &name) const { return folder.filePath(name); }
    // A thumbnailer entry for the MIME type running the command line.
    void addThumbnailer(const QString &mimeType, const QString &exec)
    {
        QDir().mkpath(path(QStringLiteral("data/thumbnailers")));
        WriteTestFile(path(QStringLiteral("data/thumbnailers/test.thumbnailer")),
                      QStringLiteral("[Thumbnailer Entry]\nTryExec=convert\nExec=%1\nMimeType=%2;\n")
                          .arg(exec, mimeType)
                          .toUtf8());
    }

    QTemporaryDir folder;
    ScopedEnvironment environment;
};

class TestOpenNotebooks : public NBOpenNotebooks
{
public:
    explicit TestOpenNotebooks(NBNotebookRegistry *notebook) : notebook(notebook) { SetOpenNotebooks(this); }
    ~TestOpenNotebooks() override { SetOpenNotebooks(nullptr); }
    NBNotebookRegistry *notebookForElementGuid(const QString &guid) override
    {
        return notebook && notebook->elementForGuid(guid, 0) ? notebook : nullptr;
    }
    NBNotebookRegistry *notebook;
};

} // namespace

// Previews of pictures and PDF pages are at most 512 pixels on a side,
// proportions kept; a type no reader or thumbnailer knows has none.
TEST(NBFilePreview, PicturesOfFiles)
{
    ScopedDesktopFolders desktop;
    const QImage wide = MakeFilePreview(kFixtures + QStringLiteral("wide.png"));
    EXPECT_EQ(wide.size(), QSize(512, 170));
    // The red circle lies in the middle.
    EXPECT_GT(qRed(wide.pixel(256, 85)), 150);

    const QImage page = MakeFilePreview(kFixtures + QStringLiteral("page.pdf"));
    EXPECT_EQ(page.size(), QSize(396, 512));
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white));
    // The black band near the top of the page.
    EXPECT_EQ(page.pixelColor(198, 70), QColor(Qt::black));

    const QString unknown = desktop.path(QStringLiteral("notes.qzx9"));
    ASSERT_TRUE(WriteTestFile(unknown, QByteArray(300, '\x07')));
    EXPECT_TRUE(MakeFilePreview(unknown).isNull());
    EXPECT_TRUE(MakeFilePreview(desktop.path(QStringLiteral("missing.png"))).isNull());
    ASSERT_TRUE(WriteTestFile(desktop.path(QStringLiteral("broken.png")), "\x89PNG\r\n\x1a\n garbage"));
    EXPECT_TRUE(MakeFilePreview(desktop.path(QStringLiteral("broken.png"))).isNull());
}

// The desktop's thumbnailers: a current picture of the thumbnail cache, or
// the program an entry names for the type, given the file as one argument.
TEST(NBFilePreview, DesktopThumbnailers)
{
    ScopedDesktopFolders desktop;
    const QString text = desktop.path(QStringLiteral("odd \"name\" $(touch x).txt"));
    ASSERT_TRUE(WriteTestFile(text, "plain text"));
    EXPECT_TRUE(MakeFilePreview(text).isNull());

    desktop.addThumbnailer(QStringLiteral("text/plain"), QStringLiteral("convert -size 900x%s xc:blue -set comment %i %o"));
    const QImage made = MakeFilePreview(text);
    EXPECT_EQ(made.size(), QSize(512, 291));
    EXPECT_EQ(made.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_FALSE(QFileInfo::exists(desktop.path(QStringLiteral("x"))));

    // A cached picture whose time matches the file's is taken as it is.
    const QString uri = QUrl::fromLocalFile(text).toString(QUrl::FullyEncoded);
    const QString cached = desktop.path(QStringLiteral("cache/thumbnails/large/")) +
                           QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
                           QStringLiteral(".png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cached).path()));
    for (const bool current : {true, false}) {
        QImage picture(256, 128, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.setText(QStringLiteral("Thumb::URI"), uri);
        const qint64 mtime = QFileInfo(text).lastModified().toSecsSinceEpoch();
        picture.setText(QStringLiteral("Thumb::MTime"), QString::number(current ? mtime : mtime - 5));
        ASSERT_TRUE(picture.save(cached));
        const QImage found = MakeFilePreview(text);
        EXPECT_EQ(found.pixelColor(1, 1), current ? QColor(Qt::green) : QColor(Qt::blue)) << current;
    }
}

namespace {

class FilePreviewTest : public SectionTest
{
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        section = addSection(kSection, QStringLiteral("S"));
        page = section->createPage(kPage, QStringLiteral("P"), true);
        note = std::static_pointer_cast<NBFileNote>(page->createNote(QStringLiteral("FILE-NOTE"), kNoteTypeFile));
    }
    // Runs the preview operation for the file and hands its result over.
    void makePreview(const QString &path, bool warn, const QString &refGuid = QString())
    {
        NBMakePreviewOperation operation(path, refGuid, note->guid(), false, warn);
        operation.main();
        QCoreApplication::processEvents();
    }

    ScopedCoreApplication application;
    ScopedDesktopFolders desktop;
    TestOpenNotebooks open{notebook.get()};
    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
    std::shared_ptr<NBFileNote> note;
};

} // namespace

// A preview becomes the note's preview reference, as JPEG; a second one
// replaces that reference's picture.
TEST_F(FilePreviewTest, PreviewsBecomeTheNotesPicture)
{
    makePreview(kFixtures + QStringLiteral("wide.png"), false, QStringLiteral("PREVIEW-1"));
    const auto preview = std::dynamic_pointer_cast<NBFileRef>(note->previewFileRef());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->guid(), QStringLiteral("PREVIEW-1"));
    EXPECT_EQ(preview->extension(), QStringLiteral("jpg"));
    EXPECT_EQ(preview->imageFormat(), kImageFormatJPEG);
    ASSERT_TRUE(preview->image());
    EXPECT_EQ(preview->image()->size(), QSizeF(512, 170));
    EXPECT_GT(note->previewTime(), 0u);
    EXPECT_TRUE(storage.saved.contains(note->guid()));

    makePreview(kFixtures + QStringLiteral("page.pdf"), false);
    EXPECT_EQ(note->previewFileRef(), preview);
    EXPECT_EQ(preview->image()->size(), QSizeF(396, 512));
    EXPECT_TRUE(alerts.alerts.empty());
}

// Without a picture, only a warned preview tells the user.
TEST_F(FilePreviewTest, TypesWithoutPreviewTellTheUserWhenAsked)
{
    const QString unknown = desktop.path(QStringLiteral("data.qzx9"));
    ASSERT_TRUE(WriteTestFile(unknown, QByteArray(64, '\x01')));
    makePreview(unknown, false);
    EXPECT_TRUE(alerts.alerts.empty());
    makePreview(unknown, true);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Can't use preview for file."));
    EXPECT_EQ(alerts.alerts[0].moreInfo,
              QStringLiteral("I was not able to retrieve the preview for the file \"data.qzx9\", so I can't use it "
                             "in place of the icon."));
    EXPECT_FALSE(note->previewFileRef());
}

// A preview that arrives after its note's notebook was closed is dropped.
TEST_F(FilePreviewTest, PreviewsOfClosedNotebooksAreDropped)
{
    open.notebook = nullptr;
    makePreview(kFixtures + QStringLiteral("wide.png"), true);
    EXPECT_FALSE(note->previewFileRef());
    EXPECT_TRUE(alerts.alerts.empty());
}

} // namespace NBFilePreviewTests
