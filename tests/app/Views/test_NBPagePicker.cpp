/*
 * Opens the popover of page thumbnails on freshly made notebooks and checks its layout, its cache
 * of pictures, its queue of pictures still to be made, and its clicks. openPicker() builds the
 * notebook, shows it in a window and puts a picker in a scroll view of a chosen width; the tests
 * then compare the rectangles the picker stored in sections and pages with the same sums done by
 * hand. A picture can sit in the page, in a JPEG file, or wait in the queue, and several tests
 * follow it between these places.
 */
#include "../Controllers/WindowControllerFixture.h"

#include "Views/NBPagePicker.h"

#include "Model/NBPasswordScheme.h"
#include "Screenshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// What file(1) says the file is.
QString FileType(const QString &path)
{
    // With -b the answer leaves out the file's name. If the program cannot start or does not
    // finish, the empty string makes the caller's check of the beginning fail.
    QProcess file;
    file.start(QStringLiteral("file"), {QStringLiteral("-b"), path});
    if (!file.waitForFinished())
        return QString();
    return QString::fromUtf8(file.readAllStandardOutput()).trimmed();
}

} // namespace

class PagePickerTest : public WindowControllerTest
{
protected:
    // The picker of a notebook of the page counts in an open popover, in a
    // scroll view whose visible width (scroller included) is the width given.
    // A picker opened before goes with its popover.
    NBPagePickerView *openPicker(const std::vector<int> &pageCounts, int width = 800)
    {
        // The counter gives each notebook of a test its own name, since one test may open several
        // pickers.
        notebook = makeNotebookWithPages(QStringLiteral("Picker %1").arg(++opened), pageCounts);
        if (!notebook)
            return nullptr;
        show(*notebook);
        // The controller, the scroll area and the picker in it are all children of the popover and
        // go with it; the QPointers then read null.
        delete popover.data();
        popover = new QWidget(nullptr, Qt::Popup);
        controller = new BWPopoverBaseVC(popover);
        controller->setPopover(popover);
        scroll = new QScrollArea(popover);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The bar's width is added on top so that the viewport itself comes out at the asked
        // width.
        scroll->resize(width + scroll->verticalScrollBar()->sizeHint().width(), 600);
        popover->resize(scroll->size());
        auto *picker = new NBPagePickerView(controller, notebook.get());
        scroll->setWidget(picker);
        popover->show();
        picker->awakeFromNib();
        return picker;
    }
    void TearDown() override
    {
        // Goes first because the picker holds a bare pointer to the notebook, which the base
        // fixture's clean-up may be taking apart.
        delete popover.data();
        WindowControllerTest::TearDown();
    }
    double usableWidth() const
    {
        // The viewport already excludes the real bar, yet the picker keeps a further bar's width
        // free inside it, so expected sizes must subtract that as well.
        return scroll->viewport()->width() - scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    NBSection &section(size_t index) { return *std::dynamic_pointer_cast<NBSection>(notebook->children().at(index)); }

    int opened = 0;
    std::shared_ptr<NBNotebook> notebook;
    QPointer<QScrollArea> scroll;
    QPointer<QWidget> popover;
    QPointer<BWPopoverBaseVC> controller;
};

TEST_F(PagePickerTest, RowsOfThumbnailsFollowTheirSectionHeaders)
{
    NBPagePickerView *picker = openPicker({5, 0, 1});
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->columns(), 4);
    // Four columns have five gaps, counting both sides. With a bar 16 wide, 800 leaves 784, and
    // (784 - 628) / 5 = 31.2 gives a gap of 31.
    const double gap = std::floor((usableWidth() - 4 * 157) / 5);
    EXPECT_EQ(picker->gap(), gap);
    const double header = picker->headerHeight();
    // A row is the thumbnail's 202 plus 20 of space and one line of caption.
    const double row = picker->lineHeight() + 222;
    ASSERT_GT(header, 8);
    ASSERT_GT(picker->lineHeight(), 0);

