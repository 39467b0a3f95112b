#pragma once

#include "bwCharacters.h"

#include <cstdint>

// The word rules of wordScan.h over any reader, so that a caller holding the
// text in memory scans it without a call per unit: read(index, &stop) answers
// the unit at the index and sets stop (else clears it) where there is no
// character, as a FetchCharacter callback does.

namespace WordScanRules {

// The underscore counts as a lower-case letter.
inline bool IsLetter(char16_t unit)
{
    return unit == u'_' || CharIsLetter(unit);
}

inline bool IsLetterOrDigit(char16_t unit)
{
    return unit == u'_' || CharIsLetterOrNumber(unit);
}

inline bool IsDigit(char16_t unit)
{
    return TypeOfChar(unit) == kCharDigit;
}

inline bool IsApostrophe(char16_t unit)
{
    return unit == u'\'' || unit == 0x2019;
}

// White space that is neither a tab nor a line break.
inline bool IsSpace(char16_t unit)
{
    return unit != u'\t' && TypeOfChar(unit) == kCharSpace && !CharIsLineBreak(unit);
}

// The run of tabs or of punctuation of one class a scan is in, if any.
enum class Run { Neither, Tabs, Other };

// A scan's reader and range.
template <typename Read>
struct Scan
{
    const Read &read;
    int32_t lowerBound;
    int32_t limit;

    // A neighbour's unit, whatever the stop flag says: a kink reads as the
    // letter its reader answers, a position without a character as 0.
    char16_t neighbour(int32_t index) const
    {
        bool stop = false;
        return read(index, &stop);
    }

    // "." and "," between digits and a soft hyphen between letters or digits,
    // strictly inside the range.
    bool joins(int32_t index, char16_t unit) const
    {
        if (index <= lowerBound || index >= limit - 1)
            return false;
        if (unit == u'.' || unit == u',')
            return IsDigit(neighbour(index - 1)) && IsDigit(neighbour(index + 1));
        if (unit == 0x00AD)
            return IsLetterOrDigit(neighbour(index - 1)) && IsLetterOrDigit(neighbour(index + 1));
        return false;
    }

    bool isWordCharacter(int32_t index, char16_t unit) const
    {
        return IsLetterOrDigit(unit) || joins(index, unit);
    }
};

// EndOfWord of wordScan.h, over the reader.
template <typename Read>
int32_t EndOfWordWith(int32_t cp, int32_t lowerBound, int32_t limit, const Read &read, bool includeTrailingSpaces)
{
    if (cp >= limit)
        return cp;
    const Scan<Read> scan{read, lowerBound, limit};
    bool passedWord = false;
    bool trailingSpaces = false;
    Run run = Run::Neither;
    CharType runClass = kCharOther;
    for (int32_t at = cp; at < limit; ++at) {
        bool stop = false;
        const char16_t unit = read(at, &stop);
        if (stop || CharIsLineBreak(unit))
            return at == cp ? cp + 1 : at;

        bool word = scan.isWordCharacter(at, unit);
        if (!word && IsApostrophe(unit) && at + 1 < limit && IsLetter(scan.neighbour(at + 1))) {
            word = passedWord || (at == cp && (cp <= lowerBound || IsLetter(scan.neighbour(cp - 1))));
        }
        if (word) {
            if (trailingSpaces || run != Run::Neither)
                return at;
            passedWord = true;
        } else if (IsSpace(unit)) {
            if ((!includeTrailingSpaces && passedWord) || run == Run::Tabs)
                return at;
            trailingSpaces = true;
        } else if (unit == u'\t') {
            if (at != cp && run != Run::Tabs)
                return at;
            run = Run::Tabs;
        } else {
            const CharType type = TypeOfChar(unit);
            if (run == Run::Other && type == runClass && !trailingSpaces)
                continue;
            if (at != cp)
                return at;
            run = Run::Other;
            runClass = type;
        }
    }
    return limit;
}

} // namespace WordScanRules
