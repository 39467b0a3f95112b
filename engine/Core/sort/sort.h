#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Sorting the paragraphs of a text, the items of a list or the rows of a table
// by a key taken from each, as one undoable replacement.

// Sort options, one byte each.
inline constexpr uint64_t kSortWholeDoc = 1ULL;             // the entire list, table or text
inline constexpr uint64_t kSortReverse = 1ULL << 8;         // descending
inline constexpr uint64_t kSortUseStopList = 1ULL << 16;    // stop words leave the keys
inline constexpr uint64_t kSortEmptyCellsSink = 1ULL << 24; // rows with an empty key cell go last
inline constexpr uint64_t kSortNumerically = 1ULL << 32;    // keys that read as numbers compare by value

// What a sort acts on.
enum SortKind : int32_t {
    kSortText = 0,
    kSortList = 1,
    kSortTable = 4,
};

// With a text selection whose first cp lies in a list (or else a table) that
// its limit does not pass: the list's (table's) range. Otherwise the text:
// the document's body; a null pane has no selection.
int32_t GetSortRange(LumaretDoc *document, Pane *pane, DocRange *rangeOut);

// Sorts what the pane's selection names, as one undo step; the sorted text is
// selected in the pane. Fewer than two items give the alert "Nothing to sort." and
// change nothing. False when nothing was sorted.
bool Sort(LumaretDoc *document, Pane *pane, uint64_t options);
