#include "FormatPanelControllers/NBSlider.h"

#include "LBDocument.h"
#include "NotificationCenter.h"

#include <QMouseEvent>

NBSlider::NBSlider(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent) {}

// A slider taken down in the middle of a drag still ends the document's change.
NBSlider::~NBSlider()
{
    unlock();
}

void NBSlider::mousePressEvent(QMouseEvent *event)
{
    if (m_window && m_window->fileStatusShowing()) {
        event->accept();
        return;
    }
    unlock();
    m_changing = m_window ? m_window->formatDocument() : nullptr;
    if (m_changing) {
        m_changing->documentWillChange();
        // A document that closes during the drag hears no did-change.
        platform::Center().addObserver(this, kDocClosingNotification, m_changing,
                                       [this](const platform::Notification &) { m_changing = nullptr; });
    }
    QSlider::mousePressEvent(event);
}

void NBSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    unlock();
}

void NBSlider::unlock()
{
    platform::Center().removeObserver(this);
    if (LBDocument *document = std::exchange(m_changing, nullptr))
        document->documentDidChange();
}
