#include "bwPercentEncoding.h"

#include "bwTextEncoding.h"

namespace {

bool IsKeptAsIs(char byte, bool periods, bool returns)
{
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
        return true;
    switch (byte) {
    case '-':
    case '~':
    case '_':
        return true;
    case '.':
        return !periods;
    case '\n':
        return !returns;
    default:
        return false;
    }
}

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

} // namespace

QString encodeIncludingPeriods(const QString &self, bool periods, bool returns)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const QByteArray utf8 = self.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size());
    bool replaced = false;
    for (const char byte : utf8) {
        if (IsKeptAsIs(byte, periods, returns)) {
            encoded += byte;
            continue;
        }
        const uint8_t value = uint8_t(byte);
        encoded += '%';
        encoded += kHexDigits[value >> 4];
        encoded += kHexDigits[value & 0x0F];
        replaced = true;
    }
    return replaced ? QString::fromLatin1(encoded) : self;
}

std::optional<QString> decode(const QString &self)
{
    const QByteArray utf8 = self.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes += utf8[i];
            continue;
        }
        const int high = i + 2 < utf8.size() ? HexValue(utf8[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(utf8[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        bytes += char(high << 4 | low);
        i += 2;
    }
    return DecodeText(bytes, TextEncoding::UTF8);
}
