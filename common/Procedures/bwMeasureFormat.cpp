#include "bwMeasureFormat.h"

#include "bwCharacters.h"

#include <cstdlib>
#include <numeric>

namespace {

constexpr int32_t kThirtySecondInch = kEmuPerInch / 32;
// gcd(remainder, 1 inch) below this means a denominator above 33: too fine to show.
constexpr int64_t kFinestFractionGcd = 27710;
constexpr QChar kInchMark = u'"';

// Inches with fractions: "1 1/2", "1/32". False when the remainder is finer than
// 1/32 inch, which is then written as a decimal.
bool FormatInchFraction(int64_t whole, int64_t remainder, QString *text)
{
    int64_t divisor = std::gcd(remainder, int64_t(kEmuPerInch));
    if (divisor < kFinestFractionGcd) {
        remainder -= remainder % kThirtySecondInch;
        if (remainder == 0)
            return false;
        divisor = std::gcd(remainder, int64_t(kEmuPerInch));
    }
    const QString fraction = QStringLiteral("%1/%2").arg(remainder / divisor).arg(kEmuPerInch / divisor);
    *text = whole == 0 ? fraction : QStringLiteral("%1 %2").arg(whole).arg(fraction);
    return true;
}

// A magnitude as a decimal number of the unit, or as feet and inches.
QString FormatDecimal(int32_t row, int64_t whole, int64_t remainder)
{
    const DistanceUnit &unit = kDistanceUnits[size_t(row)];
    const bool feet = row == kUnitFeet;
    int64_t inches = 0;
    int64_t perUnit = unit.emuPerUnit;
    if (feet) {
        inches = remainder / kEmuPerInch;
        remainder %= kEmuPerInch;
        perUnit = kEmuPerInch;
    }
    // Thousandths, nudged by a hundredth of a thousandth.
    int64_t thousandths = (remainder * 1000 + perUnit / 100) / perUnit;
    if (thousandths != 0 && unit.twoDecimals)
        thousandths = (thousandths + 5) / 10 * 10;
    // A remainder a hair below a whole unit reaches 1000 in large units too: carry.
    if (thousandths >= 1000) {
        thousandths = 0;
        if (!feet) {
            ++whole;
        } else if (++inches == 12) {
            ++whole;
            inches = 0;
        }
    }
    if (feet) {
        if (thousandths == 0)
            return QStringLiteral("%1'%2%3").arg(whole).arg(inches).arg(kInchMark);
        return QStringLiteral("%1'%2.%3%4").arg(whole).arg(inches).arg(thousandths / 100).arg(kInchMark);
    }
    if (thousandths == 0)
        return QString::number(whole);
    if (thousandths % 100 == 0)
        return QStringLiteral("%1.%2").arg(whole).arg(thousandths / 100);
    if (thousandths % 10 == 0)
        return QStringLiteral("%1.%2").arg(whole).arg(thousandths / 10, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1.%2").arg(whole).arg(thousandths, 3, 10, QLatin1Char('0'));
}

// Keeps at most maxDecimals digits after the first "."; what follows the digits stays.
void CutDecimals(QString *text, int32_t maxDecimals)
{
    const qsizetype point = text->indexOf(QLatin1Char('.'));
    if (maxDecimals <= 0 || point < 0)
        return;
    qsizetype end = point + 1;
    while (end < text->size() && text->at(end).isDigit())
        ++end;
    const qsizetype keep = point + 1 + maxDecimals;
    if (keep < end)
        text->remove(keep, end - keep);
}

}  // namespace

QString FormatMeasureCore(measure m, int32_t maxDecimals, bool scalar, bool showUnits, int32_t unit)
{
    if (m == 0)
        return QStringLiteral("0");
    if (m == kNoMeasure)
        return QStringLiteral("-");

    const int64_t magnitude = std::llabs(int64_t(m));
    int32_t row;
    bool withName;
    if (scalar || unit == kUnitPercent) {
        row = unit == kUnitPercent ? kUnitPercent : kUnitPoints;
        withName = unit == kUnitPercent;
    } else {
        row = DistanceUnitRow(unit);
        if (magnitude % kEmuPerPoint == 0 && magnitude < 9 * kEmuPerPoint && row != kUnitPoints
            && row != kUnitPixels)
            row = kUnitPoints;
        withName = showUnits && row != kUnitFeet;
    }

    const DistanceUnit &unitRow = kDistanceUnits[size_t(row)];
    const int64_t whole = magnitude / unitRow.emuPerUnit;
    const int64_t remainder = magnitude % unitRow.emuPerUnit;
    QString text;
    if (row != kUnitInchFractions || remainder == 0 || !FormatInchFraction(whole, remainder, &text)) {
        text = FormatDecimal(row, whole, remainder);
        CutDecimals(&text, maxDecimals);
    }
    if (withName) {
        const QString name = QString::fromLatin1(unitRow.name);
        if (TypeOfChar(name.front().unicode()) != kCharPunctuation)
            text += QLatin1Char(' ');
        text += name;
    }
    // The sign goes in front of the whole text, feet and inches included.
    if (m < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}
