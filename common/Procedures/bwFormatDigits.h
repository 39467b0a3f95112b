#pragma once

#include <QString>

#include <cstdint>

// The digit writers of FormatString; each appends to text.

// The magnitude's decimal digits with "-" in front when negative and, with
// thousands, a "," between groups of three. With blankZero a zero magnitude
// writes nothing at all.
void FormatInteger(QString &text, uint64_t magnitude, bool negative, bool thousands, bool blankZero);

// Upper-case hexadecimal digits, "0" for zero and no other leading zeros.
void AppendHexadecimal(QString &text, uint64_t value);

// Exactly count digits of the value's low bits, most significant first, in the
// base 2^bitsPerDigit (1 binary, 3 octal).
void AppendAllDigits(QString &text, uint64_t value, int count, int bitsPerDigit);

struct FloatLayout {
    int32_t precision = 0;
    int32_t width = 0;  // 0: none given
    bool thousands = false;
    bool blankZero = false;
    bool scientific = false;
};

// A float in single precision: the fixed form with truncated decimals, or the
// scientific forms "1.23E+4" and "1.00E-3". Infinities and NaN write "!".
// Answers whether the fixed form was written.
bool AppendFloat(QString &text, float value, const FloatLayout &layout);
