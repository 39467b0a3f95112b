#include "bwFormatDigits.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using uint128 = unsigned __int128;

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
// The fixed form holds magnitudes below 2^64 (and 2^64 itself); larger ones
// are written in the scientific form.
constexpr float kTwoToThe64 = 18446744073709551616.0f;
// An integer part and its decimals stay within 63 characters.
constexpr int kMostFixedLength = 63;
// The fraction being scaled is below 2 (see AppendFixed), so 38 steps of ten
// stay below the largest float and within 128 bits; decimals asked for beyond
// them are zeros (a float has no more than nine significant digits anyway).
constexpr int kMostFractionSteps = 38;
constexpr int kMostExponentSteps = 100;

// Decimal digits, at least minimumDigits of them (leading zeros), with a ","
// between groups of three when asked.
template <typename Unsigned>
void AppendDigits(QString &text, Unsigned value, bool thousands, int minimumDigits = 1)
{
    char16_t buffer[64];  // 39 digits of 128 bits and their commas
    char16_t *const end = std::end(buffer);
    char16_t *begin = end;
    int count = 0;
    do {
        if (thousands && count > 0 && count % 3 == 0)
            *--begin = u',';
        *--begin = char16_t(u'0' + int(value % 10));
        value /= 10;
        ++count;
    } while (value != 0 || count < minimumDigits);
    text.append(QStringView(begin, end));
}

// The fixed form of a non-negative magnitude: the integer part as by "%d",
// then "." and the decimals, truncated.
void AppendFixed(QString &text, float magnitude, bool negative, const FloatLayout &layout)
{
    const qsizetype start = text.size();
    // A blank zero drops the digit but not the sign: -0.5 is "-.50", not ".50".
    if (negative)
        text += u'-';
    const float whole = std::trunc(magnitude);
    const uint128 integer = uint128(whole);
    if (integer != 0 || !layout.blankZero)
        AppendDigits(text, integer, layout.thousands);

    const int integerLength = int(text.size() - start);
    int precision = std::min(layout.precision, kMostFixedLength - integerLength);
    if (layout.width > 0)
        precision = std::min(precision, layout.width - integerLength - 1);
    if (precision <= 0)
        return;
    // Starting from 1.xxx rather than 0.xxx keeps the leading zeros of the
    // decimals in the scaled integer; the leading 1 is then cut off.
    float fraction = integer != 0 ? magnitude - (whole - 1.0f) : magnitude;
    const int steps = std::min(precision, kMostFractionSteps);
    uint128 modulus = 1;
    for (int i = 0; i < steps; ++i) {
        fraction *= 10.0f;
        modulus *= 10;
    }
    text += u'.';
    AppendDigits(text, uint128(fraction) % modulus, false, steps);
    text.append(QString(precision - steps, u'0'));
}

// Mantissa and exponent: the mantissa with the precision's decimals, "E+" or
// "E-" and the exponent.
void AppendScientific(QString &text, float mantissa, bool negative, int exponent, bool upward,
                      int32_t precision)
{
    FloatLayout layout;
    layout.precision = precision;
    AppendFixed(text, mantissa, negative, layout);
    text += upward ? u"E+" : u"E-";
    AppendDigits(text, unsigned(exponent), false);
}

}  // namespace

void FormatInteger(QString &text, uint64_t magnitude, bool negative, bool thousands, bool blankZero)
{
    if (blankZero && magnitude == 0)
        return;
    if (negative)
        text += u'-';
    AppendDigits(text, magnitude, thousands);
}

void AppendHexadecimal(QString &text, uint64_t value)
{
    char16_t buffer[16];
    char16_t *const end = std::end(buffer);
    char16_t *begin = end;
    do {
        *--begin = kHexDigits[value & 15];
        value >>= 4;
    } while (value != 0);
    text.append(QStringView(begin, end));
}

void AppendAllDigits(QString &text, uint64_t value, int count, int bitsPerDigit)
{
    const uint64_t mask = (uint64_t(1) << bitsPerDigit) - 1;
    for (int digit = count - 1; digit >= 0; --digit)
        text += kHexDigits[(value >> (digit * bitsPerDigit)) & mask];
}

bool AppendFloat(QString &text, float value, const FloatLayout &layout)
{
    if (!std::isfinite(value)) {
        text += u'!';
        return false;
    }
    const bool negative = value < 0;
    const float magnitude = std::fabs(value);
    if (layout.scientific ? magnitude > 1 || magnitude == 0 : magnitude > kTwoToThe64) {
        int exponent = 0;
        float mantissa = magnitude;
        while (mantissa >= 10) {
            mantissa /= 10;
            ++exponent;
        }
        AppendScientific(text, mantissa, negative, exponent, true, layout.precision);
        return false;
    }
    // Scientific here means at most 1; without the flag only fractions whose
    // first digit lies beyond the precision leave the fixed form.
    if (magnitude > 0 && (layout.scientific || magnitude < 1)) {
        int exponent = 0;
        float mantissa = magnitude;
        while (mantissa < 1 && exponent < kMostExponentSteps) {
            mantissa *= 10;
            ++exponent;
        }
        if (layout.scientific || exponent > layout.precision) {
            AppendScientific(text, mantissa, negative, exponent, false, layout.precision);
            return false;
        }
    }
    AppendFixed(text, magnitude, negative, layout);
    return true;
}
