#pragma once

#include "BWArrayCP.h"
#include "bwKolor.h"
#include "document/LumaretDoc.h"
#include "properties/propertyRecords.h"

#include <cstddef>
#include <cstdint>

// The state both Word readers share while one import runs, and the steps that
// turn what they record while reading into engine structures: table rows into
// table and row knots, recorded special characters and pictures into knots.
//
// A reader inserts the document's text first and records, keyed by cp, what
// needs structure: table marks where paragraphs start, one row record per
// table row (at the cp of its row-end paragraph) and pending knots. Then it
// inserts the pending knots (whose characters the table boundaries count) and
// converts the tables, before fields are handled. One import runs at a time:
// the state is process-wide, on the main thread, between InitWordImport and
// ReleaseWordImport, which every import calls however it ends.

// What a table mark says of the paragraph that starts at its cp; the marks
// recorded at one cp are merged.
enum WordTableMark : uint32_t {
    kWordMarkInTable = 1,
    kWordMarkCellEnd = 2,  // a cell ended just before this cp
    kWordMarkRowEnd = 4,   // the paragraph that starts here ends a row
};

// A knot to insert at its cp, over the one character standing there.
struct WordPendingKnot
{
    uint32_t knotType;  // kKnotPicture, kKnotDivider or kKnotVariable
    uint32_t subValue;  // divider: its byte; variable: its format
    uint32_t value1;    // picture index, divider kind or variable kind
    uint32_t value2;    // picture: scale in thousandths
};
static_assert(sizeof(WordPendingKnot) == 16, "pending knots are 16-byte entries");

// The sides of a cell's borders, in the order the row record keeps them.
enum WordCellSide : int { kWordSideTop = 0, kWordSideLeft = 1, kWordSideBottom = 2, kWordSideRight = 3 };

// One table row as the property interpreters describe it, for each paragraph.
// Widths, margins and positions are EMU.
struct WordRowRecord
{
    TableProperties table;
    uint8_t mergedCells;  // a cell of the row is merged with its neighbour
    uint8_t reserved[3];
    int32_t gapHalf;
    int32_t nestingDepth;  // table depth - 1
    Kolor cellKolors[kMaxTableColumns];
    BorderInfo cellBorders[kMaxTableColumns][4];
};
static_assert(sizeof(WordRowRecord) == 3504, "a row record keeps its stored width");

// White, each paragraph's cell background until the row says otherwise.
inline constexpr Kolor kWordCellWhite{0x64FFFFFFu};

struct WordImportState
{
    LumaretDoc *document = nullptr;
    DynamicCPArray pendingKnots;  // WordPendingKnot
    DynamicCPArray tableMarks;    // uint32_t WordTableMark flags, shifted at an edit's cp
    DynamicCPArray rows;          // WordRowRecord, shifted at an edit's cp
    uint32_t currentFlags = 0;    // of the paragraph being read
    WordRowRecord row{};          // of the paragraph being read
};

// Log codes of the shared steps ("Word import failed - %d").
enum WordImportCode : int32_t {
    kWordStateNotCreated = 5004,
    kWordTableStartFailed = 5055,
    kWordCellKinkFailed = 5056,
    kWordRowStartFailed = 5057,
    kWordTableEndFailed = 5058,
    kWordTablePropsFailed = 5059,
    kWordKnotInsertFailed = 5067,
};

// Logs "Word import failed - code"; the second answers false for a failing step.
void LogWordImportFailure(int32_t code);
bool FailWordImport(int32_t code);

// Twips to EMU as both Word readers convert them: the product in single
// precision, truncated, then divided by 20 toward zero.
int32_t WordTwipsToEmu(int32_t twips);

// The state of the running import; its document is null outside one.
WordImportState &CurrentWordImport();

// Starts an import into the document: sets its importing flag and makes the
// state's arrays. False (logged) when they cannot be made.
bool InitWordImport(LumaretDoc *document);
// Ends the import: clears the importing flag, frees the arrays and forgets the document.
void ReleaseWordImport();
// Stretches every array of the state to the document's current length.
void UpdateWordCpArrays();
// Clears the row record and the flags of the paragraph about to be read.
void ResetWordParagraph();

// What the readers record while reading; false when the entry cannot be
// added (the caller logs its own code). A table mark merges with one already
// at its cp; a row record replaces one at its cp.
bool RecordWordTableMark(int32_t cp, uint32_t flags);
bool RecordWordRow(int32_t cp, const WordRowRecord &row);
bool RecordWordPendingKnot(int32_t cp, const WordPendingKnot &knot);

// Inserts every pending knot, each over the character at its cp, from the
// last to the first; the marks and rows after it follow the length change.
bool InsertPendingKnots();

// One row found among the table marks: its start and cell boundaries.
struct WordRowBounds
{
    int32_t cps[kMaxTableColumns + 1];  // cps[0] the row's start, cps[cells] its row-end paragraph
    int32_t cells;
};
// Finds the row that starts at or after the mark at markIndex and moves
// markIndex past it; false when no row can be identified there (the index
// then says where the search stopped).
bool _IdentifyRow(const BWArrayCP &marks, int32_t *markIndex, WordRowBounds *row);

// Turns the recorded rows into table and row knots.
bool ConvertWordTables();

// Applies a tab-change operand (after its size byte: deletions, their close
// tolerances when the operand has them, additions) to a paragraph's tabs.
// An operand too short for its counts changes nothing past where it ends.
void ChangeTabs(ParaProperties *paragraph, const uint8_t *operand, size_t length, bool withTolerances,
                bool bigEndian);

// Inserts the operand's new columns (itcInsert, ctc, dxaCol) into the row record.
void InsertWordTableColumns(WordRowRecord *row, const uint8_t *operand, size_t length, bool bigEndian);
