#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// The most recently typed units, kept process-wide (g_typingHistory) so that a
// word the user's text replacements know is replaced once a space follows it.
// Main thread only.

inline constexpr uint32_t kTypingRingUnits = 32;

// The typed units: a ring from start to limit.
struct TypingHistory
{
    char16_t ring[kTypingRingUnits];
    uint32_t start;
    uint32_t limit;
    const LumaretDoc *document;
    bool precedingSpace;  // the last unit dropped from the ring opens a word
    bool startCanExpand;  // units were dropped from the ring
};

// Forgets the typed units: after deletions and when another document becomes active.
void RestartTypingHistory();

// Called after typed text was inserted at first in the pane: keeps its units
// and, with text substitution on, replaces the word before a typed space (one
// undo step "Insert"), leaving the insertion point after the units typed after the space.
void ExpandTypedText(LumaretDoc *document, Pane *pane, int32_t first, const char16_t *text, int32_t length);
