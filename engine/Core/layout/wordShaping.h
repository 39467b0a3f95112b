#pragma once

#include <QChar>
#include <QFont>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>

#include <cstdint>
#include <optional>
#include <vector>

// Measuring plain text by its words. Where a font's spaces neither kern nor
// join with the characters beside them, the typesetter gives a word the same
// advances wherever it stands, so a word shaped once serves every later
// occurrence, and a measuring pass can fill a line from kept word widths
// without shaping the paragraph again; new words are shaped together with
// the text they come in, or, in a face whose glyphs advance each on its own,
// measured from the advances of their characters (layout/unitAdvances). The
// filling follows the typesetter's word-boundary wrapping exactly (its
// fixed-point widths, its break opportunities, the negative right bearing of
// the last glyph), so the line is the line the typesetter would give; where
// only the typesetter can tell (a first word wider than the line, spaces
// wider than the line), the caller shapes the text instead.

struct WordFont;
struct ShapedWord;

// Whether letters of the script are those of a plain alphabet (Latin, Greek,
// Cyrillic), whose words are spaced and broken by the general rules.
bool IsAlphabetScript(QChar::Script script);

// The word measurer of a character format's font: one per font and thread.
WordFont &WordFontFor(const QTextCharFormat &format);

// Whether the font has a glyph of its own for every character of the text.
// The typesetter gives an item the ascent and descent of every face its glyphs
// come from, so one fallback glyph anywhere in an item changes the height of
// each line that shares the item.
bool FontCoversText(const QFont &font, QStringView text);

// Whether every unit of the text is a space or a visible character of an
// alphabetic script (Latin, Greek, Cyrillic or common to all) in the font's
// own face, and no word starts or ends with a character whose shaping may
// reach across a space.
bool IsPlainWordText(WordFont &font, QStringView text);

// Measures the text once where more than a few of its words are new to the
// font (a few new ones are shaped alone when a line meets them): from the
// advances of its characters where the face's glyphs advance alone and all
// of them are known, else shaped whole, which teaches such a face the
// advances. Where every unit has a glyph of its own, x gets the x of every
// unit and one past the end (1/64 pt), from which its lines are filled
// without looking words up; else x is left empty. The font keeps the widths
// of new words, so that text which repeats them is not shaped again: all of
// them while the text repeats kept words, else only those it meets again
// (words that never come again would fill the table for nothing). It keeps a
// bounded number of words and starts afresh past it.
void KeepWordsOf(WordFont &font, QStringView text, std::vector<int32_t> *x);

// One byte per unit of the text and one past its end: 1 where a line may
// break before that unit. Empty where no word of the text holds a break
// opportunity (ASCII letters and digits between spaces).
std::vector<uint8_t> LineBreaksOf(const QString &text);

// A filled line: its units from the offset, and where each of its words and
// runs of spaces starts (unit from the offset, x in 1/64 pt).
struct WordToken
{
    int32_t start = 0;
    int32_t x = 0;
    const ShapedWord *word = nullptr;  // null for a run of spaces
};

struct WordLine
{
    int32_t units = 0;
    int32_t spaceAdvance = 0;  // 1/64 pt
    std::vector<WordToken> tokens;  // where the x of the text shaped whole is not at hand
    const int32_t *x = nullptr;     // else that x from the offset on, while it lasts
    float ascent = 0;  // the font's line metrics, as the typesetter gives them
    float descent = 0;
    float leading = 0;
};

// Fills a line of the text from the offset in the width available (points),
// breaking where the typesetter would, with the widths of the text shaped
// whole (x from KeepWordsOf) or, where x is empty, the kept widths of its
// words. The text's breaks (from LineBreaksOf) are found when a line first
// needs them and kept in breaks for its later lines: a line that takes the
// rest of the text well inside the width needs none. False when only the
// typesetter can tell.
bool FillWordLine(WordFont &font, const QString &text, std::optional<std::vector<uint8_t>> *breaks,
                  const std::vector<int32_t> &x, int32_t offset, float available, WordLine *line);

// The x (points) of a unit index of a filled line; its last x past its end.
float WordLineX(const WordLine &line, int32_t index);
