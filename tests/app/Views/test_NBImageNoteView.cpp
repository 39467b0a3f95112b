#include "Controllers/Q3FileController.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Model/NBUndo.h"
#include "Views/NBImageNoteView.h"
#include "Views/NBImageView.h"

#include "BWAppDelegate.h"
#include "BWImage.h"
#include "BWKernel.h"
#include "BWUndoManager.h"
#include "ContainerFixture.h"
#include "ImageCompare.h"
#include "NotebookOpener.h"
#include "PageViewFixture.h"
#include "SystemBeep.h"
#include "TestFiles.h"

#include <QAction>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace test_NBImageNoteViewTests {

constexpr int32_t kDegree = 12700;

// Opacity in the model's scale.
constexpr int32_t Percent(int32_t percent)
{
    return 1 + percent * kDegree;
}

// A picture whose halves differ, so that a turn shows: red on the left,
// blue on the right.
std::shared_ptr<BWImage> TwoColourPicture(QSize size)
{
    QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(220, 30, 30));
    QPainter painter(&pixels);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), QColor(30, 30, 220));
    painter.end();
    return std::shared_ptr<BWImage>(BWImage::initWithCGImage(pixels, QSizeF(size)));
}

class DistanceUnit : public BWAppDelegate
{
public:
    std::optional<int32_t> currentDistanceUnit() const override { return unit; }
    int32_t unit = kUnitPoints;
};

// Pictures on a page shown in its window, in the views the application makes.
class ImageOnPageTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        SetNoteViewMaker(nullptr);
        TestPreferences().setPictureScale(0);
        TestPreferences().setShowImageSize(true);
        TestPreferences().setDefaultSize(QSizeF(0, 0), kNoteTypeImage);
        platform::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        FocusedPageViewTest::TearDown();
    }
    // A picture of its natural size with the frame (none: placed by its view).
    std::shared_ptr<NBImageNote> addPicture(QSize natural, const QRectF &frame)
    {
        auto note = std::dynamic_pointer_cast<NBImageNote>(page->createNote(QString(), kNoteTypeImage));
        note->setFileRef(NBFileRef::fileRefWithImage(TwoColourPicture(natural), *notebook, QString()));
        note->setFrame(frame);
        return note;
    }
    NBImageNoteView *viewOf(const std::shared_ptr<NBImageNote> &note) const
    {
        return qobject_cast<NBImageNoteView *>(pageView->noteView(note.get()));
    }
    uint32_t steps() const { return notebook->undoManager()->inUseCount(); }

    int beeps = 0;
};

// A picture shown at half its size keeps that scale as it turns: its frame
// is the box around the turned half-size picture, rounded up to whole
// points; turned back it has its old frame.
TEST_F(ImageOnPageTest, TurningKeepsTheShownScale)
{
    struct Case {
        int32_t degrees;
        QSizeF frame;
    } cases[] = {
        {90, {50, 100}},
        {45, {107, 107}},
        {180, {100, 50}},
        {270, {50, 100}},
    };
    const auto note = addPicture(QSize(200, 100), QRectF(100, 120, 100, 50));
    showFocused(page);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.degrees);
        viewOf(note)->setRotation(c.degrees * kDegree);
        EXPECT_EQ(note->rotation(), c.degrees * kDegree);
        EXPECT_EQ(note->frame().topLeft(), QPointF(100, 120));
        EXPECT_NEAR(note->frame().width(), c.frame.width(), 1);
        EXPECT_NEAR(note->frame().height(), c.frame.height(), 1);
        viewOf(note)->setRotation(0);
        EXPECT_NEAR(note->frame().width(), 100, 1);
        EXPECT_NEAR(note->frame().height(), 50, 1);
        // Each case starts from the half-size frame itself.
        pageView->setFrameForNote(QRectF(100, 120, 100, 50), note.get());
    }
}

