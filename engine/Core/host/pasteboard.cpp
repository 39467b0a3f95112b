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

void CopyLinkToPasteboard(const QString &url, const QString &display)
{
    if (!g_generalPasteboard)
        return;
    try {
        g_generalPasteboard->setString(url, QStringLiteral("text/uri-list"));
        g_generalPasteboard->setString(url + u'\n' + display, QStringLiteral("text/x-moz-url"));
        g_generalPasteboard->setString(url, QStringLiteral("text/plain"));
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Copy link failed"));
    }
}
