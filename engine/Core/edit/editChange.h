#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// What an edit did to its document, handed to the panes. The model and edit
// code describe their changes in this record and leave the panes' lines,
// selections and redraws to the follower (FollowEdit), so that every pane of
// the document follows an edit in one place.
struct EditChange
{
    LumaretDoc *document = nullptr;
    // Lines that meet relayFirstCp..relayLimitCp are laid out again; kNoCp: none.
    // In the positions before the text moved.
    int32_t relayFirstCp = kNoCp;
    int32_t relayLimitCp = kNoCp;
    // The text in firstCp..limitCp was replaced and what followed moved by
    // delta; kNoCp: no text moved.
    int32_t firstCp = kNoCp;
    int32_t limitCp = kNoCp;
    int32_t delta = 0;
    // The edit is over: the panes re-lay their flagged lines and redraw.
    bool layOut = false;
};

// A change that only lays out again the lines that meet the range; with
// paraStart, from the start of the range's paragraph.
EditChange RelayChange(const DocRange &range, bool paraStart);

// Widens the change's lines to be laid out again to those of RelayChange(range, false).
void AddRelayRange(EditChange *change, const DocRange &range);

// A change that has the panes of a document re-lay what edits flagged.
EditChange LayOutChange(LumaretDoc *document);

// Every pane of the change's document follows it: its flagged lines, the
// lines and selection moved by the text, the redraw at the end of an edit.
// The panes' code (panes/follow.cpp) owns it; the edit code only calls it.
void FollowEdit(const EditChange &change);
