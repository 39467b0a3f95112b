#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Which kink characters and knot contents a pane shows, and where a caret may
// stand. Each takes the pane it answers for; its display options decide.

// Whether the stretch of the knot at the cp is shown; that stretch (shown or
// hidden) goes to stretch. A cp outside the knot asserts "cp not in knot".
bool ShouldShowKnot(const KnotInfo &knot, int32_t cp, const DisplayOptions &options,
                    DocRange *stretch);

// Whether the options hide the cp: the stretch of its innermost knot that they
// hide goes to stretch. False for a cp that no knot holds.
bool HiddenStretchAt(LumaretDoc *document, int32_t cp, const DisplayOptions &options, DocRange *stretch);

// The nearest cp from cp in the direction on which a caret may stand, within
// 0 ... userLength - 1. Running off the start answers 0, or with wrap the
// first such cp from 0 forward.
int32_t _VisibleCpCore(LumaretDoc *document, Pane *pane, int32_t cp, bool forward, bool wrap);

// Whether a knot shows the kink or character at *cp; a hidden knot moves *cp
// past its limit (forward) or before its first cp (backward).
bool _IsKinkVisible(LumaretDoc *document, Pane *pane, int32_t *cp, const KnotInfo &knot,
                    bool forward);

// The first visible cp of the paragraph that starts at cp, passing the kinks
// that open it.
int32_t FirstVisibleCpInPara(LumaretDoc *document, Pane *pane, int32_t cp);
