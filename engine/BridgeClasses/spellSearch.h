#pragma once

#include "document/LumaretDoc.h"

#include <QString>
#include <QStringList>

#include <atomic>

class LBSpellChecker;

// What a spelling search checks with: the checker, the languages (a word is
// misspelt only when every one of them rejects it) and the words it passes
// over as ignored. A copy travels with a background check.
struct LBSpellingRules
{
    LBSpellChecker *checker = nullptr;
    QStringList languages;
    QStringList ignored;
};

// The first misspelt word of the range's visible text, read a stretch of at
// most kMaxSpellText units at a time, so that long paragraphs and notes are
// read to their end; paragraphs marked noSpellCheck are passed over. The range
// is narrowed to the word's cps. Empty when there is none, when there is no
// language, or once the cancel flag (may be null) is set.
QString FindMisspelling(const LBSpellingRules &rules, DocRange *range, Pane *pane, const std::atomic<bool> *cancel);

// The guesses of every language in turn, in the order of the languages.
QStringList GuessesForWord(const LBSpellingRules &rules, const QString &word);
