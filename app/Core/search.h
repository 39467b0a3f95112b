#pragma once

#include <QString>

#include <cstdint>

class NBNote;

// Whether one note matches the criteria of a search: the comparisons that a
// search across notebooks runs on every note it visits, and that a note view
// without text of its own runs to find a string in its note as a whole.
//
// Audio zidir match by their title, file zidir by their file's name, link
// zidir by their title or, failing that, their address (never an internal
// "hfquilo:" address); web zidir never match; drawing, image and video zidir
// match only a search without string (a tag search). Text, title and PDF
// zidir are matched in their text, by their own views' find; here they
// answer no match.

// What a search looks for, and the work its comparisons have done.
struct NBSearchState {
    QString string;
    // The string with its straight quotes made typographic (SecondSearchString);
    // empty when that changes nothing.
    QString secondString;
    bool wholeWords = false;
    bool ignoreCase = false;
    // Work units spent: 100 per PDF note, 2 per started 1024 characters of
    // other text matched.
    uint64_t throttle = 0;
};

// No position: the text is shown whole and no range is recorded.
inline constexpr uint32_t kNoFoundPosition = 0xFFFFFFFF;

// What a comparison found in one note.
struct NBFoundNote {
    QString noteGuid;
    // The text the match was made in, or to be shown; null for none.
    QString text;
    // Where the match lies in the note, and where inside text it starts.
    uint32_t position = kNoFoundPosition;
    uint32_t keyStart = 0;
    uint32_t keyLength = 0;
};

// The search string with its straight quotes replaced by the user's
// typographic quotes, as if it followed a space; empty when nothing changes.
QString SecondSearchString(const QString &string);

// Whether the note matches the state's string; fills found.
bool _CompareNoteCore(NBSearchState &state, NBNote &note, NBFoundNote &found);

// Matches the state's string against found.text: without string everything
// matches at 0; with whole words an occurrence must start and end at word
// limits (an apostrophe joins a word); failing that, the second string
// anywhere. Counts its work in the state.
bool _CompareString(NBSearchState &state, NBFoundNote &found);

// The first occurrence of string in text at or after start; kNoFoundPosition
// when there is none, when start is not inside the text or the string is empty.
uint32_t _PositionOfString(const QString &text, const QString &string, uint32_t start, bool ignoreCase);
