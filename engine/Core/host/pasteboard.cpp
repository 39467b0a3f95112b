#include "host/pasteboard.h"

#include "bwLog.h"

#include <exception>

LumaretPasteboard *g_copyPasteboard = nullptr;

namespace {
LumaretPasteboard *s_generalPasteboard = nullptr;
}

void SetGeneralPasteboard(LumaretPasteboard *pasteboard)
{
    s_generalPasteboard = pasteboard;
}

void StoreStringOnClipboardCore(const QString &string, const QString &type)
{
    LumaretPasteboard *pasteboard = g_copyPasteboard ? g_copyPasteboard : s_generalPasteboard;
    if (!pasteboard)
        return;
    try {
        pasteboard->setString(string, type);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("StoreStringOnClipboardCore failed"));
    }
}
