#pragma once

#include "bwKolor.h"
#include "properties/propertyRecords.h"

#include <cstdint>

// Word's colours, shadings and borders as the engine's Kolors and BorderInfos.

// The colour of an Ico index 0 ... 16; index 0 (automatic) and indexes past
// the table give no colour.
Kolor WordIcoKolor(uint32_t ico);
// A COLORREF (R, G, B, flag): a colour only when the flag byte is 0.
Kolor WordColorRef(const uint8_t *bytes);
// An SHD (10 bytes: cvFore, cvBack, ipat) and an SHD80 (icoFore, icoBack, ipat in a u16).
Kolor _ShadingKolor(const uint8_t *bytes);
Kolor _CompactShadingKolor(uint16_t shading);
// The engine line style of a brcType: 0 single, 1 double, 2 dots, 3 dashes, 5 scallops, 8 any other.
int32_t WordLineStyle(uint8_t brcType);
// A BRC80 (4 bytes) and a BRC (8 bytes) into a border, which starts reset;
// an automatic colour takes the border's colour from before, when it had one.
void _ConvertCompactBorderInfo(const uint8_t *bytes, BorderInfo *border);
void _ConvertBorderInfo(const uint8_t *bytes, BorderInfo *border);
