#include "bwBase64.h"

#include "bwLog.h"
#include "bwMemory.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 76;
constexpr uint64_t kBytesPerLine = kLineLength / 4 * 3;

// What a character is to the reader: its value (0 to 63) or one of these.
enum : uint8_t {
    kPad = 64,
    kLineBreak,
    kIllegal,     // from "(" to 0x7F, but neither in the alphabet nor "="
    kOutOfRange,  // below "(" or above 0x7F
};
constexpr uint8_t kFirstDecodable = 0x28;

constexpr std::array<uint8_t, 128> MakeValues()
{
    std::array<uint8_t, 128> values{};
    for (int c = 0; c < 128; ++c)
        values[size_t(c)] = c < kFirstDecodable ? kOutOfRange : kIllegal;
    for (int value = 0; value < 64; ++value)
        values[uint8_t(kAlphabet[value])] = uint8_t(value);
    values['='] = kPad;
    values['\r'] = kLineBreak;
    values['\n'] = kLineBreak;
    return values;
}

constexpr auto kValues = MakeValues();

template <typename Char>
uint8_t ValueOf(Char character)
{
    const auto unit = static_cast<std::make_unsigned_t<Char>>(character);
    return unit < 128 ? kValues[unit] : uint8_t(kOutOfRange);
}

enum class Failure { None, OutOfRange, Illegal, MidStreamPad, EndsInsideGroup };

const char *AssertionOf(Failure failure)
{
    switch (failure) {
    case Failure::OutOfRange:
        return "base64 character out of range";
    case Failure::Illegal:
        return "Illegal base64 character";
    case Failure::MidStreamPad:
        return "Unexpected pad character found mid-stream";
    case Failure::EndsInsideGroup:
        return "Base64 text ends inside a group";
    case Failure::None:
        break;
    }
    return "";
}

Failure FailureOf(uint8_t value)
{
    return value == kIllegal ? Failure::Illegal : Failure::OutOfRange;
}

uint64_t EncodedLength(uint64_t length)
{
    const uint64_t characters = (length + 2) / 3 * 4;
    return characters + (characters - 1) / kLineLength;
}

// Writes the text of length (> 0) bytes to out, which has room for EncodedLength.
template <typename Char>
void Encode(const uint8_t *in, uint64_t length, Char *out)
{
    for (uint64_t done = 0; done < length;) {
        if (done > 0)
            *out++ = Char('\n');
        const uint64_t lineEnd = done + std::min(kBytesPerLine, length - done);
        for (; done + 3 <= lineEnd; done += 3, out += 4) {
            const uint32_t group = uint32_t(in[done]) << 16 | uint32_t(in[done + 1]) << 8 | in[done + 2];
            out[0] = Char(kAlphabet[group >> 18]);
            out[1] = Char(kAlphabet[(group >> 12) & 63]);
            out[2] = Char(kAlphabet[(group >> 6) & 63]);
            out[3] = Char(kAlphabet[group & 63]);
        }
        if (done < lineEnd) {
            // The last one or two bytes, padded.
            const bool two = lineEnd - done == 2;
            const uint32_t group = uint32_t(in[done]) << 16 | (two ? uint32_t(in[done + 1]) << 8 : 0);
            out[0] = Char(kAlphabet[group >> 18]);
            out[1] = Char(kAlphabet[(group >> 12) & 63]);
            out[2] = two ? Char(kAlphabet[(group >> 6) & 63]) : Char('=');
            out[3] = Char('=');
            out += 4;
            done = lineEnd;
        }
    }
}

