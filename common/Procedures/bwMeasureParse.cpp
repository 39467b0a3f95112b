#include "bwMeasureParse.h"

#include "bwMeasureFormat.h"
#include "bwSnippets.h"
#include "bwStrings.h"

#include <algorithm>
#include <utility>

namespace {

// Accumulated numbers stop growing here, far beyond any measure, so that a long
// run of digits cannot overflow; the range checks then refuse them.
constexpr int64_t kSaturatedNumber = 1'000'000'000'000;
// Numerators and denominators of typed fractions stay within 32 bits, which keeps
// EMU per unit x numerator inside 64 bits.
constexpr int64_t kLargestFractionTerm = 0x7fffffff;
// Digits after the point beyond the ninth are finer than one EMU in every unit: ignored.
constexpr int kMostDecimalDigits = 9;

QString IllegalCharacter()
{
    return QStringLiteral("Illegal character in number.");
}

QString DenominatorIsZero()
{
    return QStringLiteral("Denominator is zero.");
}

QString NumberIsTooLarge()
{
    return QStringLiteral("Number is too large.");
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

void AddDigit(int64_t *number, QChar digit)
{
    *number = std::min(*number * 10 + (digit.unicode() - u'0'), kSaturatedNumber);
}

// "in" and "'" are typed for inches and feet; other words are the units' names.
// An unknown word means points.
int32_t UnitOfWord(const QString &word)
{
    if (isFuzzyEqualToString(word, QStringLiteral("in")))
        return kUnitInches;
    if (word == QLatin1StringView("'"))
        return kUnitFeet;
    for (size_t row = 0; row < kDistanceUnits.size(); ++row) {
        if (isFuzzyEqualToString(word, QString::fromLatin1(kDistanceUnits[row].name)))
            return int32_t(row);
    }
    return kUnitPoints;
}

// A number as whole units and a fraction of a unit, read from the text without
// its sign and unit word.
struct TypedNumber {
    int64_t whole = 0;
    int64_t numerator = 0;
    int64_t denominator = 1;
};

class NumberReader
{
public:
    NumberReader(const QString &text, int32_t unit) : m_text(text), m_unit(unit) {}

    int32_t unit() const { return m_unit; }

    bool read(TypedNumber *number, QString *error)
    {
        *error = IllegalCharacter();
        if (!readWholePart(&number->whole))
            return false;
        const bool anyWholeDigit = m_feet >= 0 || m_digits > 0;
        if (atEnd()) {
            if (!anyWholeDigit)
                return false;
        } else if (current() == QLatin1Char('.')) {
            ++m_position;
            if (!readDecimals(number) || (!anyWholeDigit && number->denominator == 1))
                return false;
        } else if (current() == QLatin1Char('/')) {
            // "a/b": what was read as the whole part is the numerator.
            if (m_digits == 0)
                return false;
            number->numerator = std::exchange(number->whole, 0);
            ++m_position;
            if (!readDenominator(&number->denominator, error))
                return false;
        } else {
            // "w a/b": after the space a non-zero numerator and "/".
            ++m_position;
            if (!anyWholeDigit || !readNumerator(&number->numerator))
                return false;
            ++m_position;
            if (!readDenominator(&number->denominator, error))
                return false;
        }
        if (m_feet >= 0 && number->whole > 11)
            return false;
        if (number->numerator > kLargestFractionTerm || number->denominator > kLargestFractionTerm) {
            *error = NumberIsTooLarge();
            return false;
        }
        // Whole units held in the fraction move to the whole part.
        number->whole += number->numerator / number->denominator;
        number->numerator %= number->denominator;
        if (m_feet >= 0)
            number->whole += m_feet * 12;
        return true;
    }

private:
    bool atEnd() const { return m_position >= m_text.size(); }
    QChar current() const { return m_text.at(m_position); }

    // Digits up to a space, "." or "/"; one apostrophe after digits ends a number
    // of feet when the unit is an inch or foot unit, and inches follow.
    bool readWholePart(int64_t *whole)
    {
        for (; !atEnd(); ++m_position) {
            const QChar c = current();
            if (IsDigit(c)) {
                AddDigit(whole, c);
                ++m_digits;
            } else if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('/')) {
                return true;
            } else if (c == QLatin1Char('\'') && m_digits > 0 && m_feet < 0
                       && (m_unit == kUnitInches || m_unit == kUnitInchFractions || m_unit == kUnitFeet)) {
                m_feet = std::exchange(*whole, 0);
                m_digits = 0;
                m_unit = kUnitInches;
            } else {
                return false;
            }
        }
        return true;
    }

    bool readDecimals(TypedNumber *number)
    {
        for (int count = 0; !atEnd(); ++m_position, ++count) {
            if (!IsDigit(current()))
                return false;
            if (count < kMostDecimalDigits) {
                AddDigit(&number->numerator, current());
                number->denominator *= 10;
            }
        }
        return true;
    }

    bool readNumerator(int64_t *numerator)
    {
        const qsizetype start = m_position;
        for (; !atEnd() && IsDigit(current()); ++m_position)
            AddDigit(numerator, current());
        return m_position > start && *numerator != 0 && !atEnd() && current() == QLatin1Char('/');
    }

    bool readDenominator(int64_t *denominator, QString *error)
    {
        *denominator = 0;
        for (; !atEnd(); ++m_position) {
            if (!IsDigit(current()))
                return false;
            AddDigit(denominator, current());
        }
        if (*denominator == 0) {
            *error = DenominatorIsZero();
            return false;
        }
        return true;
    }

    const QString &m_text;
    int32_t m_unit;
    qsizetype m_position = 0;
    int m_digits = 0;     // digits of the part being read
    int64_t m_feet = -1;  // feet before an apostrophe; -1 without one
};

bool Refuse(QString *errorDescription, const QString &description)
{
    if (errorDescription)
        *errorDescription = description;
    return false;
}

}  // namespace

