#pragma once

#include "properties/propertyRecords.h"
#include "word/word5Context.h"
#include "word/wordImportState.h"

#include <QString>

#include <cstdint>

// The steps of a Word 3-5 import, in the files that own them.

// word5Text.cpp: the piece table and the text.
Word5Result _ReadPieceTable(Word5ImportContext *context);
void _MakeSinglePiece(Word5ImportContext *context, uint32_t fc, uint32_t limit);
// Puts the pieces' text (textLength characters, the last a paragraph mark)
// at the first cp, and marks the cell ends.
Word5Result _CopyPiecesText(Word5ImportContext *context);
// Control characters from cp to the end of the document, in place.
void _RemapSpecialChars(LumaretDoc *document, int32_t cp);

// word5Fonts.cpp
// The engine font of a Word font number (0 for one the table does not name);
// a name registers it, and the first name of an ftc stays.
uint16_t _RemapFont(Word5ImportContext *context, uint32_t ftc, const QString *name);
Word5Result _ReadFontTable(Word5ImportContext *context);

// word5Styles.cpp
Word5Result _ReadStyleSheet(Word5ImportContext *context);
// Makes the engine style of the style at a local index; kNoIndex on failure.
uint32_t _CopyStyle(Word5ImportContext *context, uint32_t localIndex);
// A record of the fields, not yet stored.
PropertyRecord Word5Record(const CharProperties &characters);
PropertyRecord Word5Record(const ParaProperties &paragraph);
// Stores Normal as the document's style 0 and makes the sheet's own styles.
Word5Result _FinishStyles(Word5ImportContext *context);

// word5Chpx.cpp: character records.
inline constexpr uint32_t kWord5MaxChpxBytes = 16;

// A CHPX's fields; a shorter CHPX counts as padded with zero bytes.
struct Word5Chpx
{
    uint16_t flags = 0;
    uint16_t ftc = 0;
    uint8_t halfPoints = 0;
    int8_t position = 0;  // half points, positive raising
    uint16_t layout = 0;  // underline, colour and spacing bits
    uint32_t picturePosition = 0;
    uint16_t largeHalfPoints = 0;  // used instead of halfPoints when not 0

    // Reads at most kWord5MaxChpxBytes bytes.
    static Word5Chpx From(const uint8_t *bytes, uint32_t length);
    int32_t underline() const { return (layout >> 1) & 7; }
    uint32_t colourIndex() const { return (layout >> 4) & 15; }
    uint32_t spacing() const { return layout >> 10; }
    int16_t quarto() const;
};

// A character record with every field 0, black text on no background.
CharProperties Word5FreshCharacters();
// Half points to quarto, within the engine's sizes.
int16_t Word5Quarto(int32_t halfPoints);
// A vertical position in half points (positive raising) to the engine's subscript.
int32_t Word5Subscript(int32_t halfPoints);
// Six bits of spacing in quarter points to the engine's expand.
int32_t Word5Expand(uint32_t spacing);
// The Word colour of an index; false, with the colour unchanged, past the eight colours.
bool Word5KolorOf(uint32_t index, Kolor *kolor);

struct Word5Special
{
    bool special = false;
    uint32_t picturePosition = 0;  // file offset of its picture record
};
// Applies a CHPX of `length` bytes to a character record; a special
// character is reported through special when one is given.
void _ApplyChpx(Word5ImportContext *context, CharProperties *record, const uint8_t *chpx, uint32_t length,
                Word5Special *special);
// The majority modifiers: each value of the record equal to the one the CHPX
// gives becomes the style's.
void _ApplyChpxMajority(Word5ImportContext *context, CharProperties *record, const CharProperties &style,
                        const uint8_t *chpx, uint32_t length);

// word5Sprms.cpp: property modifiers. The style, when given, supplies its
// character record and the style map to the modifiers that read them.
Word5Result _ApplyMolecule(Word5ImportContext *context, PropertyRecord *record, const uint8_t *modifiers,
                           uint32_t length, const Word5Style *style);
Word5Result _ApplyPropModifier(Word5ImportContext *context, PropertyRecord *record, uint16_t prm,
                               const Word5Style *style);

// The grey of a shading in hundredths of a percent.
Kolor Word5Grey(uint16_t shading);
// A size moved by whole standard steps, within the engine's sizes.
int16_t Word5SteppedQuarto(int16_t quarto, int32_t steps);
// A Word 3-5 border word as the engine's border.
void _ConvertBorder(uint16_t border, BorderInfo *info);

// word5Runs.cpp
Word5Result _AddRuns(Word5ImportContext *context);
