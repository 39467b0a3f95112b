/*
 * Turns collected text into strings whose plain case-blind order is the sort order.
 * SortKeyFromText blanks control characters and quotation marks, drops stop words on request,
 * cleans up and cuts the text, and lastly offers it to NumberSortKey, whose fixed-width digits
 * replace the key if the text reads as a number. SortKeysOutOfOrder then compares two such keys.
 */
#include "sort/sortKey.h"

#include "bwSnippets.h"
#include "bwTitleStrings.h"

#include <QLocale>

namespace {

constexpr int32_t kIntegerDigits = 20;
constexpr int32_t kFractionDigits = 10;

bool IsQuotationMark(char16_t unit)
{
    switch (unit) {
    case 0x0022:
    case 0x0027:
    case 0x00AB:
    case 0x00BB:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
        return true;
    default:
        return false;
    }
}

// False for an empty word, for digits and punctuation, and for letters without case, so
// WithoutStopWords keeps such words.
bool IsCasedLettersOnly(const QString &word)
{
    for (const QChar unit : word) {
        if (!unit.isUpper() && !unit.isLower())
            return false;
    }
    return !word.isEmpty();
}

// Each stop word made of letters only goes with the white space after it.
QString WithoutStopWords(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        qsizetype next = end;
        while (next < text.size() && text[next].isSpace())
            ++next;
        const QString word = text.mid(at, end - at);
        if (!(IsCasedLettersOnly(word) && isOnStopList(word)))
            result += text.mid(at, next - at);
        at = next;
    }
    return result;
}

QString Complement(const QString &digits)
{
    QString result(digits.size(), u'0');
    // Digit by digit 9 minus the digit, so a larger amount gives a smaller string.
    for (qsizetype i = 0; i < digits.size(); ++i)
        result[i] = QChar(char16_t(u'9' - (digits[i].unicode() - u'0')));
    return result;
}

} // namespace

QString SortKeyFromText(const QString &text, bool useStopList, bool numerically)
{
    QString spaced = text;
    for (QChar &unit : spaced) {
        if (unit.category() == QChar::Other_Control || IsQuotationMark(unit.unicode()))
            unit = u' ';
    }
    // Quotation marks are already spaces here, so "don't" reaches the stop list as "don" and "t".
    if (useStopList)
        spaced = WithoutStopWords(spaced);
    QString key = cleanUp(spaced).value_or(QString());
    if (key.size() > kSortKeyLimit)
        key.truncate(kSortKeyLimit);
    if (numerically) {
        if (std::optional<QString> number = NumberSortKey(key, SortDecimalSeparator()))
            return *number;
    }
    return key;
}

std::optional<QString> NumberSortKey(const QString &text, QChar decimalSeparator)
{
    bool negative = false;
    bool inFraction = false;
    QString integer;
    QString fraction;
    for (const QChar unit : text) {
        if (unit == u'-' || unit == u'(') {
            if (negative)
                return std::nullopt;
            negative = true;
        } else if (unit == decimalSeparator) {
            // The separator is tested before the punctuation branch, which would pass over it.
            if (inFraction)
                return std::nullopt;
            inFraction = true;
        } else if (unit >= u'0' && unit <= u'9') {
            if (!inFraction) {
                if (integer.size() == kIntegerDigits)
                    return std::nullopt;
                integer += unit;
            } else if (fraction.size() < kFractionDigits) {
                fraction += unit;
            }
        } else if (!unit.isPunct() && !unit.isSymbol()) {
            return std::nullopt;
        }
    }
    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // For "-12.5" the digits are 18 zeros, 12, 5 and 9 zeros, and the key is "-", 18 nines, 87, 4
    // and 9 nines. The key of -3 has 96 where this has 87, so -12.5 comes first, and "-" sorts
    // below the "0" that opens positive keys.
    const QString digits = integer.rightJustified(kIntegerDigits, u'0') + fraction.leftJustified(kFractionDigits, u'0');
    return negative ? u'-' + Complement(digits) : u'0' + digits;
}

QString ZeroSortKey()
{
    return QString(1 + kIntegerDigits + kFractionDigits, u'0');
}

QChar SortDecimalSeparator()
{
    static const QChar separator = [] {
        const QString decimal = QLocale().decimalPoint();
        return decimal.isEmpty() ? QChar(u'.') : decimal[0];
    }();
    return separator;
}

bool SortKeysOutOfOrder(const QString &a, const QString &b, bool descending)
{
    // Equal keys are in order both ways, so they never ask for a swap.
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    return descending ? order < 0 : order > 0;
}
