#pragma once

#include "bwTextEncoding.h"
#include "document/LumaretDoc.h"
#include "properties/propertyRecords.h"
#include "rtf/rtfStructureState.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <deque>
#include <vector>

// The state of one RTF import: made for a call, read by every step of the
// reader, gone when the call returns. What a call leaves behind is only what it
// wrote into the document.

// What the tokenizer answers; the same numbers are the results of the reader's
// steps.
enum class RtfCode : int32_t {
    kEnd = 1,          // the "}" that closes the outermost group (in text-only mode also the input's end)
    kControlWord = 3,  // a word of the table: keyRow and parameter are set
    kFailure = 4,      // memory ran out or a step of the engine failed
    kGroupEnd = 5,     // a "}", when the caller asked to stop at group ends
    kSpecial = 6,      // a paragraph mark, page or column break, in single
    kMalformed = 7,    // the input cannot be interpreted
    kText = 8,         // tokenText, zero or more units
};
// A step that answers this lets the reading go on.
inline constexpr RtfCode kRtfContinue = RtfCode::kGroupEnd;

// Whether the code ends the reading: the outermost group closed, or a failure.
inline bool RtfReadingEnded(RtfCode code)
{
    return code == RtfCode::kEnd || code == RtfCode::kMalformed || code == RtfCode::kFailure;
}

// How the tokenizer gathers text.
enum class RtfTextMode {
    kWord,     // one word: spaces before it skipped, a space after it ends it
    kLetters,  // letters and underscores, answered as a control word when the table holds them
    kRun,      // everything up to the next "\", "{", "}" or line end
};

// Who wrote the RTF; some words mean different things coming from each.
enum class RtfOrigin {
    kForeign,  // any other program
    kLumaret,  // this engine, named by the generator destination
    kSystem,   // the system's own text reader ("cocoartf")
};

// The generator destination of this engine's RTF: these words, then its version.
inline constexpr std::u16string_view kRtfGeneratorPrefix = u"Harrowfen Lumaret ";

inline constexpr const char *kRtfMalformedMessage =
    "The RTF appears to be incorrectly formed and can't be interpreted.";
inline constexpr const char *kRtfMemoryMessage =
    "There is not enough memory, or an internal logic error occurred.";

// The most units a text token holds, and the most bytes gathered before they
// are decoded: a longer run comes as several tokens.
inline constexpr int32_t kRtfBufferLimit = 2000000;

// A font index that names no font.
inline constexpr uint32_t kRtfNoFont = 65535;

// An entry of the font table, by RTF font number.
struct RtfFontEntry
{
    int32_t fontIndex = int32_t(kRtfNoFont);  // negated when another font stands in; kRtfNoFont: not declared
    TextEncoding encoding = TextEncoding::Unknown;
};

// A style of the style sheet, by its RTF number, until the text first names it.
struct RtfStyle
{
    QString name;
    uint32_t styleId = 254;     // built-in id, or 254 for a style of its own
    int32_t kind = kPropPara;   // the property type of its records
    int32_t rtfNumber = 0;
    int32_t basedOn = 222;      // RTF number; 222 none
    int32_t next = 32767;       // RTF number; 32767 none
    uint32_t documentStyle = 32767;  // 32767 until made
    PropertyRecord first{};     // the record of its kind
    PropertyRecord second{};    // a paragraph style's characters
};

// A list of the list table.
struct RtfList
{
    std::optional<int32_t> listId;
    std::optional<int32_t> override;  // the ls number paragraphs name it by
    uint32_t styleIndex = 0;          // the list's document style; 0 none
    uint32_t propertyIndex = kNoPropertyIndex;
    uint16_t levelsWithoutMarker = 0;  // bit N: level N's text is empty, so it shows no marker
};