TEST_F(ImageOnPageTest, RunsOfChangesAreOneStepAndRepeatsChangeNothing)
{
    const auto note = addPicture(QSize(200, 100), QRectF(100, 120, 200, 100));
    showFocused(page);
    NBImageNoteView *view = viewOf(note);
    const uint32_t before = steps();

    // A slider's moves: one step.
    view->setOpacity(Percent(80));
    view->setOpacity(Percent(50));
    EXPECT_EQ(steps(), before + 1);
    int32_t action = 0;
    int32_t descriptor = 0;
    notebook->undoManager()->dataForCurrentUndoAction(&action, &descriptor);
    EXPECT_EQ(action, kUndoElement);
    EXPECT_EQ(UndoName(descriptor), QStringLiteral("Opacity"));
    EXPECT_TRUE(storage.saved.contains(note->guid()));

    // The same values again: no step, no save.
    storage.saved.clear();
    view->setOpacity(Percent(50));
    view->setRotation(0);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_TRUE(storage.saved.isEmpty());

    // A turn between two opacity changes: each change a step of its own.
    view->setRotation(90 * kDegree);
    notebook->undoManager()->dataForCurrentUndoAction(&action, &descriptor);
    EXPECT_EQ(UndoName(descriptor), QStringLiteral("Rotation"));
    view->setOpacity(Percent(30));
    EXPECT_EQ(steps(), before + 3);

    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(note->opacity(), Percent(50));
    EXPECT_EQ(note->rotation(), 90 * kDegree);
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(note->rotation(), 0);
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(note->opacity(), 0) << "both slider moves are undone together";
}

// The picture at half opacity over white, turned by 0, 45 and 90 degrees in
// a square frame.
TEST_F(ImageOnPageTest, TurnedTranslucentPicturesLookAsDrawn)
{
    const auto note = addPicture(QSize(80, 40), QRectF(100, 120, 80, 80));
    note->setOpacity(Percent(50));
    showFocused(page);
    for (const int degrees : {0, 45, 90}) {
        SCOPED_TRACE(degrees);
        note->setRotation(degrees * kDegree);
        NBImageView *inner = viewOf(note)->imageView();
        QImage shot(inner->size(), QImage::Format_RGB32);
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.drawImage(0, 0, inner->grab().toImage());
        painter.end();
        if (degrees != 45) {
            // The red half turns from the left to the top, lightened by the white below.
            const QColor red = shot.pixelColor(degrees == 0 ? 20 : 40, degrees == 0 ? 40 : 20);
            const QColor blue = shot.pixelColor(degrees == 0 ? 60 : 40, degrees == 0 ? 40 : 60);
            EXPECT_GT(red.red(), red.blue() + 40);
            EXPECT_GT(red.green(), 100) << "translucent";
            EXPECT_GT(blue.blue(), blue.red() + 40);
        }
        const QString name = QStringLiteral("image-note-%1-degrees.png").arg(degrees);
        ExpectLikeReference(shot, QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name,
                            QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
    }
}

TEST_F(ImageOnPageTest, NewPicturesTakeTheScaleOrFitTheVisibleArea)
{
    struct Case {
        const char *name;
        uint64_t scale;
        QSize natural;
        QSizeF expected;
    } cases[] = {
        // The visible area is 700 × 500: 684 × 468 are left for a picture.
        {"fitted", 0, {1000, 800}, {585, 468}},
        {"fitted by its width", 0, {1368, 100}, {684, 50}},
        {"small enough", 0, {200, 100}, {200, 100}},
        {"half of a large one", 50, {1000, 800}, {500, 400}},
        {"half of a small one", 50, {200, 100}, {100, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestPreferences().setPictureScale(c.scale);
        const auto note = addPicture(c.natural, QRectF());
        std::unique_ptr<NBNoteView> view(NBNoteView::viewForNote(note, QPointF(40, 50)));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(note->frame(), QRectF(QPointF(40, 50), c.expected));
    }
    // A size set for new pictures wins.
    TestPreferences().setDefaultSize(QSizeF(120, 90), kNoteTypeImage);
    const auto sized = addPicture(QSize(1000, 800), QRectF());
    std::unique_ptr<NBNoteView> view(NBNoteView::viewForNote(sized, QPointF(40, 50)));
    EXPECT_EQ(sized->frame(), QRectF(40, 50, 120, 90));
}

TEST_F(ImageOnPageTest, ScaleItemsAndRevert)
{
    const auto note = addPicture(QSize(1000, 800), QRectF(100, 100, 1000, 800));
    note->setRotation(30 * kDegree);
    showFocused(page);
    NBImageNoteView *view = viewOf(note);
    QAction half;
    NBMenuBar::setTag(half, 50);
    QAction natural;
    NBMenuBar::setTag(natural, 100);
    QAction fit;
    NBMenuBar::setTag(fit, -1);

    // At its natural size a turned picture has nothing to revert.
    EXPECT_FALSE(view->validateMenuItem(QStringLiteral("revert"), nullptr));
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("scalePictureNote"), &natural));
    EXPECT_TRUE(natural.isChecked());

    view->performAction(QStringLiteral("scalePictureNote"), &half);
    EXPECT_EQ(note->frame(), QRectF(100, 100, 500, 400));
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("scalePictureNote"), &half));
    EXPECT_TRUE(half.isChecked());
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("scalePictureNote"), &natural));
    EXPECT_FALSE(natural.isChecked());
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("revert"), nullptr));

    view->scalePictureNote(25);
    EXPECT_EQ(note->frame(), QRectF(100, 100, 250, 200));

    // Fitting: what is left of the visible area right of and below the origin.
    view->performAction(QStringLiteral("scalePictureNote"), &fit);
    EXPECT_EQ(note->frame(), QRectF(100, 100, 500, 400));
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("scalePictureNote"), &fit));
    EXPECT_FALSE(fit.isChecked()) << "fitting is never checked";

    const uint32_t before = steps();
    view->revert(true);
    EXPECT_EQ(note->rotation(), 0);
    EXPECT_EQ(note->frame(), QRectF(100, 100, 1000, 800));
    EXPECT_EQ(steps(), before + 1);

    // A note beyond the visible area's edge has no room to fit into.
    const double edge = pageView->visibleArea().right();
    view->setNoteFrame(QRectF(edge, 100, 250, 200));
    const uint32_t fitted = steps();
    view->scalePictureNote(-1);
    EXPECT_EQ(note->frame(), QRectF(edge, 100, 250, 200));
    EXPECT_EQ(steps(), fitted) << "the opened step is withdrawn";

    note->setLocked(true);
    EXPECT_FALSE(view->validateMenuItem(QStringLiteral("scalePictureNote"), &half));
    EXPECT_FALSE(half.isChecked());
    EXPECT_FALSE(view->validateMenuItem(QStringLiteral("revert"), nullptr));
}

