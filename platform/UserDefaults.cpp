/*
 * Reads and writes single values in one INI file per domain, opening a new QSettings for each call
 * so that nothing is held between calls.
 */
#include "UserDefaults.h"

#include "UserFolders.h"

#include <QSettings>

namespace platform {

namespace {

QString DefaultsPath(const QString &domain)
{
    QString name = domain;
    // A "/" in the domain would name a subfolder, so "a/b" is kept in "a_b.defaults".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return UserFolderPath(UserFolder::Preferences) + QLatin1Char('/') + name + QStringLiteral(".defaults");
}

} // namespace

QVariant UserDefaultsObject(const QString &domain, const QString &key)
{
    const QSettings settings(DefaultsPath(domain), QSettings::IniFormat);
    return settings.value(key);
}

void SetUserDefaultsObject(const QString &domain, const QString &key, const QVariant &value)
{
    QSettings settings(DefaultsPath(domain), QSettings::IniFormat);
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
    settings.sync();
}

} // namespace platform
