#include "BWPreferences.h"

#include "bwCollections.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "bwNumberValue.h"
#include "bwPropertyList.h"

#include <algorithm>

QVariant BWPreferences::valueForKey(const QString &key) const
{
    return m_openDict ? m_openDict->value(key) : QVariant();
}

// True when the key holds a number; false when it is missing, and after an
// assertion when it holds something else.
bool BWPreferences::hasNumber(const QString &key) const
{
    const QVariant value = valueForKey(key);
    if (!value.isValid())
        return false;
    BW_ASSERT(IsNumberValue(value), "Not a number", return false);
    return true;
}

// The key's value when it is of the type; none when it is missing, and after
// the complaint as an assertion when it is of another type.
std::optional<QVariant> BWPreferences::valueOfType(const QString &key, int typeId,
                                                   const char *complaint) const
{
    const QVariant value = valueForKey(key);
    if (!value.isValid())
        return std::nullopt;
    BW_ASSERT(value.typeId() == typeId, complaint, return std::nullopt);
    return value;
}

QVariant BWPreferences::objectForKey(const QString &key) const
{
    return valueForKey(key);
}

bool BWPreferences::boolForKey(const QString &key) const
{
    return hasNumber(key) && ::boolForKey(*m_openDict, key);
}

bool BWPreferences::defaultYesBoolForKey(const QString &key) const
{
    return !hasNumber(key) || ::boolForKey(*m_openDict, key);
}

int64_t BWPreferences::integerForKey(const QString &key) const
{
    return hasNumber(key) ? ::integerForKey(*m_openDict, key) : 0;
}

int64_t BWPreferences::integerForKeyIfPresent(const QString &key) const
{
    return hasNumber(key) ? ::integerForKey(*m_openDict, key) : kPreferenceNotFound;
}

float BWPreferences::floatForKey(const QString &key) const
{
    return hasNumber(key) ? ::floatForKey(*m_openDict, key) : 0.0f;
}

QString BWPreferences::stringForKey(const QString &key) const
{
    const std::optional<QVariant> value = valueOfType(key, QMetaType::QString, "Not a string");
    return value ? value->toString() : QString();
}

std::optional<QVariantList> BWPreferences::arrayForKey(const QString &key) const
{
    const std::optional<QVariant> value = valueOfType(key, QMetaType::QVariantList, "Not an array");
    if (!value)
        return std::nullopt;
    return value->toList();
}

std::optional<QVariantMap> BWPreferences::dictForKey(const QString &key) const
{
    const std::optional<QVariant> value = valueOfType(key, QMetaType::QVariantMap, "Not a dictionary");
    if (!value)
        return std::nullopt;
    return value->toMap();
}

QVariantList BWPreferences::mutableArrayForKey(const QString &key) const
{
    return arrayForKey(key).value_or(QVariantList());
}

QVariantMap BWPreferences::mutableDictForKey(const QString &key) const
{
    return dictForKey(key).value_or(QVariantMap());
}

Kolor BWPreferences::kolorForKey(const QString &key, Kolor defaultKolor) const
{
    const std::optional<QVariant> value = valueOfType(key, QMetaType::QString, "Not a string");
    return value ? KolorFromString(value->toString()) : defaultKolor;
}

std::optional<BWFileLocator> BWPreferences::locatorForKey(const QString &key) const
{
    const QString archive = stringForKey(key);
    if (archive.isNull())
        return std::nullopt;
    return BWFileLocator::initWithArchive(archive);
}

void BWPreferences::setBool(bool value, const QString &key)
{
    m_saveDict.insert(key, value);
}

void BWPreferences::setInteger(int64_t value, const QString &key)
{
    m_saveDict.insert(key, qlonglong(value));
}

void BWPreferences::setFloat(float value, const QString &key)
{
    m_saveDict.insert(key, value);
}

void BWPreferences::setKolor(Kolor kolor, const QString &key)
{
    m_saveDict.insert(key, NewKolorString(kolor));
}

void BWPreferences::setLocator(const BWFileLocator &locator, const QString &key)
{
    // Line ends stay as they are, as every stored locator archive has them.
    if (const std::optional<QString> archive = locator.archive(false))
        m_saveDict.insert(key, *archive);
}

void BWPreferences::setObject(const QVariant &object, const QString &key)
{
    if (!object.isValid())
        return;
    // Checked here, where the caller can be told, rather than when the whole
    // file is written.
    BW_ASSERT(IsPropertyListValue(object), "Not a property list value", return);
    m_saveDict.insert(key, object);
}

void BWPreferences::setObjects(const QVariantMap &objects)
{
    const bool allValid = std::all_of(objects.cbegin(), objects.cend(), [](const QVariant &object) {
        return object.isValid() && IsPropertyListValue(object);
    });
    // Into an empty dictionary, a dictionary of good values is taken whole.
    if (allValid && m_saveDict.isEmpty()) {
        m_saveDict = objects;
        return;
    }
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        setObject(it.value(), it.key());
}

void BWPreferences::removeObjectForKey(const QString &key)
{
    m_saveDict.remove(key);
}
