#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// The desktop's spell checking through Enchant: the dictionaries and
// providers the user has installed, and the user's personal word list, which
// Enchant keeps per language in its configuration folder (ENCHANT_CONFIG_DIR,
// else ~/.config/enchant). Languages are dictionary tags such as "en_US".
// Every call may come from any thread: Enchant's objects are not safe to share
// between threads, so one lock guards them all.
class SpellService
{
public:
    ~SpellService();
    SpellService(const SpellService &) = delete;
    SpellService &operator=(const SpellService &) = delete;

    // The one service; Enchant reads its configuration when the service is
    // made, on first use.
    static SpellService &system();

    // The languages of the user's locale that have a dictionary, in the
    // locale's order of preference.
    QStringList preferredLanguages();
    bool hasDictionary(const QString &language);

    // The first word of the text at or after from that the language's
    // dictionary rejects: its start and length. False when there is none, or
    // no dictionary for the language. Words are found by Unicode's word
    // boundaries; words without a letter (numbers) are not checked.
    bool findMisspelling(const QString &text, qsizetype from, const QString &language, qsizetype *start,
                         qsizetype *length);
    // The dictionary's guesses for the word, best first.
    QStringList guesses(const QString &word, const QString &language);

    // The personal word list, which every language shares here: a word is
    // learnt in the languages given, and counts as learnt when any of them
    // has it.
    bool hasLearnedWord(const QString &word, const QStringList &languages);
    void learnWord(const QString &word, const QStringList &languages);
    void unlearnWord(const QString &word, const QStringList &languages);

private:
    SpellService();
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
