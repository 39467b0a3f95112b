#pragma once

#include "document/LumaretDoc.h"
#include "properties/propertyRecords.h"
#include "rtf/rtfWriter.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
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

// ---- Properties (rtfWriterProps.cpp) ----

// The control words that turn the emitted record into the desired one.
void _EmitProps(RtfWriterState &state, const PropertyRecord &desired, const PropertyRecord &emitted);
// The index of a colour in the colour table; an invalid colour is looked up as
// the automatic entry, a missing one answers 0.
int32_t _ColourIndex(const RtfWriterState &state, Kolor colour);

// ---- Tables (rtfWriterTables.cpp) ----

// The font table, the colour table and the opacity table, for the colours and
// fonts the document uses.
void _EmitFontsAndColours(RtfWriterState &state);
void _EmitStyleSheet(RtfWriterState &state);
void _EmitDocumentProperties(RtfWriterState &state);

// ---- The walk (rtfWriterText.cpp) ----

// The character differences of a run, a paragraph start or a style
// definition (kRtfParagraphStart, kRtfStyleDefinition, kRtfBody).
void _EmitFormatting(RtfWriterState &state, uint32_t mode);
// The text of the range, its chapters, paragraphs and runs; with a
// destination keyword (a chapter's header or footer story), in a group of
// that destination.
void _EmitText(RtfWriterState &state, uint32_t destinationRow, int32_t firstCp, int32_t limitCp);

// ---- Knots, waiting for their writer ----

// Writes the knot whose start or single kink stands at cp and answers where
// the walk goes on. Until knots are written, only the kink is stepped over, so
// that the text a knot holds is written as plain text.
int32_t _EmitKnot(RtfWriterState &state, int32_t cp);
// Writes the document's background picture; waits for the picture writer.
void _EmitBackgroundPicture(RtfWriterState &state, uint32_t pictureIndex);
