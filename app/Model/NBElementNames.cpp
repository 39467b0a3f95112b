#include "Model/NBElementNames.h"

namespace {

// The digits of a run without its leading zeros, so that runs compare by
// length first and then digit by digit: no number is too long to compare.
QStringView SignificantDigits(QStringView run)
{
    qsizetype start = 0;
    while (start + 1 < run.size() && run[start] == u'0')
        ++start;
    return run.mid(start);
}

qsizetype DigitRunEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && text[from].isDigit())
        ++from;
    return from;
}

} // namespace

int CompareElementNames(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype endA = DigitRunEnd(a, i);
            const qsizetype endB = DigitRunEnd(b, j);
            const QStringView numberA = SignificantDigits(QStringView(a).mid(i, endA - i));
            const QStringView numberB = SignificantDigits(QStringView(b).mid(j, endB - j));
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size() ? -1 : 1;
            if (const int order = numberA.compare(numberB); order != 0)
                return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const char32_t left = QChar::toCaseFolded(a[i].unicode());
        const char32_t right = QChar::toCaseFolded(b[j].unicode());
        if (left != right)
            return left < right ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}
