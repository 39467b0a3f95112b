#include "bwCollections.h"

#include "BWArray.h"
#include "bwLog.h"
#include "bwNumberValue.h"
#include "bwStrings.h"

namespace {

bool BoolOf(const QVariant &value)
{
    return IsNumberValue(value) ? value.toDouble() != 0.0 : value.toBool();
}

int64_t IntegerOf(const QVariant &value)
{
    return IntegerValue(value).value_or(value.toLongLong());
}

// Absent keys give an invalid value.
bool DefaultYesBool(const QVariant &value)
{
    return !value.isValid() || BoolOf(value);
}

} // namespace

uint64_t indexOfString(const QStringList &array, const QString &string)
{
    if (string.isEmpty())
        return kBWNotFound;
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (isFuzzyEqualToString(array[i], string))
            return uint64_t(i);
    }
    return kBWNotFound;
}

bool containsString(const QStringList &array, const QString &string)
{
    return indexOfString(array, string) != kBWNotFound;
}

bool isStringInSortedArray(const QStringList &array, const QString &string, uint64_t *index)
{
    qsizetype lower = 0;
    qsizetype upper = array.size();
    while (lower < upper) {
        const qsizetype middle = lower + (upper - lower) / 2;
        const int order = array[middle].compare(string, Qt::CaseInsensitive);
        if (order == 0) {
            if (index)
                *index = uint64_t(middle);
            return true;
        }
        if (order < 0)
            lower = middle + 1;
        else
            upper = middle;
    }
    if (index)
        *index = uint64_t(lower);
    return false;
}

int64_t integerAtIndex(const QVariantList &array, uint64_t index)
{
    BW_ASSERT(index < uint64_t(array.size()), "Index out of range", return 0);
    return IntegerOf(array[qsizetype(index)]);
}

bool boolForKey(const QVariantMap &dictionary, const QString &key)
{
    return BoolOf(dictionary.value(key));
}

int64_t integerForKey(const QVariantMap &dictionary, const QString &key)
{
    return IntegerOf(dictionary.value(key));
}

float floatForKey(const QVariantMap &dictionary, const QString &key)
{
    return dictionary.value(key).toFloat();
}

bool defaultYesBoolForKey(const QVariantMap &dictionary, const QString &key)
{
    return DefaultYesBool(dictionary.value(key));
}

bool defaultYesBoolForKey(const QSettings &settings, const QString &key)
{
    return DefaultYesBool(settings.value(key));
}
