#include "BWAnimatingSplitView.h"

#include "bwLog.h"

#include <cmath>

namespace {

constexpr double kReopenSeconds = 0.45;
constexpr double kMoveSeconds = 0.1125;

} // namespace

SplitAnimationPlan PlanSplitAnimation(double start, double nearEnd, double farEnd, double thickness)
{
    if (std::abs(start - farEnd) <= thickness)
        return {nearEnd, kReopenSeconds};
    return {farEnd, kMoveSeconds};
}

BWSplitAnimation::BWSplitAnimation(double seconds, BWAnimatingSplitView *splitView)
    : BWAnimation(seconds, QEasingCurve::InOutSine, splitView), m_splitView(splitView)
{
}

void BWSplitAnimation::setCurrentProgress(double progress)
{
    m_splitView->animateSplitToPosition(progress);
}

void BWAnimatingSplitView::animateSegment(int divider, bool openCloseRight)
{
    BW_ASSERT(divider >= 0 && divider + 1 < count(), "Invalid divider", return);
    // QSplitter numbers its handles from 1: handle i + 1 follows widget i.
    int minimum = 0;
    int maximum = 0;
    getRange(divider + 1, &minimum, &maximum);
    const double least = constrainMinCoordinate(minimum, divider + 1);
    const double most = constrainMaxCoordinate(maximum, divider);
    const double nearEnd = openCloseRight ? least : most;
    const double farEnd = openCloseRight ? most : least;

    const QRect leading = widget(divider)->geometry();
    m_startingPosition = orientation() == Qt::Horizontal ? leading.x() + leading.width()
                                                         : leading.y() + leading.height();
    const SplitAnimationPlan plan = PlanSplitAnimation(m_startingPosition, nearEnd, farEnd, handleWidth());
    m_endingPosition = plan.target;
    m_splitToAnimate = divider;

    m_isAnimating = true;
    BWSplitAnimation animation(SlowMotionDuration(plan.seconds), this);
    animation.startAnimation();
    m_isAnimating = false;
}

void BWAnimatingSplitView::animateSplitToPosition(double progress)
{
    const float position = std::rint(float(m_endingPosition - m_startingPosition) * float(progress) +
                                     float(m_startingPosition));
    moveSplitter(int(position), m_splitToAnimate + 1);
    repaint();
}

double BWAnimatingSplitView::constrainMinCoordinate(double proposed, int) const
{
    return proposed;
}

double BWAnimatingSplitView::constrainMaxCoordinate(double proposed, int) const
{
    return proposed;
}
