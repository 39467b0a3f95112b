#pragma once

#include "BWAnimation.h"

#include <QSplitter>

class BWAnimatingSplitView;

// The target and duration of a divider animation: a divider within one divider
// thickness of its far end goes back to its near end slowly (0.45 s), any other
// goes to its far end quickly (0.1125 s).
struct SplitAnimationPlan
{
    double target;
    double seconds;
};
SplitAnimationPlan PlanSplitAnimation(double start, double nearEnd, double farEnd, double thickness);

// Moves a divider of its split view, frame by frame.
class BWSplitAnimation : public BWAnimation
{
    Q_OBJECT

public:
    BWSplitAnimation(double seconds, BWAnimatingSplitView *splitView);
    void setCurrentProgress(double progress) override;

private:
    BWAnimatingSplitView *m_splitView;
};

// A split view that opens or closes one divider with an animation that runs to
// its end before animateSegment returns. Positions are those of the
// divider's leading edge along the split's orientation.
class BWAnimatingSplitView : public QSplitter
{
    Q_OBJECT

public:
    using QSplitter::QSplitter;

    // Moves divider i (between widgets i and i + 1) to its far end, or back to
    // its near end when it already sits there. With openCloseRight the far end
    // is the largest position the divider can take, else the smallest.
    void animateSegment(int divider, bool openCloseRight);
    // One frame: the divider at the progress (0 to 1) between start and end.
    void animateSplitToPosition(double progress);
    bool isAnimating() const { return m_isAnimating; }

protected:
    // Limits a subclass puts on the divider's range: the smallest position
    // beside the widget at index (divider + 1), the largest beside the widget at
    // index divider. Unchanged by default.
    virtual double constrainMinCoordinate(double proposed, int widgetIndex) const;
    virtual double constrainMaxCoordinate(double proposed, int widgetIndex) const;

private:
    double m_startingPosition = 0.0;
    double m_endingPosition = 0.0;
    int m_splitToAnimate = 0;
    bool m_isAnimating = false;
};