// A picture that cannot be read has no natural size: changes that need one
// beep and leave the frame alone.
TEST_F(ImageOnPageTest, WithoutAPictureTheFrameStays)
{
    auto note = std::dynamic_pointer_cast<NBImageNote>(page->createNote(QString(), kNoteTypeImage));
    note->setFileRef(NBFileRef::fileRefWithNotebook(*notebook, QString()));
    note->setFrame(QRectF(100, 100, 120, 80));
    showFocused(page);
    // The page shows no view of such a note: this one was made before its
    // picture went.
    NBImageNoteView *view = NBImageNoteView::create(note, QPointF(0, 0));
    pageView->installNote(view);
    ASSERT_EQ(view->bestSize(), QSizeF(0, 0));
    const uint32_t before = steps();
    view->setRotation(90 * kDegree);
    view->scalePictureNote(-1);
    view->scalePictureNote(50);
    view->revert(true);
    EXPECT_EQ(note->frame(), QRectF(100, 100, 120, 80));
    EXPECT_EQ(note->rotation(), 0);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(beeps, 4);
}

TEST_F(ImageOnPageTest, TheSizeTooltipSpeaksTheUsersUnit)
{
    const auto note = addPicture(QSize(288, 144), QRectF(100, 100, 144, 72));
    showFocused(page);
    NBImageNoteView *view = viewOf(note);
    DistanceUnit unit;
    BWAppDelegate *previous = BWKernel::appDelegate();
    BWKernel::setAppDelegate(&unit);
    unit.unit = kUnitInches;
    EXPECT_EQ(view->toolTipText(QPointF(150, 120)), QStringLiteral("2\" x 1\" (original 4\" x 2\")"));
    unit.unit = kUnitCentimetres;
    EXPECT_EQ(view->toolTipText(QPointF(150, 120)), QStringLiteral("5.08 cm x 2.54 cm (original 10.16 cm x 5.08 cm)"));
    TestPreferences().setShowImageSize(false);
    EXPECT_EQ(view->toolTipText(QPointF(150, 120)), QString());
    TestPreferences().setShowImageSize(true);
    note->setLocked(true);
    EXPECT_EQ(view->toolTipText(QPointF(150, 120)), QString());
    BWKernel::setAppDelegate(previous);
}

