#pragma once

#include "BWAnimation.h"

#include <QPointer>
#include <QWidget>

// Slides a side panel in beside a view (the donor) or out again, the donor
// giving up or taking back the room. A panel without a parent slides in: it
// takes the donor's height, joins the donor's parent just above the donor and
// moves in from the donor's edge. A panel with a parent slides out, and leaves
// its parent when the animation object is destroyed; whoever holds the panel
// keeps it. Neither view is owned.
class BWSidePanelAnimation : public BWAnimation
{
    Q_OBJECT

public:
    // The duration is ten times longer while Shift is held.
    explicit BWSidePanelAnimation(double seconds, QEasingCurve curve = QEasingCurve::InOutSine,
                                  QObject *parent = nullptr);
    ~BWSidePanelAnimation() override;

    QWidget *panel() const { return m_panel; }
    void setPanel(QWidget *panel) { m_panel = panel; }
    QWidget *donor() const { return m_donor; }
    void setDonor(QWidget *donor) { m_donor = donor; }
    // The panel lies on the donor's right side.
    bool right() const { return m_right; }
    void setRight(bool right) { m_right = right; }

    void startAnimation() override;
    void setCurrentProgress(double progress) override;

private:
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_donor;
    double m_startPosition = 0.0;
    double m_endPosition = 0.0;
    bool m_right = false;
    bool m_attaching = false;
};
