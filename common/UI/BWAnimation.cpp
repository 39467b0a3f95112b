#include "BWAnimation.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

BWAnimation::BWAnimation(double seconds, QEasingCurve curve, QObject *parent)
    : QObject(parent), m_duration(std::max(seconds, 0.0)), m_curve(std::move(curve))
{
}

void BWAnimation::startAnimation()
{
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(int(std::lround(m_duration * 1000.0)));
    animation.setEasingCurve(m_curve);
    connect(&animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setCurrentProgress(value.toDouble()); });
    QEventLoop loop;
    connect(&animation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    m_animating = true;
    animation.start();
    // A zero duration has already finished.
    if (animation.state() == QAbstractAnimation::Running)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_animating = false;
}

double SlowMotionDuration(double seconds)
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) ? seconds * 10.0 : seconds;
}
