#pragma once

#include "layout/wordShaping.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct LineSegment;
struct LumaretDoc;

// Shaping for line segments. A segment is measured on a wrapping QTextLayout of
// its own text; the segments of a pass that only measures (no runs kept for
// drawing or locating) share one layout instead where they can: the text a
// segment opens is shaped once and the lines after it are laid one after
// another on that layout.
//
// A shared line must be exactly the line the segment would give alone. Qt
// reads a line's units only, except where it starts: its break analysis and
// shaping look back over the units before it, and within an item glyphs are
// counted from the item's start (the bearing Qt adds at a line's end is read
// through such counts) and the item's height is that of all its faces. So a
// line goes on the shared layout only where the text is one item (one format,
// one script, no right-to-left text, every character in the format's own
// face), and where the line starts the shared text or starts at a letter of a
// plain alphabetic script after a space, which ends every rule that looks back.
// Elsewhere the segment opens the shared layout anew or is shaped alone.

// Units after a suggested break that must be in the shaped text for the break
// to be the one the whole text would give (line-break rules look a few units ahead).
inline constexpr int32_t kBreakLookahead = 8;

// The plain text the measuring segments of one formatting pass measure by
// words: the text, its break opportunities, the x of its units where it was
// shaped whole (see KeepWordsOf), the cp of its first unit and where its next
// line starts (kNoCp when it lays no more lines).
struct WordStretch
{
    QString text;
    std::optional<std::vector<uint8_t>> breaks;  // found when a line first needs them
    std::vector<int32_t> x;
    WordFont *font = nullptr;
    QTextCharFormat format;  // a format of that font
    int32_t firstCp = -1;
    int32_t nextCp = -1;
    // The line WordStretchReach filled from probeOffset at probeAvailable
    // (probeOffset -1: none): the segment that scans to it takes it instead
    // of filling it again. Only a line filled from x is kept, as the kept
    // words a line of words points to may go before it is taken.
    WordLine probe;
    int32_t probeOffset = -1;
    float probeAvailable = 0;
};

// The text the measuring segments of one formatting pass share: its layout,
// the cp of its first unit and where its next line starts (kNoCp when it lays
// no more lines).
struct SharedShaping
{
    // The document the pass lays out: a word stretch takes in the text after
    // the segment that opens it, which the pass's next lines measure.
    LumaretDoc *doc = nullptr;
    std::shared_ptr<QTextLayout> layout;
    int32_t firstCp = -1;
    int32_t nextCp = -1;
    bool whole = false;      // the layout holds all of the opening segment's text
    bool relayLast = false;  // the next line lays the last line again (it placed nothing)
    WordStretch words;       // where the text is plain enough to be measured by words
};

// A wrapping, left-aligned layout of text in the font, with the format ranges,
// in the base direction given (by default that of its first strong character).
std::unique_ptr<QTextLayout> NewSegmentLayout(const QString &text, const QFont &font,
                                              const QList<QTextLayout::FormatRange> &formats,
                                              Qt::LayoutDirection direction = Qt::LayoutDirectionAuto);

// The format ranges over count units from first, moved to start at 0.
QList<QTextLayout::FormatRange> FormatsIn(const QList<QTextLayout::FormatRange> &formats,
                                          int32_t first, int32_t count);

// The system's suggested break for the width: the units of the layout's first
// line, or 0 when not even its first cluster fits.
int32_t SuggestedBreak(QTextLayout *layout, float available);

// The cp of a measuring segment's first unit when its lines may be laid on a
// stretch its pass shares (one item of left-to-right text without expansion,
// one unit per consecutive cp); else kNoCp.
int32_t StretchCandidateCp(const LineSegment &segment);

// The suggested break of a measuring segment (firstCp from
// StretchCandidateCp) on the shared layout, which then holds the segment's
// line (segment.shared, sharedLine, sharedOffset); -1 when the segment is
// shaped alone.
int32_t SharedSuggestedBreak(LineSegment &segment, int32_t firstCp, float available);

// The suggested break of a measuring segment (firstCp from StretchCandidateCp)
// whose text is plain enough to be
// measured by words (see layout/wordShaping), which then holds its filled line
// (segment.words); -1 when it is shaped instead.
int32_t WordSuggestedBreak(LineSegment &segment, int32_t firstCp, float available);

// How many units a segment that starts at cp, with the width available, must
// hold for its line to be decided on the pass's word stretch (its break lies
// that far before the units the stretch and the segment share end); 0 when the
// stretch does not go on at cp or cannot tell. A scan for the line can stop
// there instead of gathering all a line may hold. Finds the stretch's breaks
// when no line has needed them yet.
int32_t WordStretchReach(SharedShaping &sharing, int32_t cp, float available);

// Whether the measuring segment's line is decided on the pass's word stretch
// by the units it holds so far; the segment then holds the filled line
// (segment.words), which WordSuggestedBreak answers.
bool DecideOnWordStretch(LineSegment &segment, float available);

// Ends the segment's word-measured line after count units: the pass's next
// line starts there.
void EndWordLine(LineSegment &segment, int32_t count);

// The segment's line on the shared layout (invalid when it has none).
QTextLine SharedLine(const LineSegment &segment);

// Lays the segment's shared line out to count units, as a line of its own
// would be for its measures.
void LayOutSharedUnits(LineSegment &segment, int32_t count);

// Ends the segment's shared line after count units (the suggested break at the
// width available was suggested): the shared layout's next line starts there.
void EndSharedLine(LineSegment &segment, int32_t count, float available, int32_t suggested);

// The segment is measured on a layout of its own: it lets its shared line go.
void ReleaseSharedLine(LineSegment &segment);

// The segment placed nothing: the next segment at its cp lays its line again.
void WithdrawSharedLine(LineSegment &segment);
