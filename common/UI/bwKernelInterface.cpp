#include "bwKernelInterface.h"

#include "BWContextHelpBypass.h"
#include "bwKernelGraphics.h"

#include <QApplication>

void StartKernelInterface()
{
    StartKernelGraphics();
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (application && !application->findChild<BWContextHelpBypass *>(QString(), Qt::FindDirectChildrenOnly))
        new BWContextHelpBypass(application);
}
