#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Standard Base64 (RFC 4648 alphabet, "=" padding) as every stored format of
// the system writes it: a line feed after every 76 characters, none at the end.
//
// Readers take only what an encoder can write: groups of four characters, the
// last of which may be padded with "=" or "==", or left without its padding
// (two or three characters); carriage returns and line feeds may stand
// anywhere. Anything else is refused after an assertion: a character outside
// the alphabet ("base64 character out of range" below "(" and above 0x7F,
// "Illegal base64 character" otherwise), "=" where a group begins or after its
// second character, or anything but line breaks after the padding ("Unexpected
// pad character found mid-stream"), and a single character, or an incomplete
// padding, at the end ("Base64 text ends inside a group").

// The Base64 text of length bytes; none for length 0 or when memory runs out.
std::optional<QString> NewBase64StringFromBytes(const void *bytes, uint32_t length);
// As above for the whole of data; data of 4 GiB or more is asserted and answers none.
std::optional<QString> NewBase64StringFromData(const QByteArray &data);

// The bytes of a Base64 text (an empty text gives empty data); none, after the
// assertion named above, when an encoder could not have written it.
std::optional<QByteArray> NewDataFromBase64String(QStringView text);

// True exactly when NewDataFromBase64String reads the text without complaint.
// Readers of outside input ask first, so that damage is refused, not asserted.
bool IsBase64Text(QStringView text);

// The same procedures on ASCII bytes, for callers that move large data
// (pictures, note data, archives): nothing passes through UTF-16.
std::optional<QByteArray> NewBase64BytesFromData(QByteArrayView data);
std::optional<QByteArray> NewDataFromBase64Bytes(QByteArrayView text);
bool IsBase64Bytes(QByteArrayView text);
