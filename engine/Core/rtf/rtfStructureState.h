#pragma once

#include "document/LumaretDoc.h"
#include "knots/knotRecords.h"
#include "properties/propertyRecords.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What the reader keeps while it builds tables, pictures, links and
// bookmarks; part of the reading state, gone with it. The flags a group sets
// for itself (in table, in list paragraph) are the group state's.

// One side of a cell's border as the row definition gives it.
struct RtfCellSide
{
    int32_t lineStyle = 0;
    int32_t lineWidth = 0;  // EMU
    bool present = false;
};

// The sides of a cell: 0 top, 1 left, 2 bottom, 3 right.
using RtfCellSides = std::array<RtfCellSide, 4>;

struct RtfTableState
{
    TableProperties table{};                      // the table a row definition describes
    std::array<Kolor, kMaxTableColumns> cellKolors{};  // backgrounds of the row's cells
    std::array<RtfCellSides, kMaxTableColumns> cellSides{};
    int32_t column = 0;           // the cell the definition or the text is at
    int32_t previousCellx = 0;    // EMU
    int32_t nesting = 0;          // itap - 1: rows of nested tables are read as text
    bool definition = false;      // after trowd or lumrtable, until the row exists
    bool rowPending = false;      // a row definition waits for its first intbl
    bool continueTable = false;   // after row: the next row may join the table
    bool autoFitPending = false;
};

struct RtfLinkState
{
    DocRange knot{};                 // the link being filled, registered while a pass runs; no document: none
    int32_t resultDepth = -1;        // the depth the field result's "}" brings back; -1 none
};

struct RtfPictureState
{
    bool inserted = false;     // by the last picture group
    bool alternative = false;  // a picture was just inserted: a representation of it that follows is dropped
};

struct RtfBookmarkState
{
    std::optional<QString> names;      // of the private bookmark destination: ",name,name..."
    std::vector<int32_t> flagPositions;  // cps of the flag characters inserted since, in order
};

struct RtfStructureState
{
    RtfTableState table;
    RtfLinkState link;
    RtfPictureState picture;
    RtfBookmarkState bookmarks;
};
