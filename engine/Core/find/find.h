#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <atomic>
#include <cstdint>

// The engine's find: one process-wide find state (what to look for, the
// replacement and the options) and the searches that look for the next or
// previous match from the selection. Besides text a find looks for check
// boxes, links, dividers, pictures, field variables and broken
// cross-references. The state is the main thread's; a background find reads
// it while the main thread leaves it alone.

// What a find looks for.
enum FindType : int32_t {
    kFindNothing = 0,
    kFindBrokenLink = 2,
    kFindCheckbox = 4,
    kFindLink = 5,
    kFindDivider = 6,
    kFindPicture = 8,
    kFindText = 10,
    kFindVariable = 11,
};

// Option bits.
inline constexpr uint32_t kFindWholeWords = 0x1;  // a match starts at a word start and ends at a word limit
inline constexpr uint32_t kFindIgnoreCase = 0x2;
inline constexpr uint32_t kFindWrap = 0x4;        // a forward text find goes on from the top
inline constexpr uint32_t kFindFromStart = 0x8;   // from the top instead of from the selection

// An abort flag of a background find; null for a command.
using FindAbortFlag = std::atomic<bool>;

// Sets the find state: the strings with their caret codes translated ("^c"
// alone finds check boxes, "^^" is a caret). An empty find string finds
// nothing; an empty replacement is none.
void SetFindStrings(const QString &findString, const QString &replaceString);
// Forgets what to find (the replacement stays): finds find nothing.
void ForgetFindString();
// What a pattern whose codes are translated finds: one control code alone
// finds its kind of knot ("^g" pictures, "^c" check boxes ...), anything else text.
int32_t FindTypeOfPattern(const QString &pattern);
int32_t CurrentFindType();
QString CurrentFindString();
QString CurrentReplaceString();
uint32_t CurrentFindOptions();
void SetFindOptions(uint32_t options);

// Finds the next match of the current find type from the pane's selection and
// selects it there. A background find passes its abort flag: it runs on a
// document its thread owns, whose pane selection takes the match without
// drawing or notices.
bool FindNext(LumaretDoc *document, Pane *pane, bool fromStart, const FindAbortFlag *abortFlag);

// Finds the previous match from the pane's selection's first cp; never wraps.
bool FindPrevious(LumaretDoc *document, Pane *pane);

// The forward text find of the pattern (codes already translated) with the
// options; the whole-word test follows the find state's options. With select
// the match is selected; background as FindNext.
bool FindText(LumaretDoc *document, Pane *pane, const QString &pattern, uint32_t options, bool select,
              const FindAbortFlag *abortFlag, bool background);

// The next (previous) knot of a knot find type (check box, link, divider,
// picture, field variable) from the pane's selection, or from the top (the end)
// with fromStart; shown as FindNext shows a match.
bool FindKnot(LumaretDoc *document, Pane *pane, int32_t findType, bool forward, bool fromStart,
              const FindAbortFlag *abortFlag, bool background);

// The next (previous) field variable that refers to a bookmark that is gone;
// it is selected in the pane. The find type becomes kFindBrokenLink.
bool FindBrokenLink(LumaretDoc *document, Pane *pane, bool forward, bool fromStart);
