#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The application's user defaults: small settings that belong to the program
// rather than to its preferences store (a toolbar's look and tools, for one).
// They live in one settings file per domain, "<domain>.defaults" in the
// preferences folder, found again at each call so that a changed HOME or XDG
// variable takes effect. A file that cannot be read gives no values; the next
// write replaces it whole.
//
// Main thread only.

// The stored value; invalid when there is none.
QVariant UserDefaultsObject(const QString &domain, const QString &key);
// Stores the value at once; an invalid value removes the key.
void SetUserDefaultsObject(const QString &domain, const QString &key, const QVariant &value);

} // namespace platform
