#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The user's primary language: the first of the preferred languages
// (QLocale::uiLanguages of the system locale) cut before its first "-", so that
// "de-CH" gives "de"; none when there is no preferred language. The display
// name, when asked for, receives the language's name ("German"), or an empty
// string for a code the locale database does not know.
std::optional<QString> PrimaryLanguage(QString *displayName = nullptr);

// The same for a given list of preferred languages.
std::optional<QString> PrimaryLanguageOf(const QStringList &preferredLanguages, QString *displayName = nullptr);
