#pragma once

#include "document/LumaretDoc.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The simplest readers of a file opened into text: any file as plain text,
// property lists shown as their XML text, and the last step that every plain
// text reader shares.

// The line placed after the XML declaration of a property list converted from
// its binary form.
inline constexpr char kConvertedPlistMarker[] = "<!-- Converted from binary -->";

// Puts the text into the document at its first visible cp in the user's
// default font (the Normal style takes it). Line ends, the units the engine
// keeps for itself and the other controls but the tab are mapped first (in
// place); a final line feed is dropped. An empty text, or a lone line feed, inserts nothing and succeeds.
bool _LoadPlainText(LumaretDoc *document, QString &text);

// Reads the file as plain text: a binary property list as its XML text, any
// other bytes by their byte-order mark, else as UTF-8, else as Mac OS Roman.
// A technical text file (compared exactly by extension) gets the flags that
// keep the engine from changing its text. On failure the message holds the
// reason, empty when the file was merely too short (under 2 bytes) or could
// not be decoded, and the failure is logged.
bool _OpenPlainText(LumaretDoc *document, const QString &path, QString *message);

// The XML text of a property list in any form, the marker on the line after
// the declaration; none with the reason in message.
std::optional<QString> _ConvertBinaryPlist(const QByteArray &data, QString *message);
