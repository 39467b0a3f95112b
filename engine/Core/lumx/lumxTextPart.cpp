#include "lumx/lumxTextPart.h"

namespace {

bool IsUnpairedAt(QStringView text, qsizetype i)
{
    const QChar unit = text.at(i);
    if (unit.isHighSurrogate())
        return i + 1 == text.size() || !text.at(i + 1).isLowSurrogate();
    if (unit.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

// The lead byte of a surrogate's three bytes, and the range of the second.
constexpr uint8_t kSurrogateLead = 0xED;
constexpr uint8_t kSurrogateSecondFirst = 0xA0;
constexpr uint8_t kContinuationFirst = 0x80;
constexpr uint8_t kContinuationLast = 0xBF;

bool IsSurrogateAt(const QByteArray &bytes, qsizetype i)
{
    if (i + 2 >= bytes.size() || uint8_t(bytes[i]) != kSurrogateLead)
        return false;
    const uint8_t second = uint8_t(bytes[i + 1]);
    const uint8_t third = uint8_t(bytes[i + 2]);
    return second >= kSurrogateSecondFirst && second <= kContinuationLast && third >= kContinuationFirst
           && third <= kContinuationLast;
}

} // namespace

QByteArray TextPartBytes(QStringView text)
{
    QByteArray bytes;
    qsizetype written = 0;  // units already converted
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSurrogate() || !IsUnpairedAt(text, i))
            continue;
        bytes += text.sliced(written, i - written).toUtf8();
        const char16_t unit = text.at(i).unicode();
        bytes += char(0xE0 | (unit >> 12));
        bytes += char(0x80 | ((unit >> 6) & 0x3F));
        bytes += char(0x80 | (unit & 0x3F));
        written = i + 1;
    }
    if (written == 0)
        return text.toUtf8();
    bytes += text.sliced(written).toUtf8();
    return bytes;
}

QString TextFromPartBytes(const QByteArray &bytes)
{
    QString text;
    qsizetype read = 0;  // bytes already converted
    for (qsizetype i = bytes.indexOf(char(kSurrogateLead)); i >= 0;
         i = bytes.indexOf(char(kSurrogateLead), i + 1)) {
        if (!IsSurrogateAt(bytes, i))
            continue;
        text += QString::fromUtf8(bytes.constData() + read, i - read);
        text += QChar(char16_t(0xD000 | ((uint8_t(bytes[i + 1]) & 0x3F) << 6) | (uint8_t(bytes[i + 2]) & 0x3F)));
        read = i + 3;
        i += 2;
    }
    if (read == 0)
        return QString::fromUtf8(bytes);
    text += QString::fromUtf8(bytes.constData() + read, bytes.size() - read);
    return text;
}
