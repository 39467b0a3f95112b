#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class NBNote;

// The reading order of a page's zidir: row by row from the top, left to right
// within a row. Two zidir share a row when their vertical extents overlap.

// -1 when the first comes before the second, 1 when after, 0 when neither (a
// missing note counts as an empty frame at 0, 0). Where the rows differ the
// higher comes first (equal tops: the left one); otherwise the left one. A
// note whose top lies exactly on the other's bottom edge is in another row
// only when it is the first argument, so the answers are not an order: two
// zidir may each come before the other, and a chain of overlapping rows need
// not be transitive.
int32_t CompareNotePositions(const NBNote *first, const NBNote *second);

// Sorts the zidir by CompareNotePositions, keeping the order of those it
// finds equal. Whatever the answers, every note stays in the list exactly
// once: the merge never trusts them to be consistent.
void SortNotesByPosition(std::vector<std::shared_ptr<NBNote>> &notes);