    EXPECT_EQ(section(0).previewRect(), QRectF(0, 0, usableWidth(), header));
    const auto pages = section(0).pages();
    for (size_t index = 0; index < pages.size(); ++index) {
        SCOPED_TRACE(index);
        const double column = double(index % 4);
        // The fifth page, index 4, wraps to column 0 one row further down.
        const double top = header + 16 + (index < 4 ? 0 : row);
        EXPECT_EQ(pages[index]->previewRect(), QRectF(gap + column * (157 + gap), top, 157, 202));
    }
    // Five pages take two rows; a section without pages only its header.
    const double second = header + 16 + 2 * row;
    EXPECT_EQ(section(1).previewRect().top(), second);
    EXPECT_EQ(section(2).previewRect().top(), second + header + 16);
    // The empty section and the third section's own header each take header + 16, hence the factor
    // of two.
    EXPECT_EQ(section(2).pages().front()->previewRect().top(), second + 2 * (header + 16));
}

TEST_F(PagePickerTest, ANarrowViewTakesFewerColumnsThatNeverOverlap)
{
    for (const int width : {800, 640, 500, 400, 200, 100}) {
        SCOPED_TRACE(width);
        NBPagePickerView *picker = openPicker({4}, width);
        ASSERT_TRUE(picker);
        const double usable = usableWidth();
        // At 400 two whole thumbnails of 157 fit. At 100 none does, so the lower limit keeps one
        // column, and the negative rest becomes a gap of 0 instead of an overlap.
        const int columns = std::clamp(int(usable / 157), 1, 4);
        EXPECT_EQ(picker->columns(), columns);
        EXPECT_EQ(picker->gap(), std::max(0.0, std::floor((usable - columns * 157) / (columns + 1))));
        const auto pages = section(0).pages();
        for (size_t index = 1; index < pages.size(); ++index)
            EXPECT_FALSE(pages[index - 1]->previewRect().intersects(pages[index]->previewRect())) << index;
    }
}

TEST_F(PagePickerTest, ThumbnailsAreJpegFilesInTheCacheButNeverForProtectedPages)
{
    NBPagePickerView *picker = openPicker({1, 1});
    ASSERT_TRUE(picker);
    const std::shared_ptr<NBPage> open = section(0).pages().front();
    const std::shared_ptr<NBPage> secret = section(1).pages().front();
    section(1).setPassword(*HashPassword(QStringLiteral("sesame")));
    // Unlocked, the section can be read, but it still has a password: its pictures may be shown
    // and must not reach the disk.
    section(1).setPasswordUnlocked(true);

    const QString path = NBPagePickerView::previewPath(*open);
    EXPECT_EQ(path, QDir(qEnvironmentVariable("XDG_CACHE_HOME")).filePath(
                        QStringLiteral("Harrowfen/Quilo/%1.jpg").arg(open->guid())));
    // With true the picture is made at once; with false, as in the next test, a missing one is
    // only queued.
    const QImage made = picker->previewForPage(open, true);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.height(), 400);
    EXPECT_TRUE(FileType(path).startsWith(QStringLiteral("JPEG image data"))) << FileType(path).toStdString();

    const QImage hidden = picker->previewForPage(secret, true);
    ASSERT_FALSE(hidden.isNull());
    EXPECT_FALSE(QFileInfo::exists(NBPagePickerView::previewPath(*secret)));
    // The picture exists in memory only, kept in the page itself.
    EXPECT_FALSE(secret->previewImage().isNull());
    const QStringList files = QFileInfo(path).dir().entryList({QStringLiteral("*.jpg")});
    // Listing the whole folder also catches a protected picture written under some other name.
    EXPECT_EQ(files, QStringList{QFileInfo(path).fileName()});

    // Locking the password again drops the protected page's picture.
    notebook->lockPasswordProtectedElements();
    EXPECT_TRUE(secret->previewImage().isNull());
    EXPECT_FALSE(open->previewImage().isNull());
}

TEST_F(PagePickerTest, AFileOlderThanItsPageIsMadeAgain)
{
    NBPagePickerView *picker = openPicker({1});
    ASSERT_TRUE(picker);
    const std::shared_ptr<NBPage> page = section(0).pages().front();
    ASSERT_FALSE(picker->previewForPage(page, true).isNull());
    // Without the picture in memory the picker has to turn to the file.
    page->setPreviewImage(QImage());

    // Read back from the file while the page has not changed since.
    EXPECT_FALSE(picker->previewForPage(page, false).isNull());
    EXPECT_EQ(picker->pendingCount(), 0u);
    // A picture read from the file is returned without being stored in the page, unlike one that
    // was just made.
    EXPECT_TRUE(page->previewImage().isNull());

    const QString path = NBPagePickerView::previewPath(*page);
    const QDateTime written = QFileInfo(path).lastModified();
    // One minute after the file was written, the page counts as changed since, so the file is
    // passed over and the page is queued.
    page->setModificationTime(uint64_t(written.toSecsSinceEpoch()) + 60);
    EXPECT_TRUE(picker->previewForPage(page, false).isNull());
    ASSERT_EQ(picker->pendingCount(), 1u);
    picker->createNextPreview();
    EXPECT_FALSE(page->previewImage().isNull());
    EXPECT_GT(QFileInfo(path).lastModified(), written.addSecs(-1));
}

