#pragma once

#include "document/LumaretDoc.h"
#include "layout/wordShaping.h"

#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
struct SharedShaping;

// Line segments: a stretch of one display line, possibly in several character
// formats, measured and drawn as one typeset line. The line formatter builds
// every text run of a line as a segment, asks it how much fits, and later asks
// it for caret offsets. Shaping and breaking are Qt's (QTextLayout, HarfBuzz
// underneath), against a 72-dpi device so that one unit is one point.

// One stretch added to a segment: where its units start in the segment's text
// and the cps they stand for (-1 for text without a cp: markers, prefixes).
struct SegmentEntry
{
    uint32_t stringOffset;
    int32_t firstCp;
    int32_t limitCp;
};

// The body of a text-segment run (the run header is the LineRun's).
struct LineSegment
{
    QString text;  // the units added so far; emptied once the segment is measured
    QList<QTextLayout::FormatRange> formats;  // over text; neighbouring stretches in equal formats share one
    QFont firstFont;                          // the font of the first stretch
    std::unique_ptr<QTextLayout> line;        // the measured line: line 0 of the layout
    // A measuring pass's segment may be measured on the layout its pass
    // shares (sharing) instead: line sharedLine of it, from unit sharedOffset.
    SharedShaping *sharing = nullptr;
    std::shared_ptr<QTextLayout> shared;
    int32_t sharedLine = -1;
    int32_t sharedOffset = 0;
    std::unique_ptr<WordLine> words;  // a measuring pass's line measured by words, while it is ended
    std::vector<SegmentEntry> entries;
    // What the character expansion adds before each index of the measured
    // line up to its end; empty for text without expansion.
    std::vector<float> expansion;
    float ascent = 0;
    float descent = 0;  // typographic descent + 0.5, + leading unless ignoreLeading
    float baselineShift = 0;  // points, positive lowers
    float trailingWhite = 0;
    uint32_t fitCount = 0;
    bool open = false;  // text may still be added
    bool shadow = false;
    bool isPrefix = false;
    bool ignoreLeading = false;
    // The measured text holds right-to-left characters: its caret positions
    // and the spans of its characters follow the typesetter's visual order.
    bool rightToLeft = false;
    // The segment stands in a right-to-left paragraph: its text is laid out
    // in that base direction, whatever its own first strong character.
    bool rightToLeftParagraph = false;
    uint32_t underline = 0;
};

struct LineRun;

// Gives a segment run an empty text and entry list.
void BeginLineSegment(LineRun *segment);

// Appends a stretch of units in one set of character properties. Nothing for a
// null or ended segment or a count of 0.
void AddRunToLineSegment(LineRun *segment, const char16_t *characters, int32_t count,
                         int32_t firstCp, int32_t limitCp, const CharProperties &properties);

// Measures the segment for the width available (points) and reports whether all
// of it fits; the fit count, width and metrics go into the segment. lineFirstCp
// is the line's first visible cp (a segment that starts there may break inside
// a word). No text can be added afterwards.
bool EndLineSegment(float available, LineRun *segment, int32_t lineFirstCp);

// Replaces the segment's line by a fully justified one of the given width.
void JustifyLineSegment(float width, LineRun *segment);

// Releases the segment's text, line and entries.
void FreeLineSegment(LineRun *segment);

// The x offset of a string index in a segment's measured line (the caret's
// place, in visual order); 0 for no line or index 0 of left-to-right text,
// the line's width at or past its end.
float PositionOfLineSegmentIndex(const LineSegment &segment, int32_t index);

// The spans (from the segment's left, left to right, touching ones joined)
// that the string indexes first..limit of a measured segment cover: one per
// visual run of right-to-left and left-to-right text.
std::vector<std::pair<float, float>> LineSegmentSpans(const LineSegment &segment, int32_t first, int32_t limit);

// Spans sorted by their left, those that touch or overlap joined.
std::vector<std::pair<float, float>> JoinedSpans(std::vector<std::pair<float, float>> spans);

// Whether a bidirectional class starts right-to-left text: a right-to-left
// letter, or an embedding, override or isolate of that direction.
bool IsRightToLeftClass(QChar::Direction direction);

// The string index of a segment's measured line at x (from the segment's
// left): the caret position nearest x, or with characterHit the one before the
// character under x, as QTextLine::xToCursor gives them.
int32_t IndexOfLineSegmentX(const LineSegment &segment, float x, bool characterHit);

// Lays out the first count units of the layout's text as its one line,
// aligned in the width when one is given.
void LayOutUnits(QTextLayout *layout, int32_t count, float alignmentWidth = -1);

// A typeset line of one character in the properties (marks and symbols), or null.
std::unique_ptr<QTextLayout> _CreateLineForSingleCharacter(char16_t character,
                                                            const CharProperties &properties);

// The character format of a set of character properties.
QTextCharFormat _CreateCharPropertyDict(const CharProperties &properties);

// Draws the underline under the letters and digits of a segment's stretches in
// range only (words-only underline): one stroke per word at y + thickness / 2.
void DrawWordUnderline(QPainter *painter, float x, float y, float thickness, const DocRange &range,
                       const LineRun &segment, Kolor kolor);

// Gives the current thread its engine storage and its name (none for an empty
// name). Every thread that runs engine code calls it first.
void AllocateThreadStorage(const QString &threadName);
