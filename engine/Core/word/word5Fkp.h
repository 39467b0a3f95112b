#pragma once

#include "word/word5Format.h"
#include "word/word5Plc.h"

#include <cstdint>
#include <optional>

// A formatted disk page (FKP) of a Word 3-5 file: 512 bytes at page p x 512.
// Byte 511 is crun; rgfc, the crun + 1 file positions of the runs, opens the
// page, and byte 4 x (crun + 1) + k is run k's word offset of its PAPX or
// CHPX in the page (0 none).
struct Word5FkpRun
{
    uint32_t page;   // file offset of the FKP
    uint32_t limit;  // fc where the run ends
    uint32_t grpprlOffset;  // file offset of its PAPX or CHPX; 0 none
    uint32_t grpprlLength;  // bytes from grpprlOffset, the length byte left out
};

enum class Word5FkpKind
{
    kParagraphs,  // PAPX: byte cw, then 2 x cw bytes
    kCharacters,  // CHPX: byte cb, then cb bytes
};

// The run of the page that the bin table names for fc: nothing when the bin
// table holds no entry for fc (binFound false) or the page has no run for it.
std::optional<Word5FkpRun> FindWord5FkpRun(const Word5Bytes &file, const Word5Plc &binTable, uint32_t fc,
                                           Word5FkpKind kind, bool *binFound);
