#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>

// Ranges that survive edits. Each thread keeps its own list
// (g_registeredRanges); every edit on a thread moves the ranges registered on
// that thread.

// One registered range and its flags.
struct RegisteredSlot
{
    DocRange *range;
    uint32_t flags;
};

// Register flags.
inline constexpr uint32_t kRegisterOnce = 1;      // an already registered range is left as it is
inline constexpr uint32_t kRegisterDropOnEdit = 2;  // any edit clears the range's document
inline constexpr uint32_t kRegisterPush = 4;      // text inserted at the first cp goes before the range
inline constexpr uint32_t kRegisterCollapsed = 8;  // an insertion point stays one

// Registers a range with flags; "Missing range to register" for null. The
// list grows as needed, so every registered range follows later edits.
void RegisterRange(DocRange *range, uint32_t flags);

// Frees the slot of the range; "Range is not registered" when there is none.
void UnregisterRange(DocRange *range);

bool IsRangeRegistered(const DocRange *range);

// Moves one range for an edit of [edit.firstCp, edit.limitCp) whose length
// changed by delta.
void AdjustRange(DocRange *range, const DocRange &edit, int32_t delta, uint32_t flags);

// Moves every range of this thread for an edit of a document: drop-on-edit
// ranges lose their document, the document's other ranges follow the edit.
void AdjustRegisteredRanges(const DocRange &edit, int32_t delta);

// Keeps a range registered for the lifetime of the object.
class RegisteredRange
{
public:
    RegisteredRange(DocRange *range, uint32_t flags) : m_range(range) { RegisterRange(range, flags); }
    ~RegisteredRange() { UnregisterRange(m_range); }
    RegisteredRange(const RegisteredRange &) = delete;
    RegisteredRange &operator=(const RegisteredRange &) = delete;

private:
    DocRange *m_range;
};
