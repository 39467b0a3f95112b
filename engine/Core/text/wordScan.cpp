/*
 * Finds where words and sentences begin and end by walking unit by unit from a position inside a
 * range. The word scanners read through a callback and keep their state in locals; the forward one
 * hands over to the shared template. The sentence scan reads through ShownText, whose stepping
 * methods pass over hidden stretches and answer from a cached run where they can. That cache is
 * not refreshed after an edit, and const methods write it, so a ShownText belongs to one thread
 * and an unchanged document.
 */
#include "text/wordScan.h"

#include "bwCharacters.h"
#include "document/textFetch.h"
#include "knots/knotVisibility.h"
#include "text/wordScanRules.h"

#include <QString>

#include <algorithm>

namespace {

// A callback as a scan's reader.
struct CallbackReader
{
    FetchCharacter fetch;
    const void *context;

    char16_t operator()(int32_t index, bool *stop) const { return fetch(index, context, stop); }
};

} // namespace

char16_t FetchCharacterFromString(int32_t index, const void *string, bool *stop)
{
    const QString &text = *static_cast<const QString *>(string);
    *stop = index < 0 || index >= text.size();
    return *stop ? char16_t(0) : text.at(index).unicode();
}

int32_t StartOfWord(int32_t cp, int32_t lowerBound, int32_t limit, FetchCharacter fetch,
                    const void *context)
{
    if (cp < 0)
        return cp + 1;
    // The scan holds its reader by reference, so the reader must be a named local that outlives
    // it.
    const CallbackReader reader{fetch, context};
    const WordScanRules::Scan<CallbackReader> scan{reader, lowerBound, limit};
    bool passedWord = false;
    bool passedSpaces = false;
    using WordScanRules::Run;
    Run run = Run::Neither;
    CharType runClass = kCharOther;
    for (int32_t at = cp; at >= lowerBound; --at) {
        bool stop = false;
        const char16_t unit = fetch(at, context, &stop);
        if (stop || CharIsLineBreak(unit))
            return at == cp ? cp : at + 1;

        // Joiners count as word characters: from the 4 of "3.14" the walk passes the "." at index
        // 1, with digits on both sides, and answers 0.
        bool word = scan.isWordCharacter(at, unit);
        if (!word && WordScanRules::IsApostrophe(unit) && at > lowerBound
            && WordScanRules::IsLetter(scan.neighbour(at - 1))) {
            // Inside a word; as the first character examined, only when a
            // letter follows in the range.
            word = passedWord
                   || (at == cp && at < limit - 1 && WordScanRules::IsLetter(scan.neighbour(cp + 1)));
        }
        if (word) {
            if (run != Run::Neither)
                return at + 1;
            passedWord = true;
        } else if (WordScanRules::IsSpace(unit)) {
            // From the spaces after a word, that word's start is found.
            if (passedWord || run != Run::Neither)
                return at + 1;
            // Only the punctuation branch asks for this flag. From the last space of "ab  " the
            // walk goes on to 0, but from the last space of ",  " it stops at 1, as spaces after
            // punctuation are a stretch of their own.
            passedSpaces = true;
        } else if (unit == u'\t') {
            if (at != cp && run != Run::Tabs)
                return at + 1;
            run = Run::Tabs;
        } else {
            const CharType type = TypeOfChar(unit);
            if (run == Run::Other && type == runClass)
                continue;
            if (run != Run::Neither || passedWord || passedSpaces)
                return at + 1;
            run = Run::Other;
            runClass = type;
        }
    }
    return lowerBound;
}

int32_t EndOfWord(int32_t cp, int32_t lowerBound, int32_t limit, FetchCharacter fetch,
                  bool includeTrailingSpaces, const void *context)
{
    // With cp below limit the answer is always past cp, even when the first read stops, so a
    // caller stepping from word to word advances. At or past limit, cp comes back unchanged.
    return WordScanRules::EndOfWordWith(cp, lowerBound, limit, CallbackReader{fetch, context}, includeTrailingSpaces);
}

char16_t ShownText::unit(int32_t cp) const
{
    const char16_t unit = inRun(cp) ? runUnits[cp - runFirst] : CharacterAtCp(document, cp);
    return unit <= kKinkParaEnd ? u'a' : unit;
}

