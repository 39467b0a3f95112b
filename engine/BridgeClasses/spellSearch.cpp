#include "spellSearch.h"

#include "LBSpellChecker.h"

#include "bwLog.h"
#include "text/spellText.h"
#include "text/visibleText.h"
#include "text/wordScan.h"

#include <algorithm>

namespace {

bool Cancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load();
}

// The next word at or after from that the language rejects and that is not ignored.
bool NextRejected(const LBSpellingRules &rules, const QString &text, qsizetype from, const QString &language,
                  qsizetype *start, qsizetype *length)
{
    while (rules.checker->findMisspelling(text, from, language, start, length)) {
        if (!rules.ignored.contains(text.mid(*start, *length)))
            return true;
        from = *start + *length;
    }
    return false;
}

// The first word that every language rejects. Each language is asked from the
// latest candidate on: a report further on becomes the candidate, a report at
// it is one more vote; any language that finds nothing ends the search.
bool CommonMisspelling(const LBSpellingRules &rules, const QString &text, const std::atomic<bool> *cancel,
                       qsizetype *start, qsizetype *length)
{
    const qsizetype languageCount = rules.languages.size();
    qsizetype candidate = 0;
    qsizetype candidateLength = 0;
    qsizetype votes = 0;
    for (qsizetype i = 0;; i = (i + 1) % languageCount) {
        if (Cancelled(cancel))
            return false;
        qsizetype found = 0;
        qsizetype foundLength = 0;
        if (!NextRejected(rules, text, candidate, rules.languages.at(i), &found, &foundLength))
            return false;
        if (votes == 0 || found > candidate) {
            candidate = found;
            candidateLength = foundLength;
            votes = 1;
        } else {
            ++votes;
        }
        if (votes == languageCount) {
            *start = candidate;
            *length = candidateLength;
            return true;
        }
    }
}

} // namespace

QStringList GuessesForWord(const LBSpellingRules &rules, const QString &word)
{
    QStringList guesses;
    if (!rules.checker)
        return guesses;
    for (const QString &language : rules.languages)
        guesses += rules.checker->guesses(word, language);
    return guesses;
}

QString FindMisspelling(const LBSpellingRules &rules, DocRange *range, Pane *pane, const std::atomic<bool> *cancel)
{
    if (!rules.checker || rules.languages.isEmpty())
        return {};
    int32_t first = range->firstCp;
    while (first < range->limitCp && !Cancelled(cancel)) {
        SpellTextState state;
        state.cancel = cancel;
        FetchVisibleText({range->lumaretDoc, first, range->limitCp}, pane, _StoreSpellText, &state);
        QString &text = state.text;
        int32_t passLimit = range->limitCp;
        if (state.lastCp != kNoCp && state.lastCp > first && state.lastCp < passLimit) {
            passLimit = state.lastCp;
            // A full text may end inside a word: that word waits for the next pass.
            if (text.size() >= kMaxSpellText) {
                const int32_t cut = StartOfWord(int32_t(text.size()) - 1, 0, int32_t(text.size()),
                                                FetchCharacterFromString, &text);
                if (cut > 0) {
                    passLimit = SpellTextCp(state, cut);
                    text.truncate(cut);
                }
            }
        }
        qsizetype start = 0;
        qsizetype length = 0;
        if (!text.isEmpty() && CommonMisspelling(rules, text, cancel, &start, &length)) {
            BW_ASSERT(start >= 0 && length > 0 && start + length <= text.size(), "bad string",
                      start = std::clamp<qsizetype>(start, 0, text.size() - 1),
                      length = std::clamp<qsizetype>(length, 1, text.size() - start));
            const int32_t wordFirst = SpellTextCp(state, start);
            const int32_t wordLast = SpellTextCp(state, start + length - 1);
            BW_ASSERT(wordFirst >= first && wordLast >= wordFirst && wordLast < range->limitCp, "bad string map");
            range->firstCp = wordFirst;
            range->limitCp = wordLast + 1;
            return text.mid(start, length);
        }
        first = std::max(passLimit, first + 1);
    }
    return {};
}
