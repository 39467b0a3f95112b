#include "TestDictionaries.h"

#include "SpellService.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

QString TestDictionaryFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

bool UseTestDictionaries(QString *why)
{
    static const bool ready = [] {
        QFile ordering(TestDictionaryFolder() + QStringLiteral("/enchant.ordering"));
        // A language of the system's ordering goes before "*": each is named.
        if (!ordering.open(QIODevice::WriteOnly)
            || ordering.write("en_US:hunspell\nde_DE:hunspell\nen:hunspell\nde:hunspell\n*:hunspell\n") < 0)
            return false;
        ordering.close();
        return setenv("ENCHANT_CONFIG_DIR", TestDictionaryFolder().toUtf8().constData(), 1) == 0;
    }();
    platform::SpellService &service = platform::SpellService::system();
    if (!ready || !service.hasDictionary(QStringLiteral("en_US")) || !service.hasDictionary(QStringLiteral("de_DE"))) {
        *why = QStringLiteral("needs the hunspell-en-us and hunspell-de-de dictionaries");
        return false;
    }
    return true;
}
