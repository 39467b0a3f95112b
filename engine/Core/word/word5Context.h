#pragma once

#include "document/LumaretDoc.h"
#include "properties/propertyRecords.h"
#include "styles/style.h"
#include "word/word5Format.h"

#include <QString>

#include <cstdint>
#include <vector>

// What one Word 3-5 import knows while it runs; made by ReadWord5Document
// and handed to each step, never kept after the import.

// A piece of the text: the document text's cps [cp, limit) come from the file at fc.
struct Word5Piece
{
    int32_t cp;
    int32_t limit;
    uint32_t fc;
    uint16_t prm;  // the piece's property modifier; 0 none
};

// A property list of the piece table (CLX part of type 1), named by a prm
// with bit 15 set by its position among them.
struct Word5PropertyList
{
    uint32_t offset;  // of its first modifier in the file
    uint32_t length;
};

// A Word font number and the engine font it stands for.
struct Word5FontEntry
{
    uint32_t ftc;
    uint32_t fontIndex;  // kNoWord5Font for none
    bool noMatch;        // no installed font matched the name
    bool placeholder;    // made without a name, replaced by the first name met
};
inline constexpr uint32_t kNoWord5Font = 65535;

// One style of the sheet, at its local index (its position in the sheet).
struct Word5Style
{
    QString name;
    uint32_t builtinId;    // the engine's id for the name; 254 unknown, 255 empty or a Word built-in
    uint32_t base;         // local index; kNoStyle for none
    uint32_t next;         // local index; kNoStyle until set
    uint32_t engineStyle;  // 0 for Normal; kNoStyle once built until its engine style is made
    // Its records once built. They stay here, not in the document's property
    // table, while their style index is the Word style code.
    bool built;
    CharProperties characters;
    ParaProperties paragraph;
};
inline constexpr uint32_t kWord5UnknownStyleId = 254;
inline constexpr uint32_t kWord5BuiltinStyleId = 255;

struct Word5ImportContext
{
    LumaretDoc *document = nullptr;
    Pane *pane = nullptr;
    Word5Bytes file{nullptr, 0};
    Word5Fib fib;
    int32_t firstCp = 0;     // where the imported text starts in the document
    int32_t textLength = 0;  // characters imported
    std::vector<Word5Piece> pieces;
    std::vector<Word5PropertyList> propertyLists;
    std::vector<Word5FontEntry> fonts;  // sorted by ftc
    std::vector<Word5Style> styles;     // by local index
    int32_t cstcStd = 0;  // the sheet's count of standard styles: Normal's local index
    uint16_t fontA = 0;   // the engine fonts of the built-in styles
    uint16_t fontB = 0;

    // The local index of a style code; the caller checks it against styles.
    uint32_t localIndexOfStc(uint32_t stc) const { return (stc + uint32_t(cstcStd)) % 256; }
    // The piece that holds the text cp, or null.
    const Word5Piece *pieceAt(int32_t cp) const;
};
