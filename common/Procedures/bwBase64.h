#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Standard Base64 (RFC 4648 alphabet, "=" padding) as every stored format of
// the system writes it: a line feed after every 76 characters, none at the end.
// Readers skip carriage returns and line feeds and stop at the first "=".

// The Base64 text of length bytes; none for length 0 or when memory runs out.
std::optional<QString> NewBase64StringFromBytes(const void *bytes, uint32_t length);
// As above for the whole of data; data of 4 GiB or more is asserted and answers none.
std::optional<QString> NewBase64StringFromData(const QByteArray &data);

// The bytes of a Base64 text (an empty text gives empty data); none, after an
// assertion, when it holds a character that is not Base64. Missing padding is
// accepted; a single character left over at the end gives nothing.
std::optional<QByteArray> NewDataFromBase64String(const QString &text);

// True when the text holds only Base64 characters and line breaks, with at most
// two "=" at its end: text that NewDataFromBase64String reads without complaint.
// Readers of outside input ask first, so that damage is refused, not asserted.
bool IsBase64Text(QStringView text);
