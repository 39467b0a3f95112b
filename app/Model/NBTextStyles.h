#pragma once

#include "bwKolor.h"
#include "document/LumaretDoc.h"
#include "document/document.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class LBDocument;

// The styles of text zidir: every text note takes its styles and defaults
// from the preferences document (g_prefDoc). Style numbers: 0 is "Normal";
// numbers below 5000 index the document's styles; 5000 + a property type is
// that type's default style. In the list of all styles, -1 stands for no note
// border and -2 - k for the k-th named note border style.

// The inspector's style domains.
enum NBStyleDomain : int32_t {
    kStyleDomainList = 0,
    kStyleDomainParagraph = 5,
    kStyleDomainBorder = 6,
    kStyleDomainTable = 8,
    kStyleDomainCharacter = 9,
    kStyleDomainAll = 12,  // the list of every style
};

inline constexpr int32_t kFirstDefaultStyle = 5000;

// The property type a domain stands for; any other domain logs "Unknown
// domain" and answers the character type.
int32_t PropTypeForStyleDomain(int32_t domain);
// The domain of a style's property type (12 for types without a domain).
int32_t StyleDomainForPropType(int32_t propType);

// The style numbers the domain lists, in the preferences document's order:
// "Normal" first and then the styles of the domain's type; for all styles,
// every style, the default styles of characters, paragraphs, tables and
// lists, then -1 and one number per named note border style.
std::vector<int32_t> StylesForDomain(int32_t domain, int32_t noteBorderStyleCount);

// Fills the list record for an automatic list started by the marker
// character typed (list type "#", "*", "-" or "1"): the preferences
// document's default list with the first level's marker of that kind and,
// when the second level has none, a "-" bullet there. Any other character
// clears the record.
void GetDefaultListProperties(char16_t listType, PropertyRecord *record);

// How a text view types at its insertion point: the bold (1), italic (2),
// underline (4) and strike-through (8) bits, the font and the colour.
struct NBInsertionPointLook {
    uint32_t mask = 0;
    QString fontName;
    double pointSize = 12;
    Kolor colour = kNoKolor;
};

// A working document (kind 2, one pane showing the main text, the caret after
// its chapter knot) for the text of a new note, in the preferences
// document's "Normal" look with the characters typed at the insertion point.
// Null when it cannot be set up.
LumaretDocPtr CreateTempLumaretDoc(const NBInsertionPointLook &look);

// Inserts a table of rows by columns at the selection of the document's
// active pane in the default table look of the preferences document (one row
// less when that look has no title row). False when the table cannot be made.
bool CreateTable(LBDocument &document, int32_t rows, int32_t columns);
// The same at the selection of the pane.
bool CreateTable(LumaretDoc *doc, Pane *pane, int32_t rows, int32_t columns);

// Applies the style of the domain to the selection of the document's active
// pane: a list or table style to the list or table the selection starts in, a
// paragraph or character style to the selected text (a character style at an
// insertion point only sets what is typed next). Style 0 of the character,
// table and list domains is that domain's default. With recordUndo, one
// "Formatting" step. Nothing happens where the style's knot is missing.
void ApplyStyleToText(LBDocument &document, int32_t domain, int32_t style, bool recordUndo);

// A readable description of a style of the preferences document: its
// properties that differ from the base of its type, one "name=value" (or a
// word) each, in the engine's atom order, joined by ", "; border properties
// grouped as "border=[...]". values holds the ranges (start, length) of the
// text that a view shows in kStyleValueKolor (kStyleValueDarkKolor in dark
// mode). Empty when the style differs in nothing.
struct NBStyleDescription {
    QString text;
    std::vector<std::pair<qsizetype, qsizetype>> values;
};
inline constexpr Kolor kStyleValueKolor{118, 22, 255, 100};
inline constexpr Kolor kStyleValueDarkKolor{113, 133, 254, 100};

NBStyleDescription StyleDescription(int32_t style, int32_t domain);
