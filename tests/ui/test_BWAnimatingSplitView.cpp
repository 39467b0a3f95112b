#include "BWAnimatingSplitView.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(BWAnimatingSplitView, PlansAQuickMoveToTheFarEndOrASlowReturn)
{
    struct Case {
        double start;
        double target;
        double seconds;
    };
    // Near end 0, far end 300, dividers 5 thick.
    const Case cases[] = {
        {150, 300, 0.1125}, {0, 300, 0.1125},  {294, 300, 0.1125},
        {295, 0, 0.45},     {300, 0, 0.45},    {305, 0, 0.45},
        {306, 300, 0.1125},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        const SplitAnimationPlan plan = PlanSplitAnimation(c.start, 0, 300, 5);
        EXPECT_EQ(plan.target, c.target);
        EXPECT_EQ(plan.seconds, c.seconds);
    }
}

namespace {

class ObservedSplitView : public BWAnimatingSplitView
{
public:
    using BWAnimatingSplitView::BWAnimatingSplitView;
    bool animatingSeen = false;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        animatingSeen = animatingSeen || isAnimating();
        BWAnimatingSplitView::paintEvent(event);
    }
};

int DividerPosition(const QSplitter &split)
{
    return split.sizes().at(0);
}

} // namespace

TEST(BWAnimatingSplitView, ClosesADividerAndOpensItAgain)
{
    ObservedSplitView split(Qt::Horizontal);
    split.setHandleWidth(5);
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    split.resize(405, 100);
    split.setSizes({200, 200});
    split.show();

    // To the far right (the second widget collapses), then back to the left end.
    split.animateSegment(0, true);
    EXPECT_EQ(DividerPosition(split), 400);
    EXPECT_TRUE(split.animatingSeen);
    EXPECT_FALSE(split.isAnimating());
    split.animateSegment(0, true);
    EXPECT_EQ(DividerPosition(split), 0);
    // Without the flag the ends swap: from the left end it goes to the right.
    split.animateSegment(0, false);
    EXPECT_EQ(DividerPosition(split), 400);
}