TEST_F(PagePickerTest, ClosingStopsThumbnailsAndLockedSectionsQueueNone)
{
    NBPagePickerView *picker = openPicker({3, 2});
    ASSERT_TRUE(picker);
    section(1).setUserLocked(true);
    // Painting is what queues the missing thumbnails: three from the open section, none from the
    // locked one.
    picker->grab();
    EXPECT_EQ(picker->pendingCount(), 3u);

    picker->createNextPreview();
    EXPECT_EQ(picker->pendingCount(), 2u);
    popover->close();
    EXPECT_TRUE(picker->shuttingDown());
    // After closing even a request to make the picture at once yields nothing, and that includes
    // the page whose thumbnail was already made.
    for (const auto &page : section(0).pages())
        EXPECT_TRUE(picker->previewForPage(page, true).isNull());
    // This page was still waiting when the popover closed, so no file may have appeared for it.
    const auto second = section(0).pages().at(1);
    EXPECT_FALSE(QFileInfo::exists(NBPagePickerView::previewPath(*second)));
}

TEST_F(PagePickerTest, AClickOnAThumbnailShowsItsPageAndClosesThePopover)
{
    NBPagePickerView *picker = openPicker({2, 2});
    ASSERT_TRUE(picker);
    const std::shared_ptr<NBPage> target = section(1).pages().at(1);
    // A click on the caption does nothing.
    const QRectF rect = target->previewRect();
    // Six below the thumbnail's edge is in the caption line. This has to come before the real
    // click, which closes the popover.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(int(rect.center().x()), int(rect.bottom() + 6)));
    EXPECT_NE(controllers.front()->shownPageGuid(), target->guid());
    EXPECT_TRUE(controller->popover());
    QTest::mouseClick(picker, Qt::LeftButton, {}, rect.center().toPoint());
    EXPECT_EQ(controllers.front()->shownPageGuid(), target->guid());
    EXPECT_FALSE(controller->popover());
}

TEST_F(PagePickerTest, DrawsHeadersThumbnailsAndTheCurrentPage)
{
    NBPagePickerView *picker = openPicker({5, 2});
    ASSERT_TRUE(picker);
    // All pictures are made beforehand, so the image shows thumbnails instead of placeholders.
    for (const auto &section : notebook->children())
        for (const auto &page : section->children())
            picker->previewForPage(std::dynamic_pointer_cast<NBPage>(page), true);
    section(1).setName(QStringLiteral("Second"));
    const QImage image = picker->grab().toImage();
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    ASSERT_TRUE(image.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/page_picker.png")));
    // The current page's cell is highlighted around its thumbnail.
    const QRectF current = section(0).pages().front()->previewRect();
    // Two pixels left of the thumbnail is inside the cell but outside the picture, so only the
    // highlight can colour it.
    EXPECT_NE(image.pixelColor(QPoint(int(current.left()) - 2, int(current.center().y()))), QColor(Qt::white));
    const QRectF other = section(0).pages().at(1)->previewRect();
    EXPECT_EQ(image.pixelColor(QPoint(int(other.left()) - 2, int(other.center().y()))), QColor(Qt::white));
}

TEST_F(PagePickerTest, PlaceholdersLookAsTheReference)
{
    NBPagePickerView *picker = openPicker({5, 2}, 700);
    ASSERT_TRUE(picker);
    section(1).setName(QStringLiteral("Second"));
    // No picture has been asked for, so the cells still hold placeholders. The crop to 600 high
    // and the fixed pixel format keep the image comparable with the stored one.
    ExpectLikeReference(picker->grab(QRect(0, 0, picker->width(), 600)).toImage().convertToFormat(QImage::Format_RGB32),
                        QStringLiteral(QUILO_FIXTURES_DIR "/ui/page_picker_placeholders.png"),
                        QStringLiteral(QUILO_TEST_OUTPUT_DIR "/page_picker_placeholders.png"));
}
