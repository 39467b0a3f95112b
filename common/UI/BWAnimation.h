#pragma once

#include <QEasingCurve>
#include <QObject>

// The base of the library's animations: a duration and a timing curve.
// Running one hands each frame's progress, shaped by the curve, to
// setCurrentProgress and returns once the last frame (progress 1) is done; user
// input waits meanwhile, other events and timers go on.
class BWAnimation : public QObject
{
    Q_OBJECT

public:
    BWAnimation(double seconds, QEasingCurve curve, QObject *parent = nullptr);

    double duration() const { return m_duration; }
    const QEasingCurve &animationCurve() const { return m_curve; }
    bool isAnimating() const { return m_animating; }

    virtual void startAnimation();
    // One frame; subclasses move their views here.
    virtual void setCurrentProgress(double progress) { m_progress = progress; }
    double currentProgress() const { return m_progress; }

private:
    double m_duration;
    QEasingCurve m_curve;
    double m_progress = 0.0;
    bool m_animating = false;
};

// The library's animations run ten times slower while Shift is held as they
// start, so that they can be watched: the duration to use for the given one.
double SlowMotionDuration(double seconds);
