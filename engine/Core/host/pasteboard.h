#pragma once

#include <QString>

// The pasteboards that copies write to. The engine core knows no widgets: the
// application installs the general pasteboard over the system clipboard.

class LumaretPasteboard
{
public:
    virtual ~LumaretPasteboard() = default;
    // Puts the string on the pasteboard under the type; may throw.
    virtual void setString(const QString &string, const QString &type) = 0;
};

// Installs the general pasteboard (null removes it); not owned. A copy writes
// to g_copyPasteboard instead while that is set.
void SetGeneralPasteboard(LumaretPasteboard *pasteboard);

// Puts the string on the copy pasteboard, or on the general one when none is
// set; a failure is logged and goes no further.
void StoreStringOnClipboardCore(const QString &string, const QString &type);

// Puts a link on the general pasteboard: its URL as a URI list and as plain
// text, and the URL with its display text as a titled URL; a failure is logged.
void CopyLinkToPasteboard(const QString &url, const QString &display);