void ShownText::readRunFrom(int32_t cp) const
{
    int32_t nextKink = document->knots->cpAfterCp(cp, nullptr);
    if (nextKink < 0)
        nextKink = document->documentLength;
    // Ending at the next kink keeps the run inside one stretch that is shown as a whole; the
    // capacity keeps the copy below inside runUnits.
    const int32_t limit = std::min({nextKink, document->documentLength, cp + kRunCapacity});
    runFirst = cp;
    runLimit = cp;
    VisitTextStretches(document, cp, limit, [this](const char16_t *units, int32_t count) {
        // The text may arrive in several pieces; runLimit grows with each, so its distance from
        // runFirst is the next free slot.
        std::copy_n(units, count, runUnits + (runLimit - runFirst));
        runLimit += count;
        return true;
    });
}

int32_t ShownText::shownFrom(int32_t cp) const
{
    if (inRun(cp))
        return cp;
    DocRange hidden;
    // Taking at least one step ends the loop even if a hidden stretch does not reach past cp. Text
    // hidden to the end gives documentLength or more, which callers must check.
    while (cp >= 0 && cp < document->documentLength && HiddenStretchAt(document, cp, options, &hidden))
        cp = std::max(cp + 1, hidden.limitCp);
    if (cp >= 0 && cp < document->documentLength)
        readRunFrom(cp);
    return cp;
}

int32_t ShownText::shownUntil(int32_t cp) const
{
    if (inRun(cp))
        return cp;
    DocRange hidden;
    // The answer can fall below 0, or below a caller's lower bound, when everything before cp is
    // hidden.
    while (cp >= 0 && cp < document->documentLength && HiddenStretchAt(document, cp, options, &hidden))
        cp = std::min(cp - 1, hidden.firstCp - 1);
    return cp;
}

namespace {

bool IsTerminator(char16_t unit)
{
    return unit == u'.' || unit == u'!' || unit == u'?';
}

bool IsClosingMark(char16_t unit)
{
    return unit == u'"' || unit == u'\'' || unit == u')' || unit == 0x2019 || unit == 0x201D;
}

// Units that end a sentence by themselves.
bool IsHardEnd(char16_t unit)
{
    return unit == u'\t' || (unit >= 0x000A && unit <= 0x000D) || unit == 0x2028;
}

} // namespace

int32_t StartOfSentence(int32_t cp, int32_t lowerBound, int32_t limit, const ShownText &text)
{
    int32_t passStart = cp;
    int32_t at = text.shownUntil(std::min(cp, limit - 1));
    for (;;) {
        // The nearest sentence end at or before the position.
        bool hardEnd = false;
        for (; at >= lowerBound; at = text.previous(at)) {
            const char16_t unit = text.unit(at);
            if (IsHardEnd(unit)) {
                hardEnd = true;
                break;
            }
            const int32_t after = text.next(at);
            // A terminator that is the last shown unit of the range ends nothing here, since no
            // unit follows to confirm it.
            if (IsTerminator(unit) && after < limit) {
                const char16_t next = text.unit(after);
                if (TypeOfChar(next) == kCharSpace || IsClosingMark(next))
                    break;
            }
        }
        if (at < lowerBound)
            return text.shownFrom(lowerBound);

        // The sentence after it starts past its closing marks and spaces.
        int32_t candidate = text.next(at);
        while (!hardEnd && candidate < limit && IsClosingMark(text.unit(candidate)))
            candidate = text.next(candidate);
        while (candidate < limit) {
            const char16_t unit = text.unit(candidate);
            if (TypeOfChar(unit) != kCharSpace || CharIsLineBreak(unit))
                break;
            candidate = text.next(candidate);
        }
        // In "Hi. Yo" the end at 2 gives candidate 4. For cp 5 that is the answer; for cp 3, the
        // space, it lies too far on, so the search resumes at 1 and answers 0.
        if (candidate <= passStart)
            return candidate;
        // The cp lay in the end's own marks or spaces: the sentence before.
        passStart = at = text.previous(at);
    }
}
