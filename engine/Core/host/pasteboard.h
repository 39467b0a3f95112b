#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class QMimeData;

// The pasteboards that copies write to and pastes read from. The engine core
// knows no widgets: the application installs the general pasteboard over the
// system clipboard.

class LumaretPasteboard
{
public:
    virtual ~LumaretPasteboard() = default;
    // Starts a new set of flavours, to be written in the order of the types:
    // it replaces what the pasteboard holds or, with add, goes beside it once
    // published.
    virtual void declareTypes(const QStringList &types, bool add) = 0;
    // Puts the string (the bytes) under the type in the set being written; may throw.
    virtual void setString(const QString &string, const QString &type) = 0;
    virtual void setData(const QByteArray &data, const QString &type) = 0;
    // Makes the set what the pasteboard offers.
    virtual void publish() = 0;
    // Raised by every change of what the pasteboard offers, by this program or another.
    virtual int32_t changeCount() const = 0;
    // What the pasteboard offers, to read; null when nothing.
    virtual const QMimeData *contents() = 0;
};

// Installs the general pasteboard (null removes it); not owned. A copy writes
// to g_copyPasteboard instead while that is set.
void SetGeneralPasteboard(LumaretPasteboard *pasteboard);

// The pasteboard a copy writes to: g_copyPasteboard, else the general one;
// null when neither is installed.
LumaretPasteboard *CopyPasteboard();

// Puts the string on the copy pasteboard, or on the general one when none is
// set; a failure is logged and goes no further.
void StoreStringOnClipboardCore(const QString &string, const QString &type);

// Puts a link on the general pasteboard in place of what it held: its URL as a
// URI list and as plain text, and the URL with its display text as a titled
// URL; a failure is logged.
void CopyLinkToPasteboard(const QString &url, const QString &display);
