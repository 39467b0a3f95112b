#pragma once

#include "BWArrayCP.h"
#include "document/LumaretDoc.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

inline constexpr int32_t kMaxSpellText = 65536;

// The text the spelling checker reads, gathered from the visible text of a
// range: each checked paragraph without its mark and without soft hyphens,
// followed by "\n", never more than kMaxSpellText units.
struct SpellTextState
{
    QString text;
    // Keyed by text offset: the cp (i32) of the run of text that starts there.
    std::unique_ptr<BWArrayCP> map = BWArrayCP::create(sizeof(int32_t), 64, kMaxSpellText + 1, 0);
    int32_t lastCp = kNoCp;  // the cp the gathering has reached
    std::atomic<bool> cancel{false};  // set from another thread to stop the walk
    bool started = false;
};

// The FetchVisibleText callback that gathers the spelling text; a knot is
// passed over. Answers false once the cancel flag is set.
bool _StoreSpellText(const DocRange &stretch, Pane *pane, const KnotInfo *knot, void *context);
