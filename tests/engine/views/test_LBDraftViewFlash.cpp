/*
 * Checks how a draft view flashes its selection when the "lmb.flash" notice names it. A recording
 * view stands in for the plain one and keeps the progress and rectangle of the steps, plus one
 * picture. The tests post the notice, which returns after the flash has run, and then compare the
 * recorded rectangles with caret positions in view pixels.
 */
#include "DraftViewTest.h"

#include "LBFlashAnimation.h"
#include "NotificationCenter.h"
#include "layout/locator.h"

#include <QDir>
#include <QElapsedTimer>

#include <vector>

namespace {

// Records what each step of a flash shows.
class FlashRecordingView : public LBDraftView
{
public:
    void flashProgress(double progress) override
    {
        // The base class takes the step first, so the rectangle and picture are read after it has
        // handled the progress.
        LBDraftView::flashProgress(progress);
        steps.push_back({progress, flashRect()});
        // The null check keeps the first picture past 0.4; later steps leave it alone.
        if (progress > 0.4 && picture.isNull())
            picture = grab().toImage();
    }
    struct Step
    {
        double progress;
        QRectF rect;
    };
    std::vector<Step> steps;
    QImage picture;
};

} // namespace

class LBDraftViewFlashTest : public DraftViewTest
{
protected:
    std::unique_ptr<LBDraftView> MakeView() override { return std::make_unique<FlashRecordingView>(); }
    // The cast holds because MakeView() builds a FlashRecordingView.
    FlashRecordingView *flashView() const { return static_cast<FlashRecordingView *>(view.get()); }
    QRectF CaretAt(int32_t offset) const
    {
        PointLocator locator;
        locator.doc = doc();
        locator.pane = pane();
        locator.cp = kBodyStart + offset;
        QRectF caret;
        EXPECT_TRUE(GetRectContainingCp(&locator, false, &caret));
        return view->toPixels(caret);
    }
};

TEST_F(LBDraftViewFlashTest, CaretFlashesAsABubbleSixteenPointsWideCentredOnIt)
{
    Show(u"one two\n");
    Select(4, 4);
    const QRectF caret = CaretAt(4);

    QElapsedTimer clock;
    clock.start();
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.flash"), view.get());
    const auto &steps = flashView()->steps;
    ASSERT_FALSE(steps.empty()) << "the flash ran while the notice was handled";
    // Elapsed time is in milliseconds, with 20 allowed for timer slack.
    EXPECT_GE(clock.elapsed(), kFlashDuration - 20);
    EXPECT_DOUBLE_EQ(steps.back().progress, 1.0);
    for (const auto &step : steps) {
        EXPECT_DOUBLE_EQ(step.rect.width(), 16.0);
        // Half the width lies on either side: a caret at 100 gives a bubble from 92 to 108.
        EXPECT_DOUBLE_EQ(step.rect.left(), caret.left() - 8.0);
        EXPECT_DOUBLE_EQ(step.rect.height(), caret.height());
    }
    EXPECT_TRUE(view->flashRect().isNull()) << "the flash is over";
    EXPECT_EQ(pane()->flashing, 0);
    flashView()->picture.save(QDir::temp().filePath(QStringLiteral("draft-view-flash.png")));
}

TEST_F(LBDraftViewFlashTest, RangeFlashesOverItsTextAndAnotherViewsNoticeIsIgnored)
{
    Show(u"one two\n");
    Select(0, 3);
    // The notice names the window, not the view, so no step may be recorded.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.flash"), &window);
    EXPECT_TRUE(flashView()->steps.empty());
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.flash"), view.get());
    ASSERT_FALSE(flashView()->steps.empty());
    const QRectF rect = flashView()->steps.front().rect;
    EXPECT_DOUBLE_EQ(rect.left(), CaretAt(0).left());
    EXPECT_DOUBLE_EQ(rect.right(), CaretAt(3).left());
    EXPECT_DOUBLE_EQ(rect.height(), CaretAt(0).height());
    flashView()->picture.save(QDir::temp().filePath(QStringLiteral("draft-view-flash-range.png")));
}