TEST_F(ImageOnPageTest, APdfPictureBecomesOneSelectedPdfNote)
{
    // The PDF note keeps a copy of the file in the notebook's own file.
    QTemporaryDir folder;
    const QString notebookPath = folder.filePath(QStringLiteral("Pictures.HFquilo3"));
    ASSERT_TRUE(WriteTestFile(notebookPath,
                              fixture::Build({{"NTBK", "XML ", fixture::kNotebookGuid, "<notebook/>"}}).bytes));
    NotebookOpener opener(*notebook);
    SetQ3NotebookMaker(&opener);
    QString guid;
    int32_t type = kNotebookTypeNone;
    const std::shared_ptr<Q3FileController> store =
        Q3FileController::controllerWithOldFile(notebookPath, nullptr, guid, type, false);
    SetQ3NotebookMaker(nullptr);
    ASSERT_TRUE(store);
    ASSERT_EQ(notebook->fileController(), store.get());
    const QString path = folder.filePath(QStringLiteral("sheet.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
        QPainter painter(&writer);
        painter.fillRect(QRectF(0, 0, 400, 200), Qt::darkGreen);
    }
    auto note = std::dynamic_pointer_cast<NBImageNote>(page->createNote(QString(), kNoteTypeImage));
    note->setFileRef(NBFileRef::fileRefWithPath(path, *notebook, QString(), QString()));
    note->setFrame(QRectF(100, 100, 150, 75));
    const auto plain = addPicture(QSize(200, 100), QRectF(300, 300, 200, 100));
    showFocused(page);
    EXPECT_FALSE(viewOf(plain)->validateMenuItem(QStringLiteral("convertImageNote"), nullptr));
    ASSERT_TRUE(viewOf(note)->validateMenuItem(QStringLiteral("convertImageNote"), nullptr));
    const QString imageGuid = note->guid();
    const uint32_t before = steps();

    viewOf(note)->convertImageNote();
    QApplication::processEvents();
    const std::vector<std::shared_ptr<NBNote>> notes = page->notes();
    ASSERT_EQ(notes.size(), 2u);
    const std::shared_ptr<NBNote> pdf = notes.back();
    EXPECT_EQ(pdf->noteType(), kNoteTypePDF);
    // The picture's frame, but a PDF note is at least 120 points on a side.
    EXPECT_EQ(pdf->frame(), QRectF(100, 100, 150, 120));
    EXPECT_TRUE(pdf->isSelected());
    EXPECT_FALSE(plain->isSelected());
    EXPECT_NE(pageView->noteView(pdf.get()), nullptr);
    ASSERT_TRUE(pdf->fileRef());
    EXPECT_EQ(std::dynamic_pointer_cast<NBFileRef>(pdf->fileRef())->domain(), kFileDomainStore);
    EXPECT_EQ(steps(), before + 1);

    ASSERT_TRUE(UndoEdit(*notebook));
    QApplication::processEvents();
    const std::vector<std::shared_ptr<NBNote>> restored = page->notes();
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored.front()->guid(), imageGuid);
    EXPECT_EQ(restored.front()->noteType(), kNoteTypeImage);
    notebook->setFileController(nullptr);
}

} // namespace test_NBImageNoteViewTests
