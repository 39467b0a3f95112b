#include "bwKernelInterface.h"

#include "BWContextHelpBypass.h"
#include "bwKernelGraphics.h"

#include <QApplication>

void StartKernelInterface()
{
    StartKernelGraphics();
    static bool started = false;
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (started || !application)
        return;
    started = true;
    new BWContextHelpBypass(application);
}
