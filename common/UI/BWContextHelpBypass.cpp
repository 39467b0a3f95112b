#include "BWContextHelpBypass.h"

#include "BWKernel.h"

#include <QApplication>
#include <QEvent>
#include <QWhatsThis>

BWContextHelpBypass::BWContextHelpBypass(QApplication *application) : QObject(application)
{
    application->installEventFilter(this);
}

bool BWContextHelpBypass::eventFilter(QObject *, QEvent *event)
{
    // Every top-level window hears that the mode starts, while the mode is still
    // being set up: leave it once, from the event loop.
    if (event->type() == QEvent::EnterWhatsThisMode && !m_pending) {
        m_pending = true;
        QMetaObject::invokeMethod(this, &BWContextHelpBypass::bypassContextHelp, Qt::QueuedConnection);
    }
    return false;
}

void BWContextHelpBypass::bypassContextHelp()
{
    m_pending = false;
    if (!QWhatsThis::inWhatsThisMode())
        return;
    QWhatsThis::leaveWhatsThisMode();
    if (BWAppDelegate *delegate = BWKernel::appDelegate())
        delegate->showNonContextualHelp();
}
