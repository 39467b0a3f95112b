/*
 * Reads the integer at the start of a text and ignores whatever follows its digits. Both public
 * functions run one template and differ in the width at which they saturate.
 */
#include "bwLeadingInteger.h"

#include <limits>

namespace {

template <typename Integer>
Integer LeadingIntegerOf(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulated as a negative number, whose range holds the most negative value.
    constexpr Integer lowest = std::numeric_limits<Integer>::min();
    Integer value = 0;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const Integer digit = Integer(text.at(i).unicode() - '0');
        // True exactly when the next step would go below lowest, so it must come before the
        // multiplication. In 32 bits, -214748364 still takes an 8 but not a 9.
        if (value < (lowest + digit) / 10)
            return negative ? lowest : std::numeric_limits<Integer>::max();
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    return value == lowest ? std::numeric_limits<Integer>::max() : -value;
}

} // namespace

int32_t LeadingInteger(QStringView text)
{
    return LeadingIntegerOf<int32_t>(text);
}

int64_t LeadingLongInteger(QStringView text)
{
    return LeadingIntegerOf<int64_t>(text);
}
