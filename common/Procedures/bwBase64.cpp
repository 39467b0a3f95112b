#include "bwBase64.h"

#include "bwLog.h"
#include "bwMemory.h"

#include <array>
#include <cstdlib>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 76;
constexpr uint32_t kBytesPerLine = kLineLength / 4 * 3;

// Values of the characters 0x28 "(" to 0x7F; -1 for those outside the alphabet.
constexpr uint8_t kFirstDecodable = 0x28;
constexpr uint8_t kLastDecodable = 0x7F;
constexpr int8_t kNoValue = -1;

constexpr std::array<int8_t, kLastDecodable - kFirstDecodable + 1> MakeDecodingTable()
{
    std::array<int8_t, kLastDecodable - kFirstDecodable + 1> table{};
    table.fill(kNoValue);
    for (int value = 0; value < 64; ++value)
        table[uint8_t(kAlphabet[value]) - kFirstDecodable] = int8_t(value);
    return table;
}

constexpr auto kDecodingTable = MakeDecodingTable();

// Writes the characters of up to three bytes; missing bytes become "=".
char *EncodeGroup(const uint8_t *bytes, uint32_t count, char *out)
{
    const uint32_t group = (uint32_t(bytes[0]) << 16) | (count > 1 ? uint32_t(bytes[1]) << 8 : 0) |
                           (count > 2 ? bytes[2] : 0);
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 63];
    out[2] = count > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out[3] = count > 2 ? kAlphabet[group & 63] : '=';
    return out + 4;
}

// The characters from index on that are not line breaks.
qsizetype CharactersLeft(const QByteArray &text, qsizetype index)
{
    qsizetype count = 0;
    for (; index < text.size(); ++index)
        count += text[index] != '\r' && text[index] != '\n';
    return count;
}

} // namespace

std::optional<QString> NewBase64StringFromBytes(const void *bytes, uint32_t length)
{
    if (length == 0)
        return std::nullopt;
    const uint64_t characters = (uint64_t(length) + 2) / 3 * 4;
    const uint64_t size = characters + (characters - 1) / kLineLength;
    char *text = static_cast<char *>(AllocateMemory(size));
    if (!text)
        return std::nullopt;

    const auto *in = static_cast<const uint8_t *>(bytes);
    char *out = text;
    for (uint32_t done = 0; done < length;) {
        if (done > 0)
            *out++ = '\n';
        const uint32_t lineEnd = done + std::min(kBytesPerLine, length - done);
        for (; done < lineEnd; done += 3)
            out = EncodeGroup(in + done, std::min(3u, lineEnd - done), out);
    }
    QString result = QString::fromLatin1(text, qsizetype(size));
    free(text);
    return result;
}

std::optional<QString> NewBase64StringFromData(const QByteArray &data)
{
    BW_ASSERT(uint64_t(data.size()) <= UINT32_MAX, "Data too large for Base64", return std::nullopt);
    return NewBase64StringFromBytes(data.constData(), uint32_t(data.size()));
}

std::optional<QByteArray> NewDataFromBase64String(const QString &text)
{
    const QByteArray characters = text.toUtf8();
    QByteArray data((characters.size() + 3) / 4 * 3, Qt::Uninitialized);
    char *out = data.data();
    uint32_t group = 0;
    int inGroup = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const uint8_t c = uint8_t(characters[i]);
        if (c == '\r' || c == '\n')
            continue;
        if (c < kFirstDecodable || c > kLastDecodable) {
            BW_ASSERT_FAILED("base64 character out of range");
            return std::nullopt;
        }
        if (c == '=') {
            // The padding ends the data: what the characters before it completed is all.
            BW_ASSERT(CharactersLeft(characters, i) < 3, "Unexpected pad character found mid-stream");
            break;
        }
        const int8_t value = kDecodingTable[c - kFirstDecodable];
        if (value == kNoValue) {
            BW_ASSERT_FAILED("Illegal base64 character");
            return std::nullopt;
        }
        // Each character after a group's first completes one more byte.
        group = (group << 6) | uint32_t(value);
        ++inGroup;
        if (inGroup > 1)
            *out++ = char(group >> (8 - 2 * inGroup));
        if (inGroup == 4) {
            group = 0;
            inGroup = 0;
        }
    }
    data.truncate(out - data.data());
    return data;
}

bool IsBase64Text(QStringView text)
{
    int padding = 0;
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (c == u'\r' || c == u'\n')
            continue;
        if (c == u'=') {
            ++padding;
            continue;
        }
        const bool decodable = c >= kFirstDecodable && c <= kLastDecodable &&
                               kDecodingTable[c - kFirstDecodable] != kNoValue;
        if (!decodable || padding > 0)
            return false;
    }
    return padding <= 2;
}
