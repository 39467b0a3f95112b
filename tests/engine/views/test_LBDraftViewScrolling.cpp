#include "DraftViewTest.h"

#include "LBDocument.h"
#include "LBDraftScrollView.h"

#include <QApplication>
#include <QWheelEvent>

#include <memory>

class LBDraftViewScrollingTest : public DraftViewTest
{
protected:
    void TearDown() override
    {
        scrollView.reset();
        DraftViewTest::TearDown();
    }

    // Puts the shown view into a scroll view that owns it from then on.
    void Contain()
    {
        scrollView = std::make_unique<LBDraftScrollView>();
        scrollView->resize(320, 200);
        scrollView->setup(false);
        scrollView->setDocument(document.get());
        contained = view.release();
        scrollView->setDocumentView(contained);
    }

    void Wheel(int angle)
    {
        QWheelEvent event(QPointF(10, 10), contained->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(contained, &event);
    }

    std::unique_ptr<LBDraftScrollView> scrollView;
    LBDraftView *contained = nullptr;
};

TEST_F(LBDraftViewScrollingTest, WheelOverTheViewScrollsItsPaneThroughTheContainer)
{
    std::u16string body;
    for (int i = 0; i < 60; ++i)
        body += u"paragraph\n";
    Show(body);
    Contain();
    ASSERT_EQ(pane()->displayStart, kBodyStart);
    scrollView->setScrollPosition(kBodyStart, doc()->userLength, 200, true);
    Wheel(-120);
    const int32_t scrolled = pane()->displayStart;
    EXPECT_GT(scrolled, kBodyStart) << "a wheel step down scrolls toward the end";
    Wheel(120);
    EXPECT_LT(pane()->displayStart, scrolled);
}
