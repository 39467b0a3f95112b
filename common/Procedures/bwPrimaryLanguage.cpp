#include "bwPrimaryLanguage.h"

#include <QLocale>

std::optional<QString> PrimaryLanguage(QString *displayName)
{
    return PrimaryLanguageOf(QLocale::system().uiLanguages(), displayName);
}

std::optional<QString> PrimaryLanguageOf(const QStringList &preferredLanguages, QString *displayName)
{
    if (preferredLanguages.isEmpty())
        return std::nullopt;
    const QString &first = preferredLanguages.first();
    const QString code = first.left(first.indexOf(u'-'));
    if (displayName) {
        const QLocale::Language language = QLocale::codeToLanguage(code);
        *displayName = language == QLocale::AnyLanguage ? QString() : QLocale::languageToString(language);
    }
    return code;
}
