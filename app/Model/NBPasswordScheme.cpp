#include "Model/NBPasswordScheme.h"

#include "bwEncryption.h"

const char *const kPasswordCryptSetting = "_4h/.RKQZ";

namespace {

// The key of stored hashes. It is a constant of the file format, not a secret
// of this installation: every stored notebook was written under it.
const QString kStoredHashKey = QStringLiteral("tv#ew%53");

DesKeySchedule KeyFrom(const QString &keyPassword)
{
    DesKeySchedule key;
    SetEncryptionPassword(key, keyPassword);
    return key;
}

} // namespace

std::optional<QString> HashPassword(const QString &password)
{
    return EncryptPassword(password, kPasswordCryptSetting);
}

std::optional<QString> EncipherStoredHash(const QString &hash)
{
    return EncryptString(KeyFrom(kStoredHashKey), hash);
}

std::optional<QString> DecipherStoredHash(const QString &stored)
{
    return UnencryptString(KeyFrom(kStoredHashKey), stored);
}

std::optional<QString> EncipherWithHash(const QString &text, const QString &hash)
{
    return EncryptString(KeyFrom(hash), text);
}

std::optional<QString> DecipherWithHash(const QString &enciphered, const QString &hash)
{
    return UnencryptString(KeyFrom(hash), enciphered);
}
