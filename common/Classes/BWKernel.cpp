#include "BWKernel.h"

#include "BWLogger.h"
#include "SystemVersion.h"
#include "UserFolders.h"
#include "Volumes.h"
#include "bwCalendar.h"
#include "bwVersion.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>

QString g_appName;
QString g_appVersionString;
QString g_bootVolumeName;
bool g_advancedUser = false;

namespace {

std::atomic<BWAppDelegate *> g_appDelegate{nullptr};
// The log file, unless another writer is handed over.
std::atomic<LogRecordWriter> g_logFileWriter{&BWLogger::writeLogRecord};
std::atomic<bool> g_kernelStarted{false};

QString AdvancedUserMarkerPath()
{
    return platform::UserFolderPath(platform::UserFolder::ApplicationSupport) +
           QStringLiteral("/Harrowfen/Mossgrange Trusting Pale");
}

} // namespace

BWKernel &BWKernel::sharedInstance()
{
    static BWKernel *const kernel = new BWKernel;
    return *kernel;
}

BWKernel::BWKernel()
{
    SetSystemVersion(platform::SystemVersionString());
    // The log file's records are stamped through the calendar.
    EnsureCalendar();
    // From here on records go to the log file.
    g_kernelStarted = true;
    if (LogRecordWriter writer = g_logFileWriter.load())
        SetLogRecordWriter(writer);

    g_appVersionString = QCoreApplication::applicationVersion();
    g_appName = QCoreApplication::applicationName();
    g_bootVolumeName = platform::BootVolumeName();
    // A missing folder simply leaves the mode off; nothing changes it during the run.
    g_advancedUser = QFileInfo::exists(AdvancedUserMarkerPath());
}

BWAppDelegate *BWKernel::appDelegate()
{
    return g_appDelegate.load();
}

void BWKernel::setAppDelegate(BWAppDelegate *delegate)
{
    g_appDelegate.store(delegate);
}

void BWKernel::setLogFileWriter(LogRecordWriter writer)
{
    g_logFileWriter.store(writer);
    if (g_kernelStarted)
        SetLogRecordWriter(writer);
}
