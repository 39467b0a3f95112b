#include "bwDesCrypt.h"

#include "bwDes.h"

#include <algorithm>

namespace {

int CryptValue(char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 38;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 12;
    if (c >= '.' && c <= '9')
        return c - '.';
    return 0;
}

// Four characters from `first`, least significant first.
uint32_t SettingNumber(QByteArrayView setting, qsizetype first)
{
    uint32_t value = 0;
    for (qsizetype i = 0; i < 4 && first + i < setting.size(); ++i)
        value |= uint32_t(CryptValue(setting[first + i])) << (6 * i);
    return value;
}

// The seven low bits of each byte fill the seven key bits before its parity bit.
uint64_t KeyByte(char c)
{
    return uint8_t(uint8_t(c) << 1);
}

// The first 8 bytes make the key; each further 8 are or'ed, after shifting, into
// the previous key enciphered under itself.
DesKeySchedule PasswordSchedule(QByteArrayView password)
{
    qsizetype used = 0;
    uint64_t key = 0;
    for (int i = 0; i < 8; ++i) {
        key <<= 8;
        if (used < password.size())
            key |= KeyByte(password[used++]);
    }
    DesKeySchedule schedule = DesKeyScheduleFromKey(key);
    while (used < password.size()) {
        key = DesEncipher(schedule, key);
        for (int i = 0; i < 8 && used < password.size(); ++i)
            key ^= KeyByte(password[used++]) << (56 - 8 * i);
        schedule = DesKeyScheduleFromKey(key);
    }
    return schedule;
}

} // namespace

bool IsCryptSettingAlphabet(QByteArrayView setting)
{
    const QByteArrayView alphabet(kCryptAlphabet, sizeof kCryptAlphabet - 1);
    const QByteArrayView characters = setting.first(std::min<qsizetype>(setting.size(), kCryptSettingLength));
    for (qsizetype i = 1; i < characters.size(); ++i) {
        if (!alphabet.contains(characters[i]))
            return false;
    }
    return true;
}

QByteArray ExtendedDesCrypt(QByteArrayView password, QByteArrayView setting)
{
    const qsizetype end = password.indexOf('\0');
    if (end >= 0)
        password = password.first(end);
    const uint32_t count = SettingNumber(setting, 1);
    const uint32_t salt = SettingNumber(setting, 5);

    const uint64_t hash = DesEncipher(PasswordSchedule(password), 0, salt, count == 0 ? 1 : count);

    // 64 bits as eleven 6-bit characters, most significant first, two zero bits at the end.
    QByteArray text(kCryptHashLength, Qt::Uninitialized);
    for (int i = 0; i < kCryptHashLength; ++i) {
        const int shift = 58 - 6 * i;
        const uint64_t value = shift >= 0 ? hash >> shift : hash << -shift;
        text[i] = kCryptAlphabet[value & 63];
    }
    return text;
}
