#include "BWPopoverBaseVC.h"

#include "NotificationCenter.h"
#include "bwLog.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QSinglePointEvent>
#include <QTimer>

namespace {

// Controllers created and not yet closed.
int64_t g_livePopovers = 0;
std::optional<BWPopoverCloseEvent> g_lastCloseEvent;

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

BWPopoverCloseEvent RecordOf(const QInputEvent &event)
{
    QPointF position;
    if (event.isPointerEvent())
        position = static_cast<const QSinglePointEvent &>(event).globalPosition();
    return {event.type(), event.timestamp(), position};
}

} // namespace

BWPopoverBaseVC::BWPopoverBaseVC(QObject *parent) : QObject(parent)
{
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QLatin1String(kClosePopoversNotification), nullptr,
        [this](const platform::Notification &) { closePopover(); });
    ++g_livePopovers;
    forgetLastCloseEvent();
}

BWPopoverBaseVC::~BWPopoverBaseVC()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_popover)
        m_popover->removeEventFilter(this);
}

void BWPopoverBaseVC::setPopover(QWidget *popover)
{
    if (m_popover)
        m_popover->removeEventFilter(this);
    m_popover = popover;
    if (popover)
        popover->installEventFilter(this);
}

void BWPopoverBaseVC::closePopover()
{
    if (m_popover)
        m_popover->close();
}

void BWPopoverBaseVC::closePopovers()
{
    if (g_livePopovers > 0)
        platform::NotificationCenter::defaultCenter().postNotification(QLatin1String(kClosePopoversNotification));
}

bool BWPopoverBaseVC::arePopoversRegistered()
{
    return g_livePopovers > 0;
}

std::optional<BWPopoverCloseEvent> BWPopoverBaseVC::lastCloseEvent()
{
    return g_lastCloseEvent;
}

void BWPopoverBaseVC::forgetLastCloseEvent()
{
    g_lastCloseEvent.reset();
}

bool BWPopoverBaseVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_popover)
        return false;
    if (IsUserInput(event->type())) {
        // Current until the event loop turns again.
        m_currentInput = RecordOf(*static_cast<QInputEvent *>(event));
        QTimer::singleShot(0, this, [this] { m_currentInput.reset(); });
    } else if (event->type() == QEvent::Hide) {
        popoverWillClose();
    }
    return false;
}

void BWPopoverBaseVC::popoverWillClose()
{
    g_lastCloseEvent = m_currentInput;
    // Forgotten once the event has been handled, also when this controller is
    // gone by then.
    QTimer::singleShot(0, QCoreApplication::instance(), &BWPopoverBaseVC::forgetLastCloseEvent);
    if (!m_popover)
        return;
    if (m_dependent)
        m_dependent->popoverWillClose();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_popover->removeEventFilter(this);
    m_popover = nullptr;
    if (g_livePopovers <= 0) {
        LogString("Too many popover closes");
        return;
    }
    --g_livePopovers;
}
