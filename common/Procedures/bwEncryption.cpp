#include "bwEncryption.h"

#include "bwBase64.h"
#include "bwDesCrypt.h"
#include "bwLog.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int kCipherBlockSize = 8;
constexpr qsizetype kReasonableLength = 20000000;

uint64_t PackBits(const DesBitBlock &block)
{
    uint64_t value = 0;
    for (uint8_t bit : block)
        value = (value << 1) | (bit & 1);
    return value;
}

// The block at bytes, count of them real and the rest zero.
uint64_t LoadBlock(const char *bytes, qsizetype count)
{
    uint8_t block[kCipherBlockSize] = {};
    std::memcpy(block, bytes, size_t(count));
    return qFromBigEndian<uint64_t>(block);
}

// UTF-8 that gives back the text exactly: a lone surrogate has no such form.
std::optional<QByteArray> ExactUtf8(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QString> EncryptPassword(const QString &password, const char *setting)
{
    const QByteArrayView settingBytes(setting ? setting : "");
    BW_ASSERT(settingBytes.size() == kCryptSettingLength && settingBytes.startsWith('_'), "Invalid seed");
    // Only the extended form is hashed: the old 12-bit-salt form is too weak to
    // store. A setting cut short would be hashed with its missing count and salt
    // taken as 0, a far weaker hash than its caller asked for.
    if (!settingBytes.startsWith('_') || settingBytes.size() < kCryptSettingLength)
        return std::nullopt;
    // A character the C library cannot read would be hashed as if it were ".".
    BW_ASSERT(IsCryptSettingAlphabet(settingBytes), "Invalid seed", return std::nullopt);
    return QString::fromLatin1(ExtendedDesCrypt(password.toUtf8(), settingBytes));
}

void BitsToBytes(const uint8_t *bytes, size_t count, DesBitBlock &block)
{
    block.fill(0);
    for (size_t i = 0; i < std::min<size_t>(count, kCipherBlockSize); ++i)
        for (int bit = 0; bit < 8; ++bit)
            block[i * 8 + bit] = (bytes[i] >> (7 - bit)) & 1;
}

void SetEncryptionPassword(DesKeySchedule &key, const QString &keyPassword)
{
    const QByteArray bytes = keyPassword.toUtf8();
    DesBitBlock block;
    BitsToBytes(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), block);
    key = DesKeyScheduleFromKey(PackBits(block));
}

std::optional<QString> EncryptString(const DesKeySchedule &key, const QString &text)
{
    const std::optional<QByteArray> plain = ExactUtf8(text);
    if (!plain) {
        LogString("UTF-8 conversion for encryption failed");
        return std::nullopt;
    }
    const qsizetype length = plain->size();
    BW_ASSERT(length > 0 && length < kReasonableLength, "Unreasonable length");

    const qsizetype padded = (length + kCipherBlockSize - 1) / kCipherBlockSize * kCipherBlockSize;
    QByteArray enciphered(1 + padded, Qt::Uninitialized);
    enciphered[0] = char(padded - length);
    for (qsizetype at = 0; at < length; at += kCipherBlockSize) {
        const uint64_t block = LoadBlock(plain->constData() + at, std::min<qsizetype>(kCipherBlockSize, length - at));
        qToBigEndian(DesEncipher(key, block), enciphered.data() + 1 + at);
    }
    return NewBase64StringFromData(enciphered);
}

std::optional<QByteArray> UnencryptData(const DesKeySchedule &key, const QString &enciphered)
{
    const std::optional<QByteArray> data = NewDataFromBase64String(enciphered);
    if (!data)
        return std::nullopt;
    BW_ASSERT(data->size() % kCipherBlockSize == 1, "Data not a multiple of buffer size", return std::nullopt);
    const int padding = uint8_t(data->at(0));
    BW_ASSERT(padding < kCipherBlockSize, "The extra byte count is too large", return std::nullopt);

    const qsizetype blocks = data->size() / kCipherBlockSize;
    QByteArray plain(blocks * kCipherBlockSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < blocks; ++i) {
        const uint64_t block = qFromBigEndian<uint64_t>(data->constData() + 1 + i * kCipherBlockSize);
        qToBigEndian(DesDecipher(key, block), plain.data() + i * kCipherBlockSize);
    }
    if (blocks > 0)
        plain.chop(padding);
    return plain;
}

std::optional<QString> UnencryptString(const DesKeySchedule &key, const QString &enciphered)
{
    const std::optional<QByteArray> plain = UnencryptData(key, enciphered);
    if (!plain)
        return std::nullopt;
    // A leading byte order mark is part of the text that was enciphered.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(*plain);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
