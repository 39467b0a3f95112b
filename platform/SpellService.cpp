/*
 * Wraps one Enchant broker and a cache of its dictionaries behind a mutex. Public calls that touch
 * Enchant take the lock, get the language's dictionary through State::dictionary, and pass it the
 * word as UTF-8. A language without a dictionary gives an empty or false result, not an error.
 * Learning and unlearning work language by language on the same cached dictionaries that the
 * spelling check uses.
 */
#include "SpellService.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <enchant.h>

#include <mutex>

namespace platform {

struct SpellService::State
{
    std::mutex lock;
    EnchantBroker *broker = nullptr;
    // Requested once per language; null where no dictionary answers.
    QHash<QString, EnchantDict *> dictionaries;

    // The caller must hold the lock, since this may change the table. A null result is cached too,
    // so a language that had no dictionary at its first request stays without one for the life of
    // the service.
    EnchantDict *dictionary(const QString &language)
    {
        const auto found = dictionaries.constFind(language);
        if (found != dictionaries.cend())
            return found.value();
        EnchantDict *dict = nullptr;
        const QByteArray tag = language.toUtf8();
        if (broker && !language.isEmpty() && enchant_broker_dict_exists(broker, tag.constData()))
            dict = enchant_broker_request_dict(broker, tag.constData());
        dictionaries.insert(language, dict);
        return dict;
    }
};

SpellService::SpellService() : m_state(std::make_unique<State>())
{
    m_state->broker = enchant_broker_init();
}

SpellService::~SpellService()
{
    if (!m_state->broker)
        return;
    // Dictionaries belong to the broker that gave them, so they are released before it; null
    // entries stand for languages without one.
    for (EnchantDict *dict : std::as_const(m_state->dictionaries)) {
        if (dict)
            enchant_broker_free_dict(m_state->broker, dict);
    }
    enchant_broker_free(m_state->broker);
}

SpellService &SpellService::system()
{
    static SpellService service;
    return service;
}

bool SpellService::hasDictionary(const QString &language)
{
    const std::lock_guard guard(m_state->lock);
    return m_state->dictionary(language) != nullptr;
}

// Takes no lock itself: hasDictionary locks on each call, and the mutex is not recursive, so
// holding it here would deadlock.
QStringList SpellService::preferredLanguages()
{
    QStringList languages;
    // "en-US" names Enchant's "en_US", and so does "en-Latn-US" (Enchant's
    // tags have no script); a bare "en" counts only when no dictionary of that
    // language came before it, so that no language checks a word twice.
    for (const QString &locale : QLocale::system().uiLanguages()) {
        QStringList parts = locale.split(QLatin1Char('-'));
        if (parts.size() == 3 && parts.at(1).size() == 4)
            parts.removeAt(1);
        const QString name = parts.join(QLatin1Char('_'));
        const QString base = parts.front();
        // With "de-DE", "de" and "de-AT" in that order, de_DE is taken first, "de" is then covered
        // by it, and de_AT is still taken if it has a dictionary.
        const bool covered = std::any_of(languages.cbegin(), languages.cend(), [&](const QString &language) {
            return language == name || (name == base && language.section(QLatin1Char('_'), 0, 0) == base);
        });
        if (!covered && hasDictionary(name))
            languages.append(name);
    }
    return languages;
}

namespace {

bool HasLetter(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

bool SpellService::findMisspelling(const QString &text, qsizetype from, const QString &language, qsizetype *start,
                                   qsizetype *length)
{
    const std::lock_guard guard(m_state->lock);
    EnchantDict *dict = m_state->dictionary(language);
    if (!dict || from >= text.size())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    // A start inside a word moves on to the next boundary, so the rest of that word is not checked
    // as a word of its own. In "helo wrld" from 2, the search goes to 4, passes the space, and
    // checks "wrld" with start 5 and length 4.
    finder.setPosition(std::max<qsizetype>(from, 0));
    if (!finder.isAtBoundary())
        finder.toNextBoundary();
    for (qsizetype first = finder.position(); first >= 0 && first < text.size(); first = finder.position()) {
        const bool wordStarts = finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem;
        // This also moves the finder, which is how the loop advances; every path that continues
        // relies on it.
        const qsizetype limit = finder.toNextBoundary();
        if (!wordStarts || limit <= first)
            continue;
        const QStringView word = QStringView(text).mid(first, limit - first);
        if (!HasLetter(word))
            continue;
        const QByteArray utf8 = word.toUtf8();
        // Enchant returns 0 for a known word, a positive number for an unknown one and a negative
        // number on error, so an error does not mark the word. The outputs are set only here, and
        // count QString's UTF-16 units, not UTF-8 bytes.
        if (enchant_dict_check(dict, utf8.constData(), utf8.size()) > 0) {
            *start = first;
            *length = limit - first;
            return true;
        }
    }
    return false;
}

QStringList SpellService::guesses(const QString &word, const QString &language)
{
    const std::lock_guard guard(m_state->lock);
    EnchantDict *dict = m_state->dictionary(language);
    QStringList found;
    if (!dict || word.isEmpty())
        return found;
    const QByteArray utf8 = word.toUtf8();
    size_t count = 0;
    char **suggestions = enchant_dict_suggest(dict, utf8.constData(), utf8.size(), &count);
    if (!suggestions)
        return found;
    for (size_t i = 0; i < count; ++i)
        found.append(QString::fromUtf8(suggestions[i]));
    // Enchant owns the list's memory, so it goes back through Enchant once the strings are copied.
    enchant_dict_free_string_list(dict, suggestions);
    return found;
}

bool SpellService::hasLearnedWord(const QString &word, const QStringList &languages)
{
    const std::lock_guard guard(m_state->lock);
    const QByteArray utf8 = word.toUtf8();
    return std::any_of(languages.cbegin(), languages.cend(), [&](const QString &language) {
        EnchantDict *dict = m_state->dictionary(language);
        return dict && enchant_dict_is_added(dict, utf8.constData(), utf8.size());
    });
}

void SpellService::learnWord(const QString &word, const QStringList &languages)
{
    const std::lock_guard guard(m_state->lock);
    const QByteArray utf8 = word.toUtf8();
    // Only where the dictionary lacks the word: unlearning removes through
    // the exclude list, which would take a word its dictionary knows.
    for (const QString &language : languages) {
        EnchantDict *dict = m_state->dictionary(language);
        // A word already learnt passes the check, so it is not added twice.
        if (dict && !word.isEmpty() && enchant_dict_check(dict, utf8.constData(), utf8.size()) > 0)
            enchant_dict_add(dict, utf8.constData(), utf8.size());
    }
}

void SpellService::unlearnWord(const QString &word, const QStringList &languages)
{
    const std::lock_guard guard(m_state->lock);
    const QByteArray utf8 = word.toUtf8();
    for (const QString &language : languages) {
        EnchantDict *dict = m_state->dictionary(language);
        // Languages that never learnt the word are left alone, because removing it there would
        // exclude a word their dictionary may know.
        if (dict && enchant_dict_is_added(dict, utf8.constData(), utf8.size()))
            enchant_dict_remove(dict, utf8.constData(), utf8.size());
    }
}

} // namespace platform
