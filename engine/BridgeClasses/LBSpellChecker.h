#pragma once

#include <QString>
#include <QStringList>

// What the spelling code asks of a spell checker: the desktop's spelling
// service answers (SystemSpellChecker), and a document's spellChecker hands
// it out. Called from the main thread and from background checks at once.
class LBSpellChecker
{
public:
    virtual ~LBSpellChecker() = default;

    // The languages words are checked in, the user's first.
    virtual QStringList preferredLanguages() = 0;
    // The first misspelt word of the text at or after from in the language:
    // its start and length; false when the rest of the text is spelt right.
    virtual bool findMisspelling(const QString &text, qsizetype from, const QString &language, qsizetype *start,
                                 qsizetype *length) = 0;
    // The guesses for a misspelt word in the language.
    virtual QStringList guesses(const QString &word, const QString &language) = 0;
    // The user's own word list, shared by every document: whether it holds
    // the word, adding and removing it.
    virtual bool hasLearnedWord(const QString &word) = 0;
    virtual void learnWord(const QString &word) = 0;
    virtual void unlearnWord(const QString &word) = 0;
};

// The desktop's spelling service (Enchant). Words are checked in the fixed
// languages that have a dictionary, or, with none fixed, in the user's; the
// learnt words are those of these languages.
class LBSystemSpellChecker : public LBSpellChecker
{
public:
    explicit LBSystemSpellChecker(QStringList fixedLanguages = {}) : m_fixedLanguages(std::move(fixedLanguages)) {}

    QStringList preferredLanguages() override;
    bool findMisspelling(const QString &text, qsizetype from, const QString &language, qsizetype *start,
                         qsizetype *length) override;
    QStringList guesses(const QString &word, const QString &language) override;
    bool hasLearnedWord(const QString &word) override;
    void learnWord(const QString &word) override;
    void unlearnWord(const QString &word) override;

private:
    QStringList m_fixedLanguages;
};

// The one checker in the user's languages.
LBSpellChecker *SystemSpellChecker();
