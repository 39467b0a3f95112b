#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

// Small operations on lists and dictionaries of values. Values read as numbers
// the way numbers are: integers truncate floating-point values; text is read by
// the toolkit's conversion (a Boolean text is true unless empty, "0" or "false").

// The index of the first element equal to the string ignoring case; kBWNotFound
// (BWArray.h) for an empty string or when there is none.
uint64_t indexOfString(const QStringList &array, const QString &string);
bool containsString(const QStringList &array, const QString &string);

// Binary search in a list sorted ignoring case: true with the index of a match,
// or false with the index where the string would be inserted (0 for an empty
// list, the count when it sorts after every element). The index may be null.
bool isStringInSortedArray(const QStringList &array, const QString &string, uint64_t *index);

// The element's integer value; an index beyond the list asserts and gives 0.
int64_t integerAtIndex(const QVariantList &array, uint64_t index);

// A dictionary's value as a Boolean, integer or single-precision number; false
// and 0 when the key is absent.
bool boolForKey(const QVariantMap &dictionary, const QString &key);
int64_t integerForKey(const QVariantMap &dictionary, const QString &key);
float floatForKey(const QVariantMap &dictionary, const QString &key);

// A Boolean that is true unless it was stored as false: true when the key is
// absent, else the value's Boolean. For a dictionary and for settings.
bool defaultYesBoolForKey(const QVariantMap &dictionary, const QString &key);
bool defaultYesBoolForKey(const QSettings &settings, const QString &key);
