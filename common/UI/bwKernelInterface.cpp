#include "bwKernelInterface.h"

#include "BWAlert.h"
#include "BWContextHelpBypass.h"
#include "bwKernelGraphics.h"

#include <QApplication>

void StartKernelInterface()
{
    StartKernelGraphics();
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    if (!application->findChild<BWContextHelpBypass *>(QString(), Qt::FindDirectChildrenOnly))
        new BWContextHelpBypass(application);
    // From here on the library's alerts reach the user.
    BWAlertService::setSharedService(&BWAlert::sharedInstance());
}
