#pragma once

#include "bwDes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Password hashing, and DES encipherment of texts stored as Base64.
//
// The enciphered form of a text is the Base64 text of: one byte p (0...7), the
// count of zero bytes that fill the last block, then the text's UTF-8 bytes in
// 8-byte blocks, each enciphered on its own under the same key. The key is held
// by the caller, never by the process, so threads may use different keys at once.
// Passwords, keys and texts never go into the log.

// 64 entries of 0 or 1, the bits of 8 bytes, most significant bit of the first byte first.
using DesBitBlock = std::array<uint8_t, 64>;

// The 11-character hash of a password under a setting of the extended DES form
// of crypt() ("_", count and salt; see bwDesCrypt.h). A setting that is not 9
// characters beginning with "_" is asserted; one not beginning with "_", shorter
// than 9 characters, or with a count or salt character outside the crypt
// alphabet, answers none.
std::optional<QString> EncryptPassword(const QString &password, const char *setting);

// Makes key the DES key of the first 8 bytes of the password's UTF-8 form (a
// shorter password leaves the remaining bits 0). The last bit of each byte is a
// parity bit and does not take part.
void SetEncryptionPassword(DesKeySchedule &key, const QString &keyPassword);

// Fills block with the bits of the first min(count, 8) bytes; the rest are 0.
void BitsToBytes(const uint8_t *bytes, size_t count, DesBitBlock &block);

// The enciphered form of text under key; none when the text has no UTF-8 form.
std::optional<QString> EncryptString(const DesKeySchedule &key, const QString &text);

// The deciphered bytes of an enciphered form, without the padding; none when it
// is not Base64 or not laid out as above. A wrong key is not noticed.
std::optional<QByteArray> UnencryptData(const DesKeySchedule &key, const QString &enciphered);

// UnencryptData read as UTF-8; none when deciphering fails or the bytes are not UTF-8.
std::optional<QString> UnencryptString(const DesKeySchedule &key, const QString &enciphered);
