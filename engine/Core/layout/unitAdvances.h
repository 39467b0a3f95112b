#pragma once

#include <QRawFont>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The advances of a face's characters, one by one. A face that holds none of
// the tables by which a shaper substitutes, kerns or places a glyph after the
// glyphs around it (the PostScript Type 1 faces among others) gives each
// glyph its own advance wherever it stands: the x of every unit of a plain
// text then follows from its characters' advances, and a text whose
// characters have all been met is measured without the typesetter. The
// advances are learned from the texts the typesetter shaped.
//
// The typesetter shapes each script in an item of its own, with the face it
// finds for that script: each script has advances of its own (a digit or a
// stop takes the script of the letters around it), and a text that mixes
// scripts is not measured. A character met again with another advance shows
// the face's shaping to depend on more than the glyph after all: learning
// then fails, and the caller drops what was learned and shapes.

// Whether the face's glyphs advance each on its own: it holds no table of
// substitutions, positions, kerning or glyph metamorphosis.
bool GlyphsAdvanceAlone(const QRawFont &face);

class UnitAdvances
{
public:
    // space: the advance of a space (1/64 pt).
    explicit UnitAdvances(int32_t space);

    // The x of every unit of a text of words between spaces (U+0020) and one
    // past its end (1/64 pt), as the typesetter gives them, into x. False,
    // with x not filled, where a character's advance is not known yet or the
    // text mixes scripts.
    bool unitX(QStringView text, std::vector<int32_t> *x) const;

    // Learns the advances of the characters of a text the typesetter shaped
    // whole, with each unit a glyph of its own, from x: the x of its units
    // and one past its end. False where a character advances otherwise than
    // it did before, a space otherwise than a space alone, or the first unit
    // not at 0: then the advances would not give that x again.
    bool learn(QStringView text, const std::vector<int32_t> &x);

private:
    // The advances of one script's characters, by their high byte and then
    // their low byte; a page is made when a character of it is first learned.
    using Page = std::array<int32_t, 256>;
    using Pages = std::array<std::unique_ptr<Page>, 256>;
    static constexpr std::size_t kScripts = 4;

    int32_t m_space = 0;
    std::array<Pages, kScripts> m_scripts;
};
