#pragma once

#include "BWArrayCP.h"
#include "document/LumaretDoc.h"
#include "document/tableOf.h"

#include <QString>

#include <atomic>
#include <cstdint>

inline constexpr int32_t kMaxSpellText = 65536;

// Keyed by text offset: the cp of the run of text that starts there.
using SpellTextMap = OwnedTableOf<int32_t, BWArrayCP>;

// The text the spelling checker reads, gathered from the visible text of a
// range: each checked paragraph without its mark and without soft hyphens,
// followed by "\n", never more than kMaxSpellText units. Once the text is
// full the gathering stops, lastCp where it stopped, even inside a paragraph:
// the rest is gathered by the next walk from there.
struct SpellTextState
{
    QString text;
    SpellTextMap map = SpellTextMap::create(64, kMaxSpellText + 1, 0);
    int32_t lastCp = kNoCp;  // the cp the gathering has reached
    const std::atomic<bool> *cancel = nullptr;  // set from another thread to stop the walk
    bool started = false;
};

// The cp of the text at the offset (below the text's length).
int32_t SpellTextCp(const SpellTextState &state, qsizetype offset);

// The FetchVisibleText callback that gathers the spelling text; a knot is
// passed over. Answers false once the cancel flag is set or the text is full.
bool _StoreSpellText(const DocRange &stretch, Pane *pane, const KnotInfo *knot, void *context);
