/*
 * Passes each spelling question to the platform's spelling service, adding only the choice of
 * languages, which the learnt-word calls share.
 */
#include "LBSpellChecker.h"

#include "SpellService.h"

namespace {

platform::SpellService &Service()
{
    return platform::SpellService::system();
}

} // namespace

QStringList LBSystemSpellChecker::preferredLanguages()
{
    if (m_fixedLanguages.isEmpty())
        return Service().preferredLanguages();
    QStringList languages;
    // With de and fr fixed and a dictionary for fr alone, the list is just fr; with neither it is
    // empty, not the user's languages.
    for (const QString &language : m_fixedLanguages) {
        if (Service().hasDictionary(language))
            languages.append(language);
    }
    return languages;
}

bool LBSystemSpellChecker::findMisspelling(const QString &text, qsizetype from, const QString &language,
                                           qsizetype *start, qsizetype *length)
{
    return Service().findMisspelling(text, from, language, start, length);
}

QStringList LBSystemSpellChecker::guesses(const QString &word, const QString &language)
{
    return Service().guesses(word, language);
}

bool LBSystemSpellChecker::hasLearnedWord(const QString &word)
{
    return Service().hasLearnedWord(word, preferredLanguages());
}

void LBSystemSpellChecker::learnWord(const QString &word)
{
    Service().learnWord(word, preferredLanguages());
}

void LBSystemSpellChecker::unlearnWord(const QString &word)
{
    Service().unlearnWord(word, preferredLanguages());
}

LBSpellChecker *SystemSpellChecker()
{
    // A function's static is built once, even when threads arrive together; callers share it and
    // must not delete it.
    static LBSystemSpellChecker checker;
    return &checker;
}
