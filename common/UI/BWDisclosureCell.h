#pragma once

#include "BWAnimation.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

// The disclosure triangle of the property view's headers. Its value is the
// disclosure progress: at 0 (closed) it points right, each unit turns it a
// quarter turn clockwise, so at 1 (open) it points down.
class BWDisclosureCell
{
public:
    static QSizeF bestSize() { return {10.0, 10.0}; }

    double floatValue() const { return m_value; }
    void setFloatValue(double value) { m_value = value; }

    void drawInteriorWithFrame(QPainter &painter, const QRectF &frame) const;

private:
    double m_value = 0.0;
};

// Who hears the progress of a disclosure animation (the property view).
class BWDisclosureAnimationDelegate
{
public:
    virtual ~BWDisclosureAnimationDelegate() = default;
    virtual void setDisclosurePosition(double progress) = 0;
};

// Opens or closes a disclosure: each frame goes to the delegate.
class BWDisclosureAnimation : public BWAnimation
{
    Q_OBJECT

public:
    BWDisclosureAnimation(double seconds, QEasingCurve curve, BWDisclosureAnimationDelegate *delegate,
                          QObject *parent = nullptr);

    void setCurrentProgress(double progress) override;

private:
    BWDisclosureAnimationDelegate *m_delegate;
};
