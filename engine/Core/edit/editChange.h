#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>
#include <optional>

// Why an edit's panes redraw.
inline constexpr uint32_t kRedrawNone = 0;
inline constexpr uint32_t kRedrawKnotsDeleted = 1;
inline constexpr uint32_t kRedrawText = 2;

// One bit per kind of table that lost entries in an edit.
inline constexpr uint32_t kDeletedBookmarks = 1u << 0;
inline constexpr uint32_t kDeletedLists = 1u << 3;
inline constexpr uint32_t kDeletedTables = 1u << 5;
inline constexpr uint32_t kDeletedMarks = 1u << 6;

// What an edit did to its document, handed to the panes. The model and edit
// code describe their changes in this record and leave the panes' lines,
// selections and redraws to the follower (FollowEdit), so that every pane of
// the document follows an edit in one place.
struct EditChange
{
    LumaretDoc *document = nullptr;
    // The pane the edit was made for: its selection, scroll and insertion
    // properties follow the edit. Null only where the change acts on no pane's
    // selection: it flags, moves and lays out lines.
    Pane *pane = nullptr;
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
    // The pane's caret or highlight is hidden, before text under it changes.
    bool hideSelection = false;
    // The host hears that the pane may scroll, before its lines are flagged.
    bool noteScroll = false;
    // The pane's selection becomes selectFirstCp..selectLimitCp
    // (kNoCp: it stays); with selectScroll a shown insertion point is drawn at once.
    int32_t selectFirstCp = kNoCp;
    int32_t selectLimitCp = kNoCp;
    bool selectScroll = false;
    // Then the pane brings its selection into view and the host flashes it.
    bool showSelection = false;
    // An insertion point so selected takes these character properties, not
    // those of the text before it (typing gives the caret what it typed with).
    std::optional<CharProperties> selectInsertionProps;
    // An insertion point of the pane takes the character properties of the
    // text before it.
    bool insertionPropsFromText = false;

    // What the edit tells its caller. Where the insertion point belongs after
    // it; kNoCp: not known.
    int32_t postReplaceCp = kNoCp;
    uint32_t redrawReason = kRedrawNone;
    // kDeleted* bits of the tables that lost entries.
    uint32_t deletedTables = 0;
};

// A change that only lays out again the lines that meet the range; with
// paraStart, from the start of the range's paragraph.
EditChange RelayChange(const DocRange &range, bool paraStart);

// Widens the change's lines to be laid out again to those of RelayChange(range, false).
void AddRelayRange(EditChange *change, const DocRange &range);

// Adds what a later step of one edit tells its caller: its insertion point
// when it knows one, its redraw reason when it has one, the tables it emptied.
void AddEditReport(EditChange *into, const EditChange &step);

// A change that has the panes of a document re-lay what edits flagged.
EditChange LayOutChange(LumaretDoc *document);

// A change that hides the pane's selection.
EditChange HideSelectionChange(LumaretDoc *document, Pane *pane);

// A change that selects firstCp..limitCp in the pane.
EditChange SelectChange(LumaretDoc *document, Pane *pane, int32_t firstCp, int32_t limitCp, bool scroll);

// A change that gives an insertion point of the pane the properties of the text before it.
EditChange InsertionPropsChange(LumaretDoc *document, Pane *pane);

// Every pane of the change's document follows it: its flagged lines, the lines
// and selections moved by the text, the redraw at the end of an edit; the
// change's pane also hides its selection, hears of the scroll, takes the
// selection the edit leaves (and shows it) and its insertion properties.
// The panes' code (panes/follow.cpp) owns it; the edit code only calls it.
void FollowEdit(const EditChange &change);