// The reader behind every decoding procedure and its check. With Write, the
// bytes go to out, which has room for (size + 3) / 4 * 3 of them; *written
// receives their count.
template <bool Write, typename Char>
Failure Decode(const Char *text, qsizetype size, uint8_t *out, qsizetype *written)
{
    uint8_t *const start = out;
    uint32_t group = 0;
    int inGroup = 0;
    bool padded = false;
    qsizetype i = 0;
    for (;;) {
        // Whole groups without line breaks, the bulk of any text.
        if (inGroup == 0) {
            for (; i + 4 <= size; i += 4) {
                const uint8_t a = ValueOf(text[i]);
                const uint8_t b = ValueOf(text[i + 1]);
                const uint8_t c = ValueOf(text[i + 2]);
                const uint8_t d = ValueOf(text[i + 3]);
                if ((a | b | c | d) >= 64)
                    break;
                if constexpr (Write) {
                    const uint32_t bits = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | d;
                    out[0] = uint8_t(bits >> 16);
                    out[1] = uint8_t(bits >> 8);
                    out[2] = uint8_t(bits);
                    out += 3;
                }
            }
        }
        if (i == size)
            break;
        const uint8_t value = ValueOf(text[i++]);
        if (value == kLineBreak)
            continue;
        if (value == kPad) {
            padded = true;
            break;
        }
        if (value > kPad)
            return FailureOf(value);
        group = group << 6 | value;
        if (++inGroup == 4) {
            if constexpr (Write) {
                out[0] = uint8_t(group >> 16);
                out[1] = uint8_t(group >> 8);
                out[2] = uint8_t(group);
                out += 3;
            }
            group = 0;
            inGroup = 0;
        }
    }
    if (padded) {
        // Padding completes a group of two or three characters, and only line
        // breaks may follow it.
        if (inGroup < 2)
            return Failure::MidStreamPad;
        int pads = 1;
        for (; i < size; ++i) {
            const uint8_t value = ValueOf(text[i]);
            if (value == kLineBreak)
                continue;
            if (value > kPad)
                return FailureOf(value);
            if (value < kPad || pads == 4 - inGroup)
                return Failure::MidStreamPad;
            ++pads;
        }
        if (pads < 4 - inGroup)
            return Failure::EndsInsideGroup;
    }
    if (inGroup == 1)
        return Failure::EndsInsideGroup;
    if constexpr (Write) {
        // Two characters complete one byte, three two.
        group <<= 6 * (4 - inGroup);
        if (inGroup >= 2)
            *out++ = uint8_t(group >> 16);
        if (inGroup == 3)
            *out++ = uint8_t(group >> 8);
        *written = out - start;
    }
    return Failure::None;
}

template <typename Char>
std::optional<QByteArray> DecodeText(const Char *text, qsizetype size)
{
    QByteArray data((size + 3) / 4 * 3, Qt::Uninitialized);
    AdviseLargePages(data.data(), uint64_t(data.size()));
    qsizetype written = 0;
    const Failure failure =
        Decode<true>(text, size, reinterpret_cast<uint8_t *>(data.data()), &written);
    if (failure != Failure::None) {
        BW_ASSERT_FAILED(AssertionOf(failure));
        return std::nullopt;
    }
    data.truncate(written);
    return data;
}

template <typename Char>
bool IsDecodable(const Char *text, qsizetype size)
{
    return Decode<false>(text, size, nullptr, nullptr) == Failure::None;
}

bool FitsBase64(uint64_t length)
{
    BW_ASSERT(length <= UINT32_MAX, "Data too large for Base64", return false);
    return length > 0;
}

} // namespace

std::optional<QString> NewBase64StringFromBytes(const void *bytes, uint32_t length)
{
    if (length == 0)
        return std::nullopt;
    QString text(qsizetype(EncodedLength(length)), Qt::Uninitialized);
    AdviseLargePages(text.data(), uint64_t(text.size()) * sizeof(char16_t));
    Encode(static_cast<const uint8_t *>(bytes), length, reinterpret_cast<char16_t *>(text.data()));
    return text;
}

std::optional<QString> NewBase64StringFromData(const QByteArray &data)
{
    if (!FitsBase64(uint64_t(data.size())))
        return std::nullopt;
    return NewBase64StringFromBytes(data.constData(), uint32_t(data.size()));
}

std::optional<QByteArray> NewDataFromBase64String(QStringView text)
{
    return DecodeText(text.utf16(), text.size());
}

bool IsBase64Text(QStringView text)
{
    return IsDecodable(text.utf16(), text.size());
}

std::optional<QByteArray> NewBase64BytesFromData(QByteArrayView data)
{
    if (!FitsBase64(uint64_t(data.size())))
        return std::nullopt;
    QByteArray text(qsizetype(EncodedLength(uint64_t(data.size()))), Qt::Uninitialized);
    AdviseLargePages(text.data(), uint64_t(text.size()));
    Encode(reinterpret_cast<const uint8_t *>(data.data()), uint64_t(data.size()), text.data());
    return text;
}

std::optional<QByteArray> NewDataFromBase64Bytes(QByteArrayView text)
{
    return DecodeText(text.data(), text.size());
}

bool IsBase64Bytes(QByteArrayView text)
{
    return IsDecodable(text.data(), text.size());
}
