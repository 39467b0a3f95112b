#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What the spelling code asks of a spell checker: the spelling service
// implements it, and a document's spellChecker hands it out.
class LBSpellChecker
{
public:
    virtual ~LBSpellChecker() = default;

    // The first misspelt word of the text at or after from, in the language,
    // for the document with the tag: its start and length; length 0 when the
    // rest of the text is spelt right.
    virtual void badWordRange(const QString &text, qsizetype from, const QString &language, int64_t documentTag,
                              qsizetype *start, qsizetype *length) = 0;
    // The guesses for a misspelt word in the language.
    virtual QStringList guesses(const QString &word, const QString &language) = 0;
    // The user's own word list: whether it holds the word, adding and removing it.
    virtual bool hasLearnedWord(const QString &word) = 0;
    virtual void learnWord(const QString &word) = 0;
    virtual void unlearnWord(const QString &word) = 0;
};
