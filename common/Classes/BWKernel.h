#pragma once

#include "BWAppDelegate.h"
#include "bwLog.h"

#include <QString>

// The library's start-up object. Creating it fills the process-wide state that
// the library's procedures read: the system's version (bwVersion.h), the
// application's name and version, the boot volume's name, the calendar and the
// advanced-user flag; and it moves the log from the system log to the log file.
// The graphics and interface libraries add their own start-up steps on top
// (StartKernelGraphics, StartKernelInterface). The application starts it first
// thing at launch, on the main thread; afterwards the state is read-only.
class BWKernel final
{
public:
    // The one kernel, created on first use (exactly once even when several
    // threads ask first) and never freed.
    static BWKernel &sharedInstance();

    BWKernel(const BWKernel &) = delete;
    BWKernel &operator=(const BWKernel &) = delete;

    // The application's delegate, through which library code asks for what only
    // the application knows; not owned, null until the application hands it
    // over. Readable from any thread, also before the kernel exists.
    static BWAppDelegate *appDelegate();
    static void setAppDelegate(BWAppDelegate *delegate);

    // Hands over the writer of the log file records: BWLogger's until another is
    // handed over. Records go to the system log until the kernel has started,
    // and to this writer afterwards.
    static void setLogFileWriter(LogRecordWriter writer);

private:
    BWKernel();
};

// Set by the kernel when it starts.
extern QString g_appName;           // the application's name
extern QString g_appVersionString;  // the application's version text
extern QString g_bootVolumeName;    // the display name of the volume mounted at "/"
// True when the marker file "Mossgrange Trusting Pale" existed at start in the
// folder "Harrowfen" of the user's Application Support folder.
extern bool g_advancedUser;
