#pragma once

#include "document/LumaretDoc.h"
#include "knots/knotRecords.h"
#include "properties/propertyRecords.h"
#include "rtf/rtfWriter.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The state of one ExportRtf call and the steps that share it.

struct RtfWriterState
{
    std::string output;  // 7-bit RTF: every other character leaves as an escape
    QString attachmentFolder;
    std::vector<Kolor> colours;  // index 0 is the automatic colour
    std::vector<bool> fontsUsed;  // by index in the engine's font-name list
    DocRange range;
    PropertyRecord desiredPara{};
    PropertyRecord desiredChar{};
    PropertyRecord emittedPara{};
    PropertyRecord emittedChar{};
    PropertyRecord styleCharBaseline{};  // the characters of the current paragraph's style
    Pane pane{};  // a copy of the document's pane showing the whole document; all paragraph look-ups use it
    int32_t openFormatGroups = 0;  // "{" opened for character formatting and not yet closed
    uint32_t options = 0;
    bool needSpace = false;  // a control word was written: plain text that follows is set off by a space
    bool inChapterHead = false;
    bool inTable = false;  // from a table knot to the end of its last row
    int32_t nestedWalks = 0;  // list contents and table cells being walked: no chapters there
    int32_t pictureCounter = 0;  // numbers the pictures of an RTFD package
    std::unordered_map<uint32_t, QString> rtfdFileNames;  // by picture index: each picture is saved once
    // Lists: the id the list tables gave each list knot (by its first cp) and
    // each list style; the list being written, whose paragraphs name its id.
    std::unordered_map<int32_t, int32_t> listIdOfKnot;
    std::unordered_map<uint32_t, int32_t> listIdOfStyle;
    int32_t listTemplateCounter = 0;
    int32_t currentListId = -1;
    int32_t currentListCp = -1;
    ListProperties currentList{};
};

// What _EmitFormatting writes: a paragraph start, a style definition, a run.
inline constexpr uint32_t kRtfParagraphStart = 1;
inline constexpr uint32_t kRtfStyleDefinition = 2;
inline constexpr uint32_t kRtfBody = 12;

// ---- Output (rtfWriterOutput.cpp) ----

// "\" and the keyword of a row of g_rtfKeyInfos; row 0 logs "nilRtfKey control word".
void _EmitControlWord(RtfWriterState &state, uint32_t row);
// A word the table does not hold: the font classes.
void _EmitControlWord(RtfWriterState &state, std::string_view keyword);
// "\'" and a byte as two hexadecimal digits.
void _EmitHexCharacter(RtfWriterState &state, uint32_t byte);
// A character of a list's level text or marker: printable ASCII as it is,
// other characters and the table's own punctuation as \u words.
void _EmitCharPossiblyUnicode(RtfWriterState &state, char16_t unit);
// EMU in twips, in single precision and truncated, as all lengths are written.
int32_t _EmuToTwips(int32_t emu);
// The keyword and a signed decimal value ("\fs24", "\fi-360").
void _EmitControlAndValue(RtfWriterState &state, uint32_t row, int32_t value);
// The row of a keyword an atom descriptor spells; 0 when the table lacks it.
uint32_t _RowOfWord(const char *keyword);
// "{", "}", ";" and the like, which need no space after them.
void _EmitStructure(RtfWriterState &state, std::string_view text);
// The paragraph mark and a line feed.
void _EmitParagraphMark(RtfWriterState &state);
// Text units, escaped as RTF text.
void _EmitTextRun(RtfWriterState &state, const char16_t *units, int32_t count);
void _EmitTextRunString(RtfWriterState &state, const QString &text);
// The document's text from first to limit, escaped.
void _EmitDocText(RtfWriterState &state, int32_t firstCp, int32_t limitCp);
// Text that sits between separators of a table (a font, style or list name):
// escaped as text, and ";" and control characters as hexadecimal characters.
void _EmitTableName(RtfWriterState &state, const QString &name);
// Text that must read as one word (a bookmark's name, a link's address):
// escaped as body text, and its spaces as hexadecimal characters.
void _EmitOneWord(RtfWriterState &state, const QString &text);

// ---- Properties (rtfWriterProps.cpp) ----

// The control words that turn the emitted record into the desired one.
void _EmitProps(RtfWriterState &state, const PropertyRecord &desired, const PropertyRecord &emitted);
// The words of a border line style, a table alignment and a number format
// (of variables and list levels); 0 for a value outside their lists.
uint32_t _LineStyleWord(int32_t lineStyle);
uint32_t _TableAlignmentWord(int32_t alignment);
uint32_t _NumberFormatWord(int32_t format);
// The index of a colour in the colour table; an invalid colour is looked up as
// the automatic entry, a missing one answers 0.
int32_t _ColourIndex(const RtfWriterState &state, Kolor colour);

// ---- Tables (rtfWriterTables.cpp) ----

// The font table, the colour table and the opacity table, for the colours and
// fonts the document uses.
void _EmitFontsAndColours(RtfWriterState &state);
void _EmitStyleSheet(RtfWriterState &state);
void _EmitDocumentProperties(RtfWriterState &state);

// ---- Lists (rtfWriterLists.cpp) ----

// Whether a list knot starts in the range.
bool _RangeHasLists(const RtfWriterState &state);
// The list table and its override table; gives every list knot its id.
void _EmitListTables(RtfWriterState &state);
// The id the list tables gave the list knot at a cp; -1 when none.
int32_t _ListIdOfKnot(const RtfWriterState &state, int32_t knotCp);

// ---- The walk (rtfWriterText.cpp) ----

// The character differences of a run, a paragraph start or a style
// definition (kRtfParagraphStart, kRtfStyleDefinition, kRtfBody).
void _EmitFormatting(RtfWriterState &state, uint32_t mode);
// The text of the range, its chapters, paragraphs and runs; with a
// destination keyword (a chapter's header or footer story), in a group of
// that destination.
void _EmitText(RtfWriterState &state, uint32_t destinationRow, int32_t firstCp, int32_t limitCp);
// The text of a list or a table cell: paragraphs and runs, no chapters.
void _EmitNestedText(RtfWriterState &state, int32_t firstCp, int32_t limitCp);
// The start of the paragraph at cp alone: an empty table cell.
void _EmitParagraphStartAt(RtfWriterState &state, int32_t cp);

// ---- Knots (rtfWriterKnots.cpp, rtfWriterTableKnots.cpp, rtfWriterPictures.cpp) ----

// Writes the knot whose start or single kink stands at cp and answers where
// the walk goes on: the knot's limit, but after a table knot its first row
// and after a table's last row the cp after the table. knotType, when given,
// receives the knot's type.
int32_t _EmitKnot(RtfWriterState &state, int32_t cp, uint32_t *knotType = nullptr);
// The table's properties; the state enters table mode.
int32_t _EmitTable(RtfWriterState &state, const KnotInfo &table);
// One row with its cell definitions and cells.
int32_t _EmitRow(RtfWriterState &state, const KnotInfo &row);
// One picture of the kink's picture entry, alignment, scale and opacity, with
// the border record at propertyIndex (-1 for none).
void _EmitPicture(RtfWriterState &state, const KinkEntry &kink, int32_t propertyIndex);
void _EmitPictureProps(RtfWriterState &state, const KinkEntry &kink, int32_t propertyIndex);
// The document's background picture, in a group of ours.
void _EmitBackgroundPicture(RtfWriterState &state, uint32_t pictureIndex);
