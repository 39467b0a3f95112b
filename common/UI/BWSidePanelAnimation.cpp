#include "BWSidePanelAnimation.h"

#include "bwLog.h"

#include <cmath>

namespace {

// Puts the panel into the donor's parent directly above the donor.
void AttachAbove(QWidget *panel, QWidget *donor)
{
    QWidget *parent = donor->parentWidget();
    panel->setParent(parent);
    const QObjectList &siblings = parent->children();
    const qsizetype donorIndex = siblings.indexOf(donor);
    QWidget *above = nullptr;
    for (qsizetype i = donorIndex + 1; i < siblings.size() && !above; ++i) {
        if (siblings.at(i) != panel && siblings.at(i)->isWidgetType())
            above = static_cast<QWidget *>(siblings.at(i));
    }
    if (above)
        panel->stackUnder(above);
    else
        panel->raise();
    panel->show();
}

} // namespace

BWSidePanelAnimation::BWSidePanelAnimation(double seconds, QEasingCurve curve, QObject *parent)
    : BWAnimation(SlowMotionDuration(seconds), std::move(curve), parent)
{
}

BWSidePanelAnimation::~BWSidePanelAnimation()
{
    // Leaving its parent also hides the panel.
    if (!m_attaching && m_panel && m_panel->parentWidget())
        m_panel->setParent(nullptr);
}

void BWSidePanelAnimation::startAnimation()
{
    BW_ASSERT(m_panel && m_donor && m_donor->parentWidget(), "Side panel without donor", return);
    const QRect panel = m_panel->geometry();
    const QRect donor = m_donor->geometry();
    if (m_panel->parentWidget()) {
        m_attaching = false;
        m_startPosition = panel.x();
        m_endPosition = m_right ? panel.x() + panel.width() : panel.x() - panel.width();
    } else {
        m_attaching = true;
        m_startPosition = m_right ? donor.x() + donor.width() : donor.x() - panel.width();
        m_endPosition = m_right ? m_startPosition - panel.width() : m_startPosition + panel.width();
        m_panel->setGeometry(int(m_startPosition), donor.y(), panel.width(), donor.height());
        AttachAbove(m_panel, m_donor);
    }
    BWAnimation::startAnimation();
}

void BWSidePanelAnimation::setCurrentProgress(double progress)
{
    BWAnimation::setCurrentProgress(progress);
    if (!m_panel || !m_donor)
        return;
    const float x = std::rint(float(progress) * float(m_endPosition - m_startPosition) + float(m_startPosition));
    QRect panel = m_panel->geometry();
    QRect donor = m_donor->geometry();
    panel.moveLeft(int(x));
    if (m_right) {
        donor.setWidth(int(x) - donor.x());
    } else {
        // The donor's right edge stays put.
        donor.setLeft(int(x) + panel.width());
    }
    m_donor->setGeometry(donor);
    m_panel->setGeometry(panel);
    m_donor->repaint();
    m_panel->repaint();
}
