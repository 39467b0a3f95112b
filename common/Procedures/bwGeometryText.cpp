#include "bwGeometryText.h"

#include <QLocale>

#include <array>
#include <charconv>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QString _number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool _isDigit(QChar unit)
{
    return unit >= u'0' && unit <= u'9';
}

enum class Words { Numbers, NumbersAndNonFinite };

// The length of the number that starts at the index: an optional sign, digits
// with an optional point and more digits, or a point and digits, then an
// optional exponent (with words, also "nan" or "inf" after the sign); 0 when
// none starts there.
qsizetype _numberLengthAt(QStringView text, qsizetype start, Words words)
{
    const auto digitsFrom = [&text](qsizetype at) {
        while (at < text.size() && _isDigit(text[at]))
            ++at;
        return at;
    };
    qsizetype at = start;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    // Most places start no number: the words are looked for only after an
    // "n" or an "i".
    if (words == Words::NumbersAndNonFinite && at < text.size() && (text[at] == u'n' || text[at] == u'i')) {
        const QStringView rest = text.sliced(at);
        if (rest.startsWith(QLatin1String("nan")) || rest.startsWith(QLatin1String("inf")))
            return at + 3 - start;
    }
    const qsizetype integerEnd = digitsFrom(at);
    if (integerEnd > at) {
        at = integerEnd < text.size() && text[integerEnd] == u'.' ? digitsFrom(integerEnd + 1) : integerEnd;
    } else if (at + 1 < text.size() && text[at] == u'.' && _isDigit(text[at + 1])) {
        at = digitsFrom(at + 1);
    } else {
        return 0;
    }
    // An exponent counts only with its digits.
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == u'-' || text[exponent] == u'+'))
            ++exponent;
        const qsizetype exponentEnd = digitsFrom(exponent);
        if (exponentEnd > exponent)
            at = exponentEnd;
    }
    return at - start;
}

// The value of a number as _numberLengthAt finds it. Records hold every note's
// frame this way, so the common short case is converted without allocating.
double _numberValue(QStringView number)
{
    const bool negative = number.startsWith(u'-');
    const QStringView magnitude = number.sliced(negative || number.startsWith(u'+') ? 1 : 0);
    if (magnitude == QLatin1String("inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (magnitude == QLatin1String("nan"))
        return kNaN;
    char ascii[64];
    if (magnitude.size() < qsizetype(sizeof ascii)) {
        // Every unit of a number is ASCII; from_chars takes no plus sign.
        qsizetype length = 0;
        if (negative)
            ascii[length++] = '-';
        for (const QChar unit : magnitude)
            ascii[length++] = char(unit.unicode());
        double value = 0;
        if (std::from_chars(ascii, ascii + length, value).ec == std::errc())
            return value;
    }
    // Long or out of range: Qt answers an infinity or zero for the latter.
    return number.toDouble();
}

// The numbers of the text in order, each the longest that starts where the
// one before ended or after; stops after limit + 1 of them.
template <size_t Capacity>
size_t _scanNumbers(QStringView text, Words words, std::array<double, Capacity> &values, size_t limit)
{
    size_t found = 0;
    for (qsizetype at = 0; at < text.size() && found <= limit && found < Capacity;) {
        const qsizetype length = _numberLengthAt(text, at, words);
        if (length == 0) {
            ++at;
            continue;
        }
        values[found++] = _numberValue(text.sliced(at, length));
        at += length;
    }
    return found;
}

// The first count (at most 4) numbers; NaN for those missing.
std::array<double, 5> _leadingNumbers(const QString &text, size_t count)
{
    std::array<double, 5> values;
    values.fill(kNaN);
    _scanNumbers(text, Words::NumbersAndNonFinite, values, count - 1);
    return values;
}

// Exactly count (at most 4) numbers, or none.
std::optional<std::array<double, 5>> _exactNumbers(const QString &text, size_t count)
{
    std::array<double, 5> values{};
    if (_scanNumbers(text, Words::Numbers, values, count) != count)
        return std::nullopt;
    return values;
}

} // namespace

QString PointText(const QPointF &point)
{
    return QStringLiteral("{%1, %2}").arg(_number(point.x()), _number(point.y()));
}

QString SizeText(const QSizeF &size)
{
    return QStringLiteral("{%1, %2}").arg(_number(size.width()), _number(size.height()));
}

QString RectText(const QRectF &rect)
{
    return QStringLiteral("{%1, %2}").arg(PointText(rect.topLeft()), SizeText(rect.size()));
}

QPointF PointFromText(const QString &text)
{
    const auto values = _leadingNumbers(text, 2);
    return QPointF(values[0], values[1]);
}

QSizeF SizeFromText(const QString &text)
{
    const auto values = _leadingNumbers(text, 2);
    return QSizeF(values[0], values[1]);
}

QRectF RectFromText(const QString &text)
{
    const auto values = _leadingNumbers(text, 4);
    return QRectF(values[0], values[1], values[2], values[3]);
}

std::optional<QPointF> ExactPointFromText(const QString &text)
{
    const auto values = _exactNumbers(text, 2);
    return values ? std::optional(QPointF((*values)[0], (*values)[1])) : std::nullopt;
}

std::optional<QSizeF> ExactSizeFromText(const QString &text)
{
    const auto values = _exactNumbers(text, 2);
    return values ? std::optional(QSizeF((*values)[0], (*values)[1])) : std::nullopt;
}

std::optional<QRectF> ExactRectFromText(const QString &text)
{
    const auto values = _exactNumbers(text, 4);
    return values ? std::optional(QRectF((*values)[0], (*values)[1], (*values)[2], (*values)[3])) : std::nullopt;
}
