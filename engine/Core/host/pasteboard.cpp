#include "host/pasteboard.h"

#include "bwLog.h"
#include "host/engineState.h"

#include <exception>

void SetGeneralPasteboard(LumaretPasteboard *pasteboard)
{
    g_generalPasteboard = pasteboard;
}

void StoreStringOnClipboardCore(const QString &string, const QString &type)
{
    LumaretPasteboard *pasteboard = g_copyPasteboard ? g_copyPasteboard : g_generalPasteboard;
    if (!pasteboard)
        return;
    try {
        pasteboard->setString(string, type);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("StoreStringOnClipboardCore failed"));
    }
}
