#pragma once

#include <cstdint>

// State shared by the edit procedures; edits run on the main thread, or in a
// background operation on a document it owns.

// Where the insertion point belongs after the last ReplaceRangeCore; -1 unknown.
extern int32_t g_postReplaceCp;
// Set for one deletion by its caller: ReplaceRangeCore then crosses no knot rules
// of a deletion; cleared at the end of every ReplaceRangeCore.
extern bool g_ephemeralClearFlag;
// Set while the knot code inserts or deletes kinks: edits leave list levels alone.
extern bool g_editingKnot;
// Set only inside a raw ReplaceRangeCore: allows replacing text in the first piece.
extern bool g_forceEdit;
// The redraw reason of the current edit: 0 nothing special, 1 knots or
// bookmarks deleted, 2 text changed.
extern uint32_t g_redrawReason;
// One bit per kind of table that lost entries in the current edit.
extern uint32_t g_deleteMask;

inline constexpr uint32_t kDeletedBookmarks = 1u << 0;
inline constexpr uint32_t kDeletedLists = 1u << 3;
inline constexpr uint32_t kDeletedTables = 1u << 5;
inline constexpr uint32_t kDeletedMarks = 1u << 6;

// The units of a new chunk of text (at least the inserted text); small sizes
// make every edit split and merge pieces, which tests use.
extern uint32_t g_textChunkUnits;