QString FormatMeasureForField(measure m, const MeasureFieldSettings &settings)
{
    return FormatMeasureCore(m, 0, settings.scalar, settings.showUnits, settings.preferredUnit);
}

bool ParseMeasure(const QString &input, const MeasureFieldSettings &settings, measure *value,
                  QString *errorDescription)
{
    g_parsedDistanceUnit = kUnitCurrent;
    const int32_t preferred = DistanceUnitRow(settings.preferredUnit);
    int32_t unit = settings.scalar ? int32_t(kUnitPoints) : preferred;
    QString text = cleanUp(input).value_or(QString());
    measure result = 0;
    int32_t parsedUnit = kUnitCurrent;

    if (!text.isEmpty()) {
        if (text == QLatin1StringView("-")) {
            *value = kNoMeasure;
            return true;
        }
        const bool negative = text.front() == QLatin1Char('-');
        if (negative) {
            if (preferred == kUnitPercent)
                return Refuse(errorDescription, IllegalCharacter());
            text.remove(0, 1);
        }
        if (!IsDigit(text.back()) && text.back() != QLatin1Char('.')) {
            if (settings.scalar && preferred != kUnitPercent)
                return Refuse(errorDescription, IllegalCharacter());
            qsizetype start = text.size();
            while (start > 0 && !IsDigit(text.at(start - 1)) && text.at(start - 1) != QLatin1Char(' '))
                --start;
            if (start == 0)
                return Refuse(errorDescription, IllegalCharacter());
            unit = UnitOfWord(text.mid(start));
            text.truncate(start);
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        }
        // Percentages are only for percentage fields, and count as points.
        if (unit == kUnitPercent) {
            if (preferred != kUnitPercent)
                return Refuse(errorDescription, IllegalCharacter());
            unit = kUnitPoints;
        }

        NumberReader reader(text, unit);
        TypedNumber number;
        QString error;
        if (!reader.read(&number, &error))
            return Refuse(errorDescription, error);
        unit = reader.unit();
        const int64_t perUnit = kDistanceUnits[size_t(unit)].emuPerUnit;
        const int64_t fraction = perUnit * number.numerator / number.denominator;
        const int64_t wholeBound = kLargestMeasure / perUnit;
        if (number.whole > wholeBound
            || (number.whole == wholeBound && kLargestMeasure - number.whole * perUnit < fraction))
            return Refuse(errorDescription, NumberIsTooLarge());
        const int64_t magnitude = number.whole * perUnit + fraction;
        result = measure(negative ? -magnitude : magnitude);
        parsedUnit = number.whole != 0 || number.numerator != 0 ? unit : int32_t(kUnitPoints);
    }

    if (result < settings.minimum) {
        return Refuse(errorDescription, QStringLiteral("Value is smaller than the minimum of %1.")
                                            .arg(FormatMeasureForField(settings.minimum, settings)));
    }
    if (result > settings.maximum) {
        return Refuse(errorDescription, QStringLiteral("Value is larger than the maximum of %1.")
                                            .arg(FormatMeasureForField(settings.maximum, settings)));
    }
    g_parsedDistanceUnit = parsedUnit;
    *value = result;
    return true;
}
