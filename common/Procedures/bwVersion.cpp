#include "bwVersion.h"

#include <QStringList>

#include <limits>

uint32_t g_systemVersion = 0;

namespace {

// The leading-number rule: optional spaces and sign, then digits; anything
// else reads as 0, and values saturate at the limits of 32 bits.
int64_t LeadingInteger(const QString &text)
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
    int64_t value = 0;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    return negative ? -value : value;
}

} // namespace

uint32_t EncodeDottedVersionNumber(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return 0;
    int64_t value = LeadingInteger(parts[0]) * 65536 + LeadingInteger(parts[1]) * 256;
    if (parts.size() >= 3)
        value += LeadingInteger(parts[2]);
    return static_cast<uint32_t>(value);
}
