#include "host/pasteboard.h"

#include "bwLog.h"
#include "host/engineState.h"

#include <exception>

void SetGeneralPasteboard(LumaretPasteboard *pasteboard)
{
    g_generalPasteboard = pasteboard;
}

LumaretPasteboard *CopyPasteboard()
{
    return g_copyPasteboard ? g_copyPasteboard : g_generalPasteboard;
}

void StoreStringOnClipboardCore(const QString &string, const QString &type)
{
    LumaretPasteboard *pasteboard = CopyPasteboard();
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
    const QString uriList = QStringLiteral("text/uri-list");
    const QString titled = QStringLiteral("text/x-moz-url");
    const QString plain = QStringLiteral("text/plain");
    try {
        g_generalPasteboard->declareTypes({uriList, titled, plain}, false);
        g_generalPasteboard->setString(url, uriList);
        g_generalPasteboard->setString(url + u'\n' + display, titled);
        g_generalPasteboard->setString(url, plain);
        g_generalPasteboard->publish();
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Copy link failed"));
    }
}
