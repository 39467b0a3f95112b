/*
 * Turns a cp into the address of its UTF-16 unit by finding the piece that holds it. The
 * single-character read and write both go through that lookup.
 */
#include "textFetch.h"

#include "BWArrayCP.h"
#include "bwLog.h"

#include <cstring>

char16_t *DocumentTextPtr(const LumaretDoc *document, int32_t cp, int32_t *pieceLimit)
{
    BW_ASSERT(cp >= 0 && cp < document->documentLength, "Fetch past end of doc",
              cp = document->documentLength - 1);
    const BWArrayCP *pieces = document->pieces;
    const uint64_t index = pieces->indexOfCp(cp);
    char16_t *start;
    // The entry opens with the pointer to the piece's text.
    std::memcpy(&start, pieces->entryAtIndex(index), sizeof start);
    if (pieceLimit)
        *pieceLimit = pieces->cpAtIndex(index + 1);
    // Cp 103 in a piece starting at cp 100 gives start + 3; the pointer must not be advanced past
    // *pieceLimit.
    return start + (cp - pieces->cpAtIndex(index));
}

char16_t CharacterAtCp(const LumaretDoc *document, int32_t cp)
{
    BW_ASSERT(cp >= 0 && cp < document->documentLength, "cp out of range",
              cp = document->documentLength - 1);
    return *DocumentTextPtr(document, cp, nullptr);
}

void StoreCharacterAtCp(LumaretDoc *document, int32_t cp, char16_t unit)
{
    BW_ASSERT(cp >= 0 && cp < document->documentLength, "cp out of range", return);
    *DocumentTextPtr(document, cp, nullptr) = unit;
}
