#pragma once

#include <QString>

#include <optional>

// How notebooks and sections keep their passwords. A password is never stored:
// only its hash, the extended DES form of crypt() under one fixed setting
// (notebooks and sections alike), without the setting. The hash unlocks the
// element and is the key under which the names and texts inside it are
// enciphered; the hash itself is stored enciphered under one fixed key.
// Stored notebooks rely on the setting and that key: they never change.
// Neither passwords nor hashes nor keys go into the log.

// The crypt setting: "_", four characters of count, four of salt.
extern const char *const kPasswordCryptSetting;

// The hash of the password; none when it cannot be made.
std::optional<QString> HashPassword(const QString &password);

// The stored form of a hash, enciphered under the fixed key, and back; none
// when enciphering fails or the text is not a stored form.
std::optional<QString> EncipherStoredHash(const QString &hash);
std::optional<QString> DecipherStoredHash(const QString &stored);

// A name or text enciphered under a key made from the hash, and back.
std::optional<QString> EncipherWithHash(const QString &text, const QString &hash);
std::optional<QString> DecipherWithHash(const QString &enciphered, const QString &hash);
