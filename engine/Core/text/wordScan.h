#pragma once

#include "document/LumaretDoc.h"
#include "panes/paneRecords.h"

#include <cstdint>

// Word and sentence extents. The word scanners read characters through a
// callback, so that the same rules serve documents and plain strings. They
// keep no state and may run on any thread.

// Answers the UTF-16 unit at an index and sets stop (else clears it) when there
// is no character there, which ends a scan.
using FetchCharacter = char16_t (*)(int32_t index, const void *context, bool *stop);

// The callback for a QString context; indexes outside the string stop.
char16_t FetchCharacterFromString(int32_t index, const void *string, bool *stop);

// Words are letters, digits and the underscore; "." and "," between digits, a
// soft hyphen between letters or digits and an apostrophe inside a word join
// it. A run of tabs, or of punctuation of one class, is a word of its own.
// Spaces after a word belong to it as trailing spaces. Line breaks end every
// word. lowerBound and limit bound the scan: joiners count only strictly
// inside them.

// The first position of the word or run around the cp; from the spaces after
// a word, that word's start.
int32_t StartOfWord(int32_t cp, int32_t lowerBound, int32_t limit, FetchCharacter fetch,
                    const void *context);

// The position after the word or run that starts at the cp, with the spaces
// that follow it when includeTrailingSpaces is set.
int32_t EndOfWord(int32_t cp, int32_t lowerBound, int32_t limit, FetchCharacter fetch,
                  bool includeTrailingSpaces, const void *context);

// A document's text as the sentence scanners read it through a pane: kink
// characters read as letters, and what the pane hides is stepped over, so
// that no sentence bound falls inside hidden text.
struct ShownText
{
    LumaretDoc *document;
    const DisplayOptions &options;

    char16_t unit(int32_t cp) const;
    // The first shown cp at or after cp; the last shown cp at or before cp.
    int32_t shownFrom(int32_t cp) const;
    int32_t shownUntil(int32_t cp) const;
    int32_t next(int32_t cp) const { return shownFrom(cp + 1); }
    int32_t previous(int32_t cp) const { return shownUntil(cp - 1); }

    // A stretch between kinks is shown or hidden as a whole: the last shown
    // one met, read out once, answers its cps without asking the knots or the
    // pieces again (most text is one such stretch).
    static constexpr int32_t kRunCapacity = 256;
    mutable int32_t runFirst = 0;
    mutable int32_t runLimit = 0;
    mutable char16_t runUnits[kRunCapacity] = {};

    bool inRun(int32_t cp) const { return cp >= runFirst && cp < runLimit; }
    void readRunFrom(int32_t cp) const;
};

// The first cp of the sentence that holds the cp, within [lowerBound, limit).
// A sentence ends after ".", "!" or "?" followed by white space or a closing
// quotation mark or parenthesis, and at tabs and line ends; the closing marks
// and the spaces after the end belong to the sentence before. Kink characters
// count as letters.
int32_t StartOfSentence(int32_t cp, int32_t lowerBound, int32_t limit, const ShownText &text);