// What a group sets for itself: a "{" saves it, its "}" brings back what was saved.
struct RtfGroupState
{
    ParaProperties paraProps;
    CharProperties charProps;
    uint32_t associatedFont = kRtfNoFont;
    int32_t fallbackCount = 1;  // characters that follow a \u for readers that do not know it
    TextEncoding fontEncoding = TextEncoding::Unknown;  // the current font's; Unknown: the default
    bool inTable = false;
    bool inListParagraph = false;
    std::optional<int32_t> heldListOverride;  // the ls of a paragraph kept out of its list by a level without marker
};

struct RtfParseState
{
    LumaretDoc *document = nullptr;
    // Where text goes: the range the first insertion replaces, an insertion
    // point after it. Registered while a pass runs.
    DocRange target{};
    // The panes of the document are left alone: edits are made for this one.
    Pane pane{};

    // The input.
    std::u16string_view source;
    int32_t position = 0;
    int32_t depth = 0;

    // The last token.
    uint32_t keyRow = 0;
    int32_t parameter = 0;
    bool parameterGiven = false;  // the word had digits, not its default
    bool keyIgnorable = false;  // the word followed "\*"
    std::u16string_view tokenText;
    char16_t single = 0;  // the unit of a special character and of one-unit text

    std::u16string textBuffer;
    std::string rawBytes;  // 8-bit text before it is decoded

    TextEncoding defaultEncoding = TextEncoding::WindowsLatin1;
    int32_t skipCount = 0;  // fallback characters still to drop after a \u
    bool ignorableNext = false;          // "\*" was read; the next word is an ignorable destination
    bool textOnly = false;               // the retry: text and paragraphs only
    bool skipNextControlWord = false;    // set by lumrignore
    bool rawSingleByte = false;          // the next hexadecimal character is a unit as it stands
    bool semicolonEndsText = false;      // in the font, colour and style tables
    bool tabSeen = false;                // in this paragraph
    bool afterParagraphMark = true;      // the last thing inserted ended a paragraph
    bool firstTextPending = true;
    bool suppressNextParagraphMark = false;  // after a divider
    bool skippingGroup = false;  // a destination inside a skipped group goes with it

    RtfOrigin origin = RtfOrigin::kForeign;
    uint32_t generatorVersion = 0;  // of this engine's RTF: major << 16 | minor << 8 | patch

    RtfGroupState group;
    std::deque<RtfGroupState> groupStack;  // a deque: deep nesting never moves what it saved

    std::optional<uint32_t> defaultFont;  // engine font index of the document's default font
    std::optional<int32_t> pendingFont;   // the RTF font a deff named, not yet looked up
    std::vector<RtfFontEntry> fonts;      // by RTF font number
    std::vector<Kolor> colors;            // by RTF colour number
    std::vector<RtfStyle> styles;         // the style sheet's, in its order
    std::vector<RtfList> lists;           // the list table's, in its order
    int32_t openList = -1;                // index in lists of the list text goes into; -1 none
    bool ownListOpen = false;             // lumrlist: this engine wrote the open list
    DocRange listKnot{};                  // the open list's knot, registered while a pass runs; no document: none
    uint32_t tabUnderConstruction = 0;    // leader and alignment bits until tx or tb
    int32_t pendingListStyleId = -1;      // built-in style id of the list level ilvl named; -1 none
    int32_t columnNumber = 0;             // colno
    bool chapterChanged = false;          // a chapter word acted
    BorderInfo border{};                  // copied into every paragraph as its properties are applied
    RtfStructureState structures;         // tables, pictures, links and bookmarks being built
    ChapterProperties scratchChapter{};   // section words of the body act here, not on the text
    FrameProperties scratchFrame{};

    int32_t textWidth = 0;  // EMU
    bool paste = false;
    QString rtfdFolder;  // empty: none

    QString error;  // the first message set, or empty
};

// Logs "RTF parse error" and keeps the message unless one was set before.
void _SetRtfError(RtfParseState &state, const char *message);

// Sets the malformed message and answers kMalformed.
RtfCode _Malformed(RtfParseState &state);

// Sets the memory message and answers kFailure.
RtfCode _Failure(RtfParseState &state);

// The insertion point: where the next text goes.
inline int32_t InsertionCp(const RtfParseState &state)
{
    return state.target.firstCp;
}
